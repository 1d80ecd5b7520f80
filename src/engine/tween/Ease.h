#pragma once

// Eases: how a tween's progress (0 at its start, 1 at its end) maps to the share of the way
// its value has gone. Numbered as content and scripts store them.
//
// 1–31 are the usual Penner functions: Back overshoots by s = 1.70158 (InOutBack by
// s × 1.525), Elastic uses period 0.3 (InOutElastic 0.45) and amplitude 1, Bounce the
// 7.5625 / 2.75 parabolas. The overshoot (Back) can be given per tween.
//
// 32–35 flash: the value flashes to its end n times on its way there.
//     F(t) = B(t) + (1 − B(t)) · |sin(π · n · t)| · e^(−decay · t)
// with B the base curve: Flash t, InFlash t², OutFlash 1 − (1 − t)², InOutFlash InOutQuad.
// Every hump of |sin| lifts the value to the end for a moment; a positive decay makes later
// flashes weaker, a negative one stronger. n is the tween's overshoot parameter rounded (at
// least 1), the decay its period parameter. F(0) = 0 and F(1) = 1 whatever n and decay are.
//
// 0 Unset stands for the layer's default ease (Tweens::defaultEase, OutQuad unless changed).

#include <cstdint>

namespace engine {

enum class Ease : std::int32_t {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
};

inline constexpr float kDefaultOvershoot = 1.70158f;

// The ease's value at progress t (0 … 1; values outside extrapolate where the formula does).
// Unset evaluates as Linear here: the tween layer replaces it by its default before asking.
// An identifier outside 0–35 evaluates as Linear too.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

// The ease that an identifier from content or scripts names; Unset for numbers outside 0–35.
Ease EaseFromId(std::int64_t id);

}  // namespace engine
