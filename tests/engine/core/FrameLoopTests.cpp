// The frame loop: time, fixed ticks, delayed calls, events, pumps and the order of a frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

namespace {

using engine::GameObject;
using engine::Time;

class FrameLoopTest : public testing_support::EngineTest {};

// Counts fixed ticks and notes the delta time seen inside one, where it should be the fixed step
// and not the frame's own delta.
struct FixedCounter : engine::Component {
    int ticks = 0;
    float seenDelta = 0;
    void FixedUpdate() override {
        ++ticks;
        seenDelta = Time::deltaTime();
    }
};

TEST_F(FrameLoopTest, FixedTicksFollowTheAccumulatedScaledTime) {
    auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
    struct Case {
        double frame;
        int expectedTotal;
    };
    // 0.02 s steps: the remainder carries over between frames.
    const Case cases[] = {{0.05, 2}, {0.05, 5}, {0.01, 5}, {0.0, 5}, {0.02, 6}, {0.3, 21}};
    // 0.05 gives 2 ticks and leaves 0.01. The next 0.05 makes 0.06, so 3 more. 0.01 and 0 add
    // none, and 0.02 makes 0.03, so one more with 0.01 left. 0.3 then makes 0.31, which is 15
    // ticks and 21 in all.
    for (const Case& c : cases) {
        Step(1, c.frame);
        EXPECT_EQ(counter->ticks, c.expectedTotal) << "after a frame of " << c.frame;
    }
    EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f) << "FixedUpdate sees the fixed step as delta";

    Time::SetTimeScale(0.0f);
    Step(10, 0.1);
    EXPECT_EQ(counter->ticks, 21) << "no fixed ticks while time stands still";
}

TEST_F(FrameLoopTest, DeltaTimeIsClampedAndScaledWhileUnscaledTimeIsNot) {
    Time::SetTimeScale(2.0f);
    // The frame of 1 s is first cut to a third of a second and then doubled by the scale, giving
    // 2/3. The unscaled and real times keep the full second.
    Step(1, 1.0);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
    EXPECT_NEAR(Time::deltaTime(), 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(Time::time(), 2.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 1.0f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 1.0f);
    EXPECT_EQ(Time::frameCount(), 1);
    // A negative scale is refused, while 0 is allowed and stops time. The fixed step must be above
    // 0, as a step of 0 would never use up the accumulated time.
    EXPECT_THROW(Time::SetTimeScale(-1.0f), engine::ArgumentException);
    EXPECT_THROW(Time::SetFixedDeltaTime(0.0f), engine::ArgumentException);
}

// A component to hang delayed calls on, which keeps the names of those that ran.
struct Invoker : engine::Component {
    std::vector<std::string> calls;
};

TEST_F(FrameLoopTest, DelayedCallsRunWhenDueInOrderAndRepeat) {
    auto* c = GameObject::Create("i")->AddComponent<Invoker>();
    c->Invoke("late", 0.3f, [c] { c->calls.push_back("late"); });
    c->Invoke("early", 0.1f, [c] { c->calls.push_back("early"); });
    c->InvokeRepeating("tick", 0.0f, 0.25f, [c] { c->calls.push_back("tick"); });
    EXPECT_TRUE(c->IsInvoking("late"));
    EXPECT_TRUE(c->IsInvoking());
    // At 0.1 the tick due at 0 comes before the call due at 0.1, though it was scheduled last: due
    // time decides the order. Nothing is due at 0.2, and at 0.3 the tick due at 0.25 runs before
    // the late call.
    Step(1, 0.1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"tick", "early"}));
    c->calls.clear();
    Step(1, 0.1);
    EXPECT_TRUE(c->calls.empty());
    Step(1, 0.1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"tick", "late"}));
    EXPECT_FALSE(c->IsInvoking("late"));
    EXPECT_TRUE(c->IsInvoking("tick"));
}

TEST_F(FrameLoopTest, ARepeatingCallRunsAtMostOncePerFrameAndCatchesUpOverFrames) {
    auto* c = GameObject::Create("i")->AddComponent<Invoker>();
    c->InvokeRepeating("tick", 0.0f, 0.05f, [c] { c->calls.push_back("tick"); });
    // After one frame of 0.2 s, five calls are due, at 0, 0.05, 0.1, 0.15 and 0.2, but one runs.
    // The frames of no length that follow work off one each, and then nothing is due until 0.25.
    Step(1, 0.2);
    EXPECT_EQ(c->calls.size(), 1u);
    Step(3, 0.0);
    EXPECT_EQ(c->calls.size(), 4u);
    Step(1, 0.0);
    EXPECT_EQ(c->calls.size(), 5u) << "due at 0.2: caught up";
    Step(1, 0.0);
    EXPECT_EQ(c->calls.size(), 5u);
}

