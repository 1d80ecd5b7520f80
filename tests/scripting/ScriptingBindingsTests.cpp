// The script host's classes as scripts reach them.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "common/FrameTaskUtil.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/LuaTimer.h"

namespace {

// Drives the script host's classes from Lua chunks in a runtime the fixture owns, then checks the
// results by evaluating Lua expressions as text. Each test schedules work in a chunk, advances
// time from C++ or from the script, and reads back globals such as fired. Results have to be
// globals, because a chunk's locals end with it. Timer state is static and outlives a test, so the
// fixture calls LuaTimer::init on both sides of each one.
class ScriptingBindingsTest : public testing_support::EngineTest {
protected:
    ScriptingBindingsTest() {
        runtime_.InstallRegistered();
        Brivok::LuaTimer::init();
        runtime_.DoString("fired = {}\nTimer = Shell.Brivok.LuaTimer");
    }
    // A destructor body runs before the members are destroyed, so init() is called while runtime_
    // still exists.
    ~ScriptingBindingsTest() override { Brivok::LuaTimer::init(); }
    // tostring runs inside Lua, so booleans, numbers and nil all come back as text. The
    // std::string copy is made before the pop because Lua guarantees the pointer only while the
    // value is on the stack.
    std::string Text(const std::string& expression) {
        auto v = runtime_.DoString("return tostring(" + expression + ")").at(0);
        v.Push(runtime_.state());
        std::string text = lua_tostring(runtime_.state(), -1);
        lua_pop(runtime_.state(), 1);
        return text;
    }
    lua::Runtime runtime_;
};

TEST_F(ScriptingBindingsTest, ScriptsScheduleAndCancelTimers) {
    runtime_.DoString(
        "start = Timer.now()\n"
        "once = Timer.AddDelay(30, function(sn) fired[#fired + 1] = tostring(sn == once) end)\n"
        "ticks = 0\n"
        "repeating = Timer.Add(0, 20, function(sn) ticks = ticks + 1 return ticks < 3 end)\n"
        "cancelled = Timer.Add(0, 0, function() fired[#fired + 1] = 'never' return false end)\n"
        "Timer.Delete(cancelled)");
    // Ten ticks of 20 ms make 200 ms. That covers the 30 ms delay and the repeating handler, which
    // returns true at ticks 1 and 2 and false at 3.
    for (int frame = 0; frame < 10; ++frame)
        Brivok::LuaTimer::tick(0.02f);
    EXPECT_EQ(Text("table.concat(fired, ',')"), "true");
    EXPECT_EQ(Text("ticks"), "3");
    // The tolerance of 1 ms absorbs rounding of the float 0.02 steps.
    EXPECT_EQ(Text("math.abs(Timer.now() - start - 200) <= 1"), "true");
    // Firing once, returning false and being deleted must each take a timer off the wheel.
    EXPECT_EQ(Brivok::LuaTimer::wheel().liveCount(), 0u);
}

TEST_F(ScriptingBindingsTest, AScriptErrorInAHandlerLeavesTickAsAnException) {
    runtime_.DoString("Timer.Add(0, 0, function(sn) error('handler broke') end)");
    try {
        Brivok::LuaTimer::tick(0.02f);
        FAIL() << "no exception";
    } catch (const lua::LuaException& e) {
        EXPECT_EQ(e.message(), "[string \"chunk\"]:1: handler broke");
    }
}

TEST_F(ScriptingBindingsTest, TheSecondWheelIsTheScriptsOwn) {
    // The script itself starts and ticks this wheel; no C++ tick takes part.
    runtime_.DoString(
        "local Scaled = Shell.Brivok.LuaTimerAndScale\n"
        "Scaled.init()\n"
        "Scaled.AddDelay(0, function() fired[#fired + 1] = 'scaled' end)\n"
        "Scaled.tick(0.02)");
    EXPECT_EQ(Text("table.concat(fired, ',')"), "scaled");
}

TEST_F(ScriptingBindingsTest, ScriptsRunFrameTasksOnTheSingleInstanceHost) {
    runtime_.DoString(
        "local host = Shell.Brivok.FrameTaskUtil.Instance\n"
        "host:Startup()\n"
        "host:StartFrameTask(function()\n"
        "  coroutine.yield(Shell.Engine.WaitForSeconds(0.1)) fired[#fired + 1] = 'task'\n"
        "end)\n"
        "sameHost = Shell.Brivok.FrameTaskUtil.Instance == host");
    EXPECT_EQ(Text("sameHost"), "true");
    EXPECT_EQ(
        Text("Shell.Brivok.FrameTaskUtil.Instance.gameObject.transform.parent.gameObject.name"),
        "Boot");
    // Ten frames have to cover the 0.1 second wait inside the coroutine.
    Step(10);
    EXPECT_EQ(Text("table.concat(fired, ',')"), "task");
    // Unknown named tasks are the engine's logged error, not a script error.
    EXPECT_EQ(Text("Shell.Brivok.FrameTaskUtil.Instance:StartFrameTask1('Nope')"), "0");
    runtime_.DoString("old = Shell.Brivok.FrameTaskUtil.Instance old:DestroySelf()");
    // The destroyed host is checked after a frame. The script's old reference then reports null,
    // while Instance yields a live host.
    Step();
    EXPECT_EQ(Text("old:IsNull()"), "true");
    EXPECT_EQ(Text("Shell.Brivok.FrameTaskUtil.Instance:IsNull()"), "false");
}

}  // namespace
