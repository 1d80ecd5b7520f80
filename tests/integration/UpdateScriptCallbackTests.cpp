// The update manager's and the download manager's script callbacks, driven by a real check and
// real downloads from the loopback server: each shape gets its arguments on the main thread, and
// an error raised in one comes out of the operation that called it.

#include <gtest/gtest.h>

#include <thread>

#include "UpdateFixture.h"
#include "lua/LuaRegistry.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/XLuaManager.h"

namespace {

std::thread::id mainThread;

struct ThreadProbe {
    static bool OnMainThread() { return std::this_thread::get_id() == mainThread; }
};

}  // namespace

BRIVOK_LUA_BINDINGS(UpdateCallbackProbe) {
    registry.Class<ThreadProbe>("Test", "ThreadProbe")
        .Static<&ThreadProbe::OnMainThread>("OnMainThread");
}

namespace update_flow {
namespace {

using Brivok::XLuaManager;

constexpr const char* kScript = R"lua(
seen = {}
offMain = 0
function Note(...)
  if not Shell.Test.ThreadProbe.OnMainThread() then offMain = offMain + 1 end
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  seen[#seen + 1] = table.concat(parts, ',')
end
function Last() return seen[#seen] end
update = Shell.Brivok.UpdateManager.Instance
tasks = Shell.Brivok.DownLoadTaskManager.Instance
)lua";

class UpdateScriptCallbackTest : public UpdateFlowTest {
protected:
    void SetUp() override {
        mainThread = std::this_thread::get_id();
        Build("1.0.0", {{"a.bin", "alpha"}, {"game_slots/reel.bin", "reel"}}, true);
        InstallShipped();
        Build("1.0.1", {{"a.bin", "alpha two"},
                        {"game_slots/reel.bin", "reel two"},
                        {"luabytes/game_slots/main.bytes", "slots main"}});
        ASSERT_TRUE(RunCheck()->done);
        // No script bundles here; the update manager, though, must not simulate them.
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;
        XLuaManager::Instance().InitLuaEnv();
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
        Run(kScript);
        Run("URL = '" + server_->Url("/version/Android/1.0.1") + "'");
    }
    void Run(const std::string& chunk) { XLuaManager::Instance().luaEnv->DoString(chunk); }
    std::string Eval(const std::string& expression) {
        lua::Runtime& runtime = *XLuaManager::Instance().luaEnv;
        lua_State* L = runtime.state();
        lua::Value v = runtime.DoString("return " + expression).at(0);
        v.Push(L);
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }
    bool StepUntilSeen(std::size_t count) {
        return StepUntil([&] { return std::stoul(Eval("#seen")) >= count; });
    }
};

TEST_F(UpdateScriptCallbackTest, GameChecksAndDownloadsReportToScripts) {
    // (string, unsigned 64): the size still to fetch for the game, called at once.
    Run("update:StartCheckGameUpdate({'game_slots'}, Note)");
    const std::string size =
        std::to_string(std::string("reel two").size() + std::string("slots main").size());
    EXPECT_EQ(Eval("Last()"), "game_slots," + size);

    // (string, unsigned 64, unsigned 64) progress, then (string, bool) the result.
    Run("progress = {}\n"
        "update:StartDownLoadGame('game_slots',\n"
        "  function(name, cur, total) progress[#progress + 1] = name .. ':' .. cur .. '/' .. "
        "total\n"
        "  end,\n"
        "  function(name, ok) Note(name, ok) result = name .. ',' .. tostring(ok) end)");
    ASSERT_TRUE(StepUntil([&] { return Eval("result") != "nil"; }));
    EXPECT_EQ(Eval("result"), "game_slots,true");
    EXPECT_NE(Eval("#progress"), "0");
    EXPECT_EQ(Eval("progress[#progress]"), "game_slots:" + size + "/" + size);
    EXPECT_EQ(Eval("offMain"), "0");
}

TEST_F(UpdateScriptCallbackTest, FileDownloadsReportProgressSuccessAndErrorCodes) {
    // (unsigned 64, unsigned 64) progress and (string) success.
    Run("progress = {}\n"
        "tasks:AddTask(URL, 'a.bin', function(cur, total) progress[#progress + 1] = cur .. '/' ..\n"
        "  total end, Note, Note)");
    ASSERT_TRUE(StepUntilSeen(1));
    EXPECT_EQ(Eval("Last()"), "a.bin");
    EXPECT_EQ(Eval("progress[#progress]"), "9/9");
    // (int32): the error code of a path no manifest lists.
    Run("tasks:AddTask(URL, 'nowhere.bin', nil, Note, Note)");
    ASSERT_TRUE(StepUntilSeen(2));
    EXPECT_EQ(Eval("Last()"), std::to_string(static_cast<int>(Brivok::EUpdateError::NetError)));
    EXPECT_EQ(Eval("offMain"), "0");
}

TEST_F(UpdateScriptCallbackTest, AnErrorInACallbackComesOutOfTheOperationThatCalledIt) {
    // Called at once: the script that started the check gets the error back.
    EXPECT_EQ(Eval("select(2, pcall(update.StartCheckOneGameUpdate, update, 'game_slots',\n"
                   "  function() error('size refused', 0) end))"),
              "size refused");
    // Called from the frame loop: the download's task ends with it, and it is logged.
    log().Clear();
    Run("tasks:AddTask(URL, 'a.bin', nil, nil, function(name) Note(name) error('stored refused') "
        "end)");
    ASSERT_TRUE(StepUntilSeen(1));
    EXPECT_TRUE(log().ContainsPart("stored refused"));
    Run("update:StartDownLoadGame('game_slots', nil, function(name, ok) Note(name, ok)\n"
        "  error('result refused') end)");
    ASSERT_TRUE(StepUntilSeen(2));
    EXPECT_TRUE(log().ContainsPart("result refused"));
}

}  // namespace
}  // namespace update_flow
