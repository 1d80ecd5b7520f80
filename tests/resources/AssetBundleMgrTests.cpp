// The bundle manager over real bundles: requester accounting of the synchronous and the
// background loads, dependencies, release, Reset, the per-frame step and the monitor.

#include <gtest/gtest.h>

#include "ResourcesFixture.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Reflect.h"
#include "resources/AssetBundleMgrMonitor.h"

namespace resources_test {
namespace {

using Brivok::AssetBundleMgrMonitor;
using engine::TextAsset;
using Names = std::vector<std::string>;

using BundleManagerTest = ResourcesTest;

// Tests compare the whole error list with this one string, so the wording must match exactly and
// any extra error line fails them.
constexpr const char* kNoManifest =
    "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";

// LoadAssetBundle hands out the handle only on the call that opens the bundle. For a bundle
// already in the map it gives null and leaves the holder list alone, so B becomes a holder only
// through GetAsset.
TEST_F(BundleManagerTest, LoadingABundleInTheMapReturnsNullAndOnlyGetAssetAddsAHolder) {
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("extra", "A"), nullptr);
    EXPECT_EQ(Holders("extra"), Names{"A"});

    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("extra", "B"), nullptr);
    AssetBundleMgr::PreLeadAsset("extra", "B");
    EXPECT_EQ(Holders("extra"), Names{"A"});

    // Two GetAsset calls by B leave the holders at A, B and not A, B, B: a requester is listed
    // once however often it asks.
    TextAsset* text = AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "B");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "extra a");
    AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "B");
    EXPECT_EQ(Holders("extra"), (Names{"A", "B"}));
    // The direct load goes by LoadAssetBundle, which gives nothing for a loaded bundle.
    EXPECT_THROW(AssetBundleMgr::LoadAsset<TextAsset>("extra", "a", "C"),
                 engine::NullReferenceException);
    // One open covers the whole test, including the preload and the direct load that threw.
    EXPECT_EQ(OpenCount("extra"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BundleManagerTest, DependenciesOpenedByALoadListItsRequesterAndEarlierOnesKeepTheirOwn) {
    TextAsset* readme = AssetBundleMgr::GetAsset<TextAsset>("base", "readme", "Q");
    ASSERT_NE(readme, nullptr);
    // The Ref can still be tested after the bundle is unloaded, which the raw pointer cannot, so
    // the later check that the asset is gone goes through it.
    const engine::Ref<TextAsset> readmeRef = readme;

    // The panel needs base and common. Base is already in the map under Q, so this load opens only
    // common and the panel, lists R on those two and leaves base to Q alone. Dependencies enter
    // the map before the bundle that needs them.
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("ui/panel", "R"), nullptr);
    EXPECT_EQ(MapOrder(), (Names{"base", "common", "ui/panel"}));
    EXPECT_EQ(Holders("base"), Names{"Q"});
    EXPECT_EQ(Holders("common"), Names{"R"});
    EXPECT_EQ(Holders("ui/panel"), Names{"R"});

    // Q lets go: its bundle goes although R still holds a bundle that depends on it.
    AssetBundleMgr::ReleaseRequester("Q");
    EXPECT_EQ(MapOrder(), (Names{"common", "ui/panel"}));
    EXPECT_EQ(OpenCount("base"), 0);
    EXPECT_FALSE(readmeRef);

    // R was listed on both remaining bundles, so a single release empties the map and closes both
    // files.
    AssetBundleMgr::ReleaseRequester("R");
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());
    EXPECT_EQ(OpenCount("common") + OpenCount("ui/panel"), 0);
}

TEST_F(BundleManagerTest, ReleasingTheSoleHolderUnloadsAndTheNextGetAssetOpensTheFileAgain) {
    const engine::Ref<TextAsset> first = AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "A");
    ASSERT_TRUE(first);
    // The id is copied now because the object is gone after the release. Comparing it later shows
    // that the second GetAsset built a new object instead of finding the old one.
    const auto firstId = first->GetInstanceID();

    // Releasing a requester that holds nothing changes no entry and unloads nothing.
    AssetBundleMgr::ReleaseRequester("nobody");
    EXPECT_EQ(Holders("extra"), Names{"A"});
    EXPECT_TRUE(first);

    AssetBundleMgr::ReleaseRequester("A");
    EXPECT_FALSE(first);
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("extra"), nullptr);
    EXPECT_EQ(OpenCount("extra"), 0);

    TextAsset* again = AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "A");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), firstId);
    EXPECT_EQ(Holders("extra"), Names{"A"});
    EXPECT_EQ(OpenCount("extra"), 1);
}

