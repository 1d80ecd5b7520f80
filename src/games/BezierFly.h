#pragma once

// Flies its object along a quadratic Bézier curve sampled into a path: from `start` through
// the pull of `mid` to `end`. Disabling the component stops the flight without completing it.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace Brivok {

class BezierFly : public engine::Component {
public:
    engine::Ease ease = engine::Ease::Unset;

    // Stops a previous flight (without completing it), then tweens the world position through
    // PathPoints(start, mid, end, count) over `timeLength` seconds (full 3-D path, resolution
    // 10). At the end `callBack` gets the object's transform.
    void Fly(engine::Vector3 start, engine::Vector3 mid, engine::Vector3 end, int count,
             float timeLength, engine::PathType pathType,
             std::function<void(engine::Transform*)> callBack = {});

    // The curve at k / count for k = 0 … count − 1, then `end`: count + 1 points (only `end`
    // when count < 1).
    static std::vector<engine::Vector3> PathPoints(engine::Vector3 start, engine::Vector3 mid,
                                                   engine::Vector3 end, int count);

    const std::shared_ptr<engine::Tween>& currentTween() const { return tween; }
    void OnDisable() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    std::shared_ptr<engine::Tween> tween;
};

}  // namespace Brivok
