/*
 * Runs tasks in steps and decides in which pass each one goes on. Start runs the first step
 * through Advance, which drives the enumerator on top of the task's stack until Park records a
 * wait or Finish ends the task. The Resume methods test those records through ResumeWhere and
 * advance the tasks that are ready. Finished tasks stay in the list as empty entries until Compact
 * drops them at the start of an outermost pass, so indices hold while a pass runs.
 */
#include "engine/core/FrameTaskScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

struct FrameTaskScheduler::Task {
    std::uint64_t id = 0;
    Ref<Component> owner;
    std::string name;
    // The enumerator being run is at the back; the ones below wait for it to end.
    std::vector<std::unique_ptr<IEnumerator>> stack;
    YieldInstruction::Kind waitKind = YieldInstruction::Kind::NextFrame;
    std::int64_t waitFrame = 0;
    std::int64_t deadlineNs = 0;
    std::function<bool()> until;
    // Set while Advance is on the call stack; stopped is a request to end, and done means Finish
    // has released the enumerators.
    bool running = false;
    bool stopped = false;
    bool done = false;
};

FrameTaskScheduler::FrameTaskScheduler() = default;
// Defined here because destroying the list needs the complete Task type.
FrameTaskScheduler::~FrameTaskScheduler() = default;

FrameTaskHandle FrameTaskScheduler::Start(Component& owner, std::unique_ptr<IEnumerator> enumerator,
                                          std::string name) {
    auto task = std::make_unique<Task>();
    task->id = ++lastId_;
    task->owner = &owner;
    task->name = std::move(name);
    task->stack.push_back(std::move(enumerator));
    // Paired with the decrement in Finish, which happens at most once per task.
    ++owner.taskCount_;
    // The list holds pointers, so this reference survives the list growing when the first step
    // starts further tasks.
    Task& started = *task;
    tasks_.push_back(std::move(task));
    Advance(started);
    return FrameTaskHandle{started.id};
}

void FrameTaskScheduler::Advance(Task& task) {
    task.running = true;
    bool ended = false;
    try {
        // Checked again after each inner start or end, so a task stopped during its own step does
        // not run on into another enumerator.
        while (!task.stopped) {
            IEnumerator& top = *task.stack.back();
            if (!top.MoveNext()) {
                // An inner enumerator ended: the one that waited for it goes on at once.
                task.stack.pop_back();
                if (task.stack.empty()) {
                    ended = true;
                    break;
                }
                continue;
            }
            YieldInstruction instruction = top.TakeCurrent();
            if (instruction.kind() == YieldInstruction::Kind::Nested) {
                // With a null inner enumerator nothing is pushed, and the same enumerator simply
                // runs on.
                if (auto inner = instruction.TakeNested()) task.stack.push_back(std::move(inner));
                continue;
            }
            Park(task, std::move(instruction));
            break;
        }
    } catch (...) {
        // An exception from any level ends the whole task; the enumerators waiting below do not
        // get to see it.
        Debug::LogException(std::current_exception());
        ended = true;
    }
    task.running = false;
    if (ended || task.stopped) Finish(task);
}

void FrameTaskScheduler::Park(Task& task, YieldInstruction instruction) {
    Engine& engine = Engine::Current();
    task.waitKind = instruction.kind();
    task.until = nullptr;
    switch (task.waitKind) {
        case YieldInstruction::Kind::NextFrame:
            // Parked in frame 41, the task is ready from frame 42 on, even if a pass still follows
            // in frame 41.
            task.waitFrame = engine.time().frameCount;
            break;
        case YieldInstruction::Kind::Seconds:
            // At 2 s of game time a 0.5 s wait is due at 2.5 s; the first pass at or after that
            // moment resumes it.
            task.deadlineNs = engine.time().timeNs + detail::SecondsToNs(instruction.seconds());
            break;
        case YieldInstruction::Kind::RealtimeSeconds:
            task.deadlineNs = detail::SecondsToNs(engine.realtimeSeconds()) +
                              detail::SecondsToNs(instruction.seconds());
            break;
        case YieldInstruction::Kind::Until:
            task.until = instruction.predicate();
            // Calling an empty function would throw, so a missing predicate becomes a wait for the
            // next frame, which needs the frame number stored below.
            if (!task.until) task.waitKind = YieldInstruction::Kind::NextFrame;
            task.waitFrame = engine.time().frameCount;
            break;
        default:
            break;
    }
}