TEST_F(BundleManagerTest, AMissingAssetLogsTheBundlesAssetListAndGivesNull) {
    AssetBundleMgr::LoadAssetBundle("common", "A");
    // The log is emptied after the setup load so that the list compared below holds the lookup's
    // message alone.
    log_->Clear();
    EXPECT_EQ(AssetBundleMgr::GetAsset<engine::Sprite>("common", "sun", "B"), nullptr);
    EXPECT_EQ(Errors(), Names{"common加载资源sun失败  里面的资源有{\n"
                              "assets/common/atlas.png\n"
                              "assets/common/click.wav\n"
                              "assets/common/hello.txt\n"
                              "assets/common/icon.png\n"
                              "assets/common/panel.prefab\n"
                              "assets/common/skin.mat\n"
                              "assets/common/star\n"
                              "assets/common/moon\n"
                              "}"});
    // The holder was added before the lookup failed; an asset of another type is missing too.
    EXPECT_EQ(Holders("common"), (Names{"A", "B"}));
    // The bundle does contain hello, but as a text asset, so asking for an audio clip of that name
    // fails like an unknown name. The size of two counts this error together with the one for sun.
    EXPECT_EQ(AssetBundleMgr::GetAsset<engine::AudioClip>("common", "hello", "A"), nullptr);
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(BundleManagerTest, ABundleFileThatDoesNotOpenIsHeldWithANullHandle) {
    fs::remove(bundles() / "solo");
    // The first getter throws, but the entry it made stays in the map with A as holder and an
    // empty handle. That entry is why B's call below gives null without trying the file again.
    EXPECT_THROW(AssetBundleMgr::GetAsset<TextAsset>("solo", "b", "A"),
                 engine::NullReferenceException);
    // The number of lines logged by the failed open is saved, not assumed, so the later comparison
    // only shows that B's getter added none.
    const std::size_t errors = Errors().size();
    EXPECT_GE(errors, 1u);  // the engine's line naming the file
    EXPECT_EQ(Holders("solo"), Names{"A"});

    // Later getters give null quietly until the requesters let go and a new open is tried.
    EXPECT_EQ(AssetBundleMgr::GetAsset<TextAsset>("solo", "b", "B"), nullptr);
    EXPECT_EQ(Errors().size(), errors);
    EXPECT_EQ(Holders("solo"), (Names{"A", "B"}));
    AssetBundleMgr::ReleaseRequester("A");
    AssetBundleMgr::ReleaseRequester("B");
    // A null result here means the entry itself is gone, not just its handle. An entry with an
    // empty handle is removed like any other once its holders have let go.
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("solo"), nullptr);
}

TEST_F(BundleManagerTest, BundleNamesOutsideTheBundleFolderAreRefused) {
    // Both names end in a bundle that the other tests open, but the parent step in them is
    // refused. The synchronous getter reports this by throwing, the background load by returning
    // null, and neither leaves a file open or an operation queued.
    EXPECT_THROW(AssetBundleMgr::GetAsset<TextAsset>("../bundles/extra", "a", "A"),
                 engine::NullReferenceException);
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundleSync("../bundles/solo", "A"), nullptr);
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
    EXPECT_EQ(OpenCount("extra") + OpenCount("solo"), 0);
}

