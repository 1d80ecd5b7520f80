// The recycling scroll views on the manual clock, driven by pointer drags and by scripts:
// only the items in view exist, items leaving the view come back for the indices entering
// it, and lists, grids and staggered grids place them where their layout says.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GradientEffect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "ui/ScrollViews.h"

namespace {

using Brivok::GridView;
using Brivok::ListView;
using Brivok::RecyclingScrollView;
using Brivok::ScrollViewItem;
using Brivok::StaggeredGridView;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// The cast is unchecked, so pass only objects made by CreateUI or PlaceUI, whose transform is a
// RectTransform.
RectTransform* RectOf(GameObject* object) {
    return static_cast<RectTransform*>(object->transform());
}

// Builds the screen, the event system and a bare ScrollRect. The recycling component is left to
// each test, because its class differs and its layout settings have to be in place before Init.
class ScrollViewTest : public testing_support::EngineTest {
protected:
    ScrollViewTest() {
        engine::Screen::SetResolution(1000, 2000);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // A 400 x 400 view centred at (500, 1000).
        viewObject = testing_support::PlaceUI(canvas, "view", {500, 1000}, {400, 400});
        viewObject->AddComponent<engine::Image>();  // takes the pointer
        scroll = viewObject->AddComponent<engine::ScrollRect>();
        GameObject* contentObject = GameObject::CreateUI("content");
        contentObject->transform()->SetParent(viewObject->transform(), false);
        scroll->content = RectOf(contentObject);
        // Vertical scrolling is the default here; the horizontal list test swaps the two axes
        // before it adds its view.
        scroll->horizontal = false;
        // Without inertia the content stops where the finger lets go, so a drag of 300 pixels can
        // be compared with a scroll position of exactly 300.
        scroll->inertia = false;
        scroll->movementType = engine::ScrollRect::MovementType::Clamped;
        // Rows are 50 high and Tall items 100; the expected indices and lengths below are worked
        // out from these sizes.
        row = testing_support::PlaceUI(canvas, "Row", {0, 0}, {400, 50});
        row->AddComponent<engine::Image>();
        tall = testing_support::PlaceUI(canvas, "Tall", {0, 0}, {400, 100});
    }

    // Adds the recycling component beside the ScrollRect and offers both templates. Row comes
    // first, which matters because NewItem without a name takes the first template.
    template <class View>
    View* MakeView() {
        auto* view = viewObject->AddComponent<View>();
        view->itemTemplates = {engine::Ref<GameObject>(row), engine::Ref<GameObject>(tall)};
        return view;
    }

    // A provider of rows that records the indices it is asked for; `heightOf` sizes them.
    RecyclingScrollView::ItemProvider Rows(std::function<float(int)> heightOf = nullptr) {
        // The provider captures the fixture by pointer and `heightOf` by value, so it may be
        // called only while the fixture lives. The index is recorded before the item is made.
        return [this, heightOf](RecyclingScrollView& view, int index) {
            asked.push_back(index);
            GameObject* item = view.NewItem("Row");
            // The height has to be set before the item is returned, as the view measures what it
            // gets back. The width of 400 is provisional: a staggered grid with two lanes replaces
            // it with 200.
            if (heightOf) RectOf(item)->SetSizeDelta({400, heightOf(index)});
            return item;
        };
    }

    // Probes the indices 0 to upTo - 1, including ones past the item count, and relies on null for
    // those not shown. The result is in ascending order, so it compares directly with Range.
    std::vector<int> Shown(const RecyclingScrollView& view, int upTo = 200) const {
        std::vector<int> shown;
        for (int i = 0; i < upTo; ++i) {
            if (view.GetShownItemByIndex(i)) shown.push_back(i);
        }
        return shown;
    }

    // Both ends are included: Range(6, 13) has eight entries. It is empty when `to` is below
    // `from`.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    }

