/*
 * Builds one tween from the component's authored fields and passes playback calls on to it.
 * CreateTween is where a tween is made: Start calls it, and Play calls it when no active tween is
 * held, which Restart relies on too. The result is kept in tween_, shared by the control methods
 * and cleared by Kill, so a component holds at most one tween at a time. Duration, end value and
 * the other settings are read when the tween is made, so later edits show after the next
 * CreateTween.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A target of another kind still points to its object, and the T on that object is used; without a
// target the component's own object is searched. The result can be null, so callers test it or
// pass it to Need.
template <class T>
T* TweenAnimation::TargetAs() const {
    if (Component* given = target.get()) {
        if (auto* typed = dynamic_cast<T*>(given)) return typed;
        return given->gameObject()->template GetComponent<T>();
    }
    return gameObject()->template GetComponent<T>();
}

namespace {
template <class T>
T& Need(T* found, const char* what) {
    if (!found) throw InvalidOperationException(std::string("TweenAnimation needs ") + what);
    return *found;
}
}  // namespace

std::shared_ptr<Tween> TweenAnimation::CreateTween() {
    // A former tween goes first, so that two tweens do not write the same property.
    Kill();
    Transform* moved = target ? target->transform() : transform();
    std::shared_ptr<Tween> made;
    switch (animationType) {
        case TweenAnimationType::None:
            return nullptr;
        case TweenAnimationType::Move:
            made = Tweens::Move(moved, endValueV3, duration);
            break;
        case TweenAnimationType::LocalMove:
            made = Tweens::LocalMove(moved, endValueV3, duration);
            break;
        case TweenAnimationType::Rotate:
            made = Tweens::Rotate(moved, endValueV3, duration);
            break;
        case TweenAnimationType::LocalRotate:
            made = Tweens::LocalRotate(moved, endValueV3, duration);
            break;
        case TweenAnimationType::Scale:
            made = useUniformScale ? Tweens::Scale(moved, endValueFloat, duration)
                                   : Tweens::Scale(moved, endValueV3, duration);
            break;
        case TweenAnimationType::Color:
            made = Tweens::Color(&Need(TargetAs<Graphic>(), "a graphic"), endValueColor, duration);
            break;
        case TweenAnimationType::Fade:
            // A canvas group on the object wins over a graphic, even when target names the
            // graphic, because TargetAs also looks beside the target.
            if (auto* group = TargetAs<CanvasGroup>()) {
                made = Tweens::Fade(group, endValueFloat, duration);
            } else {
                made = Tweens::Fade(&Need(TargetAs<Graphic>(), "a graphic or a canvas group"),
                                    endValueFloat, duration);
            }
            break;
        case TweenAnimationType::Text:
            made = Tweens::Text(&Need(TargetAs<engine::Text>(), "a text label"), endValueString,
                                duration);
            break;
        case TweenAnimationType::AnchorPos:
            made =
                Tweens::AnchorPos(&Need(dynamic_cast<RectTransform*>(moved), "a layout rectangle"),
                                  endValueV2, duration);
            break;
        case TweenAnimationType::SizeDelta:
            made =
                Tweens::SizeDelta(&Need(dynamic_cast<RectTransform*>(moved), "a layout rectangle"),
                                  endValueV2, duration);
            break;
    }
    // Still null here when animationType holds a number outside the enumerators.
    if (!made) return nullptr;
    made->SetEase(ease)
        .SetLoops(loops, loopType)
        .SetDelay(delay)
        .SetRelative(isRelative)
        .SetUpdate(ignoreTimeScale)
        .SetAutoKill(autoKill);
    if (!id.empty()) made->SetId(id);
    // The callback holds a Ref and tests it, so a completion after the component is gone does
    // nothing.
    const Ref<TweenAnimation> self(this);
    made->OnComplete([self] {
        if (TweenAnimation* animation = self.get()) animation->onComplete.Invoke();
    });
    if (!autoPlay) made->Pause();
    tween_ = made;
    return made;
}

void TweenAnimation::Play() {
    // A tween that ended by itself leaves tween_ set but inactive, so both are tested.
    if (!tween_ || !tween_->IsActive()) CreateTween();
    // Tested again, since CreateTween leaves tween_ empty for None. With autoPlay off the new
    // tween is paused, and this call starts it.
    if (tween_) tween_->Play();
}

void TweenAnimation::Pause() {
    if (tween_) tween_->Pause();
}

void TweenAnimation::Restart() {
    if (!tween_ || !tween_->IsActive()) {
        Play();
        return;
    }
    tween_->Restart();
}

void TweenAnimation::Rewind() {
    if (tween_) tween_->Rewind();
}

void TweenAnimation::Complete() {
    if (tween_) tween_->Complete();
}

void TweenAnimation::Kill() {
    if (tween_) tween_->Kill(false);
    tween_.reset();
}

void TweenAnimation::Start() {
    CreateTween();
}

void TweenAnimation::OnDestroy() {
    // The tween was also added to the tween manager, so it is killed here and not just released.
    Kill();
}

void TweenAnimation::Reflect(FieldVisitor& visitor) {
    // The strings are what the visitor knows the fields by, so they stay as they are when a member
    // is renamed. onComplete is not visited.
    Component::Reflect(visitor);
    visitor.Field("animationType", animationType);
    visitor.Field("target", target);
    visitor.Field("duration", duration);
    visitor.Field("delay", delay);
    visitor.Field("ease", ease);
    visitor.Field("loops", loops);
    visitor.Field("loopType", loopType);
    visitor.Field("id", id);
    visitor.Field("isRelative", isRelative);
    visitor.Field("ignoreTimeScale", ignoreTimeScale);
    visitor.Field("autoPlay", autoPlay);
    visitor.Field("autoKill", autoKill);
    visitor.Field("endValueFloat", endValueFloat);
    visitor.Field("endValueV3", endValueV3);
    visitor.Field("endValueV2", endValueV2);
    visitor.Field("endValueColor", endValueColor);
    visitor.Field("endValueString", endValueString);
    visitor.Field("useUniformScale", useUniformScale);
}

void RegisterTweenComponents() {
    ComponentTypes::Register<TweenAnimation>();
}

}  // namespace engine
