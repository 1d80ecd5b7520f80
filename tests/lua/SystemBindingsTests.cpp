// System information, the math functions, int32 lists, built-in resources, sprite atlases,
// animator state and the presentation stand-ins as scripts use them.

#include <gtest/gtest.h>

#include <regex>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"

namespace {

// Fixture that evaluates Lua expressions in one runtime with the registered bindings installed.
// Run sets up globals, Eval turns an expression into text and Expect compares that text. Globals
// survive from one call to the next within a test, so a case may depend on what earlier ones
// changed.
class SystemBindingsTest : public testing_support::EngineTest {
protected:
    SystemBindingsTest() { runtime_.InstallRegistered(); }
    // The expression's value as tostring() gives it, or "error: <message>".
    std::string Eval(const std::string& expression) {
        try {
            // tostring() makes numbers, booleans and nil comparable as text, and in Lua 5.3 and
            // later it also keeps floats and integers apart, as "3.0" and "3". The text is copied
            // into a std::string before the pop, while Lua still guarantees the pointer.
            auto v = runtime_.DoString("return tostring(" + expression + ")").at(0);
            v.Push(runtime_.state());
            std::string text = lua_tostring(runtime_.state(), -1);
            lua_pop(runtime_.state(), 1);
            return text;
        } catch (const lua::LuaException& e) {
            return "error: " + e.message();
        }
    }
    void Run(const std::string& chunk) { runtime_.DoString(chunk); }
    struct Case {
        std::string expression, expected;
    };
    // Runs the cases in the order given, against the same state. An expected text that starts with
    // "error: " needs to match just a part of the message, because Lua may put a chunk name and
    // line in front of it; other texts must match in full.
    void Expect(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            const std::string value = Eval(c.expression);
            // rfind with position 0 is a test for the prefix. The prefix is seven characters long,
            // so substr(7) leaves the message fragment to look for.
            if (c.expected.rfind("error: ", 0) == 0) {
                EXPECT_NE(value.find(c.expected.substr(7)), std::string::npos)
                    << c.expression << " gave " << value;
            } else {
                EXPECT_EQ(value, c.expected) << c.expression;
            }
        }
    }
    // As a member of the derived class it is built after the EngineTest base and destroyed before
    // it, so the runtime lives entirely within the engine's lifetime.
    lua::Runtime runtime_;
};

TEST_F(SystemBindingsTest, SystemInformationDescribesTheHostAndKeepsItsIdentifier) {
    const std::string id = Eval("Shell.Engine.SystemInfo.deviceUniqueIdentifier");
    // regex_match has to cover the whole string, so this asks for exactly 32 lowercase hexadecimal
    // digits.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    Expect({{"Shell.Engine.SystemInfo.processorCount >= 1", "true"},
            {"Shell.Engine.SystemInfo.systemMemorySize > 0", "true"},
            {"Shell.Engine.SystemInfo.operatingSystem:sub(1, 5)", "Linux"},
            {"#Shell.Engine.SystemInfo.deviceModel > 0", "true"},
            {"#Shell.Engine.SystemInfo.processorType > 0", "true"},
            {"Shell.Engine.SystemInfo.deviceType == Shell.Engine.DeviceType.Handheld", "true"},
            {"Shell.Engine.SystemInfo.batteryLevel <= 1", "true"}});
    Restart();  // the identifier lasts with the installation's data
    EXPECT_EQ(Eval("Shell.Engine.SystemInfo.deviceUniqueIdentifier"), id);
}

TEST_F(SystemBindingsTest, TheScreenResizesTurnsAndKeepsItsSleepSetting) {
    Run("local Screen = Shell.Engine.Screen\n"
        "Screen.orientation = Shell.Engine.ScreenOrientation.Portrait\n"
        "Screen.SetResolution(600, 800)");
    // The order matters: turning to landscape swaps 600x800 to 800x600, and the safe area width
    // after it is read from the turned screen. The plain numbers are integers, while "800.0" shows
    // that the safe area is made of floats.
    Expect({{"Shell.Engine.Screen.width .. 'x' .. Shell.Engine.Screen.height", "600x800"},
            {"(function() Shell.Engine.Screen.orientation =\n"
             "  Shell.Engine.ScreenOrientation.LandscapeLeft\n"
             "  return Shell.Engine.Screen.width .. 'x' .. Shell.Engine.Screen.height end)()",
             "800x600"},
            {"Shell.Engine.Screen.safeArea.width", "800.0"},
            {"(function() Shell.Engine.Screen.sleepTimeout = Shell.Engine.SleepTimeout.NeverSleep\n"
             "  return Shell.Engine.Screen.sleepTimeout end)()",
             "-1"},
            {"Shell.Engine.Screen.dpi > 0", "true"}});
}

