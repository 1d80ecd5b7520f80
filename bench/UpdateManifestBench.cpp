// Parsing and comparing a 100,000-row versions.csv, beside a raw line scan of the same bytes
// (memchr over the buffer), the limit any parser of the format works against. BM_Diff is a
// repeated comparison (the maps are built by the first one); BM_ParseAndDiff is a whole check.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/FileTool.h"
#include "update/Csv.h"
#include "update/VersionInfo.h"

namespace {

constexpr int kRows = 100000;

std::string Manifest(const std::string& version, int changedEvery) {
    std::vector<Brivok::Csv::Record> records{{version}};
    for (int i = 0; i < kRows; ++i) {
        const std::string path = (i % 4 ? "luabytes/lobby/module" : "bundle") + std::to_string(i);
        const bool changed = changedEvery > 0 && i % changedEvery == 0;
        records.push_back({path, Brivok::FileTool::GetMD5Hash(path + (changed ? "new" : "old")),
                           std::to_string(1000 + i), "1.0.0"});
    }
    return Brivok::Csv::Write(records);
}

const std::string& LocalText() {
    static const std::string text = Manifest("1.0.0", 0);
    return text;
}
const std::string& RemoteText() {
    static const std::string text = Manifest("1.0.1", 10);  // 10 % of the rows changed
    return text;
}

void BM_ParseManifest(benchmark::State& state) {
    const std::string& text = RemoteText();
    for (auto _ : state) {
        auto manifest = Brivok::VersionInfo::Parse(text, false);
        benchmark::DoNotOptimize(manifest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseManifest)->Unit(benchmark::kMillisecond);

void BM_RawLineScan(benchmark::State& state) {
    const std::string& text = RemoteText();
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* at = text.data();
        const char* end = at + text.size();
        while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(found) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RawLineScan)->Unit(benchmark::kMillisecond);

void BM_Diff(benchmark::State& state) {
    auto local = Brivok::VersionInfo::Parse(LocalText(), true);
    auto remote = Brivok::VersionInfo::Parse(RemoteText(), false);
    std::size_t queued = 0;
    for (auto _ : state) {
        std::uint64_t size = 0;
        auto queue = local->Diff(*remote, false, size);
        queued = queue ? queue->size() : 0;
        benchmark::DoNotOptimize(queue);
    }
    state.counters["queued"] = static_cast<double>(queued);
}
BENCHMARK(BM_Diff)->Unit(benchmark::kMillisecond);

// Building the path map of a parsed manifest.
void BM_BuildMap(benchmark::State& state) {
    auto remote = Brivok::VersionInfo::Parse(RemoteText(), false);
    for (auto _ : state) {
        remote->CreateDict();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildMap)->Unit(benchmark::kMillisecond);

// What a check does: the remote manifest parsed, both path maps built, the comparison made.
void BM_ParseAndDiff(benchmark::State& state) {
    auto local = Brivok::VersionInfo::Parse(LocalText(), true);
    std::size_t queued = 0;
    for (auto _ : state) {
        local->CreateDict();
        auto remote = Brivok::VersionInfo::Parse(RemoteText(), false);
        std::uint64_t size = 0;
        auto queue = local->Diff(*remote, false, size);
        queued = queue ? queue->size() : 0;
        benchmark::DoNotOptimize(queue);
    }
    state.counters["queued"] = static_cast<double>(queued);
}
BENCHMARK(BM_ParseAndDiff)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
