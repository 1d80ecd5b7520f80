// An update whose content does not start: the launcher keeps the content it replaces, counts
// the starts that fail, puts the previous content back after too many, passes over the broken
// version for a while, and drops what it kept once new content has started. Real content
// built by the content tool, a real loopback update server, the real Lua environment manager,
// and app restarts on the same folders; frames on the manual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "content/ContentBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "launch/GameLaunch.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/XLuaManager.h"
#include "update/ContentRollback.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"
#include "update/VersionInfo.h"

namespace {

namespace fs = std::filesystem;
using Brivok::ContentRollback;
using Brivok::GameLaunch;
using Brivok::XLuaManager;

// Drives repeated starts of one app on the same folders and checks, after each, the installed
// files, the rollback journal and the log. The constructor builds 1.0.0 as the shipped content,
// Publish puts a newer version on the loopback server, and Launch then restarts the engine and
// steps frames until an expected log line appears. What one start leaves on disk is the input of
// the next, so the order of Publish and Launch calls is the scenario itself. Time comes from now_,
// which the tests move by hand to enter and leave the hold on a failed version.
std::string GoodGameMain(const std::string& version) {
    return "GameMain = {}\n"
           "function GameMain.Start(param)\n"
           "    Shell.Engine.Debug.Log('GameMain " +
           version +
           " started')\n"
           "end\n"
           "function GameMain.OnApplicationFocus(focus) end\n";
}

// Fails while the module loads, so GameMain is never defined. The launcher reports this with the
// prefix "require: ".
constexpr const char* kThrowsInRequire = "error('the module breaks as it loads')\n";
// Loads without error and fails when GameMain.Start is called, which is reported with the prefix
// "GameMain.Start: ".
constexpr const char* kThrowsInStart =
    "GameMain = {}\n"
    "function GameMain.Start(param) error('the start breaks') end\n"
    "function GameMain.OnApplicationFocus(focus) end\n";

class ContentRollbackTest : public testing_support::EngineTest {
protected:
    // The server has to exist before BuildVersion runs, because its URL is written into the built
    // configuration. The clock captures this fixture, so the destructor has to take it away again.
    ContentRollbackTest() : server_(dir() / "server") {
        Brivok::RegisterLaunchComponents();
        ContentRollback::clock = [this] { return now_; };
        BuildVersion("1.0.0", dir() / "data", GoodGameMain("1.0.0"));
    }
    // These are statics that outlive the fixture. A clock left in place would read now_ through a
    // dangling pointer, and the other values would leak into the next test.
    ~ContentRollbackTest() override {
        ContentRollback::clock = nullptr;
        GameLaunch::scripts = {};
        Brivok::AssetBundleMgr::Shutdown();
        Brivok::GloablVersionTool::localVersionInfo = nullptr;
        Brivok::GloablVersionTool::remoteVersionInfo = nullptr;
    }
    void TearDown() override {
        EngineTest::TearDown();
        XLuaManager::abDict.clear();
    }

