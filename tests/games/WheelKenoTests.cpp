// The prize wheel in fixed ticks (its stop angles and its timeline) and the keno draw over
// real bundles: ball faces from the atlas, the release sound, balls rolling into their slots.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "content/ContentBuilder.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "games/GameComponents.h"
#include "games/LuckyWheel.h"
#include "resources/AssetBundleMgr.h"
#include "services/SoundPlayerManager.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// The wheel component turns a separate child, the disc, so the tests compare two views of one
// spin: the angle the wheel keeps for itself and the rotation the disc really shows.
class WheelTest : public testing_support::EngineTest {
protected:
    WheelTest() {
        auto* object = GameObject::Create("Wheel");
        wheel_ = object->AddComponent<LuckyWheel>();
        disc_ = GameObject::Create("Disc")->transform();
        disc_->SetParent(object->transform());
        wheel_->node = disc_;
    }
    // Fixed ticks of 0.02 s, one per frame.
    void Ticks(int count) { Step(count, 0.02); }
    LuckyWheel* wheel_ = nullptr;
    engine::Transform* disc_ = nullptr;
};

TEST_F(WheelTest, EndAnglesTurnOneToThreeTimesClockwise) {
    // The expected value is −720 less the remainder of the angle's size by 360, whatever its sign.
    // 450 leaves 90 and gives −810, the same as 90 and −90; −1000 leaves 280 and gives −1000; a
    // full 360 leaves nothing and gives −720.
    const std::pair<float, float> cases[] = {{90, -810}, {-90, -810}, {360, -720},
                                             {0, -720},  {450, -810}, {-1000, -1000}};
    for (auto [given, expected] : cases) {
        wheel_->SetEndAngle(given);
        EXPECT_FLOAT_EQ(wheel_->EndAngle(), expected) << given;
    }
    EXPECT_EQ(wheel_->GetCurClockwiseAngle(), 0.0f);
    // Zero and minus zero compare equal, so the check above cannot tell them apart; the sign bit
    // can.
    EXPECT_TRUE(std::signbit(wheel_->GetCurClockwiseAngle())) << "a wheel at rest reads −0";
}

TEST_F(WheelTest, TheTimelineSpinsUpWaitsEasesInAndReportsOnce) {
    // Full speed is 360 degrees a second and idle speed 30, with one second to spin up and a
    // minimum of half a second before the stop may begin.
    wheel_->Init(360, 30, 1.0f, 0.5f);
    Ticks(10);
    // Ten ticks are 0.2 s, so the disc has turned 6 degrees clockwise, which reads as 354 because
    // Euler angles come back wrapped.
    EXPECT_NEAR(disc_->localEulerAngles().z, 360 - 30 * 0.2f, 1e-2f) << "idle spin is clockwise";
    // Back to zero, so that the idle turn does not count in the spin-up sum checked below.
    disc_->SetLocalEulerAngles({0, 0, 0});
    int finished = 0;
    wheel_->SwitchStart(90, [&] { ++finished; });
    EXPECT_EQ(wheel_->state(), LuckyWheel::State::Start);
    Ticks(10);
    // Linear spin-up: after n ticks the factor is n × 0.02 and the wheel has turned
    // 360 × 0.02 × 0.02 × (1 + … + n) degrees.
    EXPECT_NEAR(wheel_->factor(), 0.2f, 1e-5f);
    // 360 × 0.02 × 0.02 is 0.144, and 1 + … + 10 is 55: 7.92 degrees turned, read as 352.08.
    EXPECT_NEAR(disc_->localEulerAngles().z, 360 - 0.144f * 55, 1e-2f);
    // With the ten ticks before, this makes 25 ticks or 0.5 s, exactly the minimum time; the next
    // tick moves on to the final easing.
    Ticks(15);
    EXPECT_EQ(wheel_->state(), LuckyWheel::State::StopReady);
    Ticks(1);
    EXPECT_EQ(wheel_->state(), LuckyWheel::State::End)
        << "the minimum time is over before full speed";
    EXPECT_LT(wheel_->factor(), 1.0f);
    // The easing starts from the current angle reduced to less than one turn, in the clockwise
    // range from −360 (excluded) to 0.
    EXPECT_LE(wheel_->tmpAngle(), 0.0f);
    EXPECT_GT(wheel_->tmpAngle(), -360.0f);
    int ticks = 0;
    // The limit of 2000 ticks, 40 s of wheel time, turns a wheel that never stops into a failed
    // check instead of a hanging test.
    while (wheel_->state() != LuckyWheel::State::Stop && ticks++ < 2000)
        Ticks(1);
    EXPECT_EQ(finished, 1);
    EXPECT_LE(std::fabs(wheel_->tmpAngle() + 810), 1.0f) << "left where it stopped, not snapped";
    EXPECT_NE(wheel_->tmpAngle(), -810.0f);
    // −810 plus three turns is 270. Adding whole turns before fmod keeps the remainder positive
    // even for a negative reading.
    EXPECT_NEAR(std::fmod(disc_->localEulerAngles().z + 360.0f * 3, 360.0f), 270.0f, 1.0f)
        << "90 degrees clockwise from rest";
    wheel_->SwitchStop();
    EXPECT_EQ(finished, 1) << "the callback was cleared";
}

