#pragma once

// Audio clips: a sound's layout and length, and the encoded file it plays from. Clips read
// from RIFF WAVE files (PCM or float) and Ogg Vorbis files keep the file's bytes as the bundle
// held them; the audio layer decodes them when a clip is first played (engine/audio). Clips
// made by code hold float samples that SetData fills.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

    // Writes interleaved samples (-1..1) into a clip made by code, from sample frame
    // `offsetSamples` on; what does not fit is cut off. False (nothing written) for a clip read
    // from a file or an offset outside the clip.
    bool SetData(std::span<const float> data, int offsetSamples);

    // The clip as an encoded file (WAV or Ogg Vorbis): the file it was read from, or, for a
    // clip made by code, its samples as a 16-bit WAV image. Empty once the clip is destroyed.
    std::shared_ptr<const std::string> EncodedFile() const;

    // A slot where the audio layer keeps the clip's decoded form; dropped with the clip.
    const std::shared_ptr<void>& playbackData() const { return playbackData_; }
    void SetPlaybackData(std::shared_ptr<void> data) const { playbackData_ = std::move(data); }

protected:
    void ReleaseData() override;

private:
    int samples_;
    int channels_;
    int frequency_;
    std::shared_ptr<const std::string> file_;  // read from a file
    std::vector<float> pcm_;                   // made by code: interleaved samples
    mutable std::shared_ptr<const std::string> pcmFile_;
    mutable std::shared_ptr<void> playbackData_;
};

}  // namespace engine
