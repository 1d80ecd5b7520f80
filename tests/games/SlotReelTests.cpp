// Slot machine views: the generated layout (names, positions, sibling order), the cells'
// named parts, the reels' curve tables, and the single-reel kit's tall cells.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "games/GameComponents.h"
#include "games/SlotReels.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector3;

// The cast is unchecked, so pass only components of objects made with CreateUI, which have a
// RectTransform.
RectTransform* RectOf(engine::Component* c) {
    return static_cast<RectTransform*>(c->transform());
}

// Builds a generator with a reel template and a cell template next to an empty parent for the
// reels. Nothing is generated until a test calls Create, so each test can first change counts or
// remove a template.
class SlotReelTest : public testing_support::EngineTest {
protected:
    SlotReelTest() {
        Brivok::RegisterGameComponents();
        machine_ = GameObject::CreateUI("Machine");
        auto* generatorObject = GameObject::CreateUI("Generator");
        generatorObject->transform()->SetParent(machine_->transform());
        generator_ = generatorObject->AddComponent<Brivok::SlotCommonCreator>();
        reels_ = GameObject::CreateUI("Reels");
        reels_->transform()->SetParent(machine_->transform());
        auto* reel = GameObject::CreateUI("ReelTemplate");
        RectOf(reel->transform())->SetSizeDelta({120, 500});
        auto* cell = GameObject::CreateUI("CellTemplate");
        // The templates' sizes set the spacing: reels stand 120 apart, the reel template's width,
        // and cells 90 apart, the cell template's height.
        RectOf(cell->transform())->SetSizeDelta({120, 90});
        generator_->reelTemplate = reel->AddComponent<Brivok::CommonSlotSymbolList>();
        generator_->symbolTemplate = cell->AddComponent<Brivok::CommonSlotSymbol>();
        generator_->ReelParent = reels_->transform();
        // The generator sits off the origin, so a template or reel placed in the wrong space would
        // show up in the position checks.
        generatorObject->transform()->SetLocalPosition({30, 40, 0});
    }
    GameObject* machine_ = nullptr;
    GameObject* reels_ = nullptr;
    Brivok::SlotCommonCreator* generator_ = nullptr;
};