    // `by` is the whole travel, not the travel per step. Each move is measured from the start: a
    // drag of 300 in four steps visits 75, 150, 225 and 300. The frame after each move lets the
    // view recycle at the positions in between, which affects how many items it creates.
    void Drag(Vector2 from, Vector2 by, int steps = 4) {
        events->PointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            events->PointerMove(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        // The finger lifts where the last move left it, so the release adds no travel. One more
        // frame follows for what happens on release, such as the start of a snap.
        events->PointerUp(from + by);
        Step();
    }

    engine::EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
    GameObject* viewObject = nullptr;
    engine::ScrollRect* scroll = nullptr;
    GameObject* row = nullptr;
    GameObject* tall = nullptr;
    // Indices in the order the provider was asked for them. Tests clear it before an action to see
    // that action's requests alone.
    std::vector<int> asked;
};

// The stages share one list, so each starts from the scroll position and the pool of items the one
// before it left.
TEST_F(ScrollViewTest, AListShowsOneScreenOfItemsAndReusesThemAsItScrolls) {
    auto* list = MakeView<ListView>();
    list->Init(100, Rows());
    Step();
    // 400 / 50 = 8 rows. Item 8 starts at exactly 400, and touching the edge does not count as
    // being in view.
    EXPECT_EQ(Shown(*list), Range(0, 7));
    EXPECT_EQ(list->createdItemCount(), 8);
    EXPECT_FLOAT_EQ(list->contentLength(), 5000);
    EXPECT_FALSE(row->activeSelf()) << "templates are kept out of sight";
    // The addresses of the first eight objects, kept to tell a reused item from a new one later.
    std::set<GameObject*> first;
    for (int i = 0; i < 8; ++i)
        first.insert(list->GetShownItemByIndex(i));

    // A finger drags the list up by 300 pixels: items 6 to 13 show, the six new ones are the
    // ones that left the top.
    asked.clear();
    Drag({500, 1000}, {0, 300});
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
    EXPECT_EQ(Shown(*list), Range(6, 13));
    // Items 6 and 7 never left the view, so the provider is not asked for them again.
    EXPECT_EQ(asked, Range(8, 13));
    // At 75 pixels, the first step of the drag, the view spans 75 to 475 and cuts items 1 and 9,
    // so nine rows are needed at once.
    EXPECT_EQ(list->createdItemCount(), 9) << "a ninth for the frames that show two part rows";
    EXPECT_EQ(first.count(list->GetShownItemByIndex(13)), 1u);
    // Item 9 starts at 9 * 50 = 450, and y is negative going down. The position is relative to the
    // content, so scrolling does not change it.
    EXPECT_EQ(RectOf(list->GetShownItemByIndex(9))->anchoredPosition(), (Vector2{0, -450}));
    EXPECT_EQ(list->GetShownItemByIndex(9)->GetComponent<ScrollViewItem>()->itemIndex, 9);
    // Shows that the set held real objects; with a null in it, the reuse check on item 13 could
    // pass for an item that is not shown.
    EXPECT_FALSE(first.count(nullptr));

    // Jumps and glides.
    list->MovePanelToItemIndex(50);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 2500);
    EXPECT_EQ(Shown(*list), Range(50, 57));
    list->MovePanelToItemIndex(99);
    // Item 99 starts at 4950, but the last position that still fills the view is 5000 - 400 =
    // 4600.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 4600) << "as far as the content reaches";
    // The third argument is taken off the target: 10 * 50 - 25 = 475, which leaves item 10 25
    // pixels below the top edge.
    list->ScrollToItemIndex(10, 0.5f, 25);
    // 0.3 of the 0.5 seconds. The checks only ask for a position between the two ends, so they do
    // not depend on the shape of the glide.
    Step(15, 0.02);
    const float halfway = list->scrollPosition();
    EXPECT_LT(halfway, 4600);
    EXPECT_GT(halfway, 475);
    Step(20, 0.02);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 475);
    // The view spans 475 to 875: item 9 (450–500) and item 17 (850–900) are both cut, which takes
    // the nine items already made.
    EXPECT_EQ(Shown(*list), Range(9, 17));
    EXPECT_EQ(list->createdItemCount(), 9);

    // Fewer items: the view comes back within the content and asks again.
    asked.clear();
    // Three rows are 150 pixels, less than the view, so the only position left is 0.
    list->SetItemCount(3);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    EXPECT_EQ(Shown(*list), Range(0, 2));
    EXPECT_EQ(asked, Range(0, 2));
    asked.clear();
    list->RefreshItemByIndex(1);
    list->RefreshItemByIndex(7);  // not shown: nothing
    EXPECT_EQ(asked, (std::vector<int>{1}));
    EXPECT_THROW(list->NewItem("Missing"), engine::ArgumentException);
    // A provider that changes the count under the view is refused.
    EXPECT_THROW(list->Init(5,
                            [](RecyclingScrollView& view, int) {
                                view.SetItemCount(1);
                                return view.NewItem();
                            }),
                 engine::InvalidOperationException);
}

