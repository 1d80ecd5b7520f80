// Scroll views and scroll bars driven by drags, grid layout and size fitting, toggle groups,
// text entry, and the per-canvas ray caster.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ToggleGroup.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// The cast is unchecked, so the object must have a RectTransform, as those made by CreateUI do;
// with another transform the behaviour would be undefined.
RectTransform* RectOf(GameObject* object) {
    return static_cast<RectTransform*>(object->transform());
}

// The tests place controls by screen pixels, feed them pointer input through `events`, and let
// frames pass with Step before they read sizes and positions that layout or scrolling has to
// produce. Here `canvas` is the game object, not the component, because it serves as the parent of
// what the tests place.
class ControlsTest : public testing_support::EngineTest {
protected:
    ControlsTest() {
        // The expected positions are in pixels of this screen; (500, 1000) is its middle.
        engine::Screen::SetResolution(1000, 2000);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    engine::EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
};

// --- scroll views ------------------------------------------------------------------------------

class ScrollTest : public ControlsTest {
protected:
    // The view covers x 300 to 700 and y 800 to 1200. The list is 1200 - 400 = 800 taller than the
    // view, and that 800 is the whole scroll range behind the numbers in the tests.
    ScrollTest() {
        // A 400 x 400 view at (500, 1000) over a 400 x 1200 list, top edges together.
        GameObject* viewObject = testing_support::PlaceUI(canvas, "view", {500, 1000}, {400, 400});
        viewObject->AddComponent<engine::Image>();  // takes the pointer
        scroll = viewObject->AddComponent<engine::ScrollRect>();
        GameObject* contentObject = GameObject::CreateUI("content");
        content = RectOf(contentObject);
        content->SetParent(viewObject->transform(), false);
        // Anchored along the view's top edge with the pivot at its own top, the list has an
        // anchoredPosition.y that tells how far it has been pushed up: 0 at the top, 800 at the
        // bottom.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        // Between stretched anchors a width of 0 means as wide as the view; the height is the
        // list's own.
        content->SetSizeDelta({0, 1200});
        content->SetAnchoredPosition({0, 0});
        scroll->content = content;
        scroll->horizontal = false;
        // Without inertia the content stays where the drag leaves it, so positions can be compared
        // exactly. The fling test turns it on again.
        scroll->inertia = false;
        Step();
    }
    // A finger dragging from `from` by `by` in `steps` moves, one frame each.
    void Drag(Vector2 from, Vector2 by, int steps = 4, bool release = true) {
        // The press comes first and without a frame of its own; the moves that follow are measured
        // from it.
        events->PointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            // The fraction i / steps reaches 1 in the last round, so the finger ends exactly at
            // from + by, where it is also lifted.
            events->PointerMove(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        // With `release` false the pointer stays down, and the caller has to send the PointerUp.
        if (release) events->PointerUp(from + by);
    }
    engine::ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollTest, ADragMovesTheContentWithTheFinger) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
    std::vector<Vector2> positions;
    scroll->onValueChanged.AddListener([&](Vector2 p) { positions.push_back(p); });
    Drag({500, 1000}, {30, 300});  // up: the list scrolls down; sideways is locked
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
    // 300 of the 800 hidden units have passed: 1 - 0.375 = 0.625, where 1 is the top and 0 the
    // bottom.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 300.0f / 800, 1e-5);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions.back().y, 1 - 300.0f / 800, 1e-5);
}

TEST_F(ScrollTest, AClampedViewStopsTheContentAtItsEdges) {
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    Drag({500, 1000}, {0, -200});  // down at the top: nothing to show above
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    // 1100 upwards is more than the 800 there is to scroll, so only the clamp can explain the
    // value below.
    Drag({500, 900}, {0, 1100});  // far past the bottom
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 800);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollTest, AnElasticViewOvershootsWhileDraggedAndSpringsBack) {
    // The finger stays down so that the overshoot can be read before the spring acts. The movement
    // type is left at its default, which the overshoot shows to be elastic.
    Drag({500, 1000}, {0, -200}, 4, false);
    const float overshoot = content->anchoredPosition().y;
    EXPECT_LT(overshoot, 0);
    EXPECT_GT(overshoot, -200);  // follows the finger less past the edge
    // Lifted where the drag ended, so the release adds no movement of its own.
    events->PointerUp({500, 800});
    // The spring works although inertia is off in this fixture.
    Step(30);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollTest, AfterAFlingTheContentGlidesOnAndSlowsDown) {
    scroll->inertia = true;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    // Four moves of 50 pixels, one a frame, give the content its speed. Drag runs no frame after
    // the release, so the Step below is the first one of free gliding.
    Drag({500, 800}, {0, 200}, 4);
    const float released = content->anchoredPosition().y;
    EXPECT_GT(scroll->velocity().y, 0);
    Step();
    const float afterOne = content->anchoredPosition().y;
    EXPECT_GT(afterOne, released);
    Step(600);
    // Near zero this comparison leaves practically no tolerance, so the velocity has to be set to
    // 0 in the end; one that only kept shrinking could fail.
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);  // stopped, by friction or the edge
    EXPECT_LE(content->anchoredPosition().y, 800);
}

