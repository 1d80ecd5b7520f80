#pragma once

// A two-phase particle flight: first along authored points while growing from a tenth of its
// size, then, `delayFly` seconds after the start, from wherever it is to a target that shares
// its parent.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "games/FlyTool.h"

namespace engine {
class Transform;
}

class ParMove : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> bornFlayPonts;
    float bornTweenTime = 0;
    engine::Ease bornTweenEase = engine::Ease::Unset;
    engine::PathType bornPathType = engine::PathType::Linear;
    float delayFly = 0;
    float flyTweenTime = 0;
    engine::Ease flayTweenEase = engine::Ease::Unset;
    engine::PathType flayPathType = engine::PathType::Linear;

    // Restarts the flight towards `target` from the position recorded before the first frame.
    // Throws NullReferenceException for a missing target or point; nothing moves then.
    void Play(engine::Transform* target);

    engine::Vector3 initialPosition() const { return initPosition; }
    const std::vector<engine::Vector3>& currentPath() const { return path; }
    const std::shared_ptr<engine::Tween>& bornTween() const { return bornTweenPath; }
    const std::shared_ptr<engine::Tween>& flyTween() const { return flyTweenPath; }

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::FrameTask Flight();
    void StartPhase(std::shared_ptr<engine::Tween>& slot, float time, engine::Ease ease,
                    engine::PathType type);

    engine::Ref<engine::Transform> target;
    std::vector<engine::Vector3> path;
    std::shared_ptr<engine::Tween> bornTweenPath;
    std::shared_ptr<engine::Tween> flyTweenPath;
    engine::Vector3 initPosition{0, 0, 0};
};

// One flight of the test harness: its curve-eased flight tool flies from `start` to `target`.
class FlyTest : public engine::Component {
public:
    engine::Ref<Brivok::FlyToolAnimationCurve> flyTool;
    engine::Ref<engine::Transform> start;
    engine::Ref<engine::Transform> target;
    float time = 1;

    // Throws NullReferenceException when the tool or a node is missing.
    void Run();
    void Reflect(engine::FieldVisitor& visitor) override;
};

// Starts a set of test flights.
class DoFly : public engine::Component {
public:
    std::vector<engine::Ref<FlyTest>> dotest;

    // Every test flight in order; a missing one raises NullReferenceException.
    void DoFlyTest();
    void Reflect(engine::FieldVisitor& visitor) override;
};
