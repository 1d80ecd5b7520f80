/*
 * Recycling scroll views: item objects exist just for the indices in view, and objects that scroll
 * out go back to pools kept per template name. The shared base drives everything through Refresh,
 * which lays out, works out which indices are visible, recycles, asks the provider for what is
 * missing and positions the result. List, grid and staggered views supply the geometry: where an
 * index lies, which indices a range touches and how long the content is. A dirty flag marks that
 * geometry as stale, and Layout has to run before places are read again. Init must come first;
 * afterwards scroll events and LateUpdate keep the view current.
 */
#include "ui/ScrollViews.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ScrollRect.h"

namespace Brivok {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

namespace {
// Gives null when the object's transform is a plain one, so callers test the result before using
// it.
RectTransform* RectOf(GameObject& object) {
    return dynamic_cast<RectTransform*>(object.transform());
}

// Clears a flag when it goes, however the scope ends.
struct Reentry {
    // Held as a reference so the view's own member changes. An exception from the provider
    // therefore can't leave the view marked as refreshing, which would make each later Refresh
    // return at once.
    bool& flag;
    explicit Reentry(bool& f) : flag(f) { flag = true; }
    ~Reentry() { flag = false; }
};
}  // namespace

// ---- items -----------------------------------------------------------------------------------

RecyclingScrollView* ScrollViewItem::view() const {
    return dynamic_cast<RecyclingScrollView*>(view_.get());
}

// Just the user data is visited. Index, row, column and owning view are runtime state, filled in
// by Show and Position.
void ScrollViewItem::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("userIntData", userIntData);
    visitor.Field("userStringData", userStringData);
}

// ---- the common part -------------------------------------------------------------------------

engine::ScrollRect* RecyclingScrollView::scroll() const {
    return gameObject()->GetComponent<engine::ScrollRect>();
}

// Null without a ScrollRect or without its content; Refresh and the scroll position methods rely
// on that to do nothing.
RectTransform* RecyclingScrollView::content() const {
    engine::ScrollRect* rect = scroll();
    return rect ? rect->content.get() : nullptr;
}

// Vertical wins whenever the setting is ambiguous: both axes enabled, neither enabled, or no
// ScrollRect at all. Horizontal needs horizontal on and vertical off.
bool RecyclingScrollView::vertical() const {
    engine::ScrollRect* rect = scroll();
    return !rect || rect->vertical || !rect->horizontal;
}

// Main means the axis that scrolls and cross the other one. These four helpers map the padding
// onto those axes, so the layout code can be written once for both directions.
float RecyclingScrollView::MainPadStart() const {
    return static_cast<float>(vertical() ? padding.top : padding.left);
}
float RecyclingScrollView::MainPadEnd() const {
    return static_cast<float>(vertical() ? padding.bottom : padding.right);
}
float RecyclingScrollView::CrossPadStart() const {
    return static_cast<float>(vertical() ? padding.left : padding.top);
}
float RecyclingScrollView::CrossPadTotal() const {
    return static_cast<float>(vertical() ? padding.horizontal() : padding.vertical());
}

namespace {
// Without a viewport the view's own rectangle serves as the window; if that is missing too, the
// result is a default Rect.
engine::Rect ViewRect(engine::ScrollRect* scroll, const engine::Component& self) {
    RectTransform* view = scroll && scroll->viewport ? scroll->viewport.get() : nullptr;
    if (!view) view = dynamic_cast<RectTransform*>(self.transform());
    return view ? view->rect() : engine::Rect{};
}
}  // namespace

float RecyclingScrollView::ViewLength() const {
    const engine::Rect r = ViewRect(scroll(), *this);
    return vertical() ? r.height : r.width;
}

float RecyclingScrollView::ViewAcross() const {
    const engine::Rect r = ViewRect(scroll(), *this);
    return vertical() ? r.width : r.height;
}

