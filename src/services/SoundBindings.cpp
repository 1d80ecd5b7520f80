// What scripts reach of sound: audio sources and the listener's volume, the sound player with
// its sources and clip cache, and the UI click component with its two enumerations.

#include <map>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Exceptions.h"
#include "lua/LuaRegistry.h"
#include "services/SoundPlayerManager.h"

namespace {

using Brivok::ClickSound;
using Brivok::SoundPlayerManager;
using engine::AudioClip;
using engine::AudioSource;

// A free function with a plain signature, so that its address can serve as the getter of the
// static property "Instance" below.
SoundPlayerManager& Sound() {
    return SoundPlayerManager::Instance();
}

// This and PlayOneShotScaled give the two call forms separate addresses. Both are registered as
// "PlayOneShot", differing only in the extra volumeScale argument.
void PlayOneShot(AudioSource& self, AudioClip* clip) {
    self.PlayOneShot(clip);
}
void PlayOneShotScaled(AudioSource& self, AudioClip* clip, float volumeScale) {
    self.PlayOneShot(clip, volumeScale);
}

// Shared by both dict accessors: takes the object from stack slot 1 and turns a null one into an
// exception, so neither accessor has to test for it.
SoundPlayerManager& Manager(lua_State* L) {
    SoundPlayerManager* self = lua::Stack<SoundPlayerManager*>::Check(L, 1);
    if (!self) throw engine::NullReferenceException("SoundPlayerManager is null");
    return *self;
}

// dict reads as a fresh table of tables (bundle → clip name → clip); a failed load's entry
// reads as absent. Writing a table of tables replaces the whole cache.
int ReadDict(lua_State* state) {
    // Manager can throw, so the whole body runs inside lua::Boundary and not directly as the
    // function Lua calls.
    return lua::Boundary(state, [](lua_State* L) -> int {
        const SoundPlayerManager& self = Manager(L);
        // The size is only a preallocation hint for the hash part. The table is a copy: a script
        // that edits it changes nothing in the cache until it assigns the table back to dict.
        lua_createtable(L, 0, static_cast<int>(self.dict.size()));
        for (const auto& [bundle, clips] : self.dict) {
            lua_createtable(L, 0, static_cast<int>(clips.size()));
            for (const auto& [name, clip] : clips) {
                lua::Stack<AudioClip*>::Push(L, clip.get());
                // lua_setfield pops the clip, leaving the bundle's table on top for the next one.
                // A nil value creates no key, which is why a null clip is missing from the result.
                lua_setfield(L, -2, name.c_str());
            }
            lua_setfield(L, -2, bundle.c_str());
        }
        return 1;
    });
}

int WriteDict(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) -> int {
        SoundPlayerManager& self = Manager(L);
        // The new cache is built aside and moved in only at the end, so an exception for a bad key
        // or value leaves the old cache untouched.
        decltype(self.dict) dict;
        // The assigned value sits in slot 3. Nil skips the reading and leaves the new map empty,
        // so assigning nil empties the cache.
        if (!lua_isnil(L, 3)) {
            if (!lua_istable(L, 3)) {
                throw engine::ArgumentException("dict takes a table of bundle names to tables");
            }
            const int top = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, 3) != 0) {
                // The key's type is tested before lua_tostring sees it: that call would change a
                // number key into a string in place and confuse the next lua_next.
                if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1)) {
                    // The walk's leftover keys and values are dropped before throwing, so the
                    // stack is back at the height it had before the walk.
                    lua_settop(L, top);
                    throw engine::ArgumentException("dict: every bundle name maps to a table");
                }
                // The entry is created even when the inner table turns out empty, so such a bundle
                // stays in the cache with no clips.
                auto& clips = dict[lua_tostring(L, -2)];
                // An absolute index is needed because the inner walk moves the top. With top at 3,
                // the bundle name is at 4 and its table at 5, so inner is 5; clip names then come
                // at 6 and clips at 7.
                const int inner = lua_gettop(L);
                lua_pushnil(L);
                while (lua_next(L, inner) != 0) {
                    if (lua_type(L, -2) != LUA_TSTRING) {
                        lua_settop(L, top);
                        throw engine::ArgumentException("dict: clip names are strings");
                    }
                    AudioClip* clip = lua::Stack<AudioClip*>::Check(L, -1);
                    clips[lua_tostring(L, -2)] = clip;
                    // Pops the clip but keeps its name, which lua_next needs to find the following
                    // entry. The pop after this loop does the same for the outer walk, removing
                    // the inner table and keeping the bundle name.
                    lua_pop(L, 1);
                }
                lua_pop(L, 1);
            }
            lua_settop(L, top);
        }
        self.dict = std::move(dict);
        return 0;
    });
}

}  // namespace

