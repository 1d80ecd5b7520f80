// The configuration loader: which file, what lands where, defaults, credentials out of the log.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "resources/AssetBundleMgr.h"
#include "update/AppConfig.h"
#include "update/UpdateManager.h"

namespace {

using Brivok::AssetBundleMgr;
using Brivok::UpdateManager;

// The fixture replaces the two service starters with recorders and turns a whole configuration
// load into one call. Tests write a file, call Load and then look at the manager, the log and the
// recorded starts.
class ConfigLoaderTest : public testing_support::EngineTest {
protected:
    ConfigLoaderTest() {
        // Both hooks are static and capture this fixture, so the destructor has to clear them.
        // Otherwise a later load would call into a fixture that is gone.
        UpdateManager::startAdjust = [this](const std::string& token, bool sandbox) {
            adjustStarts.emplace_back(token, sandbox);
        };
        UpdateManager::startAppsFlyer = [this](const std::string& key) {
            appsFlyerStarts.push_back(key);
        };
    }
    ~ConfigLoaderTest() override {
        UpdateManager::startAdjust = nullptr;
        UpdateManager::startAppsFlyer = nullptr;
    }
    // The tests use two folders: "data" holds the shipped copy and "persistent" the one that takes
    // precedence over it outside simulate mode.
    void Write(const char* folder, const std::string& text) {
        engine::files::WriteFileAtomic(dir() / folder / "config.bytes", text);
    }
    // Runs LoadConfig as a frame task and steps the engine until its callback fires. A test that
    // loads twice must first set loaded back to 0: the wait ends as soon as it is above 0, and the
    // count must be exactly 1.
    UpdateManager& Load() {
        UpdateManager& manager = UpdateManager::Instance();
        manager.StartFrameTask(manager.LoadConfig([this] { ++loaded; }));
        EXPECT_TRUE(testing_support::StepUntil(engine(), [this] { return loaded > 0; }));
        // Three more frames give a second, unwanted callback the chance to show up before the
        // count is checked.
        Step(3);
        EXPECT_EQ(loaded, 1) << "the callback runs exactly once";
        return manager;
    }

    int loaded = 0;
    std::vector<std::pair<std::string, bool>> adjustStarts;
    std::vector<std::string> appsFlyerStarts;
};

// Besides one value for each key, the text has an empty updateUrls list and a key the loader does
// not know. Neither may disturb the other fields.
constexpr const char* kFull = R"({"channel": 7, "version": "1.0.3", "gameParam": "all",
  "connectServer": "game.example:9000", "updateUrl": "https://one.example", "openLog": true,
  "adJustToken": "ADJUSTSECRET", "isAdJustSandBox": false, "appsFlyerKey": "AFSECRETKEY",
  "appVersionUrl": "https://app.example/version", "updateUrls": [], "unknownKey": 1})";

TEST_F(ConfigLoaderTest, EveryKeyLandsInItsFieldAndTheServicesStart) {
    Write("data", kFull);
    UpdateManager& manager = Load();
    EXPECT_EQ(manager.channel, 7);
    EXPECT_EQ(manager.resVersion, "1.0.3");
    EXPECT_EQ(manager.GetGameParam(), std::optional<std::string>("all"));
    EXPECT_EQ(manager.GerConnectServer(), std::optional<std::string>("game.example:9000"));
    EXPECT_EQ(manager.GetRemoteUrl(), "https://one.example") << "an empty list leaves updateUrl";
    EXPECT_EQ(manager.appVersionUrl, "https://app.example/version");
    EXPECT_TRUE(manager.openLog);
    EXPECT_EQ(adjustStarts, (std::vector<std::pair<std::string, bool>>{{"ADJUSTSECRET", false}}));
    EXPECT_EQ(appsFlyerStarts, (std::vector<std::string>{"AFSECRETKEY"}));
    EXPECT_TRUE(log().Contains("remoteUrl = https://one.example"));
    // The credentials are distinctive words, so a plain substring search over every message finds
    // them wherever they might be logged.
    for (const auto& line : log().Messages()) {
        EXPECT_EQ(line.find("ADJUSTSECRET"), std::string::npos) << line;
        EXPECT_EQ(line.find("AFSECRETKEY"), std::string::npos) << line;
    }
}

