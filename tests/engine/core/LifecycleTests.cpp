// The lifecycle order of components, pinned by a component that records its callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

using engine::GameObject;
using engine::Object;
using engine::Ref;
using Calls = std::vector<std::string>;

// Writes each callback as "object.Callback" into a list owned by the test. Recorders on several
// objects share that list, so it also shows the order between objects.
class Recorder : public engine::Component {
public:
    explicit Recorder(Calls& calls) : calls_(calls) {}
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    // Reads the object's name at the moment of the call, so the object must still be reachable
    // even from OnDisable and OnDestroy.
    void Record(const char* what) { calls_.push_back(gameObject()->name() + "." + what); }
    Calls& calls_;
};

class LifecycleTest : public testing_support::EngineTest {
protected:
    // The list is handed on to the Recorder constructor, which keeps a reference to it.
    Recorder* AddRecorder(GameObject* object) { return object->AddComponent<Recorder>(calls); }
    // Returns the recorded calls and leaves the list empty, so each expectation covers just what
    // happened since the previous Take.
    Calls Take() { return std::exchange(calls, {}); }
    Calls calls;
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponentStartRunsBeforeTheFirstUpdate) {
    GameObject* a = GameObject::Create("a");
    AddRecorder(a);
    // Checked before any Step, so both callbacks must have run by the time AddComponent returned.
    // Start is left to the first frame and is absent from the second.
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate"}));
    Step();
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsOnInactiveObjectsWakeAtTheFirstActivation) {
    GameObject* a = GameObject::Create("a");
    a->SetActive(false);
    AddRecorder(a);
    // A frame passes while the object is inactive, to show that neither waking nor updating
    // happens there.
    Step();
    EXPECT_TRUE(Take().empty());
    a->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
    // This toggle falls between waking and the first frame. Start is still outstanding afterwards,
    // and the next Step runs it once.
    a->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"a.OnDisable", "a.OnEnable"})) << "Awake runs once";
    Step();
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationCascadesParentsFirstAndStopsAtChildrenInactiveThemselves) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    GameObject* off = GameObject::Create("off");
    GameObject* grandchild = GameObject::Create("grandchild");
    // Builds root with the children child and off, and grandchild below child. Only off and root
    // are switched off themselves; the other two are inactive merely because root is.
    child->transform()->SetParent(root->transform());
    off->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    off->SetActive(false);
    root->SetActive(false);
    // Added while the whole tree is inactive, so no Awake runs yet and the later activation has to
    // deliver it.
    for (GameObject* o : {root, child, off, grandchild})
        AddRecorder(o);
    EXPECT_TRUE(Take().empty());

    root->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable",
                             "grandchild.Awake", "grandchild.OnEnable"}));
    EXPECT_FALSE(off->activeInHierarchy());
    EXPECT_TRUE(grandchild->activeInHierarchy());

    root->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"root.OnDisable", "child.OnDisable", "grandchild.OnDisable"}));
    // The object's own flag survives a parent's deactivation. That is what lets the parent's next
    // activation bring the child back while leaving off alone.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDeactivates) {
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* a = GameObject::Create("a");
    AddRecorder(a);
    // Drops the Awake and OnEnable from adding the recorder, so the lists below hold the effects
    // of reparenting alone.
    Take();
    a->transform()->SetParent(hidden->transform());
    EXPECT_EQ(Take(), (Calls{"a.OnDisable"}));
    // Back at the top level the object's own flag, never cleared, counts again. Both changes take
    // effect inside SetParent, without a Step.
    a->transform()->SetParent(nullptr);
    EXPECT_EQ(Take(), (Calls{"a.OnEnable"}));
}

