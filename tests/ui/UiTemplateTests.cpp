// Content authors place the screen and UI components in object templates by their class names,
// with their authored fields and references.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "ui/ScreenAdapter.h"
#include "ui/UIStateUtils.h"
#include "ui/UiComponents.h"

namespace {

using engine::GameObject;

// The adapter's instance and its safeUI list are static and outlive a test, so the fixture resets
// them on both sides. Without that, the size check below could count panels left by another test.
class UiTemplateTest : public testing_support::EngineTest {
protected:
    UiTemplateTest() { Brivok::ScreenAdapter::ResetState(); }
    ~UiTemplateTest() override { Brivok::ScreenAdapter::ResetState(); }
};

TEST_F(UiTemplateTest, AMaskAPanelAndAScrollingGridComeFromATemplate) {
    // Registration comes before the read, because the template names ScreenAdapter, SafeAreaRect
    // and UIList only by their class names.
    Brivok::RegisterUiComponents();
    // This lookup finds no asset at all. That is enough here, since every reference in the
    // template is a path to an object inside the same template.
    engine::AssetLookup none = [](std::string_view, std::string_view,
                                  const std::function<bool(const engine::Object*)>&) {
        return static_cast<engine::Object*>(nullptr);
    };
    engine::Scene holder("templates", false, true);
    // Reference paths start below the root: "Mask/top" is the child top of Mask, with no "Lobby/"
    // in front. Enum fields are written as numbers, so movementType 2 has to arrive as Clamped and
    // constraint 1 as FixedColumnCount.
    GameObject* original = engine::ReadObjectTemplate(R"({"name": "Lobby", "rectTransform": {},
        "components": [{"type": "Canvas"}],
        "children": [
          {"name": "Mask", "rectTransform": {},
           "components": [{"type": "ScreenAdapter", "fields": {
               "top": {"object": "Mask/top"}, "bottom": {"object": "Mask/bottom"},
               "left": {"object": "Mask/left"}, "right": {"object": "Mask/right"}}}],
           "children": [{"name": "top", "rectTransform": {}}, {"name": "bottom", "rectTransform": {}},
                        {"name": "left", "rectTransform": {}}, {"name": "right", "rectTransform": {}}]},
          {"name": "Panel", "rectTransform": {},
           "components": [{"type": "SafeAreaRect", "fields": {"order": 2, "m_clipUnsafe": true}},
                          {"type": "UIList", "fields": {"list": [{"object": "Panel/List"}]}}],
           "children": [{"name": "List", "rectTransform": {},
                         "components": [{"type": "ScrollRect", "fields": {
                             "content": {"object": "Panel/List/Grid"}, "movementType": 2}}],
                         "children": [{"name": "Grid", "rectTransform": {},
                                       "components": [{"type": "GridLayoutGroup", "fields": {
                                           "cellSize": [50, 60], "constraint": 1,
                                           "constraintCount": 4}}]}]}]}]})",
                                                      holder, "lobby.prefab", none);
    ASSERT_NE(original, nullptr);
    // The checks from here on look at the copy, not at the object that was read.
    GameObject* lobby = engine::Instantiate(original);

    auto* mask = Brivok::ScreenAdapter::instance.get();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->left->gameObject()->name(), "left");
    EXPECT_EQ(mask->left->gameObject()->parent(), mask->gameObject());  // the clone's own bar
    // The template holds one SafeAreaRect, so a size of 1 also shows that the original and its
    // clone have not both entered the list.
    ASSERT_EQ(Brivok::ScreenAdapter::safeUI.size(), 1u);
    EXPECT_EQ(Brivok::ScreenAdapter::safeUI[0]->order, 2);
    EXPECT_TRUE(Brivok::ScreenAdapter::safeUI[0]->ClipUnSafeArea());

    GameObject* list = lobby->transform()->Find("Panel/List")->gameObject();
    // This compares transforms by pointer, not by name, so a list entry that still pointed into
    // the original would fail.
    EXPECT_EQ(
        lobby->transform()->Find("Panel")->gameObject()->GetComponent<Brivok::UIList>()->GetItem(0),
        list->transform());
    auto* scroll = list->GetComponent<engine::ScrollRect>();
    EXPECT_EQ(scroll->movementType, engine::ScrollRect::MovementType::Clamped);
    EXPECT_EQ(scroll->content->gameObject()->name(), "Grid");
    auto* grid = scroll->content->gameObject()->GetComponent<engine::GridLayoutGroup>();
    EXPECT_EQ(grid->cellSize, engine::Vector2(50, 60));
    EXPECT_EQ(grid->constraint, engine::GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->constraintCount, 4);
}

}  // namespace
