// Frame tasks: when they resume, how they nest, and when they stop.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

using engine::FrameTask;
using engine::GameObject;

// Adds nothing of its own; it gives the tests a component on which to start tasks.
class Host : public engine::Component {};

class FrameTaskTest : public testing_support::EngineTest {
protected:
    // The base fixture is constructed before this initialiser runs, so the object is made after
    // it. The name matters too: a test below expects the text 'host' in a logged message.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> trace;
};

// Counts before it waits, so starting it already adds one: after n further frames the counter
// stands at n + 1. It never ends by itself, and it writes through a reference, so the caller's
// integer has to outlive the task.
FrameTask CountFrames(int& counter) {
    for (;;) {
        ++counter;
        co_await engine::NextFrame();
    }
}

TEST_F(FrameTaskTest, ATaskRunsToItsFirstWaitAtOnceThenOnceAFrame) {
    int counter = 0;
    host->StartFrameTask(CountFrames(counter));
    EXPECT_EQ(counter, 1);
    Step();
    EXPECT_EQ(counter, 2);
    // Three more frames on top of the two counts so far: 2 + 3 = 5.
    Step(3);
    EXPECT_EQ(counter, 5);
}

class StartsInUpdate : public engine::Component {
public:
    void Update() override {
        // The guard lets one task start, in frame 1. Without it, Update would add a task in every
        // frame and the counter would no longer show how often a single task resumed.
        if (Time::frameCount() == 1) StartFrameTask(CountFrames(counter));
    }
    using Time = engine::Time;
    int counter = 0;
};

// The task is started from Update, in the middle of a frame. If the scheduler picked it up later
// in that same frame, the counter would read 2 after the first Step instead of 1.
TEST_F(FrameTaskTest, ANextFrameWaitYieldedDuringAFrameEndsInTheFollowingFrame) {
    auto* c = GameObject::Create("c")->AddComponent<StartsInUpdate>();
    Step();
    EXPECT_EQ(c->counter, 1) << "not resumed again in the frame that started it";
    Step();
    EXPECT_EQ(c->counter, 2);
}

// The wait is taken by value so that it lives in the coroutine's own frame until it is awaited.
// The flag is a reference and must stay alive as long as the task can run.
FrameTask WaitThenMark(engine::YieldInstruction wait, bool& done) {
    co_await std::move(wait);
    done = true;
}

TEST_F(FrameTaskTest, ScaledWaitsFollowTheTimeScaleAndRealtimeWaitsDoNot) {
    // At half speed a frame of 0.1 s advances scaled time by 0.05 s, so one scaled second takes 20
    // frames while one real second takes 10.
    engine::Time::SetTimeScale(0.5f);
    bool scaled = false;
    bool realtime = false;
    host->StartFrameTask(WaitThenMark(engine::WaitSeconds(1.0), scaled));
    host->StartFrameTask(WaitThenMark(engine::WaitRealtime(1.0), realtime));
    // Nine frames make 0.9 real seconds, just short of the wait. The tenth frame is stepped
    // separately to pin the exact frame of the resume, and the scaled wait is split in the same
    // way at frame 20.
    Step(9, 0.1);
    EXPECT_FALSE(realtime);
    Step(1, 0.1);
    EXPECT_TRUE(realtime);
    EXPECT_FALSE(scaled);
    Step(9, 0.1);
    EXPECT_FALSE(scaled);
    Step(1, 0.1);
    EXPECT_TRUE(scaled);
}

TEST_F(FrameTaskTest, TheWaitForSecondsTypeIsAwaitableToo) {
    bool done = false;
    // The flag is passed as a parameter, not captured. The lambda object is a temporary that dies
    // at the end of this statement, so a capture would dangle once the coroutine resumed, whereas
    // parameters are stored in the coroutine's frame.
    host->StartFrameTask([](bool& d) -> FrameTask {
        co_await engine::WaitForSeconds{0.25f};
        d = true;
    }(done));
    // Two frames give 0.2 s, less than 0.25 s; the third brings 0.3 s and ends the wait.
    Step(2, 0.1);
    EXPECT_FALSE(done);
    Step(1, 0.1);
    EXPECT_TRUE(done);
}