    // The sample content as `version`, with `gameMain` as its entry module and nothing else
    // of script; the configuration points at the loopback server.
    void BuildVersion(const std::string& version, const fs::path& output,
                      const std::string& gameMain) {
        const fs::path source = dir() / ("content-" + version);
        // A version can be built more than once in a test, as 1.0.1 is for both cases of the first
        // test. Without the removal, fs::copy would throw on the files that already exist.
        fs::remove_all(source);
        fs::copy(fs::path(BRIVOK_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
        // With the sample's scripts gone, the entry module written below is the one script of the
        // content, so a start succeeds or fails by that text alone.
        fs::remove_all(source / "lua");
        fs::create_directories(source / "lua/Start/Lua");
        engine::files::WriteFileAtomic(source / "lua/Start/Lua/GameMain.lua", gameMain);
        // The presence of this file tells whether an update was installed, and its absence after a
        // rollback shows that additions are removed and not just replaced files restored.
        if (version != "1.0.0") {
            // A file only the updates have.
            engine::files::WriteFileAtomic(source / "added-by-update", version);
            std::string build = engine::files::ReadFile(source / "build.json");
            const std::string files = "\"files\": [";
            // Inserts right after the opening bracket of the last "files" list in the text. The
            // trailing comma relies on that list already having an entry.
            build.insert(build.rfind(files) + files.size(), "\"added-by-update\", ");
            engine::files::WriteFileAtomic(source / "build.json", build);
        }
        // The configuration says 1.0.0 whichever version is built; the version of the content is
        // passed through the build options below.
        engine::files::WriteFileAtomic(
            source / "config.bytes",
            R"({"channel": 2019999, "version": "1.0.0", "gameParam": "all",
                "openLog": true, "updateUrls": [], "updateUrl": ")" +
                server_.Url() + R"("})");
        brivok::content::BuildOptions options;
        options.source = source;
        options.output = output;
        // Each version is built into the one folder the loopback server is rooted at, while the
        // output folder differs from version to version.
        options.server = dir() / "server";
        options.version = version;
        brivok::content::BuildContent(options);
    }
    // The output goes to a folder of its own and not to the shipped data, so the app can get this
    // version from the server alone.
    void Publish(const std::string& version, const std::string& gameMain) {
        BuildVersion(version, dir() / ("out-" + version), gameMain);
    }

    // One start of the app: a new engine on the same folders, the first scene, the real
    // script host. Returns once a log line contains `until` and `frames` more frames have
    // passed.
    void Launch(const std::string& until, int frames = 60) {
        Restart();
        // The test process lives on across the simulated starts, so statics that would be empty in
        // a new process are emptied by hand.
        Brivok::AssetBundleMgr::Shutdown();
        Brivok::GloablVersionTool::localVersionInfo = nullptr;
        Brivok::GloablVersionTool::remoteVersionInfo = nullptr;
        XLuaManager::abDict.clear();
        // Clearing the log keeps the wait below from being satisfied by a line of the previous
        // start.
        log().Clear();
        GameLaunch::scripts.StartGame = [] { XLuaManager::Instance().StartGame(); };
        GameLaunch::scripts.Reset = [] { XLuaManager::Instance().Reset(); };
        GameLaunch::scripts.StartError = [] { return XLuaManager::Instance().entryModuleError(); };
        engine::GameObject* uiRoot = engine::GameObject::CreateUI("UIRoot");
        uiRoot->AddComponent<engine::Canvas>();
        auto* scaler = uiRoot->AddComponent<engine::CanvasScaler>();
        engine::GameObject* launcher = engine::GameObject::Create("GameLaunch");
        // The launcher stays inactive until its scaler is set and the update manager is below it,
        // because activating it begins the launch sequence.
        launcher->SetActive(false);
        launcher->AddComponent<GameLaunch>()->scaler = scaler;
        engine::GameObject* updater = engine::GameObject::Create("UpdateManager");
        // The update manager takes its launcher from its parent, so this has to precede the
        // activation.
        updater->transform()->SetParent(launcher->transform());
        updater->AddComponent<Brivok::UpdateManager>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        launcher->SetActive(true);
        // A timeout ends Launch but not the calling test, since a fatal assertion in a helper
        // returns from the helper only. The checks after the call then fail too, and the log
        // printed here is the one to read first.
        ASSERT_TRUE(testing_support::StepUntil(
            engine(), [&] { return log().ContainsPart(until); }, std::chrono::seconds(30)))
            << "waited for: " << until << Log();
        // The default of 60 extra frames is beyond the 30 that scripts must run for a start to
        // count, so a caller that wants an unconfirmed start passes a smaller number.
        Step(frames);
    }
    std::string Log() {
        std::string all;
        for (const auto& line : log().Messages())
            all += "\n  " + line;
        return all;
    }
    std::string LocalVersion() {
        return Brivok::VersionInfo::Parse(
                   engine::files::ReadFile(dir() / "persistent/versions.csv"), true)
            ->version;
    }
    // Returned as raw bytes, so comparing it with the shipped bundle shows an exact restoration.
    std::string StartBundle() const {
        return engine::files::ReadFile(dir() / "persistent/luabytes/start");
    }
    std::string ShippedStartBundle() const {
        return engine::files::ReadFile(dir() / "data/luabytes/start");
    }
    // Counts over the whole life of the server, which spans several launches, so tests compare a
    // count from before a launch with one from after it. The closing slash of the prefix keeps
    // 1.0.1 from matching 1.0.10, and version.txt is not counted.
    std::size_t RequestsOf(const std::string& version) const {
        std::size_t count = 0;
        for (const auto& request : server_.Requests())
            count += request.path.starts_with("/version/Android/" + version + "/");
        return count;
    }

    testing_support::TestHttpServer server_;
    // What ContentRollback::clock returns, on the same scale as holdSeconds. It stands still
    // unless a test adds to it.
    std::int64_t now_ = 1'800'000'000;
};

TEST_F(ContentRollbackTest, ContentThatThrowsIsRolledBackAfterTwoStartsAndHeldBackForADay) {
    const struct {
        const char* where;
        const char* gameMain;
        const char* error;
    } cases[] = {
        {"in require", kThrowsInRequire, "require: "},
        {"in Start", kThrowsInStart, "GameMain.Start: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The first case ends with 1.0.1 installed and one failure counted, so the second has to
        // begin without that state. The Idle check below confirms the journal went with it.
        fs::remove_all(dir() / "persistent");
        fs::remove_all(dir() / "server");
        // The server folder has just been removed, so 1.0.0 is built once more to be on offer
        // there. The shipped data folder is untouched.
        BuildVersion("1.0.0", dir() / "out-1.0.0", GoodGameMain("1.0.0"));
        Launch("GameMain 1.0.0 started");
        EXPECT_EQ(ContentRollback::ReadJournal().state, ContentRollback::State::Idle);

        Publish("1.0.1", c.gameMain);
        Launch("failed starts before");
        EXPECT_EQ(LocalVersion(), "1.0.1");
        EXPECT_EQ(engine::files::ReadFile(dir() / "persistent/added-by-update"), "1.0.1");
        EXPECT_TRUE(log().ContainsPart("Content 1.0.1 did not start: " + std::string(c.error)))
            << Log();
        EXPECT_TRUE(log().ContainsPart("1 of 2 failed starts before 1.0.0 comes back")) << Log();
        // The kept copy has to hold the old bytes, as it is what the rollback restores from.
        EXPECT_EQ(engine::files::ReadFile(ContentRollback::Folder() / "files/luabytes/start"),
                  ShippedStartBundle())
            << "the replaced start bundle is kept";
        const ContentRollback::Journal pending = ContentRollback::ReadJournal();
        EXPECT_EQ(pending.state, ContentRollback::State::Pending);
        EXPECT_EQ(pending.failures, 1);

        // The second failed start puts 1.0.0 back, and the launch goes on with it at once.
        Launch("GameMain 1.0.0 started");
        EXPECT_TRUE(
            log().ContainsPart("Rolled back to content 1.0.0: content 1.0.1 failed to "
                               "start 2 times in a row (last: " +
                               std::string(c.error)))
            << Log();
        EXPECT_TRUE(log().Contains("GameMain 1.0.0 started")) << Log();
        EXPECT_EQ(LocalVersion(), "1.0.0");
        EXPECT_EQ(StartBundle(), ShippedStartBundle());
        EXPECT_FALSE(fs::exists(ContentRollback::Folder() / "files"));
        EXPECT_FALSE(fs::exists(dir() / "persistent/added-by-update")) << "nothing of 1.0.1 stays";
        const ContentRollback::Journal after = ContentRollback::ReadJournal();
        EXPECT_EQ(after.state, ContentRollback::State::Idle);
        ASSERT_EQ(after.held.count("1.0.1"), 1u);
        // The held entry stores the moment the hold ends, not when it began. The clock has not
        // moved since the rollback, so that moment is exactly now_ plus holdSeconds.
        EXPECT_EQ(after.held.at("1.0.1"), now_ + ContentRollback::holdSeconds);

        // Within the hold the broken version is not fetched at all.
        now_ += ContentRollback::holdSeconds - 60;
        // Taken just before the launch, so an unchanged count afterwards means this start asked
        // for nothing of 1.0.1.
        const std::size_t fetched = RequestsOf("1.0.1");
        Launch("GameMain 1.0.0 started");
        EXPECT_TRUE(log().Contains("GameMain 1.0.0 started")) << Log();
        EXPECT_TRUE(log().ContainsPart("Content 1.0.1 is passed over until")) << Log();
        EXPECT_EQ(RequestsOf("1.0.1"), fetched);
        EXPECT_EQ(LocalVersion(), "1.0.0");

        // Once it has run out, the version is taken again (and fails again).
        now_ += 120;
        // The clock has moved by holdSeconds - 60 + 120 since the rollback, which is 60 seconds
        // past the end of the hold.
        Launch("failed starts before");
        EXPECT_GT(RequestsOf("1.0.1"), fetched);
        EXPECT_EQ(LocalVersion(), "1.0.1");
        EXPECT_TRUE(log().ContainsPart("1 of 2 failed starts")) << Log();
    }
}

TEST_F(ContentRollbackTest, AnAppThatEndsBeforeTheScriptsRanTheirFramesCountsAsAFailedStart) {
    // This start installs 1.0.0 in the persistent folder, which gives the update something to
    // keep.
    Launch("GameMain 1.0.0 started");
    Publish("1.0.1", GoodGameMain("1.0.1"));
    // Two starts that end a few frames after GameMain.Start: the content is put back at the
    // start of the next launch, before anything is read from it.
    Launch("GameMain 1.0.1 started", ContentRollback::confirmFrames - 5);
    // The first short start left 1.0.1 unconfirmed, so this one counts a failure before it runs
    // 1.0.1 again. It too stops 5 frames short of the limit, and the following launch counts the
    // second failure.
    Launch("GameMain 1.0.1 started", ContentRollback::confirmFrames - 5);
    EXPECT_TRUE(
        log().ContainsPart("Content 1.0.1 did not start: the app ended before its "
                           "scripts had run 30 frames; 1 of 2"))
        << Log();
    Launch("GameMain 1.0.0 started");
    EXPECT_TRUE(
        log().ContainsPart("Rolled back to content 1.0.0: content 1.0.1 failed to start "
                           "2 times in a row (last: the app ended before"))
        << Log();
    EXPECT_TRUE(log().Contains("GameMain 1.0.0 started")) << Log();
    // The server still offers 1.0.1, so without the hold the same launch would fetch it again
    // right after the rollback.
    EXPECT_TRUE(log().ContainsPart("Content 1.0.1 is passed over until")) << Log();
    EXPECT_EQ(LocalVersion(), "1.0.0");
    EXPECT_EQ(StartBundle(), ShippedStartBundle());
}

TEST_F(ContentRollbackTest, AGoodUpdateDropsTheKeptContentOnceTheScriptsRanTheirFrames) {
    Launch("GameMain 1.0.0 started");
    Publish("1.0.1", GoodGameMain("1.0.1"));
    // Stops 2 frames short of confirmation, where the kept content must still be there. The wait
    // further down steps over the limit in the same start.
    Launch("GameMain 1.0.1 started", ContentRollback::confirmFrames - 2);
    EXPECT_TRUE(fs::exists(ContentRollback::Folder() / "files/luabytes/start"));
    EXPECT_TRUE(fs::exists(ContentRollback::Folder() / "versions.csv"));
    ASSERT_TRUE(testing_support::StepUntil(engine(), [&] {
        return log().Contains("Content 1.0.1 started; the kept content 1.0.0 is dropped");
    })) << Log();
    EXPECT_FALSE(fs::exists(ContentRollback::Folder() / "files"));
    EXPECT_FALSE(fs::exists(ContentRollback::Folder() / "versions.csv"));
    EXPECT_EQ(ContentRollback::ReadJournal().state, ContentRollback::State::Idle);
    // The next update keeps afresh from the content that started.
    Publish("1.0.2", kThrowsInStart);
    Launch("failed starts before");
    // The second failed start of 1.0.2 returns to 1.0.1 and not to the shipped 1.0.0, because the
    // content kept is the one that last started.
    Launch("GameMain 1.0.1 started");
    EXPECT_TRUE(log().ContainsPart("Rolled back to content 1.0.1")) << Log();
    EXPECT_EQ(LocalVersion(), "1.0.1");
}

}  // namespace
