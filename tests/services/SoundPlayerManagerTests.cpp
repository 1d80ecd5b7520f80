// The sound player over real bundles and the mixer, heard through the WAV device: music, game
// sounds on idle sources, the loop source, the clip cache by bundle, muting, and the UI click.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "EngineFixture.h"
#include "MixedAudio.h"
#include "StepUntil.h"
#include "content/ContentBuilder.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"
#include "services/SoundPlayerManager.h"

namespace {

using namespace std::chrono_literals;
using Brivok::AssetBundleMgr;
using Brivok::ClickSound;
using Brivok::SoundPlayerManager;
using testing_support::SoundingLevel;
namespace fs = std::filesystem;

// A mono 16-bit WAV file holding a constant `level` for `seconds`.
std::string LevelWav(double seconds, float level) {
    // Two bytes are written per frame: 0.05 seconds gives 2205 frames and 4410 bytes of sound. The
    // constant level lets a test add up the levels of the playing sounds and compare the sum with
    // the mix.
    const auto frames = static_cast<std::uint32_t>(seconds * 44100);
    std::string wav = "RIFF";
    // Writes the low `n` bytes of `v`, lowest first, as WAV requires. For example, put(44100, 4)
    // gives 44 AC 00 00 in hex.
    auto put = [&wav](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The RIFF size counts all that follows this field: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    put(36 + frames * 2, 4);
    wav += "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, 44100 frames a second, 88200 bytes a
    // second, 2 bytes per frame, 16 bits per sample. Rate, byte rate and frame size depend on each
    // other, so change them together.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(frames * 2, 4);
    // The level is made signed first, so a negative one would keep its two's complement bits when
    // `put` shifts it. A level of 0.2 becomes 6553.
    const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(level * 32767));
    for (std::uint32_t i = 0; i < frames; ++i)
        put(sample, 2);
    return wav;
}

// AssetBundleMgr has a static Update and is no component itself, so this one passes the engine's
// frames on to it. Loads that are answered on a later frame depend on it.
class BundleManagerDriver : public engine::Component {
public:
    void Update() override { AssetBundleMgr::Update(); }
};

// Builds real bundles in the test's directory, opens an output that writes its mix to a WAV file,
// and creates the player over both. Tests check the sources directly, or mix for a while and
// measure the file.
class SoundPlayerTest : public testing_support::EngineTest {
protected:
    SoundPlayerTest() {
        // The bundle manager is static, so what an earlier test left is shut down first. The
        // bundles must then be on disk and the path set before Initialize.
        AssetBundleMgr::Shutdown();
        BuildBundles();
        AssetBundleMgr::LoadABPath = (dir() / "bundles").string();
        AssetBundleMgr::Initialize();
        engine::GameObject* driver = engine::GameObject::Create("BundleManagerDriver");
        // Keeps the driver through scene changes, so that bundle loads go on being answered.
        engine::GameObject::DontDestroyOnLoad(driver);
        driver->AddComponent<BundleManagerDriver>();

        engine::AudioDeviceSettings settings;
        settings.kind = engine::AudioDeviceKind::WavFile;
        settings.wavFile = dir() / "mix.wav";
        settings.bufferFrames = 512;
        engine::AudioOutput::Open(settings);

        // The sound components are registered before any player or template needs them by type
        // name.
        Brivok::RegisterSoundComponents();
        manager = Brivok::CreateSoundPlayer(engine::GameObject::Create("Audio"));
    }
    // The output closes before the engine's objects go, and the bundle manager shuts down last
    // because those objects use its clips. A test may have closed the output or the manager
    // already, so both must accept a second call.
    void TearDown() override {
        engine::AudioOutput::Close();
        EngineTest::TearDown();
        AssetBundleMgr::Shutdown();
    }

    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path path = dir() / "src" / relative;
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    }
    void BuildBundles() {
        // Each bundle takes the files of one source folder, and the two names may differ:
        // `lobby/uiclicksound` is filled from `click`. Clips are then asked for by file name
        // without the extension.
        Put("build.json", R"({"version": "1.0.0", "bundles": [
            {"name": "music", "files": ["music"]},
            {"name": "slots", "files": ["slots"]},
            {"name": "keno", "files": ["keno"]},
            {"name": "lobby/uiclicksound", "files": ["click"]}]})");
        // The levels differ so that the mix tells which sounds were heard, and the lengths are
        // chosen against the mixing times. Changing a number here changes what the tests below
        // expect.
        Put("music/lobby.wav", LevelWav(2.0, 0.2f));
        Put("music/hall.wav", LevelWav(2.0, 0.1f));
        Put("slots/win.wav", LevelWav(1.0, 0.3f));
        Put("slots/spin.wav", LevelWav(1.0, 0.05f));
        // The build accepts this file by its extension, so the error appears only when the clip is
        // loaded.
        Put("slots/noise.wav", "this is not a sound at all, just some words in a file");
        Put("keno/ball.wav", LevelWav(0.5, 0.1f));
        Put("click/click.wav", LevelWav(0.05, 0.4f));
        brivok::content::BuildOptions options;
        options.source = dir() / "src";
        options.output = dir() / "bundles";
        brivok::content::BuildContent(options);
    }

    engine::AudioSource* Music() const { return manager->bgAudioSource.get(); }
    engine::AudioSource* Game(std::size_t i) const { return manager->gameSourceList[i].get(); }
    engine::AudioSource* Loop() const { return manager->loopSound.get(); }
    int PlayingGameSources() const {
        int playing = 0;
        for (const auto& source : manager->gameSourceList)
            playing += source->isPlaying();
        return playing;
    }
    bool StepUntil(const std::function<bool()>& done) {
        // The member hides the free function of the same name, hence the qualification. It returns
        // false if the condition has not come true within ten seconds.
        return testing_support::StepUntil(engine(), done, 10s);
    }
    void MixFor(double seconds) {
        // Waits for mixed audio, not for clock time, so a slow machine does not shorten the sound.
        // At 44100 Hz, 0.1 seconds means 4410 more frames. The mixer may run past the target,
        // which is why tests allow a tolerance. A failed assertion leaves only this helper, not
        // the calling test.
        const std::uint64_t until =
            engine::AudioOutput::framesMixed() +
            static_cast<std::uint64_t>(seconds * engine::AudioOutput::frequency());
        ASSERT_TRUE(StepUntil([until] { return engine::AudioOutput::framesMixed() >= until; }));
    }
    testing_support::MixedAudio Finish() {
        // Closing comes first so that the WAV file is complete when it is read. Nothing is mixed
        // afterwards, so a test calls this once its sounds are done.
        engine::AudioOutput::Close();
        return testing_support::ReadMix(dir() / "mix.wav");
    }

    SoundPlayerManager* manager = nullptr;
};

