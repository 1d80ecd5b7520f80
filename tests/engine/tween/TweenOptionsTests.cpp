// What tweens take beyond the basics: shared parameters, axis constraints and snapping,
// rotate modes, one-axis, jump and punch shortcuts, rich-text reveals, materials, manual
// updates, the global time scale and the verbose log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/assets/Material.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace {

using engine::AxisConstraint;
using engine::Ease;
using engine::GameObject;
using engine::RotateMode;
using engine::Tweens;
using engine::Vector3;

// Drives tweens through simulated frames and compares the values they write with hand-computed
// ones. Each test builds its tweens, then calls Step with a number of frames and the seconds per
// frame, and reads the target or a captured variable. Most tweens are made linear and last one
// second, so elapsed time reads directly as progress. A final Step often runs slightly past the
// duration, so that rounding in the summed frame times cannot leave a tween unfinished. Variables
// captured by reference must stay alive for as long as their tween can still run.
class TweenOptionsTest : public testing_support::EngineTest {
protected:
    // The defaults are static and outlive a test. Since the framework builds a new fixture for
    // each test, resetting them here keeps a changed time scale or log level from leaking into the
    // next one, even after a failed expectation.
    ~TweenOptionsTest() override { engine::TweenDefaults::Reset(); }
};

// The expectations are non-fatal, so one bad component does not hide the other two.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(TweenOptionsTest, ParametersAndAnotherTweensSettingsApplyWithSetAs) {
    std::vector<std::string> calls;
    engine::TweenParams params;
    params.SetEase(Ease::Linear).SetLoops(2, engine::LoopType::Yoyo).SetDelay(0.5f).SetId("shared");
    params.OnComplete([&] { calls.push_back("done"); });
    params.OnPause([&] { calls.push_back("pause"); });
    float a = 0, b = 0;
    auto first = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    first->SetAs(params);
    auto second = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    // Copies from a running tween rather than from the parameters. The callbacks come along as
    // well, which is why "done" is later recorded twice, once for each tween.
    second->SetAs(*first);
    EXPECT_EQ(second->id(), "shared");
    EXPECT_EQ(second->Loops(), 2);
    Step(10, 0.1);  // 0.5 s delay, then half the first pass
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    // Makes 2.6 s in all: 0.5 s of delay and two passes of 1 s end at 2.5 s. The second pass of
    // the yoyo runs down, so the finished value is 0 and not 1.
    Step(16, 0.1);  // back down the yoyo
    EXPECT_NEAR(a, 0.0f, 1e-4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"done", "done"}));
    auto paused = Tweens::Delay(1);
    paused->SetAs(params).Pause();
    EXPECT_EQ(calls.back(), "pause");
    // Clear forgets every setting: SetAs then changes nothing.
    auto third = Tweens::Delay(1);
    third->SetAs(params.Clear());
    EXPECT_EQ(third->id(), "");
    EXPECT_EQ(third->Delay(), 0.0f);
}

TEST_F(TweenOptionsTest, AnAxisConstraintMovesOneAxisAndLeavesTheOthersToOtherTweens) {
    auto* coin = GameObject::Create("coin");
    // The target names all three axes, but only x may be written. Without the constraint this
    // tween and the next would overwrite each other's axis on every frame.
    Tweens::Move(coin->transform(), {10, 10, 10}, 1)
        ->SetEase(Ease::Linear)
        .SetAxisConstraint(AxisConstraint::X);
    Tweens::Move(coin->transform(), {0, 4, 0}, 1)
        ->SetEase(Ease::Linear)
        .SetAxisConstraint(AxisConstraint::Y)
        .SetSnapping(true);
    Step(5, 0.1);
    ExpectNear(coin->transform()->position(), {5, 2, 0});
    Step(2, 0.1);
    ExpectNear(coin->transform()->position(), {7, 3, 0});  // y snapped from 2.8
    Step(4, 0.1);
    ExpectNear(coin->transform()->position(), {10, 4, 0});
}

