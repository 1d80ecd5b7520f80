// `brivok lua`: script files run in the shell's runtime, with modules beside them, timers and
// frames; failures are reported with their traceback and counted.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "app/LuaRunner.h"

namespace {

// Each test writes its scripts into its own temporary folder, runs them with Run and then searches
// the report. Run returns the number of failed files.
class LuaRunnerTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the script is
        // complete on disk before Run reads it.
        std::ofstream(dir_ / name) << text;
    }
    // Runs the files; the number failed, and the report in `report_`.
    int Run(const std::vector<std::string>& names, brivok::LuaRunOptions options = {}) {
        // `options` is a copy, so the names added here do not pile up when a test passes the same
        // options twice.
        for (const auto& name : names)
            options.files.push_back(dir_ / name);
        char* buffer = nullptr;
        std::size_t size = 0;
        // The memory stream sets `buffer` and `size` when it is closed, so the report is copied
        // after fclose. The buffer comes from malloc and has to be freed here.
        std::FILE* out = open_memstream(&buffer, &size);
        const int failed = brivok::RunLuaFiles(options, out);
        std::fclose(out);
        report_.assign(buffer, size);
        std::free(buffer);
        return failed;
    }
    bool Reports(const std::string& text) const { return report_.find(text) != std::string::npos; }

    testing_support::TempDir dir_;
    std::string report_;
};

// 'lib.helper' is found as lib/helper/init.lua and 'util' as util.lua, both beside the scripts.
// Two files share the run: one passes, the other fails later, from a timer.
TEST_F(LuaRunnerTest, RunsFilesWithModulesTimersAndTheScriptApi) {
    Write("lib/helper/init.lua", "return {twice = function(x) return 2 * x end}");
    Write("util.lua", "return {name = 'util'}");
    Write("pass.lua", R"(
        local helper = require('lib.helper')
        assert(helper.twice(21) == 42)
        assert(require('util').name == 'util')
        local pb = require('pb')
        require('protoc'):load('syntax = "proto3"; message M { int32 x = 1; }')
        assert(pb.decode('M', pb.encode('M', {x = 5})).x == 5)
        assert(require('rapidjson').encode({1}) == '[1]')
        assert(Shell.Brivok.LuaTimer ~= nil)
        fired = 0
        Shell.Brivok.LuaTimer.Add(100, 0, function() fired = fired + 1 return false end)
    )");
    // The timer fires during the frames; its check fails only if the frames never ran.
    Write("late.lua", R"(
        local frames = 0
        Shell.Brivok.LuaTimer.Add(100, 20, function()
            frames = frames + 1
            if frames == 3 then error('third tick') end
            return true
        end)
    )");
    brivok::LuaRunOptions options;
    // Frames of 20 ms let the timer in late.lua tick at about 100, 120 and 140 ms; the third tick
    // raises the error. The file had loaded without trouble by then, so an error in a timer must
    // still count against the file that set it.
    options.step = 0.02;
    EXPECT_EQ(Run({"pass.lua", "late.lua"}, options), 1) << report_;
    EXPECT_TRUE(Reports("ok " + (dir_ / "pass.lua").string())) << report_;
    EXPECT_TRUE(Reports("FAILED " + (dir_ / "late.lua").string())) << report_;
    EXPECT_TRUE(Reports("third tick")) << report_;
    EXPECT_TRUE(Reports("2 files, 1 failed")) << report_;
}

// Three kinds of failure in one run: an error while running, one while compiling and a file that
// does not exist. The last file still runs and passes, so a failure does not end the run.
TEST_F(LuaRunnerTest, ReportsErrorsWithTracebacksAndCountsFailedFiles) {
    Write("assert.lua", "local function check() assert(1 == 2, 'numbers differ') end\ncheck()");
    Write("syntax.lua", "local x = ");
    Write("fine.lua", "local t = {} t[1] = 1");
    EXPECT_EQ(Run({"assert.lua", "syntax.lua", "missing.lua", "fine.lua"}), 3) << report_;
    // Lua's own assert puts no position before its message, so the file and line expected here
    // have to be added on the way to the report.
    EXPECT_TRUE(Reports("assert.lua:1: numbers differ")) << report_;
    EXPECT_TRUE(Reports("stack traceback")) << report_;
    // Lua versions word this traceback line differently, so either form will do.
    EXPECT_TRUE(Reports("in local 'check'") || Reports("in function 'check'")) << report_;
    EXPECT_TRUE(Reports("syntax.lua:1:")) << report_;
    EXPECT_TRUE(Reports("FAILED " + (dir_ / "missing.lua").string() + "\n  cannot read the file"))
        << report_;
    EXPECT_TRUE(Reports("ok " + (dir_ / "fine.lua").string())) << report_;
}

TEST_F(LuaRunnerTest, FramesEndAtTheTimeLimitOnTheManualClock) {
    // A timer that never stops keeps the frames going until the limit.
    Write("forever.lua", R"(
        ticks = 0
        Shell.Brivok.LuaTimer.Add(0, 20, function() ticks = ticks + 1 return true end)
        Shell.Brivok.LuaTimer.Add(2000, 0, function() error('past the limit') end)
    )");
    brivok::LuaRunOptions options;
    // With steps of 0.1 s, a limit of 1 s ends before the timer at 2000 ms and nothing fails,
    // although a timer is still pending. A limit of 3 s reaches it, and its error makes the count
    // 1.
    options.step = 0.1;
    options.seconds = 1;
    EXPECT_EQ(Run({"forever.lua"}, options), 0) << report_;
    options.seconds = 3;
    EXPECT_EQ(Run({"forever.lua"}, options), 1) << report_;
    EXPECT_TRUE(Reports("past the limit")) << report_;
}

}  // namespace