TEST_F(SoundPlayerTest, MusicPlaysOnTheMusicSourceAndIsCachedUnderItsBundle) {
    manager->PlayMusic("music", "lobby");
    // Checked without stepping a frame: a clip present in its bundle is loaded and started within
    // the call.
    ASSERT_TRUE(Music()->isPlaying());
    EXPECT_EQ(Music()->clip()->name(), "lobby");
    EXPECT_EQ(manager->GetAudioClip("music", "lobby"), Music()->clip());
    EXPECT_EQ(PlayingGameSources(), 0);
    MixFor(0.1);
    EXPECT_NEAR(SoundingLevel(Finish()), 0.2f, 0.01f);
}

TEST_F(SoundPlayerTest, PlayMusicWhileMusicPlaysReplacesTheClipFromTheStart) {
    manager->PlayMusic("music", "lobby");
    MixFor(0.2);
    const float before = Music()->time();
    EXPECT_GT(before, 0.1f);
    manager->PlayMusic("music", "hall");
    EXPECT_EQ(Music()->clip()->name(), "hall");
    // A position below the old one shows that the new clip starts over and does not inherit the
    // time of the one it replaced.
    EXPECT_LT(Music()->time(), before);
    // From the cache, the same: replaced and restarted.
    manager->PlayMusic("music", "lobby");
    EXPECT_EQ(Music()->clip()->name(), "lobby");
    EXPECT_LT(Music()->time(), 0.1f);
}