TEST_F(SlotReelTest, SixReelsOfFiveCellsAreNamedPlacedAndOrdered) {
    generator_->Create();
    engine::Transform* parent = reels_->transform();
    // Neither count is set by the test: 6 reels of 5 cells are the generator's defaults.
    ASSERT_EQ(parent->childCount(), 6);
    for (int i = 0; i < 6; ++i) {
        engine::Transform* reel = parent->GetChild(i);
        EXPECT_EQ(reel->gameObject()->name(), "Reel_" + std::to_string(i + 1));
        EXPECT_TRUE(reel->gameObject()->activeSelf());
        EXPECT_EQ(reel->localPosition(), Vector3(120.0f * static_cast<float>(i), 0, 0));
        auto* list = reel->gameObject()->GetComponent<Brivok::CommonSlotSymbolList>();
        ASSERT_EQ(list->GetLength(), 5);
        ASSERT_EQ(reel->childCount(), 5);
        for (int j = 0; j < 5; ++j) {
            Brivok::CommonSlotSymbol* cell = list->GetItem(j);
            EXPECT_EQ(cell->gameObject()->name(), "Symbol_" + std::to_string(j + 1));
            EXPECT_EQ(cell->transform()->localPosition(),
                      Vector3(0, 90.0f * static_cast<float>(j), 0));
            // Cells are children of their own reel, so their positions count from it: 0, 90, 180,
            // 270 and 360 in every reel.
            EXPECT_EQ(cell->transform()->parent(), reel);
            // Every new cell goes to the front: cell 5 first, cell 1 last.
            EXPECT_EQ(reel->GetChild(4 - j), cell->transform());
        }
    }
    // Create also changes the template: it takes the first reel's name, moves under the generator
    // and goes to its origin. The generated reels are separate objects.
    engine::Transform* templ = generator_->reelTemplate->transform();
    EXPECT_EQ(templ->gameObject()->name(), "Reel_1");
    EXPECT_EQ(templ->parent(), generator_->transform());
    EXPECT_EQ(templ->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(generator_->reelTemplate->GetLength(), 0) << "the template's list stays empty";
}

TEST_F(SlotReelTest, NoReelsOnlyNamesAndMovesTheTemplateAndMissingTemplatesAreErrors) {
    generator_->reelCount = 0;
    // The missing cell template does no harm while there are no reels to fill. With one reel, the
    // same null makes Create throw.
    generator_->symbolTemplate = nullptr;
    generator_->Create();
    EXPECT_EQ(reels_->transform()->childCount(), 0);
    EXPECT_EQ(generator_->reelTemplate->gameObject()->name(), "Reel_1");
    generator_->reelCount = 1;
    EXPECT_THROW(generator_->Create(), engine::NullReferenceException);
    generator_->reelTemplate = nullptr;
    EXPECT_THROW(generator_->Create(), engine::NullReferenceException);
}

TEST_F(SlotReelTest, ReelListsReadRemoveAndFindTheirCurveTableTwoLevelsUp) {
    // The table registers its curves when created: fill it while its object is inactive.
    auto* fresh = GameObject::CreateUI("Machine2");
    fresh->SetActive(false);
    auto* config = fresh->AddComponent<Brivok::CommonSlotReelCurveConfig>();
    // The curve runs from (0, 0) to (1, 2), so its value at 0.5 is 1, as checked further down.
    config->curveConfig = {{"spin", engine::AnimationCurve::Linear(0, 0, 1, 2)}};
    // Makes the table's object the grandparent of each generated reel: Machine2, then Reels, then
    // the reel.
    reels_->transform()->SetParent(fresh->transform());
    fresh->SetActive(true);
    generator_->reelCount = 1;
    generator_->Create();
    auto* reel = reels_->transform()
                     ->GetChild(0)
                     ->gameObject()
                     ->GetComponent<Brivok::CommonSlotSymbolList>();
    // Not finding the table yet is no error: GetCurve answers null, just as it does for an unknown
    // name.
    EXPECT_EQ(reel->GetCurve("spin"), nullptr) << "not before the first frame tick";
    Step();
    ASSERT_NE(reel->GetCurve("spin"), nullptr);
    EXPECT_FLOAT_EQ(reel->GetCurve("spin")->Evaluate(0.5f), 1.0f);
    EXPECT_EQ(reel->GetCurve("stop"), nullptr);

    // The two ends of the range behave differently. An index past the last cell gives null here
    // and is ignored by RemoveAt, while a negative one throws in both.
    EXPECT_EQ(reel->GetItem(5), nullptr);
    EXPECT_THROW(reel->GetItem(-1), engine::IndexOutOfRangeException);
    reel->RemoveAt(5);
    EXPECT_EQ(reel->GetLength(), 5);
    Brivok::CommonSlotSymbol* second = reel->GetItem(1);
    reel->RemoveAt(0);
    EXPECT_EQ(reel->GetItem(0), second);
    EXPECT_THROW(reel->RemoveAt(-1), engine::IndexOutOfRangeException);
    // Add appends without looking for duplicates. After the removal 4 cells are left, so the same
    // cell now stands at index 0 and at index 4.
    reel->Add(second);
    EXPECT_EQ(reel->GetItem(4), second);

    // A reel whose grandparent has no table answers none.
    auto* lone = GameObject::CreateUI("Lone")->AddComponent<Brivok::CommonSlotSymbolList>();
    Step();
    EXPECT_EQ(lone->GetCurve("spin"), nullptr);
}

TEST_F(SlotReelTest, CellsFindTheirPartsByExactNameAndStopRegisteringAtARepeatedName) {
    auto* object = GameObject::CreateUI("Cell");
    // Parts are registered when the cell becomes active, so the object stays inactive until all
    // three arrays are filled.
    object->SetActive(false);
    auto* icon = GameObject::CreateUI("Icon");
    icon->transform()->SetParent(object->transform());
    auto* image = icon->AddComponent<engine::Image>();
    auto* frame = GameObject::CreateUI("Frame");
    frame->transform()->SetParent(object->transform());
    auto* label = GameObject::CreateUI("Win")->AddComponent<engine::RichText>();
    auto* cell = object->AddComponent<Brivok::CommonSlotSymbol>();
    cell->imagesConfig = {{"icon", image}};
    // Arrays are read in the order images, objects, texts. The first "frame" is kept, and the
    // second one stops everything after it: "late" in this array and "win" in the next.
    cell->objectsConfig = {{"frame", frame}, {"frame", icon}, {"late", icon}};
    cell->txtsConfig = {{"win", label}};
    object->SetActive(true);
    EXPECT_EQ(cell->GetId(), static_cast<std::int32_t>(object->GetInstanceID()));
    EXPECT_EQ(cell->GetImage("icon"), image);
    // Names are matched with case, so "Icon" is not "icon".
    EXPECT_EQ(cell->GetImage("Icon"), nullptr);
    EXPECT_EQ(cell->GetObject("frame"), frame);
    EXPECT_EQ(cell->GetTransform("frame"), frame->transform());
    EXPECT_EQ(cell->GetObject("late"), nullptr) << "the rest of the array is not registered";
    EXPECT_EQ(cell->GetTxt("win"), nullptr) << "nor the arrays after it";
    // The exception does not come out of SetActive. It ends up in the log, and the cell keeps the
    // parts it had registered before.
    EXPECT_TRUE(log().ContainsPart("DuplicateKeyException"));
    // Lookups go to what was registered on activation, so changing the arrays later has no effect.
    cell->imagesConfig.clear();
    EXPECT_EQ(cell->GetImage("icon"), image) << "registrations never change afterwards";
    cell->SetReelIndex(3);
    EXPECT_EQ(cell->GetReelIndex(), 3);
}

TEST_F(SlotReelTest, CopyCurveTakesTheTimingsOfTheZivoGeneratorAndNeedsOne) {
    // No creator has been assigned yet, so there is nothing to copy from.
    EXPECT_THROW(generator_->CopyCurve(), engine::NullReferenceException);
    auto* zivo = GameObject::Create("Zivo")->AddComponent<Brivok::ZivoReelCreator>();
    zivo->showTimeLength = 0.3f;
    zivo->reelStopWaitShowPaytable = 2.5f;
    zivo->showCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    // 3 differs from the generator's own 6, so a reel count copied by mistake would be noticed
    // below.
    zivo->reelCount = 3;
    generator_->StableToClearTime = 7;
    generator_->creator = zivo;
    generator_->CopyCurve();
    EXPECT_EQ(generator_->showTimeLength, 0.3f);
    EXPECT_EQ(generator_->reelStopWaitShowPaytable, 2.5f);
    EXPECT_EQ(generator_->showCurve.keys().size(), 2u);
    EXPECT_EQ(generator_->reelCount, 6) << "structural fields stay";
    EXPECT_EQ(generator_->StableToClearTime, 7) << "cascade fields stay";
}

TEST_F(SlotReelTest, TheZivoGeneratorTellsReelsAndCellsTheirCreator) {
    auto* zivo = GameObject::CreateUI("Zivo")->AddComponent<Brivok::ZivoReelCreator>();
    zivo->reelCount = 2;
    zivo->reelItemCount = 3;
    zivo->ReelParent = reels_->transform();
    zivo->reelTemplate = GameObject::CreateUI("R")->AddComponent<Brivok::ZivoReel>();
    auto* cellObject = GameObject::CreateUI("C");
    auto* spineParent = GameObject::CreateUI("SpineParent");
    spineParent->transform()->SetParent(cellObject->transform());
    cellObject->AddComponent<engine::Canvas>();
    zivo->symbolTemplate = cellObject->AddComponent<Brivok::ZivoSymbol>();
    // The cell needs to know where attached children go, and AddChild below puts them under this
    // transform.
    zivo->symbolTemplate->spineParent = spineParent->transform();
    zivo->Create();
    ASSERT_EQ(reels_->transform()->childCount(), 2);
    auto* reel = reels_->transform()->GetChild(1)->gameObject()->GetComponent<Brivok::ZivoReel>();
    // Each generated reel and each of its cells points back to the generator that made it.
    EXPECT_EQ(reel->creator.get(), zivo);
    ASSERT_EQ(reel->list.size(), 3u);
    EXPECT_EQ(reel->list[2]->gameObject()->name(), "Symbol_3");
    EXPECT_EQ(reel->list[2]->creator.get(), zivo);

    Brivok::ZivoSymbol* cell = reel->list[0].get();
    auto* canvas = cell->GetComponent<engine::Canvas>();
    cell->SetOrder(9);
    // SetOrder leaves the canvas alone until a child is attached. The same call after AddChild
    // switches on its own sorting with order 9.
    EXPECT_FALSE(canvas->overrideSorting()) << "nothing without an attached child";
    // Asking for an animation with no spine present is allowed and does nothing.
    cell->PlaySpineAnimation("win");
    auto* child = GameObject::CreateUI("Spine");
    // The offset is there to be lost: AddChild must put the child on the origin of the spine
    // parent.
    child->transform()->SetLocalPosition({5, 5, 0});
    cell->AddChild(child->transform());
    EXPECT_EQ(child->transform()->parent(), cell->spineParent.get());
    EXPECT_EQ(child->transform()->localPosition(), Vector3(0, 0, 0));
    cell->SetOrder(9);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 9);
    EXPECT_THROW(cell->AddChild(nullptr), engine::NullReferenceException);
    // The attached child carries no skeletal view, so the cell finds no spine in it.
    EXPECT_FALSE(cell->spine);
}

