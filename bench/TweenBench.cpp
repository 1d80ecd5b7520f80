// The tween step's cost: 10,000 position tweens running (per tween per frame), and a frame
// after 10,000 tweens have finished against a frame that never had any.

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr int kTweens = 10'000;
constexpr double kFrame = 1.0 / 60.0;

void MakeMoves(float duration) {
    for (int i = 0; i < kTweens; ++i) {
        auto* object = engine::GameObject::Create("coin");
        engine::Tweens::Move(object->transform(), {static_cast<float>(i), 5, 0}, duration);
    }
}

// The tween step alone, as the frame loop runs it.
void BM_RunningPositionTweens(benchmark::State& state) {
    engine::Engine engine;
    MakeMoves(1e6f);  // they run for the whole measurement
    engine.Step(kFrame);
    engine::TweenManager& tweens = engine::TweenManager::Current();
    for (auto _ : state)
        tweens.Step();
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["running"] = static_cast<double>(tweens.activeCount());
}

// Whole frames after every tween has finished, and whole frames of an engine that has made
// none (objects alike): the two should cost the same.
void BM_FrameAfterFinishedTweens(benchmark::State& state) {
    engine::Engine engine;
    MakeMoves(0.1f);
    engine.Step(kFrame, 10);
    for (auto _ : state)
        engine.Step(kFrame);
    state.counters["running"] = static_cast<double>(engine::Tweens::ActiveCount());
}

void BM_FrameWithoutTweens(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < kTweens; ++i)
        engine::GameObject::Create("coin");
    engine::TweenManager::Current();  // the step is hooked in, with nothing to do
    engine.Step(kFrame, 10);
    for (auto _ : state)
        engine.Step(kFrame);
}

}  // namespace

BENCHMARK(BM_RunningPositionTweens);
BENCHMARK(BM_FrameAfterFinishedTweens);
BENCHMARK(BM_FrameWithoutTweens);
BENCHMARK_MAIN();