TEST_F(WheelTest, AWheelAtRestEntersTheStopFromMinusZero) {
    // Both speeds and the minimum time are zero, so the disc has not moved when the stop begins
    // and the starting angle can be checked exactly.
    wheel_->Init(0, 0, 1.0f, 0.0f);
    int finished = 0;
    wheel_->SwitchStart(180, [&] { ++finished; });
    Ticks(2);
    ASSERT_EQ(wheel_->state(), LuckyWheel::State::End);
    EXPECT_EQ(wheel_->tmpAngle(), 0.0f);
    EXPECT_TRUE(std::signbit(wheel_->tmpAngle())) << "z − 360 = −360, whose remainder is −0";
    Ticks(1);
    // One easing tick from −0 towards −900: −900 × 0.04.
    EXPECT_NEAR(wheel_->tmpAngle(), -36.0f, 1e-3f);
    // Stopping by hand during the easing jumps to the end angle: −900 is half a turn beyond two
    // full ones, so the disc reads 180. It also runs the callback.
    wheel_->SwitchStop();
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(std::fmod(disc_->localEulerAngles().z, 360.0f), 180.0f, 1e-3f);
    EXPECT_EQ(wheel_->state(), LuckyWheel::State::Stop);
}

// The callback is let go before it runs, so a callback that starts the next spin keeps the new
// spin's callback.
TEST_F(WheelTest, ACallbackThatStartsTheNextSpinKeepsItsCallback) {
    wheel_->Init(360, 0, 0.1f, 0.1f);
    int first = 0, second = 0;
    // No tick runs in this test; SwitchStop alone ends both spins. The second SwitchStart happens
    // inside the first SwitchStop, which must leave the new state and callback untouched when it
    // returns.
    wheel_->SwitchStart(45, [&] {
        ++first;
        wheel_->SwitchStart(90, [&] { ++second; });
    });
    wheel_->SwitchStop();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(wheel_->state(), LuckyWheel::State::Start);
    wheel_->SwitchStop();
    EXPECT_EQ(second, 1);
}

// ---- keno ------------------------------------------------------------------------------------

class BundleDriver : public engine::Component {
public:
    // The bundle manager is static and gets no frame calls by itself, so a component passes them
    // on.
    void Update() override { Brivok::AssetBundleMgr::Update(); }
};

