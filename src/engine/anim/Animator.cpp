/*
 * Runs one clock per layer over named states and sends out the events that each step passes. Start
 * and Play fill a layer's slot in playing_, Update moves the slots on by the scaled frame time,
 * and Advance picks the events due and gives them to Send. Slots point straight into `layers`, so
 * its state lists must not be changed while a state from them is playing.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

void AnimationEventData::Reflect(FieldVisitor& visitor) {
    visitor.Field("time", time);
    visitor.Field("functionName", functionName);
    visitor.Field("stringParameter", stringParameter);
    visitor.Field("floatParameter", floatParameter);
    visitor.Field("intParameter", intParameter);
}

void AnimatorStateData::Reflect(FieldVisitor& visitor) {
    visitor.Field("name", name);
    visitor.Field("length", length);
    visitor.Field("loop", loop);
    visitor.Field("speed", speed);
    visitor.Field("events", events);
}

void AnimatorLayerData::Reflect(FieldVisitor& visitor) {
    visitor.Field("name", name);
    visitor.Field("defaultState", defaultState);
    visitor.Field("states", states);
}

// A layer out of range gives null, which is why HasState and Play need no upper bound check. If
// two states share a name, the first is found.
const AnimatorStateData* Animator::Find(int layer, std::string_view name) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return nullptr;
    for (const auto& state : layers[static_cast<std::size_t>(layer)].states) {
        if (state.name == name) return &state;
    }
    return nullptr;
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    return Find(layer, stateName) != nullptr;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int found = -1;
    if (layer >= 0) {
        if (HasState(layer, stateName)) found = layer;
    } else {
        for (int l = 0; l < layerCount() && found < 0; ++l) {
            if (HasState(l, stateName)) found = l;
        }
    }
    if (found < 0) {
        Debug::LogWarning("Animator.Play: no state named " + std::string(stateName));
        return;
    }
    // Lets Play work before Start has run: missing slots are added empty and existing ones keep
    // their state.
    playing_.resize(layers.size());
    const AnimatorStateData* state = Find(found, stateName);
    // The share becomes seconds: 0.5 of a 2 second clip starts at 1 second, and an event at 0.5
    // seconds is not sent in that pass.
    playing_[static_cast<std::size_t>(found)] = {state, normalizedTime * state->length};
}

Animator::StateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    // Before the first Start or Play there are no slots, so the result is the empty state.
    if (layer < 0 || static_cast<std::size_t>(layer) >= playing_.size()) return {};
    const Playing& p = playing_[static_cast<std::size_t>(layer)];
    if (!p.state) return {};
    const float length = p.state->length;
    // A clip without length counts as finished. The clock itself runs on past the end, so at 5
    // seconds a 2 second clip reports 2.5 when looping and 1 when not.
    float normalized = length > 0 ? p.time / length : 1.0f;
    if (!p.state->loop) normalized = std::min(normalized, 1.0f);
    return {p.state->name, normalized, length, p.state->loop};
}

bool Animator::IsInState(int layer, std::string_view stateName) const {
    return GetCurrentAnimatorStateInfo(layer).name == stateName;
}

void Animator::Start() {
    playing_.resize(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        // A state played before Start is kept rather than replaced by the default.
        if (!playing_[l].state && !layers[l].defaultState.empty())
            Play(layers[l].defaultState, static_cast<int>(l), 0);
    }
}

void Animator::Update() {
    const float delta = Time::deltaTime() * speed;
    for (std::size_t l = 0; l < playing_.size(); ++l)
        Advance(l, delta);
}

void Animator::Advance(std::size_t layer, float delta) {
    Playing& p = playing_[layer];
    const AnimatorStateData* state = p.state;
    if (!state || delta <= 0) return;
    const float length = state->length;
    const float from = p.time;
    const float to = from + delta * state->speed;
    // Stored before any event is sent, because a receiver may call Play and a later store would
    // overwrite the time it set.
    p.time = to;
    if (length <= 0) return;
    // Events of every pass crossed in this step, in time order; a clip that does not loop
    // has one pass.
    const int firstPass = detail::WholeCount(static_cast<double>(from) / length);
    const int lastPass = state->loop ? detail::WholeCount(static_cast<double>(to) / length) : 0;
    // At most 1000 passes are examined in a step, which bounds the work when a clip is tiny: a
    // 0.001 second loop stepped by 5 seconds would otherwise take about 5000.
    for (int pass = firstPass; pass <= lastPass && pass - firstPass < 1000; ++pass) {
        for (const auto& event : state->events) {
            const float at = static_cast<float>(pass) * length + event.time;
            // The start of the step is included and its end is not, so an event on the border of
            // two steps is sent once. With a 2 second loop, an event at 0.5 and a step from 1.9 to
            // 2.6, pass 0 gives 0.5 and is skipped, while pass 1 gives 2.5 and is sent.
            if (at >= from && at < to) {
                const AnimationEventData copy = event;  // a receiver may replay the state
                Send(copy);
                // A receiver has switched this layer to another state, so the old clip's remaining
                // events are dropped. The slot is read again through playing_, since Play may have
                // resized it.
                if (playing_[layer].state != state) return;
            }
        }
    }
}

void Animator::Send(const AnimationEventData& event) {
    bool received = false;
    // A snapshot: a receiver may add or destroy components.
    std::vector<Ref<Component>> components;
    for (const auto& component : gameObject()->components())
        components.emplace_back(component.get());
    for (const auto& component : components) {
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(component.get());
        if (!receiver || component->IsPendingDestroy()) continue;
        // The call stands before the || so that later receivers still get the event after one has
        // accepted it.
        detail::Guarded([&] { received = receiver->ReceiveAnimationEvent(event) || received; });
    }
    if (!received)
        Debug::LogWarning("animation event " + event.functionName + " has no receiver on " +
                          gameObject()->name());
}

void Animator::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("layers", layers);
    visitor.Field("speed", speed);
}

}  // namespace engine
