// The skeleton helpers and visual effects: blink timelines, ripple droplets and profile, the
// reveal clock and content sizing, sorting orders, fades, equaliser bars, layouts and ids.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
#include "games/ABaseLoopView.h"
#include "games/PlayBlink.h"
#include "games/RippleEffect.h"
#include "games/SkelecionGraphicUtil.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Checks effects against simulated time: a test builds its objects, advances them with
// Step(frames, seconds), and compares the state at known moments. The blink fixture turns a run
// into a string of samples, and the ripple fixture supplies an effect with or without a camera.
// The remaining tests use this empty base directly and build what they need in place. Because time
// moves only through Step, the order of setters, steps and expectations is part of what is tested.
class EffectTest : public testing_support::EngineTest {};

// The blink's scale, sampled every 0.1 s from the call to Play until 2.4 s: '1' shown, '0'
// hidden.
std::string BlinkTimeline(Brivok::PlayBlink& blink, testing_support::EngineTest& test,
                          void (*step)(testing_support::EngineTest&)) {
    std::string timeline;
    blink.Play();
    // Takes 25 samples. The step comes before the reading, so the first character is the state one
    // step after Play, not at the call itself.
    for (int frame = 0; frame <= 24; ++frame) {
        step(test);
        timeline += blink.transform()->localScale().x > 0.5f ? '1' : '0';
    }
    return timeline;
}

class BlinkTest : public EffectTest {
protected:
    // The extra frame lets the component start up before a test calls Play, so the timeline is
    // counted from Play alone.
    Brivok::PlayBlink* Blink() {
        auto* blink = GameObject::Create("blink")->AddComponent<Brivok::PlayBlink>();
        Step();  // its first frame
        return blink;
    }
    std::string Timeline(Brivok::PlayBlink& blink) {
        // The lambda captures nothing because BlinkTimeline takes a plain function pointer. The
        // downcast holds since the object passed is this fixture itself.
        return BlinkTimeline(blink, *this, [](testing_support::EngineTest& t) {
            static_cast<BlinkTest&>(t).Step(1, 0.1);
        });
    }
};

TEST_F(BlinkTest, TimelinesOfTheDefaultsAndOfOtherCounts) {
    // Frame k shows the state after 0.1·(k + 1) s; steps fall at 0, 0.4, 0.8, ...
    auto* blink = Blink();
    // Three samples fall before 0.4 s, then four hidden, four shown and four hidden, and the last
    // ten from 1.6 s on stay shown.
    EXPECT_EQ(Timeline(*blink), "1110000111100001111111111") << "hidden at 0.4–0.8 and 1.2–1.6";
    EXPECT_EQ(blink->curBlickCount, 3);

    // The same component is replayed with changed settings, so Play has to begin afresh whatever
    // the previous run left behind.
    blink->blinkCount = 1;
    EXPECT_EQ(Timeline(*blink), "1111111111111111111111111") << "hidden and at once shown again";
    blink->endShow = false;
    EXPECT_EQ(Timeline(*blink), "1110000000000000000000000") << "stays hidden";
    // The previous run ended hidden, yet this timeline opens with three shown samples: Play brings
    // the object back before it counts.
    blink->blinkCount = 0;
    EXPECT_EQ(Timeline(*blink), "1110000000000000000000000") << "the first disappearance ends it";
    EXPECT_EQ(blink->curBlickCount, 1);
    // No timed call may remain once the blink has ended, or it would go on changing the scale.
    EXPECT_FALSE(blink->IsInvoking());
}

TEST_F(BlinkTest, DisablingMidBlinkHidesAndStops) {
    auto* blink = Blink();
    blink->Play();
    // Only 0.2 s have passed, before the first disappearance at 0.4 s, so the zero scale below
    // comes from the disabling and not from a blink step.
    Step(2, 0.1);
    blink->SetEnabled(false);
    EXPECT_EQ(blink->transform()->localScale(), Vector3(0, 0, 0));
    // Three more seconds cover the whole default timeline, so a step left pending would show up
    // here.
    Step(30, 0.1);
    EXPECT_EQ(blink->transform()->localScale(), Vector3(0, 0, 0));
    EXPECT_EQ(blink->curBlickCount, 0);
    blink->SetEnabled(true);
    EXPECT_EQ(blink->transform()->localScale(), Vector3(0, 0, 0)) << "enabling does not restore";
}