TEST_F(ConfigLoaderTest, ThePersistentCopyWinsOverTheShippedOne) {
    // The two copies differ in version, so reading 1.0.0 shows that the persistent file was used.
    Write("data", R"({"version": "9.9.9"})");
    Write("persistent", R"({"version": "1.0.0", "updateUrl": "https://one.example",
                           "updateUrls": ["https://a.example", "https://b.example"]})");
    UpdateManager& manager = Load();
    EXPECT_EQ(manager.resVersion, "1.0.0");
    EXPECT_EQ(manager.GetRemoteUrl(), "") << "a candidate list clears the single server";
    EXPECT_EQ(
        manager.remoteUrls,
        (std::optional<std::vector<std::string>>{{"https://a.example", "https://b.example"}}));
}

TEST_F(ConfigLoaderTest, AbsentKeysTakeTheObjectModelsDefaults) {
    // The file parses but names only openLog, so every other field takes the value of an absent
    // key. The channel is then 0, which GetChannel reports as kDefaultChannel.
    Write("data", R"({"openLog": false})");
    UpdateManager& manager = Load();
    EXPECT_EQ(manager.GetChannel(), UpdateManager::kDefaultChannel) << "channel 0 reports 2019999";
    EXPECT_EQ(manager.GetGameParam(), std::nullopt) << "no gameParam is not all";
    // An absent updateUrls gives the three placeholder servers, unlike the empty list in kFull,
    // which keeps updateUrl in force.
    EXPECT_EQ(manager.remoteUrls, Brivok::AppConfig::PlaceholderUpdateUrls());
    EXPECT_EQ(manager.remoteUrls->size(), 3u);
    EXPECT_TRUE(adjustStarts.empty()) << "a parsed file replaces the default token too";
    EXPECT_FALSE(log().ContainsPart("remoteUrl = ")) << "logging is off";
}

TEST_F(ConfigLoaderTest, AMissingOrBrokenFileKeepsTheDefaultsAndStartsAdjustInTheSandbox) {
    struct Case {
        const char* text;  // null: no file
    };
    // A server can ship a config.bytes of any shape with a matching digest.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    // The cases are a missing file, text that is not JSON, a channel of the wrong type, and 300000
    // nested arrays, a depth that can exhaust the stack of a recursive parser. The case without a
    // file runs first, before anything is written. Case only points at the text, so deep has to
    // outlive the loop.
    for (const Case c :
         {Case{nullptr}, Case{"not json"}, Case{R"({"channel": "seven"})"}, Case{deep.c_str()}}) {
        SCOPED_TRACE(c.text ? std::string(c.text).substr(0, 40) : "(no file)");
        // Restart does not touch the fixture's own records, so adjustStarts and loaded are cleared
        // by hand for each case.
        Restart();
        adjustStarts.clear();
        loaded = 0;
        if (c.text) Write("data", c.text);
        UpdateManager& manager = Load();
        EXPECT_EQ(manager.GetChannel(), UpdateManager::kDefaultChannel);
        // When no file could be used, gameParam stays "all" and logging stays on. A file that
        // parses but lacks gameParam leaves it empty instead, as the test above shows.
        EXPECT_EQ(manager.GetGameParam(), std::optional<std::string>("all"));
        EXPECT_TRUE(manager.openLog);
        EXPECT_EQ(manager.GetRemoteUrl(), "");
        EXPECT_EQ(adjustStarts, (std::vector<std::pair<std::string, bool>>{
                                    {Brivok::AppConfig::DefaultAdjustToken(), true}}));
        EXPECT_FALSE(log().Messages(engine::LogLevel::Error).empty());
        // Only the missing file has a fixed message to compare: the full path followed by the
        // system's reason.
        if (!c.text) {
            EXPECT_TRUE(log().ContainsPart("Cannot read " + (dir() / "data/config.bytes").string() +
                                           ": No such file or directory"));
        }
    }
}

