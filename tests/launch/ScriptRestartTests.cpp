// Scripts that tear down the runtime they run on: the restart of the launcher and of the update
// manager, the environment manager's own resets, and the destruction of its object. Each runs
// from a real script of the running game; the runtime must outlive the script, and the request
// must be carried out once, after the frame's script work.

#include <gtest/gtest.h>

#include <algorithm>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "launch/GameLaunch.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/XLuaManager.h"
#include "update/UpdateManager.h"

namespace {

using Brivok::XLuaManager;

constexpr const char* kGameMain = R"(
GameMain = {}
function GameMain.Start(param)
    Shell.Engine.Debug.Log("GameMain started")
end
function GameMain.OnApplicationFocus(focus) end
)";

class ScriptRestartTest : public testing_support::EngineTest {
protected:
    ScriptRestartTest() {
        // Plain module files, no script bundles: the restart goes straight to the scripts.
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;
        const auto folder = std::filesystem::path(engine::Application::dataPath()) /
                            XLuaManager::luaScriptsFolder / "Start" / "Lua";
        std::filesystem::create_directories(folder);
        engine::files::WriteFileAtomic(folder / "GameMain.lua", kGameMain);
        // The bundle manifest that the script start opens.
        Brivok::AssetBundleMgr::LoadABPath = (dir() / "bundles").string();
        asset_files::WriteBundle(dir() / "bundles" / "manifest", "manifest",
                                 {{"assetbundlemanifest", engine::AssetKind::Manifest,
                                   engine::AssetBundleManifest::Write({})}});
        Brivok::GameLaunch::scripts.StartGame = [] { XLuaManager::Instance().StartGame(); };
        Brivok::GameLaunch::scripts.Reset = [] { XLuaManager::Instance().Reset(); };

        engine::GameObject* launcher = engine::GameObject::Create("GameLaunch");
        launcher->SetActive(false);
        launch = launcher->AddComponent<Brivok::GameLaunch>();
        engine::GameObject* updater = engine::GameObject::Create("UpdateManager");
        updater->transform()->SetParent(launcher->transform(), false);
        updater->AddComponent<Brivok::UpdateManager>();
        launcher->SetActive(true);
        XLuaManager::Instance().StartGame();
        Step();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
        Brivok::GameLaunch::scripts = {};
        Brivok::AssetBundleMgr::Shutdown();
    }
    std::ptrdiff_t Starts() {
        const std::vector<std::string> lines = log().Messages();
        return std::count(lines.begin(), lines.end(), "GameMain started");
    }
    // Runs `chunk` in the game's runtime the way the game's own code runs: from a callback
    // of the frame's script work (a timer handler).
    void RunFromTimer(const std::string& chunk) {
        XLuaManager::Instance().SafeDoString("Shell.Brivok.LuaTimer.AddDelay(1, function()\n" +
                                             chunk +
                                             "\nShell.Engine.Debug.Log('script went on')\nend)");
    }

    Brivok::GameLaunch* launch = nullptr;
};

struct Request {
    const char* name;
    const char* chunk;
    bool startsAgain;  // a restart: the entry module runs once more
};

class ScriptTearDownTest : public ScriptRestartTest,
                           public ::testing::WithParamInterface<Request> {};

TEST_P(ScriptTearDownTest, TheRuntimeOutlivesTheScriptAndTheRequestRunsOnce) {
    ASSERT_EQ(Starts(), 1);
    ASSERT_NE(XLuaManager::Instance().GetLuaEnv(), nullptr);
    // Asked twice in one script: carried out once.
    RunFromTimer(std::string(GetParam().chunk) + "\n" + GetParam().chunk);
    Step(3);
    EXPECT_TRUE(log().Contains("script went on"));
    for (engine::LogLevel level : {engine::LogLevel::Error, engine::LogLevel::Exception})
        EXPECT_EQ(log().Messages(level), std::vector<std::string>{});
    if (GetParam().startsAgain) {
        EXPECT_EQ(Starts(), 2);
        ASSERT_NE(XLuaManager::Instance().GetLuaEnv(), nullptr);
        EXPECT_TRUE(XLuaManager::Instance().GetLuaEnv()->GetFunction("GameMain.Start"));
    } else {
        EXPECT_EQ(Starts(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromAScript, ScriptTearDownTest,
    ::testing::Values(
        Request{"UpdateManagerRestar", "Shell.Brivok.UpdateManager.Instance:Restar()", true},
        Request{"LauncherRestar", "Shell.Brivok.UpdateManager.Instance.gameLaunch:Restar()", true},
        Request{"Reset", "Shell.Brivok.XLuaManager.Instance:Reset()", false},
        Request{"DisposeLuaEnv", "Shell.Brivok.XLuaManager.Instance:DisposeLuaEnv()", false},
        Request{"StartGame", "Shell.Brivok.XLuaManager.Instance:StartGame()", true},
        Request{"Dispose", "Shell.Brivok.XLuaManager.Instance:Dispose()", false},
        Request{"DestroySelf", "Shell.Brivok.XLuaManager.Instance:DestroySelf()", false},
        Request{"DestroyImmediate",
                "Shell.Engine.Object.DestroyImmediate(Shell.Brivok.XLuaManager.Instance."
                "gameObject)",
                false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScriptRestartTest, TheUpdateManagersRestartAndTheLaunchersAreOneRequest) {
    RunFromTimer(
        "Shell.Brivok.UpdateManager.Instance:Restar()\n"
        "Shell.Brivok.UpdateManager.Instance.gameLaunch:Restar()");
    Step(3);
    EXPECT_EQ(Starts(), 2);
}

TEST_F(ScriptRestartTest, ADeferredResetIsNotCancelledByTheScriptsOwnDelayedCalls) {
    XLuaManager::Instance().SafeDoString(
        "local m = Shell.Brivok.XLuaManager.Instance\n"
        "m:Reset()\n"
        "m:CancelInvoke()");
    Step(2);
    EXPECT_EQ(XLuaManager::Instance().GetLuaEnv(), nullptr);
    EXPECT_TRUE(XLuaManager::Instance().reset);
}

}  // namespace