BRIVOK_LUA_BINDINGS(Sound) {
    // isPlaying is given no setter, so scripts can only read it; playback changes through the
    // methods.
    registry.Class<AudioSource, engine::Component>("Engine", "AudioSource")
        .Property<&AudioSource::clip, &AudioSource::SetClip>("clip")
        .Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
        .Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
        .Property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
        .Property<&AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake>("playOnAwake")
        .Property<&AudioSource::isPlaying>("isPlaying")
        .Property<&AudioSource::time, &AudioSource::SetTime>("time")
        .Method<&AudioSource::Play>("Play")
        .Method<&PlayOneShot>("PlayOneShot", {"clip"})
        .Method<&PlayOneShotScaled>("PlayOneShot", {"clip", "volumeScale"})
        .Method<&AudioSource::Stop>("Stop")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause");
    // Volume is bound as a static property: scripts set it on the class, not on one listener
    // object.
    registry.Class<engine::AudioListener, engine::Component>("Engine", "AudioListener")
        .StaticProperty<&engine::AudioListener::volume, &engine::AudioListener::SetVolume>(
            "volume");

    // The sources are bound as plain fields, so a script may replace them, including the whole
    // gameSourceList. dict goes through the hand-written accessors, which convert the nested maps
    // to and from tables.
    registry.Class<SoundPlayerManager, engine::Component>("Brivok", "SoundPlayerManager")
        .StaticProperty<&Sound>("Instance")
        .Method<&SoundPlayerManager::Startup>("Startup")
        .Method<&SoundPlayerManager::DestroySelf>("DestroySelf")
        .Method<&SoundPlayerManager::SetMute>("SetMute", {"mute"})
        .Method<&SoundPlayerManager::PlayMusic>("PlayMusic", {"abName", "clipName"})
        .Method<&SoundPlayerManager::PlayGameSound>("PlayGameSound", {"abName", "clipName"})
        .Method<&SoundPlayerManager::PlayLoopGameSound>("PlayLoopGameSound", {"abName", "clipName"})
        .Method<&SoundPlayerManager::StopLoopSound>("StopLoopSound")
        .Method<&SoundPlayerManager::GetIdleSource>("GetIdleSource")
        .Method<&SoundPlayerManager::StopSound>("StopSound", {"clipName"})
        .Method<&SoundPlayerManager::PlayClicp>("PlayClicp", {"source", "clip", "clipName"})
        .Method<&SoundPlayerManager::IsPlayBgMusic>("IsPlayBgMusic", {"isPlay"})
        .Method<&SoundPlayerManager::PlayBgMusic>("PlayBgMusic", {"clip", "clipName"})
        .Method<&SoundPlayerManager::PlaySound>("PlaySound", {"clip", "clipName"})
        .Method<&SoundPlayerManager::PlayLoopSound>("PlayLoopSound", {"clip", "clipName"})
        .Method<&SoundPlayerManager::AddAudioClip>("AddAudioClip", {"abName", "clipName", "clip"})
        .Method<&SoundPlayerManager::GetAudioClip>("GetAudioClip", {"abName", "clipName"})
        .Method<&SoundPlayerManager::Dispose>("Dispose")
        .Field<&SoundPlayerManager::bgAudioSource>("bgAudioSource")
        .Field<&SoundPlayerManager::gameSourceList>("gameSourceList")
        .Field<&SoundPlayerManager::loopSound>("loopSound")
        .Field<&SoundPlayerManager::curAbName>("curAbName")
        .RuntimeProperty("dict", &ReadDict, &WriteDict, nullptr, {lua::LuaType::Kind::Table})
        .Field<&SoundPlayerManager::canPlayGameSound>("canPlayGameSound");

    // The values come from the C++ enumerators and are not consecutive: PointerUp is 4, not 2.
    // Scripts should use the names.
    registry.Enum<Brivok::UIPlaySoundTrigger>(
        "Brivok", "UIPlaySoundTrigger",
        {{"PointerClick", Brivok::UIPlaySoundTrigger::PointerClick},
         {"PointerDown", Brivok::UIPlaySoundTrigger::PointerDown},
         {"PointerUp", Brivok::UIPlaySoundTrigger::PointerUp}});
    registry.Enum<Brivok::UISoundMode>("Brivok", "UISoundMode",
                                       {{"click", Brivok::UISoundMode::click},
                                        {"confirm", Brivok::UISoundMode::confirm},
                                        {"cancel", Brivok::UISoundMode::cancel},
                                        {"close", Brivok::UISoundMode::close}});
    // Trigger decides which pointer notification plays the sound. Changing UISound has no effect
    // on the clip played.
    registry.Class<ClickSound, engine::Component>("Brivok", "ClickSound")
        .Field<&ClickSound::Trigger>("Trigger")
        .Field<&ClickSound::UISound>("UISound");
}