// With zero frames the loop is skipped and the task finishes without suspending, which is how
// Outer tests an await that completes at once.
FrameTask Inner(std::vector<std::string>& trace, int frames) {
    trace.push_back("inner begins");
    for (int i = 0; i < frames; ++i)
        co_await engine::NextFrame();
    trace.push_back("inner ends");
}

FrameTask Outer(std::vector<std::string>& trace) {
    trace.push_back("outer begins");
    co_await Inner(trace, 2);
    trace.push_back("outer resumes");
    co_await Inner(trace, 0);
    trace.push_back("outer ends");
}

TEST_F(FrameTaskTest, AnAwaitedTaskRunsToItsEndBeforeTheOuterGoesOn) {
    auto handle = host->StartFrameTask(Outer(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"outer begins", "inner begins"}));
    // The first Step ends the wait for i = 0 and runs straight into the second wait, so nothing
    // new is traced. The second Step finishes the loop, and the outer task then runs to its end
    // within the same frame.
    Step();
    EXPECT_EQ(trace.size(), 2u);
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer begins", "inner begins", "inner ends",
                                               "outer resumes", "inner begins", "inner ends",
                                               "outer ends"}));
    EXPECT_FALSE(host->IsFrameTaskRunning(handle));
}

// Each level awaits a task one level shallower and none waits for a frame, so the whole chain goes
// down and back up inside StartFrameTask.
FrameTask Deep(int depth, int& reached) {
    if (depth == 0) {
        reached = 1;
        co_return;
    }
    co_await Deep(depth - 1, reached);
}

TEST_F(FrameTaskTest, DeepChainsOfAwaitedTasksDoNotGrowTheStack) {
    int reached = 0;
    // If each await or return were an ordinary nested call, this depth would need some 100000
    // native calls at once and could exhaust the stack.
    host->StartFrameTask(Deep(100000, reached));
    EXPECT_EQ(reached, 1);
}

// Waits one frame first, so the exception comes out of a resume by the scheduler and not out of
// the StartFrameTask call.
FrameTask Throws() {
    co_await engine::NextFrame();
    throw engine::ArgumentException("bad step");
}

FrameTask CatchesInner(std::vector<std::string>& trace) {
    try {
        co_await Throws();
    } catch (const engine::ArgumentException& e) {
        trace.push_back(std::string("caught ") + e.what());
    }
}

TEST_F(FrameTaskTest, AnExceptionEndsOnlyItsOwnTaskAndIsLogged) {
    int counter = 0;
    auto failing = host->StartFrameTask(Throws());
    auto counting = host->StartFrameTask(CountFrames(counter));
    // The failing task throws in the first of these frames. The counter still reaches 1 + 3 = 4,
    // so the frames after the failure, and the one it happened in, served the other task normally.
    Step(3);
    EXPECT_FALSE(host->IsFrameTaskRunning(failing));
    EXPECT_TRUE(host->IsFrameTaskRunning(counting));
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(log().Contains("ArgumentException: bad step"));
}

TEST_F(FrameTaskTest, AnInnerTasksExceptionSurfacesAtTheAwait) {
    host->StartFrameTask(CatchesInner(trace));
    Step();
    // The caught text is the bare message, whereas the logged form in the previous test has the
    // type name in front. The log must hold no exception here because the outer task handled it.
    EXPECT_EQ(trace, (std::vector<std::string>{"caught bad step"}));
    EXPECT_TRUE(log().Messages(engine::LogLevel::Exception).empty());
}

// Derives from no engine type: having an IsDone method is enough to be awaited.
struct Operation {
    bool done = false;
    bool IsDone() const { return done; }
};