TEST_F(ScrollTest, AScrollBarFollowsTheContentAndScrollsIt) {
    GameObject* barObject = testing_support::PlaceUI(canvas, "bar", {750, 1000}, {20, 400});
    barObject->AddComponent<engine::Image>();
    auto* bar = barObject->AddComponent<engine::Scrollbar>();
    // Puts value 1 at the top, in line with the view's normalized position.
    bar->direction = engine::Scrollbar::Direction::BottomToTop;
    scroll->verticalScrollbar = bar;
    // The bar was assigned after the view had been enabled, hence the switch off and on.
    scroll->SetEnabled(false);
    scroll->SetEnabled(true);  // links the bar
    Step();
    // The handle's size is the visible share of the list, one third.
    EXPECT_NEAR(bar->size(), 400.0f / 1200, 1e-5);
    EXPECT_FLOAT_EQ(bar->value(), 1);

    bar->SetValue(0.5f);
    // Half of the 800 range. The bar moves the content at once, without a step in between.
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3);
    // A press on the bar's bottom end scrolls to the bottom.
    events->PointerDown({750, 801});
    // 801 is one pixel above the bar's lower end, yet the value is 0 and not the 1/400 = 0.0025
    // that a plain share of its height would give.
    EXPECT_NEAR(bar->value(), 0, 1e-5);
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3);
    events->PointerUp({750, 801});

    // Now the other way round: the view is moved, and the bar is read after a frame.
    scroll->SetVerticalNormalizedPosition(0.25f);
    Step();
    EXPECT_NEAR(bar->value(), 0.25f, 1e-5);
}

// --- layout ------------------------------------------------------------------------------------

TEST_F(ControlsTest, AGridLaysItsChildrenOutInRowsFromItsCorner) {
    GameObject* gridObject = testing_support::PlaceUI(canvas, "grid", {500, 1000}, {330, 500});
    auto* grid = gridObject->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    // 5 at each side and 10 above and below, which leaves 320 of the width of 330.
    grid->padding = {5, 5, 10, 10};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) {
        GameObject* cell = GameObject::CreateUI("cell" + std::to_string(i));
        cell->transform()->SetParent(gridObject->transform(), false);
        cells.push_back(RectOf(cell));
    }
    GameObject* ignored = GameObject::CreateUI("ignored");
    ignored->transform()->SetParent(gridObject->transform(), false);
    // Keeps this child out of the grid: it takes no cell, and its size stays as it was.
    ignored->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    Step();

    // 320 pixels inside the padding take three 100-wide cells with 10 between.
    auto topLeft = [](RectTransform* r) {
        // Corner 1 is the upper left one.
        const auto c = r->GetWorldCorners();
        return Vector2(c[1].x, c[1].y);
    };
    // Half the width, 165, to the left of the centre plus padding 5, and half the height, 250,
    // above it less padding 10: (340, 1240).
    const Vector2 origin{500 - 165 + 5, 1000 + 250 - 10};
    EXPECT_EQ(topLeft(cells[0]), origin);
    // Two cells on: 2 × (100 + 10) = 220. The fourth cell opens the next row, 50 + 20 = 70 lower.
    EXPECT_EQ(topLeft(cells[2]), origin + Vector2(220, 0));
    EXPECT_EQ(topLeft(cells[3]), origin + Vector2(0, -70));
    EXPECT_EQ(cells[4]->sizeDelta(), Vector2(100, 50));
    EXPECT_EQ(RectOf(ignored)->sizeDelta(), Vector2(100, 100));  // untouched

    // Columns first from the lower right.
    grid->startAxis = engine::GridLayoutGroup::Axis::Vertical;
    grid->startCorner = engine::GridLayoutGroup::Corner::LowerRight;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    // Two rows for five cells make three columns.
    grid->constraintCount = 2;
    // Lays out at once, so the new settings can be checked without a step.
    grid->LayoutNow();
    // Three columns, two rows: cell 0 at the lower right, cell 1 above it.
    EXPECT_EQ(topLeft(cells[0]), origin + Vector2(220, -70));
    EXPECT_EQ(topLeft(cells[1]), origin + Vector2(220, 0));
    // Cell 2 begins the next column to the left. The corner is that of the block of cells, which
    // itself still hangs from the grid's top.
    EXPECT_EQ(topLeft(cells[2]), origin + Vector2(110, -70));
}