TEST_F(BundleManagerTest,
       WithoutAManifestSynchronousLoadsFailAndBackgroundLoadsReadTheBundleAlone) {
    AssetBundleMgr::Reset();  // closes the manifest bundle too
    EXPECT_EQ(AssetBundleMgr::manifest(), nullptr);
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("extra", "A"), nullptr);
    EXPECT_EQ(Errors(), Names{kNoManifest});
    // LoadAssetBundle gives null without a manifest, while the getter built on it throws.
    EXPECT_THROW(AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "A"),
                 engine::NullReferenceException);
    EXPECT_THROW(AssetBundleMgr::GetDependcies("common"), engine::InvalidOperationException);
    // Unlike a file that fails to open, a load refused for want of a manifest leaves no entry, so
    // the same bundle can be loaded normally once Initialize has run.
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());

    // The refused synchronous calls above have logged errors too. Clearing them lets the next
    // check show that the background load logs the manifest message exactly once and still starts.
    log_->Clear();
    auto op = AssetBundleMgr::LoadAssetBundleSync("common", "A");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(Errors(), Names{kNoManifest});
    EXPECT_EQ(AssetBundleMgr::DownloadingBundles(), Names{"common"});  // no "base"

    // A manifest bundle that is missing raises to the caller and leaves the manifest unset.
    AssetBundleMgr::LoadABPath = (dir() / "nowhere").string();
    EXPECT_THROW(AssetBundleMgr::Initialize(), engine::IOException);
    EXPECT_EQ(AssetBundleMgr::manifest(), nullptr);
    // A failed Initialize does not block a later one: with the path put back, the second call sets
    // the manifest.
    AssetBundleMgr::LoadABPath = bundles().string();
    AssetBundleMgr::Initialize();
    EXPECT_NE(AssetBundleMgr::manifest(), nullptr);
}

