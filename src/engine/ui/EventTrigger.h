#pragma once

// Pointer events of one element, each kind handed to the listeners of its entries. Entries are
// served in list order; an element with a trigger takes presses, clicks and drags.

#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    BeginDrag = 13,
    EndDrag = 14,
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Event<PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    // Appends an entry for `type` with one listener.
    void Add(EventTriggerType type, Event<PointerEventData&>::Listener listener);

    void OnPointerEnter(PointerEventData& data) override {
        Raise(EventTriggerType::PointerEnter, data);
    }
    void OnPointerExit(PointerEventData& data) override {
        Raise(EventTriggerType::PointerExit, data);
    }
    void OnPointerDown(PointerEventData& data) override {
        Raise(EventTriggerType::PointerDown, data);
    }
    void OnPointerUp(PointerEventData& data) override { Raise(EventTriggerType::PointerUp, data); }
    void OnPointerClick(PointerEventData& data) override {
        Raise(EventTriggerType::PointerClick, data);
    }
    void OnBeginDrag(PointerEventData& data) override { Raise(EventTriggerType::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Raise(EventTriggerType::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Raise(EventTriggerType::EndDrag, data); }

private:
    void Raise(EventTriggerType type, PointerEventData& data);
};

}  // namespace engine