// Length of the first template that has a RectTransform, or 0 if there is none. The estimates
// built on it replace 0 with 100.
float RecyclingScrollView::TemplateLength() const {
    for (const auto& t : itemTemplates) {
        if (!t) continue;
        if (RectTransform* rect = RectOf(*t)) {
            const engine::Rect r = rect->rect();
            return vertical() ? r.height : r.width;
        }
    }
    return 0;
}

// Pins the content to the edge where scrolling starts, top or left, and stretches it across the
// other axis. With the pivot on that edge, the anchored position is the scrolled distance and a
// growing content extends away from the start. Content must exist, which Init checks before
// calling.
void RecyclingScrollView::KeepContentAnchored() const {
    RectTransform* c = content();
    if (vertical()) {
        c->SetAnchorMin({0, 1});
        c->SetAnchorMax({1, 1});
        c->SetPivot({c->pivot().x, 1});
    } else {
        c->SetAnchorMin({0, 0});
        c->SetAnchorMax({0, 1});
        c->SetPivot({0, c->pivot().y});
    }
}

void RecyclingScrollView::Init(int itemCount, ItemProvider provider) {
    // The provider runs in the middle of Refresh, which is still working with shown_ and the list
    // of wanted indices; restarting there would clear them underneath it.
    if (refreshing_)
        throw engine::InvalidOperationException("the item provider cannot restart its view");
    engine::ScrollRect* rect = scroll();
    if (!rect || !rect->content)
        throw engine::InvalidOperationException(
            "a scroll view with content is needed on the object of " + gameObject()->name());
    // Templates are only copied from, so they must not show up as items themselves.
    for (const auto& t : itemTemplates) {
        if (t) t->SetActive(false);
    }
    for (auto& [index, item] : shown_) {
        if (item) Recycle(item.get());
    }
    shown_.clear();
    provider_ = std::move(provider);
    // A second Init would otherwise leave the earlier listener attached and refresh twice for each
    // scroll event.
    if (listened_ && listener_) listened_->onValueChanged.RemoveListener(listener_);
    // The listener holds a Ref and looks the view up on each call instead of capturing this, so it
    // does nothing when the lookup gives null or the view is disabled.
    const engine::Ref<engine::Component> self(this);
    listener_ = rect->onValueChanged.AddListener([self](Vector2) {
        if (auto* view = dynamic_cast<RecyclingScrollView*>(self.get()); view && view->enabled())
            view->Refresh(false);
    });
    listened_ = rect;
    initialized_ = true;
    KeepContentAnchored();
    const int old = itemCount_;
    itemCount_ = std::max(0, itemCount);
    // Resized adapts the per-item storage to the new count and so must run before any Layout,
    // which walks that storage.
    Resized(old);
    dirty_ = true;
    RectTransform* c = content();
    c->SetAnchoredPosition({0, 0});
    rect->StopMovement();
    Refresh(false);
}

void RecyclingScrollView::SetItemCount(int itemCount, bool resetPosition) {
    if (!initialized_) throw engine::InvalidOperationException("the scroll view is not started");
    if (refreshing_)
        throw engine::InvalidOperationException(
            "the item provider cannot change the item count of its view");
    const int old = itemCount_;
    itemCount_ = std::max(0, itemCount);
    Resized(old);
    dirty_ = true;
    if (resetPosition) {
        content()->SetAnchoredPosition({0, 0});
        scroll()->StopMovement();
    }
    // Items already shown are asked for again as well, since the data behind an index may have
    // changed along with the count.
    Refresh(true);
    // Comes after Refresh because MaxScroll needs the new content length. With a shorter list the
    // old position can lie past the end; it is pulled back unless the user is dragging.
    if (!scroll()->dragging() && scrollPosition() > MaxScroll()) SetScrollPosition(MaxScroll());
}

void RecyclingScrollView::RefreshAllShownItems() {
    if (initialized_) Refresh(true);
}

