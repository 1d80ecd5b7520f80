#pragma once

// The audio output: one mixer for the process (SDL2_mixer), on one of three devices.
//
//   Real     the machine's sound device. Missing or failing: one warning line, then None.
//   None     mixes into nothing at the real pace (SDL's dummy driver), so playback, isPlaying
//            and times behave as they would on a sound card. Tests and headless runs use it.
//   WavFile  None's pace, and every mixed sample is appended to a 16-bit stereo WAV file,
//            which is finished when the output closes.
//
// Whoever opens the output closes it (the player for its run, a test for its case); playing a
// sound while nothing is open opens None, which stays open until Close or the end of the
// process. Opening a device while another is open closes that one first, stopping every sound.
//
// Mixing runs on SDL's audio thread; this interface is for the main thread. What crosses
// between the two is the mixer's own locked state and a few atomic counters.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace engine {

class AudioClip;

enum class AudioDeviceKind { Real, None, WavFile };

struct AudioDeviceSettings {
    AudioDeviceKind kind = AudioDeviceKind::None;
    std::filesystem::path wavFile;  // WavFile only
    int frequency = 44100;
    // Sample frames per mixing pass: the latency and the granularity of isPlaying.
    int bufferFrames = 1024;
};

class AudioOutput {
public:
    // Opens the mixer on the device `settings` name (closing the one open before). A real
    // device that is missing or fails, or a WAV file that cannot be created, is one warning
    // line and the None device; the return value says whether the device asked for is the one
    // open. Throws ArgumentException for a non-positive frequency or buffer size.
    static bool Open(const AudioDeviceSettings& settings);
    // Stops every sound, closes the device and finishes the WAV file. Nothing open: nothing.
    static void Close();
    // Opens None unless a device is open.
    static void EnsureOpen();

    static bool IsOpen();
    // The device open now (None when nothing is).
    static AudioDeviceKind kind();
    // Output sample rate; the settings' rate until the device says otherwise.
    static int frequency();
    // Sample frames the device has taken from the mixer since it opened.
    static std::uint64_t framesMixed();

    // Master volume (0..1) over every source; kept across devices.
    static void SetMasterVolume(float volume);
    static float masterVolume();
};

// Opens the output for a scope (a run of the player, a test) and closes it at its end.
class ScopedAudioOutput {
public:
    explicit ScopedAudioOutput(const AudioDeviceSettings& settings) { AudioOutput::Open(settings); }
    ~ScopedAudioOutput() { AudioOutput::Close(); }
    ScopedAudioOutput(const ScopedAudioOutput&) = delete;
    ScopedAudioOutput& operator=(const ScopedAudioOutput&) = delete;
};

namespace detail {

// The mixer's channels as audio sources use them. A channel number is valid for the
// output's generation it was taken in: closing the output forgets every channel.
struct AudioChannel {
    int number = -1;
    std::uint64_t generation = 0;
    explicit operator bool() const;
};

class AudioChannels {
public:
    // A free channel, opening None when nothing is open; the mixer grows when sources
    // outnumber its channels.
    static AudioChannel Acquire();
    // Stops it and hands it back. An outdated or empty channel: nothing.
    static void Release(AudioChannel& channel);

    // Starts `clip` on `channel` at `startSeconds` into it (stopping what played there), once
    // or looping (a loop started later goes round to the start and on), at `volume` (0..1).
    // False when nothing plays: the clip cannot be decoded (an error is logged) or a single
    // play starts at or past its end.
    static bool Play(const AudioChannel& channel, const AudioClip& clip, bool loop, float volume,
                     double startSeconds = 0.0);
    static void Stop(const AudioChannel& channel);
    static void Pause(const AudioChannel& channel);
    static void Resume(const AudioChannel& channel);
    static void SetVolume(const AudioChannel& channel, float volume);
    // Has samples left to mix (paused channels count: they still have them).
    static bool IsPlaying(const AudioChannel& channel);
    // Seconds into the clip: the start and what was mixed since; grows past the clip's length
    // when it loops.
    static double PlayedSeconds(const AudioChannel& channel);
};

}  // namespace detail

}  // namespace engine
