/*
 * Small timed effects built on the components' repeating calls, plus an event relay, an id holder
 * and a row layout. PlayBlink::Play resets its counters and schedules ChangeScale, which
 * alternates between showing and hiding until the count is reached and then cancels its own
 * schedule. SoundWaveEffect repeats Play until StopEffect.
 */
#include "games/PlayBlink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Brivok {

// ---- PlayBlink -------------------------------------------------------------------------------

void PlayBlink::Start() {
    animator = GetComponent<engine::Animator>();
}

void PlayBlink::Play() {
    gameObject()->SetActive(true);
    CancelInvoke();
    curBlickCount = 0;
    // OnDisable leaves the scale at 0, so it has to be restored here.
    transform()->SetLocalScale({1, 1, 1});
    // True means the next ChangeScale shows the object. The first call, without delay, therefore
    // shows it and the second hides it.
    one = true;
    if (animator) animator->Play("show", -1, 0);
    InvokeRepeating("ChangeScale", 0, timeInterval, [this] { ChangeScale(); });
}

void PlayBlink::ChangeScale() {
    if (one) {
        one = false;
        transform()->SetLocalScale({1, 1, 1});
        return;
    }
    one = true;
    transform()->SetLocalScale({0, 0, 0});
    // Only hides are counted. With an interval of 0.4 and a count of 3 they fall at 0.4, 1.2 and
    // 2.0 seconds. A count of 1 or less ends at the first hide.
    ++curBlickCount;
    if (curBlickCount >= blinkCount) {
        // This happens in the same call as the last hide, so with endShow the object does not stay
        // hidden for a final interval.
        if (endShow) transform()->SetLocalScale({1, 1, 1});
        CancelInvoke();
    }
}

void PlayBlink::OnDisable() {
    transform()->SetLocalScale({0, 0, 0});
    CancelInvoke();
}

void PlayBlink::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("timeInterval", timeInterval);
    visitor.Field("blinkCount", blinkCount);
    visitor.Field("curBlickCount", curBlickCount);
    visitor.Field("endShow", endShow);
    visitor.Field("one", one);
}

// ---- AnimatorEvent ---------------------------------------------------------------------------

void AnimatorEvent::Event(std::string _eventName) {
    // Calling an empty std::function throws, so events without a listener are dropped here.
    if (OnEvent) OnEvent(std::move(_eventName));
}

bool AnimatorEvent::ReceiveAnimationEvent(const engine::AnimationEventData& event) {
    // Returning false tells the caller that the event was not handled here.
    if (event.functionName != "Event") return false;
    Event(event.stringParameter);
    return true;
}

// ---- PokerGroupItem --------------------------------------------------------------------------

void PokerGroupItem::Awake() {
    pokerGroupItemId = static_cast<std::int32_t>(gameObject()->GetInstanceID());
}

void PokerGroupItem::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("pokerGroupItemId", pokerGroupItemId);
}

}  // namespace Brivok

// ---- SoundWaveEffect -------------------------------------------------------------------------

void SoundWaveEffect::PlayEffect() {
    InvokeRepeating("Play", 0, 0.2f, [this] { Play(); });
}

void SoundWaveEffect::StopEffect() {
    // Only the schedule ends; size tweens already started by the last Play are not touched.
    CancelInvoke("Play");
}

void SoundWaveEffect::Play() {
    for (int i = 0; i < transform()->childCount(); ++i) {
        auto* bar = dynamic_cast<engine::RectTransform*>(transform()->GetChild(i));
        if (!bar) continue;
        const int height = engine::Random::Range(23, 90);
        // The tween lasts as long as the repeat interval, so a bar reaches its height about when
        // the next one is drawn.
        engine::Tweens::SizeDelta(bar, {21.0f, static_cast<float>(height)}, 0.2f);
    }
}

// ---- ItemHeap --------------------------------------------------------------------------------

void ItemHeap::RefreshItem() {
    for (int i = 0; i < transform()->childCount(); ++i) {
        const float k = static_cast<float>(i);
        transform()->GetChild(i)->SetLocalPosition({xDistance * k, yDistance * k, 0});
    }
}

void ItemHeap::ClearChild() {
    // The loop depends on immediate destruction: with a deferred one the child count would not
    // fall and it would never end.
    while (transform()->childCount() > 0)
        engine::Object::DestroyImmediate(transform()->GetChild(0)->gameObject());
}

void ItemHeap::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("xDistance", xDistance);
    visitor.Field("yDistance", yDistance);
}