TEST_F(BlinkTest, ItPlaysTheShowStateOfItsAnimator) {
    auto* object = GameObject::Create("blink");
    auto* animator = object->AddComponent<engine::Animator>();
    engine::AnimatorLayerData layer;
    layer.states.push_back({"show", 1, false, 1, {}});
    animator->layers = {layer};
    auto* blink = object->AddComponent<Brivok::PlayBlink>();
    Step();
    // The test never plays the animator itself; the blink's Play must put layer 0 into the state
    // named "show".
    blink->Play();
    EXPECT_TRUE(animator->IsInState(0, "show"));
}

class RippleTest : public EffectTest {
protected:
    // Without the flag the camera still sits on the same object but is not assigned, so the effect
    // runs without one. The step of 0.1 s lets the start-up work finish before the test looks at
    // the material.
    Brivok::RippleEffect& Ripple(bool withCamera) {
        auto* object = GameObject::Create("camera");
        auto* camera = object->AddComponent<engine::Camera>();
        camera->SetAspect(0.5f);
        auto* ripple = object->AddComponent<Brivok::RippleEffect>();
        if (withCamera) ripple->c = camera;
        Step(1, 0.1);
        return *ripple;
    }
};

TEST_F(RippleTest, DropletsAreReusedRoundRobinAndFeedTheShader) {
    auto& ripple = Ripple(true);
    EXPECT_GE(ripple.droplets()[2].time, 1000.0f) << "never emitted: long expired";
    ripple.Emit(1, 2);
    ripple.Emit(3, 4);
    ripple.Emit(5, 6);
    // Ages the first three droplets by 0.1 s, which sets them apart from the fourth, emitted after
    // this step.
    Step(1, 0.1);
    ripple.Emit(7, 8);  // the fourth reuses the first
    // The count is the running total of emissions and does not wrap, though the fourth droplet
    // goes back into slot 0.
    EXPECT_EQ(ripple.dropCount(), 4);
    EXPECT_EQ(ripple.droplets()[0].position, engine::Vector2(7, 8));
    EXPECT_EQ(ripple.droplets()[0].time, 0.0f);
    Step(1, 0.1);
    engine::Material& m = *ripple.material();
    // The vector holds x times aspect, y and age: 7 × 0.5 = 3.5, then 8, then 0.1 s from the
    // single step since the droplet was emitted.
    EXPECT_EQ(m.GetVector("_Drop1"), engine::Vector4(3.5f, 8, 0.1f, 0));
    // The second droplet has lived through both steps, so its age is 0.2 s.
    EXPECT_NEAR(m.GetVector("_Drop2").z, 0.2f, 1e-6);
    EXPECT_EQ(m.GetVector("_Drop3").x, 2.5f) << "x × aspect";
    EXPECT_EQ(m.GetFloat("_SeaLevel"), -1.0f);
    EXPECT_EQ(m.GetColor("_Reflection"), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(m.GetVector("_Params1"), engine::Vector4(0.5f, 1, 0.8f, 0));
    EXPECT_EQ(m.GetVector("_Params2"), engine::Vector4(1, 2, 0.5f, 0.7f));
    ripple.SetSeaLevel(0.25f);
    // The new level is read from the material only after a further step.
    Step(1, 0.1);
    EXPECT_EQ(m.GetFloat("_SeaLevel"), 0.25f);
}

TEST_F(RippleTest, TheProfileIsBakedIntoAnAlphaTexture) {
    auto& ripple = Ripple(true);
    engine::Texture2D* profile = ripple.gradientTexture();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->width(), 2048);
    EXPECT_EQ(profile->height(), 1);
    EXPECT_EQ(profile->format(), engine::TextureFormat::Alpha8);
    EXPECT_FALSE(profile->mipChain());
    EXPECT_EQ(profile->wrapMode, engine::TextureWrapMode::Clamp);
    EXPECT_EQ(profile->filterMode, engine::FilterMode::Bilinear);
    // Eight bits of alpha hold multiples of 1/255, and 0.5 falls midway between two of them. The
    // error is then exactly half a step, and the extra 1e-6 absorbs float rounding.
    EXPECT_NEAR(profile->GetPixel(0, 0).a, 0.5f, 0.5f / 255 + 1e-6) << "waveform(0)";
    // Pixel 102 stands for the time 102 / 2048, about 0.05, on the waveform.
    EXPECT_NEAR(profile->GetPixel(102, 0).a, ripple.waveform.Evaluate(102 / 2048.0f), 1 / 255.0f);
    EXPECT_EQ(ripple.material()->GetTexture("_GradTex"), profile);
    // One upload means that the profile is baked once and not again on later frames.
    EXPECT_EQ(profile->applyCount(), 1);

    // The camera's image goes through the material.
    engine::Texture2D source(4, 4), destination(4, 4);
    source.SetPixel32(3, 3, {10, 20, 30, 255});
    ripple.c->RenderImagePasses(source, destination);
    EXPECT_EQ(destination.GetPixel32(3, 3), (engine::Color32{10, 20, 30, 255}));
    // A plain copy would give the same pixel, so it is this count that shows the image was
    // treated.
    EXPECT_EQ(ripple.c->imagesTreated(), 1);
}