TEST_F(ScrollViewTest, ASnappingListGlidesToTheNearestItemAfterADrag) {
    auto* list = MakeView<ListView>();
    list->snapToItems = true;
    list->snapSeconds = 0.2f;
    list->Init(100, Rows());
    Drag({500, 1000}, {0, 70});  // 70: nearer to item 1 (50) than to item 2 (100)
    // 0.4 seconds, twice the snap time, so the glide has ended.
    Step(20, 0.02);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 50);
    Drag({500, 1000}, {0, 30});  // 80: nearer to 100
    Step(20, 0.02);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 100);
    // A jump by the script does not snap.
    list->SetScrollPosition(130);
    // Snapping would have moved 130 on to 150, the nearest start, so the position shows that no
    // snap began.
    Step(20, 0.02);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 130);
}

TEST_F(ScrollViewTest, AListPlacesItemsByTheirOwnLengths) {
    auto* list = MakeView<ListView>();
    list->spacing = 10;
    list->padding.top = 20;
    list->Init(20, Rows([](int i) { return i % 2 ? 100.0f : 50.0f; }));
    // 20 + 50 + 10 + 100 + 10 + 50 + 10 + 100 + 10 + 50 … : index 5 starts at 420, past view.
    EXPECT_EQ(Shown(*list), Range(0, 4));
    EXPECT_EQ(RectOf(list->GetShownItemByIndex(3))->anchoredPosition(), (Vector2{0, -250}));
    EXPECT_FLOAT_EQ(RectOf(list->GetShownItemByIndex(3))->sizeDelta().y, 100);
    EXPECT_FLOAT_EQ(RectOf(list->GetShownItemByIndex(3))->sizeDelta().x, 400) << "stretched";
    // Measured: 0–6 (shown while the lengths were still guessed), the other 13 at the
    // template's 50, 19 gaps, the top padding.
    EXPECT_FLOAT_EQ(list->contentLength(), 20 + 500 + 13 * 50 + 19 * 10);
}

TEST_F(ScrollViewTest, AHorizontalListRunsLeftToRight) {
    // The list is given no direction of its own; the axes of the ScrollRect are set before the
    // list is added.
    scroll->horizontal = true;
    scroll->vertical = false;
    GameObject* card = testing_support::PlaceUI(canvas, "Card", {0, 0}, {120, 80});
    auto* list = viewObject->AddComponent<ListView>();
    list->itemTemplates = {engine::Ref<GameObject>(card)};
    list->spacing = 10;
    list->Init(20, [](RecyclingScrollView& view, int) { return view.NewItem(); });
    // 0–120, 130–250, 260–380, 390–510: four in a 400-pixel view.
    EXPECT_EQ(Shown(*list), Range(0, 3));
    EXPECT_FLOAT_EQ(list->contentLength(), 20 * 120 + 19 * 10);
    GameObject* third = list->GetShownItemByIndex(2);
    EXPECT_EQ(RectOf(third)->anchoredPosition(), (Vector2{260, 0}));
    EXPECT_FLOAT_EQ(RectOf(third)->sizeDelta().y, 400) << "stretched across the view";
    // A drag to the left scrolls on.
    Drag({500, 1000}, {-300, 0});
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
    // The view spans 300 to 700: item 2 (260–380) is cut on the left and item 5 (650–770) on the
    // right.
    EXPECT_EQ(Shown(*list), Range(2, 5));
    // The content moves against the scroll position, so scrolling on by 300 puts it at -300.
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().x, -300);
}

