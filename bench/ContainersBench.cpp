// The containers against the plain way, for the per-frame work they are made for:
//   - a score label rebuilt every frame from one of 50 values: BetterStringBuilder's stored
//     strings against a new std::string each time (std::to_string and concatenation);
//   - taking and returning a 256-byte object: ObjPool against make_unique;
//   - a one-shot callback: a pooled action against a new shared std::function.

#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "common/BetterDelegate.h"
#include "common/BetterStringBuilder.h"
#include "common/ObjPool.h"

namespace {

using namespace CustomDataStruct;

void ScoreLabelReused(benchmark::State& state) {
    BetterStringBuilder sb(32, 64, BetterStringBuilderBufferType::LocalOnly);
    int frame = 0;
    for (auto _ : state) {
        sb.Clear().Append("Score: ").Append(1000 + frame++ % 50).Append(" coins");
        benchmark::DoNotOptimize(sb.ToString());
    }
}
BENCHMARK(ScoreLabelReused);

void ScoreLabelFresh(benchmark::State& state) {
    int frame = 0;
    for (auto _ : state) {
        auto text = std::make_shared<const std::string>(
            "Score: " + std::to_string(1000 + frame++ % 50) + " coins");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(ScoreLabelFresh);

struct Particle {
    std::array<float, 64> data{};
};

void ObjectPooled(benchmark::State& state) {
    for (auto _ : state) {
        auto particle = ObjPool<Particle>::Get();
        benchmark::DoNotOptimize(particle.get());
        ObjPool<Particle>::Release(std::move(particle));
    }
}
BENCHMARK(ObjectPooled);

void ObjectAllocated(benchmark::State& state) {
    for (auto _ : state) {
        auto particle = std::make_unique<Particle>();
        benchmark::DoNotOptimize(particle.get());
    }
}
BENCHMARK(ObjectAllocated);

void ActionPooled(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state) {
        BetterDelegate::GetAction(DelegateCallback<int>([&sum](int n) { sum += n; }), 1)->Invoke();
    }
    benchmark::DoNotOptimize(sum);
    BetterDelegate::Cleanup();
}
BENCHMARK(ActionPooled);

void ActionAllocated(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state) {
        auto action = std::make_shared<std::function<void()>>([&sum] { sum += 1; });
        (*action)();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(ActionAllocated);

}  // namespace

BENCHMARK_MAIN();
