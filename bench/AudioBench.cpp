// What the mixer costs: processor time per second of mixed audio, with 32 sources playing at
// once, against the same device with nothing playing (SDL's audio thread pacing itself). The
// device is the none device, which mixes at the real pace like a sound card; each iteration
// lets one second of audio go through, so a run takes a few seconds.
//
//   cpu_per_audio_second   processor seconds per second of audio, as a share of one core
//                          (0.02 = 2 %), for the whole process (the main thread only waits)

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A stereo clip of two seconds: a tone per source, so no two sources mix the same samples.
engine::AudioClip* ToneClip(int index) {
    constexpr int kRate = 44100;
    constexpr int kFrames = 2 * kRate;
    engine::AudioClip* clip = engine::AudioClip::Create("tone", kFrames, 2, kRate);
    std::vector<float> samples(static_cast<std::size_t>(kFrames) * 2);
    const double hz = 220.0 + 20.0 * index;
    for (int i = 0; i < kFrames; ++i) {
        const auto value = static_cast<float>(0.02 * std::sin(2 * M_PI * hz * i / kRate));
        samples[static_cast<std::size_t>(2 * i)] = value;
        samples[static_cast<std::size_t>(2 * i + 1)] = value;
    }
    clip->SetData(samples, 0);
    return clip;
}

void MixOneSecondPerIteration(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    engine::Engine engine;
    engine::AudioDeviceSettings settings;
    settings.kind = engine::AudioDeviceKind::None;
    engine::ScopedAudioOutput output(settings);
    std::vector<engine::AudioSource*> playing;
    for (int i = 0; i < sources; ++i) {
        auto* source = engine::GameObject::Create("s")->AddComponent<engine::AudioSource>();
        source->SetClip(ToneClip(i));
        source->SetLoop(true);
        source->Play();
        playing.push_back(source);
    }
    const auto frequency = static_cast<std::uint64_t>(engine::AudioOutput::frequency());
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        const std::uint64_t startFrames = engine::AudioOutput::framesMixed();
        const double startCpu = ProcessCpuSeconds();
        while (engine::AudioOutput::framesMixed() - startFrames < frequency) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        cpu += ProcessCpuSeconds() - startCpu;
        audio += static_cast<double>(engine::AudioOutput::framesMixed() - startFrames) /
                 static_cast<double>(frequency);
    }
    for (engine::AudioSource* source : playing) {
        if (!source->isPlaying()) state.SkipWithError("a source stopped playing");
    }
    state.counters["cpu_per_audio_second"] = cpu / audio;
}

BENCHMARK(MixOneSecondPerIteration)
    ->Arg(0)
    ->Arg(32)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
