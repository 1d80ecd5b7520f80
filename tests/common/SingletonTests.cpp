// The single-instance bases, the frame-task host and the null test for engine objects.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "common/EngineObjectExtention.h"
#include "common/FrameTaskConfig.h"
#include "common/FrameTaskUtil.h"
#include "common/MonoSingleton.h"
#include "common/Singleton.h"
#include "engine/core/Scene.h"

namespace {

using engine::GameObject;

// Counts its Init and Dispose calls so that the tests can tell a created, a reused and a replaced
// manager apart.
class AudioManager : public Brivok::MonoSingleton<AudioManager> {
public:
    int inits = 0;
    // Static, because it is read after the disposed manager has been given up; SetUp sets it back
    // to 0 so tests don't see each other's counts.
    static inline int disposals = 0;
    void Dispose() override { ++disposals; }

protected:
    void Init() override { ++inits; }
};

// A second manager type, used to show that two managers share one Boot object.
class NetManager : public Brivok::MonoSingleton<NetManager> {};

class MonoSingletonTest : public testing_support::EngineTest {
protected:
    void SetUp() override { AudioManager::disposals = 0; }
    // Walks the full hierarchies of the active and the persistent scene, because managers end up
    // in the persistent one while objects made by a test start in the active one. A count of 1
    // therefore also rules out a stray duplicate.
    static int CountNamed(const std::string& name) {
        int count = 0;
        auto visit = [&](engine::Scene& scene) {
            for (GameObject* root : scene.GetRootGameObjects()) {
                root->VisitHierarchy([&](GameObject& o) {
                    // The comparison adds 1 or 0; returning true keeps the walk going into the
                    // rest of the hierarchy.
                    count += o.name() == name;
                    return true;
                });
            }
        };
        visit(*engine::SceneManager::GetActiveScene());
        visit(*engine::SceneManager::persistentScene());
        return count;
    }
};

TEST_F(MonoSingletonTest, TheFirstReadCreatesOneObjectNamedAfterTheClassUnderAPersistentBoot) {
    AudioManager& audio = AudioManager::Instance();
    EXPECT_EQ(&AudioManager::Instance(), &audio);
    EXPECT_EQ(audio.inits, 1);
    EXPECT_EQ(audio.gameObject()->name(), "AudioManager");
    GameObject* boot = GameObject::Find("Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(audio.transform()->parent(), boot->transform());
    EXPECT_EQ(boot->scene(), engine::SceneManager::persistentScene());

    NetManager& net = NetManager::Instance();
    EXPECT_EQ(net.transform()->parent(), boot->transform());
    EXPECT_EQ(CountNamed("Boot"), 1);
    EXPECT_EQ(CountNamed("AudioManager"), 1);
}

TEST_F(MonoSingletonTest, AnExistingBootIsUsedAsItIs) {
    GameObject* boot = GameObject::Create("Boot");
    AudioManager& audio = AudioManager::Instance();
    EXPECT_EQ(audio.transform()->parent(), boot->transform());
    EXPECT_EQ(CountNamed("Boot"), 1);
    EXPECT_FALSE(boot->scene()->isPersistent()) << "whoever made it decides whether it persists";
}

TEST_F(MonoSingletonTest, AManagerAlreadyInTheSceneIsFoundAndASecondOneIsNotTheInstance) {
    GameObject* placed = GameObject::Create("Placed");
    // No Instance() call comes first: adding the component is enough to make it the instance and
    // to move its object to the persistent scene.
    AudioManager* first = placed->AddComponent<AudioManager>();
    EXPECT_EQ(placed->scene(), engine::SceneManager::persistentScene()) << "made persistent";
    EXPECT_EQ(&AudioManager::Instance(), first);
    EXPECT_EQ(GameObject::Find("Boot"), nullptr) << "nothing was created";

    // The second manager is initialised and made persistent like the first, but it does not take
    // over the role of instance.
    AudioManager* second = GameObject::Create("Another")->AddComponent<AudioManager>();
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(second->gameObject()->scene(), engine::SceneManager::persistentScene());
    EXPECT_EQ(&AudioManager::Instance(), first);
}

TEST_F(MonoSingletonTest, AfterDestroySelfTheNextReadMakesAFreshManager) {
    AudioManager& old = AudioManager::Instance();
    // A Ref can be tested after the object is gone, which the plain reference cannot.
    engine::Ref<AudioManager> oldRef = &old;
    old.DestroySelf();
    EXPECT_EQ(AudioManager::disposals, 1);
    // Read before the next frame: a new manager must be given at once, while the old reference is
    // checked for null after Step.
    AudioManager& fresh = AudioManager::Instance();
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.inits, 1);
    Step();
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(&AudioManager::Instance(), &fresh);
}

TEST_F(MonoSingletonTest, AManagerDestroyedBehindItsBackIsReplacedWithoutDispose) {
    AudioManager& old = AudioManager::Instance();
    // Destroying the object directly bypasses DestroySelf, so Dispose is not called and the count
    // stays 0.
    engine::Object::DestroyImmediate(old.gameObject());
    AudioManager& fresh = AudioManager::Instance();
    EXPECT_EQ(fresh.inits, 1);
    EXPECT_EQ(AudioManager::disposals, 0);
}

TEST_F(MonoSingletonTest, FrameTaskUtilStartsTasksByName) {
    int steps = 0;
    Brivok::FrameTaskUtil& util = Brivok::FrameTaskUtil::Instance();
    // A coroutine lambda reaches its captures through the closure object, so the registered
    // function has to live as long as the task it started.
    util.RegisterFrameTask("Tick", [&steps]() -> engine::FrameTask {
        for (;;) {
            ++steps;
            co_await engine::NextFrame();
        }
    });
    EXPECT_TRUE(util.StartFrameTask1("Tick"));
    Step(2);
    // One step runs when the task starts and one in each of the two frames, 1 + 2 = 3.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(util.StartFrameTask1("Missing"));
}

TEST_F(MonoSingletonTest, IsNullHoldsForNullAndForDestroyedObjects) {
    GameObject* object = GameObject::Create("o");
    engine::Ref<GameObject> ref = object;
    EXPECT_TRUE(Brivok::EngineObjectExtention::IsNull(static_cast<engine::Object*>(nullptr)));
    EXPECT_FALSE(Brivok::EngineObjectExtention::IsNull(object));
    EXPECT_FALSE(Brivok::EngineObjectExtention::IsNull(ref));
    // From here the raw pointer dangles, so the last check goes through the Ref.
    engine::Object::DestroyImmediate(object);
    EXPECT_TRUE(Brivok::EngineObjectExtention::IsNull(ref));
}

TEST(FrameTaskConfigTest, ListsTheWaitInstructionThenTheWebRequest) {
    EXPECT_EQ(Brivok::FrameTaskConfig::BindingTypes(),
              (std::vector<std::string_view>{"engine::WaitForSeconds", "engine::WebRequest"}));
}

// The counterpart without an engine object: created counts constructions over the whole run, inits
// counts Init calls on one instance.
class Share : public Brivok::Singleton<Share> {
public:
    static inline int created = 0;
    int inits = 0;
    Share() { ++created; }
    void Init() override { ++inits; }
    void Dispose() override {}
};

TEST(SingletonTest, CreatesOnFirstUseAndAgainAfterRelease) {
    Share::Release();  // never created: nothing happens
    Share::created = 0;
    Share& first = Share::Instance();
    EXPECT_EQ(&Share::Instance(), &first);
    EXPECT_EQ(first.inits, 1);
    // Holding the first object keeps its memory in use, so the second cannot get the same address
    // and the comparison below means something.
    std::shared_ptr<Share> held = Share::SharedInstance();
    Share::Release();
    Share& second = Share::Instance();
    EXPECT_NE(&second, held.get()) << "a new object after Release";
    EXPECT_EQ(second.inits, 1);
    EXPECT_EQ(Share::created, 2);
    Share::Release();
}

}  // namespace
