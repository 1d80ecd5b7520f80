#pragma once

// Automatic layout: a grid that places its children in cells, an element's own size wishes,
// and a fitter that sizes a rectangle to what it holds. Layout runs in LateUpdate, after the
// frame's scripts have added or removed children; LayoutNow() runs it at once.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"

namespace engine {

class FieldVisitor;

// Padding of a layout group, in UI units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    void Reflect(FieldVisitor& visitor);
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Size wishes of one element for the layout around it; -1 leaves a value unset.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;
    void Reflect(FieldVisitor& visitor) override;
};

class GridLayoutGroup : public Component {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    RectOffset padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // at least 1

    // The children that take part: active, with a RectTransform, not ignoring layout.
    std::vector<RectTransform*> LayoutChildren() const;
    // Places every taking part child in its cell: anchored at the upper left, sized to the cell.
    void LayoutNow();
    // The size the grid needs along axis 0 (x) or 1 (y) for its children.
    float PreferredSize(int axis) const;
    float MinSize(int axis) const;

    void LateUpdate() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    RectTransform* rect() const;
    // Columns and rows before clamping to the child count.
    Vector2Int CellCounts(const Rect& area, int childCount) const;
};

// Sizes its own rectangle along each axis to the minimum or preferred size of what it holds:
// a layout group on the same object, else a layout element, else a text label.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal();
    void SetLayoutVertical();
    void LateUpdate() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    void Fit(int axis, FitMode mode);
};

struct LayoutUtility {
    // What an element on `object` wishes along an axis (0 = x, 1 = y); 0 for nothing.
    static float GetMinSize(const GameObject& object, int axis);
    static float GetPreferredSize(const GameObject& object, int axis);
};

}  // namespace engine
