// UI: canvases laid over the screen, the scaler, ray casts and pointer events, controls.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// Fixes the screen at 1000 x 2000 pixels and adds the event system through which the tests raycast
// and send pointer input. The sizes and positions in the tests are worked out for that resolution,
// so changing it shifts the scale factors and hit points they expect.
class UiTest : public testing_support::EngineTest {
protected:
    UiTest() {
        engine::Screen::SetResolution(1000, 2000);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // Makes a root canvas. The tests rely on a higher `order` lying in front when rays are cast.
    engine::Canvas* MakeCanvas(const char* name, int order = 0) {
        GameObject* object = GameObject::CreateUI(name);
        auto* canvas = object->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(order);
        return canvas;
    }

    // A element of `size` centred at `centre` (screen pixels), under `parent`.
    template <class T = engine::Text>
    T* Element(GameObject* parent, const char* name, Vector2 centre, Vector2 size) {
        GameObject* object = testing_support::PlaceUI(parent, name, centre, size);
        // A control or a handler draws nothing itself, so it gets a Text first as the graphic a
        // ray can hit. The Text goes on before T, so T finds it already there. A T that is itself
        // a Graphic needs no second one.
        if constexpr (!std::is_base_of_v<engine::Graphic, T>) object->AddComponent<engine::Text>();
        return object->AddComponent<T>();
    }

    engine::EventSystem* events = nullptr;
};

TEST_F(UiTest, ARootCanvasCoversTheScreenAndItsElementsLieInScreenPixels) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* text = Element(canvas->gameObject(), "label", {100, 200}, {50, 20});
    // Corner 0 is the lower left and corner 2 the one diagonally across. Around the centre (100,
    // 200) a 50 x 20 element starts at 100 - 25 = 75 and 200 - 10 = 190, and ends at x = 125.
    const auto corners = static_cast<RectTransform*>(text->transform())->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 75, 1e-3);
    EXPECT_NEAR(corners[0].y, 190, 1e-3);
    EXPECT_NEAR(corners[2].x, 125, 1e-3);

    auto* scaler = canvas->gameObject()->AddComponent<engine::CanvasScaler>();
    // Both directions give the same factor, 1000 / 500 and 2000 / 1000, so the width/height match
    // has no influence here. The left edge moves from 75 to 75 * 2 = 150.
    scaler->referenceResolution = {500, 1000};
    scaler->Apply();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    const auto scaled = static_cast<RectTransform*>(text->transform())->GetWorldCorners();
    EXPECT_NEAR(scaled[0].x, 150, 1e-3) << "UI units are now two pixels";
}

TEST_F(UiTest, TheScalerBlendsWidthAndHeightInLogSpace) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->gameObject()->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {2000, 1000};  // width says 0.5, height says 2
    // Halfway between the logarithms of 0.5 and 2, which are -1 and 1 in base 2, lies 0, so the
    // factor is 2^0 = 1. A plain average would give 1.25.
    scaler->matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(scaler->ComputeScaleFactor(), 1.0f, 1e-5);
    scaler->matchWidthOrHeight = 1.0f;
    EXPECT_NEAR(scaler->ComputeScaleFactor(), 2.0f, 1e-5);
    // In this mode the factor is taken as set, and the reference resolution and match from above
    // no longer count.
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 3.0f;
    EXPECT_FLOAT_EQ(scaler->ComputeScaleFactor(), 3.0f);
}

TEST_F(UiTest, RaycastsReturnTheTopMostFirst) {
    engine::Canvas* low = MakeCanvas("Low", 0);
    engine::Canvas* high = MakeCanvas("High", 5);
    // Both elements share a canvas, so their order as siblings decides: the later one lies over
    // the earlier one and is expected first.
    Element(low->gameObject(), "back", {100, 100}, {100, 100});
    Element(low->gameObject(), "front", {100, 100}, {50, 50});
    Element(high->gameObject(), "popup", {100, 100}, {20, 20});
    // This element and "blocked" cover the point on the higher canvas and would come up as hits,
    // if not for the flag on the graphic itself and the one on its CanvasGroup.
    auto* hidden = Element(high->gameObject(), "hidden", {100, 100}, {100, 100});
    hidden->raycastTarget = false;
    auto* blocked = Element(high->gameObject(), "blocked", {100, 100}, {100, 100});
    blocked->gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;

    std::vector<std::string> names;
    for (const auto& hit : events->RaycastAll({100, 100}))
        names.push_back(hit.gameObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"popup", "front", "back"}));
    // The largest elements reach only from 50 to 150 in both directions.
    EXPECT_TRUE(events->RaycastAll({300, 300}).empty());
}

