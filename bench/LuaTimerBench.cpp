// The scripts' timer wheel against a binary-heap timer (std::priority_queue with cancellation
// by a live map, the usual way to cancel in a heap), at 1,000 and 1,000,000 pending timers:
//   - Add + Delete of one timer while the others wait;
//   - a tick that fires nothing (one 20 ms unit), which should cost the same at both sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

#include "scripting/LuaTimer.h"

namespace {

using Brivok::timing::TimerWheel;

bool Handler(std::int32_t) {
    return false;
}

// Far enough never to fall due while a benchmark runs.
std::vector<std::int32_t> FarDelays(std::int64_t count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> delay(1 << 30, (1 << 30) + (1 << 29));
    std::vector<std::int32_t> delays(static_cast<std::size_t>(count));
    for (auto& d : delays)
        d = delay(random);
    return delays;
}

class HeapTimer {
public:
    std::int32_t Add(std::int32_t delay, std::function<bool(std::int32_t)> handler) {
        const std::int32_t sn = ++nextSn_;
        live_.emplace(sn, std::move(handler));
        heap_.push({now_ + delay, sn});
        return sn;
    }
    void Delete(std::int32_t sn) { live_.erase(sn); }
    void Tick(std::int32_t ms) {
        now_ += ms;
        while (!heap_.empty() && heap_.top().deadline <= now_) {
            const Entry due = heap_.top();
            heap_.pop();
            const auto found = live_.find(due.sn);
            if (found == live_.end()) continue;
            auto handler = std::move(found->second);
            live_.erase(found);
            handler(due.sn);
        }
    }
    void Reserve(std::size_t n) { live_.reserve(n); }

private:
    struct Entry {
        std::int64_t deadline;
        std::int32_t sn;
        bool operator<(const Entry& other) const { return deadline > other.deadline; }
    };
    std::priority_queue<Entry> heap_;
    std::unordered_map<std::int32_t, std::function<bool(std::int32_t)>> live_;
    std::int64_t now_ = 0;
    std::int32_t nextSn_ = 0;
};

void BM_Wheel_AddDelete(benchmark::State& state) {
    TimerWheel wheel;
    for (std::int32_t d : FarDelays(state.range(0)))
        wheel.Add(d, 0, &Handler);
    std::int32_t delay = 1 << 30;
    for (auto _ : state) {
        const std::int32_t sn = wheel.Add(delay, 0, &Handler);
        wheel.Delete(sn);
        delay = delay == (1 << 30) + 1000 ? 1 << 30 : delay + 1;
    }
}

void BM_Heap_AddDelete(benchmark::State& state) {
    HeapTimer heap;
    heap.Reserve(static_cast<std::size_t>(state.range(0)) + 16);
    for (std::int32_t d : FarDelays(state.range(0)))
        heap.Add(d, &Handler);
    std::int32_t delay = 1 << 30;
    for (auto _ : state) {
        const std::int32_t sn = heap.Add(delay, &Handler);
        heap.Delete(sn);
        delay = delay == (1 << 30) + 1000 ? 1 << 30 : delay + 1;
    }
}

void BM_Wheel_IdleTick(benchmark::State& state) {
    TimerWheel wheel;
    for (std::int32_t d : FarDelays(state.range(0)))
        wheel.Add(d, 0, &Handler);
    for (auto _ : state)
        wheel.tick(0.02f);
}

void BM_Heap_IdleTick(benchmark::State& state) {
    HeapTimer heap;
    for (std::int32_t d : FarDelays(state.range(0)))
        heap.Add(d, &Handler);
    for (auto _ : state)
        heap.Tick(20);
}

BENCHMARK(BM_Wheel_AddDelete)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_Heap_AddDelete)->Arg(1'000)->Arg(1'000'000);
// 10 million ticks are 2.3 days of wheel time: the pending timers (12 days and more away)
// neither fire nor leave wheel 3 meanwhile, so every tick measured fires nothing.
BENCHMARK(BM_Wheel_IdleTick)->Arg(1'000)->Arg(1'000'000)->Iterations(10'000'000);
BENCHMARK(BM_Heap_IdleTick)->Arg(1'000)->Arg(1'000'000)->Iterations(10'000'000);

}  // namespace

BENCHMARK_MAIN();
