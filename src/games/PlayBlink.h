#pragma once

// Small presentation components: a blink by scale (PlayBlink), equaliser bars
// (SoundWaveEffect), a relay of animation events to scripts (AnimatorEvent), children laid out
// at a fixed step (ItemHeap) and a card group's stable identity (PokerGroupItem).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

namespace Brivok {

// Switches its object's scale between 1 and 0: shown, then hidden every `timeInterval`
// seconds, `blinkCount` times, and shown again at the end when `endShow`. Disabling it
// leaves the object at scale 0.
class PlayBlink : public engine::Component {
public:
    float timeInterval = 0.4f;
    std::int32_t blinkCount = 3;
    std::int32_t curBlickCount = 0;
    bool endShow = true;
    bool one = true;

    // Starts a blink from the beginning, whatever it was doing. Throws ArgumentException
    // when `timeInterval` is not positive.
    void Play();

    void Start() override;
    void OnDisable() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void ChangeScale();
    engine::Ref<engine::Animator> animator;
};

// Hands the animation events named "Event" to the scripts' callback, with the event's string.
class AnimatorEvent : public engine::Component, public engine::AnimationEventReceiver {
public:
    std::function<void(std::string)> OnEvent;

    void Event(std::string _eventName);
    bool ReceiveAnimationEvent(const engine::AnimationEventData& event) override;
};

class PokerGroupItem : public engine::Component {
public:
    std::int32_t pokerGroupItemId = 0;

    std::int32_t GetID() const { return pokerGroupItemId; }
    // Takes the instance id of its object.
    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;
};

}  // namespace Brivok

// Bars (the direct children, each a layout rectangle) whose heights jump to random values
// five times a second while the effect runs.
class SoundWaveEffect : public engine::Component {
public:
    void PlayEffect();
    // The bars keep their last sizes.
    void StopEffect();

private:
    void Play();
};

// Lays its children along a line: child i at (xDistance × i, yDistance × i, 0).
class ItemHeap : public engine::Component {
public:
    float xDistance = 0;
    float yDistance = 0;

    void RefreshItem();
    // Destroys every child now.
    void ClearChild();
    void Reflect(engine::FieldVisitor& visitor) override;
};