// A missing camera is logged as an error but does not stop the effect: emitting still works, and
// the baked profile still reaches the material. Only the droplet properties stay unset.
TEST_F(RippleTest, WithoutACameraNothingReachesTheShader) {
    auto& ripple = Ripple(false);
    EXPECT_TRUE(log().Contains("error  it is null"));
    ripple.Emit(1, 1);
    Step(1, 0.1);
    EXPECT_FALSE(ripple.material()->HasProperty("_Drop1"));
    EXPECT_TRUE(ripple.material()->HasProperty("_GradTex"));
}

TEST_F(RippleTest, AClickEmitsAtTheFixedPoint) {
    auto& ripple = Ripple(true);
    auto* events = GameObject::Create("events")->AddComponent<engine::EventSystem>();
    auto* click = GameObject::Create("click")->AddComponent<Brivok::ClickEmit>();
    click->ripple = &ripple;
    click->x = 0.25f;
    click->y = 0.75f;
    // The pointer is pressed far from the configured point, so the droplet's position shows that
    // the click's own coordinates are ignored.
    events->PointerDown({900, 100});
    Step();
    Step();  // still held: not a second press
    events->PointerUp({900, 100});
    Step();
    EXPECT_EQ(ripple.dropCount(), 1);
    EXPECT_EQ(ripple.droplets()[0].position, engine::Vector2(0.25f, 0.75f));
    EXPECT_TRUE(log().Contains("press mouse ."));
}

// A list view whose reveal settings a test can reach.
struct TestList : RecyclingListView {
    using ABaseLoopView::displayCurve;
    using ABaseLoopView::displayIdx;
    using ABaseLoopView::displayOnePerTime;
    using ABaseLoopView::enableIntervalDisplay;
    bool CanShow(int i) const { return CheckIndexCanShow(i); }
};

TEST_F(EffectTest, TheRevealClockShowsOneMoreItemPerInterval) {
    auto* list = GameObject::CreateUI("list")->AddComponent<TestList>();
    std::vector<int> made;
    // Set before InitListView, because the first filling would otherwise make items at once.
    list->enableIntervalDisplay = true;
    list->InitListView(5, [&](RecyclingListView&, int index) {
        made.push_back(index);
        return GameObject::CreateUI("item");
    });
    EXPECT_EQ(list->GetLastDisplayIndex(), -1);
    EXPECT_FLOAT_EQ(list->displayOnePerTime, 0.05f) << "the default curve at 0";
    EXPECT_TRUE(made.empty()) << "nothing before the first interval";
    Step(1, 0.04);
    EXPECT_TRUE(made.empty());
    Step(1, 0.02);  // 0.06 s
    EXPECT_EQ(made, std::vector<int>{0});
    // The frame spans four intervals of 0.05 s, but the surplus time does not reveal further
    // items.
    Step(1, 0.2);  // a long frame still reveals one item only
    EXPECT_EQ(made, (std::vector<int>{0, 1}));
    EXPECT_FALSE(list->CanShow(2));
    // Ten frames are more than the three remaining items need, so the size of 5 also shows that
    // none was made twice.
    Step(10, 0.1);
    EXPECT_EQ(made.size(), 5u);

    list->displayOnePerTime = 0;  // no interval: everything at once, the clock stands
    Step();
    // The largest 32-bit integer serves as "no limit", so every index passes the comparison.
    EXPECT_EQ(list->GetLastDisplayIndex(), 2147483647);
    list->enableIntervalDisplay = false;
    // With an index of -1 nothing would pass if the reveal were on, so the result depends on the
    // switch alone.
    list->displayIdx = -1;
    EXPECT_TRUE(list->CanShow(1000)) << "reveal off: any index";
}

