/*
 * Arranges child rectangles in a grid and works out the minimum and preferred sizes of UI objects.
 * On LateUpdate the grid first lets an enabled ContentSizeFitter on the same object set its size,
 * then derives the cell counts from the resulting rectangle and places the children. The fitter
 * asks LayoutUtility for sizes, which in turn asks the grid, a LayoutElement or a label. Axis 0 is
 * the width and axis 1 the height throughout, and the width has to be settled first, because a
 * flexible grid's height depends on it.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

void RectOffset::Reflect(FieldVisitor& visitor) {
    visitor.Field("left", left);
    visitor.Field("right", right);
    visitor.Field("top", top);
    visitor.Field("bottom", bottom);
}

void LayoutElement::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("ignoreLayout", ignoreLayout);
    visitor.Field("minWidth", minWidth);
    visitor.Field("minHeight", minHeight);
    visitor.Field("preferredWidth", preferredWidth);
    visitor.Field("preferredHeight", preferredHeight);
    visitor.Field("flexibleWidth", flexibleWidth);
    visitor.Field("flexibleHeight", flexibleHeight);
    visitor.Field("layoutPriority", layoutPriority);
}

// --- grid --------------------------------------------------------------------------------------

RectTransform* GridLayoutGroup::rect() const {
    return dynamic_cast<RectTransform*>(transform());
}

// Collects the children that take up a cell, in hierarchy order. An ignoreLayout flag counts only
// while its LayoutElement is enabled.
std::vector<RectTransform*> GridLayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> children;
    for (const auto& child : gameObject()->children()) {
        if (!child->activeSelf() || child->IsPendingDestroy()) continue;
        auto* childRect = dynamic_cast<RectTransform*>(child->transform());
        const auto* element = child->GetComponent<LayoutElement>();
        if (!childRect || (element && element->enabled() && element->ignoreLayout)) continue;
        children.push_back(childRect);
    }
    return children;
}

// Returns columns in x and rows in y, each at least 1, so callers can divide by them. A fixed
// count rounds the other one up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
Vector2Int GridLayoutGroup::CellCounts(const Rect& area, int childCount) const {
    const int count = std::max(constraintCount, 1);
    const int n = std::max(childCount, 1);
    auto fit = [](float space, float cell, float gap) {
        // A row of k cells has k - 1 gaps, so one gap is added to the space before dividing: 320
        // units with cells of 100 and gaps of 10 give 330 / 110 = 3. The small extra keeps
        // rounding from losing a cell that fits exactly.
        return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
    };
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return {count, (n + count - 1) / count};
        case Constraint::FixedRowCount:
            return {(n + count - 1) / count, count};
        default:
            // A step of zero or less cannot be divided by, so all children count as fitting on
            // that axis.
            return {cellSize.x + spacing.x <= 0
                        ? n
                        : fit(area.width - static_cast<float>(padding.horizontal()), cellSize.x,
                              spacing.x),
                    cellSize.y + spacing.y <= 0
                        ? n
                        : fit(area.height - static_cast<float>(padding.vertical()), cellSize.y,
                              spacing.y)};
    }
}

void GridLayoutGroup::LayoutNow() {
    RectTransform* own = rect();
    if (!own) return;
    // Fitted here as well as in the fitter's own LateUpdate, so the cells are counted from the
    // fitted size whichever component updates first.
    if (auto* fitter = GetComponent<ContentSizeFitter>(); fitter && fitter->enabled()) {
        fitter->SetLayoutHorizontal();
        fitter->SetLayoutVertical();
    }
    const std::vector<RectTransform*> children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    // Beyond saving work, this keeps the upper bounds of the std::clamp calls below at 1 or more,
    // which they need.
    if (n == 0) return;
    const Rect area = own->rect();
    const Vector2Int cells = CellCounts(area, n);
    const bool horizontal = startAxis == Axis::Horizontal;
    const int perMainAxis = std::max(horizontal ? cells.x : cells.y, 1);
    // perMainAxis is where a line wraps, mainCount how many cells of a line are used. Two children
    // in a grid with room for five make a block two cells long, and that block is what gets
    // aligned.
    const int mainCount = std::clamp(perMainAxis, 1, n);
    // Limited to the lines the children fill: 7 children at 3 to a line use 3 lines, even where 5
    // would fit.
    const int crossCount =
        std::clamp(horizontal ? cells.y : cells.x, 1, (n + perMainAxis - 1) / perMainAxis);
    const int columns = horizontal ? mainCount : crossCount;
    const int rows = horizontal ? crossCount : mainCount;

    const Vector2 required{
        static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x,
        static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y};
    const int anchor = static_cast<int>(childAlignment);
    // The remainder by 3 picks the column and the quotient the row: a value of 5 gives alignX = 1
    // and alignY = 0.5.
    const float alignX = static_cast<float>(anchor % 3) * 0.5f;  // left, centre, right
    const float alignY = static_cast<float>(anchor / 3) * 0.5f;  // upper, middle, lower
    // The alignment takes its share of the space left inside the padding: with 40 units spare, 0.5
    // starts the block 20 units after the left padding.
    const float startX =
        static_cast<float>(padding.left) +
        (area.width - static_cast<float>(padding.horizontal()) - required.x) * alignX;
    const float startY =
        static_cast<float>(padding.top) +
        (area.height - static_cast<float>(padding.vertical()) - required.y) * alignY;
    const int corner = static_cast<int>(startCorner);

    for (int i = 0; i < n; ++i) {
        // With 3 cells to a line, child 4 lands at x = 1, y = 1 on either start axis.
        int x = horizontal ? i % perMainAxis : i / perMainAxis;
        int y = horizontal ? i / perMainAxis : i % perMainAxis;
        // Odd corner values mirror the columns and values 2 and 3 mirror the rows: in 3 columns, x
        // = 0 becomes 2.
        if (corner % 2 == 1) x = columns - 1 - x;
        if (corner / 2 == 1) y = rows - 1 - y;
        RectTransform* child = children[static_cast<std::size_t>(i)];
        const float left = startX + (cellSize.x + spacing.x) * static_cast<float>(x);
        const float top = startY + (cellSize.y + spacing.y) * static_cast<float>(y);
        // Both anchors go to the parent's top left corner, so positions are measured from there
        // and y is negative going down.
        child->SetAnchorMin({0, 1});
        child->SetAnchorMax({0, 1});
        child->SetSizeDelta(cellSize);
        const Vector2 pivot = child->pivot();
        // The position is that of the pivot, not of the cell's corner: a cell 100 wide with its
        // pivot at 0.5 is placed at left + 50. The pivot's y counts from the bottom, hence 1 -
        // pivot.y.
        child->SetAnchoredPosition(
            {left + cellSize.x * pivot.x, -top - cellSize.y * (1 - pivot.y)});
    }
}

float GridLayoutGroup::PreferredSize(int axis) const {
    const int n = static_cast<int>(LayoutChildren().size());
    const int count = std::max(constraintCount, 1);
    if (axis == 0) {
        int columns = 0;
        switch (constraint) {
            case Constraint::FixedColumnCount:
                columns = count;
                break;
            case Constraint::FixedRowCount:
                columns = (n + count - 1) / count;
                break;
            default:
                // A flexible grid asks for a roughly square shape: 10 children give a root of
                // about 3.16, so 4 columns.
                columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        // Each column brings a gap and the last one is taken off again. With no columns that would
        // leave -spacing.x, so the result is held at zero and only the padding remains.
        return static_cast<float>(padding.horizontal()) +
               std::max(0.0f, (cellSize.x + spacing.x) * static_cast<float>(columns) - spacing.x);
    }
    int rows = 0;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            rows = (n + count - 1) / count;
            break;
        case Constraint::FixedRowCount:
            rows = count;
            break;
        default: {
            const RectTransform* own = rect();
            // Counts the columns that fit the current width, so the answer holds only until the
            // width changes.
            const int columns = own ? CellCounts(own->rect(), n).x : 1;
            rows = (n + columns - 1) / columns;
        }
    }
    return static_cast<float>(padding.vertical()) +
           std::max(0.0f, (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y);
}

float GridLayoutGroup::MinSize(int axis) const {
    if (axis == 1) return PreferredSize(1);
    // Only a flexible grid can shrink to one column.
    if (constraint != Constraint::Flexible) return PreferredSize(0);
    return static_cast<float>(padding.horizontal()) + cellSize.x;
}

// Lays out afresh on each call, so changed fields or children need no notice to the grid.
void GridLayoutGroup::LateUpdate() {
    LayoutNow();
}

void GridLayoutGroup::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("padding", padding);
    visitor.Field("cellSize", cellSize);
    visitor.Field("spacing", spacing);
    visitor.Field("startCorner", startCorner);
    visitor.Field("startAxis", startAxis);
    visitor.Field("childAlignment", childAlignment);
    visitor.Field("constraint", constraint);
    visitor.Field("constraintCount", constraintCount);
}

// --- sizes -------------------------------------------------------------------------------------

namespace {

// A label's text laid out on one line per "\n": cells half the font size wide.
Vector2 TextSize(const Text& text) {
    // Rich text is measured by its parsed text, not by the string that was set.
    const std::string& shown = [&]() -> const std::string& {
        if (const auto* rich = dynamic_cast<const RichText*>(&text)) return rich->parsedText();
        return text.text();
    }();
    const float size = static_cast<float>(std::max(text.fontSize, 1));
    std::size_t longest = 0, current = 0, lines = 1;
    for (const char ch : shown) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            ++lines;
            current = 0;
            continue;
        }
        // UTF-8 continuation bytes have 10 as their top bits and are skipped, so "é" counts once.
        if ((c & 0xC0) != 0x80) longest = std::max(longest, ++current);  // one per code point
    }
    // At font size 20, "abc\nde" measures 3 * 10 = 30 by 2 * 20 = 40. An empty label still has the
    // height of one line.
    return {static_cast<float>(longest) * size * 0.5f, static_cast<float>(lines) * size};
}

}  // namespace

// An enabled grid answers alone, even beside a LayoutElement. A negative value in the element
// means unset and falls through to 0.
float LayoutUtility::GetMinSize(const GameObject& object, int axis) {
    if (const auto* grid = object.GetComponent<GridLayoutGroup>(); grid && grid->enabled()) {
        return grid->MinSize(axis);
    }
    if (const auto* element = object.GetComponent<LayoutElement>(); element && element->enabled()) {
        const float value = axis == 0 ? element->minWidth : element->minHeight;
        if (value >= 0) return value;
    }
    return 0;
}

float LayoutUtility::GetPreferredSize(const GameObject& object, int axis) {
    if (const auto* grid = object.GetComponent<GridLayoutGroup>(); grid && grid->enabled()) {
        return grid->PreferredSize(axis);
    }
    if (const auto* element = object.GetComponent<LayoutElement>(); element && element->enabled()) {
        const float value = axis == 0 ? element->preferredWidth : element->preferredHeight;
        // A preferred size is raised to the minimum: 30 with a minimum of 50 gives 50.
        if (value >= 0) return std::max(value, GetMinSize(object, axis));
    }
    // Reached only when no enabled LayoutElement sets a preferred size, so such an element
    // overrides the label's own measure.
    if (const auto* text = object.GetComponent<Text>(); text && text->enabled()) {
        return TextSize(*text)[axis];
    }
    return GetMinSize(object, axis);
}

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    auto* own = dynamic_cast<RectTransform*>(transform());
    // Unconstrained leaves the axis as it was set elsewhere.
    if (!own || mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize
                           ? LayoutUtility::GetMinSize(*gameObject(), axis)
                           : LayoutUtility::GetPreferredSize(*gameObject(), axis);
    own->SetSizeWithCurrentAnchors(axis, size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    Fit(0, horizontalFit);
}

void ContentSizeFitter::SetLayoutVertical() {
    Fit(1, verticalFit);
}

void ContentSizeFitter::LateUpdate() {
    // Width before height, because a flexible grid's preferred height is computed from the width
    // set here.
    SetLayoutHorizontal();
    SetLayoutVertical();
}

void ContentSizeFitter::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("horizontalFit", horizontalFit);
    visitor.Field("verticalFit", verticalFit);
}

}  // namespace engine