// The expected texts also fix the number types: functions such as Clamp and Abs return floats,
// written with ".0", while the ToInt and power of two functions return integers. Results of
// logarithms and trigonometry are compared with a tolerance, as they are rarely exact.
TEST_F(SystemBindingsTest, MathFunctions) {
    // Lerp limits its factor 2 to 1 and gives 10, where LerpUnclamped gives 20. Halves round to
    // the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. PingPong(7, 5) climbs to 5 and comes
    // back 2, giving 3. DeltaAngle takes the short way from 350 to 10, which is +20. The closest
    // power to 100 is 128, at 28 against 36 for 64; for 90 it is 64, at 26 against 38.
    Expect(
        {{"Shell.Engine.Mathf.Clamp(5, 0, 3)", "3.0"},
         {"Shell.Engine.Mathf.Clamp01(-1)", "0.0"},
         {"Shell.Engine.Mathf.Lerp(0, 10, 2)", "10.0"},
         {"Shell.Engine.Mathf.LerpUnclamped(0, 10, 2)", "20.0"},
         {"Shell.Engine.Mathf.InverseLerp(10, 20, 15)", "0.5"},
         {"Shell.Engine.Mathf.RoundToInt(2.5)", "2"},
         {"Shell.Engine.Mathf.RoundToInt(3.5)", "4"},
         {"Shell.Engine.Mathf.FloorToInt(-0.5)", "-1"},
         {"Shell.Engine.Mathf.CeilToInt(0.1)", "1"},
         {"Shell.Engine.Mathf.FloorToInt(1e20)", "error: does not fit an int32"},
         {"Shell.Engine.Mathf.Abs(-2)", "2.0"},
         {"Shell.Engine.Mathf.Max(2, 7)", "7.0"},
         {"Shell.Engine.Mathf.Pow(2, 10)", "1024.0"},
         {"math.abs(Shell.Engine.Mathf.Log(8, 2) - 3) < 1e-6", "true"},
         {"math.abs(Shell.Engine.Mathf.Atan2(1, 1) - Shell.Engine.Mathf.PI / 4) < 1e-6", "true"},
         {"Shell.Engine.Mathf.Sign(-3)", "-1.0"},
         {"Shell.Engine.Mathf.Repeat(7, 5)", "2.0"},
         {"Shell.Engine.Mathf.PingPong(7, 5)", "3.0"},
         {"Shell.Engine.Mathf.DeltaAngle(350, 10)", "20.0"},
         {"Shell.Engine.Mathf.MoveTowards(0, 10, 3)", "3.0"},
         {"Shell.Engine.Mathf.Approximately(1, 1 + 1e-7)", "true"},
         {"Shell.Engine.Mathf.IsPowerOfTwo(64)", "true"},
         {"Shell.Engine.Mathf.NextPowerOfTwo(65)", "128"},
         {"Shell.Engine.Mathf.ClosestPowerOfTwo(100)", "128"},
         {"Shell.Engine.Mathf.ClosestPowerOfTwo(90)", "64"},
         {"Shell.Engine.Mathf.Infinity > 1e38", "true"},
         {"math.abs(Shell.Engine.Mathf.Rad2Deg * Shell.Engine.Mathf.Deg2Rad - 1) < 1e-6", "true"}});
}

