// The launch from end to end: the sample content built by the content tool into a read-only
// data folder and an update server on loopback, the first scene as the player builds it, and
// the launcher driving everything up to the start of the scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "launch/GameLaunch.h"
#include "resources/AssetBundleMgr.h"
#include "update/GloablVersionTool.h"
#include "update/PathAndName.h"
#include "update/UpdateManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::GameLaunch;

// Runs the launcher on built content and a loopback server, with the script host replaced by two
// counters. The constructor builds 1.0.0 into the data folder and the server folder; a test may
// then publish 1.0.1, break a file or set server errors before BuildFirstScene activates the
// launcher. From there the launch advances as frames are stepped, and WaitForScripts or
// WaitForStop steps until it reaches one of its ends. Meanwhile ScreenRecorder notes each change
// of the loading screen, so tests can check passing states after the fact.
std::string UIInitLoadingPercent(double fraction) {
    return Brivok::UIInitLoading::FormatPercent(static_cast<float>(fraction));
}

// Notes what the loading screen shows whenever it changes, once a frame after the frame's
// logic: "status | bar label | bar value" with "(bar hidden)" or "(waiting)" as they apply.
class ScreenRecorder : public engine::Component {
public:
    engine::Ref<GameLaunch> launch;
    std::vector<std::string> seen;

    // Frames before the loading screen exists are skipped. The status label may be absent and then
    // counts as empty, while the other parts are used without a check.
    void LateUpdate() override {
        const Brivok::UIInitLoading* screen = launch ? launch->uiLoading.get() : nullptr;
        if (!screen) return;
        // std::to_string gives six decimals and substr cuts without rounding: 0.01 is noted as
        // "0.01", and 2/3, printed as 0.666667, as "0.66". Expected strings have to be cut in the
        // same way.
        std::string state = (screen->status ? screen->status->text() : "") + " | " +
                            screen->textSliderValueShow->text() + " | " +
                            std::to_string(screen->slider->value()).substr(0, 4);
        if (!screen->slider->gameObject()->activeSelf()) state += " (bar hidden)";
        if (screen->waiting->activeSelf()) state += " (waiting)";
        // Drops a repeat of the previous state only, so a state that comes back later is noted
        // again and the list stays in order of appearance.
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    }
    // Compares the whole string, including the suffixes: a state with the bar hidden does not
    // match the same text without "(bar hidden)".
    bool Saw(const std::string& state) const {
        return std::find(seen.begin(), seen.end(), state) != seen.end();
    }
    std::string All() const {
        std::string all;
        for (const auto& state : seen)
            all += "\n  " + state;
        return all;
    }
};

