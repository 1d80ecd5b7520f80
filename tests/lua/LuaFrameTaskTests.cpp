// Frame tasks written in Lua: coroutines that yield what they wait for, and enumerator tables.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"

namespace {

// Something a task can wait on, like a web request or a bundle load.
struct Operation {
    // The binding registers nothing but a constructor for this type, so scripts cannot set the
    // flag; the test flips it from C++.
    bool done = false;
    bool IsDone() const { return done; }
};

struct Host : engine::Component {};

class LuaFrameTaskTest : public testing_support::EngineTest {
protected:
    LuaFrameTaskTest() {
        // The classes are registered before Install receives the registry. Host names
        // engine::Component as its base, which is how scripts reach StartFrameTask on it.
        auto registry = std::make_shared<lua::Registry>();
        registry->AddRegistered();
        registry->Class<Operation>("Test", "Operation").Constructor<>();
        registry->Class<Host, engine::Component>("Test", "Host");
        runtime_.Install(registry);
        host_ = engine::GameObject::Create("host")->AddComponent<Host>();
        lua_State* L = runtime_.state();
        lua::Stack<Host*>::Push(L, host_);
        lua_setglobal(L, "host");
        // Both names are globals because each DoString call is a separate chunk, and a local would
        // be gone by the next one.
        runtime_.DoString("steps = {}\nfunction mark(s) steps[#steps + 1] = s end");
    }
    std::string Steps() { return Text("table.concat(steps, ',')"); }
    // Takes a single expression that yields a string or a number. Booleans need tostring around
    // them, since lua_tostring returns null for them. The text is copied before the pop, while the
    // Lua string is still anchored on the stack.
    std::string Text(const std::string& expression) {
        auto v = runtime_.DoString("return " + expression).at(0);
        v.Push(runtime_.state());
        std::string text = lua_tostring(runtime_.state(), -1);
        lua_pop(runtime_.state(), 1);
        return text;
    }

    lua::Runtime runtime_;
    Host* host_ = nullptr;
};

TEST_F(LuaFrameTaskTest, ACoroutineWaitsAFrameForEachBareYield) {
    runtime_.DoString(
        "host:StartFrameTask(function()\n"
        "  mark('a') coroutine.yield() mark('b') coroutine.yield(nil) mark('c')\n"
        "end)");
    EXPECT_EQ(Steps(), "a");  // the first step runs at once
    Step();
    EXPECT_EQ(Steps(), "a,b");
    Step();
    EXPECT_EQ(Steps(), "a,b,c");
    EXPECT_EQ(engine().frameTasks().runningCount(), 0u);
}

TEST_F(LuaFrameTaskTest, ACoroutineWaitsForSecondsAndForOperations) {
    runtime_.DoString(
        "op = Shell.Test.Operation()\n"
        "host:StartFrameTask(function()\n"
        "  coroutine.yield(Shell.Engine.WaitForSeconds(0.5)) mark('waited')\n"
        "  coroutine.yield(op) mark('done')\n"
        "end)");
    // A frame is 1/60 s, so 29 frames stay below the half second and 31 (0.517 s) are past it.
    // Frame 30 lands on the limit itself, where rounding could decide, and is not checked.
    Step(29);  // 0.483 s
    EXPECT_EQ(Steps(), "");
    Step(2);
    EXPECT_EQ(Steps(), "waited");
    Step(5);
    EXPECT_EQ(Steps(), "waited");
    // Moves the operation from one global to another with a full collection in between. The local
    // keeps it alive, so C++ then reaches the same object the task is waiting on.
    runtime_.DoString("local o = op op = nil collectgarbage() rawset(_G, 'keep', o)");
    lua_State* L = runtime_.state();
    lua_getglobal(L, "keep");
    lua::Stack<Operation&>::Check(L, -1).done = true;
    lua_pop(L, 1);
    Step();
    EXPECT_EQ(Steps(), "waited,done");
}

TEST_F(LuaFrameTaskTest, ATableWithMoveNextRunsAsATask) {
    // MoveNext returns true for n = 1 and 2 and false for 3, so the start and two frames use it
    // up, and the third frame must add nothing.
    runtime_.DoString(
        "local n = 0\n"
        "host:StartFrameTask({\n"
        "  MoveNext = function(self) n = n + 1 mark('step' .. n) self.Current = nil return n < 3 "
        "end\n"
        "})");
    EXPECT_EQ(Steps(), "step1");
    Step(3);
    EXPECT_EQ(Steps(), "step1,step2,step3");
    EXPECT_EQ(engine().frameTasks().runningCount(), 0u);
}

TEST_F(LuaFrameTaskTest, NestedTasksRunToTheirEndFirst) {
    runtime_.DoString(
        "host:StartFrameTask(function()\n"
        "  coroutine.yield(function() mark('inner') coroutine.yield() mark('inner done') end)\n"
        "  mark('outer')\n"
        "end)");
    // More frames than the tasks need, so the test pins the order of the marks and not the frame
    // each falls in.
    Step(3);
    EXPECT_EQ(Steps(), "inner,inner done,outer");
}

TEST_F(LuaFrameTaskTest, AnErrorEndsTheTaskAndIsLoggedWithItsTraceback) {
    runtime_.DoString(
        "host:StartFrameTask(function()\n"
        "  coroutine.yield()\n"
        "  error('task failed')\n"
        "end)");
    // The yield puts the error in this frame instead of inside the StartFrameTask call. It ends up
    // in the log, and Step returns normally.
    Step();
    EXPECT_EQ(engine().frameTasks().runningCount(), 0u);
    EXPECT_TRUE(log().ContainsPart("LuaException: [string \"chunk\"]:3: task failed"));
    EXPECT_TRUE(log().ContainsPart("stack traceback:"));
}

TEST_F(LuaFrameTaskTest, TasksStopWithTheirComponentAndCanBeStopped) {
    runtime_.DoString(
        "handle = host:StartFrameTask(function() while true do mark('x') coroutine.yield() end "
        "end)");
    EXPECT_EQ(Text("tostring(host:IsFrameTaskRunning(handle))"), "true");
    runtime_.DoString("host:StopFrameTask(handle)");
    Step();
    // The single x comes from the first step, run at the start; the stop came before any frame
    // could add another.
    EXPECT_EQ(Steps(), "x");
    runtime_.DoString(
        "host:StartFrameTask(function() while true do mark('y') coroutine.yield() end end)");
    engine::Object::DestroyImmediate(host_->gameObject());
    Step(2);
    EXPECT_EQ(Steps(), "x,y");
    // The Lua value outlives the component, and IsNull can still be asked of it.
    EXPECT_EQ(Text("tostring(host:IsNull())"), "true");
}

}  // namespace
