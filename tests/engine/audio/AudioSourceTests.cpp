// Audio sources through the mixer, heard through the WAV device: what plays appears in the mix
// at its level and for its length, and isPlaying follows the mixer.

#include <gtest/gtest.h>

#include <chrono>

#include "EngineFixture.h"
#include "MixedAudio.h"
#include "StepUntil.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LevelClip;
using testing_support::ReadMix;
using testing_support::SoundingLevel;
using testing_support::SoundingSeconds;

// Each test gets the mixer writing into a WAV file in its own folder. The order is to play, step
// the engine until enough is mixed, call Finish, and then measure the file, since levels and
// lengths can be judged only from the finished mix.
class AudioSourceTest : public testing_support::EngineTest {
protected:
    // One test also calls this directly for each of its cases, so it has to work repeatedly and
    // while an output from an earlier call is still open. The same path is used again each time.
    void SetUp() override {
        wav_ = dir() / "mix.wav";
        engine::AudioDeviceSettings settings;
        settings.kind = engine::AudioDeviceKind::WavFile;
        settings.wavFile = wav_;
        // 512 frames are about 11.6 ms at 44100 Hz. Lengths in the mix may be off by about a
        // block, which is part of why the tests compare them with tolerances of 0.02 s and more.
        settings.bufferFrames = 512;
        ASSERT_TRUE(engine::AudioOutput::Open(settings));
        engine::AudioOutput::SetMasterVolume(1.0f);
    }
    void TearDown() override {
        // After a test that called Finish this is a second Close, so closing a closed output must
        // do no harm.
        engine::AudioOutput::Close();
        // The master volume is set through a static call and not tied to the fixture object, so it
        // is put back here for whichever test runs next.
        engine::AudioOutput::SetMasterVolume(1.0f);
        EngineTest::TearDown();
    }

    // The clip may be left null for a source that plays one-shots alone. The source is a component
    // of a new GameObject, and destroying that object is how a test gets rid of it.
    engine::AudioSource* NewSource(engine::AudioClip* clip = nullptr) {
        auto* source = engine::GameObject::Create("Source")->AddComponent<engine::AudioSource>();
        source->SetClip(clip);
        return source;
    }
    // Gives the condition up to 10 s. Callers assert the result, so a sound that does not end
    // fails its test instead of hanging it.
    bool StepUntil(const std::function<bool()>& done) {
        return testing_support::StepUntil(engine(), done, 10s);
    }
    // Lets the mixer run on for `seconds` of output.
    void MixFor(double seconds) {
        // The wait is counted in mixed frames, not in engine steps or clock time: 0.1 s at 44100
        // Hz is 4410 frames beyond what is mixed now. The real count may go somewhat past the
        // target, because the condition is looked at between steps.
        const std::uint64_t until =
            engine::AudioOutput::framesMixed() +
            static_cast<std::uint64_t>(seconds * engine::AudioOutput::frequency());
        // ASSERT_TRUE returns from this helper alone, so the calling test goes on after a failure
        // here.
        ASSERT_TRUE(StepUntil([until] { return engine::AudioOutput::framesMixed() >= until; }));
    }
    // Closes the output and reads what it wrote.
    testing_support::MixedAudio Finish() {
        // Closing comes first so that the file is complete when it is read. Nothing more can be
        // mixed into it afterwards, so tests call this once their playing is done.
        engine::AudioOutput::Close();
        return ReadMix(wav_);
    }

    std::filesystem::path wav_;
};

TEST_F(AudioSourceTest, APlayedClipSoundsAtItsLevelForItsLengthAndIsPlayingFollowsIt) {
    engine::AudioSource* source = NewSource(LevelClip("tone", 0.25, 0.5f));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Waiting for the time to pass 0.05 s shows that the mixer really advances the clip, before
    // its end is tested.
    ASSERT_TRUE(StepUntil([&] { return source->time() > 0.05f; }));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LE(source->time(), 0.25f);
    ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
    // A clip that ran out reports time 0, not its length.
    EXPECT_EQ(source->time(), 0.0f);
    // Mixing a little longer gives a clip that went on past its end the chance to show up as extra
    // sounding time.
    MixFor(0.1);

    const testing_support::MixedAudio mix = Finish();
    ASSERT_EQ(mix.frequency, 44100);
    EXPECT_NEAR(SoundingSeconds(mix), 0.25, 0.02);
    EXPECT_NEAR(SoundingLevel(mix), 0.5f, 0.01f);
}

