// The resources manager's typed asset callbacks handed a script function: the generic bridge
// for callbacks of object references (the asset, its name) over real bundles.

#include <gtest/gtest.h>

#include "ResourcesFixture.h"
#include "lua/LuaStack.h"

namespace resources_test {
namespace {

class ResourcesScriptCallbackTest : public ResourcesTest {
protected:
    ResourcesScriptCallbackTest() { runtime_.InstallRegistered(); }
    std::string Eval(const std::string& expression) {
        auto v = runtime_.DoString("return tostring(" + expression + ")").at(0);
        v.Push(runtime_.state());
        std::string text = lua_tostring(runtime_.state(), -1);
        lua_pop(runtime_.state(), 1);
        return text;
    }
    lua::Runtime runtime_;
};

TEST_F(ResourcesScriptCallbackTest, AssetCallbacksGetTheAssetAndItsName) {
    runtime_.DoString(
        "manager = Shell.Brivok.ResourcesManager.Instance\n"
        "manager:GetTextAsync('common', 'hello', function(asset, name)\n"
        "  text = asset.text .. '/' .. name end, 'lobby')\n"
        "manager:GetSpriteAsync('common', 'star', function(sprite, name)\n"
        "  sprite_ = name .. '/' .. tostring(sprite.texture ~= nil) end, 'lobby')");
    ASSERT_TRUE(testing_support::StepUntil(
        engine(), [&] { return Eval("text") != "nil" && Eval("sprite_") != "nil"; }));
    EXPECT_EQ(Eval("text"), "hello/hello");
    EXPECT_EQ(Eval("sprite_"), "star/true");

    // The bundle is loaded now: the callback runs inside the call, and its error comes out of it.
    EXPECT_EQ(Eval("select(2, pcall(manager.GetTextSync, manager, 'common', 'hello',\n"
                   "  function(asset, name) error('refused ' .. name, 0) end, 'lobby'))"),
              "refused hello");
}

}  // namespace
}  // namespace resources_test