TEST_F(EffectTest, ContentSizeFollowsTheItemCount) {
    auto* list = GameObject::CreateUI("list")->AddComponent<RecyclingListView>();
    list->SetContentSizing(true, {10, 20, 30, 40}, {100, 0});
    list->CalculateSize(3);
    auto* rect = static_cast<engine::RectTransform*>(list->transform());
    // An item adds 100 to the width and nothing to the height: three give 350 and four give 450,
    // so 50 of the width is fixed.
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(350, 80));
    int made = 0;
    list->visibleCount = 2;
    // The factory asks for a recycled item first and creates one only when it gets null. A factory
    // that always created would make the child count grow as the list moves.
    list->InitListView(4, [&](RecyclingListView& view, int) {
        ++made;
        GameObject* reused = view.TakeRecycledItem();
        return reused ? reused : GameObject::CreateUI("item");
    });
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(450, 80)) << "sized by the new count";
    EXPECT_EQ(made, 2);
    // Only two items are visible at a time, so showing index 2 releases the item of index 0 for
    // reuse.
    list->MovePanelToItemIndex(2);
    EXPECT_NE(list->GetShownItemByItemIndex(2), nullptr);
    EXPECT_EQ(list->GetShownItemByItemIndex(0), nullptr);
    EXPECT_EQ(list->transform()->childCount(), 2) << "items reused, not made anew";
    list->SetContentSizing(false, {}, {});
    // With sizing off the call leaves the rectangle as it was, even for a larger count.
    list->CalculateSize(10);
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(450, 80));
}

TEST_F(EffectTest, TheGridNumbersItsCellsByRowAndColumn) {
    // The index is row × columns + column, so with three columns cell 4 is row 1, column 1. Two
    // visible rows make six of the eight cells at first.
    auto* grid = GameObject::CreateUI("grid")->AddComponent<RecyclingGridView>();
    grid->columnCount = 3;
    grid->visibleRows = 2;
    std::vector<std::string> cells;
    grid->InitGridView(8, [&](RecyclingGridView&, int index, int row, int column) {
        cells.push_back(std::to_string(index) + "@" + std::to_string(row) + "," +
                        std::to_string(column));
        return GameObject::CreateUI("cell");
    });
    EXPECT_EQ(cells,
              (std::vector<std::string>{"0@0,0", "1@0,1", "2@0,2", "3@1,0", "4@1,1", "5@1,2"}));
    // Row 2 is the last and is only partly filled: it holds cells 6 and 7, and index 8 lies beyond
    // the count.
    grid->MovePanelToRow(2);
    EXPECT_NE(grid->GetShownItemByItemIndex(7), nullptr);
    EXPECT_EQ(grid->GetShownItemByItemIndex(8), nullptr);
}

TEST_F(EffectTest, EffectLayerOrdersAndReplays) {
    auto* layer = GameObject::Create("layer")->AddComponent<Brivok::EffectLayer>();
    auto* a = GameObject::Create("a")->AddComponent<engine::ParticleSystem>();
    auto* c = GameObject::Create("c")->AddComponent<engine::ParticleSystem>();
    // The null entry is skipped but keeps its place in the numbering: with the base 10 the last
    // system gets 10 + 2 = 12.
    layer->particleSystems = {a, nullptr, c};
    layer->SetOrderinLayer(10, true);
    EXPECT_EQ(a->sortingOrder(), 10);
    EXPECT_EQ(c->sortingOrder(), 12);
    layer->SetOrderinLayer(4, false);
    EXPECT_EQ(c->sortingOrder(), 4);

    // Particles must exist before Play(false), or the check that they are cleared would prove
    // nothing.
    Step(10, 0.1);
    EXPECT_GT(a->particleCount(), 0);
    layer->Play(false);
    EXPECT_EQ(a->particleCount(), 0) << "cleared";
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(c->isStopped()) << "only the first is played again";
    layer->Play(true);
    EXPECT_TRUE(c->isPlaying());
    EXPECT_FLOAT_EQ(c->time(), 0);
    auto* empty = GameObject::Create("empty")->AddComponent<Brivok::EffectLayer>();
    empty->Play(false);  // nothing to stop or play
}

