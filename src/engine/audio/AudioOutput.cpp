#include "engine/audio/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {

constexpr int kOutputChannels = 2;
constexpr int kFrameBytes = kOutputChannels * 2;  // 16-bit stereo
constexpr int kFirstChannels = 16;
constexpr float kLongestClipSeconds = 600.0f;

// A clip decoded into the open output's format. Held by the clip (its playback slot) and by
// every channel playing it, so a clip destroyed mid-play keeps sounding until it is stopped.
struct DecodedClip {
    Mix_Chunk* chunk = nullptr;
    int frequency = 0;
    DecodedClip() = default;
    DecodedClip(const DecodedClip&) = delete;
    DecodedClip& operator=(const DecodedClip&) = delete;
    // Frees the samples; the mixer first stops any channel still playing them.
    ~DecodedClip() { Mix_FreeChunk(chunk); }
};

struct FreeChunk {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, FreeChunk>;

struct Channel {
    bool inUse = false;
    // Bytes of the channel's chunk mixed since its last Play: written by the audio thread.
    std::atomic<std::uint64_t> mixedBytes{0};
    // Main thread only: the clip, and for a start past its beginning the chunk that plays
    // (a view of the clip's tail, or for a loop the clip turned round to start there).
    std::shared_ptr<DecodedClip> clip;
    ChunkPtr startedLater;
    std::uint64_t startBytes = 0;
};

// The chunk that plays `decoded` from `startBytes` on (a frame boundary inside the clip).
ChunkPtr ChunkFrom(const Mix_Chunk& whole, std::uint32_t startBytes, bool loop) {
    const std::uint32_t tail = whole.alen - startBytes;
    if (!loop) return ChunkPtr(Mix_QuickLoad_RAW(whole.abuf + startBytes, tail));
    auto* turned = static_cast<Uint8*>(SDL_malloc(whole.alen));
    if (!turned) return nullptr;
    std::memcpy(turned, whole.abuf + startBytes, tail);
    std::memcpy(turned + tail, whole.abuf, startBytes);
    ChunkPtr chunk(Mix_QuickLoad_RAW(turned, whole.alen));
    if (!chunk) {
        SDL_free(turned);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the turned copy too
    return chunk;
}

struct OutputState {
    bool open = false;
    bool subsystemUp = false;
    AudioDeviceKind kind = AudioDeviceKind::None;
    int frequency = 44100;
    std::uint64_t generation = 0;
    float masterVolume = 1.0f;
    std::vector<std::unique_ptr<Channel>> channels;
    // The WAV device's file: written only by the audio thread between open and close.
    std::FILE* wav = nullptr;
    std::uint64_t wavBytes = 0;
    std::filesystem::path wavPath;
    std::atomic<std::uint64_t> framesMixed{0};
};

OutputState& State() {
    static OutputState state;
    return state;
}

// Closes what is open when the process ends, so SDL's audio thread is gone before exit.
struct CloseAtExit {
    ~CloseAtExit() { AudioOutput::Close(); }
};

void EnsureCloseAtExit() {
    static CloseAtExit closer;
}

// ---- the audio thread's side ----------------------------------------------------------------

void SDLCALL AfterMix(void* /*unused*/, Uint8* stream, int len) {
    OutputState& state = State();
    state.framesMixed.fetch_add(static_cast<std::uint64_t>(len / kFrameBytes),
                                std::memory_order_relaxed);
    if (state.wav && len > 0) {
        state.wavBytes += std::fwrite(stream, 1, static_cast<std::size_t>(len), state.wav);
    }
}

void SDLCALL CountMixed(int /*channel*/, void* /*stream*/, int len, void* udata) {
    static_cast<Channel*>(udata)->mixedBytes.fetch_add(static_cast<std::uint64_t>(len),
                                                       std::memory_order_relaxed);
}

// ---- the WAV file ---------------------------------------------------------------------------

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WavHeader(int frequency, std::uint64_t dataBytes) {
    const auto data =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
    const auto rate = static_cast<std::uint32_t>(frequency);
    std::string header = "RIFF";
    PutLe(header, 36 + data, 4);
    header += "WAVEfmt ";
    PutLe(header, 16, 4);
    PutLe(header, 1, 2);
    PutLe(header, kOutputChannels, 2);
    PutLe(header, rate, 4);
    PutLe(header, rate * kFrameBytes, 4);
    PutLe(header, kFrameBytes, 2);
    PutLe(header, 16, 2);
    header += "data";
    PutLe(header, data, 4);
    return header;
}

void FinishWav(OutputState& state) {
    if (!state.wav) return;
    const std::string header = WavHeader(state.frequency, state.wavBytes);
    std::fseek(state.wav, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), state.wav);
    if (std::fclose(state.wav) != 0) {
        Debug::LogError("Audio: the WAV file " + state.wavPath.string() + " could not be finished");
    }
    state.wav = nullptr;
}

// ---- opening --------------------------------------------------------------------------------

std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "unknown error";
}

