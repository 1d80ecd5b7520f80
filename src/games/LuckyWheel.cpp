/*
 * Runs the wheel as a state machine: SwitchStart stores the target and callback, a delayed call
 * turns Start into StopReady, and FixedUpdate then moves through End to Stop, where Finish fires
 * the callback. For the draw, BallController creates the balls and gives each its slot, speed and
 * face through BallMovement::Init. Release then activates them at intervals, and each ball's own
 * FixedUpdate carries it to its slot and reports its number. Init has to precede SwitchStart,
 * which reads the delay from _minTime.
 */
#include "games/LuckyWheel.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "resources/ResourcesManager.h"
#include "services/SoundPlayerManager.h"

// ---- LuckyWheel ------------------------------------------------------------------------------

void LuckyWheel::Init(std::int32_t velocity, std::int32_t noneVelocity, float accelerateTime,
                      float minTime) {
    _velocity = velocity;
    _noneVelocity = noneVelocity;
    _accelerateTime = accelerateTime;
    _minTime = minTime;
}

void LuckyWheel::SetEndAngle(float value) {
    // The sign and any whole turns of the input are dropped, so 90, -90 and 450 all give -810. The
    // result lies in (-1080, -720].
    _endAngle = -720.0f - std::fmod(std::fabs(value), 360.0f);
}

float LuckyWheel::GetCurClockwiseAngle() const {
    const float z = node ? node->localEulerAngles().z : 0.0f;
    // fmod keeps the sign of its first argument, so a z of 90 becomes -270: the same orientation,
    // reached clockwise.
    return std::fmod(z - 360.0f, 360.0f);
}

void LuckyWheel::SwitchStart(float endAngle, std::function<void()> onFinish) {
    _state = State::Start;
    _time = 0;
    SetEndAngle(endAngle);
    _onFinish = std::move(onFinish);
    // A delayed call left from an earlier spin would otherwise set StopReady during this one.
    CancelInvoke();
    Invoke("SwitchStopReady", _minTime, [this] { SwitchStopReady(); });
}

void LuckyWheel::SwitchStop() {
    _state = State::Stop;
    // Without this, a pending SwitchStopReady would pull the wheel out of Stop and set it turning
    // again.
    CancelInvoke();
    _time = 0;
    if (node) node->SetLocalEulerAngles({0, 0, _endAngle});
    Finish();
}

void LuckyWheel::Finish() {
    // Cleared before the call, so a callback that starts the next spin keeps its own.
    std::function<void()> done = std::move(_onFinish);
    _onFinish = nullptr;
    if (done) done();
}

// Positive amounts turn clockwise on screen: about −z.
void LuckyWheel::Rotate(float degrees) {
    if (!node) return;
    node->SetLocalRotation(node->localRotation() *
                           glm::angleAxis(glm::radians(-degrees), engine::Vector3(0, 0, 1)));
}

void LuckyWheel::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    switch (_state) {
        case State::Stop:
            return;
        case State::None:
            Rotate(static_cast<float>(_noneVelocity) * dt);
            return;
        default:
            break;
    }
    // Counts from SwitchStart and feeds both the speed ramp and the minimum-time test below.
    _time += dt;
    if (_state == State::End) {
        // Each tick covers a share of the remaining angle, so the wheel slows as it closes in.
        // With a tick of 0.02 s the share is 4%: from -270 towards -810 the first step is 21.6
        // degrees. The cap at 1 keeps a long tick from overshooting.
        _tmpAngle += (_endAngle - _tmpAngle) * std::min(2.0f * dt, 1.0f);
        if (node) node->SetLocalEulerAngles({0, 0, _tmpAngle});
        // The steps shrink without ever quite reaching the target, so one degree away counts as
        // arrived. The wheel rests where that tick left it.
        if (std::fabs(_tmpAngle - _endAngle) <= 1.0f) {
            // Set before Finish, so a callback that calls SwitchStart keeps the Start state it
            // sets.
            _state = State::Stop;
            Finish();
        }
    } else {
        // The speed grows linearly to full: with _accelerateTime 2, the factor is 0.25 after half
        // a second. A time of zero or less skips the ramp and the division.
        _factor = _accelerateTime > 0 ? std::min(_time / _accelerateTime, 1.0f) : 1.0f;
        Rotate(_factor * static_cast<float>(_velocity) * dt);
    }
    // The delayed call and the tick counter keep time separately, so easing waits until both have
    // passed the minimum.
    if (_state == State::StopReady && _time > _minTime) {
        _state = State::End;
        // Easing works on an unwrapped angle, so it starts from the current one in (-360, 0]. As
        // the target is -720 or lower, more than 360 degrees of clockwise travel always remain and
        // the wheel never turns back.
        _tmpAngle = GetCurClockwiseAngle();
    }
}

