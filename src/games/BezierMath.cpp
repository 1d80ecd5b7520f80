/*
 * Computes curve points by repeated linear blending; the two ref variants only store the result of
 * the plain ones.
 */
#include "games/BezierMath.h"

namespace Brivok {

engine::Vector3 BezierMath::Bezier_2(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                     float t) {
    const float u = 1 - t;
    // With p0 = 0, p1 = 10, p2 = 0 and t = 0.5, both a and b are 5, so the curve reaches 5 and not
    // p1 itself.
    const engine::Vector3 a = u * p0 + t * p1;
    const engine::Vector3 b = u * p1 + t * p2;
    return u * a + t * b;
}

void BezierMath::Bezier_2ref(engine::Vector3& outValue, engine::Vector3 p0, engine::Vector3 p1,
                             engine::Vector3 p2, float t) {
    outValue = Bezier_2(p0, p1, p2, t);
}

engine::Vector3 BezierMath::Bezier_3(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                     engine::Vector3 p3, float t) {
    const float u = 1 - t;
    // This is the quadratic point of p0, p1, p2, and b is that of p1, p2, p3.
    const engine::Vector3 a = u * (u * p0 + t * p1) + t * (u * p1 + t * p2);
    const engine::Vector3 b = u * (u * p1 + t * p2) + t * (u * p2 + t * p3);
    return u * a + t * b;
}

void BezierMath::Bezier_3ref(engine::Vector3& outValue, engine::Vector3 p0, engine::Vector3 p1,
                             engine::Vector3 p2, engine::Vector3 p3, float t) {
    outValue = Bezier_3(p0, p1, p2, p3, t);
}

}  // namespace Brivok