void RecyclingScrollView::RefreshItemByIndex(int index) {
    if (!initialized_) return;
    const auto it = shown_.find(index);
    if (it == shown_.end()) return;
    // The pointer is taken before the erase, which invalidates the iterator. The recycled object
    // lands at the back of its pool, so a provider asking for the same template gets this very
    // object back.
    GameObject* item = it->second.get();
    shown_.erase(it);
    if (item) Recycle(item);
    {
        // With the flag set, a Refresh triggered from inside the provider returns at once. The
        // block ends before the Refresh below, which would otherwise be turned away too.
        Reentry guard(refreshing_);
        Show(index);
    }
    Refresh(false);
}

// Content of 430 in a view of 300 can scroll by 130; content shorter than the view gives 0.
float RecyclingScrollView::MaxScroll() const {
    return std::max(0.0f, ContentLength() - ViewLength());
}

float RecyclingScrollView::scrollPosition() const {
    RectTransform* c = content();
    if (!c) return 0;
    // Scrolling forward moves vertical content up, towards positive y, but horizontal content
    // left, towards negative x. The sign flip makes the position grow from 0 in both directions.
    return vertical() ? c->anchoredPosition().y : -c->anchoredPosition().x;
}

void RecyclingScrollView::SetScrollPosition(float position) {
    RectTransform* c = content();
    if (!c) return;
    // MaxScroll below needs current geometry. dirty_ stays set on purpose here, so that Refresh
    // still writes the new content size.
    if (dirty_ && initialized_) Layout();
    // NaN is turned into 0 first because std::clamp would pass it through.
    position = std::clamp(std::isnan(position) ? 0.0f : position, 0.0f, MaxScroll());
    Vector2 at = c->anchoredPosition();
    if (vertical()) {
        at.y = position;
    } else {
        at.x = -position;
    }
    c->SetAnchoredPosition(at);
    Refresh(false);
}

void RecyclingScrollView::MovePanelToItemIndex(int index, float offset) {
    ScrollToItemIndex(index, 0, offset);
}

// Jumps or glides until the item starts offset units after the start of the view: an item at 170
// with offset 20 gives position 150. The index is clamped to the existing items and the position
// to the scrollable range.
void RecyclingScrollView::ScrollToItemIndex(int index, float seconds, float offset) {
    if (!initialized_ || itemCount_ == 0) return;
    // A running glide would keep writing its own positions and fight the new move; StopMovement
    // does the same for leftover inertia.
    if (glide_) glide_->Kill(false);
    glide_.reset();
    scroll()->StopMovement();
    if (dirty_) {
        Layout();
        dirty_ = false;
    }
    const float target = PlaceOf(std::clamp(index, 0, itemCount_ - 1)).main - offset;
    // Written as a negation so that NaN, like zero and negative durations, leads to the immediate
    // jump.
    if (!(seconds > 0)) {
        SetScrollPosition(target);
        return;
    }
    // The tween outlives this call, so its callbacks fetch the view through a Ref at each step and
    // skip the work when it is null.
    const engine::Ref<engine::Component> self(this);
    auto view = [self] { return dynamic_cast<RecyclingScrollView*>(self.get()); };
    glide_ = engine::Tweens::To(
        std::function<float()>([view] { return view() ? view()->scrollPosition() : 0.0f; }),
        std::function<void(float)>([view](float p) {
            if (RecyclingScrollView* v = view()) v->SetScrollPosition(p);
        }),
        std::clamp(target, 0.0f, MaxScroll()), seconds);
    glide_->SetTarget(this);
}

// Called by the provider to obtain an item. An empty name picks the first template that is set.
// Pooled objects are used before a new copy is made, and each object given out is noted in
// handedOut_ so that Show can take back what the provider doesn't return.
GameObject* RecyclingScrollView::NewItem(const std::string& templateName) {
    GameObject* source = nullptr;
    for (const auto& t : itemTemplates) {
        if (t && (templateName.empty() || t->name() == templateName)) {
            source = t.get();
            break;
        }
    }
    if (!source)
        throw engine::ArgumentException("the scroll view has no item template named \"" +
                                        templateName + "\"");
    const std::string& name = source->name();
    auto& pool = pool_[name];
    while (!pool.empty()) {
        GameObject* item = pool.back().get();
        pool.pop_back();
        // A pooled object may have been destroyed in the meantime; its entry is dropped and the
        // next one tried.
        if (!item) continue;
        item->SetActive(true);
        handedOut_.emplace_back(item);
        return item;
    }
    GameObject* item = engine::Instantiate(source, content(), false);
    auto* tag = item->GetComponent<ScrollViewItem>();
    if (!tag) tag = item->AddComponent<ScrollViewItem>();
    // Recycle finds the right pool by this name, so it has to equal the pool key used above.
    tag->templateName = name;
    tag->view_ = this;
    item->SetActive(true);
    ++created_;
    handedOut_.emplace_back(item);
    return item;
}

