/*
 * Checks the maths helpers for vectors, quaternions, angles, colours and rectangles, largely by
 * looping over tables of inputs and expected results. The Euler tests build on each other: fixed
 * rows first pin what Euler does to vectors, then EulerAngles is checked by feeding its result
 * back into Euler and measuring the remaining angle. Tables and seeded random rotations are local
 * to their tests, so the tests share no state and can run in any order. Exact comparisons are used
 * where a result must be hit precisely, and tolerances where rounding is expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "engine/core/Math.h"

namespace engine {
namespace {

// Formats a vector for failure messages. std::to_string prints six decimals, so differences below
// a millionth do not show in the text.
std::string Str(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

// The rotation is checked through what it does to vectors, so a wrong multiplication order
// or a flipped sign shows up even where the quaternions look plausible.
TEST(MathEuler, RotatesVectorsAroundZThenXThenY) {
    struct Case {
        Vector3 euler, input, expected;
    };
    // Take {90, 90, 0} applied to the x axis: the z turn is zero, the x turn leaves the axis
    // alone, and the y turn sends it to (0, 0, -1). With y before x it would end at (0, 1, 0)
    // instead. The 450 degree row is one full turn plus 90.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{-90, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
        {{0, 450, 0}, {0, 0, 1}, {1, 0, 0}},
        // Pairs of axes, chosen so that any other order gives a different image.
        {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 got = math::Euler(c.euler) * c.input;
        EXPECT_TRUE(math::Approximately(got, c.expected))
            << "Euler" << Str(c.euler) << " * " << Str(c.input) << " = " << Str(got);
    }
}

TEST(MathEuler, AngleAxisNormalisesTheAxisAndTreatsZeroAsIdentity) {
    // An axis of length 5 must give the same rotation as a unit one; used unscaled, it would yield
    // a quaternion that is not of unit length.
    EXPECT_TRUE(math::Approximately(math::AngleAxis(90, {0, 5, 0}), math::Euler(0, 90, 0)));
    EXPECT_TRUE(math::Approximately(math::AngleAxis(-30, {1, 0, 0}), math::Euler(-30, 0, 0)));
    // A zero axis has no direction and cannot be normalised, so the result is the identity. The
    // quaternion constructor takes w first.
    EXPECT_TRUE(math::Approximately(math::AngleAxis(45, {0, 0, 0}), Quaternion(1, 0, 0, 0)));
}

TEST(MathEulerAngles, ReadsBackAnglesInZeroTo360) {
    struct Case {
        Vector3 euler, expected;
    };
    // Negative angles come back with a full turn added, so -10 reads as 350, and 400 loses a turn
    // and reads as 40.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 400, 0}, {0, 40, 0}},
        {{45, 180, 270}, {45, 180, 270}},
        // Just below zero wraps to a value that rounds to 360 in float; it must read 0.
        {{0, -1e-6f, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 got = math::EulerAngles(math::Euler(c.euler));
        for (int i = 0; i < 3; ++i) {
            // The upper bound is strict, with no tolerance, because 360 itself must never be
            // returned. The comparison below allows for the rounding of the trip through a
            // quaternion.
            EXPECT_LT(got[i], 360.0f) << Str(c.euler);
            EXPECT_NEAR(got[i], c.expected[i], 1e-3f) << Str(c.euler) << " -> " << Str(got);
        }
    }
}

// Looking straight up or down, y and z turn about the same axis: the whole turn goes to y.
TEST(MathEulerAngles, GimbalPolesPutTheTurnInY) {
    struct Case {
        Quaternion q;
        Vector3 expected;
    };
    // Both the sine and the cosine of 45 degrees, the half angle of a 90 degree turn. A quaternion
    // with h as w and x is therefore 90 degrees about x.
    const float h = std::sqrt(0.5f);
    // At x = 90 the z turn works against y: y = 30 and z = 20 read as y = 10, and y = 0 with z =
    // 45 gives -45, read as 315. At x = -90 the two add up, so 30 and 20 give 50, and x reads as
    // 270.
    const Case cases[] = {
        {math::Euler(90, 0, 0), {90, 0, 0}},
        {math::Euler(90, 30, 20), {90, 10, 0}},
        {math::Euler(90, 0, 45), {90, 315, 0}},
        {math::Euler(-90, 30, 20), {270, 50, 0}},
        {math::Euler(270, 100, 0), {270, 100, 0}},
        {math::Euler(-90, 0, 0), {270, 0, 0}},
        {math::Euler(89.99999f, 30, 20), {90, 10, 0}},
        // Typed-in components: float rounding puts the pole a hair past sin(x) = 1.
        {Quaternion(h, h, 0, 0), {90, 0, 0}},
        {Quaternion(h, -h, 0, 0), {270, 0, 0}},
        {Quaternion(0.5f, 0.5f, 0.5f, -0.5f), {90, 90, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 got = math::EulerAngles(c.q);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << Str(got);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << Str(got);
        // Compared exactly, since the pole form sets z to zero and does not compute it.
        EXPECT_EQ(got.z, 0.0f) << Str(got);
        // The angles may differ from those that built the rotation, so what counts is that they
        // rebuild the same one.
        EXPECT_LT(math::Angle(math::Euler(got), c.q), 1e-3f) << Str(got);
    }
}

// The test is written as a negated "inside", so a NaN, for which both comparisons are false, is
// reported as out of range too.
bool InRange(Vector3 v) {
    for (int i = 0; i < 3; ++i)
        if (!(v[i] >= 0.0f && v[i] < 360.0f)) return false;
    return true;
}

TEST(MathEulerAngles, RoundTripsRandomRotations) {
    // A fixed seed repeats the same sequence on each run with the same standard library, so the
    // index printed on failure leads back to the same rotation.
    std::mt19937 rng(20240611);
    // Four normally distributed components, once normalised, spread evenly over all rotations.
    // Uniform components would crowd towards the corners of their cube.
    std::normal_distribution<float> component(0.0f, 1.0f);
    for (int i = 0; i < 400; ++i) {
        const Quaternion q = glm::normalize(
            Quaternion(component(rng), component(rng), component(rng), component(rng)));
        const Vector3 angles = math::EulerAngles(q);
        // Stops the test at the first bad range, while the two checks below let the loop go on and
        // show further failures.
        ASSERT_TRUE(InRange(angles)) << Str(angles);
        EXPECT_LT(math::Angle(math::Euler(angles), q), 1e-3f) << i << ": " << Str(angles);
        EXPECT_TRUE(math::Approximately(math::Euler(angles), q)) << i;
    }
}

// Rotations close to the poles, on both sides of the point where the reading switches to
// the pole form: neither side may lose the rotation.
TEST(MathEulerAngles, RoundTripsNearThePoles) {
    std::mt19937 rng(7);
    // Covers more than one turn in both directions, so the wrapping of y and z is exercised along
    // with the pole.
    std::uniform_real_distribution<float> angle(-360.0f, 360.0f);
    // Degrees away from the pole, from exactly on it to clearly outside, so that samples fall on
    // both sides of the switch.
    const float offsets[] = {0.0f, 1e-5f, 1e-4f, 1e-3f, 1e-2f, 0.1f, 1.0f};
    for (float pole : {90.0f, -90.0f}) {
        for (float offset : offsets) {
            for (int i = 0; i < 20; ++i) {
                // For the lower pole the offset leads past it: -90 - 1 = -91, which is the same
                // rotation as x = -89 with y and z each turned by 180. The angles read back can
                // thus differ from those put in, and only the rotation is compared.
                const Quaternion q = math::Euler(pole - offset, angle(rng), angle(rng));
                const Vector3 angles = math::EulerAngles(q);
                ASSERT_TRUE(InRange(angles)) << Str(angles);
                EXPECT_LT(math::Angle(math::Euler(angles), q), 1e-3f)
                    << pole << " - " << offset << ": " << Str(angles);
            }
        }
    }
}

TEST(MathQuaternion, AngleAndApproximately) {
    const Quaternion id(1, 0, 0, 0);
    const Quaternion q = math::Euler(10, 20, 30);
    EXPECT_EQ(math::Angle(q, q), 0.0f);
    // A quaternion and its negative describe the same rotation, so the angle between them has to
    // be zero and not 360.
    EXPECT_EQ(math::Angle(q, -q), 0.0f);
    EXPECT_NEAR(math::Angle(id, math::Euler(0, 90, 0)), 90.0f, 1e-4f);
    // A turn of 270 degrees is measured the short way round, as 90.
    EXPECT_NEAR(math::Angle(id, math::Euler(0, 270, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(math::Angle(id, math::Euler(180, 0, 0)), 180.0f, 1e-4f);
    // Guards the precision of small angles. The half angle is 0.005 degrees, whose cosine differs
    // from 1 by about 4e-9, less than a float can show; an arc cosine of a float dot product would
    // return 0.
    EXPECT_NEAR(math::Angle(id, math::Euler(0, 0.01f, 0)), 0.01f, 1e-5f);
    // The extra turn is multiplied on the right, and the angle between the two is that of the
    // extra turn whatever q is.
    EXPECT_NEAR(math::Angle(q * math::Euler(0, 0, 40), q), 40.0f, 1e-3f);

    EXPECT_TRUE(math::Approximately(q, q));
    EXPECT_TRUE(math::Approximately(q, -q));
    // A hundredth of a degree still counts as equal, a whole degree does not.
    EXPECT_TRUE(math::Approximately(q, q * math::Euler(0.01f, 0, 0)));
    EXPECT_FALSE(math::Approximately(q, q * math::Euler(1, 0, 0)));
}

TEST(MathVector, ApproximatelyWithinOneHundredThousandth) {
    EXPECT_TRUE(math::Approximately(Vector3(1, 2, 3), Vector3(1, 2, 3)));
    EXPECT_TRUE(math::Approximately(Vector3(0, 0, 0), Vector3(0, 0, 9.9e-6f)));
    EXPECT_FALSE(math::Approximately(Vector3(0, 0, 0), Vector3(0, 0, 1.01e-5f)));
    // These two rows show that the length of the difference is compared, not each component. Two
    // components of 7e-6 give about 9.9e-6, just inside the limit; three of 7.1e-6 give about
    // 1.23e-5 and fail, although each alone would pass.
    EXPECT_TRUE(math::Approximately(Vector3(0, 0, 0), Vector3(7e-6f, 7e-6f, 0)));
    EXPECT_FALSE(math::Approximately(Vector3(0, 0, 0), Vector3(7.1e-6f, 7.1e-6f, 7.1e-6f)));
    EXPECT_TRUE(math::Approximately(Vector2(5, 5), Vector2(5, 5.000009f)));
    EXPECT_FALSE(math::Approximately(Vector2(0, 0), Vector2(1.1e-5f, 0)));
}

TEST(MathVector, MoveTowardsStopsOnTheTarget) {
    struct Case {
        Vector3 from, to;
        float step;
        Vector3 expected;
    };
    // The vector (3, 4, 0) has length 5, so a step of 2.5 goes half way, to (1.5, 2, 0), and a
    // step of 5 or more lands on it. When start and target coincide there is no direction to
    // normalise, and the point must come back unchanged.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {{0, 0, 0}, {3, 4, 0}, 100, {3, 4, 0}},
        {{1, 1, 1}, {1, 1, 1}, 1, {1, 1, 1}},
        // A negative step backs away, even one longer than the distance.
        {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, -2, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 got = math::MoveTowards(c.from, c.to, c.step);
        EXPECT_TRUE(math::Approximately(got, c.expected)) << Str(c.to) << " -> " << Str(got);
    }
    // Reaching the target yields it exactly, not a point a rounding error past it.
    const Vector3 target(0.1f, 0.7f, -0.3f);
    // Exact equality on values that floats cannot hold precisely: adding the difference to the
    // start could miss the target by a last digit.
    EXPECT_EQ(math::MoveTowards(Vector3(0.3f, 0.2f, 0.9f), target, 10.0f), target);
    EXPECT_EQ(math::MoveTowards(Vector2(0.3f, 0.2f), Vector2(0.1f, 0.7f), 10.0f),
              Vector2(0.1f, 0.7f));
    EXPECT_TRUE(
        math::Approximately(math::MoveTowards(Vector2(0, 0), Vector2(0, 8), 3), Vector2(0, 3)));
}

TEST(MathVector, LerpClampsT) {
    EXPECT_EQ(math::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 8), 0.5f), Vector3(1, 2, 4));
    // A t of 3 is held at 1 and a t of -1 at 0, so the result never leaves the span between the
    // two ends.
    EXPECT_EQ(math::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 8), 3.0f), Vector3(2, 4, 8));
    EXPECT_EQ(math::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 8), -1.0f), Vector3(0, 0, 0));
    // Black is opaque and the other colour has alpha 0, so the alpha of 0.5 shows that this
    // channel is blended like the others.
    const Color mid = math::Lerp(Color::Black(), Color{1, 0.5f, 0, 0}, 0.5f);
    EXPECT_EQ(mid, (Color{0.5f, 0.25f, 0, 0.5f}));
    EXPECT_EQ(math::Lerp(Color::Black(), Color::White(), 2.0f), Color::White());
}

// Each row is a helper call and the value it must give.
TEST(Mathf, HelpersAtTheirEdges) {
    // The text is just the label printed on failure and has to be kept in step with the call by
    // hand. The call itself runs while the table is being built.
    struct Case {
        const char* call;
        float got, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Repeat(-1, 3) gives 2, as the result is never negative. PingPong(3, 2) has turned back at 2
    // and is at 1. DeltaAngle takes the short way, and an exact half turn reads as +180 from
    // either side. LerpAngle(350, 10, 0.5) adds half of 20 to 350 and gives 360, not wrapped to 0.
    // SmoothStep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    const Case cases[] = {
        {"Clamp(5, 0, 3)", Mathf::Clamp(5.0f, 0.0f, 3.0f), 3},
        {"Clamp(-1, 0, 3)", Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0},
        {"Clamp(2.5, 0, 3)", Mathf::Clamp(2.5f, 0.0f, 3.0f), 2.5f},
        {"Clamp int(7, 0, 3)", static_cast<float>(Mathf::Clamp(7, 0, 3)), 3},
        {"Clamp int(-7, 0, 3)", static_cast<float>(Mathf::Clamp(-7, 0, 3)), 0},
        {"Clamp01(1.5)", Mathf::Clamp01(1.5f), 1},
        {"Clamp01(-inf)", Mathf::Clamp01(-inf), 0},
        {"Lerp(0, 10, 0.5)", Mathf::Lerp(0, 10, 0.5f), 5},
        {"Lerp(0, 10, 2)", Mathf::Lerp(0, 10, 2), 10},
        {"Lerp(0, 10, -1)", Mathf::Lerp(0, 10, -1), 0},
        {"LerpUnclamped(0, 10, 2)", Mathf::LerpUnclamped(0, 10, 2), 20},
        {"LerpUnclamped(0, 10, -1)", Mathf::LerpUnclamped(0, 10, -1), -10},
        {"InverseLerp(2, 2, 5)", Mathf::InverseLerp(2, 2, 5), 0},
        {"InverseLerp(0, 10, 5)", Mathf::InverseLerp(0, 10, 5), 0.5f},
        {"InverseLerp(0, 10, 15)", Mathf::InverseLerp(0, 10, 15), 1},
        {"InverseLerp(0, 10, -5)", Mathf::InverseLerp(0, 10, -5), 0},
        {"InverseLerp(10, 0, 2.5)", Mathf::InverseLerp(10, 0, 2.5f), 0.75f},
        {"MoveTowards(0, 10, 3)", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards(10, 0, 3)", Mathf::MoveTowards(10, 0, 3), 7},
        {"MoveTowards(0, 10, 20)", Mathf::MoveTowards(0, 10, 20), 10},
        {"MoveTowards(9.5, 10, 1)", Mathf::MoveTowards(9.5f, 10, 1), 10},
        {"MoveTowards(5, 5, 1)", Mathf::MoveTowards(5, 5, 1), 5},
        {"MoveTowards(0, 10, -3)", Mathf::MoveTowards(0, 10, -3), -3},
        {"MoveTowards(0, 1, -3)", Mathf::MoveTowards(0, 1, -3), -3},
        {"Repeat(5, 3)", Mathf::Repeat(5, 3), 2},
        {"Repeat(3, 3)", Mathf::Repeat(3, 3), 0},
        {"Repeat(-1, 3)", Mathf::Repeat(-1, 3), 2},
        {"Repeat(-3, 3)", Mathf::Repeat(-3, 3), 0},
        {"Repeat(7.5, 2.5)", Mathf::Repeat(7.5f, 2.5f), 0},
        {"PingPong(0, 2)", Mathf::PingPong(0, 2), 0},
        {"PingPong(1.5, 2)", Mathf::PingPong(1.5f, 2), 1.5f},
        {"PingPong(2, 2)", Mathf::PingPong(2, 2), 2},
        {"PingPong(3, 2)", Mathf::PingPong(3, 2), 1},
        {"PingPong(4, 2)", Mathf::PingPong(4, 2), 0},
        {"PingPong(-1, 2)", Mathf::PingPong(-1, 2), 1},
        {"Sign(0)", Mathf::Sign(0.0f), 1},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1},
        {"Sign(3)", Mathf::Sign(3), 1},
        {"Sign(-1e-30)", Mathf::Sign(-1e-30f), -1},
        {"DeltaAngle(0, 90)", Mathf::DeltaAngle(0, 90), 90},
        {"DeltaAngle(0, 270)", Mathf::DeltaAngle(0, 270), -90},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0, 180), 180},
        {"DeltaAngle(180, 0)", Mathf::DeltaAngle(180, 0), 180},
        {"DeltaAngle(0, -180)", Mathf::DeltaAngle(0, -180), 180},
        {"DeltaAngle(350, 10)", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle(10, -10)", Mathf::DeltaAngle(10, -10), -20},
        {"DeltaAngle(0, 540)", Mathf::DeltaAngle(0, 540), 180},
        {"DeltaAngle(0, 720)", Mathf::DeltaAngle(0, 720), 0},
        {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350, 10, 0.5f), 360},
        {"LerpAngle(10, 350, 0.5)", Mathf::LerpAngle(10, 350, 0.5f), 0},
        {"LerpAngle(0, 270, 0.5)", Mathf::LerpAngle(0, 270, 0.5f), -45},
        {"LerpAngle(0, 90, 2)", Mathf::LerpAngle(0, 90, 2), 90},
        {"SmoothStep(0, 1, 0.5)", Mathf::SmoothStep(0, 1, 0.5f), 0.5f},
        {"SmoothStep(0, 1, 0.25)", Mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
        {"SmoothStep(10, 20, 0.75)", Mathf::SmoothStep(10, 20, 0.75f), 18.4375f},
        {"SmoothStep(0, 10, -1)", Mathf::SmoothStep(0, 10, -1), 0},
        {"SmoothStep(0, 10, 2)", Mathf::SmoothStep(0, 10, 2), 10},
        {"SmoothStep(20, 10, 0.25)", Mathf::SmoothStep(20, 10, 0.25f), 18.4375f},
    };
    // Allows a few units in the last place. The degenerate InverseLerp(2, 2, 5) has no span to
    // divide by and must give 0, and the reversed one gives (2.5 - 10) / (0 - 10) = 0.75.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.got, c.expected) << c.call;
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The tolerance is a millionth of the magnitude: at 1 a difference of 1e-5 is too large, while
    // at a million half a unit passes and 2 does not. Near zero that would shrink to nothing, so a
    // fixed floor takes over.
    const Case cases[] = {
        {1, 1, true},
        {0, 0, true},
        {1, 1.0000001f, true},
        {1, 1.00001f, false},
        {1e6f, 1e6f + 0.5f, true},  // tolerance 1 at this magnitude
        {1e6f, 1e6f + 2, false},
        {-1e6f, -1e6f - 0.5f, true},
        {0, 5e-38f, true},  // below the absolute floor of 8 * Epsilon
        {0, 1e-37f, false},
        {-1, 1, false},
        {0.1f + 0.2f, 0.3f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Color32, ConvertsByRoundingClampedChannels) {
    // 0.5 * 255 = 127.5 rounds up to 128, and 0.2 * 255 gives 51.
    EXPECT_EQ(Color32::From({0, 0.5f, 1, 0.2f}), (Color32{0, 128, 255, 51}));
    // Out-of-range channels are clamped to 0 and 255. The last two sit on either side of half a
    // step, so truncation would turn the final 1 into 0.
    EXPECT_EQ(Color32::From({-1, 2, 0.499f / 255, 0.501f / 255}), (Color32{0, 255, 0, 1}));
    // NaN has no byte value; it reads as 0 rather than an undefined conversion.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Color32::From({nan, 1, 1, 1}), (Color32{0, 255, 255, 255}));

    EXPECT_EQ((Color32{0, 51, 255, 255}).ToColor(), (Color{0, 0.2f, 1, 1}));
    // Each byte value must survive the way to float and back. The counter is an int because an
    // unsigned char is always below 256 and the loop would not end.
    for (int v = 0; v < 256; ++v) {
        const auto byte = static_cast<unsigned char>(v);
        const Color32 c{byte, byte, byte, byte};
        EXPECT_EQ(Color32::From(c.ToColor()), c) << v;
    }
}

TEST(Rect, ContainsIsHalfOpenAndOverlapsExcludesTouching) {
    const Rect r{1, 2, 3, 4};  // x in [1, 4), y in [2, 6)
    struct PointCase {
        Vector2 p;
        bool inside;
    };
    // The lower edges belong to the rectangle and the upper ones do not: (1, 2) is inside, x = 4
    // and y = 6 are outside. Neighbouring rectangles thus never both claim a point on their common
    // edge.
    const PointCase points[] = {
        {{1, 2}, true},  {{2.5f, 4}, true},    {{3.999f, 5.999f}, true}, {{4, 3}, false},
        {{2, 6}, false}, {{0.999f, 3}, false}, {{2, 1.999f}, false},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;

    struct RectCase {
        Rect other;
        bool overlaps;
    };
    // The first row of cases covers a partial overlap, a rectangle lying inside r and one
    // enclosing it. The second row shares just an edge with r, on the right, at y = 6 and on the
    // left, and must not count.
    const RectCase rects[] = {
        {{0, 0, 2, 3}, true},       {{2, 3, 1, 1}, true},  {{0, 0, 10, 10}, true},
        {{4, 2, 1, 4}, false},      {{1, 6, 3, 1}, false}, {{-2, 2, 3, 4}, false},
        {{3.9f, 5.9f, 1, 1}, true},
    };
    for (const RectCase& c : rects) {
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.x << ", " << c.other.y;
        // Asked the other way round as well, since overlap does not depend on which rectangle is
        // the caller.
        EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.x << ", " << c.other.y;
    }

    // Built from its corners, the size is the difference: 4 - 1 = 3 wide and 6 - 2 = 4 high. The
    // centre is the mean of the corners, (2.5, 4).
    EXPECT_EQ(Rect::MinMax(1, 2, 4, 6), r);
    EXPECT_EQ(Rect::MinMax(1, 2, 4, 6).center(), Vector2(2.5f, 4));
}

}  // namespace
}  // namespace engine
