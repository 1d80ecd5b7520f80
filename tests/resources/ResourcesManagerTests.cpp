// The resources manager over real bundles: the callback getters and their cache, release,
// leak reports, scenes from bundles, the blocking text read and the small operations.

#include <gtest/gtest.h>

#include <chrono>

#include "ResourcesFixture.h"
#include "TestHttpServer.h"
#include "engine/core/Scene.h"
#include "update/HttpTool.h"

namespace resources_test {
namespace {

using Brivok::ResourcesManager;
using engine::AudioClip;
using engine::GameObject;
using engine::Sprite;
using engine::TextAsset;
using engine::Texture2D;
using Names = std::vector<std::string>;

using ResourcesManagerTest = ResourcesTest;

// What a callback received.
struct Probe {
    // Counts deliveries, so that a repeated callback shows up as well as a missing one.
    int calls = 0;
    // A Ref rather than a plain pointer: it tests false once the engine object is destroyed, which
    // is how the tests see that a release really unloaded the asset.
    engine::Ref<engine::Object> asset;
    std::string name;
    template <class T>
    Brivok::AssetCallback<T> Callback() {
        // The closure keeps a pointer to this probe, so the probe must stay in place until its
        // last pending callback has run. The name is copied into a string, because the view need
        // not outlive the call.
        return [this](T* got, std::string_view assetName) {
            ++calls;
            asset = got;
            name = assetName;
        };
    }
};

// The background and immediate getters share this signature for each asset type, which lets one
// table drive them all.
template <class T>
using Getter = void (ResourcesManager::*)(std::string_view, std::string_view,
                                          const Brivok::AssetCallback<T>&, std::string_view);
using Request = std::function<void(ResourcesManager&, std::string_view requester, Probe&)>;

// Hides the asset type behind a plain Request, so getters of different types fit in one array. The
// closure copies the bundle and asset strings and can therefore be called long after Ask has
// returned.
template <class T>
Request Ask(Getter<T> getter, std::string bundle, std::string asset) {
    return [=](ResourcesManager& manager, std::string_view requester, Probe& probe) {
        (manager.*getter)(bundle, asset, probe.Callback<T>(), requester);
    };
}

// The holders of a cache entry, in the order they were added. They are kept apart from the
// requesters of the bundle, which Holders reads.
Names HoldersOf(const Brivok::ResCatch& entry) {
    return entry.holders;
}

TEST_F(ResourcesManagerTest, SpritesTexturesAndSoundsAreCachedTemplatesAndTextsAreNot) {
    struct Case {
        const char* kind;
        const char* asset;
        Request background;  // the bundle is not loaded yet: a background load
        Request immediate;   // the bundle is loaded by then
        bool cached;
    };
    const Case cases[] = {
        {"sprite", "star", Ask<Sprite>(&ResourcesManager::GetSpriteAsync, "common", "star"),
         Ask<Sprite>(&ResourcesManager::GetSpriteSync, "common", "star"), true},
        {"texture", "icon", Ask<Texture2D>(&ResourcesManager::GetRawImageAsync, "common", "icon"),
         Ask<Texture2D>(&ResourcesManager::GetRawImageSync, "common", "icon"), true},
        {"sound", "click", Ask<AudioClip>(&ResourcesManager::GetSoundAsync, "common", "click"),
         Ask<AudioClip>(&ResourcesManager::GetSoundSync, "common", "click"), true},
        {"template", "panel",
         Ask<GameObject>(&ResourcesManager::GetTemplateAsync, "common", "panel"),
         Ask<GameObject>(&ResourcesManager::GetTemplateSync, "common", "panel"), false},
        {"text", "hello", Ask<TextAsset>(&ResourcesManager::GetTextAsync, "common", "hello"),
         Ask<TextAsset>(&ResourcesManager::GetTextSync, "common", "hello"), false},
    };
    ResourcesManager& manager = ResourcesManager::Instance();
    // Each round relies on the one before having unloaded "common". Were the bundle still loaded,
    // the background getter would answer at once and the zero-calls check would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Probe a;
        c.background(manager, "A", a);
        EXPECT_EQ(a.calls, 0);  // the callback comes in a later frame
        ASSERT_TRUE(StepUntil([&] { return a.calls > 0; }));
        ASSERT_TRUE(a.asset);
        EXPECT_EQ(a.name, c.asset);
        EXPECT_EQ(Holders("common"), Names{"A"});
        // Checked before B asks, so the entry can only come from the background load: one for the
        // sprite, none for the text.
        ASSERT_EQ(manager.list.size(), c.cached ? 1u : 0u);

        Probe b;
        c.immediate(manager, "B", b);
        EXPECT_EQ(b.calls, 1);  // at once
        // The same object and not a second copy, whether it came from the cache or from the loaded
        // bundle.
        EXPECT_EQ(b.asset, a.asset);
        if (c.cached) {
            // A cache hit: B holds the entry, not the bundle.
            EXPECT_EQ(manager.list[0].bundleName, "common");
            EXPECT_EQ(manager.list[0].assetName, c.asset);
            EXPECT_EQ(HoldersOf(manager.list[0]), (Names{"A", "B"}));
            EXPECT_EQ(Holders("common"), Names{"A"});
        } else {
            EXPECT_TRUE(manager.list.empty());
            EXPECT_EQ(Holders("common"), (Names{"A", "B"}));
        }

        // For a cached kind, A holds the entry and the bundle while B holds the entry alone; for
        // the others both hold the bundle. Either way nothing may remain after the two releases,
        // and the asset itself is destroyed.
        manager.ReleaseRequester("A");
        manager.ReleaseRequester("B");
        EXPECT_TRUE(manager.list.empty());
        EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());
        EXPECT_FALSE(a.asset);
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(b.calls, 1);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesManagerTest, AnImmediateResultIsNotCached) {
    ResourcesManager& manager = ResourcesManager::Instance();
    Probe probe;
    // Nothing is loaded yet, so this call has to open "common" and also "base", which skin.mat
    // refers to. A is registered on both bundles.
    manager.GetSpriteSync("common", "moon", probe.Callback<Sprite>(), "A");
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.asset);
    EXPECT_TRUE(manager.list.empty());
    EXPECT_EQ(Holders("common"), Names{"A"});
    EXPECT_EQ(Holders("base"), Names{"A"});
    // The asynchronous flavour reads a loaded bundle at once too.
    Probe later;
    // With no cache entry to hit, the request goes to the bundle again, and B becomes a requester
    // of the bundle itself, unlike after a cache hit.
    manager.GetSpriteAsync("common", "moon", later.Callback<Sprite>(), "B");
    EXPECT_EQ(later.calls, 1);
    EXPECT_TRUE(manager.list.empty());
    EXPECT_EQ(Holders("common"), (Names{"A", "B"}));
}