TEST_F(TweenOptionsTest, AFromTweenRunsFromTheGivenValueBackToTheCurrentOne) {
    auto* coin = GameObject::Create("coin");
    coin->transform()->SetPosition({1, 0, 0});
    // From swaps the direction: the coin starts at 5 and returns to the 1 it had when the tween
    // was made. Half way that is 3.
    Tweens::Move(coin->transform(), {5, 0, 0}, 1)->SetEase(Ease::Linear).From();
    Step(2, 0.25);
    ExpectNear(coin->transform()->position(), {3, 0, 0});
    Step(3, 0.25);
    ExpectNear(coin->transform()->position(), {1, 0, 0});
    // With true the given value is an offset from the current position, so the run goes from (1,
    // 4, 0) to (1, 0, 0). After a quarter y is 3.
    Tweens::Move(coin->transform(), {0, 4, 0}, 1)->SetEase(Ease::Linear).From(true);
    Step(1, 0.25);
    ExpectNear(coin->transform()->position(), {1, 3, 0});
}

TEST_F(TweenOptionsTest, EndAndStartValuesChangeOnTheWay) {
    float value = 0;
    auto tween = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f);
    tween->SetEase(Ease::Linear);
    // The start may be replaced only until the first step; the end may also change later. A value
    // of another type is refused with false and leaves the tween as it was.
    EXPECT_TRUE(tween->ChangeStartValue(4.0f));
    EXPECT_FALSE(tween->ChangeEndValue(Vector3{1, 1, 1})) << "not its type";
    Step(2, 0.25);
    EXPECT_FLOAT_EQ(value, 7);  // half way from 4 to 10
    EXPECT_FALSE(tween->ChangeStartValue(0.0f)) << "started";
    // Elapsed time is kept when the end changes, so the value jumps onto the new line: at 0.75 s
    // it is 4 + 0.75 * 16 = 16.
    EXPECT_TRUE(tween->ChangeEndValue(20.0f));
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(value, 16);  // three quarters from 4 to 20
    EXPECT_FALSE(Tweens::Delay(1)->ChangeEndValue(1.0f)) << "carries no value";
}