GameObject* RecyclingScrollView::GetShownItemByIndex(int index) const {
    const auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.get();
}

void RecyclingScrollView::Recycle(GameObject* item) {
    auto* tag = item->GetComponent<ScrollViewItem>();
    if (!tag) {
        // Not one of ours: the provider made it itself; it goes.
        engine::Object::Destroy(item);
        return;
    }
    // The object stays under the content, inactive, until NewItem hands it out again. An index of
    // -1 marks it as showing nothing.
    tag->itemIndex = -1;
    item->SetActive(false);
    pool_[tag->templateName].emplace_back(item);
}

// Asks the provider for one index and enters the result in shown_. The handedOut_ list covers a
// single provider call, hence the clearing before and after.
void RecyclingScrollView::Show(int index) {
    handedOut_.clear();
    GameObject* item = nullptr;
    try {
        item = provider_ ? provider_(*this, index) : nullptr;
    } catch (...) {
        // What the provider took before it failed goes back to the pool.
        for (const auto& taken : handedOut_) {
            if (taken) Recycle(taken.get());
        }
        handedOut_.clear();
        throw;
    }
    for (const auto& taken : handedOut_) {
        // If the provider takes two items and returns the second, the first goes back to the pool
        // here instead of staying visible without an index.
        if (taken && taken.get() != item) Recycle(taken.get());
    }
    handedOut_.clear();
    // A null result is allowed: nothing is shown for the index, and since it isn't in shown_, the
    // provider is asked again whenever a later pass wants it.
    if (!item) return;
    // One object under two indices could have only one position and would enter its pool twice
    // when both are recycled.
    for (const auto& [other, shown] : shown_) {
        if (shown.get() == item)
            throw engine::InvalidOperationException(
                "the item provider returned the item shown for index " + std::to_string(other));
    }
    if (item->transform()->parent() != content()) item->transform()->SetParent(content(), false);
    if (!item->activeSelf()) item->SetActive(true);
    auto* tag = item->GetComponent<ScrollViewItem>();
    if (!tag) tag = item->AddComponent<ScrollViewItem>();
    tag->view_ = this;
    tag->itemIndex = index;
    shown_[index] = engine::Ref<GameObject>(item);
    if (RectTransform* rect = RectOf(*item)) {
        const engine::Rect r = rect->rect();
        // A length that differs from the one laid out shifts the items after it. Setting dirty_
        // makes Refresh run another pass.
        if (Measured(index, vertical() ? r.height : r.width)) dirty_ = true;
    }
}

void RecyclingScrollView::Position(int index, GameObject& item) const {
    RectTransform* rect = RectOf(item);
    if (!rect) return;
    const Place place = PlaceOf(index);
    if (auto* tag = item.GetComponent<ScrollViewItem>()) {
        tag->row = place.row;
        tag->column = place.column;
    }
    // Anchors and pivot go to the top left corner, so the anchored position is the offset from the
    // content's corner. Y points up, hence the minus below: main 65 and cross 10 become (10, -65)
    // in a vertical view and (65, -10) in a horizontal one.
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetPivot({0, 1});
    Vector2 size = rect->sizeDelta();
    if (vertical()) {
        // A negative crossSize leaves the item's own extent alone. The main size is written only
        // with fixedMain, as the grid sets it; otherwise the item keeps the length it was measured
        // with.
        if (place.crossSize >= 0) size.x = place.crossSize;
        if (place.fixedMain) size.y = place.mainSize;
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({place.cross, -place.main});
    } else {
        if (place.crossSize >= 0) size.y = place.crossSize;
        if (place.fixedMain) size.x = place.mainSize;
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({place.main, -place.cross});
    }
}

