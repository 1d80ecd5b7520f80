// The script watcher: a changed module in the source folder starts the entry module again on
// a fresh runtime, with one log line per reload.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "scripting/LuaTimer.h"
#include "scripting/ScriptWatcher.h"
#include "scripting/XLuaManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::XLuaManager;

// Writes a small script tree into a temporary folder, starts it as the game, then changes files
// while the engine steps with a watcher attached. The entry script logs its own version and a word
// from a second module, so a log line such as "started two second" shows which contents of both
// files ran. The log is never cleared within the test, so each expected count includes earlier
// starts.
class ScriptWatcherTest : public testing_support::EngineTest {
protected:
    ScriptWatcherTest() {
        source_ = dir() / "scripts";
        Put("Start/Lua/GameMain.lua", Main("one"));
        Put("Start/Lua/Words.lua", "return {word = 'first'}");
        XLuaManager::sourceFolder = source_;
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The folder is static and would otherwise still point at this test's directory in later
        // tests.
        XLuaManager::sourceFolder.clear();
        Brivok::LuaTimer::init();
    }
    static std::string Main(const std::string& version) {
        return "GameMain = {}\nfunction GameMain.Start() Shell.Engine.Debug.Log('started " +
               version + " ' .. require('Start.Lua.Words').word) end\n";
    }
    void Put(const std::string& relative, const std::string& text) {
        const fs::path path = source_ / relative;
        engine::files::EnsureDirectory(path.parent_path());
        const bool existed = fs::exists(path);
        // Read before the write, which sets a new time; the file then gets this old time plus one
        // second.
        const auto before = existed ? fs::last_write_time(path) : fs::file_time_type{};
        std::ofstream(path) << text;
        // A rewrite within the file system's time resolution still reads as a change.
        if (existed) fs::last_write_time(path, before + std::chrono::seconds(1));
    }
    std::size_t Count(const std::string& part) {
        const auto lines = log().Messages();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const auto& l) { return l.find(part) != std::string::npos; }));
    }
    fs::path source_;
};

TEST_F(ScriptWatcherTest, ReloadsOnChangesThroughAFreshRuntime) {
    XLuaManager& manager = XLuaManager::Instance();
    manager.StartGame();
    EXPECT_EQ(Count("started one first"), 1u);
    auto* watcher =
        engine::GameObject::Create("ScriptWatcher")->AddComponent<Brivok::ScriptWatcher>();
    watcher->folder = source_;
    Step(60, 0.05);
    // Files that were there when the watcher began do not count as changes.
    EXPECT_EQ(watcher->reloads, 0);

    lua::Runtime* first = manager.GetLuaEnv();
    // Both files are written before the next step, so they make one reload that reports 2 files.
    Put("Start/Lua/Words.lua", "return {word = 'second'}");
    Put("Start/Lua/GameMain.lua", Main("two"));
    Step(20, 0.05);
    EXPECT_EQ(watcher->reloads, 1);
    EXPECT_EQ(Count("Scripts reloaded from '" + source_.generic_string() + "': 2 files changed"),
              1u);
    EXPECT_EQ(Count("started two second"), 1u);
    // The old pointer is only compared, never followed, since its runtime has been replaced.
    EXPECT_NE(manager.GetLuaEnv(), first);

    // A new file and a removed one are changes too; nothing more, no more reloads.
    Put("Start/Lua/Extra.lua", "return 1");
    // Stepping between adding and removing lets the watcher see both; without it the two would
    // cancel out.
    Step(20, 0.05);
    fs::remove(source_ / "Start/Lua/Extra.lua");
    Step(20, 0.05);
    Step(40, 0.05);
    // One reload from before, one for the added file and one for the removed file.
    EXPECT_EQ(watcher->reloads, 3);
    EXPECT_EQ(Count("1 file changed"), 2u);
    EXPECT_EQ(Count("started two second"), 3u);
}

}  // namespace