void LuckyWheel::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("node", node);
}

// ---- BallMovement ----------------------------------------------------------------------------

void BallMovement::Init(std::int32_t num, std::function<void(std::int32_t)> onMoveEnd,
                        engine::Vector3 midPos, engine::Vector3 endPos, float rotateSpeed,
                        float speed, engine::Sprite* sprite, engine::Color color) {
    _num = num;
    _onMoveEnd = std::move(onMoveEnd);
    _midPos = midPos;
    _endPos = endPos;
    _rotateSpeed = rotateSpeed;
    _speed = speed;
    if (textLabel) textLabel->SetText(std::to_string(num));
    if (image) {
        image->sprite = sprite;
        image->color = color;
    }
    // The ball heads for the middle point first. Movement itself is switched on by OnEnable, not
    // here.
    _targetPos = midPos;
}

void BallMovement::FixedUpdate() {
    if (!_isMove) return;
    engine::Transform* t = transform();
    // _speed is a distance per fixed tick, so it is not scaled by the tick length; the spin below
    // is in degrees per second and is.
    t->SetPosition(engine::math::MoveTowards(t->position(), _targetPos, _speed));
    t->SetLocalRotation(t->localRotation() *
                        glm::angleAxis(glm::radians(_rotateSpeed * engine::Time::fixedDeltaTime()),
                                       engine::Vector3(0, 0, 1)));
    // Two separate tests rather than an else, so a track whose middle and end coincide finishes in
    // the same tick.
    if (engine::math::Approximately(t->position(), _midPos)) _targetPos = _endPos;
    if (engine::math::Approximately(t->position(), _endPos)) {
        // Cleared before the callback, so the arrival is reported once per activation.
        _isMove = false;
        if (_onMoveEnd) _onMoveEnd(_num);
    }
}

void BallMovement::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("textLabel", textLabel);
    v.Field("image", image);
}

// ---- BallController --------------------------------------------------------------------------

void BallController::Awake() {
    sprites.clear();
    // Faces are appended as they arrive, so with the callbacks running in loop order sprites[0] is
    // face 06 and sprites[4] is face 010. These positions are what randomArray indexes.
    for (int i = 5; i <= 9; ++i) {
        Brivok::ResourcesManager::Instance().GetSpriteSync(
            "game_keno/atalas", fmt::format("keno_ball0{0}", i + 1),
            [this](engine::Sprite* sprite, std::string_view) { sprites.emplace_back(sprite); },
            "UIKeno");
    }
}

namespace {
engine::Transform* Required(const engine::Ref<engine::Transform>& node, const char* what) {
    if (!node)
        throw engine::NullReferenceException(std::string("The keno track's ") + what +
                                             " is not set");
    return node.get();
}
template <class T>
const T& At(const std::vector<T>& list, std::int32_t index, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw engine::IndexOutOfRangeException(std::string("Index was out of range: ") + what);
    return list[static_cast<std::size_t>(index)];
}
}  // namespace