TEST_F(AudioSourceTest, VolumeMuteAndTheListenerScaleTheLevel) {
    // The expected level is 0.8 times volume times master, or 0 when muted: 0.8 * 0.5 * 1 = 0.4
    // and 0.8 * 1 * 0.25 = 0.2.
    struct Case {
        float volume;
        bool mute;
        float master;
        float level;  // in the mix, for a clip at 0.8
    };
    for (const Case c : {Case{0.5f, false, 1.0f, 0.4f}, Case{1.0f, false, 0.25f, 0.2f},
                         Case{1.0f, true, 1.0f, 0.0f}}) {
        // A fresh output for each case keeps the levels of one case out of the mix measured for
        // the next. In the first round it replaces the output the fixture has just opened.
        SetUp();
        engine::AudioListener::SetVolume(c.master);
        engine::AudioSource* source = NewSource(LevelClip("tone", 0.15, 0.8f));
        source->SetVolume(c.volume);
        source->SetMute(c.mute);
        source->Play();
        // A muted source plays on: it is playing, just not heard.
        EXPECT_TRUE(source->isPlaying());
        ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
        EXPECT_EQ(source->volume(), c.volume) << "mute keeps the volume";
        const testing_support::MixedAudio mix = Finish();
        EXPECT_NEAR(SoundingLevel(mix, 0.01f), c.level, 0.01f)
            << c.volume << " " << c.mute << " " << c.master;
        // The source goes before the next round, so that a single source exists per case.
        engine::Object::DestroyImmediate(source->gameObject());
    }
}

TEST_F(AudioSourceTest, VolumeAndMuteChangeWhatIsPlayingAtOnce) {
    engine::AudioSource* source = NewSource(LevelClip("tone", 1.0, 0.8f));
    // Looping keeps the clip from ending on its own, so a change in level can come only from the
    // calls below.
    source->SetLoop(true);
    source->Play();
    MixFor(0.1);
    source->SetMute(true);
    MixFor(0.1);
    source->SetMute(false);
    source->SetVolume(0.25f);
    MixFor(0.1);
    const testing_support::MixedAudio mix = Finish();
    // The three phases last about 0.1 s each, which makes about ten windows of 0.01 s. Asking for
    // five leaves room for windows that straddle a change. The last phase is expected at 0.8 *
    // 0.25 = 0.2.
    const std::vector<float> levels = testing_support::WindowLevels(mix);
    int loud = 0, silent = 0, quiet = 0;
    for (float level : levels) {
        loud += std::abs(level - 0.8f) < 0.01f;
        silent += level < 0.001f;
        quiet += std::abs(level - 0.2f) < 0.01f;
    }
    EXPECT_GE(loud, 5);
    EXPECT_GE(silent, 5);
    EXPECT_GE(quiet, 5);
}

TEST_F(AudioSourceTest, ALoopingClipPlaysOnUntilStoppedAndItsTimeWraps) {
    engine::AudioSource* source = NewSource(LevelClip("loop", 0.1, 0.5f));
    source->SetLoop(true);
    source->Play();
    // 0.35 s is three and a half rounds of a 0.1 s clip, so a time that did not wrap would fail
    // the check below.
    MixFor(0.35);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.1f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    // If Stop had no effect, the sound would go on to about 0.55 s in all, beyond the upper bound
    // of 0.45.
    MixFor(0.2);
    const testing_support::MixedAudio mix = Finish();
    EXPECT_GE(SoundingSeconds(mix), 0.3);
    EXPECT_LE(SoundingSeconds(mix), 0.45);
}

TEST_F(AudioSourceTest, APausedClipHoldsItsPlaceAndGoesOnWhereItStopped) {
    engine::AudioSource* source = NewSource(LevelClip("tone", 0.2, 0.5f));
    source->Play();
    ASSERT_TRUE(StepUntil([&] { return source->time() > 0.05f; }));
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    MixFor(0.2);
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
    MixFor(0.05);
    const testing_support::MixedAudio mix = Finish();
    // Had UnPause started the clip over, the mix would hold more than 0.05 + 0.2 = 0.25 s of
    // sound, outside the tolerance.
    EXPECT_NEAR(SoundingSeconds(mix), 0.2, 0.03) << "the pause adds silence, not sound";
}

