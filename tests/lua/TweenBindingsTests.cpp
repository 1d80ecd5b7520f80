// Tweens as scripts make and drive them: chained settings, callbacks, getters and setters,
// sequences, shortcuts and kill.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace {

class TweenBindingsTest : public testing_support::EngineTest {
protected:
    TweenBindingsTest() { runtime_.InstallRegistered(); }
    double Number(const std::string& expression) {
        auto value = runtime_.DoString("return " + expression).at(0);
        value.Push(runtime_.state());
        const double number = lua_tonumber(runtime_.state(), -1);
        lua_pop(runtime_.state(), 1);
        return number;
    }
    lua::Runtime runtime_;
};

TEST_F(TweenBindingsTest, AScriptTweensAValueThroughItsGetterAndSetter) {
    runtime_.DoString(
        "local E = Shell.Engine\n"
        "value, done = 0, 0\n"
        "tween = E.Tweens.To(function() return value end, function(v) value = v end, 10, 1)\n"
        "  :SetEase(E.Ease.Linear):SetLoops(2, E.LoopType.Yoyo)\n"
        "  :OnComplete(function() done = done + 1 end)");
    Step(2, 0.25);
    EXPECT_DOUBLE_EQ(Number("value"), 5.0);
    Step(5, 0.25);
    EXPECT_DOUBLE_EQ(Number("value"), 2.5) << "on the way back";
    Step(1, 0.25);
    EXPECT_DOUBLE_EQ(Number("value"), 0.0);
    EXPECT_DOUBLE_EQ(Number("done"), 1.0);
    EXPECT_EQ(Number("tween:IsActive() and 1 or 0"), 0.0);
}

TEST_F(TweenBindingsTest, VectorsShortcutsAndSequences) {
    auto* coin = engine::GameObject::Create("coin");
    auto* label = engine::GameObject::CreateUI("label")->AddComponent<engine::Text>();
    runtime_.Globals().Assign("label", static_cast<engine::Component*>(label));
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
    Step(2, 0.25);
    EXPECT_FLOAT_EQ(coin->transform()->position().x, 2.0f);
    EXPECT_FLOAT_EQ(label->color.a, 0.5f);
    EXPECT_DOUBLE_EQ(Number("v2.y"), 2.0);
    Step(2, 0.25);
    EXPECT_DOUBLE_EQ(Number("#steps"), 1.0);
    Step(4, 0.25);
    EXPECT_EQ(coin->transform()->position(), engine::Vector3(4, 4, 0));
    EXPECT_DOUBLE_EQ(Number("Shell.Engine.Tweens.KillById('spin')"), 1.0);
    EXPECT_DOUBLE_EQ(Number("Shell.Engine.Tweens.ActiveCount()"), 0.0);
    EXPECT_DOUBLE_EQ(Number("Shell.Engine.Tweens.EaseValue(Shell.Engine.Ease.OutQuad, 0.5)"), 0.75);
    EXPECT_THROW(runtime_.DoString("seq:Append(Shell.Engine.Tweens.Delay(1))"), lua::LuaException);
}

}  // namespace