class LaunchFlowTest : public testing_support::EngineTest {
protected:
    // The server comes first because BuildVersion writes its URL into the configuration. Both
    // hooks capture this fixture and are cleared in the destructor.
    LaunchFlowTest() : server_(dir() / "server") {
        Brivok::RegisterLaunchComponents();
        // Counting takes the place of a Lua environment: the launch is over, for these tests, once
        // it asks for the scripts.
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
        // Throws if the folder already holds these files, so a test can build a given version
        // once.
        fs::copy(fs::path(BRIVOK_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
        engine::files::WriteFileAtomic(
            source / "config.bytes",
            R"({"channel": 2019999, "version": "1.0.0", "gameParam": "all",
                                           "openLog": true, "updateUrls": [], "updateUrl": ")" +
                server_.Url() + R"("})");
        // Each shipped text gets the same new content, so the files that carry them differ from
        // 1.0.0 and have to be downloaded. An empty argument keeps the sample's texts.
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
        // Activation starts the launch, so the scaler, the loading path and the child update
        // manager are set first.
        launcher->SetActive(false);
        auto* launch = launcher->AddComponent<GameLaunch>();
        launch->scaler = scaler;
        // Read from the fixture at this point, so a test that wants another path changes
        // loadingPath before calling BuildFirstScene.
        launch->uiloadingPath = loadingPath;
        engine::GameObject* updater = engine::GameObject::Create("UpdateManager");
        updater->transform()->SetParent(launcher->transform());
        updater->AddComponent<Brivok::UpdateManager>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        launcher->SetActive(true);
        // A new recorder for each scene, so after a second BuildFirstScene the fixture's pointer
        // refers to the states of that launch alone.
        recorder = engine::GameObject::Create("Recorder")->AddComponent<ScreenRecorder>();
        recorder->launch = launch;
        return launch;
    }

    // Steps until the launch has stopped for good, or fails after a while.
    ::testing::AssertionResult WaitForStop(GameLaunch* launch) {
        // A stop shows as a non-empty stopReason. Frames advance by 0.05 seconds, so the
        // launcher's one-second waits take about 20 of them.
        if (testing_support::StepUntil(
                engine(), [&] { return !launch->stopReason().empty(); }, std::chrono::seconds(20),
                0.05)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the launch went on";
    }

    ::testing::AssertionResult WaitForScripts(int starts) {
        if (testing_support::StepUntil(
                engine(), [&] { return scriptStarts >= starts; }, std::chrono::seconds(20), 0.05)) {
            return ::testing::AssertionSuccess();
        }
        // A timeout is most often explained by what the launcher logged last, so the log becomes
        // part of the failure text.
        auto failure = ::testing::AssertionFailure() << "the scripts did not start; the log:";
        for (const auto& line : log().Messages())
            failure << "\n  " << line;
        return failure;
    }

    testing_support::TestHttpServer server_;
    std::string loadingPath = "uiinitloading";
    ScreenRecorder* recorder = nullptr;
    // Kept in the fixture and not in the scene, so the counts carry on across Restart.
    int scriptStarts = 0;
    int scriptResets = 0;
};

TEST_F(LaunchFlowTest, AFirstStartCopiesTheShippedFilesChecksAndStartsTheScripts) {
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    ASSERT_TRUE(launch->uiLoading);
    EXPECT_EQ(launch->uiLoading->gameObject()->name(), "uiinitloading");
    // The screen has to sit below the canvas scaler it was given, or it would not be scaled with
    // the UI root.
    EXPECT_EQ(launch->uiLoading->transform()->parent(), launch->scaler->transform());
    for (const char* file :
         {"config.bytes", "versions.csv", "manifest", "uiinitloading", "luabytes/start"}) {
        EXPECT_TRUE(fs::exists(dir() / "persistent" / file)) << file;
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString("copyVersion"), "1.0.0");
    EXPECT_TRUE(log().Contains("写入copy verison1.0.0"));
    // The copy: 1 %, then file i of n, then the byte form's 1 of 1; then the check.
    const std::size_t files =
        Brivok::PathAndName::ReadList(engine::files::ReadFile(dir() / "data" / "FileInfos.txt"))
            .size();
    // With a single file the first copy step would already read 100% and could not be told from
    // the end of the copy.
    ASSERT_GT(files, 2u);
    EXPECT_TRUE(recorder->Saw("Inisialisasi sumber daya | 1% | 0.01")) << recorder->All();
    // The first of n files puts the bar at 1/n. With 4 files that would be 0.250000, cut to
    // "0.25", and the percentage comes from the screen's own formatter.
    EXPECT_TRUE(recorder->Saw("Inisialisasi sumber daya | " +
                              UIInitLoadingPercent(1.0 / static_cast<double>(files)) + " | " +
                              std::to_string(1.0f / static_cast<float>(files)).substr(0, 4)))
        << recorder->All();
    // The amounts are one byte of one: the ratio gives 100%, while 1/1024 KB rounds to 0.00KB on
    // both sides.
    EXPECT_TRUE(
        recorder->Saw("Memperbarui sumber daya game | 100%(0.00KB/0.00KB) | 1.00 (bar "
                      "hidden) (waiting)"))
        << "the check: bar hidden, waiting" << recorder->All();
    EXPECT_TRUE(log().Contains("no need update"));
    EXPECT_TRUE(log().Contains("StarGame"));
    EXPECT_TRUE(launch->uiLoading->gameObject()->activeSelf()) << "the scripts close it";
    EXPECT_FALSE(launch->uiLoading->waiting->activeSelf());
    EXPECT_EQ(launch->uiLoading->BtnConfirmText->text(), "Konfirmasi");
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(launch->gameObject()->scene(), engine::SceneManager::persistentScene());
    // After the copy, bundles are loaded from the persistent folder, so a downloaded file takes
    // the place of the shipped one.
    EXPECT_EQ(Brivok::AssetBundleMgr::LoadABPath, engine::Application::persistentDataPath());
}

TEST_F(LaunchFlowTest, ALaterStartWithNothingNewNeitherCopiesNorDownloads) {
    BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    Restart();
    // Set again for the new start, with the same counter, which is why the wait below asks for 2.
    GameLaunch::scripts.StartGame = [this] { ++scriptStarts; };
    Brivok::AssetBundleMgr::Shutdown();
    log().Clear();
    // The server outlives Restart and still lists the first launch's requests, so the check below
    // works on the difference.
    const auto requestsBefore = server_.Requests().size();
    BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(2));
    EXPECT_FALSE(log().ContainsPart("写入copy verison"));
    EXPECT_TRUE(log().Contains("no need update"));
    // The status and the label are both still empty here, as no progress has been reported on this
    // screen. A start that copies files shows its progress text first.
    EXPECT_TRUE(recorder->Saw(" |  | 0.20 (bar hidden) (waiting)"))
        << "the waiting indicator and the bar moved to 0.2" << recorder->All();
    EXPECT_EQ(server_.Requests().size() - requestsBefore, 2u)
        << "the version list and the manifest";
}

TEST_F(LaunchFlowTest, ANewVersionIsDownloadedBeforeTheScriptsStart) {
    // Built before the scene, so the first check already finds 1.0.1 on the server while the data
    // folder still ships 1.0.0.
    BuildVersion("1.0.1", dir() / "out-1.0.1", "changed text");
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    EXPECT_TRUE(log().ContainsPart("need update size ="));
    const auto& last = recorder->seen;
    // The check itself also shows 100% with the bar at 1.00, but with the bar hidden. Leaving out
    // hidden states keeps that one from passing for a finished download.
    const auto total = std::find_if(last.begin(), last.end(), [](const std::string& state) {
        return state.starts_with("Memperbarui sumber daya game | 100%(") &&
               state.find("KB) | 1.00") != std::string::npos &&
               state.find("(bar hidden)") == std::string::npos;
    });
    ASSERT_NE(total, last.end()) << "the bytes reach the total" << recorder->All();
    const auto slash = total->find('/');
    // Compares the text between "(" and "/" with the text between "/" and ")". In
    // "100%(2.00KB/2.00KB)" both are "2.00KB", so the amount loaded equals the total.
    EXPECT_EQ(total->substr(total->find('(') + 1, slash - total->find('(') - 1),
              total->substr(slash + 1, total->find(')') - slash - 1))
        << *total;
    int checks = 0;
    for (const auto& request : server_.Requests())
        checks += request.path.ends_with("/version.txt");
    EXPECT_EQ(checks, 1) << "no second check after the download";
    EXPECT_EQ(launch->uiLoading->status->text(), "Memperbarui sumber daya game");
    EXPECT_FALSE(launch->uiLoading->slider->gameObject()->activeSelf()) << "hidden at the end";
    EXPECT_EQ(Brivok::GloablVersionTool::localVersionInfo->version, "1.0.1");
}

TEST_F(LaunchFlowTest, AFailedCheckShowsTheDialogAndConfirmingRetriesASecondLater) {
    GameLaunch* launch = BuildFirstScene();
    // The rule is set before any frame is stepped, so the first check already meets it.
    server_.Respond("/version/Android/version.txt", 500);
    // The loading screen does not exist in the first frames, so it is tested before its dialog is
    // looked at.
    ASSERT_TRUE(testing_support::StepUntil(
        engine(), [&] { return launch->uiLoading && launch->uiLoading->tipsPanel->activeSelf(); },
        std::chrono::seconds(20), 0.05));
    EXPECT_EQ(scriptStarts, 0);
    server_.ClearRules();
    // Emptied so that the address line searched for below can only come from the new check.
    log().Clear();
    // The player's confirm key and a finger both come through the event system.
    auto* confirm = static_cast<engine::RectTransform*>(launch->uiLoading->confirm->transform());
    // Tapping the centre of the button covers the hit test and the button's wiring too, which
    // calling the handler directly would skip.
    engine::EventSystem::current()->Tap(engine::ScreenCenterOf(*confirm));
    EXPECT_FALSE(launch->uiLoading->tipsPanel->activeSelf());
    // One frame of 0.9 seconds stays below the one-second delay; the 0.05-second frames of the
    // wait that follows carry the launch over it.
    Step(1, 0.9);
    EXPECT_FALSE(log().ContainsPart("RemoteVersion URL:")) << "the new check waits a second";
    ASSERT_TRUE(WaitForScripts(1));
    EXPECT_TRUE(log().ContainsPart("RemoteVersion URL:"));
}

TEST_F(LaunchFlowTest, AFailedDownloadShowsTheDialogSaysSoAndConfirmingRetriesASecondLater) {
    BuildVersion("1.0.1", dir() / "out-1.0.1", "changed text");
    const fs::path served = dir() / "server/version/Android/1.0.1";
    for (const auto& entry : fs::recursive_directory_iterator(served)) {
        // The version list keeps being served, so the check succeeds and finds 1.0.1. The failure
        // then falls in the download, which is the path under test.
        if (!entry.is_regular_file() || entry.path().filename() == "versions.csv") continue;
        // The path below the version's folder becomes the end of the URL: luabytes/start is
        // refused as /version/Android/1.0.1/luabytes/start.
        server_.Respond("/version/Android/1.0.1/" + fs::relative(entry.path(), served).string(),
                        500);
    }
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(testing_support::StepUntil(
        engine(), [&] { return launch->uiLoading && launch->uiLoading->tipsPanel->activeSelf(); },
        std::chrono::seconds(30), 0.05));
    EXPECT_TRUE(log().Contains("这里报错了"));
    EXPECT_TRUE(log().Contains("The update stopped and waits for a retry: " +
                               launch->uiLoading->panelTips->text()));
    EXPECT_FALSE(launch->uiLoading->panelTips->text().empty());
    EXPECT_EQ(scriptStarts, 0);
    server_.ClearRules();
    log().Clear();
    auto* confirm = static_cast<engine::RectTransform*>(launch->uiLoading->confirm->transform());
    engine::EventSystem::current()->Tap(engine::ScreenCenterOf(*confirm));
    Step(1, 0.9);
    EXPECT_FALSE(log().ContainsPart("RemoteVersion URL:")) << "the new check waits a second";
    ASSERT_TRUE(WaitForScripts(1));
    // The retry has to install the update, not just start the scripts on the old content.
    EXPECT_EQ(Brivok::GloablVersionTool::localVersionInfo->version, "1.0.1");
}

TEST_F(LaunchFlowTest, RestarTearsDownAndGoesThroughTheCheckAgain) {
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    log().Clear();
    Brivok::UpdateManager& updater = Brivok::UpdateManager::Instance();
    ASSERT_EQ(updater.gameLaunch.get(), launch) << "taken from its parent";
    // Set to true beforehand so that the reset by Restar is visible.
    updater.inLobby = true;
    updater.Restar();
    // No frame has been stepped since the call, so this and the next three checks show that the
    // teardown happens inside Restar itself. The new check and script start need frames and are
    // waited for afterwards.
    EXPECT_FALSE(updater.inLobby);
    EXPECT_TRUE(log().Contains("update manager Restar"));
    EXPECT_EQ(scriptResets, 1);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    ASSERT_TRUE(WaitForScripts(2));
    EXPECT_TRUE(log().Contains("no need update"));
    EXPECT_FALSE(log().ContainsPart("config = ")) << "the configuration is not read again";
}

TEST_F(LaunchFlowTest, AnEmptyLoadingPathMeansTheDefaultBundle) {
    loadingPath.clear();
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    EXPECT_EQ(launch->uiloadingPath, "uiinitloading");
    EXPECT_TRUE(launch->uiLoading);
}

TEST_F(LaunchFlowTest, ADownloadedLoadingScreenIsPreferredOverTheShippedOne) {
    fs::create_directories(dir() / "persistent");
    // Moved, not copied: with no shipped bundle left, a loading screen can only have come from the
    // persistent folder.
    fs::rename(dir() / "data" / "uiinitloading", dir() / "persistent" / "uiinitloading");
    GameLaunch* launch = BuildFirstScene();
    ASSERT_TRUE(WaitForScripts(1));
    EXPECT_TRUE(launch->uiLoading) << "the shipped bundle is gone: the downloaded one was used";
    EXPECT_TRUE(launch->stopReason().empty());
}

TEST_F(LaunchFlowTest, AnUnusableDownloadedLoadingScreenFallsBackToTheShippedOne) {
    // The two cases fail at different points: the first file cannot be opened as a bundle, and the
    // second opens but has no screen in it.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> write;
    } cases[] = {
        {"not a bundle",
         [](const fs::path& path) { engine::files::WriteFileAtomic(path, "junk"); }},
        {"no template",
         [](const fs::path& path) {
             asset_files::WriteBundle(path, "uiinitloading",
                                      {{"readme", engine::AssetKind::Text, "no screen here"}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameLaunch::scripts.StartGame = [this] { ++scriptStarts; };
        fs::remove_all(dir() / "persistent");
        fs::create_directories(dir() / "persistent");
        c.write(dir() / "persistent" / "uiinitloading");
        log().Clear();
        // The counter runs on through both cases, so each waits for one more start than it found.
        const int before = scriptStarts;
        GameLaunch* launch = BuildFirstScene();
        ASSERT_TRUE(WaitForScripts(before + 1));
        EXPECT_TRUE(launch->uiLoading);
        EXPECT_TRUE(log().ContainsPart("the downloaded loading screen cannot be used"));
        // Unloads this case's bundles so that the next launch begins without them.
        Brivok::AssetBundleMgr::Shutdown();
    }
}

TEST_F(LaunchFlowTest, AnUnreadableShippedFileStopsTheLaunchWithAReason) {
    // A complete copy to restore from, since each case deletes one file from the data folder.
    fs::copy(dir() / "data", dir() / "shipped", fs::copy_options::recursive);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"uiinitloading", "Launch stopped: the loading screen 'uiinitloading' could not be read "},
        {"FileInfos.txt", "Launch stopped: the list of shipped files could not be read "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Restart();
        Brivok::AssetBundleMgr::Shutdown();
        fs::remove_all(dir() / "data");
        // Without this, files copied by an earlier launch could stand in for the missing shipped
        // one.
        fs::remove_all(dir() / "persistent");
        fs::copy(dir() / "shipped", dir() / "data", fs::copy_options::recursive);
        fs::remove(dir() / "data" / c.file);
        log().Clear();
        GameLaunch* launch = BuildFirstScene();
        ASSERT_TRUE(WaitForStop(launch));
        // Only the beginning is compared, because the rest of the message depends on the test's
        // folder. The next check makes sure the file is named in it.
        EXPECT_TRUE(launch->stopReason().starts_with(c.reason)) << launch->stopReason();
        EXPECT_NE(launch->stopReason().find(c.file), std::string::npos) << "it names the file";
        EXPECT_TRUE(log().Contains(launch->stopReason()));
        // Ten frames of 0.1 seconds give a launch that had not really stopped a full second to go
        // on.
        Step(10, 0.1);
        EXPECT_FALSE(log().ContainsPart("RemoteVersion URL:")) << "nothing goes on";
        EXPECT_EQ(scriptStarts, 0);
    }
}

TEST_F(LaunchFlowTest, SimulateModeStopsAfterTheScreenSettingsAndRestarStartsTheScripts) {
    // Set before the scene is built, since the launcher looks at it on its way through the launch.
    Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    GameLaunch* launch = BuildFirstScene();
    Step(10, 0.1);
    EXPECT_FALSE(launch->uiLoading);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(scriptStarts, 0);
    Brivok::AssetBundleMgr::LoadABPath = (dir() / "data").string();  // as a developer sets it
    // The task advances with the frames stepped below, half a second in total, so no script start
    // is expected before them.
    launch->StartFrameTask(launch->Restar());
    Step(5, 0.1);
    // A static that would change the launches of later tests. It is put back right after the last
    // frame that needs it, before the checks.
    Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    EXPECT_TRUE(log().Contains("SimulateAssetBundleInEditor not use update"));
    EXPECT_FALSE(log().ContainsPart("写入copy verison"));
    EXPECT_FALSE(log().ContainsPart("RemoteVersion URL:"));
    // Exactly one start, and it comes from Restar, as the count was still 0 after the launch
    // itself.
    EXPECT_EQ(scriptStarts, 1);
}

}  // namespace
