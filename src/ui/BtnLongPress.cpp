/*
 * Turns pointer callbacks and frame time into three events. OnPointerDown starts a hold, Update
 * measures it while the held flag is set, and release or exit ends it. The press flag outlives a
 * release, so a click that follows a long hold is swallowed once.
 */
#include "ui/BtnLongPress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace Brivok {

bool BtnLongPress::Blocked() const {
    return btn && !btn->interactable();
}

void BtnLongPress::Start() {
    btn = GetComponent<engine::Button>();
}

void BtnLongPress::Update() {
    if (Blocked() || !isDown_) return;
    const float dt = engine::Time::deltaTime();
    downTime += dt;
    if (downTime <= pressDurationTime) return;
    isPress_ = true;
    // The countdown already runs in the frame that crosses the threshold: at 0.06 s a frame it
    // goes 0.1, 0.04, -0.02, so onPress fires on the second such frame.
    timer -= dt;
    if (timer <= 0) {
        onPress.Invoke();
        isDown_ = false;
        timer = 0.1f;
    }
}

void BtnLongPress::OnPointerDown(engine::PointerEventData&) {
    isDown_ = true;
    downTime = 0;
}

void BtnLongPress::OnPointerUp(engine::PointerEventData&) {
    isDown_ = false;
    onClickUp.Invoke();
}

void BtnLongPress::OnPointerExit(engine::PointerEventData&) {
    isDown_ = false;
    isPress_ = false;
}

void BtnLongPress::OnPointerClick(engine::PointerEventData&) {
    if (Blocked()) return;
    if (isPress_) {
        isPress_ = false;
        return;
    }
    onClick.Invoke();
}

void BtnLongPress::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("pressDurationTime", pressDurationTime);
}

}  // namespace Brivok