TEST_F(ResourcesManagerTest, TheSecondBackgroundGetterWaitsForTheLoadInFlight) {
    ResourcesManager& manager = ResourcesManager::Instance();
    Probe star, moon;
    manager.GetSpriteAsync("common", "star", star.Callback<Sprite>(), "A");
    // Asked for in the same frame, while the first read is running. It must join that read and not
    // open the bundle a second time, yet still register B as a requester of its own.
    manager.GetSpriteAsync("common", "moon", moon.Callback<Sprite>(), "B");
    EXPECT_EQ(star.calls + moon.calls, 0);
    EXPECT_EQ(AssetBundleMgr::InProgressOperations().size(), 2u);  // base and common, once

    ASSERT_TRUE(StepUntil([&] { return star.calls && moon.calls; }));
    EXPECT_EQ(star.calls, 1);
    EXPECT_EQ(moon.calls, 1);
    EXPECT_TRUE(star.asset);
    EXPECT_TRUE(moon.asset);
    EXPECT_EQ(OpenCount("common"), 1);
    EXPECT_EQ(Holders("common"), (Names{"A", "B"}));
    // Two assets make two entries even though they share one bundle load, and each lists only the
    // requester that asked for it.
    ASSERT_EQ(manager.list.size(), 2u);
    EXPECT_EQ(manager.list[0].assetName, "star");
    EXPECT_EQ(HoldersOf(manager.list[1]), Names{"B"});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesManagerTest, AWaiterCopesWithFramesInWhichTheManagersStepDidNotRun) {
    // The driver's Update is what calls AssetBundleMgr::Update, so with it disabled the waiting
    // getter has to reach its result without the manager's step.
    driver->SetEnabled(false);
    ResourcesManager& manager = ResourcesManager::Instance();
    Probe probe;
    manager.GetSpriteAsync("common", "star", probe.Callback<Sprite>(), "A");
    ASSERT_TRUE(StepUntil([&] { return probe.calls > 0; }));
    EXPECT_TRUE(probe.asset);
    EXPECT_EQ(Holders("common"), Names{"A"});

    // Once the step runs again it must leave no operation behind, and must neither add a second
    // hold for A nor open the bundle twice.
    driver->SetEnabled(true);
    Step();
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
    EXPECT_EQ(Holders("common"), Names{"A"});
    EXPECT_EQ(OpenCount("common"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesManagerTest, AMissingAssetIsDeliveredAsNullOnceAndCachedAsNull) {
    ResourcesManager& manager = ResourcesManager::Instance();
    Probe probe;
    manager.GetSpriteAsync("common", "sun", probe.Callback<Sprite>(), "A");
    ASSERT_TRUE(StepUntil([&] { return probe.calls > 0; }));
    // Extra frames after the first delivery, to catch a second callback or a repeated error line.
    Step(3);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(probe.asset);
    EXPECT_EQ(probe.name, "sun");
    // The failed lookup still makes an entry, with a null resource and A as its holder, so A has
    // something to release here as with a found asset.
    ASSERT_EQ(manager.list.size(), 1u);
    EXPECT_FALSE(manager.list[0].res);
    EXPECT_EQ(HoldersOf(manager.list[0]), Names{"A"});
    ASSERT_EQ(Errors().size(), 1u);
    // Only the beginning is compared, because the message goes on to list the assets the bundle
    // does contain.
    EXPECT_TRUE(Errors()[0].starts_with("common加载资源sun失败  里面的资源有{\n"));
}

TEST_F(ResourcesManagerTest, ErrorsOfTheSynchronousPathReachTheCallerAndSkipTheCallback) {
    // Removed after the fixture built the bundles but before anything opened this one, so the read
    // itself fails.
    fs::remove(bundles() / "solo");
    ResourcesManager& manager = ResourcesManager::Instance();
    Probe now;
    EXPECT_THROW(manager.GetTextSync("solo", "b", now.Callback<TextAsset>(), "A"),
                 engine::NullReferenceException);
    EXPECT_EQ(now.calls, 0);
    // Clears whatever the failed call may have registered for A, so that the exact comparison with
    // B at the end is not disturbed.
    manager.ReleaseRequester("A");

    // In the background the failed read registers a null handle, so the callback gets null.
    Probe later;
    manager.GetTextAsync("solo", "b", later.Callback<TextAsset>(), "B");
    ASSERT_TRUE(StepUntil([&] { return later.calls > 0; }));
    EXPECT_FALSE(later.asset);
    EXPECT_EQ(Holders("solo"), Names{"B"});
}

TEST_F(ResourcesManagerTest, ReleasingARequesterDropsItsCacheHoldsThenItsBundles) {
    ResourcesManager& manager = ResourcesManager::Instance();
    Probe star, moon, icon, shared;
    manager.GetSpriteAsync("common", "star", star.Callback<Sprite>(), "A");
    manager.GetSpriteAsync("common", "moon", moon.Callback<Sprite>(), "A");
    manager.GetRawImageAsync("common", "icon", icon.Callback<Texture2D>(), "A");
    ASSERT_TRUE(StepUntil([&] { return star.calls && moon.calls && icon.calls; }));
    // A cache hit: B joins the icon's entry but does not become a requester of "common".
    manager.GetRawImageSync("common", "icon", shared.Callback<Texture2D>(), "B");
    ASSERT_EQ(manager.list.size(), 3u);
    EXPECT_EQ(HoldersOf(manager.list[2]), (Names{"A", "B"}));
    // Gives B a bundle of its own, which must survive the release of A.
    AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "B");

    // Of the three entries, star and moon had A alone and disappear, while icon stays with B. The
    // bundles follow: "common" and "base" had no requester but A, so they are unloaded although B
    // is still listed on the icon entry.
    manager.ReleaseRequester("A");
    ASSERT_EQ(manager.list.size(), 1u);
    EXPECT_EQ(manager.list[0].assetName, "icon");
    EXPECT_EQ(HoldersOf(manager.list[0]), Names{"B"});
    EXPECT_EQ(MapOrder(), Names{"extra"});  // A held common and base alone
    EXPECT_FALSE(star.asset);
}

TEST_F(ResourcesManagerTest, AnEmptyRequesterNameRemovesNoCacheHolder) {
    ResourcesManager& manager = ResourcesManager::Instance();
    // This getter returns the sprite directly and adds no cache entry; the entries checked below
    // come from the two AddCatch calls.
    Sprite* star = manager.GetSprite("common", "star", "A");
    ASSERT_NE(star, nullptr);
    manager.AddCatch("common", "star", "", star);  // an empty name counts when added here
    manager.AddCatch("common", "moon", "A", star);
    // The lookup succeeds with an empty requester, but adds no holder: the moon entry still lists
    // A alone further down.
    EXPECT_EQ(manager.GetCatch("common", "moon", ""), star);

    // An empty name is ignored on release even where it is a real holder, so the star entry keeps
    // its "" and both entries remain.
    manager.ReleaseRequester("");
    ASSERT_EQ(manager.list.size(), 2u);
    EXPECT_EQ(HoldersOf(manager.list[0]), Names{""});
    EXPECT_EQ(HoldersOf(manager.list[1]), Names{"A"});
    EXPECT_EQ(Holders("common"), Names{"A"});
    // Asking the cache for an asset it has no entry for gives null and loads nothing.
    EXPECT_EQ(manager.GetCatch("common", "sun", "A"), nullptr);
}

TEST_F(ResourcesManagerTest, RestReportsEveryHolderLeftInTheCacheInCacheOrder) {
    ResourcesManager& manager = ResourcesManager::Instance();
    // Images added this way go into catchImage, apart from the list of bundle assets. Rest empties
    // the former and leaves the latter as it is.
    manager.AddCatchImage("a.png", engine::Texture2D::Create(1, 1));
    Sprite* star = manager.GetSprite("common", "star", "X");
    manager.AddCatch("common", "star", "X", star);
    manager.AddCatch("common", "moon", "Y", star);
    manager.AddCatch("common", "icon", "X", star);
    // Drops the earlier lines, so that the comparison below sees only what Rest logs.
    log_->Clear();

    manager.Rest();
    // One line per holder of each entry, not per name: X holds star and icon and is therefore
    // reported twice, with Y from the moon entry in between.
    EXPECT_EQ(Errors(), (Names{"注意这里X没释放", "注意这里Y没释放", "注意这里X没释放"}));
    EXPECT_EQ(manager.list.size(), 3u);
    EXPECT_TRUE(manager.catchImage.empty());
}

TEST_F(ResourcesManagerTest, AScenePendingOnItsBundleHasItsCallbackReplacedByALaterLoadScene) {
    ResourcesManager& manager = ResourcesManager::Instance();
    auto& loaded = engine::SceneManager::sceneLoaded();
    // The manager keeps a single scene callback, so the two requests compete for one place.
    // Separate counters show which of them was called.
    int first = 0, second = 0;
    manager.LoadScene(
        "scenes", "lobby", engine::LoadSceneMode::Additive, [&] { ++first; }, "S1");
    manager.LoadScene(
        "scenes", "hall", engine::LoadSceneMode::Additive, [&] { ++second; }, "S2");
    EXPECT_EQ(first + second, 0);
    // While the bundle is still loading there is no subscription to the engine's scene event yet.
    EXPECT_EQ(loaded.listenerCount(), 0u);

    // Waits for both scenes, since the callback count is only final when the second one has
    // completed too.
    ASSERT_TRUE(StepUntil([] {
        return engine::SceneManager::GetSceneByName("Lobby") &&
               engine::SceneManager::GetSceneByName("Hall");
    }));
    // The first completion calls the callback stored last; the second finds none.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(loaded.listenerCount(), 0u);
    EXPECT_FALSE(manager.loadSceneCallBack);
    // The second request for the pending bundle leaves no hold for S2, so releasing S1 is what
    // frees this bundle.
    EXPECT_EQ(Holders("scenes"), Names{"S1"});

    // Scene loads that are not ours reach nobody.
    engine::SceneManager::UnloadScene("Hall");
    // Loaded through the engine directly, past the manager. With no subscription left, the count
    // must stay at one.
    engine::SceneManager::LoadScene("hall", engine::LoadSceneMode::Additive);
    EXPECT_EQ(second, 1);
}

TEST_F(ResourcesManagerTest, ASceneOfALoadedBundleLoadsAndCallsBackAtOnceAndUnloadsNextFrame) {
    ResourcesManager& manager = ResourcesManager::Instance();
    // Loading the bundle first puts LoadScene on its immediate path, so the callback is expected
    // without any Step in between.
    AssetBundleMgr::LoadAssetBundle("scenes", "S");
    int calls = 0;
    manager.LoadScene(
        "scenes", "lobby", engine::LoadSceneMode::Additive, [&] { ++calls; }, "S");
    EXPECT_EQ(calls, 1);
    ASSERT_NE(engine::SceneManager::GetSceneByName("Lobby"), nullptr);
    EXPECT_NE(GameObject::Find("LobbyRoot"), nullptr);

    // A scene the bundles lack: the error is logged and no subscription is left behind.
    manager.LoadScene(
        "scenes", "attic", engine::LoadSceneMode::Additive, [&] { ++calls; }, "S");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::SceneManager::sceneLoaded().listenerCount(), 0u);
    EXPECT_EQ(Errors().size(), 1u);

    // Takes the scene's own name, "Lobby" from the scene's contents, whereas LoadScene took the
    // asset name "lobby" from the file. The scene is still present right after the call and is
    // gone after one frame.
    manager.UnloadScene("Lobby");
    EXPECT_NE(engine::SceneManager::GetSceneByName("Lobby"), nullptr);
    Step();
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Lobby"), nullptr);
}

