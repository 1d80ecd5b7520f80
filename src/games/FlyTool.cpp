/*
 * Starts tweened flights of a scene node and places the node exactly at its destination before the
 * caller's callback runs. The four flight functions in detail do the work: they check the nodes,
 * put the object at the start, create the tween and hand it to Finish, which applies the ease and
 * installs the end step. FlyToolStatic passes an ease identifier and returns the tween, while the
 * three components pass their own ease or curve and keep the tween in a field. That stored tween
 * is what cancelling, completing or disposing acts on later.
 */
#include "games/FlyTool.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Brivok {

namespace {

// Turns a node pointer into a reference or throws NullReferenceException. The flights call it
// before they touch any position, so a null node leaves the object where it was. `what` only fills
// the message: "start" gives "the flight's start node is missing".
engine::Transform& Require(engine::Transform* node, const char* what) {
    if (!node)
        throw engine::NullReferenceException(std::string("the flight's ") + what +
                                             " node is missing");
    return *node;
}

// Shared last step of the four flights. `placeAtEnd` is the flight's own final placement, and both
// functions are moved into the tween's completion handler, so they outlive the call that started
// the flight.
std::shared_ptr<engine::Tween> Finish(std::shared_ptr<engine::Tween> tween,
                                      const detail::ApplyEase& ease,
                                      std::function<void()> placeAtEnd, FlyCallback oncomplate) {
    ease(*tween);
    // Placement comes first so that the caller's callback finds the object already at its
    // destination. An empty callback is skipped, because calling an empty std::function would
    // throw std::bad_function_call.
    tween->OnComplete([placeAtEnd = std::move(placeAtEnd), oncomplate = std::move(oncomplate)] {
        placeAtEnd();
        if (oncomplate) oncomplate();
    });
    return tween;
}

detail::ApplyEase ById(engine::Ease ease) {
    return [ease](engine::Tween& tween) { tween.SetEase(ease); };
}

// The closure holds its own AnimationCurve object, not a reference to the parameter, so it doesn't
// depend on how long the caller's curve lives.
detail::ApplyEase ByCurve(const engine::AnimationCurve& curve) {
    return [curve](engine::Tween& tween) { tween.SetEase(curve); };
}

}  // namespace

// ---- the flights ---------------------------------------------------------------------------

