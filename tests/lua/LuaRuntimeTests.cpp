// The runtime: chunks, module loading, path lookups, held values and calls into Lua.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace {

using lua::Function;
using lua::LuaException;
using lua::Runtime;
using lua::Table;
using lua::Value;

// Pushes the value on its own state's stack, reads the top slot and pops it again, so the depth is
// unchanged and the lua_gettop checks in the tests still hold. lua_tointeger gives 0 for something
// that is not convertible, so a wrong type shows up as a 0.
int ToInt(const Value& value) {
    lua_State* L = value.state();
    value.Push(L);
    const auto result = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return result;
}

std::string ToText(const Value& value) {
    lua_State* L = value.state();
    value.Push(L);
    // The characters are copied into the std::string before the pop, because Lua guarantees the
    // pointer only while the string is still on the stack.
    std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<not a string>";
    lua_pop(L, 1);
    return result;
}

TEST(LuaRuntimeTest, DoStringReturnsTheChunksResults) {
    Runtime runtime;
    auto results = runtime.DoString("return 1 + 2, 'x', nil");
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(ToInt(results[0]), 3);
    EXPECT_EQ(ToText(results[1]), "x");
    // The trailing nil keeps its place in the results, which is why the size is 3, but it is held
    // as a Value that is not valid.
    EXPECT_FALSE(results[2].valid());
    EXPECT_EQ(lua_gettop(runtime.state()), 0);
}

TEST(LuaRuntimeTest, ErrorsBecomeExceptionsWithMessageAndTraceback) {
    Runtime runtime;
    try {
        runtime.DoString("local function inner() error('it broke') end\ninner()", "game");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_EQ(e.message(), "[string \"game\"]:1: it broke");
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        // The name can appear only if the traceback was taken before the failing frames were
        // unwound.
        EXPECT_NE(e.traceback().find("inner"), std::string::npos);
    }
    try {
        // No chunk name is passed here, so the message falls back to "chunk". A syntax error takes
        // the same exception type as a runtime error.
        runtime.DoString("return = 1");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("[string \"chunk\"]:1:"), std::string::npos);
    }
    // An error object that is not a string still gets a readable message.
    EXPECT_THROW(runtime.DoString("error({})"), LuaException);
    EXPECT_EQ(lua_gettop(runtime.state()), 0);
}

