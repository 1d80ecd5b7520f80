#pragma once

// Recycling scroll views: a list, a grid and a staggered grid over the scroll view of their
// own scene object. They show only the items that lie in the viewport: for each index coming
// into view they ask the item provider (index → item), which takes an item from one of the
// view's templates with NewItem, fills it and returns it; an item leaving the view is
// deactivated and kept, and NewItem hands it out again for another index. However long the
// list, the view holds about one screen of items.
//
// Items hang below the scroll view's content, anchored at its top-left corner (vertical
// views; horizontal ones scroll left to right from the content's left edge). The content's
// length follows the items: fixed cells in the grid, each item's own length in the list
// (known once the item has been made; `defaultItemSize` until then) and in the staggered
// grid, where each item goes into the lane that is shortest so far.
//
// The view follows the content wherever it moves (drags, inertia, the scroll bars, a
// script), at the content's change and at the latest in the frame's late update.
// MovePanelToItemIndex jumps, ScrollToItemIndex glides over a time; SetItemCount and the
// Refresh operations ask the provider again. An exception from the provider reaches whoever
// called the operation that asked; from a scroll it is logged by the frame.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
class Tween;
}  // namespace engine

namespace Brivok {

class RecyclingScrollView;

// Put on every item a view shows: where it stands and which template it came from.
class ScrollViewItem final : public engine::Component {
public:
    int itemIndex = -1;  // -1 while recycled
    int row = 0;         // the line along the scrolling axis (grid views)
    int column = 0;      // the place across it (grid views: the cell, staggered: the lane)
    std::string templateName;
    // Free for the provider's own bookkeeping.
    int userIntData = 0;
    std::string userStringData;

    RecyclingScrollView* view() const;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    friend class RecyclingScrollView;
    engine::Ref<engine::Component> view_;
};

class RecyclingScrollView : public engine::Component {
public:
    using ItemProvider = std::function<engine::GameObject*(RecyclingScrollView&, int index)>;

    // Authored: the objects items are cloned from (kept inactive; their names name them).
    std::vector<engine::Ref<engine::GameObject>> itemTemplates;
    engine::RectOffset padding;
    // Once a drag and its glide are over, the view glides in `snapSeconds` to put the
    // nearest item's start at the viewport's start edge.
    bool snapToItems = false;
    float snapSeconds = 0.2f;
    // Below this speed (pixels per second) a glide counts as over.
    float snapSpeed = 100.0f;

    // Starts the view with `itemCount` items, at its start. Throws InvalidOperationException
    // when the object has no scroll view with content.
    void Init(int itemCount, ItemProvider provider);
    bool initialized() const { return initialized_; }
    // Changes the count; the shown items are asked for again. With `resetPosition` the view
    // goes back to its start, otherwise it stays where it is (within the new length).
    void SetItemCount(int itemCount, bool resetPosition = false);
    int itemCount() const { return itemCount_; }
    // Asks the provider again for every shown item, or for one (when it is shown).
    void RefreshAllShownItems();
    void RefreshItemByIndex(int index);
    // Puts the item's start `offset` pixels from the viewport's start edge (at once), as far
    // as the content reaches.
    void MovePanelToItemIndex(int index, float offset = 0);
    // The same, gliding there over `seconds` (0: at once).
    void ScrollToItemIndex(int index, float seconds, float offset = 0);

    // For the provider: an item of the named template (the first template for an empty
    // name), recycled or newly made, active, below the content. Throws ArgumentException
    // for an unknown template.
    engine::GameObject* NewItem(const std::string& templateName = {});
    // The item shown for an index, or null.
    engine::GameObject* GetShownItemByIndex(int index) const;
    int shownItemCount() const { return static_cast<int>(shown_.size()); }
    // Items made from templates so far (shown and recycled).
    int createdItemCount() const { return created_; }
    // How far the content is scrolled from its start, in pixels.
    float scrollPosition() const;
    void SetScrollPosition(float position);
    float contentLength() const { return ContentLength(); }

