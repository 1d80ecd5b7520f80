#pragma once

// Audio clips: what a player needs to know of a sound (headless: no samples are decoded).
// Read from RIFF WAVE files (PCM or float) and Ogg Vorbis files.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip final : public Asset {
public:
    AudioClip(std::string name, int lengthSamples, int channels, int frequency);
    // A clip made by code, held by the engine. Throws ArgumentException unless channels and
    // frequency are positive and the length is not negative.
    static AudioClip* Create(std::string name, int lengthSamples, int channels, int frequency);
    // Reads a WAV or Ogg Vorbis file's header (and, for Ogg, its last page for the length).
    // Throws FormatException naming `source` for anything else or a broken header.
    static std::unique_ptr<AudioClip> FromFile(std::string name, std::string_view bytes,
                                               std::string_view source);

    // Seconds.
    float length() const;
    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }

private:
    int samples_;
    int channels_;
    int frequency_;
};

}  // namespace engine
