/*
 * Plays sounds by bundle and clip name. A play request first looks in the cache; on a miss it asks
 * the resources manager, whose callback goes on to play the clip on the source meant for that kind
 * of sound. All named playback ends in PlayClicp, which sets the clip and starts the source.
 * ClickSound feeds pointer notifications into the game-sound path, and PreloadSound fills the
 * cache ahead of requests. The sources must be wired first, as CreateSoundPlayer does; a missing
 * source makes a request silent.
 */
#include "services/SoundPlayerManager.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Strings.h"
#include "engine/core/Transform.h"
#include "resources/ResourcesManager.h"

namespace Brivok {

// ---- playing by name ------------------------------------------------------------------------

void SoundPlayerManager::PlayMusic(std::string_view abName, std::string_view clipName) {
    // A null result means an unknown bundle, an unknown clip or an entry holding null. All three
    // lead to a load, so a clip that failed once is asked for again at the next request.
    if (engine::AudioClip* clip = GetAudioClip(abName, clipName)) {
        PlayClicp(bgAudioSource.get(), clip, clipName);
        return;
    }
    Load(Target::Music, abName, clipName);
}

void SoundPlayerManager::PlayGameSound(std::string_view abName, std::string_view clipName) {
    // The flag is read only here, as the request comes in. A direct PlaySound call doesn't look at
    // it.
    if (!canPlayGameSound) return;
    if (engine::AudioClip* clip = GetAudioClip(abName, clipName)) {
        PlaySound(clip, clipName);
        return;
    }
    Load(Target::Game, abName, clipName);
}

void SoundPlayerManager::PlayLoopGameSound(std::string_view abName, std::string_view clipName) {
    if (engine::AudioClip* clip = GetAudioClip(abName, clipName)) {
        PlayLoopSound(clip, clipName);
        return;
    }
    Load(Target::Loop, abName, clipName);
}

// The callback may come frames later, when this manager may be gone; it files the clip under
// the bundle this request named, whatever other requests did meanwhile.
void SoundPlayerManager::Load(Target target, std::string_view abName, std::string_view clipName) {
    // Set before the request, so it names this bundle even when the load is refused.
    curAbName = std::string(abName);
    try {
        RequestClip(target, abName, clipName);
    } catch (const engine::Exception& e) {
        // Bundles that cannot be read yet (before the bundle manager is up) or at all: the
        // sound is not played, nothing is cached, and the caller (a button, say) goes on.
        engine::Debug::LogWarning("SoundPlayerManager: no sound " + std::string(abName) + "/" +
                                  std::string(clipName) + " (" + e.what() + ")");
    }
}

void SoundPlayerManager::RequestClip(Target target, std::string_view abName,
                                     std::string_view clipName) {
    // The callback holds this reference instead of `this`, so it can find out that the manager is
    // gone and do nothing.
    engine::Ref<SoundPlayerManager> self(this);
    // The bundle name is copied into the callback because the view need not outlive this call. The
    // clip is filed under the name the callback receives.
    ResourcesManager::Instance().GetSoundSync(
        abName, clipName,
        [self, target, bundle = std::string(abName)](engine::AudioClip* clip,
                                                     std::string_view name) {
            SoundPlayerManager* manager = self.get();
            if (!manager) return;
            // Music and game clips are filed before they are played, so a game clip that finds
            // every source busy is still cached for the next request.
            switch (target) {
                case Target::Music:
                    manager->AddAudioClip(bundle, name, clip);
                    manager->PlayBgMusic(clip, name);
                    break;
                case Target::Game:
                    manager->AddAudioClip(bundle, name, clip);
                    manager->PlaySound(clip, name);
                    break;
                case Target::Loop:
                    manager->PlayLoopSound(clip, name);
                    break;
            }
        },
        kRequester);
}

// ---- sources --------------------------------------------------------------------------------

void SoundPlayerManager::StopLoopSound() {
    if (engine::AudioSource* source = loopSound.get()) source->Stop();
}

void SoundPlayerManager::StopSound(std::string_view clipName) {
    for (const engine::Ref<engine::AudioSource>& ref : gameSourceList) {
        engine::AudioSource* source = ref.get();
        // Unset references and idle sources are skipped. The comparison below uses the clip's own
        // name, which need not be the name it was cached under.
        if (!source || !source->isPlaying()) continue;
        const engine::AudioClip* clip = source->clip();
        if (clip && engine::strings::EqualsIgnoreCase(clip->name(), clipName)) source->Stop();
    }
}

void SoundPlayerManager::SetMute(bool mute) {
    if (engine::AudioSource* source = bgAudioSource.get()) source->SetMute(mute);
}

void SoundPlayerManager::IsPlayBgMusic(bool isPlay) {
    // Only the volume changes, so music turned back on is heard from where it has got to, not from
    // its start.
    if (engine::AudioSource* source = bgAudioSource.get()) source->SetVolume(isPlay ? 1.0f : 0.0f);
}

void SoundPlayerManager::PlayClicp(engine::AudioSource* source, engine::AudioClip* clip,
                                   std::string_view /*clipName*/) {
    if (!source) return;
    // The clip goes in before Play, which starts whatever clip the source holds at that moment.
    source->SetClip(clip);
    source->Play();
}

void SoundPlayerManager::PlayBgMusic(engine::AudioClip* clip, std::string_view clipName) {
    PlayClicp(bgAudioSource.get(), clip, clipName);
}

void SoundPlayerManager::PlaySound(engine::AudioClip* clip, std::string_view clipName) {
    // With four game sources all playing, a fifth sound gets null here and is dropped; it neither
    // waits nor cuts another off.
    if (engine::AudioSource* source = GetIdleSource()) PlayClicp(source, clip, clipName);
}

void SoundPlayerManager::PlayLoopSound(engine::AudioClip* clip, std::string_view clipName) {
    PlayClicp(loopSound.get(), clip, clipName);
}

engine::AudioSource* SoundPlayerManager::GetIdleSource() const {
    for (const engine::Ref<engine::AudioSource>& ref : gameSourceList) {
        engine::AudioSource* source = ref.get();
        if (source && !source->isPlaying()) return source;
    }
    return nullptr;
}

// ---- the cache ------------------------------------------------------------------------------

void SoundPlayerManager::AddAudioClip(std::string_view abName, std::string_view clipName,
                                      engine::AudioClip* clip) {
    // Indexing creates the bundle's map on its first clip, and the assignment overwrites an
    // existing entry.
    dict[std::string(abName)][std::string(clipName)] = clip;
}

engine::AudioClip* SoundPlayerManager::GetAudioClip(std::string_view abName,
                                                    std::string_view clipName) const {
    // Uses find, not indexing, so looking up an unknown name adds no empty entry to the cache.
    const auto bundle = dict.find(std::string(abName));
    if (bundle == dict.end()) return nullptr;
    const auto clip = bundle->second.find(std::string(clipName));
    return clip == bundle->second.end() ? nullptr : clip->second.get();
}

void SoundPlayerManager::Dispose() {
    if (engine::AudioSource* music = bgAudioSource.get()) music->Stop();
    for (const engine::Ref<engine::AudioSource>& ref : gameSourceList) {
        engine::AudioSource* source = ref.get();
        if (source && source->isPlaying()) source->Stop();
    }
    // The cache is cleared after the base call, so this object must still exist when that call
    // returns.
    MonoSingleton::Dispose();
    dict.clear();
}

void SoundPlayerManager::Reflect(engine::FieldVisitor& visitor) {
    // Only the wiring and the game-sound switch are visited; the cache and curAbName are filled at
    // run time and left out.
    MonoSingleton::Reflect(visitor);
    visitor.Field("bgAudioSource", bgAudioSource);
    visitor.Field("gameSourceList", gameSourceList);
    visitor.Field("loopSound", loopSound);
    visitor.Field("canPlayGameSound", canPlayGameSound);
}

// ---- ClickSound -----------------------------------------------------------------------------

void ClickSound::OnPointerClick(engine::PointerEventData& /*data*/) {
    PlayOn(UIPlaySoundTrigger::PointerClick);
}

void ClickSound::OnPointerDown(engine::PointerEventData& /*data*/) {
    PlayOn(UIPlaySoundTrigger::PointerDown);
}

void ClickSound::OnPointerUp(engine::PointerEventData& /*data*/) {
    PlayOn(UIPlaySoundTrigger::PointerUp);
}

// Every mode plays the same clip for now: the sound set has one UI sound.
void ClickSound::PlayOn(UIPlaySoundTrigger notification) const {
    // All three handlers come through here, and only the one matching Trigger passes, so a full
    // press and release plays the sound once.
    if (notification != Trigger) return;
    SoundPlayerManager::Instance().PlayGameSound(kBundle, kClip);
}

void ClickSound::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("Trigger", Trigger);
    visitor.Field("UISound", UISound);
}

