#pragma once

// Reading what the mixer wrote through the WAV device: levels per window and where sound
// starts and ends. Tests compare levels and lengths with tolerances, never exact samples:
// when a sound starts depends on where the audio thread stood.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"

namespace testing_support {

struct MixedAudio {
    int frequency = 0;
    std::vector<float> left;  // the left channel, -1..1
    double seconds() const { return frequency ? static_cast<double>(left.size()) / frequency : 0; }
};

// The 16-bit stereo WAV file the WAV device finished; empty when it is not one.
inline MixedAudio ReadMix(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MixedAudio mix;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return mix;
    auto u32 = [&b](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    };
    mix.frequency = static_cast<int>(u32(24));
    const std::size_t data = std::min<std::size_t>(u32(40), b.size() - 44);
    for (std::size_t at = 44; at + 4 <= 44 + data; at += 4) {
        const auto raw = static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) |
                                                   static_cast<unsigned char>(b[at + 1]) << 8);
        mix.left.push_back(static_cast<float>(raw) / 32768.0f);
    }
    return mix;
}

// Root-mean-square level of each window of `windowSeconds`.
inline std::vector<float> WindowLevels(const MixedAudio& mix, double windowSeconds = 0.01) {
    const auto window = static_cast<std::size_t>(std::max(1.0, windowSeconds * mix.frequency));
    std::vector<float> levels;
    for (std::size_t at = 0; at + window <= mix.left.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(mix.left[i]) * mix.left[i];
        levels.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(window))));
    }
    return levels;
}

// Seconds during which the level is above `threshold`, counted in windows.
inline double SoundingSeconds(const MixedAudio& mix, float threshold = 0.02f,
                              double windowSeconds = 0.01) {
    const std::vector<float> levels = WindowLevels(mix, windowSeconds);
    return static_cast<double>(std::count_if(levels.begin(), levels.end(),
                                             [threshold](float l) { return l > threshold; })) *
           windowSeconds;
}

// The median level of the windows above `threshold` (0 when none): the steady level of a
// sound, whatever its partial first and last windows hold.
inline float SoundingLevel(const MixedAudio& mix, float threshold = 0.02f) {
    std::vector<float> levels = WindowLevels(mix);
    std::erase_if(levels, [threshold](float l) { return l <= threshold; });
    if (levels.empty()) return 0.0f;
    std::nth_element(levels.begin(),
                     levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

// A mono clip made by code holding a constant `level` for `seconds`: its level in the mix is
// exactly its volume times `level`, wherever the mixer starts it.
inline engine::AudioClip* LevelClip(const std::string& name, double seconds, float level,
                                    int frequency = 44100) {
    const int frames = static_cast<int>(seconds * frequency);
    engine::AudioClip* clip = engine::AudioClip::Create(name, frames, 1, frequency);
    clip->SetData(std::vector<float>(static_cast<std::size_t>(frames), level), 0);
    return clip;
}

}  // namespace testing_support
