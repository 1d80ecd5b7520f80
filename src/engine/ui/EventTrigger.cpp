/*
 * Hands a pointer event to the entries whose kind matches it.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::Add(EventTriggerType type, Event<PointerEventData&>::Listener listener) {
    Entry entry;
    entry.eventID = type;
    entry.callback.AddListener(std::move(listener));
    triggers.push_back(std::move(entry));
}

void EventTrigger::Raise(EventTriggerType type, PointerEventData& data) {
    // By index: a listener may add entries.
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        // Copied because a listener that adds an entry can make the vector reallocate, which would
        // destroy the callback while it runs.
        Event<PointerEventData&> callback = triggers[i].callback;
        callback.Invoke(data);
    }
}

}  // namespace engine