// Brings the shown items in line with the scroll position. With askAgain everything is recycled
// first, so the provider fills each visible index anew. Does nothing before Init, without content,
// or when called from within itself.
void RecyclingScrollView::Refresh(bool askAgain) {
    if (!initialized_ || refreshing_ || !content()) return;
    Reentry guard(refreshing_);
    if (askAgain) {
        for (auto& [index, item] : shown_) {
            if (item) Recycle(item.get());
        }
        shown_.clear();
    }
    std::vector<int> wanted;
    // Showing an item can reveal its real length, which changes the layout and possibly the set of
    // visible items. Four passes bound this; if dirty_ is still set afterwards, LateUpdate
    // refreshes again.
    for (int pass = 0; pass < 4; ++pass) {
        if (dirty_) {
            Layout();
            dirty_ = false;
            RectTransform* c = content();
            Vector2 size = c->sizeDelta();
            (vertical() ? size.y : size.x) = ContentLength();
            c->SetSizeDelta(size);
        }
        const float from = scrollPosition();
        wanted.clear();
        Visible(from, from + ViewLength(), wanted);
        // Items that left the view are recycled before new ones are requested, so the same few
        // objects can serve the incoming indices.
        for (auto it = shown_.begin(); it != shown_.end();) {
            // The binary search requires wanted to be ascending, so an implementation of Visible
            // must append indices in increasing order.
            if (!it->second || !std::binary_search(wanted.begin(), wanted.end(), it->first)) {
                if (it->second) Recycle(it->second.get());
                it = shown_.erase(it);
            } else {
                ++it;
            }
        }
        for (const int index : wanted) {
            if (!shown_.count(index)) Show(index);
        }
        if (!dirty_) break;  // a new item's own length moved the others: once more
    }
    // Positioned once after the passes, as each new layout can move items that were already shown.
    for (const auto& [index, item] : shown_) {
        if (item) Position(index, *item);
    }
    lastPosition_ = scrollPosition();
}

void RecyclingScrollView::LateUpdate() {
    if (!initialized_) return;
    // Catches position changes that arrived without a scroll event, and layouts left dirty by the
    // last Refresh.
    if (dirty_ || scrollPosition() != lastPosition_) Refresh(false);
    if (snapToItems) Snap();
}

// Waits for a drag, then for the movement after it to slow to snapSpeed, then glides to the
// nearest item. wasDragged_ is cleared before the glide starts, so each drag snaps at most once.
void RecyclingScrollView::Snap() {
    engine::ScrollRect* rect = scroll();
    if (rect->dragging()) {
        wasDragged_ = true;
        // Touching the view during a snap cancels it, so the glide doesn't pull against the user.
        if (glide_) glide_->Kill(false);
        glide_.reset();
        return;
    }
    if (!wasDragged_) return;
    const Vector2 velocity = rect->velocity();
    if (std::abs(vertical() ? velocity.y : velocity.x) > snapSpeed) return;
    wasDragged_ = false;
    const int nearest = NearestIndex(scrollPosition());
    if (nearest < 0) return;
    // Items near the end may be unable to reach the start of the view: with an item at 170 and a
    // maximum of 130 the target is 130. Comparing against the clamped value avoids a glide that
    // would go nowhere.
    const float target = std::clamp(PlaceOf(nearest).main, 0.0f, MaxScroll());
    if (std::abs(target - scrollPosition()) < 0.5f) return;
    ScrollToItemIndex(nearest, snapSeconds);
}

void RecyclingScrollView::OnDestroy() {
    if (listened_ && listener_) listened_->onValueChanged.RemoveListener(listener_);
    if (glide_) glide_->Kill(false);
    glide_.reset();
    // Drops whatever the provider function has captured.
    provider_ = nullptr;
}