TEST_F(SoundPlayerTest, GameSoundsTakeTheFirstIdleSourceAndAreDroppedWhenAllAreBusy) {
    for (int i = 0; i < 4; ++i)
        manager->PlayGameSound("slots", "win");
    EXPECT_EQ(PlayingGameSources(), 4);
    EXPECT_EQ(manager->GetIdleSource(), nullptr);
    // With no idle source the sound is dropped. It neither waits nor takes over a source, so all
    // four clips below must still be `win`.
    manager->PlayGameSound("slots", "spin");
    EXPECT_EQ(PlayingGameSources(), 4);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Game(i)->clip()->name(), "win") << i;

    // A source in the middle is freed to show that the search goes by what is idle and not by a
    // running index.
    Game(1)->Stop();
    EXPECT_EQ(manager->GetIdleSource(), Game(1));
    manager->PlayGameSound("slots", "spin");
    EXPECT_EQ(Game(1)->clip()->name(), "spin");
    EXPECT_TRUE(Game(1)->isPlaying());
    MixFor(0.1);
    // Four sounds at once: 3 × 0.3 + 0.05.
    EXPECT_NEAR(SoundingLevel(Finish()), 0.95f, 0.02f);
}

TEST_F(SoundPlayerTest, GameSoundsOffNeitherLoadNorPlayButTheLoopStillPlays) {
    manager->canPlayGameSound = false;
    manager->PlayGameSound("slots", "win");
    EXPECT_EQ(PlayingGameSources(), 0);
    // The empty cache and the absent bundle show that the flag is tested before any loading
    // starts, not just before playing.
    EXPECT_TRUE(manager->dict.empty());
    EXPECT_EQ(AssetBundleMgr::GetLoadedAssetBundle("slots"), nullptr);

    // The loop sound does not consult `canPlayGameSound`.
    manager->PlayLoopGameSound("slots", "spin");
    EXPECT_TRUE(Loop()->isPlaying());
    EXPECT_TRUE(manager->dict.empty()) << "loop clips loaded on the spot are not cached";

    manager->canPlayGameSound = true;
    manager->PlayGameSound("slots", "win");
    manager->canPlayGameSound = false;
    EXPECT_EQ(PlayingGameSources(), 1) << "switching game sounds off stops nothing";
}

TEST_F(SoundPlayerTest, StopSoundStopsGameSourcesOfThatClipInAnyCase) {
    manager->PlayGameSound("slots", "win");
    manager->PlayGameSound("slots", "spin");
    manager->PlayGameSound("slots", "win");
    manager->PlayLoopGameSound("slots", "win");
    // Sources 0 and 2 hold `win` and source 1 holds `spin`. The name is compared without regard to
    // case, and each match is stopped, not just the first.
    manager->StopSound("WIN");
    EXPECT_FALSE(Game(0)->isPlaying());
    EXPECT_TRUE(Game(1)->isPlaying());
    EXPECT_FALSE(Game(2)->isPlaying());
    EXPECT_TRUE(Loop()->isPlaying()) << "only game sources";
}

TEST_F(SoundPlayerTest, TheLoopSoundPlaysOnPastItsEndUntilStopLoopSound) {
    manager->PlayLoopGameSound("keno", "ball");
    // The clip lasts 0.5 seconds, so still playing after 0.7 means that it has started over.
    MixFor(0.7);
    EXPECT_TRUE(Loop()->isPlaying());
    manager->StopLoopSound();
    EXPECT_FALSE(Loop()->isPlaying());
    MixFor(0.2);
    const testing_support::MixedAudio mix = Finish();
    // About 0.7 of the 0.9 seconds mixed should sound. The lower bound rules out a clip that ended
    // at 0.5, the upper one a loop that went on after the stop.
    EXPECT_GE(testing_support::SoundingSeconds(mix), 0.65);
    EXPECT_LE(testing_support::SoundingSeconds(mix), 0.85);
}

TEST_F(SoundPlayerTest, MuteSilencesTheMusicOnlyAndKeepsItsVolume) {
    manager->PlayMusic("music", "lobby");
    manager->SetMute(true);
    manager->PlayGameSound("slots", "win");
    MixFor(0.15);
    EXPECT_TRUE(Music()->isPlaying()) << "muted music plays on";
    EXPECT_EQ(Music()->volume(), 1.0f);
    engine::AudioOutput::Close();
    // Only the game sound's 0.3 is left; with the music's 0.2 the mix would be at 0.5. Muting is
    // separate from volume, which still reads 1.
    EXPECT_NEAR(SoundingLevel(testing_support::ReadMix(dir() / "mix.wav")), 0.3f, 0.01f);
}

TEST_F(SoundPlayerTest, IsPlayBgMusicSwitchesTheMusicVolumeWithoutStoppingIt) {
    manager->PlayMusic("music", "lobby");
    manager->IsPlayBgMusic(false);
    EXPECT_EQ(Music()->volume(), 0.0f);
    MixFor(0.1);
    EXPECT_TRUE(Music()->isPlaying());
    manager->IsPlayBgMusic(true);
    EXPECT_EQ(Music()->volume(), 1.0f);
    MixFor(0.1);
    const testing_support::MixedAudio mix = Finish();
    // The level is 0.2 and not the 0.1 an average over the whole mix would give, so silence is
    // left out of the measure. The length then shows that only the second half was audible.
    EXPECT_NEAR(SoundingLevel(mix), 0.2f, 0.01f);
    EXPECT_NEAR(testing_support::SoundingSeconds(mix), 0.1, 0.04);
}

// A load that has to wait (here: an asset the bundle lacks, answered a frame later) while a
// request for another bundle completes: each result is filed under its own bundle.
TEST_F(SoundPlayerTest, OverlappingLoadsForTwoBundlesFileEachClipUnderItsOwnBundle) {
    // This request is still open when the next one sets `curAbName` to `keno`. Filing the late
    // null under `curAbName` would overwrite the good `keno` clip, so each request has to remember
    // its own bundle.
    manager->PlayGameSound("slots", "ball");  // slots has no "ball": answered later, with null
    manager->PlayGameSound("keno", "ball");   // answered at once
    ASSERT_NE(manager->GetAudioClip("keno", "ball"), nullptr);
    EXPECT_EQ(manager->curAbName, "keno");
    Step(3);
    EXPECT_NE(manager->GetAudioClip("keno", "ball"), nullptr) << "the failed load kept its bundle";
    ASSERT_EQ(manager->dict.count("slots"), 1u);
    // The failed load does leave an entry, holding null. GetAudioClip returns null both for that
    // and for a missing entry, so only the count tells them apart.
    EXPECT_EQ(manager->dict["slots"].count("ball"), 1u);
    EXPECT_EQ(manager->GetAudioClip("slots", "ball"), nullptr);
    EXPECT_EQ(PlayingGameSources(), 1);
}

TEST_F(SoundPlayerTest, AClipThatIsNotAudioIsAClearErrorAndPlaysNothing) {
    manager->PlayGameSound("slots", "noise");
    // Gives an answer that comes on a later frame time to arrive before the checks.
    Step(3);
    EXPECT_TRUE(log().ContainsPart("noise.wav' could not be loaded"));
    EXPECT_TRUE(log().ContainsPart("not a WAV or Ogg Vorbis file"));
    EXPECT_EQ(PlayingGameSources(), 0);
    EXPECT_EQ(manager->GetAudioClip("slots", "noise"), nullptr);
    MixFor(0.05);
    // Exactly zero: not one sample may reach the mixer.
    EXPECT_EQ(testing_support::SoundingSeconds(Finish()), 0.0);
}

TEST_F(SoundPlayerTest, DisposeStopsMusicAndGameSoundsButNotTheLoopAndDropsTheCache) {
    manager->PlayMusic("music", "lobby");
    manager->PlayGameSound("slots", "win");
    manager->PlayLoopGameSound("slots", "spin");
    manager->Dispose();
    EXPECT_FALSE(Music()->isPlaying());
    EXPECT_EQ(PlayingGameSources(), 0);
    // The loop survives Dispose, so whoever wants silence must also call StopLoopSound.
    EXPECT_TRUE(Loop()->isPlaying());
    EXPECT_TRUE(manager->dict.empty());
}

TEST_F(SoundPlayerTest, ClickSoundPlaysTheLobbyClickAtItsTriggerOnly) {
    struct Case {
        Brivok::UIPlaySoundTrigger trigger;
        Brivok::UISoundMode mode;
        int playsOn;  // 0 click, 1 down, 2 up
    };
    using T = Brivok::UIPlaySoundTrigger;
    using M = Brivok::UISoundMode;
    // The four cases cover the three triggers and use four different modes, yet the same clip is
    // expected each time: the mode does not choose the sound.
    for (const Case c : {Case{T::PointerClick, M::click, 0}, Case{T::PointerDown, M::cancel, 1},
                         Case{T::PointerUp, M::close, 2}, Case{T::PointerUp, M::confirm, 2}}) {
        auto* click = engine::GameObject::CreateUI("Button")->AddComponent<ClickSound>();
        click->Trigger = c.trigger;
        click->UISound = c.mode;
        engine::PointerEventData data;
        for (int notification = 0; notification < 3; ++notification) {
            // Frees all sources, so that the count below reflects this one notification and the
            // click lands on source 0.
            for (const auto& source : manager->gameSourceList)
                source->Stop();
            if (notification == 0) click->OnPointerClick(data);
            if (notification == 1) click->OnPointerDown(data);
            if (notification == 2) click->OnPointerUp(data);
            EXPECT_EQ(PlayingGameSources(), notification == c.playsOn ? 1 : 0)
                << static_cast<int>(c.trigger) << " at " << notification;
        }
        // Stopping a source leaves its clip in place, so this still holds when the last
        // notification played nothing.
        EXPECT_EQ(Game(0)->clip()->name(), "click");
        EXPECT_NE(manager->GetAudioClip("lobby/uiclicksound", "click"), nullptr);
    }
    manager->canPlayGameSound = false;
    auto* click = engine::GameObject::CreateUI("Button")->AddComponent<ClickSound>();
    for (const auto& source : manager->gameSourceList)
        source->Stop();
    engine::PointerEventData data;
    click->OnPointerClick(data);
    EXPECT_EQ(PlayingGameSources(), 0) << "the click is a game sound";
}

TEST_F(SoundPlayerTest, TemplatesWireTheSourcesAndClickSoundsTheirTrigger) {
    engine::Scene holder("templates", false, true);
    // The template refers only to objects within itself, so an asset lookup that finds nothing is
    // enough.
    const engine::AssetLookup noAssets =
        [](std::string_view, std::string_view,
           const std::function<bool(const engine::Object*)>&) -> engine::Object* {
        return nullptr;
    };
    // Source fields name a child object and a component on it. Enum fields are plain numbers: 4 is
    // read as PointerUp and 3 as cancel.
    engine::GameObject* original = engine::ReadObjectTemplate(R"({"name": "Sound", "components": [
        {"type": "SoundPlayerManager", "fields": {
            "bgAudioSource": {"object": "Music", "component": "AudioSource"},
            "gameSourceList": [{"object": "Game", "component": "AudioSource"}],
            "loopSound": {"object": "Loop", "component": "AudioSource"}}},
        {"type": "ClickSound", "fields": {"Trigger": 4, "UISound": 3}}],
      "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "fields": {"loop": true, "volume": 0.5}}]},
        {"name": "Game", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
        {"name": "Loop", "components": [{"type": "AudioSource", "fields": {"loop": true}}]}]})",
                                                              holder, "sound.prefab", noAssets);
    engine::GameObject* root = engine::Instantiate(original);
    ASSERT_NE(root, nullptr);
    auto* wired = root->GetComponent<SoundPlayerManager>();
    ASSERT_NE(wired, nullptr);
    ASSERT_EQ(wired->gameSourceList.size(), 1u);
    // The music source must hang under the new root. If copying left the references alone, the
    // player would still drive the sources of the original template.
    EXPECT_EQ(wired->bgAudioSource->transform()->parent(), root->transform());
    EXPECT_TRUE(wired->bgAudioSource->loop());
    EXPECT_EQ(wired->bgAudioSource->volume(), 0.5f);
    EXPECT_FALSE(wired->gameSourceList[0]->playOnAwake());
    auto* click = root->GetComponent<ClickSound>();
    EXPECT_EQ(click->Trigger, Brivok::UIPlaySoundTrigger::PointerUp);
    EXPECT_EQ(click->UISound, Brivok::UISoundMode::cancel);
}

}  // namespace

// Adds a Lua runtime to the sound fixture. The base constructor has already created the player, so
// scripts find its instance. The runtime is a member and goes only after TearDown has run, so Lua
// values may briefly outlive the engine objects they name.
class SoundBindingsTest : public SoundPlayerTest {
protected:
    SoundBindingsTest() { runtime.InstallRegistered(); }
    std::string Eval(const std::string& chunk) {
        try {
            // The chunk must return a value: `at` throws on an empty result, and that exception is
            // not the kind caught below.
            lua::Value v = runtime.DoString(chunk).at(0);
            v.Push(runtime.state());
            // luaL_tolstring leaves its text on the stack above the pushed value, hence the two
            // pops. The bytes belong to Lua, so they are copied into `text` before the pop.
            std::string text = luaL_tolstring(runtime.state(), -1, nullptr);
            lua_pop(runtime.state(), 2);
            return text;
        } catch (const lua::LuaException& e) {
            // Turns a script error into text, so that a test can compare or search it like a
            // result.
            return "error: " + e.message();
        }
    }
    lua::Runtime runtime;
};

TEST_F(SoundBindingsTest, ScriptsPlayMusicAndSoundsAndReadTheCache) {
    // Lua lists count from 1, and source 1 is busy with `win`, so the idle source is number 2.
    // `curAbName` is `slots`, the bundle requested last.
    EXPECT_EQ(Eval("local S = Shell.Brivok.SoundPlayerManager.Instance\n"
                   "S:PlayMusic('music', 'lobby')\n"
                   "S:PlayGameSound('slots', 'win')\n"
                   "return table.concat({tostring(S.bgAudioSource.isPlaying),\n"
                   "  S.dict.music.lobby.name, S.dict.slots.win.name, #S.gameSourceList,\n"
                   "  tostring(S:GetIdleSource() == S.gameSourceList[2]), S.curAbName}, ',')"),
              "true,lobby,win,4,true,slots");
    // Continues with the sounds started above. `Win` stops source 1, and `spin` is refused while
    // game sounds are off, so the source stays silent. Mute and zero volume both apply and the
    // music still runs.
    EXPECT_EQ(Eval("local S = Shell.Brivok.SoundPlayerManager.Instance\n"
                   "S:StopSound('Win') S:SetMute(true) S:IsPlayBgMusic(false)\n"
                   "S.canPlayGameSound = false\n"
                   "S:PlayGameSound('slots', 'spin')\n"
                   "local music = S.bgAudioSource\n"
                   "return table.concat({tostring(S.gameSourceList[1].isPlaying),\n"
                   "  tostring(music.mute), music.volume, tostring(music.isPlaying)}, ',')"),
              "false,true,0.0,true");
    // The cache can be replaced from a script, and its clips played directly.
    EXPECT_EQ(Eval("local S = Shell.Brivok.SoundPlayerManager.Instance\n"
                   "local clip = S:GetAudioClip('music', 'lobby')\n"
                   "S.dict = {other = {tune = clip}}\n"
                   "S:PlayClicp(S.loopSound, S:GetAudioClip('other', 'tune'), 'tune')\n"
                   "return table.concat({tostring(S:GetAudioClip('music', 'lobby')),\n"
                   "  S.loopSound.clip.name, tostring(S.loopSound.loop)}, ',')"),
              "nil,lobby,true");
    // A bundle name must map to a table of clips, so a number is refused with an error that names
    // the field.
    EXPECT_NE(Eval("Shell.Brivok.SoundPlayerManager.Instance.dict = {music = 3}")
                  .find("ArgumentException: dict: every bundle name maps to a table"),
              std::string::npos);
}

TEST_F(SoundBindingsTest, ScriptsDriveSourcesTheListenerAndClickSounds) {
    // A volume of 2 reads back as 1.0, so it is limited at the top. The unknown clip comes back as
    // nil, and a source accepts that as its clip. `UISound` was never set and shows its default,
    // 1.
    EXPECT_EQ(Eval("local E, B = Shell.Engine, Shell.Brivok\n"
                   "local object = E.GameObject('Button')\n"
                   "local click = object:AddComponent('ClickSound')\n"
                   "click.Trigger = B.UIPlaySoundTrigger.PointerUp\n"
                   "local source = object:AddComponent('AudioSource')\n"
                   "source.clip = B.SoundPlayerManager.Instance:GetAudioClip('x', 'y')\n"
                   "source.volume = 2 source.loop = true\n"
                   "E.AudioListener.volume = 0.5\n"
                   "return table.concat({click.Trigger, click.UISound, B.UISoundMode.close,\n"
                   "  source.volume, tostring(source.loop), tostring(source.isPlaying),\n"
                   "  source.time, E.AudioListener.volume}, ',')"),
              "4,1,4,1.0,true,false,0.0,0.5");
    // The listener volume is global and would make later tests quieter if it stayed at 0.5.
    engine::AudioListener::SetVolume(1.0f);
}

// Every row of the sound rows of the script surface resolves from Lua in the form it names.
TEST_F(SoundBindingsTest, EverySoundSurfaceRowResolves) {
    // `resolve` walks the dotted path from `Shell` and tests the member by its form. Static
    // members are looked up on the class, the others on a ready instance. A field only has to be
    // readable and not a function, since its value may be nil; a static field must have a value.
    // An unknown form gives false.
    runtime.DoString(
        "local E, B = Shell.Engine, Shell.Brivok\n"
        "local object = E.GameObject('Button')\n"
        "instances = {['Shell.Brivok.SoundPlayerManager'] = B.SoundPlayerManager.Instance,\n"
        "  ['Shell.Brivok.ClickSound'] = object:AddComponent('ClickSound'),\n"
        "  ['Shell.Engine.AudioSource'] = object:AddComponent('AudioSource')}\n"
        "function resolve(path, member, form)\n"
        "  local class = Shell\n"
        "  for part in path:gmatch('[^.]+') do if part ~= 'Shell' then class = class[part] end "
        "end\n"
        "  if form == 'static' then return type(class[member]) == 'function' end\n"
        "  if form == 'static-field' then\n"
        "    local v = class[member] return v ~= nil and type(v) ~= 'function' end\n"
        "  local object = instances[path]\n"
        "  if form == 'method' then return type(object[member]) == 'function' end\n"
        "  if form == 'field' then\n"
        "    local ok = pcall(function() return object[member] end)\n"
        "    return ok and type(object[member]) ~= 'function' end\n"
        "  return false\n"
        "end");
    std::ifstream rows(SOUND_SURFACE_ROWS);
    ASSERT_TRUE(rows) << SOUND_SURFACE_ROWS;
    int count = 0;
    for (std::string line; std::getline(rows, line);) {
        // Blank lines and lines starting with # are skipped. The rest are three words split at
        // white space; a row lacking its form fails, because the empty form matches none.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string path, member, form;
        row >> path >> member >> form;
        EXPECT_EQ(Eval("return resolve('" + path + "', '" + member + "', '" + form + "')"), "true")
            << line;
        ++count;
    }
    // Without this, a file with no rows would pass, as the loop would check nothing.
    EXPECT_GT(count, 40);
}