TEST_F(BundleManagerTest, ABackgroundLoadRegistersTheBundleAndItsDependenciesForItsRequester) {
    auto op = AssetBundleMgr::LoadAssetBundleSync("ui/panel", "R");
    ASSERT_NE(op, nullptr);
    // One operation is queued for each bundle, dependencies first, so a request for the panel
    // counts as three operations in the checks below.
    EXPECT_EQ(AssetBundleMgr::DownloadingBundles(), (Names{"base", "common", "ui/panel"}));

    // A second request before the first has finished starts nothing.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundleSync("ui/panel", "S"), nullptr);
    EXPECT_EQ(AssetBundleMgr::InProgressOperations().size(), 3u);
    // The getter that never loads gives null and starts nothing.
    EXPECT_EQ(AssetBundleMgr::GetAssetAsync<TextAsset>("ui/panel", "title", "S"), nullptr);
    EXPECT_EQ(AssetBundleMgr::InProgressOperations().size(), 3u);
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());

    // An operation leaves the list when its bundle is registered, so an empty list means that all
    // three entries are in the map.
    ASSERT_TRUE(StepUntil([] { return AssetBundleMgr::InProgressOperations().empty(); }));
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->MoveNext());
    EXPECT_TRUE(AssetBundleMgr::DownloadingBundles().empty());
    // S is absent everywhere: neither its dropped second request nor its early GetAssetAsync left
    // a trace. It becomes a holder only with the call below, made once the bundle is loaded.
    for (const char* bundle : {"base", "common", "ui/panel"})
        EXPECT_EQ(Holders(bundle), Names{"R"}) << bundle;
    TextAsset* title = AssetBundleMgr::GetAssetAsync<TextAsset>("ui/panel", "title", "S");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "title");
    EXPECT_EQ(Holders("ui/panel"), (Names{"R", "S"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BundleManagerTest, OperationsFinishedByTheSameFrameRegisterInTheOrderTheyStarted) {
    // With the driver off, the reads still run to completion but nothing moves them into the map.
    // This lets all four finish before the manager handles any of them.
    driver->SetEnabled(false);
    std::vector<AssetBundleMgr::OperationPtr> ops;
    for (const char* bundle : {"solo", "scenes", "extra", "base"})
        ops.push_back(AssetBundleMgr::LoadAssetBundleSync(bundle, bundle));
    // The reads may finish in any order here. The single step after the driver is enabled again
    // registers all four, and the map must follow the order of the requests, not that of
    // completion.
    ASSERT_TRUE(StepUntil([&] {
        return std::all_of(ops.begin(), ops.end(), [](const auto& op) { return op->IsDone(); });
    }));
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());

    driver->SetEnabled(true);
    Step();
    EXPECT_EQ(MapOrder(), (Names{"solo", "scenes", "extra", "base"}));
    EXPECT_EQ(Holders("scenes"), Names{"scenes"});
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
}

TEST_F(BundleManagerTest, ASynchronousLoadFinishesTheBackgroundReadInFlightAndSharesIt) {
    auto op = AssetBundleMgr::LoadAssetBundleSync("common", "A");
    ASSERT_NE(op, nullptr);

    // The read for A is still under way. This call completes it on the spot, without a frame step,
    // and takes the same bundle instead of opening the file twice, which the engine's open count
    // of one confirms.
    engine::AssetBundle* common = AssetBundleMgr::LoadAssetBundle("common", "B");
    ASSERT_NE(common, nullptr);
    EXPECT_TRUE(op->IsDone());
    // Only B is listed so far, because A's background requests are entered by the per-frame step.
    // That is why the lists below read B, A although A asked first.
    EXPECT_EQ(Holders("common"), Names{"B"});
    EXPECT_EQ(Holders("base"), Names{"B"});
    EXPECT_EQ(OpenCount("common"), 1);

    // The finished operations open nothing more; their requester joins the entries.
    Step();
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
    EXPECT_TRUE(AssetBundleMgr::DownloadingBundles().empty());
    EXPECT_EQ(Holders("common"), (Names{"B", "A"}));
    EXPECT_EQ(Holders("base"), (Names{"B", "A"}));
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("common")->assetBundle.get(), common);
    EXPECT_EQ(OpenCount("common"), 1);
    EXPECT_EQ(OpenCount("base"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BundleManagerTest,
       ASharedReadWhoseSynchronousHolderLetGoRegistersNothingAndOpensAgainLater) {
    auto op = AssetBundleMgr::LoadAssetBundleSync("extra", "A");
    ASSERT_NE(AssetBundleMgr::LoadAssetBundle("extra", "B"), nullptr);
    // B is the sole holder at this point, since A's request has not been through a step. The
    // release therefore closes the bundle that A's operation shares.
    AssetBundleMgr::ReleaseRequester("B");
    EXPECT_EQ(OpenCount("extra"), 0);

    // The step drops A's finished operation without making an entry. A null entry, as a failed
    // read leaves, would make the GetAsset below return null instead of opening the file again.
    Step();
    EXPECT_TRUE(AssetBundleMgr::InProgressOperations().empty());
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("extra"), nullptr);
    TextAsset* text = AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "A");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Holders("extra"), Names{"A"});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BundleManagerTest, ResetReleasesEveryHolderClosesEveryBundleAndLetsALoadInFlightFinish) {
    const engine::Ref<TextAsset> hello =
        AssetBundleMgr::GetAsset<TextAsset>("common", "hello", "A");
    AssetBundleMgr::GetAsset<TextAsset>("common", "hello", "B");
    AssetBundleMgr::GetAsset<TextAsset>("ui/panel", "title", "A");
    AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "B");
    // A bundle opened outside the manager goes too.
    ASSERT_NE(engine::AssetBundle::LoadFromFile(bundles() / "solo"), nullptr);
    // This read is started but not stepped, so it is still in progress when Reset runs.
    auto inFlight = AssetBundleMgr::LoadAssetBundleSync("scenes", "C");
    ASSERT_NE(inFlight, nullptr);
    ASSERT_TRUE(hello);

    // Reset empties the map and closes the open bundles, the manifest's included, but keeps the
    // operation list. The scenes bundle therefore arrives afterwards and is registered for C even
    // though no manifest is set.
    AssetBundleMgr::Reset();
    EXPECT_TRUE(AssetBundleMgr::LoadedAssetBundles().empty());
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_FALSE(hello);
    EXPECT_EQ(AssetBundleMgr::manifest(), nullptr);
    EXPECT_EQ(AssetBundleMgr::InProgressOperations().size(), 1u);
    EXPECT_EQ(AssetBundleMgr::DownloadingBundles(), Names{"scenes"});

    ASSERT_TRUE(StepUntil([] { return AssetBundleMgr::InProgressOperations().empty(); }));
    EXPECT_EQ(MapOrder(), Names{"scenes"});
    EXPECT_EQ(Holders("scenes"), Names{"C"});
    EXPECT_TRUE(AssetBundleMgr::GetLoadedAssetBundle("scenes")->assetBundle);

    // Loads need the manifest again.
    EXPECT_EQ(AssetBundleMgr::LoadAssetBundle("extra", "A"), nullptr);
    // The manifest message is the only error of the whole test, so the Reset and the late arrival
    // of the scenes bundle logged nothing.
    EXPECT_EQ(Errors(), Names{kNoManifest});
    AssetBundleMgr::Initialize();
    EXPECT_NE(AssetBundleMgr::LoadAssetBundle("extra", "A"), nullptr);
}