TEST_F(FrameTaskTest, AnythingWithIsDoneCanBeAwaited) {
    auto operation = std::make_shared<Operation>();
    bool finished = false;
    // The shared pointer is taken by value, so the coroutine's frame co-owns the operation for as
    // long as it waits.
    host->StartFrameTask([](std::shared_ptr<Operation> op, bool& f) -> FrameTask {
        co_await op;
        f = true;
    }(operation, finished));
    Step(3);
    EXPECT_FALSE(finished);
    operation->done = true;
    Step();
    EXPECT_TRUE(finished);
}

TEST_F(FrameTaskTest, UntilAndWhileWaitsAreCheckedOnceAFrame) {
    int polls = 0;
    bool open = false;
    bool until = false;
    bool whileDone = false;
    host->StartFrameTask(WaitThenMark(engine::WaitUntil([&] {
                                          ++polls;
                                          return open;
                                      }),
                                      until));
    host->StartFrameTask(WaitThenMark(engine::WaitWhile([&] { return !open; }), whileDone));
    Step(4);
    // Four polls in four frames also shows that the condition is not tested when the task is
    // started.
    EXPECT_EQ(polls, 4);
    // One flag ends both waits: the first goes on when its predicate turns true, the second when
    // its predicate turns false.
    open = true;
    Step();
    EXPECT_TRUE(until);
    EXPECT_TRUE(whileDone);
}

TEST_F(FrameTaskTest, FixedTickAndEndOfFrameWaitsResumeAtTheirPointsOfTheFrame) {
    struct Marker : engine::Component {
        // Set by the test after AddComponent and before the first Step; the callbacks below
        // dereference it without a check.
        std::vector<std::string>* trace;
        void FixedUpdate() override { trace->push_back("FixedUpdate"); }
        void Update() override { trace->push_back("Update"); }
        void LateUpdate() override { trace->push_back("LateUpdate"); }
    };
    auto* marker = GameObject::Create("m")->AddComponent<Marker>();
    marker->trace = &trace;
    Step();  // let the marker start, one 1/60 s frame has no fixed tick
    trace.clear();
    // Starts between frames and suspends at once, so its first entry can come only from the next
    // frame's fixed tick. The second wait then has to pass over Update and LateUpdate.
    host->StartFrameTask([](std::vector<std::string>& t) -> FrameTask {
        co_await engine::WaitFixedTick();
        t.push_back("after fixed tick");
        co_await engine::EndOfFrame();
        t.push_back("end of frame");
    }(trace));
    Step(1, 0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"FixedUpdate", "after fixed tick", "Update",
                                               "LateUpdate", "end of frame"}));
}

TEST_F(FrameTaskTest, TasksStopWhenTheirObjectIsDeactivatedOrDestroyed) {
    int a = 0;
    int b = 0;
    GameObject* other = GameObject::Create("other");
    Host* second = other->AddComponent<Host>();
    auto ha = host->StartFrameTask(CountFrames(a));
    auto hb = second->StartFrameTask(CountFrames(b));
    host->gameObject()->SetActive(false);
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(host->IsFrameTaskRunning(ha));
    host->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(a, 1) << "a stopped task does not come back with its object";

    engine::Object::Destroy(other);
    Step();
    // The start gives 1 and the three Steps add one each, the last being the frame that carries
    // out the destruction.
    EXPECT_EQ(b, 4) << "it still ran in the frame its object was destroyed";
    // Asked through the scheduler, because the component that started the task no longer exists.
    EXPECT_FALSE(engine().frameTasks().IsRunning(hb));
    EXPECT_EQ(engine().frameTasks().runningCount(), 0u);
}

TEST_F(FrameTaskTest, DisablingTheComponentDoesNotStopItsTasks) {
    int counter = 0;
    host->StartFrameTask(CountFrames(counter));
    host->SetEnabled(false);
    Step(2);
    // One count from the start plus two frames, all of them after the component was disabled.
    EXPECT_EQ(counter, 3);
}

TEST_F(FrameTaskTest, StartingOnAnInactiveObjectIsRefused) {
    int counter = 0;
    host->gameObject()->SetActive(false);
    auto handle = host->StartFrameTask(CountFrames(counter));
    EXPECT_FALSE(handle);
    // CountFrames has already been called by the time the start is refused, so a zero here also
    // shows that creating a task runs none of its body.
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(log().Contains(
        "Frame task couldn't be started because the game object 'host' is inactive!"));
}