TEST_F(ResourcesManagerTest, GetStreamingPathStrReadsATextAndGivesUpAfterTheHttpTimeout) {
    ResourcesManager& manager = ResourcesManager::Instance();
    const fs::path file = dir() / "data" / "notes.txt";
    engine::files::WriteFileAtomic(file, "streamed text");
    // A file URL and a bare absolute path are both accepted; a relative path cannot be turned into
    // an address and throws before any request is made.
    EXPECT_EQ(manager.GetStreamingPathStr("file://" + file.string()), "streamed text");
    EXPECT_EQ(manager.GetStreamingPathStr(file.string()), "streamed text");
    EXPECT_THROW(manager.GetStreamingPathStr("data/notes.txt"), engine::FormatException);
    // A failure seen only after the wait gives whatever the request holds.
    EXPECT_EQ(manager.GetStreamingPathStr(file.string() + ".missing"), "");

    testing_support::TestHttpServer server;
    server.Respond("/gone.txt", 404, "not here");
    // An HTTP error status is not treated as a failure: the body of the 404 answer comes back as
    // the text. A caller cannot tell it from a real file by the result alone.
    EXPECT_EQ(manager.GetStreamingPathStr(server.Url("/gone.txt")), "not here");

    server.Stall("/slow.txt");
    // Shortened so that the stalled answer does not hold up the test. The value belongs to a
    // shared instance and is read by the blocking wait.
    Brivok::HttpTool::Instance().timeOut = 1;
    log_->Clear();
    // Giving up returns no value at all, which sets it apart from the empty string of a missing
    // file.
    EXPECT_EQ(manager.GetStreamingPathStr(server.Url("/slow.txt")), std::nullopt);
    const auto warnings = log_->Messages(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(server.Url("/slow.txt")), std::string::npos);
}

