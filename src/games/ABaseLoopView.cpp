/*
 * Shows a sliding window of items as a list or a grid. Each Update moves the reveal clock on and
 * then runs Refresh, which drops items outside the window and asks the supplier for the missing
 * ones. An index that the clock refuses stays a gap, and later passes try it again. The list keeps
 * dropped items for reuse, while the grid destroys them.
 */
#include "games/ABaseLoopView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

// ---- the reveal clock ------------------------------------------------------------------------

void ABaseLoopView::ResetDisplayInterval() {
    intervalTime = 0;
    lastShowTime = 0;
    // With -1, not even index 0 may show until the first interval has passed.
    displayIdx = -1;
    displayOnePerTime = displayCurve.Evaluate(0);
}

bool ABaseLoopView::CheckIndexCanShow(int idx) const {
    if (!enableIntervalDisplay) return true;
    return displayIdx >= idx;
}

void ABaseLoopView::UpdateDisplayInterval() {
    if (!enableIntervalDisplay) return;
    if (!(displayOnePerTime > 0)) {  // also not a number
        displayIdx = std::numeric_limits<std::int32_t>::max();
        return;
    }
    intervalTime += engine::Time::deltaTime();
    // The wait restarts from this frame's time, so any overshoot is dropped: with an interval of
    // 0.05 and frames of 0.02 the reveal comes at 0.06, and the next wait counts from there.
    if (intervalTime - lastShowTime >= displayOnePerTime) {
        lastShowTime = intervalTime;
        if (displayIdx < std::numeric_limits<std::int32_t>::max()) ++displayIdx;
        displayOnePerTime = displayCurve.Evaluate(intervalTime);
    }
}

void ABaseLoopView::CalculateSize(int count) {
    if (!ControlSelfSize) return;
    auto* rect = dynamic_cast<engine::RectTransform*>(transform());
    if (!rect) return;
    // The count scales both axes, so childSize must be zero on an axis that should not grow.
    // Padding x 10, width 20, childSize.x 100 and 5 items give 10 + 30 + 500 = 540.
    const float n = static_cast<float>(count);
    rect->SetSizeDelta({padding.x + (padding.x + padding.width) + childSize.x * n,
                        padding.y + (padding.y + padding.height) + childSize.y * n});
}

void ABaseLoopView::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("enableIntervalDisplay", enableIntervalDisplay);
    visitor.Field("displayCurve", displayCurve);
    visitor.Field("ControlSelfSize", ControlSelfSize);
    visitor.Field("padding", padding);
    visitor.Field("childSize", childSize);
}

// ---- the list view ---------------------------------------------------------------------------

void RecyclingListView::InitListView(int itemCount, ItemSupplier supplier) {
    // The clock and the supplier must be set first, because SetListItemCount may fill the window
    // at once.
    ResetDisplayInterval();
    supplier_ = std::move(supplier);
    SetListItemCount(itemCount);
}

void RecyclingListView::SetListItemCount(int itemCount) {
    itemCount = std::max(0, itemCount);
    if (itemCount == itemCount_) return;
    CalculateSize(itemCount);
    itemCount_ = itemCount;
    Refresh();
}

void RecyclingListView::MovePanelToItemIndex(int index) {
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs low <=
    // high. With 10 items, index 42 becomes 9.
    first_ = std::clamp(index, 0, std::max(0, itemCount_ - 1));
    Refresh();
}

engine::GameObject* RecyclingListView::GetShownItemByItemIndex(int index) const {
    for (const Shown& shown : shown_) {
        if (shown.index == index) return shown.item.get();
    }
    return nullptr;
}

engine::GameObject* RecyclingListView::TakeRecycledItem() {
    // Takes the newest item first and discards empty references; the item is already active again
    // when the caller gets it.
    while (!recycled_.empty()) {
        engine::Ref<engine::GameObject> item = recycled_.back();
        recycled_.pop_back();
        if (item) {
            item->SetActive(true);
            return item.get();
        }
    }
    return nullptr;
}

