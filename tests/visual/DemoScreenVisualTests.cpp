// The presentation demo of the sample content as a player sees it at a known frame: the coin
// (its skeleton's attachment pictures) on its way to the balance along the curve, the win
// label in a shown phase of its blink. Set going as the sample's script does.

#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"
#include "ScreenCompare.h"
#include "engine/anim/Skeleton.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "games/BezierFly.h"
#include "games/GameComponents.h"
#include "games/PlayBlink.h"

namespace {

namespace fs = std::filesystem;

class DemoScreenPicture : public testing_support::EngineTest {
protected:
    DemoScreenPicture() {
        Brivok::RegisterGameComponents();
        testing_support::BuildSampleContent(dir() / "data");
        // Half the phone's size, as the loading screen's pictures; the demo's canvas scaler
        // lays it out as on the phone.
        engine::Screen::SetResolution(540, 960);
        EXPECT_NE(engine::AssetBundle::LoadFromFile(dir() / "data" / "demo"), nullptr);
        EXPECT_NE(engine::SceneManager::LoadScene("CoinFlight", engine::LoadSceneMode::Additive),
                  nullptr);
        Step(1);
    }

    engine::Renderer renderer;
};

TEST_F(DemoScreenPicture, TheCoinHalfWayAlongItsCurveAndTheLabelShown) {
    engine::GameObject* coin = engine::GameObject::Find("DemoCanvas/Coin");
    engine::GameObject* balance = engine::GameObject::Find("DemoCanvas/Balance");
    engine::GameObject* label = engine::GameObject::Find("DemoCanvas/WinLabel");
    ASSERT_TRUE(coin && balance && label);
    auto* skeleton =
        engine::GameObject::Find("DemoCanvas/Coin/Spin")->GetComponent<engine::SkeletonUIView>();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->CurrentAnimation(0), "spin");
    EXPECT_EQ(skeleton->skeleton.attachmentImages.size(), 2u);

    // The sample script's flight: pulled out to the left at the balance's height.
    const engine::Vector3 from = coin->transform()->position();
    const engine::Vector3 to = balance->transform()->position();
    bool arrived = false;
    coin->GetComponent<Brivok::BezierFly>()->Fly(from, {from.x - 400, to.y, 0}, to, 24, 1.2f,
                                                 engine::PathType::CatmullRom,
                                                 [&](engine::Transform*) { arrived = true; });
    auto* blink = label->GetComponent<Brivok::PlayBlink>();
    blink->Play();

    // 0.6 s in: half of the flight's time; the label hid at 0.25 s and shows again since 0.5 s.
    Step(36);
    EXPECT_FALSE(arrived);
    const engine::Vector3 at = coin->transform()->position();
    EXPECT_LT(at.y, to.y);
    EXPECT_GT(at.y, from.y);
    EXPECT_EQ(blink->curBlickCount, 1);
    EXPECT_FLOAT_EQ(label->transform()->localScale().x, 1);
    renderer.Render();
    EXPECT_EQ(testing_support::CompareWithCommittedPicture(renderer, "demo-coin-flight"), "");

    Step(60);
    EXPECT_TRUE(arrived) << "the flight ends at the balance";
}

}  // namespace