// A clip whose first half holds 0.2 and second half 0.6: where playback is shows in the mix.
engine::AudioClip* TwoLevelClip(double seconds) {
    engine::AudioClip* clip = LevelClip("steps", seconds, 0.2f);
    const auto half = static_cast<std::size_t>(clip->samples() / 2);
    // The second argument is the offset, so the write starts at the middle and leaves the first
    // half at 0.2. For a 0.4 s clip the level changes at 0.2 s.
    clip->SetData(std::vector<float>(half, 0.6f), static_cast<int>(half));
    return clip;
}

TEST_F(AudioSourceTest, SettingTheTimeMovesPlaybackThere) {
    engine::AudioSource* source = NewSource(TwoLevelClip(0.4));
    // The first run sounds from 0.3 to 0.4 s, which is 0.1 s of the 0.6 level. The second plays
    // 0.05 s at 0.2, then jumps to 0.25 and adds 0.15 s at 0.6.
    source->SetTime(0.3f);  // before Play: where it starts
    EXPECT_FLOAT_EQ(source->time(), 0.3f);
    source->Play();
    // Once playing, the time may already have moved on, so it is compared with a lower bound.
    // Before Play it has to match exactly.
    EXPECT_GE(source->time(), 0.3f);
    ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
    EXPECT_EQ(source->time(), 0.0f) << "a finished clip starts from its beginning again";

    source->Play();
    MixFor(0.05);
    source->SetTime(0.25f);  // playing: jumps on
    EXPECT_GE(source->time(), 0.25f);
    ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
    MixFor(0.05);
    const testing_support::MixedAudio mix = Finish();
    const std::vector<float> levels = testing_support::WindowLevels(mix);
    const auto at = [&](float level) {
        return std::count_if(levels.begin(), levels.end(),
                             [level](float l) { return std::abs(l - level) < 0.01f; });
    };
    // The windows are 0.01 s long, so 0.1 s gives 10 and 0.15 s gives 15. The tolerance takes up
    // windows that hold two levels and mixing that ran past its target.
    EXPECT_NEAR(static_cast<double>(at(0.6f)), 10 + 15, 3)
        << "0.1 s, then 0.15 s of the second half";
    EXPECT_NEAR(static_cast<double>(at(0.2f)), 5, 2) << "0.05 s of the first half";
}

TEST_F(AudioSourceTest, SeekingAPausedOrLoopingClipGoesOnFromThere) {
    engine::AudioSource* source = NewSource(TwoLevelClip(0.2));
    source->SetLoop(true);
    source->Play();
    MixFor(0.05);
    source->Pause();
    source->SetTime(0.15f);
    EXPECT_FLOAT_EQ(source->time(), 0.15f);
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    // From 0.15 the 0.3 s cover the last 0.05 s, one full round of 0.2 s and 0.05 s of another, so
    // the end is passed twice. With the 0.05 s before the pause that makes 0.35 s.
    MixFor(0.3);
    EXPECT_TRUE(source->isPlaying()) << "the loop goes round past its end";
    EXPECT_LT(source->time(), 0.2f);
    source->Stop();
    const testing_support::MixedAudio mix = Finish();
    // Both halves keep coming round after the seek: about 0.35 s of sound in all.
    EXPECT_NEAR(testing_support::SoundingSeconds(mix), 0.35, 0.04);
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndStopEndsThemAll) {
    engine::AudioClip* bed = LevelClip("bed", 1.0, 0.2f);
    engine::AudioClip* shot = LevelClip("shot", 0.3, 0.1f);
    engine::AudioSource* source = NewSource(bed);
    source->SetVolume(0.5f);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(shot);
    source->PlayOneShot(shot, 2.0f);
    // Shorter than the 0.3 s shots, so all three sounds last until Stop. The source's volume
    // scales the one-shots too: the bed gives 0.2 * 0.5, the first shot 0.1 * 0.5 and the second
    // 0.1 * 0.5 * 2, so a one-shot's own scale may exceed 1.
    MixFor(0.15);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    const testing_support::MixedAudio mix = Finish();
    // 0.1 + 0.05 + 0.1 while all three sound.
    EXPECT_NEAR(SoundingLevel(mix), 0.25f, 0.01f);
}

