#pragma once

// Flights: a scene object moved from a start to a destination by a tween, placed exactly at
// the destination at the end, then the caller's completion callback.
//
// The four flights of the family:
//   FlyPos       world position from startPos to tarPos;
//   FlyLocalPos  local position from startPos to tarPos;
//   FlyTF        from the world position of node `start` to that of node `tar` at the call;
//                at the end the object takes tar's world position of that moment;
//   FlyTFRandom  from `start` to a random point up and to the right of `tar` (x + [0, 3.7],
//                y + [0, 4.8] world units, fixed at the call).
// The tween reads its start when it first runs (the next tween step), so the start is the
// placed position unless something moves the object in between. A missing node raises
// NullReferenceException and nothing moves. Callbacks are optional.

#include <functional>
#include <memory>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}

namespace Brivok {

using FlyCallback = std::function<void()>;

// Static flights of any node with a given ease; each returns its tween, which the caller
// stops when it wants to.
class FlyToolStatic {
public:
    static std::shared_ptr<engine::Tween> FlyPos(engine::Transform* transform,
                                                 engine::Vector3 startPos, engine::Vector3 tarPos,
                                                 float time, engine::Ease ease,
                                                 FlyCallback oncomplate);
    static std::shared_ptr<engine::Tween> FlyLocalPos(engine::Transform* transform,
                                                      engine::Vector3 startPos,
                                                      engine::Vector3 tarPos, float time,
                                                      engine::Ease ease, FlyCallback oncomplate);
    static std::shared_ptr<engine::Tween> FlyTF(engine::Transform* transform,
                                                engine::Transform* start, engine::Transform* tar,
                                                float time, engine::Ease ease,
                                                FlyCallback oncomplate);
    static std::shared_ptr<engine::Tween> FlyTFRandom(engine::Transform* transform,
                                                      engine::Transform* start,
                                                      engine::Transform* tar, float time,
                                                      engine::Ease ease, FlyCallback oncomplate);
    // The random destination near `tar` that FlyTFRandom picks (two draws of the engine's
    // random source).
    static engine::Vector3 RandomPointNear(engine::Vector3 tar);
};

namespace detail {
// How a flight eases: an ease identifier or an animation curve.
using ApplyEase = std::function<void(engine::Tween&)>;
std::shared_ptr<engine::Tween> FlyPos(engine::Transform* transform, engine::Vector3 startPos,
                                      engine::Vector3 tarPos, float time, const ApplyEase& ease,
                                      FlyCallback oncomplate);
std::shared_ptr<engine::Tween> FlyLocalPos(engine::Transform* transform, engine::Vector3 startPos,
                                           engine::Vector3 tarPos, float time,
                                           const ApplyEase& ease, FlyCallback oncomplate);
std::shared_ptr<engine::Tween> FlyTF(engine::Transform* transform, engine::Transform* start,
                                     engine::Transform* tar, float time, const ApplyEase& ease,
                                     FlyCallback oncomplate);
std::shared_ptr<engine::Tween> FlyTFRandom(engine::Transform* transform, engine::Transform* start,
                                           engine::Transform* tar, float time,
                                           const ApplyEase& ease, FlyCallback oncomplate);
// Kills `tween` without completing it and clears the reference; nothing when none is held.
void StopFlight(std::shared_ptr<engine::Tween>& tween);
}  // namespace detail

// Flies its own object with an ease identifier; the flight can be cancelled or completed.
// Disabling the component stops a running flight without completing it.
class FlyTool : public engine::Component {
public:
    engine::Ease ease = engine::Ease::InOutCirc;

    void FlyPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                FlyCallback oncomplate = {});
    void FlyLocalPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                     FlyCallback oncomplate = {});
    void FlyTF(engine::Transform* start, engine::Transform* tar, float time,
               FlyCallback oncomplate = {});
    void FlyTFRandom(engine::Transform* start, engine::Transform* tar, float time,
                     FlyCallback oncomplate = {});
    // Stops the flight where it is; its callback never runs.
    void CancelFly();
    // Runs the flight's end now (final placement and callback, once) and stops it.
    void CompleteFly();

    // The stored flight (it stays set after the flight has ended by itself).
    const std::shared_ptr<engine::Tween>& currentTween() const { return tween; }
    void OnDisable() override { CancelFly(); }
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    detail::ApplyEase Easing() const;
    std::shared_ptr<engine::Tween> tween;
};

// The same flights with an animation curve as the ease. Disabling stops a running flight.
class FlyToolAnimationCurve : public engine::Component {
public:
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);

    void FlyPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                FlyCallback oncomplate = {});
    void FlyLocalPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                     FlyCallback oncomplate = {});
    void FlyTF(engine::Transform* start, engine::Transform* tar, float time,
               FlyCallback oncomplate = {});
    void FlyTFRandom(engine::Transform* start, engine::Transform* tar, float time,
                     FlyCallback oncomplate = {});

    const std::shared_ptr<engine::Tween>& currentTween() const { return tween; }
    void OnDisable() override { detail::StopFlight(tween); }
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    detail::ApplyEase Easing() const;
    std::shared_ptr<engine::Tween> tween;
};

// World and local flights with a curve as the ease, stopped explicitly with Dispose.
class FlyCurveTool : public engine::Component {
public:
    engine::AnimationCurve Curve = engine::AnimationCurve::Linear(0, 0, 1, 1);

    void FlyPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                FlyCallback oncomplate = {});
    void FlyLocalPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                     FlyCallback oncomplate = {});
    // Stops the flight without completing it.
    void Dispose() { detail::StopFlight(tween); }

    const std::shared_ptr<engine::Tween>& currentTween() const { return tween; }
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    detail::ApplyEase Easing() const;
    std::shared_ptr<engine::Tween> tween;
};

}  // namespace Brivok
