// The presentation components in object templates: content authors place them with their
// fields (lists of references, curves, nested records), and copies point inside themselves.

#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "games/BezierFly.h"
#include "games/GameComponents.h"
#include "games/ParMove.h"
#include "games/PlayBlink.h"
#include "games/RippleEffect.h"
#include "games/SkelecionGraphicUtil.h"

namespace {

using engine::GameObject;

// Templates are read into a scene of their own, holder_, and the assets they name are answered
// from memory by lookup_, so these tests build no bundles. The raw pointers to the two assets stay
// usable because the engine, not the fixture, takes hold of them.
class TemplateTest : public testing_support::EngineTest {
protected:
    TemplateTest() {
        // The game components are registered before a template is read, since the JSON refers to
        // them by type name, such as "SpineParam".
        Brivok::RegisterGameComponents();
        holder_ = std::make_unique<engine::Scene>("templates", false, true);
        // A minimal export: one bone and an empty animation. That is enough for a view to find
        // "spin" by name, though the animation itself moves nothing.
        skeleton_ = engine::Asset::Adopt(std::make_unique<engine::TextAsset>(
            "coin", R"({"bones": [{"name": "root"}], "animations": {"spin": {}}})"));
        picture_ =
            engine::Sprite::Create(engine::Texture2D::Create(2, 2), {0, 0, 2, 2}, {0.5f, 0.5f});
        // Matches on the asset name and ignores the first argument. The accepts filter has the
        // last word: "coin" asked for by a field that takes a sprite gives nullptr, because the
        // skeleton text is refused. Several names share one asset, so identity says nothing about
        // which name was used.
        lookup_ =
            [this](std::string_view, std::string_view asset,
                   const std::function<bool(const engine::Object*)>& accepts) -> engine::Object* {
            if ((asset == "coin_face" || asset == "coin_shine") && accepts(picture_))
                return picture_;
            return (asset == "coin" || asset == "coin_spin") && accepts(skeleton_) ? skeleton_
                                                                                   : nullptr;
        };
    }
    // The holding scene goes first, while the engine set up by the base fixture still exists for
    // its objects to be destroyed in.
    void TearDown() override {
        holder_.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<engine::Scene> holder_;
    engine::TextAsset* skeleton_ = nullptr;
    engine::Sprite* picture_ = nullptr;
    engine::AssetLookup lookup_;
};

TEST_F(TemplateTest, AuthoredFieldsOfEveryKindArriveAndCopiesPointInsideThemselves) {
    // References of the form {"object": "Mesh"} name a child of this same template, and {"asset":
    // "coin"} goes through lookup_. The null in particleSystems is deliberate: it must keep its
    // place in the list.
    constexpr const char* kTemplate = R"({
      "components": [
        {"type": "SpineParam", "fields": {
          "SkeletonMesh": {"object": "Mesh"},
          "particleSystems": [{"object": "Fx"}, null],
          "canvasList": [{"object": "Top"}]}},
        {"type": "EffectLayer", "fields": {"particleSystems": [{"object": "Fx"}]}},
        {"type": "PlayBlink", "fields": {"timeInterval": 0.25, "blinkCount": 5, "endShow": false}},
        {"type": "ParMove", "fields": {"bornFlayPonts": [{"object": "A"}], "bornTweenTime": 1.5,
                                      "bornTweenEase": 27, "bornPathType": 1}},
        {"type": "BezierFly", "fields": {"ease": 9}},
        {"type": "FlyToolAnimationCurve", "fields": {"curve": {"keys": [
          {"time": 0, "value": 0}, {"time": 1, "value": 1, "inTangent": 2}]}}}
      ],
      "children": [
        {"name": "Mesh", "components": [{"type": "SkeletonMeshView", "fields": {
          "skeletonJson": {"asset": "coin"}, "startingAnimation": "spin",
          "renderer": {"sortingOrder": 4}}}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {
          "rateOverTime": 30, "playOnAwake": false, "renderer": {"sortingOrder": 2}}}]},
        {"name": "Top", "rectTransform": {}, "components": [{"type": "Canvas"}]},
        {"name": "A"},
        {"name": "Anim", "components": [{"type": "Animator", "fields": {"layers": [
          {"name": "Base", "defaultState": "show", "states": [
            {"name": "show", "length": 0.5, "events": [{"time": 0.1, "functionName": "Event",
                                                        "stringParameter": "go"}]}]}]}},
          {"type": "AnimatorEvent"}]}
      ]
    })";
    GameObject* templ = engine::ReadObjectTemplate(kTemplate, *holder_, "fx.prefab", lookup_, "Fx");
    GameObject* copy = engine::Instantiate(templ);
    auto* param = copy->GetComponent<Brivok::SpineParam>();
    ASSERT_NE(param, nullptr);
    // The template lives in holder_, so a reference that still pointed at the template's mesh
    // would report that scene instead of the copy's.
    EXPECT_EQ(param->SkeletonMesh->gameObject()->scene(), copy->scene()) << "the copy's own";
    ASSERT_EQ(param->particleSystems.size(), 2u);
    // The null entry arrives as an empty reference, which is why the size above is 2 and not 1.
    EXPECT_FALSE(param->particleSystems[1]);
    EXPECT_EQ(param->particleSystems[0]->rateOverTime, 30);
    EXPECT_EQ(param->SkeletonMesh->sortingOrder(), 4);
    EXPECT_EQ(param->SkeletonMesh->CurrentAnimation(0), "spin") << "the export read on use";
    auto* blink = copy->GetComponent<Brivok::PlayBlink>();
    EXPECT_EQ(blink->blinkCount, 5);
    EXPECT_FALSE(blink->endShow);
    auto* move = copy->GetComponent<ParMove>();
    // Content stores enums as numbers: 27 has to arrive as OutBack and the path type 1 as
    // CatmullRom. Renumbering either enum would change existing content.
    EXPECT_EQ(move->bornTweenEase, engine::Ease::OutBack);
    EXPECT_EQ(move->bornPathType, engine::PathType::CatmullRom);
    EXPECT_EQ(move->bornFlayPonts[0]->gameObject()->name(), "A");
    EXPECT_EQ(copy->GetComponent<Brivok::FlyToolAnimationCurve>()->curve.keys()[1].inTangent, 2);

    std::vector<std::string> events;
    copy->transform()->Find("Anim")->gameObject()->GetComponent<Brivok::AnimatorEvent>()->OnEvent =
        [&](std::string name) { events.push_back(std::move(name)); };
    // The authored orders are 4 for the mesh and 2 for the particles. After the call the particles
    // are expected at 8, again two below the order given.
    param->SetOrderinLayer(10);
    EXPECT_EQ(param->particleSystems[0]->sortingOrder(), 8);
    // Three steps of 0.1 s bring the clip to about 0.3 s: past the event at 0.1 s, short of the
    // 0.5 s length, so a repeat of the clip cannot add a second "go".
    Step(3, 0.1);
    EXPECT_EQ(events, std::vector<std::string>{"go"}) << "the default state plays its event";
}

