// Flights: Bézier points, the flight family's ends, cancel and complete, random destinations,
// the Bézier flight's path and the two-phase particle flight.

#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "games/BezierFly.h"
#include "games/BezierMath.h"
#include "games/FlyTool.h"
#include "games/ParMove.h"

namespace {

using Brivok::BezierMath;
using engine::GameObject;
using engine::Vector3;

// Supplies the engine for the tests that fly real objects. Time moves only when a test calls Step
// with a frame count and a frame length, so three frames of 0.1 s are 0.3 s of flight. The pure
// curve tests below use plain TEST because they need neither objects nor frames.
class FlightTest : public testing_support::EngineTest {
protected:
    // Returns the transform rather than the object, because FlyTF and FlyTFRandom take their start
    // and target as transforms.
    engine::Transform* Node(const char* name, Vector3 position = {}) {
        auto* object = GameObject::Create(name);
        object->transform()->SetPosition(position);
        return object->transform();
    }
};

TEST(BezierMathTest, PointsAtTheEndsTheMiddleAndBeyond) {
    const Vector3 p0{0, 0, 0}, p1{2, 4, 0}, p2{4, 0, 8}, p3{8, 8, 8};
    // The expected points are written as weighted sums of the control points, so a wrong weight
    // shows up without a second implementation to compare against.
    struct Case {
        float t;
        Vector3 quadratic;
        Vector3 cubic;
    };
    // With u = 1 − t the quadratic weights are u², 2ut, t² and the cubic ones u³, 3u²t, 3ut², t³.
    // At t = 0.5 that gives 0.25, 0.5, 0.25. At t = 2 the cubic gives −1, 6, −12, 8. Each set of
    // weights adds up to 1, which is a quick check when a row is added.
    const Case cases[] = {
        {0.0f, p0, p0},
        {1.0f, p2, p3},
        {0.5f, 0.25f * p0 + 0.5f * p1 + 0.25f * p2,
         0.125f * p0 + 0.375f * p1 + 0.375f * p2 + 0.125f * p3},
        // Outside [0, 1] the curve goes on: u = −1 at t = 2.
        {2.0f, 1.0f * p0 - 4.0f * p1 + 4.0f * p2, -1.0f * p0 + 6.0f * p1 - 12.0f * p2 + 8.0f * p3},
        {-1.0f, 4.0f * p0 - 4.0f * p1 + 1.0f * p2, 8.0f * p0 - 12.0f * p1 + 6.0f * p2 - 1.0f * p3},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(engine::math::Approximately(BezierMath::Bezier_2(p0, p1, p2, c.t), c.quadratic))
            << c.t;
        EXPECT_TRUE(engine::math::Approximately(BezierMath::Bezier_3(p0, p1, p2, p3, c.t), c.cubic))
            << c.t;
        Vector3 out2{}, out3{};
        BezierMath::Bezier_2ref(out2, p0, p1, p2, c.t);
        BezierMath::Bezier_3ref(out3, p0, p1, p2, p3, c.t);
        // The out-parameter forms are held to equality with the returning forms, not to closeness,
        // so both must keep doing the same arithmetic.
        EXPECT_EQ(out2, BezierMath::Bezier_2(p0, p1, p2, c.t));
        EXPECT_EQ(out3, BezierMath::Bezier_3(p0, p1, p2, p3, c.t));
    }
    // The exact ends, not merely close: u·A + t·B with t = 0 or 1.
    EXPECT_EQ(BezierMath::Bezier_2({0.1f, 0.2f, 0.3f}, p1, p2, 0.0f), Vector3(0.1f, 0.2f, 0.3f));
    // 0.7, 0.3 and 0.9 have no exact float form, so an interpolation written as A + t·(B − A)
    // could miss them by the last bit. Weights of exactly 0 and 1 cannot.
    EXPECT_EQ(BezierMath::Bezier_3(p0, p1, p2, {0.7f, 0.3f, 0.9f}, 1.0f),
              Vector3(0.7f, 0.3f, 0.9f));
}

TEST(BezierFlyPathTest, CountPointsOfTheCurveThenTheEnd) {
    const Vector3 start{0, 0, 0}, mid{0, 4, 0}, end{4, 4, 0};
    // A count of 4 samples t = 0, 0.25, 0.5 and 0.75 and then adds the end point, hence five
    // points. The sample k = 2 is 0.5·mid + 0.25·end = (1, 3, 0).
    const auto points = Brivok::BezierFly::PathPoints(start, mid, end, 4);
    ASSERT_EQ(points.size(), 5u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(points[k], BezierMath::Bezier_2(start, mid, end, static_cast<float>(k) / 4)) << k;
    EXPECT_EQ(points.front(), start);
    EXPECT_EQ(points.back(), end);
    // A count of zero or less takes no samples and leaves just the end point, so the path still
    // leads to the destination.
    EXPECT_EQ(Brivok::BezierFly::PathPoints(start, mid, end, 0), std::vector<Vector3>{end});
    EXPECT_EQ(Brivok::BezierFly::PathPoints(start, mid, end, -3), std::vector<Vector3>{end});
}

TEST_F(FlightTest, AFlightOfNoTimeEndsAtTheNextFrameWithOneCallback) {
    auto* tool = GameObject::Create("coin")->AddComponent<Brivok::FlyTool>();
    int calls = 0;
    tool->FlyPos({1, 1, 1}, {5, 6, 7}, 0.0f, [&] { ++calls; });
    EXPECT_EQ(tool->transform()->position(), Vector3(1, 1, 1)) << "placed at the start at once";
    Step();
    EXPECT_EQ(tool->transform()->position(), Vector3(5, 6, 7));
    // Five more frames would reveal a callback that fires again after the flight is over.
    Step(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(FlightTest, EveryFlightEndsExactlyOnItsDestination) {
    auto* start = Node("start", {1, 2, 0});
    auto* tar = Node("tar", {-3, 4, 2});
    auto* object = GameObject::Create("coin");
    auto* tool = object->AddComponent<Brivok::FlyTool>();
    auto* curved = object->AddComponent<Brivok::FlyToolAnimationCurve>();
    auto* curveTool = object->AddComponent<Brivok::FlyCurveTool>();
    std::vector<Vector3> ends;
    // The position is read inside the callback, so the test also proves that the object is already
    // on its destination when the callback runs.
    auto record = [&] { ends.push_back(object->transform()->position()); };

    tool->FlyTF(start, tar, 0.5f, record);
    EXPECT_EQ(object->transform()->position(), Vector3(1, 2, 0));
    // Ten frames of 0.1 s are twice the flight's 0.5 s, so rounding in the summed frame times
    // cannot leave it unfinished.
    Step(10, 0.1);
    // A target that moved during the flight: the end takes where it is now.
    curved->FlyTF(start, tar, 0.5f, record);
    Step(2, 0.1);
    // Only 0.2 s of the 0.5 s have passed here, so the move happens in mid-flight and the recorded
    // end must be (0, 0, 9), not the old (−3, 4, 2).
    tar->SetPosition({0, 0, 9});
    Step(10, 0.1);
    // The object has no parent, so the local destination can be compared with the world position
    // that the callback records.
    curveTool->FlyLocalPos({0, 0, 0}, {2, 2, 2}, 0.3f, record);
    Step(10, 0.1);
    // OutBack shoots past its end before coming back, so landing on exactly (7, 7, 7) shows that
    // the overshoot leaves no remainder.
    auto fixed = Brivok::FlyToolStatic::FlyPos(object->transform(), {0, 0, 0}, {7, 7, 7}, 0.3f,
                                               engine::Ease::OutBack, record);
    Step(10, 0.1);
    EXPECT_FALSE(fixed->IsActive());
    EXPECT_EQ(ends, (std::vector<Vector3>{{-3, 4, 2}, {0, 0, 9}, {2, 2, 2}, {7, 7, 7}}));
    EXPECT_TRUE(tool->currentTween()) << "the finished flight stays stored";
}

TEST_F(FlightTest, CompleteEndsAtOnceAndCancelLeavesTheObjectWhereItIs) {
    auto* tool = GameObject::Create("coin")->AddComponent<Brivok::FlyTool>();
    int calls = 0;
    tool->FlyPos({0, 0, 0}, {10, 0, 0}, 1.0f, [&] { ++calls; });
    Step(3, 0.1);
    tool->CompleteFly();
    EXPECT_EQ(tool->transform()->position(), Vector3(10, 0, 0));
    EXPECT_EQ(calls, 1);
    // Completing by hand empties the stored flight, unlike a flight that runs out by itself, which
    // stays stored.
    EXPECT_FALSE(tool->currentTween());
    Step(20, 0.1);
    EXPECT_EQ(calls, 1) << "not a second time";
    tool->CompleteFly();  // nothing stored: nothing happens

    tool->FlyPos({0, 0, 0}, {10, 0, 0}, 1.0f, [&] { ++calls; });
    Step(3, 0.1);
    const Vector3 midway = tool->transform()->position();
    // Only a lower bound is checked, since the easing decides how far 0.3 s of a 1 s flight gets.
    EXPECT_GT(midway.x, 0.0f);
    tool->CancelFly();
    Step(20, 0.1);
    EXPECT_EQ(tool->transform()->position(), midway);
    // The count is still the 1 from the completed flight: a cancelled flight never calls back.
    EXPECT_EQ(calls, 1);

    // Disabling stops the flight the same way.
    tool->FlyPos({0, 0, 0}, {10, 0, 0}, 1.0f, [&] { ++calls; });
    Step(3, 0.1);
    tool->SetEnabled(false);
    Step(20, 0.1);
    EXPECT_LT(tool->transform()->position().x, 10.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(FlightTest, RandomDestinationsLieUpAndToTheRightOfTheTarget) {
    // A fixed seed makes the 50 draws the same in each run, so a failure can be repeated.
    engine::Random::InitState(7);
    auto* start = Node("start", {-5, -5, 0});
    auto* tar = Node("tar", {0, 0, 5});
    auto* tool = GameObject::Create("coin")->AddComponent<Brivok::FlyTool>();
    bool spread = false;
    Vector3 first{};
    for (int i = 0; i < 50; ++i) {
        tool->FlyTFRandom(start, tar, 0.1f);
        // Two frames of 0.1 s outlast the 0.1 s flight, so the position read next is the
        // destination and not a point on the way.
        Step(2, 0.1);
        const Vector3 end = tool->transform()->position();
        // The target stands at x = 0 and y = 0, so the end coordinates are the random offsets
        // themselves: up to 3.7 to the right and 4.8 up, with the target's depth of 5 kept.
        EXPECT_GE(end.x, 0.0f);
        EXPECT_LE(end.x, 3.7f);
        EXPECT_GE(end.y, 0.0f);
        EXPECT_LE(end.y, 4.8f);
        EXPECT_EQ(end.z, 5.0f);
        if (i == 0) first = end;
        // A constant offset would pass the range checks too, so at least one destination must
        // differ from the first.
        spread = spread || end != first;
    }
    EXPECT_TRUE(spread);
    EXPECT_THROW(tool->FlyTFRandom(nullptr, tar, 1.0f), engine::NullReferenceException);
    EXPECT_THROW(tool->FlyTF(start, nullptr, 1.0f), engine::NullReferenceException);
}

TEST_F(FlightTest, ABezierFlightFollowsItsCurveAndReplacesTheLastOne) {
    auto* fly = GameObject::Create("coin")->AddComponent<Brivok::BezierFly>();
    fly->ease = engine::Ease::Linear;
    engine::Transform* arrived = nullptr;
    int calls = 0;
    fly->Fly({0, 0, 0}, {0, 4, 0}, {4, 4, 0}, 8, 1.0f, engine::PathType::Linear,
             [&](engine::Transform* t) { arrived = t, ++calls; });
    // The handle is kept here because the next Fly replaces what currentTween returns.
    auto first = fly->currentTween();
    Step(5, 0.1);
    const Vector3 half = fly->transform()->position();
    // At t = 0.5 the curve passes through (1, 3, 0), while a straight flight would pass through
    // (2, 2, 0), so y above x tells the two apart.
    EXPECT_GT(half.y, half.x) << "pulled towards the middle point";
    fly->Fly({0, 0, 0}, {0, 4, 0}, {4, 4, 0}, 8, 1.0f, engine::PathType::CatmullRom,
             [&](engine::Transform* t) { arrived = t, ++calls; });
    EXPECT_FALSE(first->IsActive()) << "the previous flight is stopped";
    Step(12, 0.1);
    EXPECT_EQ(fly->transform()->position(), Vector3(4, 4, 0));
    EXPECT_EQ(arrived, fly->transform());
    // Both flights add to the same counter, so a count of 1 means that the replaced flight never
    // called back.
    EXPECT_EQ(calls, 1);
}

TEST_F(FlightTest, ParMoveRestartsCleanlyFromItsRecordedStart) {
    auto* parent = GameObject::Create("layer");
    auto child = [&](const char* name, Vector3 local) {
        auto* object = GameObject::Create(name);
        object->transform()->SetParent(parent->transform(), false);
        object->transform()->SetLocalPosition(local);
        return object->transform();
    };
    auto* a = child("a", {1, 0, 0});
    auto* b = child("b", {1, 1, 0});
    auto* target = child("target", {-2, 3, 0});
    auto* particle = child("particle", {0, 0, 0});
    auto* move = particle->gameObject()->AddComponent<ParMove>();
    // From (0, 0, 0) through a to b the path is 1 + 1 = 2 units long. In 1 s with linear easing
    // the particle covers 0.2 units per 0.1 s frame.
    move->bornFlayPonts = {a, b};
    move->bornTweenTime = 1.0f;
    move->bornTweenEase = engine::Ease::Linear;
    move->delayFly = 0.5f;  // the first phase is cut short
    move->flyTweenTime = 0.5f;
    move->flayTweenEase = engine::Ease::Linear;
    // Without this frame Start has not run, and Play would have no recorded position to return to.
    Step();  // Start records the position

    move->Play(target);
    EXPECT_EQ(particle->localScale(), Vector3(0.1f, 0.1f, 1.0f));
    Step(3, 0.1);
    move->Play(target);  // again, mid-flight
    // No frame has passed since the second Play, so position and scale are reset inside the call
    // itself.
    EXPECT_EQ(particle->position(), Vector3(0, 0, 0));
    EXPECT_EQ(particle->localScale(), Vector3(0.1f, 0.1f, 1.0f));
    Step(4, 0.1);
    // 0.4 s at 2 units per second is 0.8 units, all of it still on the first leg along x.
    EXPECT_TRUE(engine::math::Approximately(particle->localPosition(), {0.8f, 0, 0}))
        << "two fifths of the first phase's path";
    // The handle has to be taken before the switch to the second phase, which clears bornTween.
    auto born = move->bornTween();
    Step(1, 0.1);  // 0.5 s: the second phase takes over from where the first one is
    ASSERT_EQ(move->currentPath().size(), 2u);
    // The second path starts at 0.8 and not at 1.0, so it is taken before the first phase moves
    // the particle in that frame.
    EXPECT_TRUE(engine::math::Approximately(move->currentPath().front(), {0.8f, 0, 0}));
    EXPECT_EQ(move->currentPath().back(), Vector3(-2, 3, 0));
    EXPECT_FALSE(born->IsActive());
    EXPECT_FALSE(move->bornTween());
    Step(10, 0.1);
    EXPECT_EQ(particle->localPosition(), Vector3(-2, 3, 0));
    EXPECT_EQ(particle->localScale(), Vector3(1, 1, 1)) << "the growth goes on to the end";
    EXPECT_THROW(move->Play(nullptr), engine::NullReferenceException);
}

TEST_F(FlightTest, TheTestHarnessFliesEachTestInOrder) {
    auto* start = Node("start", {1, 1, 0});
    auto* tar = Node("tar", {3, 3, 0});
    auto* harness = GameObject::Create("harness")->AddComponent<DoFly>();
    auto* test = GameObject::Create("test")->AddComponent<FlyTest>();
    test->flyTool = GameObject::Create("coin")->AddComponent<Brivok::FlyToolAnimationCurve>();
    test->start = start;
    test->target = tar;
    test->time = 0.2f;
    harness->dotest = {test};
    harness->DoFlyTest();
    // 0.5 s of frames cover the 0.2 s flight.
    Step(5, 0.1);
    EXPECT_EQ(test->flyTool->transform()->position(), Vector3(3, 3, 0));
    // A null entry is not skipped: it makes the whole run throw.
    harness->dotest.push_back(nullptr);
    EXPECT_THROW(harness->DoFlyTest(), engine::NullReferenceException);
}

}  // namespace
