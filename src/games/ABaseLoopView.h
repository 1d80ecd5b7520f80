#pragma once

// The base of the recycling list and grid views: reveals items one after another at
// intervals read from a curve, and can size its own content rectangle from the item count.
//
// The reveal clock, one step per frame tick of the view: nothing when the reveal is off;
// every item at once when the current interval is not positive; otherwise the time since the
// reset grows by the frame time, and once an interval has passed since the last reveal one
// more item may show and the next interval is read from the curve at the time since the
// reset. At most one more item per frame.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class ABaseLoopView : public engine::Component {
public:
    void ResetDisplayInterval();
    std::int32_t GetLastDisplayIndex() const { return displayIdx; }
    // With ControlSelfSize: the view's size delta becomes (2·padding.x + padding.width +
    // childSize.x × count, 2·padding.y + padding.height + childSize.y × count).
    void CalculateSize(int count);

    void Reflect(engine::FieldVisitor& visitor) override;

protected:
    bool CheckIndexCanShow(int idx) const;
    void UpdateDisplayInterval();

    bool enableIntervalDisplay = false;
    engine::AnimationCurve displayCurve{{{0, 0.05f}, {2, 0.01f}}};
    float displayOnePerTime = 0.2f;
    float lastShowTime = 0;
    std::int32_t displayIdx = -1;
    float intervalTime = 0;
    bool ControlSelfSize = false;
    engine::Rect padding{};
    engine::Vector2 childSize{0, 0};
};

// A minimal recycling list: items are made by the supplier for the indices inside the window
// [first, first + visibleCount) and handed back (deactivated, kept for reuse) when the
// window moves past them. The reveal clock decides which may show.
class RecyclingListView : public ABaseLoopView {
public:
    // Makes the item for an index, or returns null for none. Items are children of the view.
    using ItemSupplier = std::function<engine::GameObject*(RecyclingListView&, int index)>;

    int visibleCount = 8;

    void InitListView(int itemCount, ItemSupplier supplier);
    // Sizes the content first (CalculateSize) when the count changes.
    void SetListItemCount(int itemCount);
    // Scrolls so that `index` is the first visible item.
    void MovePanelToItemIndex(int index);
    int itemCount() const { return itemCount_; }
    // The item shown for an index, or null.
    engine::GameObject* GetShownItemByItemIndex(int index) const;
    // A recycled item to reuse (deactivated), or null.
    engine::GameObject* TakeRecycledItem();
    // Expose the reveal settings to the code that owns the view.
    void SetIntervalDisplay(bool enabled) { enableIntervalDisplay = enabled; }
    void SetContentSizing(bool enabled, engine::Rect pad, engine::Vector2 child) {
        ControlSelfSize = enabled;
        padding = pad;
        childSize = child;
    }

    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

protected:
    void Refresh();
    engine::GameObject* MakeItem(int index);
    void Recycle(std::size_t slot);

    ItemSupplier supplier_;
    int itemCount_ = 0;
    int first_ = 0;
    struct Shown {
        int index;
        engine::Ref<engine::GameObject> item;
    };
    std::vector<Shown> shown_;
    std::vector<engine::Ref<engine::GameObject>> recycled_;
};

// A minimal recycling grid: cells in rows of `columnCount`; item index = row × columnCount +
// column. Like the list, without sizing its content.
class RecyclingGridView : public ABaseLoopView {
public:
    using ItemSupplier =
        std::function<engine::GameObject*(RecyclingGridView&, int index, int row, int column)>;

    int columnCount = 3;
    int visibleRows = 4;

    void InitGridView(int itemCount, ItemSupplier supplier);
    void SetListItemCount(int itemCount);
    void MovePanelToRow(int row);
    engine::GameObject* GetShownItemByItemIndex(int index) const;
    void SetIntervalDisplay(bool enabled) { enableIntervalDisplay = enabled; }

    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Refresh();

    ItemSupplier supplier_;
    int itemCount_ = 0;
    int firstRow_ = 0;
    struct Shown {
        int index;
        engine::Ref<engine::GameObject> item;
    };
    std::vector<Shown> shown_;
};
