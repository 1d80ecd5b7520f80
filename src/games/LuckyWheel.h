#pragma once

// Two presentation pieces whose outcome is decided elsewhere, both run in fixed ticks: the
// prize wheel (LuckyWheel) that spins up, spins for a minimum time and eases into the angle
// it was given, and the keno draw (BallController, BallMovement) that rolls numbered balls
// along a track into their slots one after another.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

class LuckyWheel : public engine::Component {
public:
    enum class State : std::int32_t { None = 0, Start = 1, StopReady = 2, End = 3, Stop = 4 };

    engine::Ref<engine::Transform> node;

    void Init(std::int32_t velocity, std::int32_t noneVelocity, float accelerateTime,
              float minTime);
    // Spins up and, after the minimum time, eases towards −720 − (|endAngle| mod 360);
    // `onFinish` runs once at the stop.
    void SwitchStart(float endAngle, std::function<void()> onFinish);
    void SwitchNone() { _state = State::None; }
    // Stops at the target at once; the callback runs (once) if it has not yet.
    void SwitchStop();

    float EndAngle() const { return _endAngle; }
    void SetEndAngle(float value);
    State state() const { return _state; }
    float tmpAngle() const { return _tmpAngle; }
    float factor() const { return _factor; }
    // The wheel's z angle expressed in (−360, 0].
    float GetCurClockwiseAngle() const;

    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void SwitchStopReady() { _state = State::StopReady; }
    void Rotate(float degrees);
    void Finish();

    std::int32_t _velocity = 0;
    std::int32_t _noneVelocity = 0;
    float _accelerateTime = 0;
    float _minTime = 0;
    std::function<void()> _onFinish;
    State _state = State::None;
    float _tmpAngle = 0;
    float _time = 0;
    float _factor = 0;
    float _endAngle = 0;
};

class BallMovement : public engine::Component {
public:
    engine::Ref<engine::RichText> textLabel;
    engine::Ref<engine::Image> image;

    void Init(std::int32_t num, std::function<void(std::int32_t)> onMoveEnd, engine::Vector3 midPos,
              engine::Vector3 endPos, float rotateSpeed, float speed, engine::Sprite* sprite,
              engine::Color color);
    bool IsMoving() const { return _isMove; }
    std::int32_t number() const { return _num; }
    float speed() const { return _speed; }

    void OnEnable() override { _isMove = true; }
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::Vector3 _midPos{0, 0, 0}, _endPos{0, 0, 0}, _targetPos{0, 0, 0};
    float _rotateSpeed = 0, _speed = 0;
    bool _isMove = false;
    std::function<void(std::int32_t)> _onMoveEnd;
    std::int32_t _num = 0;
};

class BallController : public engine::Component {
public:
    engine::Ref<engine::Transform> startPos, midPos, endPos;
    engine::Ref<engine::GameObject> ballTemplate;
    engine::Ref<engine::Transform> ballParent;
    float speed = 0;
    std::vector<engine::Ref<engine::Sprite>> sprites;
    std::vector<engine::Color> colors;
    float time = 1.0f;
    float rotateSpeed = 0;
    float speedMultiple = 2.0f;
    float rotateSpeedMultiple = 2.0f;
    float intervals = 0.3f;
    float autoIntervals = 0.1f;

    // Discards the previous draw and rolls one ball per entry of `lottery`, faces and colours
    // from `randomArray`. Throws IndexOutOfRangeException part-way for a short `randomArray`
    // or an index outside the faces or colours; NullReferenceException without "UIRoot" or a
    // track node.
    void RunALottery(const std::vector<std::int32_t>& lottery,
                     std::function<void(std::int32_t)> onMoveEnd, bool isAuto,
                     const std::vector<std::int32_t>& randomArray);
    const std::vector<engine::Ref<engine::GameObject>>& balls() const { return _ballList; }

    // Loads the ball faces keno_ball06 … keno_ball010.
    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::FrameTask Release();

    std::vector<engine::Ref<engine::GameObject>> _ballList;
    bool _isAuto = false;
    engine::Ref<engine::Transform> _backgroundLayer;
};
