#pragma once

// Waiting for real I/O (a server, a worker thread) from a test that drives the manual clock.

#include <chrono>
#include <functional>

#include "engine/core/Engine.h"

namespace testing_support {

// Runs frames of `frameSeconds` each until `done()` holds after a frame, for at most `bound` of
// real time; true when it held. Between frames the thread pauses briefly, so that the other
// side gets the processor: the bound is a safety net, not a timing.
bool StepUntil(engine::Engine& engine, const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::seconds(30),
               double frameSeconds = 1.0 / 60.0);

}  // namespace testing_support
