#pragma once

// The app's sounds: background music on one source, short game sounds on the first idle
// source of a set, and a looping sound on a source of its own. Sounds are named by bundle and
// clip; clips come from the resources manager (requester "SoundPlayerManger") and are kept in
// a cache by bundle and clip name. ClickSound plays the UI click on a touchable element.
//
// Every load in flight remembers the bundle it asked for, so loads for different bundles
// that overlap file each clip under its own bundle. A sound that cannot be loaded plays
// nothing and raises nothing to the caller. Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace Brivok {

class SoundPlayerManager : public MonoSingleton<SoundPlayerManager> {
public:
    // Requester name under which clips are held in the resources manager.
    static constexpr std::string_view kRequester = "SoundPlayerManger";

    // The sources: wired by the scene setup (see CreateSoundPlayer) or set by the scripts.
    engine::Ref<engine::AudioSource> bgAudioSource;
    std::vector<engine::Ref<engine::AudioSource>> gameSourceList;
    // Whether it loops is the source's own setting.
    engine::Ref<engine::AudioSource> loopSound;
    // The bundle of the latest play request that had to load its clip (kept for the
    // scripts; the loads themselves carry their own bundle).
    std::string curAbName;
    // Clip cache: bundle name → clip name → clip (null for a load that failed).
    std::map<std::string, std::map<std::string, engine::Ref<engine::AudioClip>>> dict;
    // False: PlayGameSound neither loads nor plays (sounds already playing go on).
    bool canPlayGameSound = true;

    // Plays the clip on the music source, from the cache or once it has loaded.
    void PlayMusic(std::string_view abName, std::string_view clipName);
    // Plays the clip once on the first idle game source (dropped when all are busy).
    void PlayGameSound(std::string_view abName, std::string_view clipName);
    // Plays the clip on the loop source; not gated by canPlayGameSound. Clips loaded here are
    // not cached.
    void PlayLoopGameSound(std::string_view abName, std::string_view clipName);
    void StopLoopSound();
    // Stops every playing game source whose clip has that name, in any case.
    void StopSound(std::string_view clipName);
    // Mutes or unmutes the music source only.
    void SetMute(bool mute);
    // The music source's volume: 1 when `isPlay`, else 0 (it plays on, silent).
    void IsPlayBgMusic(bool isPlay);
    // Puts `clip` on `source` and starts it from the beginning. A null clip or source plays
    // nothing. `clipName` is not used.
    void PlayClicp(engine::AudioSource* source, engine::AudioClip* clip, std::string_view clipName);
    void PlayBgMusic(engine::AudioClip* clip, std::string_view clipName);
    void PlaySound(engine::AudioClip* clip, std::string_view clipName);
    void PlayLoopSound(engine::AudioClip* clip, std::string_view clipName);
    // The first game source, in list order, that is not playing; null when all are busy.
    engine::AudioSource* GetIdleSource() const;

    // Files `clip` (null too) under the bundle and clip name, replacing an earlier entry.
    void AddAudioClip(std::string_view abName, std::string_view clipName, engine::AudioClip* clip);
    // The cached clip, or null.
    engine::AudioClip* GetAudioClip(std::string_view abName, std::string_view clipName) const;

    // Stops the music and every playing game source (not the loop source), then drops the
    // cache.
    void Dispose() override;

    void Reflect(engine::FieldVisitor& visitor) override;

private:
    enum class Target { Music, Game, Loop };
    // Asks the resources manager; a load it refuses at once (no bundle manifest yet, a bundle
    // file that does not open) is one warning line and no sound.
    void Load(Target target, std::string_view abName, std::string_view clipName);
    void RequestClip(Target target, std::string_view abName, std::string_view clipName);
};

// Which pointer notification plays a ClickSound.
enum class UIPlaySoundTrigger { PointerClick = 0, PointerDown = 1, PointerUp = 4 };
// The kind of UI sound; every kind plays the clip "click".
enum class UISoundMode { click = 1, confirm = 2, cancel = 3, close = 4 };

// On a touchable UI element: plays the UI click sound (a game sound, so canPlayGameSound
// silences it) at the pointer notification `Trigger` names.
class ClickSound final : public engine::Component,
                         public engine::IPointerClickHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
public:
    static constexpr std::string_view kBundle = "lobby/uiclicksound";
    static constexpr std::string_view kClip = "click";

    UIPlaySoundTrigger Trigger = UIPlaySoundTrigger::PointerClick;
    UISoundMode UISound = UISoundMode::click;

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void PlayOn(UIPlaySoundTrigger notification) const;
};

// Files a clip that an object template carries into the sound player's cache when it wakes,
// unless the cache holds one under those names: a screen shown before the bundle manager is up
// (the loading screen) can bring the sounds its buttons play. The entry reads as absent once
// the template's bundle is unloaded, and the sound is then loaded from its own bundle.
class PreloadSound final : public engine::Component {
public:
    std::string abName;
    std::string clipName;
    engine::Ref<engine::AudioClip> clip;

    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;
};

// The player's scene setup of the sound player: an object holding the manager (a persistent
// root, or under `parent` when given), with a looping music source, `gameSources` game
// sources and a looping loop source on child objects. Returns the manager, which becomes the
// instance unless one exists.
SoundPlayerManager* CreateSoundPlayer(engine::GameObject* parent = nullptr, int gameSources = 4);

// Makes SoundPlayerManager, ClickSound and PreloadSound known to object templates. Safe to call
// again.
void RegisterSoundComponents();

}  // namespace Brivok