void RecyclingListView::Recycle(std::size_t slot) {
    if (engine::GameObject* item = shown_[slot].item.get()) {
        item->SetActive(false);
        recycled_.push_back(item);
    }
    // Later slots move down by one, which is why Refresh walks from the back.
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(slot));
}

engine::GameObject* RecyclingListView::MakeItem(int index) {
    // An item the reveal does not allow yet is not made, as if the supplier gave none.
    if (!CheckIndexCanShow(index) || !supplier_) return nullptr;
    engine::GameObject* item = supplier_(*this, index);
    if (item && item->transform()->parent() != transform())
        item->transform()->SetParent(transform(), false);
    return item;
}

void RecyclingListView::Refresh() {
    // The end is exclusive: with 10 items, first_ 5 and visibleCount 8 it is min(10, 13) = 10, so
    // indices 5 to 9 may show.
    const int last = std::min(itemCount_, first_ + std::max(0, visibleCount));
    // Recycling comes before filling so that the supplier can reuse, through TakeRecycledItem,
    // what has just left the window.
    for (std::size_t slot = shown_.size(); slot-- > 0;) {
        const int index = shown_[slot].index;
        if (index < first_ || index >= last || !shown_[slot].item) Recycle(slot);
    }
    for (int index = first_; index < last; ++index) {
        if (GetShownItemByItemIndex(index)) continue;
        if (engine::GameObject* item = MakeItem(index)) shown_.push_back({index, item});
    }
}

void RecyclingListView::Update() {
    UpdateDisplayInterval();
    Refresh();
}

void RecyclingListView::Reflect(engine::FieldVisitor& visitor) {
    ABaseLoopView::Reflect(visitor);
    visitor.Field("visibleCount", visibleCount);
}

// ---- the grid view ---------------------------------------------------------------------------

void RecyclingGridView::InitGridView(int itemCount, ItemSupplier supplier) {
    ResetDisplayInterval();
    supplier_ = std::move(supplier);
    SetListItemCount(itemCount);
}

void RecyclingGridView::SetListItemCount(int itemCount) {
    itemCount_ = std::max(0, itemCount);
    Refresh();
}

void RecyclingGridView::MovePanelToRow(int row) {
    firstRow_ = std::max(0, row);
    Refresh();
}

engine::GameObject* RecyclingGridView::GetShownItemByItemIndex(int index) const {
    for (const Shown& shown : shown_) {
        if (shown.index == index) return shown.item.get();
    }
    return nullptr;
}

void RecyclingGridView::Refresh() {
    const int columns = std::max(1, columnCount);
    // With 3 columns, firstRow_ 2, visibleRows 4 and 10 items, the window runs from 6 up to
    // min(10, 18) = 10.
    const int first = firstRow_ * columns;
    const int last = std::min(itemCount_, first + std::max(0, visibleRows) * columns);
    // An empty reference is dropped without Destroy, and its cell is filled again below if it is
    // still in the window.
    std::erase_if(shown_, [&](const Shown& s) {
        const bool outside = s.index < first || s.index >= last || !s.item;
        if (outside && s.item) engine::Object::Destroy(s.item.get());
        return outside;
    });
    // A row is entered if its first cell is in the window. With 10 items in 3 columns, row 3
    // starts at 9 and fills only column 0.
    for (int row = firstRow_; row * columns < last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            if (index >= last || GetShownItemByItemIndex(index)) continue;
            if (!CheckIndexCanShow(index) || !supplier_) continue;
            engine::GameObject* item = supplier_(*this, index, row, column);
            if (!item) continue;
            if (item->transform()->parent() != transform())
                item->transform()->SetParent(transform(), false);
            shown_.push_back({index, item});
        }
    }
}

void RecyclingGridView::Update() {
    UpdateDisplayInterval();
    Refresh();
}

void RecyclingGridView::Reflect(engine::FieldVisitor& visitor) {
    ABaseLoopView::Reflect(visitor);
    visitor.Field("columnCount", columnCount);
    visitor.Field("visibleRows", visibleRows);
}
