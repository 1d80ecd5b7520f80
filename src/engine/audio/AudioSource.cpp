/*
 * Drives one lazily acquired mixer channel for the main clip and one more per one-shot, and keeps
 * beside them the pause flag, a pending seek and the next start position. Play, UnPause and
 * SetTime start the main clip through AudioChannels::Play, while volume and mute changes are
 * recomputed and pushed to the held channels at once. Whether something still sounds is asked of
 * the mixer, so finished one-shots stay listed until the next PlayOneShot sweeps them, or Stop or
 * destruction lets them go.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace engine {

AudioSource::~AudioSource() {
    // Sources made and dropped without an engine pass (or after the output closed) let go of
    // their channels here; Release ignores channels of an output that has gone.
    detail::AudioChannels::Release(channel_);
    for (OneShot& shot : oneShots_)
        detail::AudioChannels::Release(shot.channel);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolume();
}

// Muting yields 0 without touching volume_, so unmuting brings the old level back: volume 0.5 with
// a one-shot scale of 0.5 gives 0.25 again.
float AudioSource::EffectiveVolume(float scale) const {
    return mute_ ? 0.0f : volume_ * scale;
}

void AudioSource::ApplyVolume() {
    detail::AudioChannels::SetVolume(channel_, EffectiveVolume());
    for (const OneShot& shot : oneShots_) {
        detail::AudioChannels::SetVolume(shot.channel, EffectiveVolume(shot.volumeScale));
    }
}

detail::AudioChannel& AudioSource::MainChannel() {
    if (!channel_) channel_ = detail::AudioChannels::Acquire();
    return channel_;
}

void AudioSource::Play() {
    paused_ = false;
    seekOnUnPause_.reset();
    // Reading the start position also clears it, so a SetTime made while stopped counts for one
    // Play and the one after begins at 0.
    const float startAt = std::exchange(startAt_, 0.0f);
    AudioClip* clip = clip_.get();
    // Remembered apart from clip_, so that a later SetClip does not change what SetTime and
    // UnPause restart.
    playingClip_ = clip;
    if (!clip) {
        detail::AudioChannels::Stop(channel_);
        return;
    }
    const detail::AudioChannel& channel = MainChannel();
    playingLength_ = clip->length();
    detail::AudioChannels::Play(channel, *clip, loop_, EffectiveVolume(), startAt);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip) return;
    // Sweeping first hands finished channels back before another is taken, and keeps the list from
    // growing with every shot.
    DropFinishedOneShots();
    OneShot shot{detail::AudioChannels::Acquire(), std::max(volumeScale, 0.0f)};
    if (!shot.channel) return;
    if (!detail::AudioChannels::Play(shot.channel, *clip, false,
                                     EffectiveVolume(shot.volumeScale))) {
        // The shot is not in oneShots_ yet, so nothing else would give this channel back.
        detail::AudioChannels::Release(shot.channel);
        return;
    }
    oneShots_.push_back(shot);
}

void AudioSource::Stop() {
    paused_ = false;
    seekOnUnPause_.reset();
    startAt_ = 0.0f;
    // The main channel is only stopped and kept for the next Play; one-shot channels are released.
    detail::AudioChannels::Stop(channel_);
    for (OneShot& shot : oneShots_)
        detail::AudioChannels::Release(shot.channel);
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (paused_ || !detail::AudioChannels::IsPlaying(channel_)) return;
    detail::AudioChannels::Pause(channel_);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // A seek made during the pause restarts the clip at the new place; without one, or when the
    // clip reference is null, the held channel resumes.
    if (const std::optional<float> seek = std::exchange(seekOnUnPause_, std::nullopt)) {
        if (AudioClip* clip = playingClip_.get()) {
            detail::AudioChannels::Play(channel_, *clip, loop_, EffectiveVolume(), *seek);
            return;
        }
    }
    detail::AudioChannels::Resume(channel_);
}

void AudioSource::SetTime(float seconds) {
    const bool sounding = detail::AudioChannels::IsPlaying(channel_);  // paused ones too
    AudioClip* clip = sounding ? playingClip_.get() : clip_.get();
    if (!clip) return;
    seconds = std::clamp(seconds, 0.0f, clip->length());
    if (!sounding) {
        startAt_ = seconds;
    } else if (paused_) {
        // Starting the channel now would make a paused source sound, so the position waits for
        // UnPause.
        seekOnUnPause_ = seconds;
    } else {
        detail::AudioChannels::Play(channel_, *clip, loop_, EffectiveVolume(), seconds);
    }
}

void AudioSource::DropFinishedOneShots() {
    std::erase_if(oneShots_, [](OneShot& shot) {
        if (detail::AudioChannels::IsPlaying(shot.channel)) return false;
        // OneShot has no destructor that returns its channel, so it must be released before the
        // entry is erased.
        detail::AudioChannels::Release(shot.channel);
        return true;
    });
}

bool AudioSource::isPlaying() const {
    // The mixer counts a paused channel as playing, so paused_ has to be tested as well.
    if (!paused_ && detail::AudioChannels::IsPlaying(channel_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const OneShot& shot) {
        return detail::AudioChannels::IsPlaying(shot.channel);
    });
}

float AudioSource::time() const {
    if (!detail::AudioChannels::IsPlaying(channel_)) return startAt_;
    if (paused_ && seekOnUnPause_) return *seekOnUnPause_;
    double seconds = detail::AudioChannels::PlayedSeconds(channel_);
    // A looping clip's played time keeps growing: 7.5 s of a 3 s clip reads 1.5, and without
    // looping it is capped at 3. A zero length skips this, as fmod by zero gives NaN.
    if (playingLength_ > 0.0f) {
        seconds = loop_ ? std::fmod(seconds, static_cast<double>(playingLength_))
                        : std::min(seconds, static_cast<double>(playingLength_));
    }
    return static_cast<float>(seconds);
}

void AudioSource::OnEnable() {
    // Applies at each enabling, not just the first; since OnDisable stops everything, a re-enabled
    // source starts its clip over.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    detail::AudioChannels::Release(channel_);
    for (OneShot& shot : oneShots_)
        detail::AudioChannels::Release(shot.channel);
    oneShots_.clear();
}

void AudioSource::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("clip", clip_);
    visitor.Field("volume", volume_);
    visitor.Field("mute", mute_);
    visitor.Field("loop", loop_);
    visitor.Field("playOnAwake", playOnAwake_);
}

void RegisterAudioComponents() {
    ComponentTypes::Register<AudioSource>();
    ComponentTypes::Register<AudioListener>();
}

}  // namespace engine
