/*
 * Computes the easing curves as plain functions of progress, with no state between calls.
 * EvaluateEase settles the two ends first and then picks a formula; the longer curves have
 * helpers, and several In and InOut forms are built by mirroring or halving another curve. The
 * InOut formulas have two halves that meet at 0.5 when t is 0.5, which any change to one half has
 * to preserve.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;

float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A sine whose swing doubles with every 0.1 of progress. The shift s, a quarter period, puts the
// sine at −1 when u is 0, so the curve lands on 1. The guards cut off the small remainder that
// 2^−10 leaves at the start.
float InElastic(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = period / 4;
    const float u = t - 1;
    return -(std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / period));
}

// InElastic mirrored, 1 − InElastic(1 − t): the swing halves with every 0.1 of progress.
float OutElastic(float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}

float InOutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float period = 0.3f * 1.5f;
    constexpr float s = period / 4;
    // Runs from −1 to 1, so its sign picks the half; at 0 both halves give 0.5.
    const float u = 2 * t - 1;
    if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / period);
    return std::pow(2.0f, -10 * u) * std::sin((u - s) * (2 * kPi) / period) * 0.5f + 1;
}

float InOutQuad(float t) {
    return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

// Lifts base towards 1 by the current hump. The default overshoot 1.70158 rounds to 2 flashes;
// with Ease::Flash, period 0 and t = 0.25 the sine is 1, so 0.25 + 0.75 · 1 reaches the end value.
float Flash(float base, float t, float overshoot, float period) {
    const float flashes = std::max(1.0f, std::round(overshoot));
    const float hump = std::fabs(std::sin(kPi * flashes * t));
    return base + (1 - base) * hump * std::exp(-period * t);
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot, float period) {
    // Exact ends whatever rounding the formulas meet on the way.
    if (t == 0) return 0;
    if (t == 1) return 1;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            return InOutQuad(t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            // The Out curves shift progress to −1 … 0. An odd power stays negative there and is
            // added to 1; an even power is positive and is subtracted.
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            // Both halves give 0.5 at the middle: 4 · 0.125 on this side, 0.5 · (−1) + 1 on the
            // other.
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            const float u = 2 * t - 2;
            return 1 - 0.5f * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            const float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        case Ease::InExpo:
            return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20 * t - 10);
            return 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            const float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            const float u = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic:
            return InElastic(t, 0.3f);
        case Ease::OutElastic:
            return OutElastic(t, 0.3f);
        case Ease::InOutElastic:
            return InOutElastic(t);
        case Ease::InBack:
            // Negative while t is below overshoot / (overshoot + 1), about 0.63 for the default,
            // so the value first pulls back behind its start.
            return t * t * ((overshoot + 1) * t - overshoot);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
        case Ease::InOutBack: {
            const float s = overshoot * 1.525f;
            if (t < 0.5f) {
                const float u = 2 * t;
                return 0.5f * (u * u * ((s + 1) * u - s));
            }
            const float u = 2 * t - 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InBounce:
            // Mirrored in both time and value, which puts the small bounces at the beginning.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1 - OutBounce(1 - 2 * t));
            return 0.5f * OutBounce(2 * t - 1) + 0.5f;
        case Ease::Flash:
            // The first argument is the base curve; the second is the plain progress, which places
            // the humps evenly whatever the base is.
            return Flash(t, t, overshoot, period);
        case Ease::InFlash:
            return Flash(t * t, t, overshoot, period);
        case Ease::OutFlash:
            return Flash(1 - (1 - t) * (1 - t), t, overshoot, period);
        case Ease::InOutFlash:
            return Flash(InOutQuad(t), t, overshoot, period);
    }
    // Reached for numbers that name no enumerator.
    return t;
}

// Compares in 64 bits before narrowing: 4294967297 yields Unset instead of wrapping round to
// Linear. InOutFlash has to stay the highest enumerator for this test to hold.
Ease EaseFromId(std::int64_t id) {
    if (id < 0 || id > static_cast<std::int64_t>(Ease::InOutFlash)) return Ease::Unset;
    return static_cast<Ease>(id);
}

}  // namespace engine
