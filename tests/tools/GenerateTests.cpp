// The layout generators run over object templates by the content tool: what they lay out, that
// a run gives the same bytes every time, and that what they write reads back as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "EngineFixture.h"
#include "content/Generate.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/ui/Graphic.h"
#include "games/Plinko.h"
#include "games/SlotReels.h"

namespace {

using brivok::content::GenerateTemplate;
using engine::Vector3;

// The path starts at the source tree given by the build, so the tests do not depend on the
// directory they are run from.
std::string Source(const std::string& name) {
    return engine::files::ReadFile(std::string(BRIVOK_SOURCE_DIR) + "/content/authoring/" + name);
}

// The tests compare generated JSON as text, then turn it into live objects with ReadBack to look
// at the hierarchy and the references. The objects are read into holder_, so pointers into them
// are used only while the fixture lives.
class GenerateTest : public testing_support::EngineTest {
protected:
    // Asset references read as sprites of the name asked for.
    engine::AssetLookup Sprites() {
        // Each lookup is noted in seen_ as "bundle/asset", which lets a test check that a
        // reference went through with the right names. The sprite takes the asset's name because
        // the slot test writes the template out again and has only asset->name() to go by. A 1 x 1
        // texture is enough, since no test here looks at pixels.
        return [this](std::string_view bundle, std::string_view asset, auto) -> engine::Object* {
            seen_.push_back(std::string(bundle) + "/" + std::string(asset));
            auto* texture = engine::Asset::Adopt(std::make_unique<engine::Texture2D>(1, 1));
            engine::Sprite* sprite = engine::Sprite::Create(texture, {0, 0, 1, 1}, {0.5f, 0.5f});
            sprite->SetName(std::string(asset));
            return sprite;
        };
    }
    engine::GameObject* ReadBack(const std::string& json) {
        return engine::ReadObjectTemplate(json, holder_, "generated", Sprites());
    }
    engine::Scene holder_{"read back", false, true};
    std::vector<std::string> seen_;
};

TEST_F(GenerateTest, TheSlotGeneratorLaysOutTheMachineAndWritesTheSameBytesTwice) {
    const std::string first = GenerateTemplate("slot-common", Source("slot_machine.json"), "a");
    const std::string second = GenerateTemplate("slot-common", Source("slot_machine.json"), "a");
    // The two runs share the process and the input, so anything that varies from run to run, such
    // as ids taken from a counter, would show up here.
    EXPECT_EQ(first, second);

    engine::GameObject* root = ReadBack(first);
    engine::Transform* reels = root->transform()->Find("Reels");
    ASSERT_EQ(reels->childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        engine::Transform* reel = reels->GetChild(i);
        EXPECT_EQ(reel->gameObject()->name(), "Reel_" + std::to_string(i + 1));
        EXPECT_TRUE(reel->gameObject()->activeSelf());
        // Reels stand 120 units apart in x, so the fifth is at 480. The cells of a reel use the
        // same step in y: 0, 120 and 240.
        EXPECT_EQ(reel->localPosition(), Vector3(120.0f * static_cast<float>(i), 0, 0));
        auto* list = reel->gameObject()->GetComponent<Brivok::CommonSlotSymbolList>();
        ASSERT_EQ(list->list.size(), 3u);
        // Child order is not list order: the first child is Symbol_3, while list[0] is Symbol_1.
        // Code that needs a cell by its row must go through list, not GetChild.
        EXPECT_EQ(reel->GetChild(0)->gameObject()->name(), "Symbol_3");
        for (int j = 0; j < 3; ++j) {
            Brivok::CommonSlotSymbol* cell = list->list[static_cast<std::size_t>(j)].get();
            EXPECT_EQ(cell->gameObject()->name(), "Symbol_" + std::to_string(j + 1));
            EXPECT_EQ(cell->transform()->parent(), reel);
            EXPECT_EQ(cell->transform()->localPosition(),
                      Vector3(0, 120.0f * static_cast<float>(j), 0));
            ASSERT_EQ(cell->imagesConfig.size(), 1u);
            // A copied cell must refer to its own icon. If the copy kept the template's reference,
            // the parent here would be the template's cell.
            EXPECT_EQ(cell->imagesConfig[0].icon->transform()->parent(), cell->transform())
                << "each cell names its own parts";
        }
    }
    EXPECT_NE(root->transform()->Find("Reel_1"), nullptr) << "the template keeps its place";
    EXPECT_EQ(root->GetComponent<Brivok::SlotCommonCreator>()->showTimeLength, 0.5f);
    EXPECT_NE(std::find(seen_.begin(), seen_.end(), "boards/cherry"), seen_.end());

    // Written again from what was read, the template is the same.
    EXPECT_EQ(brivok::content::WriteObjectTemplate(
                  *root,
                  [](const engine::Object* asset, std::string& bundle, std::string& name) {
                      // The callback names "boards" for whatever asset it is given, so the text
                      // can match only if every asset reference in the template belongs to that
                      // bundle.
                      bundle = "boards";
                      name = asset->name();
                      return true;
                  }),
              first);
}

TEST_F(GenerateTest, ThePlinkoGeneratorBuildsAndClearsTheBoard) {
    const std::string board = GenerateTemplate("plinko", Source("plinko_board.json"), "p");
    EXPECT_EQ(board, GenerateTemplate("plinko", Source("plinko_board.json"), "p"));
    engine::GameObject* root = ReadBack(board);
    engine::Transform* pegs = root->transform()->Find("Pegs");
    ASSERT_EQ(pegs->childCount(), 36);
    // Peg "5_3" is the special one. Its nextLeft must lead to "6_3", in the following row with the
    // same second number, and its first left line must be its own child.
    auto* bonus = pegs->Find("5_3")->gameObject()->GetComponent<Brivok::PlinkoNode>();
    EXPECT_TRUE(bonus->isSpecial);
    EXPECT_EQ(bonus->nextLeft->gameObject()->name(), "6_3");
    EXPECT_EQ(bonus->leftLines[0]->transform()->parent(), bonus->transform());
    auto* creator = root->GetComponent<Brivok::PlinkoCreator>();
    // The creator refers to the special peg twice, once by transform and once by component. Both
    // must name the same object, so a change to one field has to be made to the other.
    EXPECT_EQ(creator->special.get(), bonus->transform());
    EXPECT_EQ(creator->specailNode->gameObject(), bonus->gameObject());

    // The input is the board just generated, not the authoring file, so there are 36 pegs to
    // remove. Pegs itself stays, with no children.
    const std::string cleared = GenerateTemplate("plinko-clear", board, "p");
    EXPECT_EQ(ReadBack(cleared)->transform()->Find("Pegs")->childCount(), 0);
}

// The four calls fail at different stages: an unknown kind is refused with a standard exception, a
// well-formed template lacks the generator component, broken JSON fails in parsing, and
// slot-curves finds no second generator to copy from. The type of the exception tells a caller
// which it was.
TEST_F(GenerateTest, UnknownKindsAndTemplatesWithoutTheGeneratorAreErrors) {
    EXPECT_THROW(GenerateTemplate("roulette", "{}", "x"), std::invalid_argument);
    EXPECT_THROW(GenerateTemplate("plinko", R"({"name": "Empty"})", "x"), engine::Exception);
    EXPECT_THROW(GenerateTemplate("slot-common", "{broken", "x"), engine::FormatException);
    EXPECT_THROW(GenerateTemplate("slot-curves", Source("slot_machine.json"), "x"),
                 engine::NullReferenceException)
        << "copying needs a generator to copy from";
}

// The sample's boards screen is a scene generated from its authoring file: it is what the
// generators make now.
TEST_F(GenerateTest, TheSampleBoardsSceneIsUpToDate) {
    const std::string source = Source("boards.scene.json");
    // The inner call runs first: slot-common fills the slot part, and its whole output is the
    // input of the plinko run. Each generator therefore has to carry through the parts of the
    // scene it does not lay out.
    const std::string generated =
        GenerateTemplate("plinko", GenerateTemplate("slot-common", source, "boards"), "boards");
    const std::string committed =
        engine::files::ReadFile(std::string(BRIVOK_SOURCE_DIR) + "/content/boards/boards.scene");
    // The comparison is byte for byte, so a change to the authoring file, to either generator or
    // to the writer makes this fail until the scene is generated again.
    EXPECT_EQ(committed, generated) << "run scripts/generate-boards";
    const engine::SceneTemplate scene =
        engine::ReadSceneTemplate(committed, holder_, "boards.scene", Sprites(), "x");
    // The scene must have a single root that holds both boards, since both paths below start from
    // roots[0].
    ASSERT_EQ(scene.roots.size(), 1u);
    EXPECT_EQ(scene.roots[0]->transform()->Find("Slot/Reels")->childCount(), 5);
    EXPECT_EQ(scene.roots[0]->transform()->Find("Plinko/Pegs")->childCount(), 36);
}

}  // namespace
