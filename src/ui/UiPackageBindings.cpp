// What scripts reach of the UI packages: the gradient effect and the recycling scroll views
// (list, grid and staggered grid) with their items. A view's item provider is a script
// function (view, index) → item, let go of when its runtime closes:
//
//     local list = go:GetComponent(Shell.ScrollView.ListView)
//     list:Init(#rows, function(view, index)
//         local item = view:NewItem('Row')
//         item.transform:Find('Label'):GetComponent(Shell.Engine.Text).text = rows[index + 1]
//         return item
//     end)

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/ui/GradientEffect.h"
#include "lua/HeldCallbacks.h"
#include "lua/LuaRegistry.h"
#include "ui/ScrollViews.h"

namespace {

using Brivok::GridView;
using Brivok::ListView;
using Brivok::RecyclingScrollView;
using Brivok::ScrollViewItem;
using Brivok::StaggeredGridView;
using engine::GameObject;
using engine::GradientEffect;

using ScriptProvider = std::function<GameObject*(RecyclingScrollView*, int)>;

// An empty provider is refused before the view is touched. Otherwise lua::Hold takes the function
// over and the view receives a small adapter around the held one: the view calls with a reference,
// while the script signature takes a pointer, so the adapter passes &v and hands on the index
// unchanged.
void Init(RecyclingScrollView& view, int itemCount, ScriptProvider provider) {
    if (!provider) throw engine::ArgumentException("Init takes an item provider");
    view.Init(itemCount, [held = lua::Hold(std::move(provider))](
                             RecyclingScrollView& v, int index) { return held(&v, index); });
}
// The one-argument form passes false for resetPosition; a script that wants the position reset has
// to use the two-argument form.
void SetItemCount(RecyclingScrollView& view, int count) {
    view.SetItemCount(count, false);
}
void SetItemCountAndReset(RecyclingScrollView& view, int count, bool resetPosition) {
    view.SetItemCount(count, resetPosition);
}
// Without an offset the panel is moved with offset 0. The binding takes a function's address,
// which carries no default arguments, so each form a script may call has its own wrapper.
void MoveTo(RecyclingScrollView& view, int index) {
    view.MovePanelToItemIndex(index, 0);
}
void MoveToWithOffset(RecyclingScrollView& view, int index, float offset) {
    view.MovePanelToItemIndex(index, offset);
}
// Argument order matters here: seconds comes before offset, both are floats, and swapping them
// would still compile. This form fixes the offset at 0.
void ScrollTo(RecyclingScrollView& view, int index, float seconds) {
    view.ScrollToItemIndex(index, seconds, 0);
}
void ScrollToWithOffset(RecyclingScrollView& view, int index, float seconds, float offset) {
    view.ScrollToItemIndex(index, seconds, offset);
}
// Names no template and leaves the choice to the view; NewNamedItem is the form for views with
// more than one template.
GameObject* NewFirstItem(RecyclingScrollView& view) {
    return view.NewItem();
}
GameObject* NewNamedItem(RecyclingScrollView& view, std::string templateName) {
    return view.NewItem(templateName);
}
// This and the getters below take the view as const, so reading a property from a script cannot go
// through a changing method of the view.
int ItemCountOf(const RecyclingScrollView& view) {
    return view.itemCount();
}
int ShownCountOf(const RecyclingScrollView& view) {
    return view.shownItemCount();
}
int CreatedCountOf(const RecyclingScrollView& view) {
    return view.createdItemCount();
}
float ScrollPositionOf(const RecyclingScrollView& view) {
    return view.scrollPosition();
}
// Paired with ScrollPositionOf under one property name. It is the only property of the view
// registered with a setter; the others registered through Property have a getter alone.
void SetScrollPositionOf(RecyclingScrollView& view, float position) {
    view.SetScrollPosition(position);
}
float ContentLengthOf(const RecyclingScrollView& view) {
    return view.contentLength();
}
bool InitializedOf(const RecyclingScrollView& view) {
    return view.initialized();
}
// Hands out the view's own pointer, not a copy, so a script that got hold of an item can call the
// view it belongs to.
RecyclingScrollView* ViewOf(const ScrollViewItem& item) {
    return item.view();
}
engine::Color EvaluateGradient(const GradientEffect& gradient, float t) {
    return gradient.Evaluate(t);
}

}  // namespace