TEST_F(SystemBindingsTest, IntListsKeepInt32sAndCallBackForEachOne) {
    // The list holds 5,3,9,1 after Add and 7,5,3,9,1 after the insertion at the front. Indexes
    // count from 0, unlike those of Lua tables.
    Run("list = Shell.System.IntList({5, 3, 9})\n"
        "list:Add(1) list:Insert(0, 7)");
    // Each case works on what the one before left. Removing 3 leaves 7,5,9,1, so index 4 is then
    // out of range and the second removal finds nothing. The descending sort gives 9,7,5,1, with a
    // sum of 22 and 5 at index 2. RemoveAll takes the 9 and the 7 and leaves 5,1. The value 1 <<
    // 40 is refused because it does not fit an int32.
    Expect({{"list.Count", "5"},
            {"#list", "5"},
            {"list:get_Item(0)", "7"},
            {"list:IndexOf(9)", "3"},
            {"list:Contains(4)", "false"},
            {"list:Remove(3)", "true"},
            {"list:Remove(3)", "false"},
            {"list:get_Item(4)", "error: index 4 is outside the list of 4"},
            {"list:Insert(9, 1)", "error: outside the list"},
            {"list:Add(1 << 40)", "error: bad argument"},
            {"(function() list:Sort() return table.concat(list:ToArray(), ',') end)()", "1,5,7,9"},
            {"(function() list:Sort(function(a, b) return b - a end)\n"
             "  return table.concat(list:ToArray(), ',') end)()",
             "9,7,5,1"},
            {"(function() local sum = 0 list:ForEach(function(v) sum = sum + v end)\n"
             "  return sum end)()",
             "22"},
            {"list:Exists(function(v) return v > 8 end)", "true"},
            {"list:FindIndex(function(v) return v == 5 end)", "2"},
            {"list:RemoveAll(function(v) return v % 2 == 1 and v > 5 end)", "2"},
            {"table.concat(list:ToArray(), ',')", "5,1"},
            {"list:ForEach(function(v) list:Add(v) end)", "error: changed during ForEach"},
            {"list:ForEach(function(v) error('stop at ' .. v) end)", "error: stop at 5"}});
    // The ForEach that raised had already added one 5, making the list 5,1,5. Setting the first
    // item gives 42,1,5, and reversing that gives 5,1,42.
    Run("list:set_Item(0, 42) list:Reverse()");
    EXPECT_EQ(Eval("table.concat(list:ToArray(), ',')"), "5,1,42");
    // A comparison that contradicts itself still leaves the same values; one that raises
    // leaves the list as it was.
    Run("list = Shell.System.IntList({4, 8, 15, 16, 23, 42, 4})\n"
        "list:Sort(function() return math.random(-1, 1) end)\n"
        "list:Sort()");
    // The plain sort after the random one brings the values into a known order, so a value lost or
    // doubled by the random comparison would show here. The two 4s check that duplicates survive
    // as well.
    EXPECT_EQ(Eval("table.concat(list:ToArray(), ',')"), "4,4,8,15,16,23,42");
    // Level 0 keeps error() from adding a position, which allows an exact comparison of the
    // message.
    EXPECT_EQ(Eval("list:Sort(function(a, b) if a == 42 then error('no 42', 0) end return a - b end)"),
              "error: no 42");
    EXPECT_EQ(Eval("table.concat(list:ToArray(), ',')"), "4,4,8,15,16,23,42");
    Run("list:Clear()");
    EXPECT_EQ(Eval("list.Count"), "0");
}

TEST_F(SystemBindingsTest, BuiltInResourcesLoadByPathAndStayInsideTheirFolder) {
    // This is the root that Resources.Load resolves its paths against. Scripts name a resource
    // relative to it and without the file extension.
    const auto folder = dir() / "app" / "Resources";
    engine::files::EnsureDirectory(folder / "texts");
    engine::files::WriteFileAtomic(folder / "texts" / "hello.txt", "hi there");
    engine::files::WriteFileAtomic(folder / "logo.png", asset_files::Png(8, 4));
    engine::files::WriteFileAtomic(folder / "broken.png", "not an image");
    // The file really exists one level above the root, so the nil for '../secret' below means that
    // the path was refused, not that nothing was there.
    engine::files::WriteFileAtomic(dir() / "app" / "secret.txt", "outside");
    // Loading the same path twice gives the same object. The type argument selects the form: the 8
    // by 4 image loads as a texture or a sprite, but asking for it as text gives nil, like a
    // missing file. An undecodable image and a type that resources cannot hold raise errors
    // instead.
    Expect({{"Shell.Engine.Resources.Load('texts/hello').text", "hi there"},
            {"Shell.Engine.Resources.Load('texts/hello') == "
             "Shell.Engine.Resources.Load('texts/hello')",
             "true"},
            {"Shell.Engine.Resources.Load('logo', Shell.Engine.Texture2D).width", "8"},
            {"Shell.Engine.Resources.Load('logo', Shell.Engine.Sprite).texture.height", "4"},
            {"Shell.Engine.Resources.Load('logo', Shell.Engine.TextAsset)", "nil"},
            {"Shell.Engine.Resources.Load('missing')", "nil"},
            {"Shell.Engine.Resources.Load('../secret')", "nil"},
            {"Shell.Engine.Resources.Load('broken')", "error: broken.png"},
            {"Shell.Engine.Resources.Load('logo', Shell.Engine.GameObject)",
             "error: built-in resources hold no Shell.Engine.GameObject"}});
    // The global keeps its handle to the unloaded asset, so the checks can tell the dead object
    // from the fresh one that the next Load of the same path creates.
    Run("text = Shell.Engine.Resources.Load('texts/hello')\n"
        "Shell.Engine.Resources.UnloadAsset(text)");
    Expect({{"text:IsNull()", "true"},
            {"Shell.Engine.Resources.Load('texts/hello'):IsNull()", "false"},
            {"Shell.Engine.Resources.UnloadUnusedAssets()", "3"}});
}