// ---- the single-reel kit ---------------------------------------------------------------------

class TallCellTest : public testing_support::EngineTest {
protected:
    // Sets up one reel and the manager it takes its values from. The reel starts without cells,
    // and each test adds its own with AddCells before Init.
    TallCellTest() {
        reel_ = GameObject::CreateUI("Reel")->AddComponent<Brivok::SlotReelConfig>();
        mgr_ = GameObject::Create("Mgr")->AddComponent<Brivok::SlotReelMgr>();
        mgr_->symbolHeight = 100;
        mgr_->startSpeed = 0.5f;
        mgr_->startCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        reel_->reelMgr = mgr_;
    }
    // Adds one cell for each number, which is the cell's height in rows. The height of 10 given
    // here matches no row height, so a later height of 100 or 300 can only come from Init.
    void AddCells(std::initializer_list<int> rows) {
        for (int m : rows) {
            auto* object = GameObject::CreateUI("Cell");
            object->transform()->SetParent(reel_->transform());
            auto* cell = object->AddComponent<Brivok::Symbol>();
            cell->symbolMultpl = m;
            cell->rect = RectOf(cell);
            cell->rect->SetSizeDelta({150, 10});
            reel_->symbls.emplace_back(cell);
        }
    }
    Brivok::SlotReelConfig* reel_ = nullptr;
    Brivok::SlotReelMgr* mgr_ = nullptr;
};