TEST_F(TweenOptionsTest, APathObjectTurnsAlongItsWayWithALookAhead) {
    struct Case {
        engine::PathMode mode;
        Vector3 euler;  // on the first leg (+x), then on the second (+y)
        Vector3 secondEuler;
    };
    // The path begins at the object's own position, the origin, so both legs are 10 long and the
    // corner falls at half time. The side-scroller mode turns only about z. In 3D a yaw of 90
    // points forward along +x, and looking straight up reads as a pitch of 270 rather than -90,
    // which matters because the angles are compared as plain numbers.
    const Case cases[] = {
        {engine::PathMode::Sidescroller2D, {0, 0, 0}, {0, 0, 90}},
        {engine::PathMode::Full3D, {0, 90, 0}, {270, 0, 0}},  // forward along +x, then up
        {engine::PathMode::Ignore, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto* coin = GameObject::Create("coin");
        Tweens::Path(coin->transform(), {{10, 0, 0}, {10, 10, 0}}, 2, engine::PathType::Linear,
                     c.mode)
            ->SetEase(Ease::Linear)
            .SetLookAhead(0.01f);
        Step(2, 0.25);  // a quarter: on the first leg
        ExpectNear(coin->transform()->eulerAngles(), c.euler);
        Step(4, 0.25);  // three quarters: on the second
        ExpectNear(coin->transform()->eulerAngles(), c.secondEuler);
        // The tween is at 1.5 of its 2 s here. Removing the coin lets the next mode start from a
        // fresh object at the origin with no rotation.
        engine::Object::DestroyImmediate(coin);
    }
    // Without a look-ahead the rotation is left alone.
    auto* coin = GameObject::Create("coin");
    Tweens::Path(coin->transform(), {{10, 0, 0}, {10, 10, 0}}, 2, engine::PathType::Linear,
                 engine::PathMode::Sidescroller2D);
    Step(6, 0.25);
    ExpectNear(coin->transform()->eulerAngles(), {0, 0, 0});
}

TEST_F(TweenOptionsTest, RunningTweensArePausedPlayedAndRestartedByTargetIdOrAll) {
    auto* coin = GameObject::Create("coin");
    auto* gem = GameObject::Create("gem");
    Tweens::Move(coin->transform(), {10, 0, 0}, 1)->SetEase(Ease::Linear);
    Tweens::Move(gem->transform(), {10, 0, 0}, 1)->SetEase(Ease::Linear).SetId("gem");
    Step(2, 0.1);
    // The bulk calls return how many tweens they really changed, so pausing a paused one counts 0.
    EXPECT_EQ(Tweens::Pause(coin->transform()), 1);
    EXPECT_EQ(Tweens::Pause(coin->transform()), 0) << "paused already";
    EXPECT_EQ(Tweens::PauseById("gem"), 1);
    Step(2, 0.1);
    EXPECT_NEAR(coin->transform()->position().x, 2, 1e-4f);
    EXPECT_NEAR(gem->transform()->position().x, 2, 1e-4f);
    // The two queries differ for a paused tween: the one by id still finds it, while the one by
    // target counts only those that are playing.
    EXPECT_TRUE(Tweens::IsTweeningId("gem"));
    EXPECT_FALSE(Tweens::IsTweening(gem->transform())) << "paused";
    EXPECT_EQ(Tweens::PlayAll(), 2);
    Step(2, 0.1);
    EXPECT_NEAR(coin->transform()->position().x, 4, 1e-4f);
    // Restart goes back to the start value and plays on, so one frame later x is 1 and not 5.
    EXPECT_EQ(Tweens::Restart(coin->transform()), 1);
    Step(1, 0.1);
    EXPECT_NEAR(coin->transform()->position().x, 1, 1e-4f);
    EXPECT_EQ(Tweens::TweensOf(gem->transform()).size(), 1u);
    EXPECT_EQ(Tweens::PauseAll(), 2);
    EXPECT_EQ(Tweens::PlayById("gem"), 1);
    EXPECT_EQ(Tweens::Play(nullptr), 0);
}

TEST_F(TweenOptionsTest, PlayingBackwardsRunsTheTimelineBackToItsStart) {
    std::vector<std::string> calls;
    float value = 0;
    auto tween = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f);
    // Auto-kill must be off, or the tween would be gone once complete and could not be played
    // backwards.
    tween->SetEase(Ease::Linear)
        .SetAutoKill(false)
        .OnPlay([&] { calls.push_back("play"); })
        .OnPause([&] { calls.push_back("pause"); })
        .OnRewind([&] { calls.push_back("rewind"); })
        .OnComplete([&] { calls.push_back("complete"); });
    Step(12, 0.1);
    EXPECT_FLOAT_EQ(value, 10);
    tween->PlayBackwards();
    EXPECT_TRUE(tween->isBackwards());
    EXPECT_TRUE(tween->IsPlaying());
    Step(4, 0.1);
    EXPECT_NEAR(value, 6, 1e-4f);
    tween->Pause();
    tween->Pause();
    Step(2, 0.1);
    EXPECT_NEAR(value, 6, 1e-4f);
    // Flip only turns the direction, and the paused tween needs Play to move again. From 6, two
    // frames forward give 8.
    tween->Flip();
    tween->Play();
    Step(2, 0.1);
    EXPECT_NEAR(value, 8, 1e-4f) << "forward again";
    tween->PlayBackwards();
    Step(12, 0.1);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(tween->IsPlaying()) << "paused at the start";
    // Only real changes are recorded. The automatic start gives no "play", the second Pause no
    // second "pause", and turning round while already playing no further "play". Arriving at the
    // start reports "rewind" and no "pause", although the tween then stands still.
    EXPECT_EQ(calls, (std::vector<std::string>{"complete", "play", "pause", "play", "rewind"}));
    tween->PlayForward();
    Step(12, 0.1);
    EXPECT_EQ(calls.back(), "complete");
}

