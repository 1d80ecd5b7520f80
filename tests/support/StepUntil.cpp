/*
 * Steps the engine and tests the condition before the clock, so at least one frame runs even with
 * a zero bound and a last-moment success counts.
 */
#include "StepUntil.h"

#include <thread>

namespace testing_support {

bool StepUntil(engine::Engine& engine, const std::function<bool()>& done,
               std::chrono::milliseconds bound, double frameSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        engine.Step(frameSeconds);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace testing_support