TEST(LuaRuntimeTest, PrecompiledChunksAreRefusedOnEveryPath) {
    Runtime runtime;
    Value dumped = runtime.DoString("return string.dump(function() return 1 end)").at(0);
    // ToText stops at the first zero byte of the dump, but the leading signature is still there,
    // and that is what marks the text as a precompiled chunk.
    EXPECT_THROW(runtime.DoString(ToText(dumped)), LuaException);

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("brivok-chunk-" +
         std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    // Handing the path over as a global spares the chunks below from quoting it inside Lua source.
    runtime.Globals().Assign("file", file.string());
    runtime.DoString(
        "local f = assert(io.open(file, 'wb')) f:write(string.dump(function() return 1 end)) "
        "f:close()");
    struct Case {
        const char* chunk;
        const char* error;
    };
    // load and loadfile report a refusal by returning nil and a message instead of raising, hence
    // two results with a false first one. The modes 'b' and 'bt' ask for binary chunks outright
    // and are still turned down.
    for (const Case& c : {
             Case{"return load(string.dump(function() return 1 end))", "binary"},
             Case{"return load(string.dump(function() return 1 end), 'x', 'b')", "binary"},
             Case{"return load(string.dump(function() return 1 end), 'x', 'bt', {})", "binary"},
             Case{"return loadfile(file)", "binary"},
             Case{"return loadfile(file, 'b')", "binary"},
         }) {
        std::vector<Value> results = runtime.DoString(c.chunk);
        ASSERT_EQ(results.size(), 2u) << c.chunk;
        EXPECT_FALSE(results[0]) << c.chunk;
        EXPECT_NE(ToText(results[1]).find(c.error), std::string::npos)
            << c.chunk << ": " << ToText(results[1]);
    }
    // dofile has no error return, so the same refusal arrives as an exception.
    EXPECT_THROW(runtime.DoString("dofile(file)"), LuaException);
    // Text still loads through each of them, with its environment.
    EXPECT_EQ(ToInt(runtime.DoString("return load('return x', 'x', 'bt', {x = 7})()").at(0)), 7);
    runtime.DoString("local f = io.open(file, 'w') f:write('return 8') f:close()");
    // Opening with 'w' replaced the binary content, so both calls now read the text chunk: 8 + 8 =
    // 16.
    EXPECT_EQ(ToInt(runtime.DoString("return loadfile(file)() + dofile(file)").at(0)), 16);
    std::filesystem::remove(file);
}

TEST(LuaRuntimeTest, ModulesComeFromThePreloadAndTheShellsLoadersOnly) {
    // A module file next to the working directory is never found.
    const std::filesystem::path file = std::filesystem::current_path() / "brivokdiskmodule.lua";
    {
        std::ofstream out(file);
        out << "return 1";
    }
    Runtime runtime;
    // Stock Lua installs four searchers, among them those that walk package.path and
    // package.cpath. With two left, require has no route to the file written above.
    EXPECT_EQ(ToInt(runtime.DoString("return #package.searchers").at(0)), 2);
    EXPECT_THROW(runtime.DoString("require('brivokdiskmodule')"), LuaException);
    std::filesystem::remove(file);
}

TEST(LuaRuntimeTest, LoadersAreAskedInOrderAndMayRewriteThePath) {
    Runtime runtime;
    std::vector<std::string> asked;
    // A loader returns the module's source, or nullopt to pass the question on to the next one.
    // The path is a reference, so a loader can also change it.
    runtime.AddLoader([&](std::string& path) -> std::optional<std::string> {
        asked.push_back("first:" + path);
        return std::nullopt;
    });
    runtime.AddLoader([&](std::string& path) -> std::optional<std::string> {
        asked.push_back("second:" + path);
        if (path != "Games.Slot.Main") return std::nullopt;
        // The new path becomes the chunk's second argument and, behind an "@", its source name.
        // The first argument stays the name given to require.
        path = "Games/Slot/Main.lua";
        return std::string(
            "local name, file = ...\nreturn { name = name, file = file, "
            "where = debug.getinfo(1, 'S').source }");
    });
    auto results = runtime.DoString(
        "local m = require('Games.Slot.Main')\n"
        "return m.name, m.file, m.where, require('Games.Slot.Main') == m");
    EXPECT_EQ(ToText(results[0]), "Games.Slot.Main");
    EXPECT_EQ(ToText(results[1]), "Games/Slot/Main.lua");
    EXPECT_EQ(ToText(results[2]), "@Games/Slot/Main.lua");
    EXPECT_EQ(results[3].type(), LUA_TBOOLEAN);
    // Two require calls led to a single round of questions, because the second was answered from
    // package.loaded. The order of the entries is the order of registration.
    EXPECT_EQ(asked, (std::vector<std::string>{"first:Games.Slot.Main", "second:Games.Slot.Main"}));

    try {
        runtime.DoString("require('missing.module')");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("module 'missing.module' not found"), std::string::npos);
        EXPECT_NE(e.message().find("no module 'missing.module' in the shell's loaders"),
                  std::string::npos);
    }
}

TEST(LuaRuntimeTest, ABrokenModuleReportsWhereItCameFrom) {
    Runtime runtime;
    runtime.AddLoader([](std::string& path) -> std::optional<std::string> {
        // The path is rewritten before the faulty source is returned, so the error can name both
        // the module and the file it was read from.
        path = "Broken.lua";
        return std::string("return +");
    });
    try {
        runtime.DoString("require('Broken')");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("error loading module 'Broken' from 'Broken.lua'"),
                  std::string::npos);
    }
}

TEST(LuaRuntimeTest, NativeModulesComeThroughPreloadBeforeTheLoaders) {
    Runtime runtime;
    bool loaderAsked = false;
    runtime.AddLoader([&](std::string&) -> std::optional<std::string> {
        loaderAsked = true;
        return std::nullopt;
    });
    // A native module follows the lua_CFunction convention: it leaves its table on top of the
    // stack and returns 1. The index -2 is the table, as the integer lies above it.
    runtime.AddNativeModule("native", [](lua_State* L) {
        lua_newtable(L);
        lua_pushinteger(L, 42);
        lua_setfield(L, -2, "answer");
        return 1;
    });
    EXPECT_EQ(ToInt(runtime.DoString("return require('native').answer").at(0)), 42);
    // The loader was registered first and still not asked, so preload wins whatever the order of
    // registration.
    EXPECT_FALSE(loaderAsked);
}