TEST_F(ScrollViewTest, AGridFillsLinesOfCellsAcrossTheView) {
    auto* grid = MakeView<GridView>();
    grid->columnCount = 4;
    grid->cellSize = {100, 100};
    grid->Init(30, Rows());
    EXPECT_EQ(Shown(*grid), Range(0, 15));
    // 30 items in lines of four need eight lines, the last with only two cells: 8 * 100.
    EXPECT_FLOAT_EQ(grid->contentLength(), 800);
    GameObject* cell = grid->GetShownItemByIndex(6);
    EXPECT_EQ(cell->GetComponent<ScrollViewItem>()->row, 1);
    EXPECT_EQ(cell->GetComponent<ScrollViewItem>()->column, 2);
    EXPECT_EQ(RectOf(cell)->anchoredPosition(), (Vector2{200, -100}));
    EXPECT_EQ(RectOf(cell)->sizeDelta(), (Vector2{100, 100}));
    Drag({500, 1000}, {0, 250});
    EXPECT_EQ(Shown(*grid), Range(8, 27)) << "lines 2 to 6";
    EXPECT_EQ(grid->createdItemCount(), 20) << "five lines at most were in view at once";
}

TEST_F(ScrollViewTest, AStaggeredGridPutsEachItemInTheShortestLane) {
    auto* staggered = MakeView<StaggeredGridView>();
    staggered->columnCount = 2;
    staggered->spacing = {0, 0};
    const float heights[] = {100, 50, 50, 100, 150, 50, 50, 50, 200, 50};
    // The lambda refers to `heights` by reference, so the array has to stay in scope for as long
    // as the view may ask for items.
    staggered->Init(10, Rows([&](int i) { return heights[i]; }));
    // Dereferences without a null check, so it may be used only for items in view. At position 0
    // that is all ten, as the last two start at 300.
    const auto at = [&](int i) {
        return RectOf(staggered->GetShownItemByIndex(i))->anchoredPosition();
    };
    // Lane 0: 0 (0–100), 3 (100–200), 5 (200–250), 7 (250–300), 8 (300–500)
    // Lane 1: 1 (0–50), 2 (50–100), 4 (100–250), 6 (250–300), 9 (300–350)
    EXPECT_EQ(at(0), (Vector2{0, 0}));
    EXPECT_EQ(at(2), (Vector2{200, -50}));
    // Both lanes end at 100 when item 3 is placed, and the tie goes to lane 0.
    EXPECT_EQ(at(3), (Vector2{0, -100}));
    EXPECT_EQ(at(4), (Vector2{200, -100}));
    EXPECT_EQ(at(9), (Vector2{200, -300}));
    // The lane is 400 / 2 = 200 wide, with no spacing to take off; only the height comes from the
    // provider.
    EXPECT_EQ(RectOf(staggered->GetShownItemByIndex(8))->sizeDelta(), (Vector2{200, 200}));
    EXPECT_FLOAT_EQ(staggered->contentLength(), 500);
    EXPECT_EQ(staggered->GetShownItemByIndex(8)->GetComponent<ScrollViewItem>()->column, 0);
    staggered->MovePanelToItemIndex(8);  // 300, as far as it goes: 100
    EXPECT_FLOAT_EQ(staggered->scrollPosition(), 100);
    // Items 0 and 2 end at exactly 100, the top edge of the view, and so are out.
    EXPECT_EQ(Shown(*staggered), Range(3, 9));

    // Snapping goes to the nearest start in either lane: 50 (item 2), then 100 (items 3, 4).
    staggered->snapToItems = true;
    // Position 100 is already the end of the content, so a drag of 70 needs a start from 0 to have
    // its full effect.
    staggered->SetScrollPosition(0);
    Drag({500, 1000}, {0, 70});
    Step(20, 0.02);
    EXPECT_FLOAT_EQ(staggered->scrollPosition(), 50);
    Drag({500, 1000}, {0, 30});
    Step(20, 0.02);
    EXPECT_FLOAT_EQ(staggered->scrollPosition(), 100);
}

