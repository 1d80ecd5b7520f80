/*
 * Passes pointer events on to callbacks that may be unset, or applies them to the element's
 * position. Each callback is tested before its call, so scripts can set just the ones they need.
 */
#include "ui/PointerRelays.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace Brivok {

void UIDragHandler::Awake() {
    instanceId = static_cast<int>(gameObject()->GetInstanceID());
}

void EventTriggerUtil::Start() {
    // The trigger is read once, here: one assigned after Start gets no entries from this
    // component.
    if (!eventTrigger) return;
    // The trigger may outlive this component: its entries then report nothing.
    auto reporter = [self = engine::Ref<EventTriggerUtil>(this)](int code) {
        // The inner function keeps its own copy of the code, so the three entries share one body.
        return [self, code](engine::PointerEventData&) {
            if (self) self->Report(code);
        };
    };
    eventTrigger->Add(engine::EventTriggerType::PointerDown, reporter(1));
    eventTrigger->Add(engine::EventTriggerType::PointerUp, reporter(2));
    eventTrigger->Add(engine::EventTriggerType::PointerExit, reporter(3));
}

void EventTriggerUtil::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("eventTrigger", eventTrigger);
}

void ButtonClickPoint::OnPointerClick(engine::PointerEventData& e) {
    if (OnPointClick) OnPointClick(e.pressPosition);
    if (OnPointClickWordlPosition) OnPointClickWordlPosition(e.pressWorldPosition);
}

void UIDragComponent::Start() {
    rectTransform = dynamic_cast<engine::RectTransform*>(transform());
}

void UIDragComponent::OnDrag(engine::PointerEventData& e) {
    // Without a RectTransform the reference stays empty and drags do nothing.
    if (rectTransform)
        rectTransform->SetAnchoredPosition(rectTransform->anchoredPosition() + e.delta);
}

}  // namespace Brivok
