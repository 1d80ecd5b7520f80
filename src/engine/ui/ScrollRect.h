#pragma once

// Scroll views and scroll bars. A scroll view moves its content by drags inside its viewport
// and keeps it there: Clamped stops at the edges, Elastic lets it overshoot while dragged and
// springs back after, Unrestricted lets it go. After a release the content glides on with the
// drag's velocity, slowing by decelerationRate per second. Positions are normalised: 0 is the
// content's left (bottom) edge at the viewport's, 1 its right (top) edge at the viewport's.

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Scrollbar : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Kept within [0, 1] (and on a step with numberOfSteps > 1); raises onValueChanged when
    // the kept value differs.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The handle's share of the bar, [0, 1].
    float size() const { return size_; }
    void SetSize(float size);
    int numberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int steps);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void Reflect(FieldVisitor& visitor) override;

private:
    void Set(float value, bool notify);
    void SetFromPointer(Vector2 screenPoint);
    void UpdateHandle();
    bool vertical() const {
        return direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    float value_ = 0;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
};

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible window; its own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back, about
    bool inertia = true;
    float decelerationRate = 0.135f;  // of the velocity left after one second
    float scrollSensitivity = 1.0f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    // Raised with the normalised position whenever the content moves.
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    // Inertia and the elastic spring back, then the scroll bars.
    void LateUpdate() override;
    void OnEnable() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    struct Bounds {
        Vector2 min{}, max{};
        Vector2 size() const { return max - min; }
    };
    RectTransform* view() const;
    // The viewport's rectangle and the content's, in the viewport's space; content smaller
    // than the view counts as the view's size, placed by its pivot.
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content must move (by `delta` first) to sit inside the view.
    Vector2 CalculateOffset(Vector2 delta) const;
    // Moves the content by `delta` in the viewport's space.
    void MoveContent(Vector2 delta);
    Vector2 ScreenToView(Vector2 screenDelta) const;
    void SetNormalized(int axis, float value);
    void UpdateScrollbars();
    void Notify();
    static float RubberDelta(float overStretching, float viewSize);

    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 movedSinceStart_{};
    Vector2 previousContentMin_{};
    Vector2 lastNotified_{-1, -1};
    Event<float>::ListenerId horizontalListener_ = 0;
    Event<float>::ListenerId verticalListener_ = 0;
    Ref<Scrollbar> listenedHorizontal_;
    Ref<Scrollbar> listenedVertical_;
};

}  // namespace engine