TEST_F(AudioSourceTest, OneShotsAloneKeepTheSourcePlayingUntilTheyEnd) {
    // Without a clip, isPlaying can be true only because of the one-shot.
    engine::AudioSource* source = NewSource();
    source->PlayOneShot(LevelClip("shot", 0.1, 0.3f));
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
    const testing_support::MixedAudio mix = Finish();
    EXPECT_NEAR(SoundingSeconds(mix), 0.1, 0.02);
}

TEST_F(AudioSourceTest, MoreSourcesThanChannelsAllPlay) {
    std::vector<engine::AudioSource*> sources;
    // The 40 sources share one clip. Its low level keeps the sum at 40 * 0.01 = 0.4, below full
    // scale, so sources that were dropped would show as a lower level. The clip outlasts the 0.1 s
    // mixed, so none ends early.
    engine::AudioClip* clip = LevelClip("tone", 0.3, 0.01f);
    for (int i = 0; i < 40; ++i) {
        sources.push_back(NewSource(clip));
        sources.back()->Play();
    }
    for (engine::AudioSource* source : sources)
        EXPECT_TRUE(source->isPlaying());
    MixFor(0.1);
    const testing_support::MixedAudio mix = Finish();
    EXPECT_NEAR(SoundingLevel(mix), 0.4f, 0.01f);
}

TEST_F(AudioSourceTest, AClipTheMixerCannotDecodePlaysNothingAndSaysSo) {
    // A WAV header the header reader takes, with samples of a kind no decoder knows.
    std::string wav = "RIFF";
    // Appends the low n bytes of v, lowest first, as WAV headers store numbers: put(0x1234, 2)
    // adds 0x34 and then 0x12.
    auto put = [&wav](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data chunk's header and the 400 bytes of samples.
    put(36 + 400, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(0x1234, 2);  // an unknown format code
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(400, 4);
    wav += std::string(400, '\x7f');
    engine::AudioClip* clip =
        engine::Asset::Adopt(engine::AudioClip::FromFile("broken", wav, "broken.wav"));
    engine::AudioSource* source = NewSource(clip);
    // Making the clip succeeds, since its header can be read. The failure comes with Play, which
    // logs it and leaves the source stopped.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log().ContainsPart("the clip \"broken\" cannot be decoded"));
    MixFor(0.05);
    EXPECT_EQ(SoundingSeconds(Finish()), 0.0);
}

TEST_F(AudioSourceTest, AClipTooLongToHoldInMemoryIsRefused) {
    // A header's word for an hour of audio is not decoded.
    engine::AudioClip* clip =
        engine::Asset::Adopt(std::make_unique<engine::AudioClip>("hour", 3600 * 44100, 2, 44100));
    engine::AudioSource* source = NewSource(clip);
    // The length is judged when the clip is played, not when it is made. 3600 * 44100 is
    // 158,760,000, which still fits a 32-bit int.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log().ContainsPart("the clip \"hour\" is too long to play (over 10 minutes)"));
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipAndDisablingStopsIt) {
    engine::GameObject* object = engine::GameObject::Create("Music");
    // The object stays inactive until the clip and loop are set, so that waking it finds a clip to
    // start. The test relies on play-on-awake being on by default.
    object->SetActive(false);
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetClip(LevelClip("music", 1.0, 0.2f));
    source->SetLoop(true);
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, AWavFileThatCannotBeWrittenFallsBackToTheNoneDevice) {
    // The fixture has already opened an output, which is closed first. The failed Open returns
    // false but still leaves a usable device behind, with a single warning in the log.
    engine::AudioOutput::Close();
    engine::AudioDeviceSettings settings;
    settings.kind = engine::AudioDeviceKind::WavFile;
    settings.wavFile = dir() / "no such folder" / "mix.wav";
    EXPECT_FALSE(engine::AudioOutput::Open(settings));
    EXPECT_EQ(engine::AudioOutput::kind(), engine::AudioDeviceKind::None);
    EXPECT_EQ(log().Messages(engine::LogLevel::Warning).size(), 1u);
    // The none device plays at the real pace, so sounds still end when they should.
    engine::AudioSource* source = NewSource(LevelClip("tone", 0.1, 0.5f));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(StepUntil([&] { return !source->isPlaying(); }));
}

}  // namespace
