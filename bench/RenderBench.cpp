// The renderer on the loading screen of the sample content at 1080x1920, headless:
//   - a frame in which the bar moves (the whole screen is drawn again);
//   - a frame in which nothing changed (the scene is walked and the drawing skipped);
//   - as the baseline, an empty screen drawn again (clearing the surface: the floor of any
//     frame that draws).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "launch/GameLaunch.h"
#include "launch/UIInitLoading.h"

namespace {

namespace fs = std::filesystem;

// An engine showing the loading screen during a download, and a renderer.
struct Scene {
    Scene() : engine(testing_support::SettingsUnder(dir.path())) {
        Brivok::RegisterLaunchComponents();
        brivok::content::BuildOptions options;
        options.source = fs::path(BRIVOK_SOURCE_DIR) / "content";
        options.output = dir / "data";
        options.version = "1.0.0";
        brivok::content::BuildContent(options);
        engine::Screen::SetResolution(1080, 1920);
        engine::GameObject* canvas = engine::GameObject::CreateUI("UIRoot");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {1080, 1920};
        engine::AssetBundle* bundle =
            engine::AssetBundle::LoadFromFile(dir / "data" / "uiinitloading");
        engine::GameObject* object =
            engine::Instantiate(bundle->LoadAsset<engine::GameObject>("uiinitloading"));
        object->transform()->SetParent(canvas->transform(), false);
        screen = object->GetComponent<Brivok::UIInitLoading>();
        bundle->Unload(false);
        testing_support::StepUntil(engine,
                                   [&] { return screen->logo->gameObject()->activeSelf(); });
        screen->UpdateProgress(std::uint64_t{786432}, std::uint64_t{3145728});
        engine.Step(1.0 / 60);
    }

    testing_support::TempDir dir;
    engine::ScopedLogCapture log;
    engine::Engine engine;
    Brivok::UIInitLoading* screen = nullptr;
    engine::Renderer renderer;
};

void BM_LoadingScreenChangedFrame(benchmark::State& state) {
    Scene scene;
    std::uint64_t bytes = 786432;
    for (auto _ : state) {
        bytes = bytes % 3145728 + 4096;
        scene.screen->UpdateProgress(bytes, std::uint64_t{3145728});
        if (!scene.renderer.Render()) state.SkipWithError("the frame was not drawn");
    }
    state.counters["drawn"] = static_cast<double>(scene.renderer.drawnFrames());
}
BENCHMARK(BM_LoadingScreenChangedFrame)->Unit(benchmark::kMillisecond);

void BM_LoadingScreenUnchangedFrame(benchmark::State& state) {
    Scene scene;
    scene.renderer.Render();
    for (auto _ : state) {
        if (scene.renderer.Render()) state.SkipWithError("an unchanged frame was drawn");
    }
    state.counters["drawn"] = static_cast<double>(scene.renderer.drawnFrames());
}
BENCHMARK(BM_LoadingScreenUnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyScreenBaseline(benchmark::State& state) {
    testing_support::TempDir dir;
    engine::ScopedLogCapture log;
    engine::Engine engine(testing_support::SettingsUnder(dir.path()));
    engine::Screen::SetResolution(1080, 1920);
    engine::Renderer renderer;
    for (auto _ : state) {
        renderer.Invalidate();
        renderer.Render();
    }
}
BENCHMARK(BM_EmptyScreenBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