TEST_F(TweenOptionsTest, RotateModes) {
    struct Case {
        RotateMode mode;
        float start, end;
        int steps;      // of 0.1 s, over 1 s
        float z, endZ;  // the angle about z then, and at the end
    };
    // For the two Fast modes the end is a target angle; for the two Add modes it is an amount
    // added to the start. So 10 plus 100 passes 60 and ends at 110, while 10 minus 20 passes 0 and
    // ends at -10, which reads as 350. Beyond 360 the full 720 is travelled: 0.3 of it is 216, and
    // its end reads as 0.
    const Case cases[] = {
        {RotateMode::Fast, 10, 350, 5, 0, 350},  // the short way: -20°
        {RotateMode::Fast, 0, 720, 3, 0, 0},     // no way at all
        {RotateMode::FastBeyond360, 0, 720, 3, 216, 0},
        {RotateMode::WorldAxisAdd, 10, 100, 5, 60, 110},
        {RotateMode::LocalAxisAdd, 10, -20, 5, 0, 350},
    };
    for (const Case& c : cases) {
        auto* wheel = GameObject::Create("wheel");
        wheel->transform()->SetEulerAngles({0, 0, c.start});
        Tweens::Rotate(wheel->transform(), {0, 0, c.end}, 1, c.mode)->SetEase(Ease::Linear);
        Step(c.steps, 0.1);
        // A full turn is added first because fmod keeps the sign of its argument: -10 would stay
        // -10, but 350 stays 350.
        EXPECT_NEAR(std::fmod(wheel->transform()->eulerAngles().z + 360.0f, 360.0f), c.z, 1e-2f)
            << static_cast<int>(c.mode);
        Step(12 - c.steps, 0.1);
        EXPECT_NEAR(std::fmod(wheel->transform()->eulerAngles().z + 360.0f, 360.0f), c.endZ, 1e-2f)
            << static_cast<int>(c.mode);
        engine::Object::DestroyImmediate(wheel);
    }
}

TEST_F(TweenOptionsTest, OneAxisJumpAndPunchShortcuts) {
    auto* coin = GameObject::Create("coin");
    coin->transform()->SetPosition({1, 2, 3});
    // Axes count from 0, so 1 is y, and x and z must keep their values. Index 3 is refused at the
    // call itself, before any step.
    Tweens::MoveAxis(coin->transform(), 1, 12, 1)->SetEase(Ease::Linear);
    Step(5, 0.1);
    ExpectNear(coin->transform()->position(), {1, 7, 3});
    Step(6, 0.1);
    EXPECT_THROW(Tweens::MoveAxis(coin->transform(), 3, 0, 1), engine::ArgumentException);

    auto* ball = GameObject::Create("ball");
    float highest = 0;
    Tweens::Jump(ball->transform(), {4, 0, 0}, 2, 2, 1)->OnUpdate([&] {
        highest = std::max(highest, ball->transform()->position().y);
    });
    // Frames of 0.05 s land on both peaks. Frames of 0.1 s would fall on either side of them, and
    // the highest sampled point would be too low.
    Step(21, 0.05);  // the arcs peak at 0.25 s and 0.75 s
    EXPECT_NEAR(highest, 2.0f, 1e-3f);
    ExpectNear(ball->transform()->position(), {4, 0, 0});

    auto* icon = GameObject::Create("icon");
    float widest = 0;
    Tweens::PunchScale(icon->transform(), {1, 1, 0}, 1, 4)->OnUpdate([&] {
        widest = std::max(widest, icon->transform()->localScale().x);
    });
    Step(11, 0.1);
    // The resting scale is 1 and the punch adds up to 1, so this asks for more than half of the
    // punch to be reached.
    EXPECT_GT(widest, 1.5f);
    ExpectNear(icon->transform()->localScale(), {1, 1, 1});  // back at rest
}

TEST_F(TweenOptionsTest, ShakesStayWithinTheirStrengthAndEndAtRest) {
    struct Case {
        engine::TransformPart part;
        Vector3 rest;
    };
    for (const Case& c : {Case{engine::TransformPart::Position, {5, 5, 0}},
                          Case{engine::TransformPart::Rotation, {0, 0, 30}},
                          Case{engine::TransformPart::Scale, {1, 1, 1}}}) {
        auto* box = GameObject::Create("box");
        auto* t = box->transform();
        if (c.part == engine::TransformPart::Position) t->SetLocalPosition(c.rest);
        if (c.part == engine::TransformPart::Rotation) t->SetLocalEulerAngles(c.rest);
        const Vector3 strength{2, 2, 0};
        int moved = 0;
        Vector3 last = c.rest;
        // Runs on each update of the tween, so the bounds hold for the whole shake and not just
        // for its end. The z strength is 0, so z must not leave its rest.
        Tweens::Shake(t, c.part, strength, 1, 8)->OnUpdate([&] {
            const Vector3 now = c.part == engine::TransformPart::Position ? t->localPosition()
                                : c.part == engine::TransformPart::Scale  ? t->localScale()
                                                                          : t->localEulerAngles();
            Vector3 off = now - c.rest;
            if (c.part == engine::TransformPart::Rotation) {  // read back in [0, 360)
                // Brings each difference to the nearest turn: an x of -1 degree reads back as 359,
                // and the remainder by 360 makes it -1 again. Without this a small swing below 0
                // would break the strength limit.
                for (int i = 0; i < 3; ++i)
                    off[i] = std::remainder(off[i], 360.0f);
            }
            EXPECT_LE(std::abs(off.x), 2.001f);
            EXPECT_LE(std::abs(off.y), 2.001f);
            EXPECT_NEAR(off.z, 0, 1e-3f);
            // Compares with the previous update, not with the rest, so an object that jumped aside
            // once and then stood still would not count as shaking.
            if (glm::length(now - last) > 1e-4f) ++moved;
            last = now;
        });
        Step(21, 0.05);
        EXPECT_GT(moved, 10) << static_cast<int>(c.part);
        // For a rotation only z is read back. An x or y a hair below 0 would read as almost 360
        // and fail against 0.
        ExpectNear(c.part == engine::TransformPart::Scale ? t->localScale()
                   : c.part == engine::TransformPart::Position
                       ? t->localPosition()
                       : Vector3{0, 0, std::fmod(t->localEulerAngles().z, 360.0f)},
                   c.rest);
        engine::Object::DestroyImmediate(box);
    }
}

