// Tweens on the manual clock: when the start value is read, completion, targets that die,
// loops, sequences, paths, kill and complete, and what finished tweens cost.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tweens;
using engine::Vector3;

// Tests here move time by hand: Step(count, seconds) advances the clock, and the checks then read
// what the tweens have written. Ramp and the lambdas hold references to the test's locals, so a
// local has to outlive every step in which its tween still runs. Where a value is checked midway
// the progress is linear in time, so an expected number is the elapsed share of the duration.
class TweenTest : public testing_support::EngineTest {
protected:
    // A float tween from 0 to 1 over `duration`, linear, writing into `value`.
    std::shared_ptr<engine::Tween> Ramp(float& value, float duration = 1.0f) {
        // The getter supplies the start, so the ramp begins at whatever `value` holds when the
        // tween starts; the tests set it to 0 beforehand. Both lambdas keep a reference to the
        // caller's variable.
        auto tween = Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f,
                                duration);
        // Linear makes the value equal elapsed time over duration, which the expected numbers
        // count on. A later SetEase on the returned tween replaces it, as the curve test does.
        tween->SetEase(Ease::Linear);
        return tween;
    }
};

TEST_F(TweenTest, TheStartValueIsReadAtTheFirstTweenStep) {
    auto* object = GameObject::Create("coin");
    auto tween = Tweens::Move(object->transform(), {10, 0, 0}, 1.0f);
    tween->SetEase(Ease::Linear);
    // Had Move read the position when it was called, the start would be 0 and the check after a
    // quarter second would see 2.5 instead of 4.
    object->transform()->SetPosition({2, 0, 0});  // moved after the tween was made
    EXPECT_FALSE(tween->hasStarted());
    Step(1, 0.25);
    EXPECT_TRUE(tween->hasStarted());
    EXPECT_NEAR(object->transform()->position().x, 4.0f, 1e-5) << "2 + (10 - 2) × 0.25";
    Step(3, 0.25);
    EXPECT_EQ(object->transform()->position(), Vector3(10, 0, 0));
    EXPECT_FALSE(tween->IsActive()) << "killed at completion";
}