TEST_F(FrameLoopTest, CancelByNameAndCancelAll) {
    auto* c = GameObject::Create("i")->AddComponent<Invoker>();
    // Captures the name by value, because the call runs long after the argument is gone.
    auto record = [c](std::string name) { return [c, name] { c->calls.push_back(name); }; };
    c->InvokeRepeating("a", 0.1f, 0.1f, record("a"));
    c->Invoke("b", 0.1f, record("b"));
    c->Invoke("b", 0.2f, record("b2"));
    // Cancels both calls named "b", whatever their delay, so neither "b" nor "b2" is recorded.
    c->CancelInvoke("b");
    EXPECT_FALSE(c->IsInvoking("b"));
    Step(2, 0.1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"a", "a"}));
    c->CancelInvoke();
    EXPECT_FALSE(c->IsInvoking());
    Step(2, 0.1);
    EXPECT_EQ(c->calls.size(), 2u);
    EXPECT_THROW(c->InvokeRepeating("bad", 0.0f, 0.0f, record("bad")), engine::ArgumentException);
}

TEST_F(FrameLoopTest, ACallThatCancelsItselfOrSchedulesAnotherIsSafe) {
    auto* c = GameObject::Create("i")->AddComponent<Invoker>();
    // The call removes its own entry while it is running and adds another at the same time, so the
    // loop over the calls must cope with both. Over three frames each name is recorded once.
    c->InvokeRepeating("self", 0.0f, 0.1f, [c] {
        c->calls.push_back("self");
        c->CancelInvoke("self");
        c->Invoke("next", 0.0f, [c] { c->calls.push_back("next"); });
    });
    Step(3, 0.1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"self", "next"}));
}

TEST_F(FrameLoopTest, DelayedCallsDieWithTheirComponent) {
    auto* c = GameObject::Create("i")->AddComponent<Invoker>();
    bool called = false;
    c->Invoke("x", 0.1f, [&called] { called = true; });
    engine::Object::DestroyImmediate(c->gameObject());
    Step(2, 0.1);
    EXPECT_FALSE(called);
    // The entry is taken out of the queue, not just skipped when it comes due.
    EXPECT_EQ(engine().delayedCalls().pendingCount(), 0u);
}

TEST_F(FrameLoopTest, DestroyWithADelayWaitsForScaledTime) {
    engine::Ref<GameObject> object = GameObject::Create("o");
    engine::Object::Destroy(object.get(), 0.25f);
    // After two frames the time is 0.2 and the object lives. The third passes 0.25 and destroys
    // it, after which the Ref tests false though it is still held.
    Step(2, 0.1);
    EXPECT_TRUE(object);
    Step(1, 0.1);
    EXPECT_FALSE(object);
}

TEST_F(FrameLoopTest, AFrameRunsItsStepsInOrder) {
    std::vector<std::string> order;
    struct Hooks : engine::Component {
        std::vector<std::string>* order;
        void Start() override { order->push_back("Start"); }
        void Update() override { order->push_back("Update"); }
        void LateUpdate() override { order->push_back("LateUpdate"); }
    };
    auto* hooks = GameObject::Create("h")->AddComponent<Hooks>();
    // Set after AddComponent and still in time, because Start waits for the first frame.
    hooks->order = &order;
    // The place of a pump follows from its phase, not from when it was added: web requests come
    // before Start, tweens between the tasks and LateUpdate.
    engine().AddFramePump(engine::FramePhase::WebRequests, [&] { order.push_back("web"); });
    engine().AddFramePump(engine::FramePhase::Tweens, [&] { order.push_back("tweens"); });
    hooks->Invoke("call", 0.0f, [&] { order.push_back("delayed"); });
    // The list is passed as a parameter instead of captured. The coroutine keeps its parameters,
    // whereas captures live in the lambda object, which is gone when this statement ends and
    // before the task resumes.
    hooks->StartFrameTask([](std::vector<std::string>& o) -> engine::FrameTask {
        co_await engine::NextFrame();
        o.push_back("task");
        co_await engine::EndOfFrame();
        o.push_back("end of frame");
    }(order));
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"web", "Start", "Update", "delayed", "task",
                                               "tweens", "LateUpdate", "end of frame"}));
}

