/*
 * Builds wait instructions and drives a task's coroutine one step at a time. Each wait leaves its
 * instruction and resume point in the context shared by the whole chain of awaited tasks. MoveNext
 * resumes from that point, and TakeCurrent then moves the instruction out to the caller.
 */
#include "engine/core/FrameTask.h"

#include "engine/core/Time.h"

namespace engine {

YieldInstruction YieldInstruction::Seconds(double seconds, bool realtime) {
    YieldInstruction instruction(realtime ? Kind::RealtimeSeconds : Kind::Seconds);
    instruction.seconds_ = seconds;
    return instruction;
}

YieldInstruction YieldInstruction::Seconds(WaitForSeconds wait) {
    return Seconds(static_cast<double>(detail::FloatSecondsToNs(wait.seconds)) / 1e9, false);
}

YieldInstruction YieldInstruction::Until(std::function<bool()> done) {
    YieldInstruction instruction(Kind::Until);
    instruction.predicate_ = std::move(done);
    return instruction;
}

YieldInstruction YieldInstruction::Nested(std::unique_ptr<IEnumerator> enumerator) {
    YieldInstruction instruction(Kind::Nested);
    instruction.nested_ = std::move(enumerator);
    return instruction;
}

YieldInstruction WaitWhile(std::function<bool()> busy) {
    return YieldInstruction::Until([busy = std::move(busy)] { return !busy(); });
}

FrameTask& FrameTask::operator=(FrameTask&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

FrameTask::~FrameTask() {
    if (handle_) handle_.destroy();
}

bool FrameTask::MoveNext() {
    if (!handle_ || handle_.done()) return false;
    Context& context = handle_.promise().ownContext;
    // Empty before the first step; afterwards it is whichever coroutine of the chain suspended
    // last, perhaps an inner task.
    if (!context.resumePoint) context.resumePoint = handle_;
    do {
        // Cleared first, because the resumed coroutine sets it to ask for another turn: an outer
        // task that awaits an inner one takes two turns here.
        context.runNow = false;
        std::coroutine_handle<> resumePoint = std::exchange(context.resumePoint, nullptr);
        resumePoint.resume();
    } while (context.runNow);
    if (handle_.done()) {
        // Taken out so that it is thrown once; a later MoveNext just returns false.
        if (auto error = std::exchange(handle_.promise().error, nullptr)) {
            std::rethrow_exception(error);
        }
        return false;
    }
    return true;
}

YieldInstruction FrameTask::TakeCurrent() {
    if (!handle_) return {};
    return std::move(handle_.promise().ownContext.current);
}

}  // namespace engine