TEST_F(ScrollViewTest, AScriptProvidesTheItemsAndARestartLeavesTheViewWithout) {
    // Held by pointer so that the test can destroy the runtime while the list lives on.
    auto runtime = std::make_unique<lua::Runtime>();
    runtime->InstallRegistered();
    auto* list = MakeView<ListView>();
    runtime->Globals().Assign("list", static_cast<engine::Component*>(list));
    runtime->DoString(
        "asked = {}\n"
        "list:Init(50, function(view, index)\n"
        "  asked[#asked + 1] = index\n"
        "  local item = view:NewItem(index % 5 == 0 and 'Tall' or 'Row')\n"
        "  item:GetComponent(Shell.ScrollView.ScrollViewItem).userIntData = index * 10\n"
        "  return item\n"
        "end)\n"
        "first = #asked");
    // Evaluates a Lua expression as a number and leaves the stack as it found it. lua_tonumber
    // gives 0 for a boolean, so conditions are passed as "… and 1 or 0". It must not be called
    // once the runtime is gone.
    auto number = [&](const std::string& expression) {
        const lua::Value value = runtime->DoString("return " + expression).at(0);
        value.Push(runtime->state());
        const double n = lua_tonumber(runtime->state(), -1);
        lua_pop(runtime->state(), 1);
        return n;
    };
    // 0 is tall (100), 1–4 rows (50), 5 tall: 0–100, 100–150, …, 300–350, 350–450.
    EXPECT_EQ(Shown(*list), Range(0, 5));
    EXPECT_EQ(number("list.shownItemCount"), 6);
    EXPECT_EQ(number("list:GetShownItemByIndex(5):GetComponent(Shell.ScrollView.ScrollViewItem)"
                     ".userIntData"),
              50);
    EXPECT_EQ(number("list:GetShownItemByIndex(5):GetComponent(Shell.ScrollView.ScrollViewItem)"
                     ".templateName == 'Tall' and 1 or 0"),
              1);
    runtime->DoString("list.scrollPosition = 200");
    // Item 3 starts at 200 and item 9 ends at 600, exactly the edges of the view, so items 2 and
    // 10 stay out.
    EXPECT_EQ(Shown(*list), Range(3, 9));
    // An error in the provider is raised in the call that asked for items.
    runtime->DoString(
        "bad = function(view, index) error('no item for ' .. index) end\n"
        "ok, message = pcall(function() list:Init(3, bad) end)");
    // pcall catches the error within the script, so DoString itself returns normally and the
    // outcome is read from the globals.
    EXPECT_EQ(number("ok and 1 or 0"), 0);
    EXPECT_EQ(number("string.find(message, 'no item for 0', 1, true) and 1 or 0"), 1);
    // The failed Init must not leave the list unusable: a new provider fills it with eight items
    // from the first template.
    runtime->DoString("list:Init(50, function(view, index) return view:NewItem() end)");
    EXPECT_EQ(Shown(*list), Range(0, 7));
    // The runtime goes: the view keeps its items and asks nothing of the old runtime.
    runtime.reset();
    list->MovePanelToItemIndex(30);
    // The old items left the view with the jump and no provider is there to replace them. The
    // position still follows from the known lengths: 30 * 50 = 1500.
    EXPECT_EQ(list->shownItemCount(), 0);
    EXPECT_EQ(list->scrollPosition(), 1500);
}

TEST_F(ScrollViewTest, AScriptSetsAGradientUp) {
    lua::Runtime runtime;
    runtime.InstallRegistered();
    runtime.Globals().Assign("box", row);
    const auto values = runtime.DoString(
        "local E = Shell.Engine\n"
        "local g = box:AddComponent(E.GradientEffect)\n"
        "g.direction = E.GradientDirection.Horizontal\n"
        "g.colors = {E.Color(1, 0, 0, 1), E.Color(0, 1, 0, 1), E.Color(0, 0, 1, 1)}\n"
        "local c = g:Evaluate(0.75)\n"
        "return c.g, c.b, #g.colors");
    auto number = [&](std::size_t i) {
        values.at(i).Push(runtime.state());
        const double n = lua_tonumber(runtime.state(), -1);
        lua_pop(runtime.state(), 1);
        return n;
    };
    // Three colours lie at 0, 0.5 and 1, so 0.75 is halfway from green to blue and gives 0.5 of
    // each.
    EXPECT_NEAR(number(0), 0.5, 1e-6);
    EXPECT_NEAR(number(1), 0.5, 1e-6);
    EXPECT_EQ(number(2), 3);
    // The component the script added is found from C++ as well, with the direction the script gave
    // it. The assertion stops the test before a null could be dereferenced.
    auto* gradient = row->GetComponent<engine::GradientEffect>();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->direction, engine::GradientEffect::Direction::Horizontal);
}

}  // namespace
