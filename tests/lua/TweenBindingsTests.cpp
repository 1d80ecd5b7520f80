// Tweens as scripts make and drive them: chained settings, callbacks, getters and setters,
// sequences, shortcuts and kill.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace {

// Fixture in which scripts create tweens and the test moves time by hand: Step takes a number of
// ticks and the seconds for each. The outcome is read back from Lua globals as numbers, or
// directly from the engine objects that the tweens move.
class TweenBindingsTest : public testing_support::EngineTest {
protected:
    TweenBindingsTest() { runtime_.InstallRegistered(); }
    // Static and given its runtime, so that a test can also question a runtime other than the
    // fixture's own. lua_tonumber gives 0 for booleans and nil alike, which is why callers write
    // conditions as "x and 1 or 0".
    static double Number(lua::Runtime& runtime, const std::string& expression) {
        auto value = runtime.DoString("return " + expression).at(0);
        value.Push(runtime.state());
        const double number = lua_tonumber(runtime.state(), -1);
        lua_pop(runtime.state(), 1);
        return number;
    }
    double Number(const std::string& expression) { return Number(runtime_, expression); }
    lua::Runtime runtime_;
};

TEST_F(TweenBindingsTest, AScriptTweensAValueThroughItsGetterAndSetter) {
    runtime_.DoString(
        "local E = Shell.Engine\n"
        "value, done = 0, 0\n"
        "tween = E.Tweens.To(function() return value end, function(v) value = v end, 10, 1)\n"
        "  :SetEase(E.Ease.Linear):SetLoops(2, E.LoopType.Yoyo)\n"
        "  :OnComplete(function() done = done + 1 end)");
    // Half a second into the first pass of 1 second: 10 * 0.5 = 5.
    Step(2, 0.25);
    EXPECT_DOUBLE_EQ(Number("value"), 5.0);
    // Now at 1.75 seconds. The second pass runs backwards and is three quarters through, so the
    // value is 10 * (1 - 0.75) = 2.5.
    Step(5, 0.25);
    EXPECT_DOUBLE_EQ(Number("value"), 2.5) << "on the way back";
    Step(1, 0.25);
    EXPECT_DOUBLE_EQ(Number("value"), 0.0);
    // The completion callback belongs to the whole tween, so two passes still count as one.
    EXPECT_DOUBLE_EQ(Number("done"), 1.0);
    EXPECT_EQ(Number("tween:IsActive() and 1 or 0"), 0.0);
}

TEST_F(TweenBindingsTest, VectorsShortcutsAndSequences) {
    auto* coin = engine::GameObject::Create("coin");
    auto* label = engine::GameObject::CreateUI("label")->AddComponent<engine::Text>();
    runtime_.Globals().Assign("label", static_cast<engine::Component*>(label));
    // Join starts the fade together with the move, so both fill the first second of the sequence.
    // The callback comes at its end, and the path takes the second after it. The tweens for v2 and
    // spin run outside the sequence.
    runtime_.DoString(
        "local E = Shell.Engine\n"
        "local coin = E.GameObject.Find('coin')\n"
        "steps = {}\n"
        "seq = E.Tweens.Sequence()\n"
        "seq:Append(E.Tweens.Move(coin.transform, E.Vector3(4, 0, 0), 1):SetEase(E.Ease.Linear))\n"
        "   :Join(E.Tweens.Fade(label, 0, 1):SetEase(E.Ease.Linear))\n"
        "   :AppendCallback(function() steps[#steps + 1] = 'moved' end)\n"
        "   :Append(E.Tweens.Path(coin.transform, {E.Vector3(4, 4, 0)}, 1))\n"
        "v2 = E.Vector2(0, 0)\n"
        "E.Tweens.To(function() return v2 end, function(v) v2 = v end, E.Vector2(2, 4), 1)\n"
        "  :SetEase(E.Ease.Linear)\n"
        "spin = E.Tweens.Scale(coin.transform, 3, 10):SetId('spin')");
    // At 0.5 seconds the linear tweens are half way: x at 2 of 4, alpha down from 1 to 0.5 and
    // v2.y at 2 of 4.
    Step(2, 0.25);
    EXPECT_FLOAT_EQ(coin->transform()->position().x, 2.0f);
    EXPECT_FLOAT_EQ(label->color.a, 0.5f);
    EXPECT_DOUBLE_EQ(Number("v2.y"), 2.0);
    Step(2, 0.25);
    EXPECT_DOUBLE_EQ(Number("#steps"), 1.0);
    // This reaches 2 seconds, the end of the path and of the sequence.
    Step(4, 0.25);
    EXPECT_EQ(coin->transform()->position(), engine::Vector3(4, 4, 0));
    // Only spin, with its 10 seconds, is still running by now. KillById returns how many tweens it
    // ended, and the active count then drops to 0.
    EXPECT_DOUBLE_EQ(Number("Shell.Engine.Tweens.KillById('spin')"), 1.0);
    EXPECT_DOUBLE_EQ(Number("Shell.Engine.Tweens.ActiveCount()"), 0.0);
    // OutQuad at 0.5 is 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_DOUBLE_EQ(Number("Shell.Engine.Tweens.EaseValue(Shell.Engine.Ease.OutQuad, 0.5)"), 0.75);
    // The sequence has already finished, and extending it then is an error instead of being
    // ignored.
    EXPECT_THROW(runtime_.DoString("seq:Append(Shell.Engine.Tweens.Delay(1))"), lua::LuaException);
}

