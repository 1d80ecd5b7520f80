// The resources layer over real bundles built by the content tool:
//   - a cache hit of GetSpriteSync (it must not allocate: a counting operator new checks),
//     with the hit entry first in a cache of 1 and last in a cache of 100 entries;
//   - GetAsset on a loaded bundle of 1,000 assets, for the first, middle and last asset, next
//     to the engine's own lookup in that bundle as the baseline;
//   - opening a bundle with 10 dependencies and releasing it again (11 files each time).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "content/ContentBuilder.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"

// ---- allocation counting: every plain operator new of this thread ------------------------

namespace {

using asset_files::Png;
thread_local std::uint64_t t_allocations = 0;
}  // namespace

// Out of line, so that the compiler does not pair malloc and free across inlined calls.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;
using Brivok::AssetBundleMgr;
using Brivok::ResourcesManager;

constexpr int kBigAssets = 1000;
constexpr int kDependencies = 10;

std::string BigAssetName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%04d", i);
    return name;
}

// The bundles, built once into a temporary folder.
class Content {
public:
    Content() {
        Put("icons/atlas.png", Png(64, 64));
        Put("icons/atlas.atlas", R"({"texture": "atlas.png", "sprites": [
            {"name": "star", "rect": [0, 0, 32, 32]}]})");
        for (int i = 0; i < kBigAssets; ++i)
            Put("big/" + BigAssetName(i) + ".txt", "text " + std::to_string(i));
        std::string bundles = R"({"name": "icons", "files": ["icons"]},
                                 {"name": "big", "files": ["big"]},
                                 {"name": "top", "files": ["top"]})";
        std::string textures;
        for (int i = 0; i < kDependencies; ++i) {
            const std::string dep = std::string("d").append(std::to_string(i));
            Put(dep + "/p.png", Png(2, 2));
            bundles += R"(, {"name": ")" + dep + R"(", "files": [")" + dep + R"("]})";
            if (i) textures += ", ";
            textures +=
                "\"t" + std::to_string(i) + "\": {\"bundle\": \"" + dep + "\", \"asset\": \"p\"}";
        }
        Put("top/link.mat", "{\"textures\": {" + textures + "}}");
        Put("build.json", R"({"version": "1.0.0", "bundles": [)" + bundles + "]}");
        brivok::content::BuildOptions options;
        options.source = root_ / "src";
        options.output = root_ / "bundles";
        brivok::content::BuildContent(options);
    }
    std::string bundles() const { return (root_ / "bundles").string(); }

private:
    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path path = root_ / "src" / relative;
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    }
    testing_support::TempDir root_;
};

const Content* g_content = nullptr;

struct Driver : engine::Component {
    void Update() override { AssetBundleMgr::Update(); }
};

// An engine with the bundle manager over the content; the manager forgets it all afterwards.
class Session {
public:
    Session() {
        AssetBundleMgr::LoadABPath = g_content->bundles();
        AssetBundleMgr::Initialize();
        engine::GameObject::Create("Driver")->AddComponent<Driver>();
    }
    ~Session() {
        engine_.Shutdown();
        AssetBundleMgr::Shutdown();
    }
    engine::Engine& engine() { return engine_; }

private:
    engine::Engine engine_;
};

void BM_GetSpriteSyncCacheHit(benchmark::State& state) {
    Session session;
    ResourcesManager& manager = ResourcesManager::Instance();
    // The real way into the cache: a background load that ends in a cached sprite.
    int delivered = 0;
    manager.GetSpriteAsync(
        "icons", "star", [&](engine::Sprite*, std::string_view) { ++delivered; }, "holder");
    // The bundle is read on a worker thread: step frames until it arrives, under a bound of
    // real time rather than of frames (frames are far quicker than a loaded machine's read).
    testing_support::StepUntil(session.engine(), [&] { return delivered != 0; });
    if (delivered == 0 || manager.list.size() != 1) {
        state.SkipWithError("the sprite never reached the cache");
        return;
    }
    // Entries of other assets ahead of the hit one, for the larger cache.
    Brivok::ResCatch hit = manager.list.front();
    manager.list.clear();
    for (std::int64_t i = 1; i < state.range(0); ++i)
        manager.AddCatch("icons", "other" + std::to_string(i), "holder", hit.res.get());
    manager.list.push_back(hit);

    std::uint64_t hits = 0;
    const Brivok::SpriteCallback callback = [&hits](engine::Sprite* sprite, std::string_view) {
        hits += sprite != nullptr;
    };
    const std::uint64_t before = t_allocations;
    for (auto _ : state)
        manager.GetSpriteSync("icons", "star", callback, "holder");
    const std::uint64_t allocations = t_allocations - before;
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (hits != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a call missed the cache");
    if (allocations != 0) state.SkipWithError("a cache hit allocated");
}

void BM_GetAssetInALoaded1000AssetBundle(benchmark::State& state) {
    Session session;
    const std::string name = BigAssetName(static_cast<int>(state.range(0)));
    if (!AssetBundleMgr::GetAsset<engine::TextAsset>("big", name, "holder")) {
        state.SkipWithError("no such asset");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AssetBundleMgr::GetAsset<engine::TextAsset>("big", name, "holder"));
}

// The same lookup straight from the engine's bundle: what GetAsset adds is the difference.
void BM_EngineLoadAssetBaseline(benchmark::State& state) {
    Session session;
    engine::AssetBundle* big = AssetBundleMgr::LoadAssetBundle("big", "holder");
    const std::string name = BigAssetName(static_cast<int>(state.range(0)));
    if (!big || !big->LoadAsset<engine::TextAsset>(name)) {
        state.SkipWithError("no such asset");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(big->LoadAsset<engine::TextAsset>(name));
}

void BM_OpenAndReleaseABundleWith10Dependencies(benchmark::State& state) {
    Session session;
    if (AssetBundleMgr::GetDependcies("top").size() != kDependencies) {
        state.SkipWithError("the bundle lacks its dependencies");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssetBundleMgr::LoadAssetBundle("top", "holder"));
        AssetBundleMgr::ReleaseRequester("holder");
    }
    if (!AssetBundleMgr::LoadedAssetBundles().empty()) state.SkipWithError("bundles were left");
}

BENCHMARK(BM_GetSpriteSyncCacheHit)->Arg(1)->Arg(100)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetAssetInALoaded1000AssetBundle)
    ->Arg(0)
    ->Arg(kBigAssets / 2)
    ->Arg(kBigAssets - 1)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EngineLoadAssetBaseline)
    ->Arg(0)
    ->Arg(kBigAssets / 2)
    ->Arg(kBigAssets - 1)
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_OpenAndReleaseABundleWith10Dependencies)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Content content;
    g_content = &content;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