void RecyclingScrollView::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("itemTemplates", itemTemplates);
    visitor.Field("padding", padding);
    visitor.Field("snapToItems", snapToItems);
    visitor.Field("snapSeconds", snapSeconds);
    visitor.Field("snapSpeed", snapSpeed);
}

// ---- list ------------------------------------------------------------------------------------

float ListView::Estimate() const {
    if (defaultItemSize > 0) return defaultItemSize;
    const float fromTemplate = TemplateLength();
    return fromTemplate > 0 ? fromTemplate : 100.0f;
}

void ListView::Resized(int) {
    // Entries that remain keep their measured length; added ones get -1, which means not measured
    // yet.
    sizes_.resize(static_cast<std::size_t>(itemCount_), -1.0f);
}

// Builds running start positions with one extra entry for the end of the last item. With start
// padding 10, spacing 5 and sizes 50, unmeasured (estimate 100) and 80, starts_ becomes 10, 65,
// 170, 250. Spacing goes between items only, so none follows the last. An empty list leaves just
// the padding.
void ListView::Layout() {
    const float estimate = Estimate();
    starts_.assign(static_cast<std::size_t>(itemCount_) + 1, 0.0f);
    starts_[0] = MainPadStart();
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        const float size = sizes_[i] < 0 ? estimate : sizes_[i];
        starts_[i + 1] = starts_[i] + size + (i + 1 < sizes_.size() ? spacing : 0.0f);
    }
}

RecyclingScrollView::Place ListView::PlaceOf(int index) const {
    const auto i = static_cast<std::size_t>(index);
    Place place;
    // Between Resized and the next Layout the two vectors can differ in length; a default Place is
    // returned then.
    if (i >= sizes_.size() || i + 1 >= starts_.size()) return place;
    place.main = starts_[i];
    place.mainSize = sizes_[i] < 0 ? Estimate() : sizes_[i];
    place.cross = CrossPadStart();
    place.crossSize = std::max(0.0f, ViewAcross() - CrossPadTotal());
    place.row = index;
    return place;
}

// Finds the last item starting at or before from by binary search, then walks on until an item
// starts at or after to. With starts 10, 65, 170 and the range 60 to 180, the search gives item 0,
// which ends at exactly 60 and is left out, so 1 and 2 are reported.
void ListView::Visible(float from, float to, std::vector<int>& out) const {
    if (itemCount_ == 0 || starts_.size() < 2) return;
    // The final entry is an end, not an item's start, and is kept out of the search.
    const auto last = starts_.end() - 1;
    auto it = std::upper_bound(starts_.begin(), last, from);
    std::size_t i = it == starts_.begin() ? 0 : static_cast<std::size_t>(it - starts_.begin()) - 1;
    const float estimate = Estimate();
    for (; i < sizes_.size() && starts_[i] < to; ++i) {
        const float size = sizes_[i] < 0 ? estimate : sizes_[i];
        if (starts_[i] + size > from) out.push_back(static_cast<int>(i));
    }
}

float ListView::ContentLength() const {
    return (starts_.empty() ? MainPadStart() : starts_.back()) + MainPadEnd();
}

bool ListView::Measured(int index, float mainSize) {
    auto& size = sizes_.at(static_cast<std::size_t>(index));
    // Non-positive lengths are ignored and the estimate stays. The tolerance keeps rounding noise
    // from causing another layout pass, while the -1 of an unmeasured item differs from any
    // positive length by more than that.
    if (mainSize <= 0 || std::abs(size - mainSize) < 0.01f) return false;
    size = mainSize;
    return true;
}