TEST_F(FrameLoopTest, ComponentsWithoutPerFrameHooksAreNotInAnyList) {
    struct Plain : engine::Component {};
    for (int i = 0; i < 100; ++i)
        GameObject::Create("p")->AddComponent<Plain>();
    // Only components that override a per-frame hook are listed, so a hundred plain ones add
    // nothing to a frame's work. Enabling and disabling take effect without a step in between.
    EXPECT_EQ(engine().updateListSize(), 0u);
    struct Ticking : engine::Component {
        void Update() override {}
    };
    auto* t = GameObject::Create("t")->AddComponent<Ticking>();
    EXPECT_EQ(engine().updateListSize(), 1u);
    t->SetEnabled(false);
    EXPECT_EQ(engine().updateListSize(), 0u);
}

TEST_F(FrameLoopTest, EventsCallListenersInOrderAndToleratePassingChanges) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    // Declared ahead because the first listener captures it by reference and is added before the
    // second one has an id.
    engine::Event<int>::ListenerId second = 0;
    event.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.RemoveListener(second);
        event.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    second = event.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
    // The first listener removes the second before its turn, so that one is not called. A listener
    // added during a pass waits for the next, so "added" first appears with 2. In the second pass
    // the removal finds nothing, and another listener is added that is not heard here.
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "added 2"}));
    EXPECT_FALSE(event.RemoveListener(second));
    event.RemoveAllListeners();
    EXPECT_EQ(event.listenerCount(), 0u);
}

TEST_F(FrameLoopTest, ApplicationAndScreenSettingsAreTheEngines) {
    EXPECT_EQ(engine::Application::platform(), engine::RuntimePlatform::Android);
    EXPECT_EQ(engine::Application::persistentDataPath(), (dir() / "persistent").generic_string());
    engine::Application::OpenURL("https://example.invalid/page");
    // The address is kept in a list that tests can read.
    EXPECT_EQ(engine::Application::openedUrls().size(), 1u);
    engine::Application::Quit();
    EXPECT_TRUE(engine::Application::isQuitting());
    EXPECT_EQ(engine::ParsePlatform("ios"), engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(engine::ParsePlatform("nope"), std::nullopt);
}

TEST(FrameRateTest, AnOverrideHoldsWhateverTheContentAsksFor) {
    engine::EngineSettings settings;
    // Set before the engine is built, which is why this test makes its own instead of using the
    // fixture. An override of 0 counts as a real value and wins over the 60 asked for below.
    settings.frameRateOverride = 0;
    engine::Engine engine(settings);
    engine::Application::SetTargetFrameRate(60);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60) << "the content sees its own value";
    EXPECT_EQ(engine.effectiveTargetFrameRate(), 0);
}

TEST_F(FrameLoopTest, TheContentsFrameRateHoldsWithoutAnOverride) {
    engine::Application::SetTargetFrameRate(30);
    EXPECT_EQ(engine().effectiveTargetFrameRate(), 30);
}

TEST_F(FrameLoopTest, TurningTheScreenSwapsItsSizeAndTurnsTheSafeArea) {
    using engine::Screen;
    using engine::ScreenOrientation;
    Screen::SetResolution(1000, 2000);
    Screen::SetSafeArea({0, 100, 1000, 1800});  // a notch at the top, a bar at the bottom
    // A quarter turn swaps the size to 2000 by 1000, and the margins of 100 at top and bottom
    // become margins at the left and right. That gives x = 100 and a width of 2000 - 200 = 1800.
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 2000);
    EXPECT_EQ(Screen::height(), 1000);
    EXPECT_EQ(Screen::safeArea(), (engine::Rect{100, 0, 1800, 1000}));
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::width(), 2000) << "auto-rotation keeps the device as it is held";
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    // Both margins are 100, so the area is the same upside down as upright.
    EXPECT_EQ(Screen::safeArea(), (engine::Rect{0, 100, 1000, 1800}));
    Screen::SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::width(), 1000);
}

}  // namespace