// A runtime closed while its tweens run: the tweens let go of the script functions at the
// close (while the old state still works), so nothing of the old runtime is held or called.
TEST_F(TweenBindingsTest, ARestartLetsGoOfTheScriptFunctionsOfRunningTweens) {
    // A second runtime beside the fixture's own, so it can be closed while runtime_ goes on and
    // the tweens keep being ticked.
    auto old = std::make_unique<lua::Runtime>();
    old->InstallRegistered();
    // The table has weak values, so it watches the two functions without keeping them alive. Once
    // the chunk returns its locals are gone, and references held for the tweens are what can still
    // save the functions from collection.
    old->DoString(
        "local E = Shell.Engine\n"
        "held = setmetatable({}, {__mode = 'v'})\n"
        "local done = function() completed = true end\n"
        "local set = function(v) value = v end\n"
        "held.done, held.set = done, set\n"
        "E.Tweens.To(function() return 0 end, set, 1, 1):OnComplete(done)\n"
        "E.Tweens.Sequence():AppendInterval(0.5):AppendCallback(done)");
    // At 0.2 seconds both the tween of 1 second and the interval of 0.5 are still under way, so
    // the close meets them running.
    Step(2, 0.1);
    // Starts at a value the count cannot take, so a probe that never ran would fail the check as
    // well.
    int stillHeld = -1;
    // Runs after the tween bindings' own listener, while the state still works.
    const auto probe = lua::Runtime::OnClose([&](lua::Runtime& closing) {
        // Weak entries are cleared by a collection, so one has to run before the table is read.
        closing.DoString("collectgarbage() collectgarbage()");
        stillHeld =
            static_cast<int>(Number(closing, "(held.done and 1 or 0) + (held.set and 1 or 0)"));
    });
    old.reset();
    EXPECT_EQ(stillHeld, 0) << "the tweens still held script functions at the close";
    EXPECT_EQ(engine::Tweens::ActiveCount(), 2u) << "the tweens themselves run on";
    // Set in the runtime that stays open, to show that the callback of the closed one does not end
    // up here. The steps after it carry both tweens past their ends.
    runtime_.DoString("completed = false");
    Step(10, 0.1);
    EXPECT_EQ(Number(runtime_, "completed and 1 or 0"), 0.0);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0u);
}

TEST_F(TweenBindingsTest, EaseFactoryParamsVirtualTweensAndSettings) {
    // A set of independent tweens that start together, so one Step tests several kinds of easing
    // at the same moment. The params object hands its ease, loops and completion callback to the
    // first tween through SetAs.
    runtime_.DoString(
        "local E = Shell.Engine\n"
        "local params = E.TweenParams():SetEase(E.Ease.Linear):SetLoops(2):SetId('p')\n"
        "  :OnComplete(function() done = (done or 0) + 1 end)\n"
        "a = 0\n"
        "E.Tweens.VirtualFloat(0, 10, 1, function(v) a = v end):SetAs(params)\n"
        "b = 0\n"
        "E.Tweens.VirtualFloat(0, 1, 1, function(v) b = v end)\n"
        "  :SetEase(E.EaseFactory.FromFunction(function(t) return t * t end))\n"
        "d, e = 0, 0\n"
        "local curve = E.AnimationCurve.Linear(0, 0, 2, 4)\n"
        "E.Tweens.VirtualFloat(0, 1, 1, function(v) d = v end):SetEase(curve)\n"
        "E.Tweens.VirtualFloat(0, 1, 1, function(v) e = v end)\n"
        "  :SetEase(E.EaseFactory.FromCurve(curve))\n"
        "c = 0\n"
        "E.Tweens.VirtualFloat(0, 1, 1, function(v) c = v end)\n"
        "  :SetEase(E.EaseFactory.StopMotion(4, E.Ease.Linear, 1))\n"
        "E.Tweens.DelayedCall(0.5, function() called = true end)\n"
        "v3 = E.Vector3(0, 0, 0)\n"
        "manual = E.Tweens.VirtualVector3(E.Vector3(0, 0, 0), E.Vector3(2, 4, 6), 1,\n"
        "  function(v) v3 = v end):SetEase(E.Ease.Linear):SetUpdate(E.UpdateType.Manual)\n"
        "p3 = E.Vector3(1, 1, 1)\n"
        "E.Tweens.To(function() return p3 end, function(v) p3 = v end, E.Vector3(4, 1, 1), 1)\n"
        "  :SetEase(E.Ease.Linear):SetOptions(E.AxisConstraint.X, true)");
    // At 0.3 seconds, a is 10 * 0.3 = 3 and b is 0.3 squared. The curve lasts 2 seconds and rises
    // to 4, so it is read at 0.6 and gives 1.2. p3.x would be 1 + 3 * 0.3 = 1.9 before snapping.
    Step(3, 0.1);
    EXPECT_NEAR(Number("a"), 3.0, 1e-4);
    EXPECT_NEAR(Number("b"), 0.09, 1e-4) << "the script's own ease";
    EXPECT_NEAR(Number("c"), 0.25, 1e-4) << "held on the step of 1/4";
    EXPECT_NEAR(Number("d"), 1.2, 1e-4) << "the curve read over its whole length";
    EXPECT_NEAR(Number("e"), 1.2, 1e-4);
    EXPECT_EQ(Number("v3.x"), 0.0) << "manual tweens wait for ManualUpdate";
    EXPECT_EQ(Number("p3.x"), 2.0) << "a 3-vector getter and setter, snapped from 1.9";
    runtime_.DoString("Shell.Engine.Tweens.ManualUpdate(0.5, 0.5)");
    // Half of the manual tween's second has passed, so z is half of 6.
    EXPECT_NEAR(Number("v3.z"), 3.0, 1e-4);
    EXPECT_EQ(Number("manual.tweenType"), 0.0);
    Step(3, 0.1);
    EXPECT_EQ(Number("called and 1 or 0"), 1.0);
    runtime_.DoString("Shell.Engine.TweenSettings.timeScale = 2");
    // The clock stood at 0.6 seconds, and 7 ticks of 0.1 at double speed add 1.4, which makes
    // exactly the 2 seconds of both loops.
    Step(7, 0.1);
    EXPECT_EQ(Number("done"), 1.0) << "two passes of 1 s, the last 1.4 s at double speed";
    runtime_.DoString("Shell.Engine.TweenSettings.Reset()");
    EXPECT_EQ(Number("Shell.Engine.TweenSettings.timeScale"), 1.0);
    EXPECT_EQ(Number("Shell.Engine.Tweens.EasedValue(10, 20, 0.5, Shell.Engine.Ease.Linear)"),
              15.0);
}

