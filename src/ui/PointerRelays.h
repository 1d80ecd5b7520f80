#pragma once

// Components that hand an element's pointer events to the scripts, or move the element.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"

namespace Brivok {

using PointerAction = std::function<void(const engine::PointerEventData&)>;

// Relays press, click, release and the three drag events to six optional callbacks. Handling
// the drag events makes the element the receiver of drags that start on it.
class UIDragHandler : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerClickHandler,
                      public engine::IPointerUpHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
public:
    PointerAction OnPointerDownAction;
    PointerAction OnPointerClickAction;
    PointerAction OnPointerUpAction;
    PointerAction OnBeginDragAction;
    PointerAction OnDragAction;
    PointerAction OnEndDragAction;

    int GetID() const { return instanceId; }
    static engine::Vector3 Add(engine::Vector3 v1, engine::Vector3 v2) { return v1 + v2; }
    static engine::Vector3 Sub(engine::Vector3 v1, engine::Vector3 v2) { return v1 - v2; }

    void Awake() override;
    void OnPointerDown(engine::PointerEventData& e) override { Relay(OnPointerDownAction, e); }
    void OnPointerClick(engine::PointerEventData& e) override { Relay(OnPointerClickAction, e); }
    void OnPointerUp(engine::PointerEventData& e) override { Relay(OnPointerUpAction, e); }
    void OnBeginDrag(engine::PointerEventData& e) override { Relay(OnBeginDragAction, e); }
    void OnDrag(engine::PointerEventData& e) override { Relay(OnDragAction, e); }
    void OnEndDrag(engine::PointerEventData& e) override { Relay(OnEndDragAction, e); }

private:
    static void Relay(const PointerAction& action, const engine::PointerEventData& e) {
        if (action) action(e);
    }
    int instanceId = 0;
};

// Adds press (1), release (2) and exit (3) entries to an event trigger, each reporting its code
// to `onEvent`. Entries already in the trigger stay and are served as well.
class EventTriggerUtil : public engine::Component {
public:
    engine::Ref<engine::EventTrigger> eventTrigger;
    std::function<void(int)> onEvent;

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Report(int code) const {
        if (onEvent) onEvent(code);
    }
};

// Reports where a click was pressed (not where it was released): in screen pixels, then in
// world space.
class ButtonClickPoint : public engine::Component, public engine::IPointerClickHandler {
public:
    std::function<void(engine::Vector2)> OnPointClick;
    std::function<void(engine::Vector3)> OnPointClickWordlPosition;

    void OnPointerClick(engine::PointerEventData& e) override;
};

// Makes its element follow drags, pixel for pixel (no correction for the canvas scale).
class UIDragComponent : public engine::Component,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    void Start() override;
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData&) override {}

private:
    engine::Ref<engine::RectTransform> rectTransform;
};

}  // namespace Brivok
