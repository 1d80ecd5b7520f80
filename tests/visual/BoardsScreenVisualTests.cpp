// The sample's boards screen as a player sees it: the slot machine, the plinko board with its
// bonus peg lit, and the wheel after a turn to a known segment. Set going as the sample's
// script does; the plinko ball is left out, since its path is shuffled afresh each drop.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "ScreenCompare.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "games/GameComponents.h"
#include "games/LuckyWheel.h"
#include "games/Plinko.h"

namespace {

class BoardsScreenPicture : public testing_support::EngineTest {
protected:
    BoardsScreenPicture() {
        Brivok::RegisterGameComponents();
        testing_support::BuildSampleContent(dir() / "data");
        // The phone's own size: the boards' canvas is laid out for it and has no scaler.
        engine::Screen::SetResolution(1080, 1920);
        EXPECT_NE(engine::AssetBundle::LoadFromFile(dir() / "data" / "boards"), nullptr);
        EXPECT_NE(engine::SceneManager::LoadScene("Boards", engine::LoadSceneMode::Additive),
                  nullptr);
        Step(1);
    }

    engine::Renderer renderer;
};

TEST_F(BoardsScreenPicture, TheBoardsWithTheBonusPegLitAndTheWheelOnItsSegment) {
    engine::GameObject* bonus = engine::GameObject::Find("BoardsCanvas/Plinko/Pegs/5_3");
    engine::GameObject* wheelObject = engine::GameObject::Find("BoardsCanvas/Wheel");
    ASSERT_TRUE(bonus && wheelObject);
    bonus->GetComponent<Brivok::PlinkoSpecialNode>()->ShowSpecial();
    auto* wheel = wheelObject->GetComponent<LuckyWheel>();
    ASSERT_NE(wheel, nullptr);

    // The sample's turn, to segment 3.
    bool stopped = false;
    wheel->Init(720, 40, 0.6f, 1.4f);
    wheel->SwitchStart(3 * 45, [&] { stopped = true; });
    for (int frame = 0; frame < 600 && !stopped; ++frame)
        Step(1);
    ASSERT_TRUE(stopped) << "the wheel stops within ten seconds";
    Step(1);

    renderer.Render();
    EXPECT_EQ(testing_support::CompareWithCommittedPicture(renderer, "boards"), "");
}

}  // namespace