namespace detail {

// World-space flight. The object jumps to startPos at once, before the tween exists, because the
// tween is given only the destination and takes its start from where the object is.
std::shared_ptr<engine::Tween> FlyPos(engine::Transform* transform, engine::Vector3 startPos,
                                      engine::Vector3 tarPos, float time, const ApplyEase& ease,
                                      FlyCallback oncomplate) {
    engine::Transform& moved = Require(transform, "moved");
    moved.SetPosition(startPos);
    // The end step runs long after this call returns, when the node may be gone, so it holds a Ref
    // and tests it instead of using `moved`. The caller's callback runs even if that test fails.
    engine::Ref<engine::Transform> ref(&moved);
    return Finish(
        engine::Tweens::Move(&moved, tarPos, time), ease,
        [ref, tarPos] {
            if (ref) ref->SetPosition(tarPos);
        },
        std::move(oncomplate));
}

// Same sequence as FlyPos in the parent's space. The start, the tween and the end placement must
// all stay local; mixing in a world call would make the object jump under a parent that is moved,
// turned or scaled.
std::shared_ptr<engine::Tween> FlyLocalPos(engine::Transform* transform, engine::Vector3 startPos,
                                           engine::Vector3 tarPos, float time,
                                           const ApplyEase& ease, FlyCallback oncomplate) {
    engine::Transform& moved = Require(transform, "moved");
    moved.SetLocalPosition(startPos);
    engine::Ref<engine::Transform> ref(&moved);
    return Finish(
        engine::Tweens::LocalMove(&moved, tarPos, time), ease,
        [ref, tarPos] {
            if (ref) ref->SetLocalPosition(tarPos);
        },
        std::move(oncomplate));
}

// Flies between two nodes. The tween heads for the target's position at the call and doesn't
// follow it: if the target goes from x 5 to x 6 during the flight, the object travels to 5 and is
// then placed at 6.
std::shared_ptr<engine::Tween> FlyTF(engine::Transform* transform, engine::Transform* start,
                                     engine::Transform* tar, float time, const ApplyEase& ease,
                                     FlyCallback oncomplate) {
    engine::Transform& moved = Require(transform, "moved");
    engine::Transform& from = Require(start, "start");
    engine::Transform& to = Require(tar, "target");
    // Read before the object is moved: if the target is a child of the object, the jump to the
    // start would carry the target along and change this value.
    const engine::Vector3 destination = to.position();
    moved.SetPosition(from.position());
    engine::Ref<engine::Transform> ref(&moved);
    engine::Ref<engine::Transform> target(&to);
    return Finish(
        engine::Tweens::Move(&moved, destination, time), ease,
        [ref, target, destination] {
            // Where the target is now; where it was at the call if it has gone since.
            if (ref) ref->SetPosition(target ? target->position() : destination);
        },
        std::move(oncomplate));
}

// Like FlyTF, but the destination is a point near the target and stays fixed, so the end placement
// needs no reference to the target. The nodes are checked first, so a missing one uses up no
// random draws.
std::shared_ptr<engine::Tween> FlyTFRandom(engine::Transform* transform, engine::Transform* start,
                                           engine::Transform* tar, float time,
                                           const ApplyEase& ease, FlyCallback oncomplate) {
    engine::Transform& moved = Require(transform, "moved");
    engine::Transform& from = Require(start, "start");
    engine::Transform& to = Require(tar, "target");
    const engine::Vector3 destination = FlyToolStatic::RandomPointNear(to.position());
    moved.SetPosition(from.position());
    engine::Ref<engine::Transform> ref(&moved);
    return Finish(
        engine::Tweens::Move(&moved, destination, time), ease,
        [ref, destination] {
            if (ref) ref->SetPosition(destination);
        },
        std::move(oncomplate));
}

void StopFlight(std::shared_ptr<engine::Tween>& tween) {
    if (!tween) return;
    tween->Kill(false);
    tween.reset();
}

}  // namespace detail

// Adds a random offset to x and y and keeps z. The draws are in hundredths of a unit: dx 185 and
// dy 240 turn (1, 2, 0) into (2.85, 4.4, 0). The x draw comes before the y draw, and swapping them
// would give other points from the same random state.
engine::Vector3 FlyToolStatic::RandomPointNear(engine::Vector3 tar) {
    const float dx = engine::Random::Range(0.0f, 370.0f);
    const float dy = engine::Random::Range(0.0f, 480.0f);
    return {tar.x + dx / 100, tar.y + dy / 100, tar.z};
}

// No tween is stored here; the returned pointer is the caller's handle for stopping the flight.
std::shared_ptr<engine::Tween> FlyToolStatic::FlyPos(engine::Transform* transform,
                                                     engine::Vector3 startPos,
                                                     engine::Vector3 tarPos, float time,
                                                     engine::Ease ease, FlyCallback oncomplate) {
    return detail::FlyPos(transform, startPos, tarPos, time, ById(ease), std::move(oncomplate));
}

std::shared_ptr<engine::Tween> FlyToolStatic::FlyLocalPos(engine::Transform* transform,
                                                          engine::Vector3 startPos,
                                                          engine::Vector3 tarPos, float time,
                                                          engine::Ease ease,
                                                          FlyCallback oncomplate) {
    return detail::FlyLocalPos(transform, startPos, tarPos, time, ById(ease),
                               std::move(oncomplate));
}

std::shared_ptr<engine::Tween> FlyToolStatic::FlyTF(engine::Transform* transform,
                                                    engine::Transform* start,
                                                    engine::Transform* tar, float time,
                                                    engine::Ease ease, FlyCallback oncomplate) {
    return detail::FlyTF(transform, start, tar, time, ById(ease), std::move(oncomplate));
}