TEST_F(SystemBindingsTest, SpriteAtlasesFindTheirSpritesByName) {
    // The 64 by 32 texture is cut into two squares of 32, the second starting at x = 32. The atlas
    // looks sprites up by name, so the names are set before it is created.
    Run("local E = Shell.Engine\n"
        "tex = E.Texture2D.Create(64, 32)\n"
        "a = E.Sprite.Create(tex, E.Rect(0, 0, 32, 32), E.Vector2(0.5, 0.5)) a.name = 'a'\n"
        "b = E.Sprite.Create(tex, E.Rect(32, 0, 32, 32), E.Vector2(0.5, 0.5)) b.name = 'b'\n"
        "atlas = E.SpriteAtlas.Create('cards', {a, b})");
    Expect({{"atlas.spriteCount", "2"},
            {"atlas:GetSprite('b') == b", "true"},
            {"atlas:GetSprite('c')", "nil"},
            {"atlas:CanBindTo(a)", "true"},
            {"atlas:Add(nil)", "error: no sprite"}});
    Run("Shell.Engine.Object.DestroyImmediate(a)");
    // The destroyed sprite no longer counts, and b moves up to the first place of the returned
    // table. DestroyImmediate takes effect at once, so no Step is needed in between.
    Expect({{"atlas.spriteCount", "1"}, {"atlas:GetSprites()[1] == b", "true"}});
}

TEST_F(SystemBindingsTest, AnimatorsReportTheirStateControllerAndClips) {
    engine::GameObject* object = engine::GameObject::Create("hero");
    auto* animator = object->AddComponent<engine::Animator>();
    engine::AnimatorLayerData layer;
    // The script side shows what the leading values are: name, length in seconds and whether the
    // state loops. The inner braces of the second state hold one event, whose function name and
    // integer parameter are read back as "Land" and 3.
    layer.states.push_back({"idle", 2.0f, true, 1.0f, {}});
    layer.states.push_back({"jump", 0.5f, false, 1.0f, {{0.25f, "Land", "dust", 1.5f, 3}}});
    animator->layers.push_back(layer);
    Step();
    animator->Play("idle");
    Step(30);  // half a second
    Run("animator = Shell.Engine.GameObject.Find('hero'):GetComponent(Shell.Engine.Animator)\n"
        "info = animator:GetCurrentAnimatorStateInfo(0)\n"
        "clips = animator.runtimeAnimatorController.animationClips");
    // Half a second into a clip of 2 seconds is a normalized time of 0.25; the tolerance of 0.02
    // stands for 0.04 seconds of it. The controller has the name of its game object, and its clips
    // follow the order in which the states were added, counted from 1 as a Lua table.
    Expect({{"info:IsName('idle')", "true"},
            {"info:IsName('jump')", "false"},
            {"math.abs(info.normalizedTime - 0.25) < 0.02", "true"},
            {"info.length", "2.0"},
            {"info.loop", "true"},
            {"animator.runtimeAnimatorController.name", "hero"},
            {"#clips", "2"},
            {"clips[2].name .. clips[2].length .. tostring(clips[2].isLooping)", "jump0.5false"},
            {"clips[2].events[1].functionName .. clips[2].events[1].intParameter", "Land3"},
            {"animator:GetCurrentAnimatorStateInfo(5).name", ""}});
}

