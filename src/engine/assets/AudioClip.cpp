/*
 * Holds audio either as an encoded WAV or Ogg Vorbis file or as float samples that code fills in.
 * FromFile reads just enough of the file to learn its length, channels and rate, and keeps the
 * bytes undecoded; Create starts a silent clip for SetData to write. EncodedFile gives both kinds
 * one form, encoding float samples as a 16-bit WAV on demand and caching it until SetData or
 * ReleaseData drops it. Lengths and offsets count samples per channel, while the float buffer
 * interleaves the channels.
 */
#include "engine/assets/AudioClip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Exceptions.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-value"
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// Reads little-endian: bytes 44 AC 00 00 (hex) give 44100. The step through unsigned char keeps
// bytes above 7F from being sign-extended. There is no bounds check, so callers make sure that at
// + 3 is inside the data.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// Marked noreturn so that the readers can end in a call to it without returning a Header.
[[noreturn]] void Bad(std::string_view source, const std::string& problem) {
    throw FormatException(std::string(source) + ": " + problem);
}

// samples counts per channel and is 64 bits wide; FromFile clamps it to int.
struct Header {
    std::uint64_t samples = 0;
    int channels = 0;
    int frequency = 0;
};

// RIFF WAVE: a "fmt " chunk with the layout, a "data" chunk with the samples; chunks are
// padded to even lengths, and other chunks may come between.
Header ReadWave(std::string_view b, std::string_view source) {
    // Skips "RIFF", the overall size and "WAVE", which FromFile has checked to be present. The
    // overall size is not consulted; the end of the bytes bounds the walk.
    std::size_t at = 12;
    int channels = 0, frequency = 0, blockAlign = 0;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint64_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            // The fields read below lie in the first 16 bytes of the body, so both the declared
            // size and the bytes present must cover them.
            if (size < 16 || body + 16 > b.size()) Bad(source, "the WAV format chunk is cut short");
            channels = U16(b, body + 2);
            // Clamped because a rate above INT_MAX would otherwise turn negative in the cast.
            frequency = static_cast<int>(std::min<std::uint32_t>(U32(b, body + 4), INT_MAX));
            blockAlign = U16(b, body + 12);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) Bad(source, "the WAV data comes before its format");
            if (channels <= 0 || frequency <= 0 || blockAlign <= 0) {
                Bad(source, "the WAV format has no channels, rate or sample size");
            }
            // A stream cut short still plays what it holds.
            const std::uint64_t present = std::min<std::uint64_t>(size, b.size() - body);
            // blockAlign is the bytes of one sample across all channels: 1000 bytes at 4 per block
            // are 250 samples. A trailing partial block is dropped by the division.
            return {present / static_cast<std::uint64_t>(blockAlign), channels, frequency};
        }
        // An odd size takes a pad byte, so 5 advances by 6. size is 64 bits wide, so adding the
        // pad cannot wrap, and the clamp keeps at from overflowing while still ending the loop for
        // a chunk that claims more than there is.
        at = body + static_cast<std::size_t>(std::min<std::uint64_t>(size + (size & 1), b.size()));
    }
    Bad(source, "the WAV file has no data chunk");
}

Header ReadOgg(std::string_view b, std::string_view source) {
    // stb_vorbis takes the length as an int, so a larger buffer could not be passed whole.
    if (b.size() > static_cast<std::size_t>(INT_MAX)) Bad(source, "the Ogg file is too large");
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(b.data()),
                                                static_cast<int>(b.size()), &error, nullptr);
    if (!vorbis) Bad(source, "not an Ogg Vorbis stream (error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const unsigned int samples = stb_vorbis_stream_length_in_samples(vorbis);
    // Closed before the check below, which may throw; info and samples are plain values that
    // outlive the decoder.
    stb_vorbis_close(vorbis);
    if (info.channels <= 0 || info.sample_rate == 0) Bad(source, "the Ogg stream has no audio");
    return {samples, info.channels,
            static_cast<int>(std::min<unsigned int>(info.sample_rate, INT_MAX))};
}

}  // namespace

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : Asset(std::move(name)), samples_(lengthSamples), channels_(channels), frequency_(frequency) {}

