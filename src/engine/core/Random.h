#pragma once

// The engine's global random source (main thread only). Starts from the clock; tests set its
// state for repeatable draws.

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t state);
    // Uniform in [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform integer in [min, max): the maximum is excluded; min when max <= min.
    static int Range(int min, int max);
    // Uniform in [0, 1].
    static float value() { return Range(0.0f, 1.0f); }
};

}  // namespace engine
