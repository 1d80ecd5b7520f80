// The cost of the frame loop per component per frame, for 10,000 scene objects whose
// components all have an Update, and for 10,000 whose components have no per-frame hook.

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

constexpr int kObjects = 10'000;

struct Ticking : engine::Component {
    int frames = 0;
    void Update() override { benchmark::DoNotOptimize(++frames); }
};

struct Idle : engine::Component {
    int value = 0;
};

template <class C>
void RunFrames(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < kObjects; ++i)
        engine::GameObject::Create("o")->AddComponent<C>();
    engine.Step(1.0 / 60.0);  // components start in the first frame
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
    // Seconds per component per frame, shown in ns.
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWithUpdates(benchmark::State& state) {
    RunFrames<Ticking>(state);
}
void BM_FrameWithoutHooks(benchmark::State& state) {
    RunFrames<Idle>(state);
}

// The fixed part of a frame, with nothing in the scene: what the no-hook case is measured
// against.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine engine;
    for (auto _ : state)
        engine.Step(1.0 / 60.0);
}

BENCHMARK(BM_FrameWithUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutHooks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