TEST_F(TweenTest, AZeroDurationCompletesAtTheNextStepOnce) {
    auto* object = GameObject::Create("coin");
    int completions = 0;
    Tweens::LocalMove(object->transform(), {1, 2, 3}, 0.0f)->OnComplete([&] { ++completions; });
    // A duration of zero does not write during the call itself; the object stays put until the
    // clock moves.
    EXPECT_EQ(object->transform()->localPosition(), Vector3(0, 0, 0));
    Step();
    EXPECT_EQ(object->transform()->localPosition(), Vector3(1, 2, 3));
    // Three more steps give a repeated completion the chance to show up in the count.
    Step(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ATweenWhoseTargetDiesStopsWritingAndLeaves) {
    auto* object = GameObject::Create("coin");
    bool completed = false;
    int writes = 0;
    auto move = Tweens::Move(object->transform(), {10, 0, 0}, 1.0f);
    move->OnComplete([&] { completed = true; });
    // A tween through a getter and setter, tied to the object by hand.
    auto custom = Tweens::To([] { return 0.0f; }, [&](float) { ++writes; }, 1.0f, 1.0f);
    // The two lambdas say nothing about the coin, so without this its death could not stop the
    // tween.
    custom->SetTarget(object);
    Step(2, 0.1);
    // One write for each step, which makes the count a measure of whether the tween still runs.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Tweens::ActiveCount(), 2u);
    engine::Object::DestroyImmediate(object);
    // Another 2 s is twice the duration: a tween that had outlived its target would have finished
    // by now and set `completed`.
    Step(20, 0.1);
    EXPECT_EQ(writes, 2) << "nothing written once the target is gone";
    EXPECT_FALSE(completed);
    // The handle held by the test still answers after the target is gone.
    EXPECT_FALSE(move->IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, LoopsOfEachKind) {
    struct Case {
        LoopType type;
        float at125, at250, end;  // values 1.25 s and 2.5 s in, and at the end of 3 passes
    };
    // Each pass lasts 1 s, so 1.25 s is a quarter into the second and 2.5 s half way through the
    // third. Restart reads 0.25 and 0.5. Yoyo runs the second pass backwards, 1 - 0.25 = 0.75, and
    // the third forwards again. Incremental adds the passes already done, 1 + 0.25 and 2 + 0.5.
    // With an odd number of passes yoyo ends at 1.
    const Case cases[] = {
        {LoopType::Restart, 0.25f, 0.5f, 1.0f},
        {LoopType::Yoyo, 0.75f, 0.5f, 1.0f},
        {LoopType::Incremental, 1.25f, 2.5f, 3.0f},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the getter reads 0 as the start. The tween is over before these
        // locals go out of scope.
        float value = 0;
        int steps = 0, completions = 0;
        Ramp(value)->SetLoops(3, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
            ++completions;
        });
        Step(5, 0.25);
        EXPECT_NEAR(value, c.at125, 1e-5) << static_cast<int>(c.type);
        Step(5, 0.25);
        EXPECT_NEAR(value, c.at250, 1e-5) << static_cast<int>(c.type);
        // This brings the clock to 5 s, well past the end at 3 s, so surplus callbacks would be
        // counted. OnStepComplete comes once per pass, the last included.
        Step(10, 0.25);
        EXPECT_FLOAT_EQ(value, c.end) << static_cast<int>(c.type);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completions, 1);
    }
    // Two yoyo passes come back to the start.
    float value = 0;
    Ramp(value)->SetLoops(2, LoopType::Yoyo);
    // 2.5 s run past the end at 2 s, so the value checked is the one completion left behind.
    Step(10, 0.25);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(TweenTest, EndlessLoopsRunUntilCompletedOrKilled) {
    float value = 0;
    auto tween = Ramp(value);
    // A loop count of -1 has no last pass, so only Complete or Kill can end this tween.
    tween->SetLoops(-1, LoopType::Restart);
    // 41 × 0.25 = 10.25 s: ten whole passes and a quarter of the eleventh.
    Step(41, 0.25);
    EXPECT_TRUE(tween->IsActive());
    EXPECT_EQ(tween->CompletedLoops(), 10);
    EXPECT_NEAR(value, 0.25f, 1e-4);
    int completions = 0;
    // Attached in the middle of a run, the callback still counts for the completion that follows.
    tween->OnComplete([&] { ++completions; });
    tween->Complete();
    EXPECT_FLOAT_EQ(value, 1.0f) << "the current pass ends";
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(TweenTest, KillCompleteAndCompleteNow) {
    float a = 0, b = 0, c = 0;
    int completions = 0;
    auto ta = Ramp(a);
    auto tb = Ramp(b);
    auto tc = Ramp(c);
    ta->OnComplete([&] { ++completions; });
    tb->OnComplete([&] { ++completions; });
    tc->OnComplete([&] { ++completions; });
    Step(2, 0.25);
    // All three ramps stand at 0.5 here. A plain Kill neither moves the value nor reports
    // completion, while Kill(true) and Complete do both.
    ta->Kill();      // stays where it is
    tb->Kill(true);  // jumps to the end first
    tc->Complete();  // ends now
    tc->Complete();  // once only
    tc->Kill(true);  // already over
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    // One from `tb` and one from `tc`. The plain kill reports nothing, and the repeated calls on
    // `tc` add nothing.
    EXPECT_EQ(completions, 2);
    // Two more seconds would have carried `a` to 1 had the killed ramp still been running.
    Step(8, 0.25);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillByTargetAndById) {
    auto* one = GameObject::Create("one");
    auto* two = GameObject::Create("two");
    Tweens::Move(one->transform(), {1, 0, 0}, 1.0f);
    Tweens::Scale(one->transform(), 2.0f, 1.0f);
    Tweens::Move(two->transform(), {1, 0, 0}, 1.0f)->SetId("fly");
    EXPECT_TRUE(Tweens::IsTweening(one->transform()));
    // Kill compares the exact target: the game object does not stand for its transform, so nothing
    // matches.
    EXPECT_EQ(Tweens::Kill(one), 0) << "the tweens are tied to the transform";
    // Passing true completes both tweens on the spot, although no step has run yet; the scale
    // below is therefore already 2.
    EXPECT_EQ(Tweens::Kill(one->transform(), true), 2);
    EXPECT_EQ(one->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(Tweens::KillById("fly"), 1);
    Step();
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, FinishedTweensLeaveTheStepUnlessKeptAlive) {
    float value = 0, others = 0;
    // The handles are dropped at once, yet the ramps run: the tween system keeps them alive by
    // itself.
    for (int i = 0; i < 100; ++i)
        Ramp(others, 0.1f);
    auto kept = Ramp(value, 0.1f);
    kept->SetAutoKill(false);
    // The default step has to be shorter than the 0.1 s ramps, since all 101 are still counted
    // after one, and eleven of them have to last at least 0.1 s.
    Step(1);
    EXPECT_EQ(Tweens::ActiveCount(), 101u);
    Step(10);
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    EXPECT_TRUE(kept->IsComplete());
    // `value` stands at 1, but the ramp runs from 0 again. Had 1 been taken as the new start it
    // would stay there; instead 0.05 of 0.1 s gives 0.5.
    kept->Restart();
    Step(1, 0.05);
    EXPECT_NEAR(value, 0.5f, 1e-5) << "a kept tween can run again";
}

TEST_F(TweenTest, DelayTimeScaleAndIndependentUpdate) {
    float delayed = 0, scaled = 0, independent = 0;
    // The delay runs on scaled time. The first 0.5 s use it up exactly, the frozen steps add
    // nothing, and the last 0.25 s bring the value to 0.25.
    Ramp(delayed)->SetDelay(0.5f);
    Ramp(scaled);
    // This ramp follows unscaled time, so it finishes while the time scale is 0.
    Ramp(independent)->SetUpdate(true);
    Step(2, 0.25);
    EXPECT_FLOAT_EQ(delayed, 0.0f) << "still in its delay";
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    engine::Time::SetTimeScale(0.0f);
    Step(2, 0.25);
    EXPECT_FLOAT_EQ(scaled, 0.5f) << "scaled time stands still";
    EXPECT_FLOAT_EQ(independent, 1.0f) << "unscaled time goes on";
    // Without this the delayed ramp would stay at 0 in the last step.
    engine::Time::SetTimeScale(1.0f);
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(delayed, 0.25f);
}

TEST_F(TweenTest, RelativeEndsCountFromTheStart) {
    auto* object = GameObject::Create("coin");
    object->transform()->SetPosition({2, 1, 0});
    // The end is read as an offset: (2, 1, 0) + (1, 0, 0) = (3, 1, 0). As an absolute end it would
    // be (1, 0, 0).
    Tweens::Move(object->transform(), {1, 0, 0}, 0.5f)->SetRelative();
    Step(3, 0.25);
    EXPECT_EQ(object->transform()->position(), Vector3(3, 1, 0));
}

TEST_F(TweenTest, ACurveCanBeTheEase) {
    float value = 0;
    // Over two seconds of curve time: the tween's progress p reads the curve at 2p.
    Ramp(value)->SetEase(engine::AnimationCurve::Linear(0, 0, 2, 1));
    // Progress 0.25 reads the curve at 0.5, which gives 0.25. Read at 0.25 itself, the curve would
    // give 0.125.
    Step(1, 0.25);
    EXPECT_NEAR(value, 0.25f, 1e-5);
}

TEST_F(TweenTest, ASequenceRunsItsTimeline) {
    float a = 0, b = 0, c = 0;
    std::vector<std::string> events;
    auto sequence = Tweens::MakeSequence();
    // Append puts `a` at 0 to 1 s, and Join starts `b` together with it. The interval moves the
    // end to 1.5 s, where the callback goes. Insert takes an absolute time: `c` runs from 0.25 to
    // 0.75 s and does not lengthen the sequence.
    sequence->Append(Ramp(a, 1.0f))
        .Join(Ramp(b, 0.5f))
        .AppendInterval(0.5f)
        .AppendCallback([&] { events.push_back("callback at " + std::to_string(a + b + c)); })
        .Insert(0.25f, Ramp(c, 0.5f));
    sequence->OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(sequence->Duration(), 1.5f);
    const auto& entries = sequence->entries();
    // Five building calls leave four entries, as the interval only moves the end. They stand in
    // the order of the calls, not of their start times.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FLOAT_EQ(entries[0].start, 0.0f);
    EXPECT_FLOAT_EQ(entries[1].start, 0.0f);
    EXPECT_FLOAT_EQ(entries[2].start, 1.5f);
    EXPECT_FLOAT_EQ(entries[3].start, 0.25f);
    EXPECT_EQ(Tweens::ActiveCount(), 1u) << "the nested tweens are the sequence's";

    Step(1, 0.25);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.0f) << "reached, at its start";
    // At 0.5 s `b` has just ended, and `c` is (0.5 - 0.25) / 0.5 = half way.
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    Step(2, 0.25);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_TRUE(events.empty()) << "the interval runs";
    Step(2, 0.25);
    // std::to_string prints six decimals, so this text needs the three values to add up to 3. The
    // callback at the very end runs before OnComplete.
    EXPECT_EQ(events, (std::vector<std::string>{"callback at 3.000000", "done"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, AppendedMovesFollowOneAnother) {
    auto* object = GameObject::Create("coin");
    auto sequence = Tweens::MakeSequence();
    auto first = Tweens::LocalMove(object->transform(), {1, 0, 0}, 1.0f);
    // Made while the object is still at the origin, but its start has to be read when the sequence
    // reaches it. Started from the origin, it would be at (0.5, 0.5, 0) after 1.5 s instead of (1,
    // 0.5, 0).
    auto second = Tweens::LocalMove(object->transform(), {1, 1, 0}, 1.0f);
    first->SetEase(Ease::Linear);
    second->SetEase(Ease::Linear);
    sequence->Append(first).Append(second).SetLoops(2, LoopType::Yoyo);
    Step(6, 0.25);
    EXPECT_TRUE(engine::math::Approximately(object->transform()->localPosition(), {1, 0.5f, 0}));
    // The way back reads the timeline at 4 s minus the elapsed time: 2.25 s becomes 1.75 s, where
    // y is 0.75, and 3.25 s becomes 0.75 s, where x is 0.75.
    Step(3, 0.25);  // 2.25 s: the way back, in the second move
    EXPECT_TRUE(engine::math::Approximately(object->transform()->localPosition(), {1, 0.75f, 0}));
    Step(4, 0.25);  // 3.25 s: back in the first move
    EXPECT_TRUE(engine::math::Approximately(object->transform()->localPosition(), {0.75f, 0, 0}));
    Step(4, 0.25);
    EXPECT_EQ(object->transform()->localPosition(), Vector3(0, 0, 0));
    // The sequence has finished by now and `first` already belongs to it; Append throws rather
    // than extend the timeline.
    EXPECT_THROW(sequence->Append(first), engine::InvalidOperationException);
}

TEST_F(TweenTest, ARestartingSequenceStartsItsTweensAgain) {
    float a = 0;
    int calls = 0;
    auto sequence = Tweens::MakeSequence();
    sequence->AppendCallback([&] { ++calls; }).Append(Ramp(a)).SetLoops(3, LoopType::Restart);
    // The first pass left `a` at 1, so the second has to take it back to 0 before it can read 0.5
    // at 1.5 s.
    Step(6, 0.25);
    EXPECT_FLOAT_EQ(a, 0.5f) << "second pass, half way";
    Step(6, 0.25);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_EQ(calls, 3) << "the callback at 0 runs in every pass";
}

TEST_F(TweenTest, PathsPassTheirWaypointsAtConstantSpeed) {
    auto* object = GameObject::Create("coin");
    // The path starts at the object's own position, which is not in the list. Two legs of length 1
    // in 2 s make one unit a second, so 1.5 s is half way up the second leg.
    auto linear = Tweens::Path(object->transform(), {{1, 0, 0}, {1, 1, 0}}, 2.0f);
    linear->SetEase(Ease::Linear);
    Step(2, 0.25);
    EXPECT_TRUE(engine::math::Approximately(object->transform()->position(), {0.5f, 0, 0}));
    Step(4, 0.25);
    EXPECT_TRUE(engine::math::Approximately(object->transform()->position(), {1, 0.5f, 0}));
    Step(2, 0.25);
    EXPECT_EQ(object->transform()->position(), Vector3(1, 1, 0));

    // A Catmull-Rom path goes through its points; half way along a symmetric path is its middle.
    auto* other = GameObject::Create("chip");
    Tweens::Path(other->transform(), {{1, 1, 0}, {2, 0, 0}}, 1.0f, engine::PathType::CatmullRom)
        ->SetEase(Ease::Linear);
    Step(2, 0.25);
    EXPECT_NEAR(other->transform()->position().x, 1.0f, 0.02f);
    EXPECT_NEAR(other->transform()->position().y, 1.0f, 0.02f);
    Step(2, 0.25);
    EXPECT_EQ(other->transform()->position(), Vector3(2, 0, 0));

    // Cubic Bézier: groups of (point, control before it, control after it).
    engine::TweenPath bezier(engine::PathType::CubicBezier, {{3, 0, 0}, {3, 3, 0}, {0, 0, 0}}, 10);
    // Build supplies the start of the curve; the first point of the group, (3, 0, 0), is its end.
    bezier.Build({0, 0, 0});
    EXPECT_EQ(bezier.PointAt(0), Vector3(0, 0, 0));
    EXPECT_EQ(bezier.PointAt(1), Vector3(3, 0, 0));
    EXPECT_GT(bezier.PointAt(0.5f).y, 0.5f) << "pulled up towards the control";
}

TEST_F(TweenTest, ShortcutsOfLayoutAndGraphics) {
    auto* canvasObject = GameObject::CreateUI("canvas");
    canvasObject->AddComponent<engine::Canvas>();
    auto* panel = GameObject::CreateUI("panel");
    panel->transform()->SetParent(canvasObject->transform(), false);
    auto* rect = static_cast<engine::RectTransform*>(panel->transform());
    auto* image = panel->AddComponent<engine::Image>();
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    Tweens::SizeDelta(rect, {21, 50}, 0.2f);
    Tweens::AnchorPos(rect, {5, 6}, 0.2f);
    Tweens::Color(image, {1, 0, 0, 1}, 0.2f);
    Tweens::Fade(group, 0.0f, 0.2f);
    Step(2, 0.1);
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(21, 50));
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2(5, 6));
    EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    // On an Image, Fade writes the alpha of its colour; on the CanvasGroup above it wrote the
    // group's own alpha.
    Tweens::Fade(image, 0.5f, 0.1f);
    Step(1, 0.1);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    // A null target is refused in the call itself, before any step.
    EXPECT_THROW(Tweens::Move(nullptr, {}, 1.0f), engine::NullReferenceException);
}

TEST_F(TweenTest, TextsAreWrittenCharacterByCharacter) {
    auto* label = GameObject::CreateUI("label")->AddComponent<engine::Text>();
    label->SetText("abédefgh");
    Tweens::Text(label, "über", 1.0f)->SetEase(Ease::Linear);
    label->SetText("12345678");  // read when the tween starts
    // Half of four characters is two. They are counted as code points: ü takes two bytes, and a
    // count by bytes would cut the text elsewhere.
    Step(2, 0.25);
    EXPECT_EQ(label->text(), "üb345678") << "two of four written, the old rest after";
    Step(2, 0.25);
    EXPECT_EQ(label->text(), "über");
    auto* scrambled = GameObject::CreateUI("scrambled")->AddComponent<engine::Text>();
    Tweens::Text(scrambled, "WIN", 1.0f, engine::ScrambleMode::Numerals)->SetEase(Ease::Linear);
    // 0.34 s is just over a third, enough for one of three letters; the places not yet written
    // hold digits.
    Step(1, 0.34);
    ASSERT_EQ(scrambled->text().size(), 3u);
    EXPECT_EQ(scrambled->text()[0], 'W');
    // The cast is needed because std::isdigit is undefined for negative char values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(scrambled->text()[2])));
    Step(2, 0.34);
    EXPECT_EQ(scrambled->text(), "WIN");
}

TEST_F(TweenTest, AFailingCallbackIsLoggedAndTheOthersGoOn) {
    float a = 0, b = 0;
    // Made before `b`, which still has to reach its end in the same step although this callback
    // throws.
    Ramp(a, 0.1f)->OnComplete([] { throw engine::InvalidOperationException("boom"); });
    Ramp(b, 0.1f);
    Step(1, 0.1);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_TRUE(log().ContainsPart("InvalidOperationException: boom"));
}

TEST_F(TweenTest, TweensMadeInACallbackStartAtTheNextStep) {
    float a = 0, b = 0;
    // The new ramp takes no part in the step that creates it: `b` stays at 0 instead of 0.1, and
    // the next 0.25 s count in full.
    Ramp(a, 0.1f)->OnComplete([&] { Ramp(b, 1.0f); });
    Step(1, 0.1);
    EXPECT_FLOAT_EQ(b, 0.0f);
    Step(1, 0.25);
    EXPECT_FLOAT_EQ(b, 0.25f);
}

}  // namespace
