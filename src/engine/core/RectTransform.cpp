/*
 * Places a rectangle by turning anchors, pivot, anchored position and size delta into a local
 * position. The setters store their value, then call Layout(), which also repositions child
 * rectangles because their anchors depend on this one's size. In the other direction,
 * OnLocalPositionSet() derives the anchored position from the current local position.
 */
#include "engine/core/RectTransform.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return a + (b - a) * t;
}
}  // namespace

RectTransform::RectTransform() = default;

void RectTransform::SetAnchorMin(Vector2 value) {
    anchorMin_ = value;
    Layout();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    anchorMax_ = value;
    Layout();
}

void RectTransform::SetPivot(Vector2 value) {
    pivot_ = value;
    Layout();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    anchoredPosition_ = value;
    Layout();
}

void RectTransform::SetSizeDelta(Vector2 value) {
    sizeDelta_ = value;
    Layout();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - sizeDelta_ * pivot_;
}

void RectTransform::SetOffsetMin(Vector2 value) {
    // Moves one corner and keeps the opposite one: with pivot 0.5, size delta 100 and position 0,
    // setting x from -50 to -30 gives size delta 80 and position 10, so offsetMax stays 50.
    const Vector2 offset = value - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vector2{1, 1} - pivot_);
    Layout();
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + sizeDelta_ * (Vector2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    Layout();
}

Rect RectTransform::ParentRect() const {
    if (const auto* parentRect = dynamic_cast<const RectTransform*>(parent())) {
        return parentRect->rect();
    }
    return {};
}

Rect RectTransform::rect() const {
    const Rect parentRect = ParentRect();
    // Anchors 0.25 and 0.75 in a parent 200 wide, with a size delta of 20, give a width of 120.
    const Vector2 size = (anchorMax_ - anchorMin_) * parentRect.size() + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    return {TransformPoint({r.xMin(), r.yMin(), 0}), TransformPoint({r.xMin(), r.yMax(), 0}),
            TransformPoint({r.xMax(), r.yMax(), 0}), TransformPoint({r.xMax(), r.yMin(), 0})};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Rect parentRect = ParentRect();
    const int i = axis == 0 ? 0 : 1;
    // Solves the size formula in rect() for the size delta.
    sizeDelta_[i] = size - (anchorMax_[i] - anchorMin_[i]) * parentRect.size()[i];
    Layout();
}

Vector2 RectTransform::AnchorReference() const {
    const Rect parentRect = ParentRect();
    return parentRect.position() + parentRect.size() * Lerp(anchorMin_, anchorMax_, pivot_);
}

void RectTransform::Layout() {
    const Vector2 xy = AnchorReference() + anchoredPosition_;
    AssignLocalPosition({xy.x, xy.y, localPosition().z});
    // Children without a RectTransform are skipped, along with everything below them.
    for (const auto& child : gameObject()->children()) {
        if (auto* childRect = dynamic_cast<RectTransform*>(child->transform())) childRect->Layout();
    }
}

void RectTransform::OnLocalPositionSet() {
    anchoredPosition_ = Vector2(localPosition()) - AnchorReference();
}

void RectTransform::OnParentChanged(bool worldPositionStays) {
    if (worldPositionStays) {
        // Must come before Layout(), which would otherwise overwrite the local position from the
        // old anchored position.
        OnLocalPositionSet();
    }
    Layout();
}

}  // namespace engine