// Writes each pointer event it receives as "object.event" into a list shared by the test, so that
// the order can be compared across objects. `log` has no default and must be set before the first
// event, because Record dereferences it.
struct PointerLog : engine::Component,
                    engine::IPointerDownHandler,
                    engine::IPointerUpHandler,
                    engine::IPointerClickHandler,
                    engine::IPointerEnterHandler,
                    engine::IPointerExitHandler,
                    engine::IBeginDragHandler,
                    engine::IDragHandler,
                    engine::IEndDragHandler {
    std::vector<std::string>* log;
    void Record(const char* what) { log->push_back(gameObject()->name() + "." + what); }
    void OnPointerDown(engine::PointerEventData&) override { Record("down"); }
    void OnPointerUp(engine::PointerEventData&) override { Record("up"); }
    void OnPointerClick(engine::PointerEventData&) override { Record("click"); }
    void OnPointerEnter(engine::PointerEventData&) override { Record("enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Record("exit"); }
    void OnBeginDrag(engine::PointerEventData&) override { Record("beginDrag"); }
    void OnDrag(engine::PointerEventData&) override { Record("drag"); }
    void OnEndDrag(engine::PointerEventData&) override { Record("endDrag"); }
};

TEST_F(UiTest, PointerEventsBubbleFromTheHitObjectToTheFirstHandler) {
    std::vector<std::string> log;
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* panel = Element<PointerLog>(canvas->gameObject(), "panel", {100, 100}, {200, 200});
    panel->log = &log;
    // The icon has only a Text and no handler. It lies over the panel, so the ray hits it first
    // and the events must climb to its parent.
    auto* icon = Element(panel->gameObject(), "icon", {0, 0}, {10, 10});
    auto* iconRect = static_cast<RectTransform*>(icon->transform());
    // Anchoring to the middle of the parent with no offset puts the icon at the panel's centre,
    // (100, 100), where the tap lands.
    iconRect->SetAnchorMin({0.5f, 0.5f});
    iconRect->SetAnchorMax({0.5f, 0.5f});
    iconRect->SetAnchoredPosition({0, 0});

    events->Tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"panel.enter", "panel.down", "panel.up", "panel.click",
                                             "panel.exit"}));
    EXPECT_FALSE(events->IsPointerOverGameObject()) << "a lifted finger hovers nothing";
}

TEST_F(UiTest, ADragPastTheThresholdIsNoClick) {
    std::vector<std::string> log;
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* panel = Element<PointerLog>(canvas->gameObject(), "panel", {100, 100}, {200, 200});
    panel->log = &log;
    events->PointerDown({100, 100});
    // Five pixels from the press stay under the threshold and log nothing. At 130 the threshold is
    // passed, which logs beginDrag and the first drag together, and 140 adds the second drag.
    events->PointerMove({105, 100});
    events->PointerMove({130, 100});
    events->PointerMove({140, 100});
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    // The release is still over the panel, so only the drag stands in the way of a click. The up
    // event comes before endDrag.
    events->PointerUp({140, 100});
    EXPECT_EQ(
        log, (std::vector<std::string>{"panel.enter", "panel.down", "panel.beginDrag", "panel.drag",
                                       "panel.drag", "panel.up", "panel.endDrag", "panel.exit"}));
}