// Registers the enums first, then the classes, with RecyclingScrollView ahead of the three views
// that name it as their base. The names in quotes are what scripts use, so renaming one breaks
// scripts although the C++ still compiles.
BRIVOK_LUA_BINDINGS(UiPackages) {
    registry.Enum<GradientEffect::Direction>(
        "Engine", "GradientDirection",
        {{"Vertical", GradientEffect::Direction::Vertical},
         {"Horizontal", GradientEffect::Direction::Horizontal}});
    registry.Enum<GradientEffect::Blend>("Engine", "GradientBlend",
                                         {{"Multiply", GradientEffect::Blend::Multiply},
                                          {"Override", GradientEffect::Blend::Override}});
    // SetColors takes exactly two colors, while the colors field exposes the whole member.
    // Evaluate goes through the free function above, with t as its one script argument.
    registry.Class<GradientEffect, engine::Component>("Engine", "GradientEffect")
        .Field<&GradientEffect::direction>("direction")
        .Field<&GradientEffect::blend>("blend")
        .Field<&GradientEffect::colors>("colors")
        .Method<&GradientEffect::SetColors>("SetColors", {"first", "second"})
        .Method<&EvaluateGradient>("Evaluate", {"t"});

    // The item's data is bound as fields, straight to the members. The view is bound as a property
    // without a setter, so scripts cannot assign an item to another view through it.
    registry.Class<ScrollViewItem, engine::Component>("ScrollView", "ScrollViewItem")
        .Field<&ScrollViewItem::itemIndex>("itemIndex")
        .Field<&ScrollViewItem::row>("row")
        .Field<&ScrollViewItem::column>("column")
        .Field<&ScrollViewItem::templateName>("templateName")
        .Field<&ScrollViewItem::userIntData>("userIntData")
        .Field<&ScrollViewItem::userStringData>("userStringData")
        .Property<&ViewOf>("view");

    // Four names are registered twice with different argument counts: SetItemCount,
    // MovePanelToItemIndex, ScrollToItemIndex and NewItem. SetItemCount(5) fits the first wrapper
    // and SetItemCount(5, true) the second. A further form under one of these names should keep
    // its argument count distinct.
    registry.Class<RecyclingScrollView, engine::Component>("ScrollView", "RecyclingScrollView")
        .Method<&Init>("Init", {"itemCount", "itemProvider"})
        .Method<&SetItemCount>("SetItemCount", {"itemCount"})
        .Method<&SetItemCountAndReset>("SetItemCount", {"itemCount", "resetPosition"})
        .Method<&RecyclingScrollView::RefreshAllShownItems>("RefreshAllShownItems")
        .Method<&RecyclingScrollView::RefreshItemByIndex>("RefreshItemByIndex", {"index"})
        .Method<&MoveTo>("MovePanelToItemIndex", {"index"})
        .Method<&MoveToWithOffset>("MovePanelToItemIndex", {"index", "offset"})
        .Method<&ScrollTo>("ScrollToItemIndex", {"index", "seconds"})
        .Method<&ScrollToWithOffset>("ScrollToItemIndex", {"index", "seconds", "offset"})
        .Method<&NewFirstItem>("NewItem")
        .Method<&NewNamedItem>("NewItem", {"templateName"})
        .Method<&RecyclingScrollView::GetShownItemByIndex>("GetShownItemByIndex", {"index"})
        .Property<&ItemCountOf>("itemCount")
        .Property<&ShownCountOf>("shownItemCount")
        .Property<&CreatedCountOf>("createdItemCount")
        .Property<&ScrollPositionOf, &SetScrollPositionOf>("scrollPosition")
        .Property<&ContentLengthOf>("contentLength")
        .Property<&InitializedOf>("initialized")
        .Field<&RecyclingScrollView::itemTemplates>("itemTemplates")
        .Field<&RecyclingScrollView::snapToItems>("snapToItems")
        .Field<&RecyclingScrollView::snapSeconds>("snapSeconds")
        .Field<&RecyclingScrollView::snapSpeed>("snapSpeed");

    // Only the fields a list adds are named here; Init, NewItem and the rest are registered on the
    // base class.
    registry.Class<ListView, RecyclingScrollView>("ScrollView", "ListView")
        .Field<&ListView::spacing>("spacing")
        .Field<&ListView::defaultItemSize>("defaultItemSize");
    registry.Class<GridView, RecyclingScrollView>("ScrollView", "GridView")
        .Field<&GridView::columnCount>("columnCount")
        .Field<&GridView::cellSize>("cellSize")
        .Field<&GridView::spacing>("spacing");
    // Has defaultItemSize where GridView has cellSize, so a script written for one grid cannot set
    // the other's size by the same name.
    registry.Class<StaggeredGridView, RecyclingScrollView>("ScrollView", "StaggeredGridView")
        .Field<&StaggeredGridView::columnCount>("columnCount")
        .Field<&StaggeredGridView::spacing>("spacing")
        .Field<&StaggeredGridView::defaultItemSize>("defaultItemSize");
}