TEST_F(ConfigLoaderTest, ANullValueLeavesItsKeyAtTheDefault) {
    // A null counts as an absent key, not as a value of the wrong type, so no error is logged and
    // the rest of the file still applies. The null sandbox flag therefore ends as false, not as
    // the true used when no file can be read.
    Write("data", R"({"channel": null, "version": null, "gameParam": "lobby", "updateUrl": null,
                      "openLog": null, "adJustToken": "TOKEN", "isAdJustSandBox": null,
                      "appsFlyerKey": null, "appVersionUrl": null, "updateUrls": null})");
    UpdateManager& manager = Load();
    EXPECT_TRUE(log().Messages(engine::LogLevel::Error).empty());
    EXPECT_EQ(manager.GetGameParam(), std::optional<std::string>("lobby"));
    EXPECT_EQ(manager.GetChannel(), UpdateManager::kDefaultChannel);
    EXPECT_EQ(manager.remoteUrls, Brivok::AppConfig::PlaceholderUpdateUrls());
    EXPECT_EQ(adjustStarts, (std::vector<std::pair<std::string, bool>>{{"TOKEN", false}}));
}

TEST_F(ConfigLoaderTest, ARepeatedCredentialKeyIsLoggedInNoCopy) {
    // Each credential appears twice with different values. A parser that keeps one value per key
    // would not know the other, so hiding only the parsed value would leave one in the logged
    // text.
    Write("data", R"({"openLog": true, "adJustToken": "FIRSTTOKEN", "adJustToken": "SECONDTOKEN",
                      "appsFlyerKey": "FIRSTKEY", "appsFlyerKey": "SECONDKEY"})");
    Load();
    // This makes sure the configuration was logged at all; without it the search below would also
    // pass on a log that never mentioned it.
    ASSERT_TRUE(log().ContainsPart("config = "));
    for (const auto& line : log().Messages()) {
        for (const char* secret : {"FIRSTTOKEN", "SECONDTOKEN", "FIRSTKEY", "SECONDKEY"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(ConfigLoaderTest, SimulateModeReadsOnlyTheShippedFileAndKeepsTheServerItKnows) {
    AssetBundleMgr::SimulateAssetBundleInEditor = true;
    // The flag is static, so a guard puts it back however the test ends, including by an
    // exception.
    struct Off {
        ~Off() { AssetBundleMgr::SimulateAssetBundleInEditor = false; }
    } off;
    Write("data", R"({"channel": 5, "gameParam": "lobby", "updateUrl": "",
                      "updateUrls": ["https://a.example"], "adJustToken": "TOKEN"})");
    Write("persistent", R"({"channel": 6})");
    UpdateManager& manager = UpdateManager::Instance();
    // The server is set before the load, so the check below can tell whether updateUrl or
    // updateUrls from the file replaced it.
    manager.SetRemoteUrl("https://kept.example");
    Load();
    EXPECT_EQ(manager.channel, 5);
    EXPECT_EQ(manager.GetRemoteUrl(), "https://kept.example");
    EXPECT_EQ(manager.GetGameParam(), std::optional<std::string>("all")) << "not applied";
    EXPECT_TRUE(log().Contains("channel = 5"));
    // The channel and the Adjust token are still taken from the shipped file in this mode,
    // although gameParam and the servers are not.
    EXPECT_EQ(adjustStarts, (std::vector<std::pair<std::string, bool>>{{"TOKEN", false}}));
}

TEST_F(ConfigLoaderTest, TheLogViewerFollowsOpenLog) {
    engine::GameObject* viewer = engine::GameObject::Create(UpdateManager::kLogViewerName);
    // The viewer starts inactive here and active in the second half, so in both halves the load
    // has to change its state for the check to pass.
    viewer->SetActive(false);
    Write("data", R"({"openLog": true})");
    Load();
    EXPECT_TRUE(viewer->activeSelf());
    Restart();
    // After the restart the viewer is created anew, and the old pointer is not used again.
    viewer = engine::GameObject::Create(UpdateManager::kLogViewerName);
    loaded = 0;
    Write("data", R"({"openLog": false})");
    Load();
    EXPECT_FALSE(viewer->activeSelf());
}

}  // namespace