// Compares the first start at or after the position with the one before it. With starts 10 and 65,
// position 30 is 20 from the first and 35 from the second, so item 0 wins; an exact tie goes to
// the later item.
int ListView::NearestIndex(float position) const {
    if (itemCount_ == 0 || starts_.size() < 2) return -1;
    const auto last = starts_.end() - 1;
    const auto it = std::lower_bound(starts_.begin(), last, position);
    auto i = static_cast<int>(it - starts_.begin());
    if (i >= itemCount_) return itemCount_ - 1;
    if (i > 0 && position - starts_[static_cast<std::size_t>(i) - 1] <
                     starts_[static_cast<std::size_t>(i)] - position)
        --i;
    return i;
}

void ListView::Reflect(engine::FieldVisitor& visitor) {
    RecyclingScrollView::Reflect(visitor);
    visitor.Field("spacing", spacing);
    visitor.Field("defaultItemSize", defaultItemSize);
}

// ---- grid ------------------------------------------------------------------------------------

float GridView::LineLength() const {
    return vertical() ? cellSize.y + spacing.y : cellSize.x + spacing.x;
}

// Index 7 with three cells across lies in row 2, column 1. Row counts lines along the scroll axis,
// so in a horizontal view it is counted from left to right.
RecyclingScrollView::Place GridView::PlaceOf(int index) const {
    const int across = Across();
    Place place;
    place.row = index / across;
    place.column = index % across;
    const float cellMain = vertical() ? cellSize.y : cellSize.x;
    const float cellCross = vertical() ? cellSize.x : cellSize.y;
    const float gapCross = vertical() ? spacing.x : spacing.y;
    place.main = MainPadStart() + static_cast<float>(place.row) * LineLength();
    place.cross = CrossPadStart() + static_cast<float>(place.column) * (cellCross + gapCross);
    place.mainSize = cellMain;
    place.crossSize = cellCross;
    // Cells have a set size, so Position writes cellSize over the item's own length.
    place.fixedMain = true;
    return place;
}

void GridView::Visible(float from, float to, std::vector<int>& out) const {
    if (itemCount_ == 0) return;
    const int across = Across();
    // Rounds up so that a partly filled last line counts: 10 items at 3 across make 4 lines.
    const int lines = (itemCount_ + across - 1) / across;
    const float line = LineLength();
    const float cellMain = vertical() ? cellSize.y : cellSize.x;
    int first = 0;
    if (line > 0) first = std::max(0, static_cast<int>(std::floor((from - MainPadStart()) / line)));
    for (int l = first; l < lines; ++l) {
        const float start = MainPadStart() + static_cast<float>(l) * line;
        if (start >= to) break;
        if (start + cellMain <= from) continue;
        for (int k = 0; k < across && l * across + k < itemCount_; ++k)
            out.push_back(l * across + k);
    }
}

float GridView::ContentLength() const {
    const int across = Across();
    const int lines = (itemCount_ + across - 1) / across;
    const float gap = vertical() ? spacing.y : spacing.x;
    // Each line length includes a gap, but none follows the last line: four lines of 100 with gap
    // 10 take 430 plus the padding. Without lines there is no gap to remove.
    return MainPadStart() + static_cast<float>(lines) * LineLength() - (lines > 0 ? gap : 0.0f) +
           MainPadEnd();
}

int GridView::NearestIndex(float position) const {
    if (itemCount_ == 0 || !(LineLength() > 0)) return -1;
    const int lines = (itemCount_ + Across() - 1) / Across();
    const int line = static_cast<int>(std::lround((position - MainPadStart()) / LineLength()));
    return std::clamp(line, 0, lines - 1) * Across();
}

void GridView::Reflect(engine::FieldVisitor& visitor) {
    RecyclingScrollView::Reflect(visitor);
    visitor.Field("columnCount", columnCount);
    visitor.Field("cellSize", cellSize);
    visitor.Field("spacing", spacing);
}

// ---- staggered grid --------------------------------------------------------------------------

float StaggeredGridView::LaneWidth() const {
    const float gap = vertical() ? spacing.x : spacing.y;
    const int lanes = Lanes();
    return std::max(0.0f, (ViewAcross() - CrossPadTotal() - gap * static_cast<float>(lanes - 1)) /
                              static_cast<float>(lanes));
}

