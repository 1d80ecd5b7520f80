#pragma once

// Frame time, read by shell code as the engine's static clock. Values are those of the frame
// being run (during FixedUpdate, deltaTime is the fixed step).

#include <cmath>
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // ArgumentException unless positive
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);  // ArgumentException unless positive
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static std::int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);  // ArgumentException when negative
    static bool inFixedTimeStep();
};

namespace detail {
inline std::int64_t SecondsToNs(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}
inline double NsToSeconds(std::int64_t ns) {
    return static_cast<double>(ns) / 1e9;
}
// Durations that arrive as float (delays, waits from scripts) are taken to the microsecond, so
// that 0.1f means a tenth of a second and not a nanosecond more.
inline std::int64_t FloatSecondsToNs(float seconds) {
    return static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1e6)) * 1000;
}
}  // namespace detail

}  // namespace engine