std::shared_ptr<engine::Tween> FlyToolStatic::FlyTFRandom(engine::Transform* transform,
                                                          engine::Transform* start,
                                                          engine::Transform* tar, float time,
                                                          engine::Ease ease,
                                                          FlyCallback oncomplate) {
    return detail::FlyTFRandom(transform, start, tar, time, ById(ease), std::move(oncomplate));
}

// ---- FlyTool -------------------------------------------------------------------------------

detail::ApplyEase FlyTool::Easing() const {
    return ById(ease);
}

// The detail:: prefix is required, since a plain FlyPos inside the class names this member. If a
// node check throws, the assignment doesn't happen and `tween` keeps its earlier value.
void FlyTool::FlyPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                     FlyCallback oncomplate) {
    tween = detail::FlyPos(transform(), startPos, tarPos, time, Easing(), std::move(oncomplate));
}

void FlyTool::FlyLocalPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                          FlyCallback oncomplate) {
    tween =
        detail::FlyLocalPos(transform(), startPos, tarPos, time, Easing(), std::move(oncomplate));
}

void FlyTool::FlyTF(engine::Transform* start, engine::Transform* tar, float time,
                    FlyCallback oncomplate) {
    tween = detail::FlyTF(transform(), start, tar, time, Easing(), std::move(oncomplate));
}

void FlyTool::FlyTFRandom(engine::Transform* start, engine::Transform* tar, float time,
                          FlyCallback oncomplate) {
    tween = detail::FlyTFRandom(transform(), start, tar, time, Easing(), std::move(oncomplate));
}

void FlyTool::CancelFly() {
    detail::StopFlight(tween);
}

// Complete must come before StopFlight, which kills without completing and clears the pointer; the
// other way round the final placement and callback would be lost.
void FlyTool::CompleteFly() {
    if (!tween) return;
    tween->Complete();  // nothing when it has ended already: the callback ran then
    detail::StopFlight(tween);
}

// Visits the base class's fields and then the ease. The running tween is not visited.
void FlyTool::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("ease", ease);
}

// ---- FlyToolAnimationCurve -------------------------------------------------------------------

detail::ApplyEase FlyToolAnimationCurve::Easing() const {
    return ByCurve(curve);
}

void FlyToolAnimationCurve::FlyPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                                   FlyCallback oncomplate) {
    tween = detail::FlyPos(transform(), startPos, tarPos, time, Easing(), std::move(oncomplate));
}

void FlyToolAnimationCurve::FlyLocalPos(engine::Vector3 startPos, engine::Vector3 tarPos,
                                        float time, FlyCallback oncomplate) {
    tween =
        detail::FlyLocalPos(transform(), startPos, tarPos, time, Easing(), std::move(oncomplate));
}

void FlyToolAnimationCurve::FlyTF(engine::Transform* start, engine::Transform* tar, float time,
                                  FlyCallback oncomplate) {
    tween = detail::FlyTF(transform(), start, tar, time, Easing(), std::move(oncomplate));
}

void FlyToolAnimationCurve::FlyTFRandom(engine::Transform* start, engine::Transform* tar,
                                        float time, FlyCallback oncomplate) {
    tween = detail::FlyTFRandom(transform(), start, tar, time, Easing(), std::move(oncomplate));
}

void FlyToolAnimationCurve::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("curve", curve);
}

// ---- FlyCurveTool ----------------------------------------------------------------------------

detail::ApplyEase FlyCurveTool::Easing() const {
    return ByCurve(Curve);
}

void FlyCurveTool::FlyPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                          FlyCallback oncomplate) {
    tween = detail::FlyPos(transform(), startPos, tarPos, time, Easing(), std::move(oncomplate));
}

void FlyCurveTool::FlyLocalPos(engine::Vector3 startPos, engine::Vector3 tarPos, float time,
                               FlyCallback oncomplate) {
    tween =
        detail::FlyLocalPos(transform(), startPos, tarPos, time, Easing(), std::move(oncomplate));
}

// The key is "Curve" with a capital C, unlike the "curve" of FlyToolAnimationCurve; the two are
// not interchangeable.
void FlyCurveTool::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("Curve", Curve);
}

}  // namespace Brivok
