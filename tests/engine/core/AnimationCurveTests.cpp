// Animation curves against values worked out by hand from the Hermite basis.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/AnimationCurve.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

// One row of the table. The curve is held by value, so a row can be built in place, and the text
// names the row when it fails.
struct Case {
    const char* what;
    AnimationCurve curve;
    float time;
    float expected;
};

// Works on its own copy, so the shared ramp can be wrapped in different ways without one row
// changing another.
AnimationCurve Wrapped(AnimationCurve curve, WrapMode pre, WrapMode post) {
    curve.SetPreWrapMode(pre);
    curve.SetPostWrapMode(post);
    return curve;
}

TEST(AnimationCurveTest, EvaluatesKnownValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // 0 → 1 over [0, 2] with out-tangent 2 at the start and a flat end: at the middle
    // s = 0.5: h10 = 0.125, m0 = 2·2 = 4; h01 = 0.5 → 0.5 + 0.5 = 1.
    const AnimationCurve steep({Keyframe(0, 0, 0, 2), Keyframe(2, 1, 0, 0)});
    const AnimationCurve ramp = AnimationCurve::Linear(0, 0, 1, 1);
    // Both ends are flat, so the value is 3s² - 2s³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    const AnimationCurve three({Keyframe(0, 0), Keyframe(1, 10), Keyframe(3, 0)});
    // The tangent-driven quarter has s = 0.25, so h10 * 4 + h01 = 0.5625 + 0.15625 = 0.71875.
    // Ping-pong runs back after the end, so 1.25 reads 2 - 1.25 = 0.75, and forward again from 2.
    // Loops are taken from the first key: over [2, 4] the time 5 reads as 3.
    const Case cases[] = {
        {"no keys", AnimationCurve(), 0.5f, 0},
        {"one key", AnimationCurve({Keyframe(3, 7)}), -100, 7},
        {"linear at a quarter", ramp, 0.25f, 0.25f},
        {"linear at the end", ramp, 1, 1},
        {"ease at a quarter (smoothstep)", ease, 0.25f, 0.15625f},
        {"ease at the middle", ease, 0.5f, 0.5f},
        {"tangent-driven middle", steep, 1, 1},
        {"tangent-driven quarter", steep, 0.5f, 0.71875f},
        {"on the middle key", three, 1, 10},
        {"second segment", three, 2, 5},
        {"stepped by an infinite tangent", AnimationCurve({Keyframe(0, 2, 0, inf), Keyframe(1, 5)}),
         0.9f, 2},
        {"clamped before", ramp, -3, 0},
        {"clamped after", ramp, 4, 1},
        {"loop after", Wrapped(ramp, WrapMode::Loop, WrapMode::Loop), 2.25f, 0.25f},
        {"loop before", Wrapped(ramp, WrapMode::Loop, WrapMode::Loop), -0.25f, 0.75f},
        {"ping-pong after", Wrapped(ramp, WrapMode::PingPong, WrapMode::PingPong), 1.25f, 0.75f},
        {"ping-pong twice over", Wrapped(ramp, WrapMode::PingPong, WrapMode::PingPong), 2.25f,
         0.25f},
        {"ping-pong before", Wrapped(ramp, WrapMode::PingPong, WrapMode::PingPong), -0.25f, 0.25f},
        {"loop before, clamp after", Wrapped(ramp, WrapMode::Loop, WrapMode::Clamp), 5, 1},
        {"loop over an offset range",
         Wrapped(AnimationCurve::Linear(2, 0, 4, 2), WrapMode::Loop, WrapMode::Loop), 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
    }
}

// AddKey returns the index where the key landed, so 1 added after 2 gets index 0 and moves the
// other key up. A refused key returns -1 and leaves the old value of 20 in place.
TEST(AnimationCurveTest, KeysStaySortedAndUnique) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    EXPECT_EQ(curve.AddKey(3, 30), 2);
    EXPECT_EQ(curve.AddKey(2, 99), -1) << "a second key at one time is refused";
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[1], Keyframe(2, 20));
    curve.RemoveKey(0);
    // An index past the end is ignored.
    curve.RemoveKey(7);
    EXPECT_EQ(curve.keys().front().time, 2);
    // Keys given to the constructor are sorted as well.
    AnimationCurve unsorted({Keyframe(1, 1), Keyframe(0, 0)});
    EXPECT_EQ(unsorted.keys().front().time, 0);
}

}  // namespace