TEST_F(ControlsTest, AFitterSizesAGridToItsRowsAndALabelToItsText) {
    GameObject* gridObject = testing_support::PlaceUI(canvas, "grid", {500, 1000}, {220, 10});
    auto* grid = gridObject->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {100, 40};
    grid->spacing = {20, 10};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    auto* fitter = gridObject->AddComponent<engine::ContentSizeFitter>();
    // Only the vertical fit is set, so the height of 10 given above is replaced and the width of
    // 220 stays.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i)
        GameObject::CreateUI("cell")->transform()->SetParent(gridObject->transform(), false);
    Step();
    // Five cells in two columns need three rows of 40 with two gaps of 10: 140.
    EXPECT_FLOAT_EQ(RectOf(gridObject)->rect().height, 3 * 40 + 2 * 10);
    EXPECT_FLOAT_EQ(RectOf(gridObject)->rect().width, 220);  // unconstrained

    GameObject* labelObject = testing_support::PlaceUI(canvas, "label", {500, 500}, {10, 10});
    auto* label = labelObject->AddComponent<engine::Text>();
    label->fontSize = 20;
    label->SetText("hello\nworld!");
    auto* labelFit = labelObject->AddComponent<engine::ContentSizeFitter>();
    labelFit->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    labelFit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    Step();
    // The longer line, "world!", has six characters of 10, and two lines of 20 make 40.
    EXPECT_EQ(RectOf(labelObject)->rect().size(), Vector2(60, 40));

    // A layout element's wish wins over the text.
    auto* element = labelObject->AddComponent<engine::LayoutElement>();
    element->preferredWidth = 150;
    element->minHeight = 5;
    // The minimum height counts only in this mode: 5 replaces the 40 the text would need.
    labelFit->verticalFit = engine::ContentSizeFitter::FitMode::MinSize;
    Step();
    EXPECT_EQ(RectOf(labelObject)->rect().size(), Vector2(150, 5));
}

// --- toggle groups -----------------------------------------------------------------------------

TEST_F(ControlsTest, AToggleGroupKeepsOneToggleOn) {
    auto* group = GameObject::Create("group")->AddComponent<engine::ToggleGroup>();
    std::vector<engine::Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        GameObject* object = testing_support::PlaceUI(
            canvas, "toggle", {200.0f + 200.0f * static_cast<float>(i), 500}, {100, 100});
        // The image gives the taps something to hit.
        object->AddComponent<engine::Image>();
        toggles.push_back(object->AddComponent<engine::Toggle>());
        // Membership is set through a static call with the toggle and the group; passing null
        // further down takes a toggle out again.
        engine::ToggleGroup::SetGroup(toggles.back(), group);
    }
    EXPECT_EQ(engine::ToggleGroup::GroupOf(toggles[1]), group);
    events->Tap({200, 500});
    // Turning on the second toggle has to turn off the first, since both belong to the group.
    events->Tap({400, 500});
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    // Tapping the one that is on leaves it on.
    events->Tap({400, 500});
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(group->ActiveToggles(), std::vector<engine::Toggle*>{toggles[1]});

    group->allowSwitchOff = true;
    // The same tap that left the toggle on a moment ago now turns it off, which empties the group.
    events->Tap({400, 500});
    EXPECT_FALSE(group->AnyTogglesOn());

    // A toggle that leaves the group is on its own again.
    engine::ToggleGroup::SetGroup(toggles[2], nullptr);
    toggles[2]->SetIsOn(true);
    // Switching on a member must not affect the toggle that has left, although both are now on.
    toggles[0]->SetIsOn(true);
    EXPECT_TRUE(toggles[2]->isOn());
    group->SetAllTogglesOff();
    EXPECT_FALSE(toggles[0]->isOn());
}