TEST_F(LifecycleTest, DisablingAComponentSkipsItsUpdatesAndStartWaitsUntilItIsEnabled) {
    GameObject* a = GameObject::Create("a");
    Recorder* recorder = AddRecorder(a);
    // Disabled before any frame has run, so Start is still owed. Three frames pass without it, and
    // it comes in the first frame after enabling.
    recorder->SetEnabled(false);
    Step(3);
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    recorder->SetEnabled(true);
    Step();
    // OnEnable was recorded by SetEnabled itself; the other three came from the Step.
    EXPECT_EQ(Take(), (Calls{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsCarriedOutAtTheEndOfTheFrame) {
    GameObject* a = GameObject::Create("a");
    Ref<GameObject> ref = a;
    Ref<Recorder> recorder = AddRecorder(a);
    Step();
    Take();
    // Marks the object and returns. The raw pointer stays usable until the frame has ended; after
    // the next Step the test looks at the Refs alone.
    Object::Destroy(a);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_TRUE(a->IsPendingDestroy());
    EXPECT_EQ(GameObject::Find("a"), nullptr) << "but no longer found";
    Step();
    // The doomed object still gets a whole frame of updates before it is disabled and destroyed.
    EXPECT_EQ(Take(), (Calls{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_FALSE(recorder);
}

TEST_F(LifecycleTest, DestroyImmediateTakesChildrenWithItAndNullsEveryRef) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    AddRecorder(root);
    AddRecorder(child);
    Ref<GameObject> childRef = child;
    Ref<engine::Transform> childTransform = child->transform();
    Take();
    Object::DestroyImmediate(root);
    // The whole tree is disabled before anything in it is destroyed, parents first in both passes.
    // An OnDisable can therefore still find the other objects of the tree.
    EXPECT_EQ(Take(),
              (Calls{"root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childTransform);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    GameObject* a = GameObject::Create("a");
    Ref<Recorder> recorder = AddRecorder(a);
    Take();
    // Passes the component, not its object, so the object and its name lookup must survive. The
    // component had not started yet, and it still gets Start and one frame of updates first.
    Object::Destroy(recorder.get());
    Step();
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(recorder);
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(GameObject::Find("a"), nullptr);
}

TEST_F(LifecycleTest, ObjectsThatNeverWokeGetNoOnDestroy) {
    GameObject* a = GameObject::Create("a");
    a->SetActive(false);
    // Awake is put off because the object is inactive. Destroying it then gives no OnDisable
    // either, since OnEnable never ran.
    AddRecorder(a);
    Object::DestroyImmediate(a);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, TheTransformCannotBeDestroyedOnItsOwn) {
    GameObject* a = GameObject::Create("a");
    // The request is refused with a log entry, and the object keeps its transform.
    Object::DestroyImmediate(a->transform());
    EXPECT_NE(a->transform(), nullptr);
    EXPECT_TRUE(log().ContainsPart("Cannot destroy the transform of 'a'"));
}

// Components that change the world from inside their callbacks.
class SelfDestroyer : public engine::Component {
public:
    // Nothing follows this call, because the component goes away with its object and its members
    // must not be touched afterwards.
    void Update() override { Object::DestroyImmediate(gameObject()); }
};

class Spawner : public engine::Component {
public:
    explicit Spawner(Calls& calls) : calls_(calls) {}
    void Update() override {
        if (!spawned_) {
            // Set before the object is created, so later frames do not spawn another one and blur
            // the expected list.
            spawned_ = true;
            GameObject::Create("spawned")->AddComponent<Recorder>(calls_);
        }
    }

private:
    Calls& calls_;
    bool spawned_ = false;
};

TEST_F(LifecycleTest, AnUpdateThatDestroysItsOwnObjectDoesNotDisturbTheOthers) {
    // Created ahead of b, so a removal that disturbed the loop over the components could cost b an
    // Update; the full list for two frames rules that out.
    GameObject::Create("doomed")->AddComponent<SelfDestroyer>();
    AddRecorder(GameObject::Create("b"));
    Take();
    Step(2);
    EXPECT_EQ(Take(), (Calls{"b.Start", "b.Update", "b.LateUpdate", "b.Update", "b.LateUpdate"}));
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(LifecycleTest, AComponentCreatedDuringUpdateStartsInTheNextFrame) {
    GameObject::Create("spawner")->AddComponent<Spawner>(calls);
    // The new recorder wakes inside the spawner's Update. It gets no LateUpdate in this frame,
    // although that phase comes afterwards.
    Step();
    EXPECT_EQ(Take(), (Calls{"spawned.Awake", "spawned.OnEnable"}))
        << "no per-frame hook runs before Start";
    Step();
    EXPECT_EQ(Take(), (Calls{"spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

// Throws a standard exception from one callback and an engine exception from the other, to cover
// how both kinds are named in the log.
class Thrower : public engine::Component {
public:
    void Awake() override { throw std::runtime_error("awake failed"); }
    void Update() override { throw engine::InvalidOperationException("update failed"); }
};

TEST_F(LifecycleTest, ExceptionsInCallbacksAreLoggedAndTheLoopGoesOn) {
    GameObject::Create("t")->AddComponent<Thrower>();
    AddRecorder(GameObject::Create("b"));
    Take();
    Step(2);
    EXPECT_EQ(Take(), (Calls{"b.Start", "b.Update", "b.LateUpdate", "b.Update", "b.LateUpdate"}));
    EXPECT_TRUE(log().ContainsPart("std::runtime_error: awake failed"));
    // One from Awake and one from Update in each of the two frames. The failed Awake therefore
    // neither escapes from AddComponent nor stops later updates.
    EXPECT_EQ(log().Messages(engine::LogLevel::Exception).size(), 3u);
    EXPECT_TRUE(log().Contains("InvalidOperationException: update failed"));
}

TEST_F(LifecycleTest, ShutdownTellsQuitThenDestroysEverything) {
    struct QuitRecorder : engine::Component {
        explicit QuitRecorder(Calls& c) : calls(c) {}
        void OnApplicationQuit() override { calls.push_back("quit"); }
        void OnDestroy() override { calls.push_back("destroy"); }
        Calls& calls;
    };
    GameObject* a = GameObject::Create("a");
    a->AddComponent<QuitRecorder>(calls);
    // Marks the object to outlive scene loads, so its destruction below shows that shutdown makes
    // no exception for it.
    GameObject::DontDestroyOnLoad(a);
    Ref<GameObject> ref = a;
    engine().Shutdown();
    EXPECT_EQ(Take(), (Calls{"quit", "destroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FocusChangesReachActiveObjectsOnly) {
    struct FocusRecorder : engine::Component {
        explicit FocusRecorder(Calls& c) : calls(c) {}
        void OnApplicationFocus(bool focus) override {
            calls.push_back(gameObject()->name() + (focus ? ".focus" : ".blur"));
        }
        Calls& calls;
    };
    GameObject::Create("on")->AddComponent<FocusRecorder>(calls);
    GameObject* off = GameObject::Create("off");
    off->AddComponent<FocusRecorder>(calls);
    // Deactivated after its component was added, so the recorder is awake and enabled but must
    // hear of neither change.
    off->SetActive(false);
    engine().SetApplicationFocus(false);
    // The state is already updated when the setter returns, with no Step between.
    EXPECT_FALSE(engine::Application::isFocused());
    engine().SetApplicationFocus(true);
    EXPECT_EQ(Take(), (Calls{"on.blur", "on.focus"}));
}

}  // namespace