TEST_F(ResourcesManagerTest, SmallOperations) {
    ResourcesManager& manager = ResourcesManager::Instance();
    EXPECT_EQ(manager.standTicks, 621'355'968'000'000'000);
    const auto unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Shows that the result is in milliseconds since the Unix epoch. The tolerance of 5000 allows
    // for the time that passes between the two clock readings.
    EXPECT_NEAR(static_cast<double>(manager.GetMillonTicks()), static_cast<double>(unixMs), 5000);

    // Takes a hold on the bundle for P without asking for an asset, so Q's later read finds the
    // bundle loaded and is listed after P.
    manager.PreLeadAsset("extra", "P");
    EXPECT_EQ(Holders("extra"), Names{"P"});
    EXPECT_EQ(manager.GetText("extra", "a", "Q")->text(), "extra a");
    EXPECT_NE(manager.GetTemplate("common", "panel", "Q"), nullptr);
    EXPECT_NE(manager.GetSound("common", "click", "Q"), nullptr);
    EXPECT_NE(manager.GetRawImageSync("common", "icon", "Q"), nullptr);
    EXPECT_EQ(Holders("extra"), (Names{"P", "Q"}));
    // Despite its name this leaves the requesters untouched: P and Q both still hold the bundle
    // afterwards.
    manager.UnloadAsset("extra");
    EXPECT_EQ(Holders("extra"), (Names{"P", "Q"}));

    // Without a hook installed the call throws, so the hook has to be set before a Lua module is
    // loaded.
    EXPECT_THROW(manager.LoadLuaModule("Games"), engine::InvalidOperationException);
    Names loads;
    // The hooks are static and refer to the local list, so they must not be called after this
    // test. The fixture's TearDown sets both back to null.
    ResourcesManager::loadLuaAssetBundle = [&](std::string_view m) { loads.emplace_back(m); };
    ResourcesManager::unLoadLuaAssetBundle = [&](std::string_view m) {
        // The leading minus marks an unload, so one list shows both which hook ran and in what
        // order.
        loads.push_back("-" + std::string(m));
    };
    manager.LoadLuaModule("Games");
    manager.UnLoadLuaModule("Games");
    EXPECT_EQ(loads, (Names{"Games", "-Games"}));
}

}  // namespace
}  // namespace resources_test