    void LateUpdate() override;
    void OnDestroy() override;
    void Reflect(engine::FieldVisitor& visitor) override;

protected:
    struct Place {
        float main = 0, cross = 0;           // from the content's start corner
        float mainSize = 0, crossSize = -1;  // crossSize < 0: the item keeps its own
        bool fixedMain = false;              // the item takes mainSize too
        int row = 0, column = 0;
    };
    // Lays out every index (called when something changed).
    virtual void Layout() = 0;
    virtual Place PlaceOf(int index) const = 0;
    // The indices whose place overlaps [from, to) along the scrolling axis, ascending.
    virtual void Visible(float from, float to, std::vector<int>& out) const = 0;
    virtual float ContentLength() const = 0;
    // An item was made or refreshed: its own length along the scrolling axis. Returns true
    // when that changes the layout.
    virtual bool Measured(int /*index*/, float /*mainSize*/) { return false; }
    // A new count: the layout's arrays follow it.
    virtual void Resized(int /*oldCount*/) {}
    // The index whose place starts nearest to `position` along the axis; -1 when the view
    // does not snap.
    virtual int NearestIndex(float /*position*/) const { return -1; }

    bool vertical() const;
    float MainPadStart() const;
    float MainPadEnd() const;
    float CrossPadStart() const;
    float CrossPadTotal() const;
    float ViewLength() const;      // along the scrolling axis
    float ViewAcross() const;      // across it
    float TemplateLength() const;  // the first template's length along the axis
    void MarkDirty() { dirty_ = true; }
    int itemCount_ = 0;

private:
    void Refresh(bool askAgain);
    void Show(int index);
    void Recycle(engine::GameObject* item);
    void Position(int index, engine::GameObject& item) const;
    engine::RectTransform* content() const;
    engine::ScrollRect* scroll() const;
    void KeepContentAnchored() const;
    float MaxScroll() const;
    void Snap();

    ItemProvider provider_;
    bool initialized_ = false;
    bool dirty_ = true;
    bool refreshing_ = false;
    bool wasDragged_ = false;  // a drag or its glide not yet snapped
    int created_ = 0;
    float lastPosition_ = -1;
    std::map<int, engine::Ref<engine::GameObject>> shown_;
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> pool_;
    std::vector<engine::Ref<engine::GameObject>> handedOut_;
    std::uint64_t listener_ = 0;
    engine::Ref<engine::ScrollRect> listened_;
    std::shared_ptr<engine::Tween> glide_;
};

// Items one after another, each as long as its own rectangle, `spacing` apart, stretched
// across the view.
class ListView final : public RecyclingScrollView {
public:
    float spacing = 0;
    // The length of an item not yet made; the first template's when 0.
    float defaultItemSize = 0;
    void Reflect(engine::FieldVisitor& visitor) override;

protected:
    void Layout() override;
    Place PlaceOf(int index) const override;
    void Visible(float from, float to, std::vector<int>& out) const override;
    float ContentLength() const override;
    bool Measured(int index, float mainSize) override;
    void Resized(int oldCount) override;
    int NearestIndex(float position) const override;

private:
    float Estimate() const;
    std::vector<float> sizes_;   // < 0: not measured
    std::vector<float> starts_;  // itemCount + 1 entries
};

// Cells of one size in lines of `columnCount` across the view; item index = row ×
// columnCount + column.
class GridView final : public RecyclingScrollView {
public:
    int columnCount = 3;
    engine::Vector2 cellSize{100, 100};
    engine::Vector2 spacing{0, 0};
    void Reflect(engine::FieldVisitor& visitor) override;

protected:
    void Layout() override {}
    Place PlaceOf(int index) const override;
    void Visible(float from, float to, std::vector<int>& out) const override;
    float ContentLength() const override;
    int NearestIndex(float position) const override;

private:
    int Across() const { return columnCount < 1 ? 1 : columnCount; }
    float LineLength() const;
};

// Items in `columnCount` lanes of equal width; each item goes into the lane that is the
// shortest so far (the leftmost of equals), as long as its own rectangle.
class StaggeredGridView final : public RecyclingScrollView {
public:
    int columnCount = 2;
    engine::Vector2 spacing{0, 0};
    float defaultItemSize = 0;
    void Reflect(engine::FieldVisitor& visitor) override;

protected:
    void Layout() override;
    Place PlaceOf(int index) const override;
    void Visible(float from, float to, std::vector<int>& out) const override;
    float ContentLength() const override;
    bool Measured(int index, float mainSize) override;
    void Resized(int oldCount) override;
    int NearestIndex(float position) const override;

private:
    int Lanes() const { return columnCount < 1 ? 1 : columnCount; }
    float LaneWidth() const;
    std::vector<float> sizes_;
    std::vector<Place> places_;
    float length_ = 0;
};

void RegisterScrollViewComponents();

}  // namespace Brivok