TEST_F(EffectTest, SpineParamOrdersFadesAndTints) {
    auto* param = GameObject::Create("param")->AddComponent<Brivok::SpineParam>();
    auto* mesh = GameObject::Create("mesh")->AddComponent<engine::SkeletonMeshView>();
    auto* fx = GameObject::Create("fx")->AddComponent<engine::ParticleSystem>();
    auto* high = GameObject::Create("high")->AddComponent<engine::ParticleSystem>();
    auto* canvas = GameObject::CreateUI("canvas")->AddComponent<engine::Canvas>();
    param->SkeletonMesh = mesh;
    param->particleSystems = {fx, nullptr};
    param->particleSystemsHiger = {high};
    param->canvasList = {canvas, nullptr};
    // The ordinary particles go two below the skeleton, 5 - 2 = 3, while SetOrderinLayerSame puts
    // them on the given order itself.
    param->SetOrderinLayer(5);
    EXPECT_EQ(mesh->sortingOrder(), 5);
    EXPECT_EQ(fx->sortingOrder(), 3);
    param->SetOrderinLayerSame(6);
    EXPECT_EQ(fx->sortingOrder(), 6);
    param->SetEffectHigher(9);
    EXPECT_EQ(high->sortingOrder(), 9);
    param->SetCanvasLayer(11);
    EXPECT_EQ(canvas->sortingOrder(), 11);
    param->HideEffect();
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    param->ReShowEffect();
    EXPECT_TRUE(fx->gameObject()->activeSelf());

    int done = 0;
    param->SetSpineAlpha(1, 0, 0.4f, engine::Ease::Linear, [&] { ++done; });
    // Both fades give 0.5 at 0.2 s. The second then ends and the first runs on to 0 at 0.4 s, so
    // starting a fade does not cancel an earlier one.
    param->SetSpineAlpha(0.5f, 0.5f, 0.2f, engine::Ease::Linear, nullptr);  // in parallel
    Step(2, 0.1);
    EXPECT_NEAR(mesh->skeleton.color.a, 0.5f, 1e-5);
    Step(2, 0.1);
    EXPECT_FLOAT_EQ(mesh->skeleton.color.a, 0.0f);
    EXPECT_EQ(done, 1);
    // The fade left alpha at 0, and the grey tint sets the whole colour, so alpha returns to 1.
    param->SetSpineColorGray();
    EXPECT_EQ(mesh->skeleton.color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    param->SetSpineColorWhite();
    EXPECT_EQ(mesh->skeleton.color, engine::Color::White());

    auto* bare = GameObject::Create("bare")->AddComponent<Brivok::SpineParam>();
    bare->SetSpineAlpha(1, 0, 0.1f, engine::Ease::Linear, [&] { ++done; });
    // Waits 0.3 s, longer than the requested fade, so that a late callback would be noticed.
    Step(3, 0.1);
    EXPECT_EQ(done, 1) << "no skeleton: no callback";
}

TEST_F(EffectTest, SkeletonGraphicUtilPlaysClearsAndFliesItsCounter) {
    // One bone and two empty animations are enough, as only the names of the tracks' animations
    // are checked.
    auto data = engine::SkeletonData::Parse(
        R"({"bones": [{"name": "root"}], "animations": {"win": {}, "idle": {}}})", "cell.json");
    auto* cell = GameObject::CreateUI("cell");
    auto* label = GameObject::CreateUI("times");
    label->transform()->SetParent(cell->transform(), false);
    label->AddComponent<engine::RichText>();
    auto* tool = GameObject::CreateUI("fly");
    tool->transform()->SetParent(cell->transform(), false);
    tool->AddComponent<Brivok::FlyTool>();
    auto* view = GameObject::CreateUI("spine")->AddComponent<engine::SkeletonUIView>();
    view->skeleton.SetData(data);
    // The label and the flight tool are already children at this point, because the component has
    // found both as soon as it is added.
    auto* util = cell->AddComponent<Brivok::SkelecionGraphicUtil>();
    ASSERT_NE(util->counterLabel(), nullptr);
    ASSERT_NE(util->flightTool(), nullptr);

    // With no skeleton view assigned the call only logs. The same call after the assignment plays
    // on track 1 and leaves track 0 empty.
    util->PlaySpineAnimation("win");
    EXPECT_TRUE(log().Contains("skelecionGraphic == null"));
    util->skelecionGraphic = view;
    util->PlaySpineAnimation("win");
    EXPECT_EQ(view->CurrentAnimation(1), "win");
    EXPECT_EQ(view->CurrentAnimation(0), "");
    util->PauseSpineAniamtion();
    // Pausing puts an empty animation on tracks 0 to 2, including those that played nothing, and
    // leaves track 3 untouched.
    for (int track : {0, 1, 2}) {
        ASSERT_NE(view->state().GetCurrent(track), nullptr) << track;
        EXPECT_TRUE(view->state().GetCurrent(track)->isEmpty()) << track;
    }
    EXPECT_EQ(view->state().GetCurrent(3), nullptr);

    util->SetTimes("x5");
    EXPECT_EQ(util->counterLabel()->text(), "x5");
    // Moves the label away from the origin, so that its return to zero after the flight can be
    // seen.
    util->counterLabel()->transform()->SetLocalPosition({3, 3, 0});
    int done = 0;
    util->FlyPos({50, 60, 0}, 0.2f, [&] { ++done; });
    // The 0.3 s outlast the 0.2 s flight. Its end places the tool at the target, recentres and
    // empties the label, and calls back once.
    Step(3, 0.1);
    EXPECT_EQ(util->flightTool()->transform()->position(), Vector3(50, 60, 0));
    EXPECT_EQ(util->counterLabel()->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(util->counterLabel()->text(), "");
    EXPECT_EQ(done, 1);
}

TEST_F(EffectTest, EqualiserBarsLayoutsEventsAndIds) {
    auto* wave = GameObject::CreateUI("wave")->AddComponent<SoundWaveEffect>();
    for (int i = 0; i < 4; ++i)
        GameObject::CreateUI("bar")->transform()->SetParent(wave->transform(), false);
    wave->PlayEffect();
    for (int frame = 0; frame < 20; ++frame) {
        Step(1, 0.05);
        for (int i = 0; i < 4; ++i) {
            auto* bar = static_cast<engine::RectTransform*>(wave->transform()->GetChild(i));
            // Skips frames where a bar may still be changing: four frames of 0.05 s make one 0.2 s
            // step, so frames 3, 7, 11, 15 and 19 are checked.
            if (frame % 4 != 3) continue;  // at the end of each 0.2 s step
            EXPECT_EQ(bar->sizeDelta().x, 21.0f);
            // The height is only bounded, from 23 to 89, whereas the width is exact.
            EXPECT_GE(bar->sizeDelta().y, 23.0f);
            EXPECT_LE(bar->sizeDelta().y, 89.0f);
        }
    }
    wave->StopEffect();
    EXPECT_FALSE(wave->IsInvoking("Play"));

    auto* heap = GameObject::Create("heap")->AddComponent<ItemHeap>();
    // The offset grows with the child's index: 2 × -20 = -40 for the third card.
    heap->yDistance = -20;
    for (int i = 0; i < 3; ++i)
        GameObject::Create("card")->transform()->SetParent(heap->transform(), false);
    heap->RefreshItem();
    EXPECT_EQ(heap->transform()->GetChild(2)->localPosition(), Vector3(0, -40, 0));
    EXPECT_EQ(heap->transform()->GetChild(1)->localPosition(), Vector3(0, -20, 0));
    heap->ClearChild();
    EXPECT_EQ(heap->transform()->childCount(), 0) << "destroyed at once";

    auto* relay = GameObject::Create("anim")->AddComponent<Brivok::AnimatorEvent>();
    relay->Event("dropped");  // no callback: dropped
    std::vector<std::string> events;
    relay->OnEvent = [&](std::string name) { events.push_back(std::move(name)); };
    auto* animator = relay->gameObject()->AddComponent<engine::Animator>();
    engine::AnimatorLayerData layer;
    // The animation event carries the method name "Event" and the text "coins". The animator calls
    // that method on its own object, and the relay hands the text to OnEvent.
    layer.states.push_back({"win", 1, false, 1, {{0.2f, "Event", "coins", 0, 0}}});
    animator->layers = {layer};
    animator->Play("win");
    // Runs 0.3 s, past the event at 0.2, and the list must hold it exactly once.
    Step(3, 0.1);
    EXPECT_EQ(events, std::vector<std::string>{"coins"});

    auto* one = GameObject::Create("g1")->AddComponent<Brivok::PokerGroupItem>();
    auto* two = GameObject::Create("g2")->AddComponent<Brivok::PokerGroupItem>();
    // The id is the object's instance id narrowed to 32 bits, hence the cast before comparing.
    EXPECT_EQ(one->GetID(), static_cast<std::int32_t>(one->gameObject()->GetInstanceID()));
    EXPECT_NE(one->GetID(), two->GetID());
}

}  // namespace
