/*
 * Reads and changes the clock values held in the current engine's TimeState. Durations are stored
 * there as whole nanoseconds and become float or double seconds only on the way out, so rounding
 * in a getter never feeds back into the stored time. Each setter checks its argument before
 * writing, so a throw leaves the old value in force.
 */
#include "engine/core/Time.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {
detail::TimeState& State() {
    return Engine::Current().time();
}
float Seconds(std::int64_t ns) {
    return static_cast<float>(detail::NsToSeconds(ns));
}
}  // namespace

float Time::deltaTime() {
    const auto& t = State();
    return Seconds(t.inFixedStep ? t.fixedStepNs : t.deltaNs);
}
float Time::unscaledDeltaTime() {
    return Seconds(State().unscaledDeltaNs);
}
float Time::fixedDeltaTime() {
    return Seconds(State().fixedStepNs);
}

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negation so that NaN, which fails every comparison, is refused too. 0.02f is
    // slightly under 0.02, and rounding to whole nanoseconds stores exactly 20000000.
    if (!(seconds > 0)) throw ArgumentException("fixedDeltaTime must be above zero");
    State().fixedStepNs = detail::SecondsToNs(seconds);
}

float Time::maximumDeltaTime() {
    return Seconds(State().maximumDeltaNs);
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0)) throw ArgumentException("maximumDeltaTime must be above zero");
    State().maximumDeltaNs = detail::SecondsToNs(seconds);
}

float Time::time() {
    return Seconds(State().timeNs);
}
// Stays fine-grained in long runs: from 131072 seconds on, neighbouring floats are 1/64 second
// apart.
double Time::timeAsDouble() {
    return detail::NsToSeconds(State().timeNs);
}
float Time::unscaledTime() {
    return Seconds(State().unscaledTimeNs);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Engine::Current().realtimeSeconds());
}
double Time::realtimeSinceStartupAsDouble() {
    return Engine::Current().realtimeSeconds();
}
std::int64_t Time::frameCount() {
    return State().frameCount;
}
float Time::timeScale() {
    return static_cast<float>(State().timeScale);
}

void Time::SetTimeScale(float scale) {
    // Zero is allowed; NaN is refused.
    if (!(scale >= 0)) throw ArgumentException("timeScale cannot be negative");
    State().timeScale = scale;
}

bool Time::inFixedTimeStep() {
    return State().inFixedStep;
}

}  // namespace engine