void StaggeredGridView::Resized(int) {
    sizes_.resize(static_cast<std::size_t>(itemCount_), -1.0f);
}

// Puts each item into the lane that currently ends first. With two lanes, gap 10, no padding and
// sizes 100, 50 and 80, items 0 and 1 start at 0 in separate lanes and item 2 goes below item 1 at
// 60, giving a length of 140. A changed length can move later items to another lane.
void StaggeredGridView::Layout() {
    const int lanes = Lanes();
    const float width = LaneWidth();
    const float gapMain = vertical() ? spacing.y : spacing.x;
    const float gapCross = vertical() ? spacing.x : spacing.y;
    const float estimate = defaultItemSize > 0    ? defaultItemSize
                           : TemplateLength() > 0 ? TemplateLength()
                                                  : 100.0f;
    std::vector<float> ends(static_cast<std::size_t>(lanes), MainPadStart());
    std::vector<int> counts(static_cast<std::size_t>(lanes), 0);
    places_.assign(sizes_.size(), Place{});
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        // min_element returns the first of equal minima, so ties go to the lowest lane and the
        // layout is repeatable.
        const auto lane =
            static_cast<std::size_t>(std::min_element(ends.begin(), ends.end()) - ends.begin());
        Place& place = places_[i];
        place.main = ends[lane];
        place.mainSize = sizes_[i] < 0 ? estimate : sizes_[i];
        place.cross = CrossPadStart() + static_cast<float>(lane) * (width + gapCross);
        place.crossSize = width;
        place.column = static_cast<int>(lane);
        place.row = counts[lane]++;
        ends[lane] += place.mainSize + gapMain;
    }
    length_ = MainPadStart();
    for (std::size_t lane = 0; lane < ends.size(); ++lane) {
        // ends includes the gap after a lane's last item, which is taken off here. Empty lanes
        // never had one added and are skipped.
        if (counts[lane] > 0) length_ = std::max(length_, ends[lane] - gapMain);
    }
    length_ += MainPadEnd();
}

RecyclingScrollView::Place StaggeredGridView::PlaceOf(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < places_.size() ? places_[i] : Place{};
}

// Tests each item because ends are not in index order: with lengths 300 and 50 side by side, at
// position 100 the first is still in view while the second has gone.
void StaggeredGridView::Visible(float from, float to, std::vector<int>& out) const {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const Place& place = places_[i];
        if (place.main < to && place.main + place.mainSize > from)
            out.push_back(static_cast<int>(i));
    }
}

float StaggeredGridView::ContentLength() const {
    return length_;
}

int StaggeredGridView::NearestIndex(float position) const {
    // Lanes interleave, so starts are not in index order: the nearest start over every item
    // (the earlier item on a tie). Snapping asks once a drag has ended.
    int nearest = -1;
    float best = 0;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const float distance = std::abs(places_[i].main - position);
        if (nearest < 0 || distance < best) {
            nearest = static_cast<int>(i);
            best = distance;
        }
    }
    return nearest;
}

bool StaggeredGridView::Measured(int index, float mainSize) {
    // The at call throws for an index outside the current count instead of writing past the
    // storage.
    auto& size = sizes_.at(static_cast<std::size_t>(index));
    if (mainSize <= 0 || std::abs(size - mainSize) < 0.01f) return false;
    size = mainSize;
    return true;
}

void StaggeredGridView::Reflect(engine::FieldVisitor& visitor) {
    RecyclingScrollView::Reflect(visitor);
    visitor.Field("columnCount", columnCount);
    visitor.Field("spacing", spacing);
    visitor.Field("defaultItemSize", defaultItemSize);
}

// Registers the item tag and the three concrete views; their shared base is not registered as a
// type of its own.
void RegisterScrollViewComponents() {
    using engine::ComponentTypes;
    ComponentTypes::Register<ScrollViewItem>();
    ComponentTypes::Register<ListView>();
    ComponentTypes::Register<GridView>();
    ComponentTypes::Register<StaggeredGridView>();
}

}  // namespace Brivok