AudioClip* AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    if (lengthSamples < 0 || channels <= 0 || frequency <= 0) {
        throw ArgumentException("An audio clip needs channels, a frequency and a length ≥ 0");
    }
    auto clip = std::make_unique<AudioClip>(std::move(name), lengthSamples, channels, frequency);
    // The product is taken in size_t, since length times channels can exceed an int.
    clip->pcm_.assign(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels),
                      0.0f);
    return Asset::Adopt(std::move(clip));
}

// The signature in the first bytes picks the reader, not the name. The bytes are copied into the
// clip, so the caller's buffer may go away afterwards; source serves error messages alone.
std::unique_ptr<AudioClip> AudioClip::FromFile(std::string name, std::string_view bytes,
                                               std::string_view source) {
    Header header;
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") {
        header = ReadWave(bytes, source);
    } else if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
        header = ReadOgg(bytes, source);
    } else {
        Bad(source, "not a WAV or Ogg Vorbis file");
    }
    const int samples = static_cast<int>(std::min<std::uint64_t>(header.samples, INT_MAX));
    auto clip =
        std::make_unique<AudioClip>(std::move(name), samples, header.channels, header.frequency);
    clip->file_ = std::make_shared<const std::string>(bytes);
    return clip;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    // Refuses clips backed by a file and clips without samples, whether released or created with
    // length 0. An offset equal to the length is accepted and copies nothing.
    if (file_ || offsetSamples < 0 || offsetSamples > samples_ || pcm_.empty()) return false;
    const std::size_t at =
        static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
    // Data past the end of the clip is cut off: in a stereo clip of 150 samples (300 floats),
    // offset 100 starts at index 200 and takes at most 100 floats.
    const std::size_t count = std::min(data.size(), pcm_.size() - at);
    std::copy_n(data.begin(), count, pcm_.begin() + static_cast<std::ptrdiff_t>(at));
    // The cached WAV no longer matches the samples, so the next EncodedFile call encodes again.
    // Callers still holding the earlier one keep it unchanged.
    pcmFile_.reset();
    playbackData_.reset();
    return true;
}

// Returns the original bytes for a clip from a file, and null for one that has neither a file nor
// samples.
std::shared_ptr<const std::string> AudioClip::EncodedFile() const {
    if (file_ || pcm_.empty()) return file_;
    if (!pcmFile_) {
        const auto frames = static_cast<std::uint32_t>(samples_);
        const auto channels = static_cast<std::uint32_t>(channels_);
        const auto rate = static_cast<std::uint32_t>(frequency_);
        const std::uint32_t data = frames * channels * 2;
        std::string wav;
        wav.reserve(44 + data);
        // Appends the low bytes of value, least significant first, as WAV requires.
        auto put = [&wav](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav += static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        wav += "RIFF";
        // The RIFF size leaves out its own 8 bytes of tag and size: 44 of header plus the data,
        // less 8.
        put(36 + data, 4);
        wav += "WAVEfmt ";
        put(16, 4);
        put(1, 2);  // integer PCM
        put(channels, 2);
        put(rate, 4);
        put(rate * channels * 2, 4);
        put(channels * 2, 2);
        put(16, 2);
        wav += "data";
        put(data, 4);
        for (float sample : pcm_) {
            const float clamped = std::clamp(sample, -1.0f, 1.0f);
            // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5
            // rounds to 16384. Without the clamp, louder samples would not fit 16 bits.
            const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
            put(static_cast<std::uint16_t>(value), 2);
        }
        pcmFile_ = std::make_shared<const std::string>(std::move(wav));
    }
    return pcmFile_;
}

// Length, channels and frequency stay, so length() still answers; EncodedFile then returns null
// and SetData false.
void AudioClip::ReleaseData() {
    file_.reset();
    pcm_ = {};
    pcmFile_.reset();
    playbackData_.reset();
}

float AudioClip::length() const {
    // Divides in double because a float cannot hold every sample count above 2^24 exactly; 66150
    // samples at 44100 give 1.5 seconds.
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.0f;
}

}  // namespace engine
