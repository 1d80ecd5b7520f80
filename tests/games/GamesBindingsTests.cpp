// The presentation components as scripts drive them, and every script-surface row of the
// presentation layer resolved from Lua.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "EngineFixture.h"
#include "engine/anim/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "games/ABaseLoopView.h"
#include "games/FlyTool.h"
#include "games/GameComponents.h"
#include "games/PlayBlink.h"
#include "games/RippleEffect.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace {

// Gives each test its own Lua runtime with the game classes installed. Tests set globals, run
// script text and then read the results back either from the C++ objects or through Text.
class GamesBindingsTest : public testing_support::EngineTest {
protected:
    // The game components are registered before the runtime installs what is registered, so the
    // scripts find them under Shell.
    GamesBindingsTest() {
        Brivok::RegisterGameComponents();
        runtime_.InstallRegistered();
    }
    // Evaluates a Lua expression and returns its tostring form. The text is copied before the pop,
    // because the pointer from lua_tostring is only good while the value is on the stack.
    std::string Text(const std::string& expression) {
        auto value = runtime_.DoString("return tostring(" + expression + ")").at(0);
        value.Push(runtime_.state());
        std::string text = lua_tostring(runtime_.state(), -1);
        lua_pop(runtime_.state(), 1);
        return text;
    }
    lua::Runtime runtime_;
};

TEST_F(GamesBindingsTest, ScriptsDriveBlinksRipplesEventsAndFlights) {
    auto* object = engine::GameObject::Create("fx");
    auto* blink = object->AddComponent<Brivok::PlayBlink>();
    auto* relay = object->AddComponent<Brivok::AnimatorEvent>();
    auto* tool = object->AddComponent<Brivok::FlyTool>();
    auto* list = engine::GameObject::CreateUI("list")->AddComponent<RecyclingListView>();
    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    // Each component is handed over as a plain Component pointer, yet the script below uses
    // members of the derived class, so the binding has to go by the object's real type.
    runtime_.Globals().Assign("blink", static_cast<engine::Component*>(blink));
    runtime_.Globals().Assign("relay", static_cast<engine::Component*>(relay));
    runtime_.Globals().Assign("tool", static_cast<engine::Component*>(tool));
    runtime_.Globals().Assign("list", static_cast<engine::Component*>(list));
    runtime_.Globals().Assign("camera", static_cast<engine::Component*>(camera));
    Step();
    // B and E are local to this chunk, while events and arrived are globals. That is why later
    // Text calls can read the counters but must spell out Shell.Brivok in full.
    runtime_.DoString(
        "local B, E = Shell.Brivok, Shell.Engine\n"
        "blink.blinkCount = 1; blink.endShow = false; blink.timeInterval = 0.2\n"
        "blink:Play()\n"
        "events = {}\n"
        "relay.OnEvent = function(name) events[#events + 1] = name end\n"
        "relay:Event('coins')\n"
        "arrived = 0\n"
        "tool:FlyPos(E.Vector3(0, 0, 0), E.Vector3(3, 0, 0), 0.2, function() arrived = arrived + 1 "
        "end)\n"
        "local ripple = B.RippleEffect.Instance\n"
        "ripple.c = camera; ripple.waveSpeed = 2\n"
        "ripple:Emit(0.5, 0.5)\n"
        "list:ResetDisplayInterval()\n");
    // 0.5 s is enough for the single 0.2 s blink and for the 0.2 s flight.
    Step(5, 0.1);
    EXPECT_EQ(blink->blinkCount, 1);
    // With endShow false the blink ends hidden, which it does by a scale of 0, so the flight of
    // the same object can still be checked by position.
    EXPECT_EQ(blink->transform()->localScale().x, 0.0f);
    EXPECT_EQ(Text("events[1]"), "coins");
    EXPECT_EQ(Text("arrived"), "1");
    EXPECT_EQ(tool->transform()->position(), engine::Vector3(3, 0, 0));
    EXPECT_EQ(Brivok::RippleEffect::Instance().dropCount(), 1);
    EXPECT_EQ(Brivok::RippleEffect::Instance().waveSpeed, 2.0f);
    EXPECT_EQ(Text("Shell.Brivok.RippleEffect.Instance.waveform:Evaluate(0)"), "0.5");
    // Nothing has been displayed in this list, and −1 says so.
    EXPECT_EQ(Text("list:GetLastDisplayIndex()"), "-1");
    EXPECT_EQ(Text("relay.OnEvent ~= nil"), "true");
}

// Every row names a member that scripts reach: statics and static fields on the class table,
// methods and fields through an instance where one can be made here.
TEST_F(GamesBindingsTest, EverySurfaceRowResolves) {
    for (const char* topic : {"games", "boards", "anim", "tween"}) {
        std::ifstream rows(std::string(BRIVOK_SURFACE_ROWS) + "/" + topic + ".txt");
        // A file that cannot be opened stops the test here instead of passing as a topic without
        // rows.
        ASSERT_TRUE(rows) << topic;
        std::string line;
        int checked = 0;
        while (std::getline(rows, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string path, member, form;
            // A row is split at white space into class path, member and form, and anything after
            // the third word is ignored.
            fields >> path >> member >> form;
            std::string check;
            if (form == "new") {
                // A class that can be created from Lua is called like a function, which needs
                // __call in its metatable.
                check = "getmetatable(" + path + ").__call ~= nil";
            } else if (form == "static" || form == "method") {
                // Class tables hand out their statics and methods alike.
                check = "type(" + path + "." + member + ") == 'function'";
            } else if (form == "static-field") {
                // The value may well be nil, so the check asks only that reading it raises no
                // error.
                check = "pcall(function() return " + path + "." + member + " end)";
            } else {
                // Fields live on instances; the class must exist.
                check = "type(" + path + ") == 'table'";
            }
            EXPECT_EQ(Text(check), "true") << line;
            ++checked;
        }
        // A file with nothing but blank lines and # lines would check nothing, so it counts as a
        // failure.
        EXPECT_GT(checked, 0) << topic;
    }
}

}  // namespace