TEST_F(UiTest, ReleasingOverAnotherObjectIsNoClick) {
    std::vector<std::string> log;
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* a = Element<PointerLog>(canvas->gameObject(), "a", {100, 100}, {50, 50});
    auto* b = Element<PointerLog>(canvas->gameObject(), "b", {300, 100}, {50, 50});
    a->log = b->log = &log;
    // Pointer -1 acts as the mouse. The elements span x from 75 to 125 and from 275 to 325, so the
    // release lies over b alone, yet the up event goes to a, which took the press.
    events->PointerDown({100, 100}, -1);
    events->PointerUp({300, 100}, -1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.down", "a.up", "a.exit", "b.enter"}))
        << "a mouse keeps hovering after the release";
}

TEST_F(UiTest, ButtonsClickOnlyWhenInteractable) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* button = Element<engine::Button>(canvas->gameObject(), "ok", {100, 100}, {80, 40});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    events->Tap({100, 100});
    button->SetInteractable(false);
    events->Tap({100, 100});
    // The button is switched on again so that the group on the canvas above it is the only thing
    // that can stop the third tap.
    button->SetInteractable(true);
    canvas->gameObject()->AddComponent<engine::CanvasGroup>()->interactable = false;
    events->Tap({100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TogglesFlipAndSlidersKeepTheirValueInRange) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* toggle = Element<engine::Toggle>(canvas->gameObject(), "t", {100, 100}, {40, 40});
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    events->Tap({100, 100});
    events->Tap({100, 100});
    // The toggle starts off, so the first tap reports true and the second false.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    auto* slider = Element<engine::Slider>(canvas->gameObject(), "s", {500, 500}, {200, 20});
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetValue(1.5f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    slider->SetValue(-2.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    // The value is already 0 from the call before, so this call reports no change and adds nothing
    // to `values`.
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 0.0f) << "no number keeps the minimum";
    // The slider is 200 wide around x = 500 and so begins at 400: (450 - 400) / 200 = 0.25. The
    // press alone sets the value, without any drag.
    events->PointerDown({450, 500});  // a quarter of the way along
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    events->PointerUp({450, 500});
    slider->SetMaxValue(10.0f);
    // The value is still 0.25 here. Rounding it to a whole number gives 0 and reports a change,
    // which is the second 0.0 in the list below. Raising the maximum before that reported nothing.
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f, 0.25f, 0.0f, 3.0f}));
}

TEST_F(UiTest, UiElementsComeFromTemplatesWithTheirFieldsAndTakeInput) {
    engine::Texture2D* texture = engine::Texture2D::Create(64, 32);
    engine::Sprite* sprite = engine::Sprite::Create(texture, {0, 0, 40, 20}, {0.5f, 0.5f}, 50);
    sprite->SetName("ok");
    // Stands in for the asset store: it knows one name, and hands the sprite out only if the
    // reader's `accepts` check agrees to it. Anything else resolves to null.
    engine::AssetLookup lookup =
        [&](std::string_view, std::string_view asset,
            const std::function<bool(const engine::Object*)>& accepts) -> engine::Object* {
        return asset == "ok" && accepts(sprite) ? sprite : nullptr;
    };
    engine::Scene holder("templates", false, true);
    // The reference resolution equals the screen, so the factor is 1 and the button's anchored
    // position, counted from the lower left corner, is also its screen position. The original
    // stays in `holder`, and the test works on the copy made by Instantiate.
    GameObject* original = engine::ReadObjectTemplate(R"({"name": "Dialog",
        "rectTransform": {},
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 3}},
                       {"type": "CanvasScaler", "fields": {"referenceResolution": [1000, 2000]}}],
        "children": [{"name": "Ok", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                                      "anchoredPosition": [100, 100]},
                      "components": [{"type": "Image", "fields": {"sprite": {"asset": "ok"},
                                                                  "color": [1, 0, 0]}},
                                     {"type": "Button", "fields": {"interactable": true}}]}]})",
                                                      holder, "dialog.prefab", lookup);
    GameObject* dialog = engine::Instantiate(original);
    auto* image = dialog->transform()->Find("Ok")->gameObject()->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite.get(), sprite);
    // The template gives three colour numbers, and alpha is filled in as 1.
    EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
    image->SetNativeSize();
    // The sprite measures 40 x 20 pixels at 50 pixels per unit, and the canvas counts 100 per
    // unit, so each side doubles.
    EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{80, 40})) << "50 pixels per unit";
    EXPECT_EQ(dialog->GetComponent<engine::Canvas>()->sortingOrder(), 3);

    int clicks = 0;
    image->GetComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    events->Tap({100, 100});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