// ALSA prints every failed probe of a missing sound card to stderr itself; the player's one
// warning line says it already. SDL loads ALSA on demand, so the handler is set through the
// same shared library, when the machine has it.
void SDLCALL IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/,
                             int /*err*/, const char* /*fmt*/, ...) {}

void QuietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
            set(&IgnoreAlsaError);
        }
        return true;  // kept loaded: the handler lives in it
    }();
    (void)done;
}

// Brings up SDL's audio with `driver` (null: SDL's own choice) and the mixer on it. On
// failure everything is taken down again and the reason returned.
std::string StartMixer(OutputState& state, const char* driver,
                       const AudioDeviceSettings& settings) {
    if (driver) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        QuietAlsa();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SdlError();
    state.subsystemUp = true;
    Mix_Init(MIX_INIT_OGG);
    const int changes = driver ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    if (Mix_OpenAudioDevice(settings.frequency, AUDIO_S16LSB, kOutputChannels,
                            settings.bufferFrames, nullptr, changes) != 0) {
        std::string reason = SdlError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.subsystemUp = false;
        return reason;
    }
    int frequency = settings.frequency, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) state.frequency = frequency;
    return {};
}

void StartNone(OutputState& state, const AudioDeviceSettings& settings) {
    if (std::string reason = StartMixer(state, "dummy", settings); !reason.empty()) {
        // Without even the dummy driver there is no mixer: sources stay silent and idle.
        Debug::LogError("Audio: no mixer (" + reason + "); sounds are not played");
        return;
    }
    state.open = true;
    state.kind = AudioDeviceKind::None;
}

}  // namespace

bool AudioOutput::Open(const AudioDeviceSettings& settings) {
    if (settings.frequency <= 0 || settings.bufferFrames <= 0) {
        throw ArgumentException("An audio device needs a positive frequency and buffer size");
    }
    Close();
    EnsureCloseAtExit();
    OutputState& state = State();
    state.frequency = settings.frequency;
    state.framesMixed.store(0);
    ++state.generation;

    bool asked = true;
    switch (settings.kind) {
        case AudioDeviceKind::Real:
            if (std::string reason = StartMixer(state, nullptr, settings); reason.empty()) {
                state.open = true;
                state.kind = AudioDeviceKind::Real;
            } else {
                Debug::LogWarning("Audio: no sound device (" + reason +
                                  "); playing into the none device");
                asked = false;
                StartNone(state, settings);
            }
            break;
        case AudioDeviceKind::WavFile:
            state.wav = std::fopen(settings.wavFile.c_str(), "wb");
            if (!state.wav) {
                Debug::LogWarning("Audio: cannot write " + settings.wavFile.string() +
                                  "; playing into the none device");
                asked = false;
            } else {
                state.wavPath = settings.wavFile;
                state.wavBytes = 0;
                const std::string header = WavHeader(settings.frequency, 0);
                std::fwrite(header.data(), 1, header.size(), state.wav);
            }
            StartNone(state, settings);
            if (state.open && state.wav) state.kind = AudioDeviceKind::WavFile;
            if (!state.open) FinishWav(state);
            break;
        case AudioDeviceKind::None:
            StartNone(state, settings);
            break;
    }
    if (state.open) {
        Mix_MasterVolume(static_cast<int>(std::lround(state.masterVolume * MIX_MAX_VOLUME)));
        Mix_SetPostMix(&AfterMix, nullptr);
    }
    return asked && state.open;
}

void AudioOutput::Close() {
    OutputState& state = State();
    if (state.open) {
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        // Joins the audio thread: after this the WAV file and counters are ours alone.
        Mix_CloseAudio();
        Mix_Quit();
        state.open = false;
    }
    if (state.subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.subsystemUp = false;
    }
    FinishWav(state);
    state.channels.clear();
    state.kind = AudioDeviceKind::None;
    ++state.generation;
}

void AudioOutput::EnsureOpen() {
    if (!State().open) Open({});
}

bool AudioOutput::IsOpen() {
    return State().open;
}

AudioDeviceKind AudioOutput::kind() {
    return State().kind;
}

int AudioOutput::frequency() {
    return State().frequency;
}

std::uint64_t AudioOutput::framesMixed() {
    return State().framesMixed.load();
}

void AudioOutput::SetMasterVolume(float volume) {
    OutputState& state = State();
    state.masterVolume = std::clamp(volume, 0.0f, 1.0f);
    if (state.open) {
        Mix_MasterVolume(static_cast<int>(std::lround(state.masterVolume * MIX_MAX_VOLUME)));
    }
}

float AudioOutput::masterVolume() {
    return State().masterVolume;
}

// ---- channels -------------------------------------------------------------------------------