// --- text entry --------------------------------------------------------------------------------

TEST_F(ControlsTest, AnInputFieldTakesTypedTextWhileFocusedWithinItsRules) {
    GameObject* object = testing_support::PlaceUI(canvas, "input", {500, 500}, {300, 60});
    object->AddComponent<engine::Image>();
    auto* field = object->AddComponent<engine::InputField>();
    GameObject* labelObject = testing_support::PlaceUI(object, "text", {0, 0}, {300, 60});
    auto* label = labelObject->AddComponent<engine::Text>();
    auto* hint =
        testing_support::PlaceUI(object, "hint", {0, 0}, {300, 60})->AddComponent<engine::Text>();
    field->textComponent = label;
    field->placeholder = hint;
    // The sign counts as a character: "-12345" is exactly six.
    field->characterLimit = 6;
    field->contentType = engine::InputField::ContentType::IntegerNumber;
    std::vector<std::string> changes, ended, submitted;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    field->onSubmit.AddListener([&](const std::string& t) { submitted.push_back(t); });

    // Text that arrives before the field has focus is dropped.
    field->ProcessText("12");  // not focused
    EXPECT_EQ(field->text(), "");
    events->Tap({500, 500});
    ASSERT_TRUE(field->isFocused());
    // Characters are judged one at a time: the leading '-' passes, 'a' and '.' are skipped, and
    // after the 5 the field is full, so 6789 is lost.
    field->ProcessText("-1a2.3456789");
    EXPECT_EQ(field->text(), "-12345");  // letters and points refused, six at most
    EXPECT_EQ(label->text(), "-12345");
    EXPECT_FALSE(hint->enabled());
    // Each \b deletes one character from the end.
    field->ProcessText("\b\b");
    EXPECT_EQ(field->text(), "-123");
    // The 9 is added, then the newline submits, ends the edit and drops the focus. The 7 behind it
    // therefore meets an unfocused field and appears nowhere.
    field->ProcessText("9\n7");
    EXPECT_EQ(submitted, std::vector<std::string>{"-1239"});
    EXPECT_EQ(ended, std::vector<std::string>{"-1239"});
    EXPECT_FALSE(field->isFocused());

    field->contentType = engine::InputField::ContentType::Password;
    // With the limit at 0 the six characters set below still get in.
    field->characterLimit = 0;
    field->SetText("sésame");
    // One star for each character, not for each byte: é takes two bytes, so a count by bytes would
    // give seven.
    EXPECT_EQ(label->text(), "******");
    field->SetText("");
    EXPECT_TRUE(hint->enabled());
    // Text set from code is reported to onValueChanged too, even when it is empty.
    EXPECT_EQ(changes.back(), "");
}

TEST_F(ControlsTest, AGraphicRaycasterSeesOnlyItsOwnCanvas) {
    auto* raycaster = canvas->AddComponent<engine::GraphicRaycaster>();
    testing_support::PlaceUI(canvas, "mine", {100, 100}, {50, 50})->AddComponent<engine::Image>();
    GameObject* other = GameObject::CreateUI("Other");
    // The other canvas is sorted above, so its image covers "mine" at the tested point.
    other->AddComponent<engine::Canvas>()->SetSortingOrder(5);
    testing_support::PlaceUI(other, "theirs", {100, 100}, {50, 50})->AddComponent<engine::Image>();
    // The event system looks across both canvases and finds both images.
    EXPECT_EQ(events->RaycastAll({100, 100}).size(), 2u);
    const auto hits = raycaster->Raycast({100, 100});
    // The ray caster on the first canvas reports its own image although another lies over it, and
    // leaves the other out.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject->name(), "mine");
}

}  // namespace