TEST_F(SystemBindingsTest, RenderersLightsAndLinesFollowWhatIsSetOnThem) {
    Run("local E = Shell.Engine\n"
        "local go = E.GameObject('line')\n"
        "go.transform.position = E.Vector3(10, 0, 0)\n"
        "line = go:AddComponent(E.LineRenderer)\n"
        "line.positionCount = 3\n"
        "line:SetPosition(1, E.Vector3(3, 4, 0))\n"
        "line:SetPosition(2, E.Vector3(3, 0, 0))\n"
        "line.startWidth = 2 line.endWidth = 0");
    // The points are (0,0,0), (3,4,0) and (3,0,0), so the length is 5 + 4 = 9, and closing the
    // loop adds 3. The width runs from 2 to 0 and is 1 half way. The bounds reach half the start
    // width beyond the highest point, 4 + 1 = 5. In local space the object's x of 10 is added to
    // the centre: 10 + 1.5 = 11.5. SetPositions with a single point also shrinks the count to 1.
    Expect({{"line.length", "9.0"},
            {"(function() line.loop = true return line.length end)()", "12.0"},
            {"line:WidthAt(0.5)", "1.0"},
            {"line.bounds.max.y", "5.0"},
            {"(function() line.useWorldSpace = false return line.bounds.center.x end)()", "11.5"},
            {"line:GetPosition(3)", "error: no position 3 of 3"},
            {"(function() line.positionCount = -1 end)()", "error: not between 0 and"},
            {"(function() line:SetPositions({Shell.Engine.Vector3(1, 1, 1)})\n"
             "  return line.positionCount end)()",
             "1"},
            {"line.isVisible", "true"},
            {"(function() line.enabled = false return line.isVisible end)()", "false"}});

    Run("local E = Shell.Engine\n"
        "local lamp = E.GameObject('lamp')\n"
        "light = lamp:AddComponent(E.Light)\n"
        "light.range = 10 light.intensity = 2");
    // Half way through the range the result fits 2 * (1 - (5/10)^2) = 1.5, and beyond the range it
    // is 0. The spot shines along +z, so a point on the y axis lies 90 degrees off, outside the
    // half angle of 30, while one on the z axis keeps its 1.5. A directional light ignores
    // distance, so even 500 away gives the full 2.
    Expect({{"light:IntensityAt(Shell.Engine.Vector3(5, 0, 0))", "1.5"},
            {"light:IntensityAt(Shell.Engine.Vector3(0, 20, 0))", "0.0"},
            {"(function() light.type = Shell.Engine.LightType.Spot light.spotAngle = 60\n"
             "  return light:IntensityAt(Shell.Engine.Vector3(0, 5, 0)) end)()",
             "0.0"},
            {"light:IntensityAt(Shell.Engine.Vector3(0, 0, 5))", "1.5"},
            {"(function() light.type = Shell.Engine.LightType.Directional\n"
             "  return light:IntensityAt(Shell.Engine.Vector3(0, 500, 0)) end)()",
             "2.0"}});

    Run("local E = Shell.Engine\n"
        "local body = E.GameObject('body')\n"
        "skin = body:AddComponent(E.SkinnedMeshRenderer)\n"
        "local a, b = E.GameObject('a'), E.GameObject('b')\n"
        "a.transform.position = E.Vector3(-2, 0, 0) b.transform.position = E.Vector3(4, 6, 0)\n"
        "skin.bones = {a.transform, b.transform}\n"
        "skin.localBounds = E.Bounds(E.Vector3(0, 0, 0), E.Vector3(2, 2, 2))");
    // The bounds enclose the bones at (-2,0,0) and (4,6,0), widened by half the local size of 2.
    // That gives -2 - 1 = -3 for the smallest x and 6 + 1 = 7 for the largest y.
    Expect({{"skin.boneCount", "2"},
            {"skin.bounds.min.x", "-3.0"},
            {"skin.bounds.max.y", "7.0"},
            {"skin.sortingOrder", "0"},
            {"(function() skin.sortingOrder = 4 return skin.sortingOrder end)()", "4"}});
}

}  // namespace