void BallController::RunALottery(const std::vector<std::int32_t>& lottery,
                                 std::function<void(std::int32_t)> onMoveEnd, bool isAuto,
                                 const std::vector<std::int32_t>& randomArray) {
    // The track nodes are checked before the previous balls are destroyed, so a missing node
    // leaves the old draw in place.
    const engine::Vector3 start = Required(startPos, "start")->position();
    const engine::Vector3 mid = Required(midPos, "middle")->position();
    const engine::Vector3 end = Required(endPos, "end")->position();
    if (!_backgroundLayer) {
        engine::GameObject* root = engine::GameObject::Find("UIRoot");
        if (!root || root->transform()->childCount() == 0)
            throw engine::NullReferenceException("There is no \"UIRoot\" with a first child");
        _backgroundLayer = root->transform()->GetChild(0);
        // Worked out once, when the background layer is first found; later draws reuse the result.
        // With time 1 and a tick of 0.02 s there are 50 ticks, so a track of 300 + 200 units gives
        // a speed of 10 per tick.
        const float ticks = time / engine::Time::fixedDeltaTime();
        speed = (glm::distance(start, mid) + glm::distance(mid, end)) / ticks;
        engine::Debug::Log(fmt::format("speed = {}", speed));
        engine::Debug::Log(fmt::format("localScale = {}", _backgroundLayer->localScale().x));
    }
    _isAuto = isAuto;
    // A Release still waiting from the previous draw would otherwise go on activating children of
    // ballParent, the new balls included.
    StopAllFrameTasks();
    for (const auto& ball : _ballList)
        engine::Object::Destroy(ball.get());
    _ballList.clear();
    if (!ballTemplate) throw engine::NullReferenceException("The keno ball template is not set");
    const float spacing = _backgroundLayer->localScale().x;
    for (std::size_t i = 0; i < lottery.size(); ++i) {
        engine::GameObject* ball = engine::Instantiate(ballTemplate.get(), ballParent.get());
        ball->SetName("ball_" + std::to_string(i));
        ball->transform()->SetPosition(start);
        auto* rect = dynamic_cast<engine::RectTransform*>(ball->transform());
        const float width = rect ? rect->rect().width : 0.0f;
        // Slots run from the end point towards negative x, one ball width apart, with the layer's
        // scale applied to the width. At width 80 and scale 0.01, ball 3 stops 2.4 units from the
        // end. A ball without a RectTransform counts as zero wide and stops at the end point
        // itself.
        const engine::Vector3 slot =
            end - engine::Vector3(width * static_cast<float>(i) * spacing, 0, 0);
        const float ballSpeed = isAuto ? speed * speedMultiple : speed;
        const float spin = isAuto ? rotateSpeed * rotateSpeedMultiple : rotateSpeed;
        // One index picks both the face and the colour, so it has to be valid in both lists.
        const auto index = At(randomArray, static_cast<std::int32_t>(i), "randomArray");
        if (auto* movement = ball->GetComponent<BallMovement>()) {
            movement->Init(lottery[i], onMoveEnd, mid, slot, spin, ballSpeed,
                           At(sprites, index, "sprites").get(), At(colors, index, "colors"));
        }
        _ballList.emplace_back(ball);
    }
    StartFrameTask(Release());
}

engine::FrameTask BallController::Release() {
    // The loop goes by the children of ballParent, not by _ballList, so a frame passes between the
    // rebuild and the first count.
    co_await engine::NextFrame();
    // The parent and its child count are read again after every wait, since either may change
    // while the task is suspended.
    for (int i = 0; ballParent && i < ballParent->childCount(); ++i) {
        Brivok::SoundPlayerManager::Instance().PlayGameSound("game_keno/music", "ballout");
        ballParent->GetChild(i)->gameObject()->SetActive(true);
        co_await engine::WaitSeconds(_isAuto ? autoIntervals : intervals);
    }
}

// speed and sprites are left out because they are filled at run time, by RunALottery and Awake.
void BallController::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("startPos", startPos);
    v.Field("midPos", midPos);
    v.Field("endPos", endPos);
    v.Field("ballTemplate", ballTemplate);
    v.Field("ballParent", ballParent);
    v.Field("colors", colors);
    v.Field("time", time);
    v.Field("rotateSpeed", rotateSpeed);
    v.Field("speedMultiple", speedMultiple);
    v.Field("rotateSpeedMultiple", rotateSpeedMultiple);
    v.Field("intervals", intervals);
    v.Field("autoIntervals", autoIntervals);
}