TEST_F(FrameTaskTest, StopByHandleByNameAndAll) {
    int a = 0, b = 0, c = 0;
    // Registers a factory, not a task: starting by name calls it to obtain a task to run.
    host->RegisterFrameTask("count", [&b] { return CountFrames(b); });
    auto ha = host->StartFrameTask(CountFrames(a));
    host->StartFrameTask(std::string_view("count"));
    host->StartFrameTask(CountFrames(c));
    host->StopFrameTask(ha);
    Step();
    EXPECT_EQ(a, 1);
    host->StopFrameTask(std::string_view("count"));
    Step();
    // Started at 1, plus one frame before the stop by name. The unnamed task c saw both frames and
    // so stands at 3, which shows that neither stop touched it.
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    host->StopAllFrameTasks();
    Step();
    EXPECT_EQ(c, 3);
    EXPECT_FALSE(host->StartFrameTask(std::string_view("missing")));
    EXPECT_TRUE(log().ContainsPart("Frame task 'missing' couldn't be started"));
}

// The stop comes while the body is still running, so the code carries on to the co_await and is
// not resumed after it. The second increment is there to expose a resume that should not happen.
FrameTask StopsItself(Host& host, int& steps) {
    ++steps;
    host.StopAllFrameTasks();
    co_await engine::NextFrame();
    ++steps;
}

TEST_F(FrameTaskTest, ATaskThatStopsItselfEndsAtItsNextWait) {
    int steps = 0;
    host->StartFrameTask(StopsItself(*host, steps));
    Step(2);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(engine().frameTasks().runningCount(), 0u);
}

// An enumerator that is not a coroutine: counts down, yielding "next frame" each step, and
// once yields a nested enumerator.
class Countdown : public engine::IEnumerator {
public:
    Countdown(int steps, std::vector<std::string>& trace, bool nest)
        : steps_(steps), trace_(trace), nest_(nest) {}
    // Tests the old value and then decrements, so a start value of n gives n + 1 calls, the last
    // returning false. From 2 the trace is step 2, step 1, step 0.
    bool MoveNext() override {
        trace_.push_back("step " + std::to_string(steps_));
        return steps_-- > 0;
    }
    engine::YieldInstruction TakeCurrent() override {
        // MoveNext has already decremented by now, so zero here means that "step 1" was just
        // traced. Clearing the flag makes the nesting happen once, and the nested countdown starts
        // at 0, so it traces a single "step 0" and ends.
        if (nest_ && steps_ == 0) {
            nest_ = false;
            return engine::YieldInstruction::Nested(std::make_unique<Countdown>(0, trace_, false));
        }
        return engine::NextFrame();
    }

private:
    int steps_;
    std::vector<std::string>& trace_;
    bool nest_;
};

TEST_F(FrameTaskTest, PlainEnumeratorsAreScheduledLikeCoroutines) {
    host->StartFrameTask(std::make_unique<Countdown>(2, trace, true));
    EXPECT_EQ(trace, (std::vector<std::string>{"step 2"}));
    Step();
    // The nested enumerator runs at once and the outer one goes on as soon as it ends.
    EXPECT_EQ(trace, (std::vector<std::string>{"step 2", "step 1", "step 0", "step 0"}));
    EXPECT_EQ(engine().frameTasks().runningCount(), 0u);
}

TEST_F(FrameTaskTest, ACoroutineCanAwaitAPlainEnumerator) {
    host->StartFrameTask([](std::vector<std::string>& t) -> FrameTask {
        // Converted to a pointer to the interface before the await. The countdown from 1 waits one
        // frame, then ends in the next, and the coroutine continues in that same frame.
        co_await std::unique_ptr<engine::IEnumerator>(std::make_unique<Countdown>(1, t, false));
        t.push_back("after");
    }(trace));
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"step 1", "step 0", "after"}));
}

}  // namespace
