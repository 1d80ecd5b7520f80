/*
 * Draws from one Mersenne Twister, seeded from the clock on first use and replaced whole by
 * InitState().
 */
#include "engine/core/Random.h"

#include <chrono>
#include <random>

namespace engine {

namespace {
std::mt19937& Source() {
    static std::mt19937 source(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return source;
}
}  // namespace

void Random::InitState(std::uint32_t state) {
    Source() = std::mt19937(state);
}

float Random::Range(float min, float max) {
    // Drawn over the closed interval: 2^24 + 1 evenly spaced values from min to max.
    constexpr std::uint32_t kSteps = 1u << 24;
    const std::uint32_t k = std::uniform_int_distribution<std::uint32_t>(0, kSteps)(Source());
    // Integers up to 2^24 are exact as floats, so between 0 and 1 the largest k gives exactly 1.
    return min + (max - min) * (static_cast<float>(k) / static_cast<float>(kSteps));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both bounds: Range(0, 3) draws 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(Source());
}

}  // namespace engine