TEST_F(TemplateTest, TheSampleDemoSceneReads) {
    const auto json =
        engine::files::ReadFile(std::string(BRIVOK_SOURCE_DIR) + "/content/demo/coinflight.scene");
    // The real scene file is read from the source tree, but its assets still come from lookup_. An
    // asset name newly used in the scene has to be added there as well, or it resolves to nullptr.
    const auto scene = engine::ReadSceneTemplate(json, *holder_, "coinflight.scene", lookup_, "x");
    EXPECT_EQ(scene.name, "CoinFlight");
    ASSERT_EQ(scene.roots.size(), 1u);
    auto* coin = scene.roots[0]->transform()->Find("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_NE(coin->gameObject()->GetComponent<Brivok::BezierFly>(), nullptr);
    auto* label = scene.roots[0]->transform()->Find("WinLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject()->GetComponent<Brivok::PlayBlink>()->blinkCount, 4);
    auto* spin = coin->Find("Spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_NE(spin->gameObject()->GetComponent<engine::SkeletonUIView>(), nullptr);
}

TEST_F(TemplateTest, TheSampleSkeletonExportReads) {
    const auto json =
        engine::files::ReadFile(std::string(BRIVOK_SOURCE_DIR) + "/content/demo/coin_spin.json");
    // Parsing needs just the text and a name for it, with no scene or lookup involved.
    const auto data = engine::SkeletonData::Parse(json, "coin_spin.json");
    ASSERT_NE(data->FindAnimation("spin"), nullptr);
    EXPECT_FLOAT_EQ(data->FindAnimation("spin")->duration, 0.6f);
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 1.0f);
    EXPECT_EQ(data->slots().size(), 2u);
}

}  // namespace
