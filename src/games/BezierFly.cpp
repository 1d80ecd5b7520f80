/*
 * Samples a quadratic curve into points and moves the object's transform through them with one
 * path tween. The component holds a single tween: Fly stops the old one before replacing it, and
 * OnDisable stops it as well.
 */
#include "games/BezierFly.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "games/BezierMath.h"
#include "games/FlyTool.h"

namespace Brivok {

std::vector<engine::Vector3> BezierFly::PathPoints(engine::Vector3 start, engine::Vector3 mid,
                                                   engine::Vector3 end, int count) {
    std::vector<engine::Vector3> points;
    // The test keeps a negative count from turning into a huge unsigned size.
    points.reserve(count > 0 ? static_cast<std::size_t>(count) + 1 : 1);
    for (int k = 0; k < count; ++k)
        points.push_back(BezierMath::Bezier_2(start, mid, end,
                                              static_cast<float>(k) / static_cast<float>(count)));
    // Adding the end itself makes the last point exact. A count of 4 samples t = 0, 0.25, 0.5 and
    // 0.75, then adds this fifth point.
    points.push_back(end);
    return points;
}

void BezierFly::Fly(engine::Vector3 start, engine::Vector3 mid, engine::Vector3 end, int count,
                    float timeLength, engine::PathType pathType,
                    std::function<void(engine::Transform*)> callBack) {
    detail::StopFlight(tween);
    tween = engine::Tweens::Path(transform(), PathPoints(start, mid, end, count), timeLength,
                                 pathType, engine::PathMode::Full3D, 10);
    tween->SetEase(ease);
    engine::Ref<engine::Transform> self(transform());
    tween->OnComplete([self, callBack = std::move(callBack)] {
        if (callBack) callBack(self.get());
    });
}

void BezierFly::OnDisable() {
    detail::StopFlight(tween);
}

void BezierFly::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("ease", ease);
}

}  // namespace Brivok