TEST_F(TallCellTest, CellsStackWithoutGapsAroundTheMiddleOne) {
    AddCells({1, 1, 3, 1, 1});
    reel_->Init();
    // The middle cell's lower edge is at 0. It is 3 rows of 100 tall, so the next cell starts at
    // 300 and the one after it at 400. Below it the one-row cells start at −100 and −200.
    const float expected[] = {-200, -100, 0, 300, 400};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(reel_->symbls[k]->LocalPosition(), Vector3(0, expected[k], 0)) << k;
    // Init sets the height to rows times symbolHeight, 3 · 100, and leaves the width of 150 alone.
    EXPECT_EQ(reel_->symbls[2]->rect->sizeDelta(), engine::Vector2(150, 300));
    EXPECT_EQ(reel_->symbls[0]->rect->sizeDelta(), engine::Vector2(150, 100));
    EXPECT_EQ(reel_->startSpeed, 0.5f);
}

TEST_F(TallCellTest, TwoCellsPutTheSecondAtZeroAndOneCellCannotMove) {
    AddCells({2, 1});
    reel_->Init();
    // The cell at index count / 2 is the one at zero, which for two cells is the second. The first
    // is two rows tall, so it starts 200 below.
    EXPECT_EQ(reel_->symbls[1]->LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(reel_->symbls[0]->LocalPosition(), Vector3(0, -200, 0));
    reel_->Play();
    Step(40, 0.02);
    // The reel moves down by one second-cell height, 1 row of 100. The first cell's 200 plays no
    // part.
    EXPECT_NEAR(reel_->transform()->localPosition().y, -100.0f, 1e-3f) << "by the second cell";

    // Play reads the second cell, so a reel with one cell throws. Init needs a middle cell and
    // throws when there is none.
    reel_->symbls.resize(1);
    EXPECT_THROW(reel_->Play(), engine::IndexOutOfRangeException);
    reel_->symbls.clear();
    EXPECT_THROW(reel_->Init(), engine::IndexOutOfRangeException);
}

TEST_F(TallCellTest, ChildrenAttachOnceAndTheirCanvasFollowsTheLayer) {
    AddCells({1});
    Brivok::Symbol* cell = reel_->symbls[0].get();
    auto* iconObject = GameObject::CreateUI("Icon");
    iconObject->transform()->SetParent(cell->transform());
    // The cell hides this icon while a child is attached and shows it again when the child is
    // removed.
    cell->icon = iconObject->AddComponent<engine::Image>();
    auto* withCanvas = GameObject::CreateUI("Wild");
    withCanvas->AddComponent<engine::Canvas>();
    cell->AddChild(withCanvas, 0);
    EXPECT_FALSE(iconObject->activeSelf());
    auto* second = GameObject::CreateUI("Other");
    cell->AddChild(second, 5);
    EXPECT_EQ(cell->child.get(), withCanvas) << "the first child stays";
    // The canvas is gone only after a frame, so checking right after AddChild would be too early.
    Step();
    EXPECT_EQ(withCanvas->GetComponent<engine::Canvas>(), nullptr) << "layer 0 removes it";

    cell->RemoveChild();
    EXPECT_TRUE(cell->ChildIsNull());
    EXPECT_TRUE(iconObject->activeSelf());
    // The cell is free again, so the child that was refused before is now accepted.
    cell->AddChild(second, 5);
    auto* canvas = second->GetComponent<engine::Canvas>();
    // The child came without a canvas. A layer above 0 adds one and makes it sort by that layer.
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 5);
    EXPECT_EQ(second->transform()->parent(), cell->transform());
    cell->PlaySpineAnimation("none");  // no skeletal view: nothing
    // This cell has no background assigned, and the call must get by without one.
    cell->SetBgShowState(false);
}

}  // namespace
