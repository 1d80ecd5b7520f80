#pragma once

// Quadratic and cubic Bézier points in single precision, by de Casteljau's construction with
// u = 1 − t. `t` is not clamped: values outside [0, 1] extrapolate.

#include "engine/core/Math.h"

namespace Brivok {

class BezierMath {
public:
    // A = u·p0 + t·p1; B = u·p1 + t·p2; u·A + t·B (= u²·p0 + 2ut·p1 + t²·p2).
    static engine::Vector3 Bezier_2(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                    float t);
    static void Bezier_2ref(engine::Vector3& outValue, engine::Vector3 p0, engine::Vector3 p1,
                            engine::Vector3 p2, float t);
    // A = u·(u·p0 + t·p1) + t·(u·p1 + t·p2); B = u·(u·p1 + t·p2) + t·(u·p2 + t·p3); u·A + t·B.
    static engine::Vector3 Bezier_3(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                    engine::Vector3 p3, float t);
    static void Bezier_3ref(engine::Vector3& outValue, engine::Vector3 p0, engine::Vector3 p1,
                            engine::Vector3 p2, engine::Vector3 p3, float t);
};

}  // namespace Brivok