// ---- PreloadSound ---------------------------------------------------------------------------

void PreloadSound::Awake() {
    if (!clip) return;
    SoundPlayerManager& manager = SoundPlayerManager::Instance();
    // An entry holding null also counts as absent, so the carried clip replaces the record of a
    // failed load. A live cached clip is kept.
    if (!manager.GetAudioClip(abName, clipName)) manager.AddAudioClip(abName, clipName, clip.get());
}

void PreloadSound::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("abName", abName);
    visitor.Field("clipName", clipName);
    visitor.Field("clip", clip);
}

// ---- set-up ---------------------------------------------------------------------------------

namespace {

// Each source gets a child object of its own. The returned pointer is not owned by the caller; the
// source belongs to that object.
engine::AudioSource* AddSource(engine::GameObject& parent, std::string name, bool loop) {
    engine::GameObject* object = engine::GameObject::Create(std::move(name));
    object->transform()->SetParent(parent.transform());
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetLoop(loop);
    // Nothing may sound until PlayClicp gives the source a clip and starts it.
    source->SetPlayOnAwake(false);
    return source;
}

}  // namespace

SoundPlayerManager* CreateSoundPlayer(engine::GameObject* parent, int gameSources) {
    engine::GameObject* object = engine::GameObject::Create("SoundPlayerManager");
    // The parent is set before the manager is added, so whatever runs on adding it already finds
    // the object in its place.
    if (parent) object->transform()->SetParent(parent->transform());
    auto* manager = object->AddComponent<SoundPlayerManager>();
    manager->bgAudioSource = AddSource(*object, "Music", true);
    // Names count from 1: four sources become Sound1 to Sound4, in the order GetIdleSource tries
    // them. Zero or a negative number leaves the list empty, and every game sound is then dropped.
    for (int i = 1; i <= gameSources; ++i) {
        manager->gameSourceList.emplace_back(
            AddSource(*object, "Sound" + std::to_string(i), false));
    }
    manager->loopSound = AddSource(*object, "Loop", true);
    return manager;
}

void RegisterSoundComponents() {
    engine::ComponentTypes::Register<SoundPlayerManager>();
    engine::ComponentTypes::Register<ClickSound>();
    engine::ComponentTypes::Register<PreloadSound>();
}

}  // namespace Brivok