// Sets up a complete draw by hand: bundles built on disk, an audio player, the three path points,
// and an inactive ball to copy. The controller is switched on last, when everything it refers to
// exists.
class KenoTest : public testing_support::EngineTest {
protected:
    KenoTest() {
        Brivok::RegisterGameComponents();
        // The manager's state is static and could carry over from an earlier test. The order below
        // matters: build the bundles, point the manager at them, then initialize it.
        Brivok::AssetBundleMgr::Shutdown();
        BuildBundles();
        Brivok::AssetBundleMgr::LoadABPath = (dir() / "bundles").string();
        Brivok::AssetBundleMgr::Initialize();
        auto* driver = GameObject::Create("Driver");
        GameObject::DontDestroyOnLoad(driver);
        driver->AddComponent<BundleDriver>();
        Brivok::RegisterSoundComponents();
        sound_ = Brivok::CreateSoundPlayer(GameObject::Create("Audio"));

        auto* uiRoot = GameObject::CreateUI("UIRoot");
        auto* background = GameObject::CreateUI("Background");
        background->transform()->SetParent(uiRoot->transform());
        // The slot spacing depends on this scale: a ball 40 wide takes 20 units, so the second
        // ball ends at x = 280.
        background->transform()->SetLocalScale({0.5f, 0.5f, 1});
        const auto point = [](const char* name, Vector3 at) {
            auto* object = GameObject::Create(name);
            object->transform()->SetPosition(at);
            return object->transform();
        };
        auto* object = GameObject::CreateUI("Keno");
        // Inactive while its fields are filled in, so that activation at the end of the
        // constructor finds them complete.
        object->SetActive(false);
        draw_ = object->AddComponent<BallController>();
        // The path runs 500 down and then 300 to the right, 800 units in all, the length from
        // which the speed of 16 follows.
        draw_->startPos = point("Start", {0, 0, 0});
        draw_->midPos = point("Mid", {0, -500, 0});
        draw_->endPos = point("End", {300, -500, 0});
        draw_->ballParent = GameObject::CreateUI("Balls")->transform();
        // Red at index 1 alone makes a wrongly chosen colour visible for the ball that uses this
        // index.
        draw_->colors = {engine::Color::White(), engine::Color(1, 0, 0, 1), engine::Color::White(),
                         engine::Color::White(), engine::Color::White()};
        draw_->rotateSpeed = 90;
        auto* ball = GameObject::CreateUI("BallTemplate");
        // Copies of an inactive template start out inactive, which lets balls wait for their
        // release.
        ball->SetActive(false);
        static_cast<engine::RectTransform*>(ball->transform())->SetSizeDelta({40, 40});
        auto* movement = ball->AddComponent<BallMovement>();
        auto* label = GameObject::CreateUI("Num");
        label->transform()->SetParent(ball->transform());
        movement->textLabel = label->AddComponent<engine::RichText>();
        movement->image = ball->AddComponent<engine::Image>();
        draw_->ballTemplate = ball;
        object->SetActive(true);
    }
    // Scene objects that use sprites and clips are destroyed before the bundles behind them are
    // shut down.
    void TearDown() override {
        EngineTest::TearDown();
        Brivok::AssetBundleMgr::Shutdown();
    }
    void BuildBundles() {
        const auto put = [this](const std::string& relative, const std::string& bytes) {
            const auto path = dir() / "src" / relative;
            engine::files::EnsureDirectory(path.parent_path());
            engine::files::WriteFileAtomic(path, bytes);
        };
        put("build.json", R"({"version": "1.0.0", "bundles": [
            {"name": "game_keno/atalas", "files": ["keno/atlas"]},
            {"name": "game_keno/music", "files": ["keno/music"]}]})");
        put("keno/atlas/balls.png", asset_files::Png(80, 16));
        std::string sprites;
        // Five 16-pixel cells fill the 80-pixel sheet from left to right. The prefix already ends
        // in 0, so the tenth is named "keno_ball010", as the test expects.
        for (int i = 6; i <= 10; ++i) {
            sprites += std::string(sprites.empty() ? "" : ",") + R"({"name": "keno_ball0)" +
                       std::to_string(i) + R"(", "rect": [)" + std::to_string((i - 6) * 16) +
                       ", 0, 16, 16]}";
        }
        put("keno/atlas/balls.atlas", R"({"texture": "balls.png", "sprites": [)" + sprites + "]}");
        put("keno/music/ballout.wav", asset_files::Wav(1, 8000, 16, 800));
        brivok::content::BuildOptions options;
        options.source = dir() / "src";
        options.output = dir() / "bundles";
        brivok::content::BuildContent(options);
    }
    BallController* draw_ = nullptr;
    Brivok::SoundPlayerManager* sound_ = nullptr;
};

