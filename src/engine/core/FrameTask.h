#pragma once

// Frame tasks: work spread over frames, written as C++20 coroutines.
//
//     engine::FrameTask Blink(Image& image) {
//         for (;;) {
//             image.SetEnabled(!image.enabled());
//             co_await engine::WaitSeconds(0.5);
//         }
//     }
//     component.StartFrameTask(Blink(image));
//
// A task runs at once up to its first wait, then from the frame loop whenever its wait is over.
// Under the coroutine type sits a type-erased enumerator (IEnumerator), so an enumerator that
// is not a C++ coroutine (a script coroutine, say) is scheduled the same way.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class IEnumerator;

// The wait-for-seconds instruction as a type of its own: scripts create it and yield it.
struct WaitForSeconds {
    float seconds = 0;
};

// What a frame task waits for between two of its steps.
class YieldInstruction {
public:
    enum class Kind : std::uint8_t {
        NextFrame,        // resumes in the next frame
        Seconds,          // scaled time
        RealtimeSeconds,  // unscaled real time
        Until,            // checked once a frame, after the components' Update
        FixedTick,        // resumes right after the next fixed tick's FixedUpdate
        EndOfFrame,       // resumes at the end of the current frame
        Nested,           // runs another enumerator to its end, then resumes
    };

    YieldInstruction() = default;
    static YieldInstruction NextFrame() { return YieldInstruction(Kind::NextFrame); }
    static YieldInstruction Seconds(double seconds, bool realtime);
    // Taken to the microsecond: a float wait means what it says, not a nanosecond more.
    static YieldInstruction Seconds(WaitForSeconds wait);
    static YieldInstruction Until(std::function<bool()> done);
    static YieldInstruction FixedTick() { return YieldInstruction(Kind::FixedTick); }
    static YieldInstruction EndOfFrame() { return YieldInstruction(Kind::EndOfFrame); }
    static YieldInstruction Nested(std::unique_ptr<IEnumerator> enumerator);

    Kind kind() const { return kind_; }
    double seconds() const { return seconds_; }
    const std::function<bool()>& predicate() const { return predicate_; }
    std::unique_ptr<IEnumerator> TakeNested() { return std::move(nested_); }

private:
    explicit YieldInstruction(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::NextFrame;
    double seconds_ = 0;
    std::function<bool()> predicate_;
    std::unique_ptr<IEnumerator> nested_;
};

inline YieldInstruction NextFrame() {
    return YieldInstruction::NextFrame();
}
inline YieldInstruction WaitSeconds(double seconds) {
    return YieldInstruction::Seconds(seconds, false);
}
inline YieldInstruction WaitRealtime(double seconds) {
    return YieldInstruction::Seconds(seconds, true);
}
inline YieldInstruction WaitUntil(std::function<bool()> done) {
    return YieldInstruction::Until(std::move(done));
}
YieldInstruction WaitWhile(std::function<bool()> busy);
inline YieldInstruction WaitFixedTick() {
    return YieldInstruction::FixedTick();
}
inline YieldInstruction EndOfFrame() {
    return YieldInstruction::EndOfFrame();
}

// Anything with `bool IsDone() const` can be awaited: web requests, bundle loads, tasks.
template <class T>
concept Waitable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

class IEnumerator {
public:
    virtual ~IEnumerator() = default;
    // Runs the task to its next wait. Returns false once it has ended. An exception ends the task.
    virtual bool MoveNext() = 0;
    // What the task waits for after a MoveNext that returned true. Called once per step.
    virtual YieldInstruction TakeCurrent() = 0;
};

// A lazy, move-only coroutine. Destroying it destroys the coroutine frame (and with it any
// nested task it is waiting on). Awaiting one task from another runs the inner task to its end
// first; an exception in the inner task surfaces at the `co_await`. Hand-overs between inner
// and outer tasks go through a loop in MoveNext rather than nested resumes, so the stack stays
// flat however deep the chain (symmetric transfer is not a guaranteed tail call without
// optimisation).
class [[nodiscard]] FrameTask final : public IEnumerator {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // Shared by a task and every task it awaits: where to resume and what is awaited.
    struct Context {
        std::coroutine_handle<> resumePoint;
        YieldInstruction current;
        bool runNow = false;  // resumePoint is to run in this same step (a hand-over)
    };

    struct promise_type {
        Context ownContext;
        Context* context = &ownContext;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        FrameTask get_return_object() { return FrameTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            // An awaited task hands control back to the task that awaited it through the
            // trampoline in MoveNext, so that chains of any depth run in constant stack.
            struct FinalAwaiter {
                bool await_ready() noexcept { return false; }
                void await_suspend(Handle h) noexcept {
                    promise_type& p = h.promise();
                    if (!p.continuation) return;
                    p.context->resumePoint = p.continuation;
                    p.context->runNow = true;
                }
                void await_resume() noexcept {}
            };
            return FinalAwaiter{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct YieldAwaiter {
            YieldInstruction instruction;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle h) noexcept {
                Context& shared = *h.promise().context;
                shared.current = std::move(instruction);
                shared.resumePoint = h;
            }
            void await_resume() const noexcept {}
        };

        struct NestedAwaiter {
            FrameTask& inner;
            bool await_ready() const noexcept { return !inner.handle_ || inner.handle_.done(); }
            void await_suspend(Handle outer) noexcept {
                promise_type& p = inner.handle_.promise();
                p.continuation = outer;
                p.context = outer.promise().context;
                p.context->resumePoint = inner.handle_;
                p.context->runNow = true;
            }
            void await_resume() const {
                if (inner.handle_ && inner.handle_.promise().error) {
                    std::rethrow_exception(inner.handle_.promise().error);
                }
            }
        };

        YieldAwaiter await_transform(YieldInstruction instruction) {
            return {std::move(instruction)};
        }
        YieldAwaiter await_transform(WaitForSeconds wait) {
            return {YieldInstruction::Seconds(wait)};
        }
        YieldAwaiter await_transform(std::unique_ptr<IEnumerator> enumerator) {
            return {YieldInstruction::Nested(std::move(enumerator))};
        }
        NestedAwaiter await_transform(FrameTask& task) { return {task}; }
        NestedAwaiter await_transform(FrameTask&& task) { return {task}; }
        // The object must outlive the wait (true for members and locals of the task).
        template <Waitable W>
        YieldAwaiter await_transform(W& waitable) {
            return {YieldInstruction::Until([&waitable] { return waitable.IsDone(); })};
        }
        template <Waitable W>
        YieldAwaiter await_transform(std::shared_ptr<W> waitable) {
            return {YieldInstruction::Until([w = std::move(waitable)] { return w->IsDone(); })};
        }
    };

    FrameTask() = default;
    FrameTask(FrameTask&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    FrameTask& operator=(FrameTask&& other) noexcept;
    ~FrameTask() override;

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    bool MoveNext() override;
    YieldInstruction TakeCurrent() override;

private:
    explicit FrameTask(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Names a running task so that it can be stopped or asked about; the zero handle names none.
struct FrameTaskHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(FrameTaskHandle, FrameTaskHandle) = default;
};

}  // namespace engine
