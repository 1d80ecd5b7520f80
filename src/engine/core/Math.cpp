#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Below this cosine of the x angle, y and z turn about the same axis and only their
// difference (or sum) is defined; we then report z = 0. A float quaternion built for x = 90
// lands within about 1e-7 of the pole, and snapping it costs at most this many radians.
constexpr double kGimbalCos = 1e-6;

// Quaternion maths runs in double: the float components are exact data, and extracting
// angles near the poles or small angles between rotations would otherwise lose most digits.
// A zero quaternion is taken as the identity, as glm::normalize does.
glm::dquat UnitOrIdentity(const Quaternion& q) {
    const glm::dquat d(q);
    const double length = std::sqrt(glm::dot(d, d));
    if (length <= 0.0) return glm::dquat(1.0, 0.0, 0.0, 0.0);
    return d / length;
}

// Wraps an angle in radians into [0, 360) degrees. The check after narrowing matters: an
// angle just below zero wraps to a double just below 360 that rounds to 360.0f.
float WrapDegrees(double radians) {
    double degrees = std::fmod(radians * kRadToDeg, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    const float narrowed = static_cast<float>(degrees) + 0.0f;  // + 0 turns -0 into 0
    return narrowed >= 360.0f ? 0.0f : narrowed;
}

// NaN would make the conversion to a byte undefined; it becomes 0.
unsigned char ToByte(float channel) {
    if (std::isnan(channel)) return 0;
    return static_cast<unsigned char>(std::round(Mathf::Clamp01(channel) * 255.0f));
}

}  // namespace

Color32 Color32::From(const Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Color Color32::ToColor() const {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

bool Rect::Contains(Vector2 point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
           other.yMin() < yMax();
}

Rect Rect::MinMax(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
}

float Mathf::Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Mathf::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Mathf::Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Mathf::Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Mathf::LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float Mathf::InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

bool Mathf::Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    return std::fabs(b - a) < tolerance;
}

// A negative maxDelta moves away from the target; that is how callers push values apart.
float Mathf::MoveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    if (std::fabs(delta) <= maxDelta) return target;
    return current + Sign(delta) * maxDelta;
}

float Mathf::Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    const float folded = Repeat(t, length * 2.0f);
    return length - std::fabs(folded - length);
}

float Mathf::Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
}

namespace math {

bool Approximately(Vector2 a, Vector2 b) {
    const Vector2 d = b - a;
    return glm::dot(d, d) < 1e-10f;
}

bool Approximately(Vector3 a, Vector3 b) {
    const Vector3 d = b - a;
    return glm::dot(d, d) < 1e-10f;
}

namespace {

template <typename V>
V MoveTowardsImpl(V current, V target, float maxDistanceDelta) {
    const V delta = target - current;
    const float squared = glm::dot(delta, delta);
    if (squared == 0.0f ||
        (maxDistanceDelta >= 0.0f && squared <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + delta / std::sqrt(squared) * maxDistanceDelta;
}

}  // namespace

Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Quaternion Euler(Vector3 degrees) {
    const glm::dquat qx = glm::angleAxis(degrees.x * kDegToRad, glm::dvec3(1, 0, 0));
    const glm::dquat qy = glm::angleAxis(degrees.y * kDegToRad, glm::dvec3(0, 1, 0));
    const glm::dquat qz = glm::angleAxis(degrees.z * kDegToRad, glm::dvec3(0, 0, 1));
    return Quaternion(qy * qx * qz);
}

// R = Ry * Rx * Rz has row 1 = (cx sz, cx cz, -sx) and column 2 = (sy cx, -sx, cy cx), so x
// comes from m12 and the cosine of x, y from column 2 and z from row 1.
Vector3 EulerAngles(const Quaternion& q) {
    const glm::dquat u = UnitOrIdentity(q);
    const double m00 = 1.0 - 2.0 * (u.y * u.y + u.z * u.z);
    const double m01 = 2.0 * (u.x * u.y - u.w * u.z);
    const double m02 = 2.0 * (u.x * u.z + u.w * u.y);
    const double m10 = 2.0 * (u.x * u.y + u.w * u.z);
    const double m11 = 1.0 - 2.0 * (u.x * u.x + u.z * u.z);
    const double m12 = 2.0 * (u.y * u.z - u.w * u.x);
    const double m22 = 1.0 - 2.0 * (u.x * u.x + u.y * u.y);

    const double sinX = -m12;
    const double cosX = std::hypot(m10, m11);
    // atan2 rather than asin: rounding can push |sinX| a hair past 1.
    if (cosX > kGimbalCos) {
        return {WrapDegrees(std::atan2(sinX, cosX)), WrapDegrees(std::atan2(m02, m22)),
                WrapDegrees(std::atan2(m10, m11))};
    }
    // At x = +90 row 0 is (cos(y - z), sin(y - z), 0); at x = -90 it is (cos(y + z),
    // -sin(y + z), 0). With z = 0 both give y directly.
    const bool up = sinX > 0.0;
    const double y = std::atan2(up ? m01 : -m01, m00);
    return {WrapDegrees(up ? std::numbers::pi / 2 : -std::numbers::pi / 2), WrapDegrees(y), 0.0f};
}

// A zero axis has no direction to turn about and gives the identity.
Quaternion AngleAxis(float degrees, Vector3 axis) {
    const float squared = glm::dot(axis, axis);
    if (squared == 0.0f) return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / std::sqrt(squared));
}

// Same value as acos(min(|dot|, 1)) * 2, in a form that stays exact near zero: the acos form
// returns hundredths of a degree of noise for identical float rotations and cannot resolve
// small angles. For unit quaternions |a - b| = 2 sin(t/4) and |a + b| = 2 cos(t/4), where t is
// the rotation angle between them (the quaternions themselves are t/2 apart).
float Angle(const Quaternion& a, const Quaternion& b) {
    const glm::dquat ua = UnitOrIdentity(a);
    glm::dquat ub = UnitOrIdentity(b);
    if (glm::dot(ua, ub) < 0.0) ub = -ub;  // q and -q are the same rotation
    const glm::dquat diff = ua - ub;
    const glm::dquat sum = ua + ub;
    const double angle =
        4.0 * std::atan2(std::sqrt(glm::dot(diff, diff)), std::sqrt(glm::dot(sum, sum)));
    return static_cast<float>(angle * kRadToDeg);
}

bool Approximately(const Quaternion& a, const Quaternion& b) {
    return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

}  // namespace math

}  // namespace engine