TEST_F(TweenOptionsTest, RichTextRevealsKeepTagsWholeAndClosed) {
    auto* label = GameObject::CreateUI("label")->AddComponent<engine::Text>();
    label->SetText("");
    Tweens::Text(label, "<b>ab</b><color=#f00>cd</color>", 1, engine::ScrambleMode::None, true)
        ->SetEase(Ease::Linear);
    Step(3, 0.1);  // 0.25 of 4 visible characters after 2 steps: one
    EXPECT_EQ(label->text(), "<b>a</b>");
    // At 0.4 s, 0.4 * 4 = 1.6 characters are due and two are shown, so the count is rounded to the
    // nearest. The colour tag stays out until its first character is due.
    Step(1, 0.1);
    EXPECT_EQ(label->text(), "<b>ab</b>");
    Step(3, 0.1);
    EXPECT_EQ(label->text(), "<b>ab</b><color=#f00>c</color>");
    Step(5, 0.1);
    EXPECT_EQ(label->text(), "<b>ab</b><color=#f00>cd</color>");
    // "<" that opens no tag is a character.
    Tweens::Text(label, "1 < 2", 1, engine::ScrambleMode::None, true)->SetEase(Ease::Linear);
    // Five characters count here, the bracket and the spaces included: 0.7 * 5 = 3.5 rounds up to
    // four, which takes in the space after the bracket.
    Step(7, 0.1);
    EXPECT_EQ(label->text(), "1 < ");
}

TEST_F(TweenOptionsTest, MaterialProperties) {
    // The temporary unique_ptr hands ownership to the engine, so the test keeps a plain pointer
    // and ends the material through DestroyImmediate.
    auto* material = engine::Asset::Adopt(
        std::make_unique<engine::Material>(engine::Shader::FindOrCreate("UI/Default")));
    material->SetColor(engine::Color{1, 1, 1, 1});
    material->SetFloat("_Glow", 0);
    Tweens::Fade(material, 0, 1)->SetEase(Ease::Linear);
    Tweens::Float(material, "_Glow", 8, 1)->SetEase(Ease::Linear);
    Step(5, 0.1);
    EXPECT_NEAR(material->color().a, 0.5f, 1e-4f);
    EXPECT_NEAR(material->GetFloat("_Glow"), 4.0f, 1e-4f);
    engine::Object::DestroyImmediate(material);
    Step(2, 0.1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u) << "the material went: its tweens too";
    // The cast picks the overload for materials. The null target is refused when the tween is
    // made, not at a later step.
    EXPECT_THROW(Tweens::Color(static_cast<engine::Material*>(nullptr), {}, 1),
                 engine::NullReferenceException);
}