TEST_F(KenoTest, BallsGetTheirFacesRollIntoTheirSlotsOneAfterAnotherWithTheSound) {
    ASSERT_EQ(draw_->sprites.size(), 5u);
    EXPECT_EQ(draw_->sprites[0]->name(), "keno_ball06");
    EXPECT_EQ(draw_->sprites[4]->name(), "keno_ball010");

    std::vector<int> arrived;
    // The last list gives an index into faces and colours for the ball at the same position, so 42
    // gets face 1 and the red colour.
    draw_->RunALottery({7, 42, 13}, [&](std::int32_t n) { arrived.push_back(n); }, false,
                       {0, 1, 4});
    EXPECT_FLOAT_EQ(draw_->speed, 16.0f) << "800 units in 50 fixed ticks";
    EXPECT_TRUE(log().Contains("speed = 16"));
    EXPECT_TRUE(log().Contains("localScale = 0.5"));
    ASSERT_EQ(draw_->balls().size(), 3u);
    GameObject* second = draw_->balls()[1].get();
    EXPECT_EQ(second->name(), "ball_1");
    auto* movement = second->GetComponent<BallMovement>();
    EXPECT_EQ(movement->textLabel->text(), "42");
    EXPECT_EQ(movement->image->sprite.get(), draw_->sprites[1].get());
    EXPECT_EQ(movement->image->color, engine::Color(1, 0, 0, 1));
    EXPECT_FALSE(second->activeSelf()) << "released later";

    Step(1, 0.02);
    Step(1, 0.02);
    EXPECT_TRUE(draw_->balls()[0]->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(sound_->gameSourceList[0]->clip()->name(), "ballout");
    // Bounded, so that a ball that never arrives fails the comparison below instead of looping
    // forever.
    for (int frame = 0; frame < 200 && arrived.size() < 3; ++frame)
        Step(1, 0.02);
    EXPECT_EQ(arrived, (std::vector<int>{7, 42, 13}));
    // Slots line up leftwards from the end by the ball's width times the background's scale.
    EXPECT_EQ(second->transform()->position(), Vector3(300 - 40 * 0.5f, -500, 0));
}

TEST_F(KenoTest, ANewDrawDiscardsTheOldOneAndAShortFaceListIsAnError) {
    draw_->RunALottery({1, 2}, {}, true, {0, 0});
    // The third argument of RunALottery is the auto flag; it doubles the speed from 16 to 32.
    EXPECT_FLOAT_EQ(draw_->balls()[0]->GetComponent<BallMovement>()->speed(), 32.0f) << "auto";
    // The reference turns empty once the object is destroyed. The new draw empties its list at
    // once, but the old ball is checked after a frame has passed.
    engine::Ref<GameObject> old = draw_->balls()[0].get();
    draw_->RunALottery({}, {}, false, {});
    EXPECT_TRUE(draw_->balls().empty());
    Step(1, 0.02);
    EXPECT_FALSE(old);
    EXPECT_EQ(draw_->ballParent->childCount(), 0);
    // Two numbers with one face index: the first ball is built, then the lookup for the second
    // throws. The draw is not rolled back, so one ball remains.
    EXPECT_THROW(draw_->RunALottery({1, 2}, {}, false, {0}), engine::IndexOutOfRangeException);
    EXPECT_EQ(draw_->balls().size(), 1u) << "the balls made so far stay";
    // Here an index is given, but 7 lies beyond the five faces.
    EXPECT_THROW(draw_->RunALottery({1}, {}, false, {7}), engine::IndexOutOfRangeException);
}

}  // namespace