TEST_F(TweenBindingsTest, AnAuthoredTweenAnimationPlaysFromItsFields) {
    auto* box = engine::GameObject::CreateUI("box");
    auto* animation = box->AddComponent<engine::TweenAnimation>();
    // The fields are filled in before the first Step because the tween is built from them then;
    // setting them later would need a call to CreateTween, as further down.
    animation->animationType = engine::TweenAnimationType::AnchorPos;
    animation->endValueV2 = {100, 0};
    animation->duration = 1;
    animation->ease = engine::Ease::Linear;
    int completions = 0;
    animation->onComplete.AddListener([&] { ++completions; });
    runtime_.Globals().Assign("anim", static_cast<engine::Component*>(animation));
    // The script listens to the same event as the C++ listener above, so one completion has to
    // reach both.
    runtime_.DoString(
        "scripted = 0 anim.onComplete:AddListener(function() scripted = scripted + 1 end)");

    Step(5, 0.1);  // made before the first tick, then half way
    auto* rect = static_cast<engine::RectTransform*>(box->transform());
    EXPECT_NEAR(rect->anchoredPosition().x, 50.0f, 1e-3f);
    // This brings the time to 1.1 seconds, past the duration of 1, so the tween has completed and
    // ended.
    Step(6, 0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Number("scripted"), 1.0);
    EXPECT_EQ(Number("anim.tween and 1 or 0"), 1.0);
    EXPECT_EQ(Number("anim.tween:IsActive() and 1 or 0"), 0.0) << "auto-killed";
    // Without auto-play it waits for Play; without auto-kill it stays for a restart.
    runtime_.DoString(
        "anim.autoPlay = false anim.autoKill = false\n"
        "anim.endValueV2 = Shell.Engine.Vector2(0, 0) anim:CreateTween()");
    // The new tween exists but has not been told to play, so the box stays where the first one
    // left it.
    Step(3, 0.1);
    EXPECT_NEAR(rect->anchoredPosition().x, 100.0f, 1e-3f);
    runtime_.DoString("anim:Play()");
    Step(12, 0.1);
    EXPECT_NEAR(rect->anchoredPosition().x, 0.0f, 1e-3f);
    // Finished but not killed: without auto-kill the tween stays active, which is what makes the
    // restart below possible.
    EXPECT_EQ(Number("anim.tween:IsActive() and 1 or 0"), 1.0);
    runtime_.DoString("anim:Restart()");
    Step(1, 0.1);
    // Restart goes back to the start value of 100, and a tenth of the way to 0 is 90.
    EXPECT_NEAR(rect->anchoredPosition().x, 90.0f, 1e-3f) << "kept, so it restarts";
    // Exactly one tween belongs to the transform, so restarting reused the existing one and did
    // not add another.
    EXPECT_EQ(Number("#Shell.Engine.Tweens.TweensOf(anim.transform)"), 1.0);
    EXPECT_EQ(Number("Shell.Engine.Tweens.TweensOf(anim.transform)[1]:IsPlaying() and 1 or 0"),
              1.0);
    // The box carries a listener that refers to the local completions, so it is destroyed while
    // that variable still exists.
    engine::Object::DestroyImmediate(box);
}

}  // namespace
