#pragma once

// Vectors, quaternions and matrices are GLM's; this header adds the engine conventions the
// shell relies on: Euler angles applied Z, then X, then Y, in degrees; approximate vector
// equality; Mathf-style helpers; colours and rectangles.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// 8-bit colour; converts to and from Color the way engines do (value / 255, rounded back).
struct Color32 {
    unsigned char r = 0, g = 0, b = 0, a = 255;

    static Color32 From(const Color& c);
    Color ToColor() const;
    friend bool operator==(const Color32&, const Color32&) = default;
};

// Axis-aligned rectangle: position is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Half-open on the maximum edges, as engines test points against rectangles.
    bool Contains(Vector2 point) const;
    bool Overlaps(const Rect& other) const;
    static Rect MinMax(float xmin, float ymin, float xmax, float ymax);
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1.17549435e-38f;  // smallest normal float, as engines use

    static float Clamp(float value, float min, float max);
    static int Clamp(int value, int min, int max);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t);  // t clamped to [0, 1]
    static float LerpUnclamped(float a, float b, float t);
    static float InverseLerp(float a, float b, float value);
    // Compares with a tolerance scaled to the magnitudes, as engines do.
    static bool Approximately(float a, float b);
    static float MoveTowards(float current, float target, float maxDelta);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float Sign(float f);  // 1 for zero and positives, -1 for negatives
    static float DeltaAngle(float current, float target);
    static float LerpAngle(float a, float b, float t);
    static float SmoothStep(float from, float to, float t);
};

namespace math {

// Vector equality within 1e-5 of distance, as the engine's vector `==` behaves.
bool Approximately(Vector2 a, Vector2 b);
bool Approximately(Vector3 a, Vector3 b);
Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
Vector3 Lerp(Vector3 a, Vector3 b, float t);  // t clamped
Color Lerp(const Color& a, const Color& b, float t);

// Rotation by Euler angles in degrees: around z, then x, then y.
Quaternion Euler(Vector3 degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3{x, y, z});
}
// The Euler angles of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, Vector3 axis);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
bool Approximately(const Quaternion& a, const Quaternion& b);

}  // namespace math

}  // namespace engine