void FrameTaskScheduler::Finish(Task& task) {
    // A second call would lower the owner's count and raise finished_ twice.
    if (task.done) return;
    task.done = true;
    ++finished_;
    if (Component* owner = task.owner.get()) --owner->taskCount_;
    // Destroying the frames runs their locals' destructors, which may stop other tasks.
    auto stack = std::move(task.stack);
    task.until = nullptr;
    // By now the task is marked done and its stack is empty, so a destructor that stops this same
    // task returns at once.
    stack.clear();
}

void FrameTaskScheduler::Stop(Task& task) {
    if (task.done) return;
    // A running coroutine must not be destroyed, so for a task in mid-step this flag is all that
    // is set, and Advance calls Finish afterwards.
    task.stopped = true;
    // A task that stops itself is finished once it has suspended.
    if (!task.running) Finish(task);
}

bool FrameTaskScheduler::IsRunning(FrameTaskHandle handle) const {
    if (!handle) return false;
    for (const auto& task : tasks_) {
        if (task->id == handle.id) return !task->done && !task->stopped;
    }
    return false;
}

void FrameTaskScheduler::Stop(FrameTaskHandle handle) {
    if (!handle) return;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i]->id == handle.id) {
            Stop(*tasks_[i]);
            return;
        }
    }
}

// Names need not be unique: every task of this owner with the name is stopped.
void FrameTaskScheduler::StopNamed(const Component& owner, std::string_view name) {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& task = *tasks_[i];
        if (task.owner.get() == &owner && task.name == name) Stop(task);
    }
}

void FrameTaskScheduler::StopAll(const Component& owner) {
    // Goes by index and rereads the size, since destructors run by Stop may start tasks and grow
    // the list.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& task = *tasks_[i];
        if (task.owner.get() == &owner) Stop(task);
    }
}

void FrameTaskScheduler::StopEverything() {
    for (std::size_t i = 0; i < tasks_.size(); ++i)
        Stop(*tasks_[i]);
}

// Still counts a task that has stopped itself but not yet suspended, although IsRunning already
// denies it.
std::size_t FrameTaskScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->done; }));
}

template <class Ready>
void FrameTaskScheduler::ResumeWhere(Ready ready) {
    // A pass begun from inside another one must not erase entries, or the outer loop's indices
    // would shift.
    if (passDepth_ == 0) Compact();
    ++passDepth_;
    // Tasks started during the pass ran their first step already; they wait for the next pass.
    const std::size_t count = tasks_.size();
    // Each entry is visited once, so a task that parks again on the same kind of wait is not
    // resumed twice in one pass.
    for (std::size_t i = 0; i < count; ++i) {
        Task& task = *tasks_[i];
        if (task.done || task.running || task.stopped) continue;
        // The owner is gone, so the task ends without another step.
        if (!task.owner) {
            Finish(task);
            continue;
        }
        bool go = false;
        try {
            go = ready(task);
        } catch (...) {
            Debug::LogException(std::current_exception());
            // A predicate that throws ends its task; the exception is logged and does not surface
            // at the co_await.
            Finish(task);
            continue;
        }
        if (go) Advance(task);
    }
    --passDepth_;
}

void FrameTaskScheduler::ResumeFrameWaits() {
    Engine& engine = Engine::Current();
    // The clocks are read once, so all tasks in the pass are measured against the same moment.
    const std::int64_t frame = engine.time().frameCount;
    const std::int64_t now = engine.time().timeNs;
    const std::int64_t realNow = detail::SecondsToNs(engine.realtimeSeconds());
    ResumeWhere([&](Task& task) {
        switch (task.waitKind) {
            case YieldInstruction::Kind::NextFrame:
                return frame > task.waitFrame;
            case YieldInstruction::Kind::Seconds:
                return now >= task.deadlineNs;
            case YieldInstruction::Kind::RealtimeSeconds:
                return realNow >= task.deadlineNs;
            case YieldInstruction::Kind::Until:
                return task.until();
            // Fixed-tick and end-of-frame waits are left to their own passes.
            default:
                return false;
        }
    });
}

void FrameTaskScheduler::ResumeFixedTickWaits() {
    ResumeWhere([](Task& task) { return task.waitKind == YieldInstruction::Kind::FixedTick; });
}

void FrameTaskScheduler::ResumeEndOfFrameWaits() {
    ResumeWhere([](Task& task) { return task.waitKind == YieldInstruction::Kind::EndOfFrame; });
}

void FrameTaskScheduler::Compact() {
    if (finished_ == 0) return;
    std::erase_if(tasks_, [](const auto& task) { return task->done; });
    finished_ = 0;
}

}  // namespace engine
