// Eases: every numbered ease against its formula written out independently, the ends, and
// the flash family's promises.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EvaluateEase;

// Checks the engine's eases against double-precision formulas kept here, so that the expected
// values do not come from the code under test. Reference turns an ease and a progress into the
// expected value and leans on OutBounce for the three bounce cases. The first test walks ids 1 to
// 31 through it, while the exact ends and the flashes get expectations of their own, because the
// formulas miss some ends slightly and have no case for the flash family.
constexpr double kPi = 3.14159265358979323846;

// Four parabolas of equal steepness with their lowest points at 0, 0.75, 0.9375 and 0.984375.
// Neighbours meet at height 1, since 7.5625 is 2.75 squared. For x = 0.5 the second applies: 0.5 -
// 1.5 / 2.75 is about -0.04545, its square times 7.5625 is 0.015625, and the result is 0.765625.
double OutBounce(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) {
        x -= 1.5 / d1;
        return n1 * x * x + 0.75;
    }
    if (x < 2.5 / d1) {
        x -= 2.25 / d1;
        return n1 * x * x + 0.9375;
    }
    x -= 2.625 / d1;
    return n1 * x * x + 0.984375;
}

// The closed forms, in double precision, in the shape they are usually published.
double Reference(Ease ease, double x) {
    // c3 is c1 + 1 so that the back curve, c3 times the cube less c1 times the square, comes to 1
    // at x = 1. A larger c1 means a deeper overshoot.
    const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
    const double c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
    switch (ease) {
        case Ease::Linear:
            return x;
        case Ease::InSine:
            return 1 - std::cos(x * kPi / 2);
        case Ease::OutSine:
            return std::sin(x * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * x) - 1) / 2;
        case Ease::InQuad:
            return x * x;
        case Ease::OutQuad:
            return 1 - (1 - x) * (1 - x);
        case Ease::InOutQuad:
            return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
        case Ease::InCubic:
            return x * x * x;
        case Ease::OutCubic:
            return 1 - std::pow(1 - x, 3);
        case Ease::InOutCubic:
            return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
        case Ease::InQuart:
            return std::pow(x, 4);
        case Ease::OutQuart:
            return 1 - std::pow(1 - x, 4);
        case Ease::InOutQuart:
            return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2;
        case Ease::InQuint:
            return std::pow(x, 5);
        case Ease::OutQuint:
            return 1 - std::pow(1 - x, 5);
        case Ease::InOutQuint:
            return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2;
        case Ease::InExpo:
            return std::pow(2, 10 * x - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2, -10 * x);
        case Ease::InOutExpo:
            return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - x * x);
        case Ease::OutCirc:
            return std::sqrt(1 - (x - 1) * (x - 1));
        case Ease::InOutCirc:
            return x < 0.5 ? (1 - std::sqrt(1 - 4 * x * x)) / 2
                           : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
        case Ease::InElastic:
            return -std::pow(2, 10 * x - 10) * std::sin((10 * x - 10.75) * c4);
        case Ease::OutElastic:
            return std::pow(2, -10 * x) * std::sin((10 * x - 0.75) * c4) + 1;
        case Ease::InOutElastic:
            return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                           : std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5) / 2 + 1;
        case Ease::InBack:
            return c3 * x * x * x - c1 * x * x;
        case Ease::OutBack:
            return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
        case Ease::InOutBack:
            return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                           : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
        // The ease-in is the ease-out turned about the centre: at x = 0.5 it gives 1 - 0.765625 =
        // 0.234375.
        case Ease::InBounce:
            return 1 - OutBounce(1 - x);
        case Ease::OutBounce:
            return OutBounce(x);
        case Ease::InOutBounce:
            return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
        // NaN is near no number, so an id without a formula fails the comparison instead of
        // passing by chance.
        default:
            return NAN;
    }
}

TEST(EaseTest, EveryStandardEaseMatchesItsFormulaAtTenthsAndEnds) {
    for (int id = 1; id <= 31; ++id) {
        const auto ease = static_cast<Ease>(id);
        // The ends stay out of this loop because some formulas miss them: InExpo at 0 gives 2 to
        // the power -10, about 0.00098, where exactly 0 is expected.
        for (int k = 1; k <= 9; ++k) {
            const double x = k / 10.0;
            // The engine receives the tenth rounded to float and the reference the double, so the
            // tolerance covers that rounding too.
            EXPECT_NEAR(EvaluateEase(ease, static_cast<float>(x)), Reference(ease, x), 2e-6)
                << "ease " << id << " at " << x;
        }
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << "ease " << id;
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << "ease " << id;
    }
}

TEST(EaseTest, HandWorkedValues) {
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutBounce, 0.5f), 0.765625f);
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::InCubic, 0.5f), 0.125f);
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f) << "Back pulls back first";
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f) << "and overshoots on the way out";
    // The third argument is the overshoot here. At 0 the square term drops out and the cube keeps
    // the factor 1, which leaves 0.5 cubed.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6) << "no overshoot: cubic";
}

TEST(EaseTest, FlashesReachTheEndOnceForEachFlash) {
    for (Ease ease : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
        // For the flash family the third argument counts the flashes instead.
        EXPECT_EQ(EvaluateEase(ease, 0.0f, 3.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 1.0f, 3.0f), 1.0f);
        // Three flashes: the humps peak at 1/6, 1/2 and 5/6 of the way.
        for (float peak : {1.0f / 6, 0.5f, 5.0f / 6})
            EXPECT_NEAR(EvaluateEase(ease, peak, 3.0f), 1.0f, 1e-5) << static_cast<int>(ease);
        // Between two flashes the value falls back to the base curve.
        EXPECT_LT(EvaluateEase(ease, 1.0f / 3, 3.0f), 0.6f) << static_cast<int>(ease);
    }
    // A decay weakens the later flashes.
    EXPECT_LT(EvaluateEase(Ease::Flash, 5.0f / 6, 3.0f, 2.0f),
              EvaluateEase(Ease::Flash, 5.0f / 6, 3.0f, 0.0f));
}

TEST(EaseTest, IdentifiersOutsideTheSetAreUnset) {
    EXPECT_EQ(engine::EaseFromId(22), Ease::InOutCirc);
    EXPECT_EQ(engine::EaseFromId(36), Ease::Unset);
    EXPECT_EQ(engine::EaseFromId(-1), Ease::Unset);
}

}  // namespace