TEST_F(TweenOptionsTest, ManualUpdatesGlobalTimeScaleAndVerboseLog) {
    float manual = 0, normal = 0;
    Tweens::To([&] { return manual; }, [&](float v) { manual = v; }, 1.0f, 1.0f)
        ->SetEase(Ease::Linear)
        .SetUpdate(engine::UpdateType::Manual);
    // Set after the manual tween was made and yet applied to it, so the scale is read at each
    // update and not stored at creation.
    engine::TweenDefaults::timeScale = 0.5f;
    Tweens::To([&] { return normal; }, [&](float v) { normal = v; }, 1.0f, 1.0f)
        ->SetEase(Ease::Linear);
    Step(4, 0.1);
    EXPECT_EQ(manual, 0.0f);
    EXPECT_NEAR(normal, 0.2f, 1e-4f) << "four steps at half speed";
    // Step never moves a manual tween; only these calls do. Two of 0.25 s at half speed make 0.25.
    Tweens::ManualUpdate(0.25f, 0.25f);
    Tweens::ManualUpdate(0.25f, 0.25f);
    EXPECT_NEAR(manual, 0.25f, 1e-4f) << "the global time scale applies too";

    engine::TweenDefaults::logBehaviour = engine::LogBehaviour::Verbose;
    auto* coin = GameObject::Create("coin");
    Tweens::Move(coin->transform(), {1, 0, 0}, 1)->SetId("coin-move");
    Step();
    engine::Object::DestroyImmediate(coin);
    // A step must follow the destruction before the log is read, so that the tween update can meet
    // the missing target.
    Step();
    EXPECT_TRUE(log().Contains("Tween dropped: its target was destroyed (coin-move)"));
}

// Sees, in its LateUpdate, what the tweens have made of two values by then.
class LateReader : public engine::Component {
public:
    // Both pointers must be set before the first frame, since LateUpdate follows them unchecked.
    // The seen values start at -1, so that "never ran" differs from a tween value of 0.
    const float* normal = nullptr;
    const float* late = nullptr;
    float normalSeen = -1, lateSeen = -1;
    void LateUpdate() override {
        normalSeen = *normal;
        lateSeen = *late;
    }
};

TEST_F(TweenOptionsTest, LateTweensRunAfterLateUpdateAndFixedOnesByTheFixedStep) {
    float normal = 0, late = 0, fixed = 0;
    const auto linear = [](float& value) {
        // The inner lambdas outlive this call, but they refer to the caller's variable and not to
        // the parameter, so that variable must outlive the tween.
        return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0f);
    };
    linear(normal)->SetEase(Ease::Linear);
    linear(late)->SetEase(Ease::Linear).SetUpdate(engine::UpdateType::Late);
    linear(fixed)->SetEase(Ease::Linear).SetUpdate(engine::UpdateType::Fixed);
    auto* reader = GameObject::Create("reader")->AddComponent<LateReader>();
    reader->normal = &normal;
    reader->late = &late;
    engine::Time::SetFixedDeltaTime(0.05f);

    Step(1, 0.12);
    EXPECT_NEAR(reader->normalSeen, 0.12f, 1e-4f) << "the usual step comes before LateUpdate";
    EXPECT_EQ(reader->lateSeen, 0.0f) << "the late step comes after it";
    EXPECT_NEAR(late, 0.12f, 1e-4f);
    EXPECT_NEAR(fixed, 0.10f, 1e-4f) << "two fixed ticks of 0.05 in 0.12 s";
    Step(1, 0.04);
    EXPECT_NEAR(fixed, 0.15f, 1e-4f) << "the 0.02 left over and 0.04 make one more tick";
    // The reader runs before this frame's late step, so it still sees the value left by the
    // previous frame.
    EXPECT_NEAR(reader->lateSeen, 0.12f, 1e-4f);
}

TEST_F(TweenOptionsTest, DelayedCallsAndEaseFunctions) {
    int calls = 0;
    auto call = Tweens::DelayedCall(0.3f, [&] { ++calls; });
    EXPECT_EQ(call->tweenType(), engine::TweenType::Callback);
    float value = 0;
    Tweens::VirtualFloat(0, 1, 1, [&](float v) {
        // The ease function replaces the curve: its result is used as the progress, so the value
        // jumps from 0 to 1 at half time with nothing between.
        value = v;
    })->SetEase(engine::EaseFunction{[](float x) { return x < 0.5f ? 0.0f : 1.0f; }});
    Step(4, 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value, 0.0f);
    Step(3, 0.1);
    EXPECT_EQ(value, 1.0f);
    // Checked again after three more frames to show that a delayed call fires once and does not
    // repeat.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tweens::EasedValue(0, 10, 2, Ease::Linear), 10.0f) << "clamped";
}

}  // namespace