TEST(LuaRuntimeTest, DottedPathsFindTablesAndFunctions) {
    Runtime runtime;
    runtime.DoString(
        "GameMain = { Start = function(p) return 'started ' .. p end, Sub = { Deep = {} } }\n"
        "function GameMain.Sub.Deep.Call() return 7 end");
    EXPECT_TRUE(runtime.GetTable("GameMain.Sub.Deep"));
    EXPECT_FALSE(runtime.GetTable("GameMain.Start"));  // a function, not a table
    // A missing step in the middle of a path ends the lookup with an empty table instead of
    // raising an error for indexing nil.
    EXPECT_FALSE(runtime.GetTable("GameMain.Nothing.Deeper"));
    EXPECT_FALSE(runtime.GetFunction("Nothing"));
    EXPECT_EQ(runtime.GetFunction("GameMain.Start").Call<std::string>("all"), "started all");
    Table game = runtime.GetTable("GameMain");
    EXPECT_EQ(runtime.GetFunction(game, "Sub.Deep.Call").Call<int>(), 7);
    // Looking up a missing function does not throw; calling the empty result does. The exception
    // type differs from the one for a function whose runtime has closed.
    EXPECT_THROW(runtime.GetFunction("Nothing").Call(), engine::NullReferenceException);
    EXPECT_EQ(lua_gettop(runtime.state()), 0);
}

TEST(LuaRuntimeTest, CallsConvertArgumentsAndResultsAndRaiseLuaErrors) {
    Runtime runtime;
    runtime.DoString(
        "function Add(a, b) return a + b end\n"
        "function Fail(message) error(message) end\n"
        "function Text() return 'text' end");
    EXPECT_EQ(runtime.GetFunction("Add").Call<int>(2, 3), 5);
    EXPECT_DOUBLE_EQ(runtime.GetFunction("Add").Call<double>(0.5, 0.25), 0.75);
    try {
        runtime.GetFunction("Fail").Call(std::string("from a callback"));
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        // The position is that of the error() call inside Fail, on the second line of the chunk,
        // and not of the C++ caller.
        EXPECT_EQ(e.message(), "[string \"chunk\"]:2: from a callback");
        EXPECT_NE(e.traceback().find("in function 'Fail'"), std::string::npos);
    }
    // The call itself succeeds and the conversion of 'text' to int fails. The result must still be
    // popped, which the stack check below confirms.
    EXPECT_THROW(runtime.GetFunction("Text").Call<int>(), engine::InvalidOperationException);
    EXPECT_EQ(lua_gettop(runtime.state()), 0);
}

TEST(LuaRuntimeTest, HeldValuesOutliveNothing) {
    // Declared outside the inner block so that both handles live on after the runtime they came
    // from is destroyed.
    Function function;
    Value table;
    {
        Runtime runtime;
        runtime.DoString("function F() return 1 end T = {}");
        function = runtime.GetFunction("F");
        table = runtime.GetTable("T");
        EXPECT_TRUE(function.valid());
    }
    EXPECT_FALSE(function.valid());
    EXPECT_FALSE(table.valid());
    EXPECT_THROW(function.Call<int>(), engine::InvalidOperationException);
}

TEST(LuaRuntimeTest, ValuesDroppedOnAnotherThreadAreReleasedByTick) {
    Runtime runtime;
    runtime.DoString(
        "collected = false\n"
        "held = setmetatable({}, { __gc = function() collected = true end })");
    Value held = runtime.GetTable("held");
    // With the global gone, the C++ handle is the last thing that keeps the table alive, so it has
    // to be fetched before this line.
    runtime.DoString("held = nil");
    // The move empties held on this thread, and the assignment inside the lambda drops the
    // reference on the other. Joining at once makes sure the drop has happened before the
    // collection below.
    std::thread([moved = std::move(held)]() mutable { moved = Value(); }).join();
    runtime.DoString("collectgarbage() collectgarbage()");
    // Still referenced from the registry: the other thread could not release it.
    EXPECT_EQ(ToText(runtime.DoString("return tostring(collected)").at(0)), "false");
    // Tick runs on the runtime's own thread and carries out the release left waiting there. The
    // next collection can then finalise the table and set collected.
    runtime.Tick();
    runtime.DoString("collectgarbage() collectgarbage()");
    EXPECT_EQ(ToText(runtime.DoString("return tostring(collected)").at(0)), "true");
}

TEST(LuaRuntimeTest, TablesReadAndWriteFields) {
    Runtime runtime;
    Table globals = runtime.Globals();
    globals.Set("answer", runtime.DoString("return 42").at(0));
    EXPECT_EQ(ToInt(globals.Get("answer")), 42);
    // The script sees the same value under its global name, so Globals() works on the live table
    // and not on a copy.
    EXPECT_EQ(ToInt(runtime.DoString("return answer").at(0)), 42);
    runtime.DoString("guarded = setmetatable({}, { __index = function() error('no way') end })");
    // Get honours metamethods, so reading a field can run script code that raises. The error comes
    // out as an exception and leaves nothing on the stack.
    EXPECT_THROW(runtime.GetTable("guarded").Get("x"), LuaException);
    EXPECT_EQ(lua_gettop(runtime.state()), 0);
}

}  // namespace
