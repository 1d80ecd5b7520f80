/*
 * Restarts a two-phase flight as a frame task: Play validates, resets the object and cancels what
 * is running, and Flight then starts one path tween, waits, and replaces it with the next. Both
 * phases share the path buffer and go through StartPhase. FlyTest and DoFly pass configured
 * flights on to a separate flight tool.
 */
#include "games/ParMove.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "games/FlyTool.h"

void ParMove::Start() {
    initPosition = transform()->position();
}

void ParMove::Play(engine::Transform* to) {
    if (!to) throw engine::NullReferenceException("ParMove: the target is missing");
    for (const auto& point : bornFlayPonts) {
        if (!point) throw engine::NullReferenceException("ParMove: a point of the path is missing");
    }
    target = to;
    transform()->SetPosition(initPosition);
    transform()->SetLocalScale({0.1f, 0.1f, 1.0f});
    // Both tweens and the waiting task have to go: an old Flight still inside its delay would
    // otherwise launch its second phase in the middle of the new one.
    Brivok::detail::StopFlight(bornTweenPath);
    Brivok::detail::StopFlight(flyTweenPath);
    StopAllFrameTasks();
    StartFrameTask(Flight());
}

// The slot is a reference to the member, so the new tween can be found and stopped later by Play
// or Flight.
void ParMove::StartPhase(std::shared_ptr<engine::Tween>& slot, float time, engine::Ease ease,
                         engine::PathType type) {
    slot = engine::Tweens::LocalPath(transform(), path, time, type, engine::PathMode::Full3D, 10);
    slot->SetLoops(1).SetEase(ease);
}

engine::FrameTask ParMove::Flight() {
    path.clear();
    for (const auto& point : bornFlayPonts) {
        // The tween runs in local space, so the points have to share this object's parent.
        if (point) path.push_back(point->localPosition());
    }
    StartPhase(bornTweenPath, bornTweenTime, bornTweenEase, bornPathType);
    engine::Tweens::Scale(transform(), 1.0f, bornTweenTime);
    // The delay runs from the start of the first phase, not from its end. With bornTweenTime 1 and
    // delayFly 0.6, the authored path is cut off after 0.6 seconds.
    co_await engine::WaitSeconds(delayFly);

    Brivok::detail::StopFlight(bornTweenPath);
    // If the target has gone during the wait, both points are the object's own position and it
    // stays where it is.
    path = {transform()->localPosition(),
            target ? target->localPosition() : transform()->localPosition()};
    StartPhase(flyTweenPath, flyTweenTime, flayTweenEase, flayPathType);
}

void ParMove::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("bornFlayPonts", bornFlayPonts);
    visitor.Field("bornTweenTime", bornTweenTime);
    visitor.Field("bornTweenEase", bornTweenEase);
    visitor.Field("bornPathType", bornPathType);
    visitor.Field("delayFly", delayFly);
    visitor.Field("flyTweenTime", flyTweenTime);
    visitor.Field("flayTweenEase", flayTweenEase);
    visitor.Field("flayPathType", flayPathType);
}

void FlyTest::Run() {
    Brivok::FlyToolAnimationCurve* tool = flyTool.get();
    if (!tool) throw engine::NullReferenceException("FlyTest: the flight tool is missing");
    tool->FlyTF(start.get(), target.get(), time);
}

void FlyTest::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("flyTool", flyTool);
    visitor.Field("start", start);
    visitor.Field("target", target);
    visitor.Field("time", time);
}

void DoFly::DoFlyTest() {
    // Each entry is checked just before it runs, so flights ahead of a missing one have already
    // started when the exception is raised.
    for (const auto& test : dotest) {
        if (!test) throw engine::NullReferenceException("DoFly: a test flight is missing");
        test->Run();
    }
}

void DoFly::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("dotest", dotest);
}
