#pragma once

// Audio sources: a component that plays clips through the mixer (engine/audio/AudioOutput.h),
// and the listener's master volume.
//
// Each source holds a mixer channel of its own while it lives; one-shots borrow further
// channels for as long as they sound. isPlaying follows the mixer: it turns false when the
// last sample of the clip has been mixed, not when a timer says so. Main thread only.

#include <optional>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class AudioSource final : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    AudioClip* clip() const { return clip_.get(); }
    // Takes effect at the next Play; what plays goes on.
    void SetClip(AudioClip* clip) { clip_ = clip; }
    float volume() const { return volume_; }
    // Clamped to 0..1; applies at once, to one-shots too.
    void SetVolume(float volume);
    // A muted source plays on in silence (its volume is kept).
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    // Takes effect at the next Play.
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Plays the clip when the source becomes enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts the clip from its beginning, replacing what the source played (one-shots go on).
    // No clip, or one that cannot be decoded (an error is logged): nothing plays.
    void Play();
    // Plays `clip` once over whatever the source plays, at the source's volume times
    // `volumeScale`. Stop ends it too.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    // Stops the clip and every one-shot; time goes back to 0.
    void Stop();
    // Holds the clip where it is; UnPause (or Play) goes on. One-shots are not held.
    void Pause();
    void UnPause();

    // The clip or a one-shot is sounding (not paused, not finished).
    bool isPlaying() const;
    // Seconds into the clip (within the clip when it loops); when stopped or finished, where
    // the next Play starts (0 unless SetTime said otherwise).
    float time() const;
    // Moves playback to `seconds` into the clip (clamped to it). While stopped, the next Play
    // starts there; while paused, UnPause goes on from there.
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    struct OneShot {
        detail::AudioChannel channel;
        float volumeScale = 1.0f;
    };

    float EffectiveVolume(float scale = 1.0f) const;
    void ApplyVolume();
    void DropFinishedOneShots();
    detail::AudioChannel& MainChannel();

    Ref<AudioClip> clip_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = true;

    detail::AudioChannel channel_;
    bool paused_ = false;
    Ref<AudioClip> playingClip_;  // what Play started (the clip may change meanwhile)
    float playingLength_ = 0.0f;  // its length
    float startAt_ = 0.0f;        // where the next Play starts
    std::optional<float> seekOnUnPause_;
    std::vector<OneShot> oneShots_;
};

// The ears of the scene: one master volume over every source (kept across devices).
class AudioListener final : public Component {
public:
    static float volume() { return AudioOutput::masterVolume(); }
    // Clamped to 0..1.
    static void SetVolume(float volume) { AudioOutput::SetMasterVolume(volume); }
};

// Makes AudioSource and AudioListener known to object templates. Safe to call more than once.
void RegisterAudioComponents();

}  // namespace engine
