// The launch from end to end: the sample content built by the content tool into a read-only
// data folder and an update server on loopback, the first scene as the player builds it, and
// the launcher driving everything up to the start of the scripts.

#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "content/ContentBuilder.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/Canvas.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "launch/GameLaunch.h"
#include "resources/AssetBundleMgr.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::GameLaunch;

class LaunchFlowTest : public testing_support::EngineTest {
protected:
    LaunchFlowTest() : server_(dir() / "server") {
        Brivok::RegisterLaunchComponents();
        GameLaunch::scripts.StartGame = [this] { ++scriptStarts; };
        GameLaunch::scripts.Reset = [this] { ++scriptResets; };
        BuildVersion("1.0.0", dir() / "data");
    }
    ~LaunchFlowTest() override {
        GameLaunch::scripts = {};
        Brivok::AssetBundleMgr::Shutdown();
        Brivok::GloablVersionTool::localVersionInfo = nullptr;
        Brivok::GloablVersionTool::remoteVersionInfo = nullptr;
    }

    // The sample content as version `version`, its configuration pointing at the loopback
    // server; `texts` changes one shipped text so that versions differ.
    void BuildVersion(const std::string& version, const fs::path& output,
                      const std::string& texts = {}) {
        const fs::path source = dir() / ("content-" + version);
        fs::copy(fs::path(BRIVOK_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
        engine::files::WriteFileAtomic(
            source / "config.bytes",
            R"({"channel": 2019999, "version": "1.0.0", "gameParam": "all",
                                           "openLog": true, "updateUrls": [], "updateUrl": ")" +
                server_.Url() + R"("})");
        if (!texts.empty()) {
            for (const auto& entry : fs::directory_iterator(source / "texts")) {
                engine::files::WriteFileAtomic(entry.path(), texts);
            }
        }
        brivok::content::BuildOptions options;
        options.source = source;
        options.output = output;
        options.server = dir() / "server";
        options.version = version;
        brivok::content::BuildContent(options);
    }

    // The first scene: the launcher with the update manager below it, and the UI root.
    GameLaunch* BuildFirstScene() {
        engine::GameObject* uiRoot = engine::GameObject::CreateUI("UIRoot");
        uiRoot->AddComponent<engine::Canvas>();
        auto* scaler = uiRoot->AddComponent<engine::CanvasScaler>();
        engine::GameObject* launcher = engine::GameObject::Create("GameLaunch");
        launcher->SetActive(false);
        auto* launch = launcher->AddComponent<GameLaunch>();
        launch->scaler = scaler;
        engine::GameObject* updater = engine::GameObject::Create("UpdateManager");
        updater->transform()->SetParent(launcher->transform());
        updater->AddComponent<Brivok::UpdateManager>();
        launcher->SetActive(true);
        return launch;
    }

    ::testing::AssertionResult WaitForScripts(int starts) {
        if (testing_support::StepUntil(
                engine(), [&] { return scriptStarts >= starts; }, std::chrono::seconds(20), 0.05)) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure() << "the scripts did not start; the log:";
        for (const auto& line : log().Messages())
            failure << "\n  " << line;
        return failure;
    }

    testing_support::TestHttpServer server_;
    int scriptStarts = 0;
    int scriptResets = 0;
};

TEST_F(LaunchFlowTest, AFirstStartCopiesTheShippedFilesChecksAndStartsTheScripts) {
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    ASSERT_TRUE(launch->uiLoading);
    EXPECT_EQ(launch->uiLoading->gameObject()->name(), "uiinitloading");
    EXPECT_EQ(launch->uiLoading->transform()->parent(), launch->scaler->transform());
    for (const char* file :
         {"config.bytes", "versions.csv", "manifest", "uiinitloading", "luabytes/start"}) {
        EXPECT_TRUE(fs::exists(dir() / "persistent" / file)) << file;
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString("copyVersion"), "1.0.0");
    EXPECT_TRUE(log().Contains("写入copy verison1.0.0"));
    EXPECT_TRUE(log().Contains("no need update"));
    EXPECT_TRUE(log().Contains("StarGame"));
    EXPECT_TRUE(launch->uiLoading->gameObject()->activeSelf()) << "the scripts close it";
    EXPECT_FALSE(launch->uiLoading->waiting->activeSelf());
    EXPECT_EQ(launch->uiLoading->BtnConfirmText->text(), "Konfirmasi");
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(launch->gameObject()->scene(), engine::SceneManager::persistentScene());
    EXPECT_EQ(Brivok::AssetBundleMgr::LoadABPath, engine::Application::persistentDataPath());
}

TEST_F(LaunchFlowTest, ALaterStartWithNothingNewNeitherCopiesNorDownloads) {
    BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    Restart();
    GameLaunch::scripts.StartGame = [this] { ++scriptStarts; };
    Brivok::AssetBundleMgr::Shutdown();
    log().Clear();
    const auto requestsBefore = server_.Requests().size();
    BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(2));
    EXPECT_FALSE(log().ContainsPart("写入copy verison"));
    EXPECT_TRUE(log().Contains("no need update"));
    EXPECT_EQ(server_.Requests().size() - requestsBefore, 2u)
        << "the version list and the manifest";
}

TEST_F(LaunchFlowTest, ANewVersionIsDownloadedBeforeTheScriptsStart) {
    BuildVersion("1.0.1", dir() / "out-1.0.1", "changed text");
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    EXPECT_TRUE(log().ContainsPart("need update size ="));
    EXPECT_EQ(launch->uiLoading->status->text(), "Memperbarui sumber daya game");
    EXPECT_FALSE(launch->uiLoading->slider->gameObject()->activeSelf()) << "hidden at the end";
    EXPECT_EQ(Brivok::GloablVersionTool::localVersionInfo->version, "1.0.1");
}

TEST_F(LaunchFlowTest, AFailedCheckShowsTheDialogAndConfirmingRetriesASecondLater) {
    GameLaunch* launch = BuildFirstScene();
    server_.Respond("/version/Android/version.txt", 500);
    ASSERT_TRUE(testing_support::StepUntil(
        engine(), [&] { return launch->uiLoading && launch->uiLoading->tipsPanel->activeSelf(); },
        std::chrono::seconds(20), 0.05));
    EXPECT_EQ(scriptStarts, 0);
    server_.ClearRules();
    launch->uiLoading->confirm->onClick.Invoke();
    ASSERT_TRUE(WaitForScripts(1));
}

TEST_F(LaunchFlowTest, RestarTearsDownAndGoesThroughTheCheckAgain) {
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    log().Clear();
    launch->StartFrameTask(launch->Restar());
    EXPECT_EQ(scriptResets, 1);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    ASSERT_TRUE(WaitForScripts(2));
    EXPECT_TRUE(log().Contains("no need update"));
    EXPECT_FALSE(log().ContainsPart("config = ")) << "the configuration is not read again";
}

}  // namespace
