#pragma once

// The transform of UI objects: a rectangle placed inside the parent's rectangle by anchors
// and a pivot. The anchored position and size delta are the stored truth; the local position
// follows from them and from the parent's rectangle, and is kept up to date whenever either
// changes. A RectTransform whose parent is not one lays out against an empty rectangle at the
// parent's origin (a canvas sizes its root rectangle to the screen).

#include <array>

#include "engine/core/Transform.h"

namespace engine {

class RectTransform final : public Transform {
public:
    RectTransform();

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return pivot_; }
    // Keeps the anchored position: the rectangle moves around the new pivot.
    void SetPivot(Vector2 value);
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 value);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 value);
    // Lower-left corner relative to the lower-left anchor; upper-right relative to upper-right.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // The rectangle in this transform's local space (its pivot at the origin).
    Rect rect() const;
    // The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

protected:
    void OnLocalPositionSet() override;
    void OnParentChanged(bool worldPositionStays) override;

private:
    Rect ParentRect() const;
    // Where the anchored position is measured from, in the parent's space: the point between
    // the anchors that the pivot picks.
    Vector2 AnchorReference() const;
    // Recomputes this local position, then the children's, from the anchors.
    void Layout();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine
