// The stand-ins that hold animation state: skeleton exports and their animation state,
// particle systems, animators, cameras with image passes, and textures made in code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Camera.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

using engine::GameObject;

// The smallest export that covers the cases below: "spin" has bone keys up to 1.5 s and events at
// 0.25 s and 1.0 s, "idle" has a single slot key at 0.75 s, and "empty" has no keys at all.
// Changing a time here shifts the expected event lists of the animation state tests.
constexpr const char* kExport = R"({
  "skeleton": {"hash": "x", "spine": "3.8.99", "width": 200, "height": 300},
  "bones": [{"name": "root"}, {"name": "coin", "parent": "root"}],
  "slots": [{"name": "face", "bone": "coin", "attachment": "gold", "color": "ff000080"}],
  "skins": [{"name": "default", "attachments": {"face": {"gold": {"width": 10}, "silver": {}}}}],
  "events": {"hit": {"int": 3, "string": "boom"}, "end": {}},
  "animations": {
    "spin": {"bones": {"coin": {"rotate": [{"angle": 0}, {"time": 0.5, "angle": 90},
                                           {"time": 1.5, "angle": 0}]}},
             "events": [{"time": 0.25, "name": "hit"}, {"time": 1.0, "name": "end"}]},
    "idle": {"slots": {"face": {"color": [{"time": 0.75, "color": "ffffffff"}]}}},
    "empty": {}
  }
})";

// Parses afresh on each call, so tests share no data; "coin.json" is the source name passed along
// with the text.
std::shared_ptr<const engine::SkeletonData> Data() {
    return engine::SkeletonData::Parse(kExport, "coin.json");
}

TEST(SkeletonDataTest, AnExportGivesItsNamesDurationsAndEvents) {
    auto data = Data();
    EXPECT_EQ(data->width(), 200);
    ASSERT_EQ(data->bones().size(), 2u);
    EXPECT_EQ(data->bones()[1].parent, "root");
    ASSERT_EQ(data->slots().size(), 1u);
    EXPECT_EQ(data->slots()[0].attachment, "gold");
    // The last two hex digits of "ff000080" are the alpha: 80 is 128, so about 0.502 of 255.
    EXPECT_NEAR(data->slots()[0].color.a, 128 / 255.0f, 1e-6);
    ASSERT_EQ(data->skins().size(), 1u);
    EXPECT_EQ(data->skins()[0].attachments.size(), 2u);
    ASSERT_NE(data->FindAnimation("spin"), nullptr);
    // The duration is the time of the latest key: 1.5 for the bone keys of "spin", 0.75 for the
    // slot key of "idle", and 0 without keys.
    EXPECT_FLOAT_EQ(data->FindAnimation("spin")->duration, 1.5f);
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 0.75f);
    EXPECT_FLOAT_EQ(data->FindAnimation("empty")->duration, 0.0f);
    const auto& events = data->FindAnimation("spin")->events;
    ASSERT_EQ(events.size(), 2u);
    // The key in the animation holds just a time and a name; the 3 and "boom" come from the
    // export's event table, looked up by that name.
    EXPECT_EQ(events[0].event.intValue, 3);
    EXPECT_EQ(events[0].event.stringValue, "boom");
    EXPECT_EQ(data->FindAnimation("run"), nullptr);
}

TEST(SkeletonDataTest, BadExportsFailWithTheirSource) {
    // In order: no JSON, a list instead of an object, no bones, a bone without a name, an event
    // key missing from the event table, and a colour that is not hex.
    const char* cases[] = {
        "not json",
        "[1, 2]",
        R"({"slots": []})",
        R"({"bones": [{"parent": "x"}]})",
        R"({"bones": [], "animations": {"a": {"events": [{"name": "nope"}]}}})",
        R"({"bones": [], "slots": [{"name": "s", "color": "zz"}]})",
    };
    for (const char* json : cases) {
        try {
            engine::SkeletonData::Parse(json, "bad.json");
            ADD_FAILURE() << "accepted: " << json;
        } catch (const engine::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
        }
    }
    // Deep nesting neither overflows the stack nor is refused for it.
    std::string deep = R"({"bones": [], "animations": {"a": )";
    // The result is well-formed JSON, 100,000 lists deep, so the refusal must come from the
    // animation's type and not from its syntax.
    for (int i = 0; i < 100000; ++i)
        deep += "[";
    for (int i = 0; i < 100000; ++i)
        deep += "]";
    deep += "}}";
    EXPECT_THROW(engine::SkeletonData::Parse(deep, "deep.json"), engine::FormatException)
        << "an animation must be an object";
}

TEST(AnimationStateTest, TracksFireEventsAndCompletionsAtTheirTimes) {
    engine::AnimationState state(Data());
    std::vector<std::string> seen;
    // Both callbacks write to one list, which makes the order between events and completions part
    // of the check.
    state.Event = [&](engine::TrackEntry& e, const engine::SkeletonEventData& event) {
        seen.push_back(e.animationName() + ":" + event.name);
    };
    state.Complete = [&](engine::TrackEntry& e) { seen.push_back(e.animationName() + " done"); };
    EXPECT_THROW(state.SetAnimation(0, "run", true), engine::ArgumentException);
    // Called again to read the message, which EXPECT_THROW does not give access to.
    try {
        state.SetAnimation(0, "run", true);
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "animation not found: run");
    }
    state.SetAnimation(1, "spin", true);
    for (int i = 0; i < 16; ++i)
        state.Update(0.2f);  // 3.2 s: two whole passes and a bit
    // 3.2 s in (a little less, summed in floats): the third pass has not reached its hit.
    EXPECT_EQ(seen, (std::vector<std::string>{"spin:hit", "spin:end", "spin done", "spin:hit",
                                              "spin:end", "spin done"}));
    // A pass lasts 1.5 s, so passes end at 1.5 and 3.0. The hits fall at 0.25 and 1.75, and the
    // next one would come at 3.25, just after the 3.2 s played.
    EXPECT_EQ(state.GetCurrent(1)->completedLoops, 2);
    EXPECT_EQ(state.GetCurrent(0), nullptr);

    seen.clear();
    state.SetAnimation(0, "idle", false);
    // "idle" ends at 0.75 s, inside this first step, and does not loop, so the second step adds
    // nothing for it. The spin goes from 3.2 to 4.2 s (hit at 3.25, end at 4.0) and then to 5.2 s
    // (done at 4.5, hit at 4.75).
    state.Update(1.0f);
    state.Update(1.0f);
    // Track 0 before track 1 in each step; the spin on track 1 goes on meanwhile.
    EXPECT_EQ(seen, (std::vector<std::string>{"idle done", "spin:hit", "spin:end", "spin done",
                                              "spin:hit"}));
    // An emptied track still has a current entry, with an empty name, unlike a track that was
    // never set, where GetCurrent gives null.
    state.SetEmptyAnimation(1, 0);
    EXPECT_TRUE(state.GetCurrent(1)->isEmpty());
    EXPECT_EQ(state.GetCurrent(1)->animationName(), "");
}

TEST(AnimationStateTest, ACallbackMayReplaceItsOwnTrack) {
    engine::AnimationState state(Data());
    int completions = 0;
    state.Complete = [&](engine::TrackEntry& e) {
        ++completions;
        // The callback also runs for the spin it starts; without this test of the name, that
        // completion would start the spin over again.
        if (e.animationName() == "idle") {
            state.SetAnimation(0, "spin", false);
            // Index 30 is far past track 0, so the set of tracks grows while Update is still
            // working on it and e is still in use by the caller.
            state.SetAnimation(30, "spin", false);  // more tracks, no reallocation
        }
    };
    state.SetAnimation(0, "idle", false);
    state.Update(1.0f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "spin");
    EXPECT_EQ(completions, 1);
    state.AddAnimation(0, "idle", true, 0);
    // The spin lasts 1.5 s, so 1.6 s is sure to pass its end and let the queued animation take
    // over.
    state.Update(1.6f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "idle") << "queued after the end";
}

class AnimComponentTest : public testing_support::EngineTest {};

TEST_F(AnimComponentTest, ViewsPlayTheirSkeletonWithTheFrame) {
    auto* view = GameObject::CreateUI("spine")->AddComponent<engine::SkeletonUIView>();
    view->skeleton.SetData(Data());
    view->state().SetAnimation(0, "spin", true);
    Step(3, 0.1);
    EXPECT_EQ(view->CurrentAnimation(0), "spin");
    // Three frames of 0.1 s; the view advances its state itself, without an Update call from the
    // test.
    EXPECT_NEAR(view->state().GetCurrent(0)->time, 0.3f, 1e-5);
    auto* mesh = GameObject::Create("mesh")->AddComponent<engine::SkeletonMeshView>();
    mesh->renderer.sortingOrder = 7;
    EXPECT_EQ(mesh->sortingOrder(), 7);
    EXPECT_EQ(mesh->skeletonData(), nullptr) << "no export given";
}

TEST_F(AnimComponentTest, ParticleSystemsEmitOverTimeAndObeyTheirParents) {
    auto* root = GameObject::Create("fx");
    auto* child = GameObject::Create("sparks");
    child->transform()->SetParent(root->transform());
    auto* parent = root->AddComponent<engine::ParticleSystem>();
    auto* sparks = child->AddComponent<engine::ParticleSystem>();
    // Ten particles a second that live one second settle at ten alive, which the counts below
    // build on.
    for (auto* system : {parent, sparks}) {
        system->rateOverTime = 10;
        system->startLifetime = 1;
        system->playOnAwake = false;
    }
    // Clearing first makes the counts start from zero, whatever the systems did when they were
    // added. The flag includes the child system.
    parent->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    parent->Play(true);
    EXPECT_TRUE(sparks->isPlaying());
    Step(5, 0.1);
    EXPECT_EQ(parent->particleCount(), 5);
    Step(10, 0.1);
    EXPECT_EQ(parent->particleCount(), 10) << "each lives a second";
    // After 1.5 s at 10 a second 15 have been emitted; the five from the first half second are
    // dead.
    EXPECT_EQ(parent->totalEmitted(), 15);
    parent->Stop(false);
    // The ten alive at the stop were emitted between 0.5 s and 1.5 s; half a second later the
    // older five are gone.
    Step(5, 0.1);
    EXPECT_EQ(parent->particleCount(), 5) << "no new particles; the old ones die out";
    EXPECT_EQ(sparks->particleCount(), 10) << "the child goes on";
    parent->Clear(true);
    EXPECT_EQ(sparks->particleCount(), 0);
    // Starts over and runs 0.55 s at once: 5.5 particles are due, so five whole ones exist. The
    // system is left paused.
    parent->Simulate(0.55f, true, true);
    EXPECT_EQ(parent->particleCount(), 5);
    EXPECT_TRUE(parent->isPaused());
    parent->Simulate(0, true, true);  // rewound
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_FLOAT_EQ(parent->time(), 0);
}

// Records the string of events whose function name is "Event" and returns false for others. It
// sits on the same object as the animator, which finds it there.
struct EventSink : engine::Component, engine::AnimationEventReceiver {
    std::vector<std::string> events;
    bool ReceiveAnimationEvent(const engine::AnimationEventData& event) override {
        if (event.functionName != "Event") return false;
        events.push_back(event.stringParameter);
        return true;
    }
};

TEST_F(AnimComponentTest, AnimatorsPlayStatesByNameAndSendTheirEvents) {
    auto* object = GameObject::Create("blink");
    auto* sink = object->AddComponent<EventSink>();
    auto* animator = object->AddComponent<engine::Animator>();
    engine::AnimatorLayerData base;
    base.states.push_back({"idle", 1.0f, true, 1, {}});
    engine::AnimatorLayerData top;
    top.name = "Top";
    top.states.push_back(
        {"show", 1.0f, false, 1, {{0.5f, "Event", "half", 0, 0}, {0.9f, "Event", "late", 0, 0}}});
    animator->layers = {base, top};
    animator->Play("show");  // found on layer 1
    EXPECT_TRUE(animator->IsInState(1, "show"));
    // 0.6 s passes the event at 0.5 but not the one at 0.9.
    Step(6, 0.1);
    EXPECT_EQ(sink->events, std::vector<std::string>{"half"});
    // Starting at 0.8 skips the event at 0.5, so "half" is not sent twice; the two frames reach
    // 1.0 and pass 0.9.
    animator->Play("show", 1, 0.8f);
    Step(2, 0.1);
    EXPECT_EQ(sink->events, (std::vector<std::string>{"half", "late"}));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 1.0f);
    // An unknown state is logged and does not throw.
    animator->Play("missing");
    EXPECT_TRUE(log().ContainsPart("no state named missing"));
}

// Copies the image and then marks pixel (0, 0), so the test can tell that the pass ran and that
// the rest came from the source.
struct Invert : engine::Component, engine::ImagePass {
    void OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) override {
        engine::Blit(source, destination);
        destination.SetPixel32(0, 0, {1, 2, 3, 4});
    }
};

TEST_F(AnimComponentTest, CamerasRunTheirImagePassesAndTexturesKeepTheirFormat) {
    auto* camera = GameObject::Create("camera")->AddComponent<engine::Camera>();
    EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 1920.0f);
    engine::Texture2D source(2, 2), destination(2, 2);
    source.SetPixel32(1, 1, {9, 9, 9, 9});
    // Without a pass on the camera the image is still copied through, and it does not count as
    // treated.
    camera->RenderImagePasses(source, destination);
    EXPECT_EQ(destination.GetPixel32(1, 1), (engine::Color32{9, 9, 9, 9})) << "copied";
    EXPECT_EQ(camera->imagesTreated(), 0);
    camera->gameObject()->AddComponent<Invert>();
    camera->RenderImagePasses(source, destination);
    EXPECT_EQ(destination.GetPixel32(0, 0), (engine::Color32{1, 2, 3, 4}));
    EXPECT_EQ(camera->imagesTreated(), 1);

    engine::Texture2D alpha(4, 1, engine::TextureFormat::Alpha8, false);
    alpha.SetPixel(2, 0, {0.2f, 0.4f, 0.6f, 0.5f});
    // An Alpha8 texture keeps the alpha alone: the colour reads back as white, and 0.5 * 255 =
    // 127.5 rounds to 128.
    EXPECT_EQ(alpha.GetPixel32(2, 0), (engine::Color32{255, 255, 255, 128}));
    EXPECT_EQ(alpha.GetPixel32(0, 0).a, 0);
    alpha.Apply();
    EXPECT_EQ(alpha.applyCount(), 1);
}

}  // namespace