TEST_F(BundleManagerTest, AFailedBackgroundReadRegistersANullHandle) {
    fs::remove(bundles() / "solo");
    auto op = AssetBundleMgr::LoadAssetBundleSync("solo", "A");
    ASSERT_TRUE(StepUntil([] { return AssetBundleMgr::InProgressOperations().empty(); }));
    // The two checks differ: the entry exists, while the handle inside it is empty. This is the
    // same state a failed synchronous open leaves, so the getter below gives null and still adds B
    // as a holder.
    ASSERT_NE(AssetBundleMgr::GetLoadedAssetBundle("solo"), nullptr);
    EXPECT_FALSE(AssetBundleMgr::GetLoadedAssetBundle("solo")->assetBundle);
    EXPECT_EQ(AssetBundleMgr::GetAsset<TextAsset>("solo", "b", "B"), nullptr);
    EXPECT_EQ(Holders("solo"), (Names{"A", "B"}));
}

TEST_F(BundleManagerTest, TheMonitorRebuildsItsFieldsFromTheLiveMap) {
    AssetBundleMgr::GetAsset<TextAsset>("common", "hello", "A");
    AssetBundleMgr::GetAsset<TextAsset>("common", "hello", "B");
    AssetBundleMgr::GetAsset<TextAsset>("extra", "a", "B");
    auto* monitor = engine::GameObject::Create("Monitor")->AddComponent<AssetBundleMgrMonitor>();
    monitor->Statistics();

    // Two bundles were asked for, but common brings in base, hence three rows. A's call opened
    // base and common, so A holds both. B found common loaded and was added to that alone, then
    // opened extra, which gives the two groups expected in dict.
    ASSERT_EQ(monitor->list.size(), 3u);
    EXPECT_EQ(monitor->list[0].abName, "base");
    EXPECT_EQ(monitor->list[1].abName, "common");
    EXPECT_EQ(*monitor->list[1].holderNames, (Names{"A", "B"}));
    const std::vector<std::pair<std::string, Names>> dict = {{"A", {"base", "common"}},
                                                             {"B", {"common", "extra"}}};
    EXPECT_EQ(monitor->dict, dict);
    // The reflection list carries the same grouping as dict, one item per holder in the same
    // order.
    ASSERT_EQ(monitor->reflectionList.size(), 2u);
    EXPECT_EQ(monitor->reflectionList[1].holderName, "B");
    EXPECT_EQ(monitor->reflectionList[1].abNames, (Names{"common", "extra"}));

    // The holder lists are the manager's own, so they follow without a rebuild.
    AssetBundleMgr::GetAsset<TextAsset>("common", "hello", "C");
    EXPECT_EQ(*monitor->list[1].holderNames, (Names{"A", "B", "C"}));

    // Only the two lists are captured as fields; dict is not, so its content is visible there only
    // through the reflection list.
    const auto fields = engine::CaptureFields(*monitor);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].first, "list");
    EXPECT_EQ(fields[1].first, "reflectionList");

    AssetBundleMgr::ReleaseRequester("A");
    AssetBundleMgr::ReleaseRequester("B");
    AssetBundleMgr::ReleaseRequester("C");
    // Rebuilding from an empty map must clear all three fields, which shows that Statistics
    // replaces the former rows and does not append to them.
    monitor->Statistics();
    EXPECT_TRUE(monitor->list.empty());
    EXPECT_TRUE(monitor->dict.empty());
    EXPECT_TRUE(monitor->reflectionList.empty());
}

}  // namespace
}  // namespace resources_test