namespace detail {

namespace {

Channel* Find(const AudioChannel& channel) {
    OutputState& state = State();
    if (!state.open || channel.generation != state.generation || channel.number < 0 ||
        static_cast<std::size_t>(channel.number) >= state.channels.size()) {
        return nullptr;
    }
    return state.channels[static_cast<std::size_t>(channel.number)].get();
}

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::shared_ptr<DecodedClip> Decode(const AudioClip& clip) {
    const int frequency = State().frequency;
    if (auto held = std::static_pointer_cast<DecodedClip>(clip.playbackData());
        held && held->frequency == frequency) {
        return held;
    }
    // Clips play from memory, decoded whole: a bound keeps a broken or hostile header from
    // asking for gigabytes.
    if (clip.length() > kLongestClipSeconds) {
        Debug::LogError("Audio: the clip \"" + clip.name() + "\" is too long to play (over " +
                        std::to_string(static_cast<int>(kLongestClipSeconds / 60)) + " minutes)");
        return nullptr;
    }
    const std::shared_ptr<const std::string> file = clip.EncodedFile();
    if (!file || file->empty()) {
        Debug::LogError("Audio: the clip \"" + clip.name() + "\" has no samples to play");
        return nullptr;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size()));
    Mix_Chunk* chunk = bytes ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
    if (!chunk) {
        Debug::LogError("Audio: the clip \"" + clip.name() + "\" cannot be decoded (" + SdlError() +
                        ")");
        return nullptr;
    }
    auto decoded = std::make_shared<DecodedClip>();
    decoded->chunk = chunk;
    decoded->frequency = frequency;
    clip.SetPlaybackData(decoded);
    return decoded;
}

}  // namespace

AudioChannel::operator bool() const {
    return Find(*this) != nullptr;
}

AudioChannel AudioChannels::Acquire() {
    AudioOutput::EnsureOpen();
    OutputState& state = State();
    if (!state.open) return {};
    for (std::size_t i = 0; i < state.channels.size(); ++i) {
        if (!state.channels[i]->inUse) {
            state.channels[i]->inUse = true;
            return {static_cast<int>(i), state.generation};
        }
    }
    const std::size_t first = state.channels.size();
    const std::size_t count = std::max<std::size_t>(kFirstChannels, first * 2);
    Mix_AllocateChannels(static_cast<int>(count));
    while (state.channels.size() < count)
        state.channels.push_back(std::make_unique<Channel>());
    state.channels[first]->inUse = true;
    return {static_cast<int>(first), state.generation};
}

void AudioChannels::Release(AudioChannel& channel) {
    if (Channel* c = Find(channel)) {
        Mix_HaltChannel(channel.number);
        Mix_UnregisterAllEffects(channel.number);
        c->startedLater.reset();
        c->clip.reset();
        c->inUse = false;
    }
    channel = {};
}

bool AudioChannels::Play(const AudioChannel& channel, const AudioClip& clip, bool loop,
                         float volume, double startSeconds) {
    Channel* c = Find(channel);
    if (!c) return false;
    Mix_HaltChannel(channel.number);
    c->startedLater.reset();
    c->startBytes = 0;
    std::shared_ptr<DecodedClip> decoded = Decode(clip);
    if (!decoded) {
        c->clip.reset();
        return false;
    }
    Mix_Chunk* chunk = decoded->chunk;
    const auto frames = static_cast<std::uint64_t>(std::max(0.0, startSeconds) * State().frequency);
    const std::uint64_t start = std::min<std::uint64_t>(frames * kFrameBytes, chunk->alen);
    if (start > 0 && start < chunk->alen) {
        c->startedLater = ChunkFrom(*chunk, static_cast<std::uint32_t>(start), loop);
        if (!c->startedLater) return false;
        chunk = c->startedLater.get();
        c->startBytes = start;
    } else if (start >= chunk->alen && !loop) {
        return false;  // past the end: nothing left to play
    }
    // The counter goes on before the channel starts, so no mixed sample escapes it.
    Mix_UnregisterAllEffects(channel.number);
    c->mixedBytes.store(0);
    Mix_RegisterEffect(channel.number, &CountMixed, nullptr, c);
    Mix_Volume(channel.number, MixVolume(volume));
    c->clip = std::move(decoded);
    if (Mix_PlayChannel(channel.number, chunk, loop ? -1 : 0) < 0) {
        Debug::LogError("Audio: the clip \"" + clip.name() + "\" cannot be played (" + SdlError() +
                        ")");
        return false;
    }
    return true;
}

void AudioChannels::Stop(const AudioChannel& channel) {
    if (Find(channel)) Mix_HaltChannel(channel.number);
}

void AudioChannels::Pause(const AudioChannel& channel) {
    if (Find(channel)) Mix_Pause(channel.number);
}

void AudioChannels::Resume(const AudioChannel& channel) {
    if (Find(channel)) Mix_Resume(channel.number);
}

void AudioChannels::SetVolume(const AudioChannel& channel, float volume) {
    if (Find(channel)) Mix_Volume(channel.number, MixVolume(volume));
}

bool AudioChannels::IsPlaying(const AudioChannel& channel) {
    return Find(channel) && Mix_Playing(channel.number) != 0;
}

double AudioChannels::PlayedSeconds(const AudioChannel& channel) {
    const Channel* c = Find(channel);
    if (!c) return 0.0;
    const double frames = static_cast<double>((c->startBytes + c->mixedBytes.load()) / kFrameBytes);
    return frames / State().frequency;
}

}  // namespace detail

}  // namespace engine