TEST_F(SoundPlayerTest, ASoundWhoseBundleCannotBeReadIsAWarningAndNoSound) {
    AssetBundleMgr::Shutdown();  // as before the bundle manager is initialised
    auto* click = engine::GameObject::CreateUI("Button")->AddComponent<ClickSound>();
    engine::PointerEventData data;
    EXPECT_NO_THROW(click->OnPointerClick(data));
    EXPECT_NO_THROW(manager->PlayMusic("music", "lobby"));
    EXPECT_EQ(PlayingGameSources(), 0);
    EXPECT_FALSE(Music()->isPlaying());
    // An unreadable bundle leaves no entry, so the next request tries again. An asset missing from
    // a readable bundle is different: it is cached as null.
    EXPECT_TRUE(manager->dict.empty()) << "a later try may succeed";
    EXPECT_TRUE(log().ContainsPart("SoundPlayerManager: no sound lobby/uiclicksound/click"));
}

TEST_F(SoundPlayerTest, APreloadedClickPlaysBeforeTheBundleManagerIsUp) {
    AssetBundleMgr::Shutdown();
    engine::AudioClip* carried = testing_support::LevelClip("click", 0.05, 0.4f);
    engine::GameObject* screen = engine::GameObject::CreateUI("Loading");
    // The object stays inactive while its fields are filled in. Activating it puts the clip into
    // the cache, so the bundle name, clip name and clip must be set by then.
    screen->SetActive(false);
    auto* preload = screen->AddComponent<Brivok::PreloadSound>();
    preload->abName = "lobby/uiclicksound";
    preload->clipName = "click";
    preload->clip = carried;
    screen->SetActive(true);
    EXPECT_EQ(manager->GetAudioClip("lobby/uiclicksound", "click"), carried);

    auto* click = screen->AddComponent<ClickSound>();
    engine::PointerEventData data;
    click->OnPointerClick(data);
    EXPECT_EQ(PlayingGameSources(), 1);
    EXPECT_EQ(Game(0)->clip(), carried);
    // No warning means that the click came from the cache and the closed bundle manager was never
    // asked.
    EXPECT_TRUE(log().Messages(engine::LogLevel::Warning).empty());

    // A clip already cached is kept; one whose bundle went reads as absent.
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->SetActive(false);
    auto* again = other->AddComponent<Brivok::PreloadSound>();
    again->abName = "lobby/uiclicksound";
    again->clipName = "click";
    // A different clip under the same names, so the comparison below shows which of the two was
    // kept.
    again->clip = testing_support::LevelClip("click", 0.05, 0.1f);
    other->SetActive(true);
    EXPECT_EQ(manager->GetAudioClip("lobby/uiclicksound", "click"), carried);
    // The cache does not keep a clip alive. Once the clip is destroyed its entry reads as null,
    // and callers never get a pointer to a dead object.
    engine::Object::DestroyImmediate(carried);
    EXPECT_EQ(manager->GetAudioClip("lobby/uiclicksound", "click"), nullptr);
}
