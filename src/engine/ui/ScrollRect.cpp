/*
 * Implements a scroll bar and a view that scrolls its content by dragging, inertia, spring-back or
 * bars. The view measures in the viewport's local space: ContentBounds and ViewBounds give the two
 * boxes, CalculateOffset tells how far a move would leave a gap, and MoveContent applies a move to
 * the content's anchored position. Drag events move the content directly, while LateUpdate tracks
 * the drag's velocity and, once the drag has ended, uses it to coast. Notify then refreshes the
 * bars silently and reports a changed position; bars scroll the view back through the listeners
 * set in OnEnable.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace engine {

// --- scroll bar --------------------------------------------------------------------------------

void Scrollbar::SetValue(float value) {
    Set(value, true);
}

void Scrollbar::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Scrollbar::Set(float value, bool notify) {
    // NaN compares unequal to everything, itself included, so one kept in value_ would count as a
    // change on each call.
    if (std::isnan(value)) value = 0;
    float kept = Mathf::Clamp01(value);
    if (numberOfSteps_ > 1) {
        const auto steps = static_cast<float>(numberOfSteps_ - 1);
        // Snaps to evenly spaced stops that include both ends. With 5 steps, 0.6 * 4 = 2.4 rounds
        // to 2 and gives 0.5. With 0 or 1 steps the value stays continuous, which also avoids
        // dividing by zero.
        kept = std::round(kept * steps) / steps;
    }
    // Compared after clamping and snapping, so dragging on past the end of the bar raises no
    // further events.
    const bool changed = kept != value_;
    value_ = kept;
    UpdateHandle();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float size) {
    size_ = Mathf::Clamp01(size);
    UpdateHandle();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    numberOfSteps_ = std::max(steps, 0);
    // Snaps the current value to the new steps and notifies if that moves it.
    Set(value_, true);
}

void Scrollbar::UpdateHandle() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    const int axis = vertical() ? 1 : 0;
    const float position = reversed() ? 1 - value_ : value_;
    Vector2 min = handle->anchorMin();
    Vector2 max = handle->anchorMax();
    // The handle covers size_ of the bar and travels over the rest: with size 0.25 and value 0.5
    // its anchors are 0.375 and 0.625. The anchors on the other axis keep their values.
    min[axis] = position * (1 - size_);
    max[axis] = min[axis] + size_;
    handle->SetAnchorMin(min);
    handle->SetAnchorMax(max);
}

void Scrollbar::SetFromPointer(Vector2 screenPoint) {
    auto* bar = dynamic_cast<RectTransform*>(transform());
    if (!bar || !IsInteractable()) return;
    const Rect r = bar->rect();
    const Vector3 local = bar->InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    const int axis = vertical() ? 1 : 0;
    // The distance the handle can travel. It is 0 when the handle fills the bar, and returning
    // then avoids a division by zero.
    const float length = (axis == 0 ? r.width : r.height) * (1 - size_);
    if (length <= 0) return;
    // Starts half a handle in, so that the handle's centre goes to the pointer. On a 200-long bar
    // from 0 with size 0.25, the travel is 150 and the start 25, so a pointer at 100 gives 75 /
    // 150 = 0.5. Set clamps results outside 0 to 1.
    const float start = (axis == 0 ? r.x : r.y) + (axis == 0 ? r.width : r.height) * size_ * 0.5f;
    const float t = ((axis == 0 ? local.x : local.y) - start) / length;
    Set(reversed() ? 1 - t : t, true);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    SetFromPointer(data.position);
}

void Scrollbar::OnDrag(PointerEventData& data) {
    SetFromPointer(data.position);
}

void Scrollbar::Reflect(FieldVisitor& visitor) {
    Selectable::Reflect(visitor);
    visitor.Field("handleRect", handleRect);
    visitor.Field("direction", direction);
    visitor.Field("value", value_);
    visitor.Field("size", size_);
    visitor.Field("numberOfSteps", numberOfSteps_);
}

// --- scroll view -------------------------------------------------------------------------------

RectTransform* ScrollRect::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const RectTransform* v = view();
    if (!v) return {};
    const Rect r = v->rect();
    return {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* v = view();
    const RectTransform* c = content.get();
    if (!v || !c) return {};
    // Inside out at first, so the first corner replaces both limits. Taking the box around the
    // transformed corners also covers content that is scaled or rotated against the view.
    Bounds b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const Vector3& corner : c->GetWorldCorners()) {
        const Vector3 local = v->InverseTransformPoint(corner);
        b.min = glm::min(b.min, Vector2(local.x, local.y));
        b.max = glm::max(b.max, Vector2(local.x, local.y));
    }
    // Content smaller than the view behaves as if it filled it, placed by its pivot.
    const Bounds viewBounds = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = viewBounds.size()[axis] - b.size()[axis];
        if (excess <= 0) continue;
        const float pivot = c->pivot()[axis];
        // Shares the missing length out around the pivot. For content of 60 in a view of 100, a
        // pivot of 1 extends the low side by the full 40, so the content rests against the view's
        // high edge.
        b.min[axis] -= excess * pivot;
        b.max[axis] += excess * (1 - pivot);
    }
    return b;
}

// Returns the correction that, added to delta, leaves no gap between the content and the view's
// edges; zero means that delta is fine as it is. Disabled axes get no correction.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    if (movementType == MovementType::Unrestricted) return {};
    const Bounds viewBounds = ViewBounds();
    Bounds b = ContentBounds();
    Vector2 offset{};
    const bool enabledAxis[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabledAxis[axis]) continue;
        const float min = b.min[axis] + delta[axis];
        const float max = b.max[axis] + delta[axis];
        const float minOffset = viewBounds.min[axis] - min;
        const float maxOffset = viewBounds.max[axis] - max;
        // Negative when the content's low edge would lie inside the view: view at 0, content at 10
        // gives -10. ContentBounds is at least as long as the view, so gaps at both ends cannot
        // occur together, and the tolerance ignores rounding.
        if (minOffset < -0.001f) {
            offset[axis] = minOffset;
        } else if (maxOffset > 0.001f) {
            offset[axis] = maxOffset;
        }
    }
    return offset;
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.get();
    const RectTransform* v = view();
    if (!c || !v || (delta.x == 0 && delta.y == 0)) return;
    // From the viewport's space into the content's parent's, where the anchored position lives.
    const Vector3 worldDelta = v->TransformDirection({delta.x, delta.y, 0}) * v->lossyScale();
    const Transform* parent = c->parent();
    const Vector3 parentDelta =
        parent ? parent->InverseTransformDirection(worldDelta) / parent->lossyScale() : worldDelta;
    c->SetAnchoredPosition(c->anchoredPosition() + Vector2(parentDelta.x, parentDelta.y));
}

Vector2 ScrollRect::ScreenToView(Vector2 screenDelta) const {
    const RectTransform* v = view();
    if (!v) return screenDelta;
    const Vector3 local = v->InverseTransformDirection({screenDelta.x, screenDelta.y, 0});
    const Vector3 scale = v->lossyScale();
    return {scale.x != 0 ? local.x / scale.x : 0, scale.y != 0 ? local.y / scale.y : 0};
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // Grows ever more slowly and stays below viewSize, with the sign of the input. In a view of
    // 100, a pull of 100 past the edge gives (1 - 1 / 1.55) * 100, about 35.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           Mathf::Sign(overStretching);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !content) return;
    dragging_ = true;
    velocity_ = {};
    // From where the finger went down: the content keeps up with it from the first pixel.
    pointerStart_ = data.pressPosition;
    movedSinceStart_ = {};
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    // Where the finger wants the content, relative to where the drag began.
    Vector2 wanted = ScreenToView(data.position - pointerStart_) - movedSinceStart_;
    if (!horizontal) wanted.x = 0;
    if (!vertical) wanted.y = 0;
    const Vector2 offset = CalculateOffset(wanted);
    // Adding the offset puts the content exactly at the edge, which is the end result for Clamped.
    // Elastic then gives part of the overshoot back, and Unrestricted has a zero offset.
    Vector2 move = wanted + offset;
    if (movementType == MovementType::Elastic) {
        // Past an edge the content follows the finger less and less.
        const Vector2 viewSize = ViewBounds().size();
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0) move[axis] -= RubberDelta(offset[axis], viewSize[axis]);
        }
    }
    MoveContent(move);
    // Records the real movement, not the wanted one, since the next event subtracts it from the
    // finger's total travel.
    movedSinceStart_ += move;
    Notify();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // velocity_ is left alone, so LateUpdate can carry the movement on as inertia.
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 contentMin = ContentBounds().min;
    if (dragging_ && dt > 0) {
        // The drag's velocity, smoothed over the last frames.
        const Vector2 now = (contentMin - previousContentMin_) / dt;
        // Moves a tenth of a second's worth towards the newest speed: a 0.02 s frame counts for 20
        // percent, and frames of 0.1 s or longer replace the old value. One uneven frame thus has
        // little say in the speed at release.
        velocity_ = velocity_ + (now - velocity_) * Mathf::Clamp01(dt * 10);
    } else if (dt > 0) {
        const Vector2 offset = CalculateOffset({});
        Vector2 move{};
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                // Spring back: most of the way within `elasticity` seconds.
                const float t = elasticity <= 0 ? 1 : 1 - std::exp(-dt * 4.6f / elasticity);
                // The last half unit is taken in one step, as the exponential alone would never
                // quite arrive.
                move[axis] = std::abs(offset[axis]) < 0.5f ? offset[axis] : offset[axis] * t;
                velocity_[axis] = 0;
            } else if (inertia && velocity_[axis] != 0) {
                // decelerationRate is the share of the speed left after one second: at 0.25, half
                // a second leaves 0.5. Speeds below 1 unit per second are cut to 0 so that
                // coasting ends.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                move[axis] = velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            const Vector2 clamp = CalculateOffset(move);
            for (int axis = 0; axis < 2; ++axis) {
                if (clamp[axis] != 0) velocity_[axis] = 0;  // stopped by the edge
            }
            move += clamp;
        }
        MoveContent(move);
    }
    // Measured again after the move and in each frame, dragging or not, so the next frame's
    // velocity covers just what the content moves from here on.
    previousContentMin_ = ContentBounds().min;
    Notify();
}

void ScrollRect::Notify() {
    // Done even if the position is unchanged, because a resized content or view alters the bar's
    // handle size.
    UpdateScrollbars();
    const Vector2 position = normalizedPosition();
    if (position == lastNotified_) return;
    // Stored before the event is raised, so a listener that scrolls the view again is compared
    // with the current position.
    lastNotified_ = position;
    onValueChanged.Invoke(position);
}

void ScrollRect::UpdateScrollbars() {
    const Bounds viewBounds = ViewBounds();
    const Bounds b = ContentBounds();
    const Vector2 position = normalizedPosition();
    Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar) continue;
        const float contentSize = b.size()[axis];
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
        bar->SetSize(contentSize > 0 ? Mathf::Clamp01(viewBounds.size()[axis] / contentSize) : 1);
        // Silent, because a notification would reach the listener from OnEnable and set the
        // position again from within this update.
        bar->SetValueWithoutNotify(position[axis]);
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    const Bounds viewBounds = ViewBounds();
    const Bounds b = ContentBounds();
    Vector2 position{};
    for (int axis = 0; axis < 2; ++axis) {
        const float room = b.size()[axis] - viewBounds.size()[axis];
        if (room <= 0.001f) {
            // With nothing to scroll the division below would be by almost 0, so the answer is one
            // of the two ends.
            position[axis] = viewBounds.min[axis] > b.min[axis] ? 1.0f : 0.0f;
            continue;
        }
        // 0 when the low edges meet and 1 when the high edges meet. For a view from 0 to 100 and
        // content from -150 to 250, the room is 300 and the position 150 / 300 = 0.5.
        position[axis] = (viewBounds.min[axis] - b.min[axis]) / room;
    }
    return position;
}

void ScrollRect::SetNormalized(int axis, float value) {
    const Bounds viewBounds = ViewBounds();
    const Bounds b = ContentBounds();
    const float room = b.size()[axis] - viewBounds.size()[axis];
    // The inverse of normalizedPosition: with a room of 300, a value of 0.5 wants the content's
    // low edge 150 below the view's.
    const float wantedMin = viewBounds.min[axis] - value * std::max(room, 0.0f);
    Vector2 delta{};
    delta[axis] = wantedMin - b.min[axis];
    if (std::abs(delta[axis]) < 0.001f) return;
    MoveContent(delta);
    // Stops any coasting on this axis, which would otherwise carry the content away from the
    // position just set.
    velocity_[axis] = 0;
    Notify();
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    // The axes are set one after the other, so a change in both can raise onValueChanged twice,
    // first with the old y.
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(0, value);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(1, value);
}

void ScrollRect::OnEnable() {
    // A scroll bar moved by the user scrolls the view.
    auto listen = [this](Ref<Scrollbar>& bar, Ref<Scrollbar>& listened,
                         Event<float>::ListenerId& id, int axis) {
        // Enabling the view again with the same bar must not add a second listener. A different
        // bar is exchanged: the old one is released if it still exists, then the new one is hooked
        // up.
        if (listened == bar) return;
        if (Scrollbar* old = listened.get()) old->onValueChanged.RemoveListener(id);
        listened = bar;
        if (Scrollbar* now = bar.get()) {
            // The listener holds a Ref and checks it, so a bar that outlives the view calls into
            // nothing.
            id = now->onValueChanged.AddListener([self = Ref<ScrollRect>(this), axis](float value) {
                if (self) self->SetNormalized(axis, value);
            });
        }
    };
    listen(horizontalScrollbar, listenedHorizontal_, horizontalListener_, 0);
    listen(verticalScrollbar, listenedVertical_, verticalListener_, 1);
}

void ScrollRect::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("content", content);
    visitor.Field("viewport", viewport);
    visitor.Field("horizontal", horizontal);
    visitor.Field("vertical", vertical);
    visitor.Field("movementType", movementType);
    visitor.Field("elasticity", elasticity);
    visitor.Field("inertia", inertia);
    visitor.Field("decelerationRate", decelerationRate);
    visitor.Field("scrollSensitivity", scrollSensitivity);
    visitor.Field("horizontalScrollbar", horizontalScrollbar);
    visitor.Field("verticalScrollbar", verticalScrollbar);
}

}  // namespace engine
