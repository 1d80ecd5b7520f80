// Scenes and lookups: Find, FindObjectOfType, the persistent scene, unloading.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {

using engine::GameObject;
using engine::SceneManager;

// A new fixture object is built for each test, so no member state passes from one test to the
// next. The tests below share just the helper Child and the log() of the base class.
class SceneTest : public testing_support::EngineTest {
protected:
    // Makes the object first and hangs it under the parent afterwards, so for a moment it is a
    // root. The returned pointer is not an owning one; a test that outlives the object needs an
    // engine::Ref instead.
    GameObject* Child(GameObject* parent, const char* name) {
        GameObject* child = GameObject::Create(name);
        child->transform()->SetParent(parent->transform());
        return child;
    }
};

// Carries no data: the type alone is what FindObjectOfType searches for.
struct Marker : engine::Component {};

// Builds Canvas with the children Panel and Hidden, and Button below Panel. A plain name matches
// at any depth, while a name with a slash is walked down from a root, so "Panel/Button" finds
// nothing although both objects exist.
TEST_F(SceneTest, FindLooksAtActiveObjectsByNameOrPath) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* panel = Child(canvas, "Panel");
    GameObject* button = Child(panel, "Button");
    GameObject* hidden = Child(canvas, "Hidden");
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button);
    // The leading slash is optional: this path and the one above without it both start at the root
    // Canvas.
    EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("Panel/Button"), nullptr) << "a path starts at a root";
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas/Hidden"), nullptr);
    EXPECT_EQ(canvas->transform()->Find("Hidden"), hidden->transform())
        << "the transform's Find sees inactive children";
    EXPECT_EQ(GameObject::Find("Nothing"), nullptr);
}

// The root "inactive" was created first and has a Marker, but it is skipped. "first" has no Marker
// itself, so the result also shows that its child is searched before the next root, "second".
TEST_F(SceneTest, FindObjectOfTypeReturnsTheFirstActiveInSceneOrder) {
    GameObject* inactive = GameObject::Create("inactive");
    inactive->AddComponent<Marker>();
    inactive->SetActive(false);
    GameObject* first = GameObject::Create("first");
    Marker* expected = Child(first, "deep")->AddComponent<Marker>();
    GameObject::Create("second")->AddComponent<Marker>();
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), expected);
    // Destroy only queues the component, yet the very next search must already pass over it and go
    // on to "second".
    engine::Object::Destroy(expected);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>()->gameObject()->name(), "second")
        << "a component queued for destruction is not found";
}

// The call on a child is refused with a log line instead of an exception. The call on the root
// then takes the whole subtree along, so the child ends up in the persistent scene after all.
TEST_F(SceneTest, DontDestroyOnLoadMovesRootsToThePersistentSceneOnly) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = Child(root, "child");
    GameObject::DontDestroyOnLoad(child);
    EXPECT_TRUE(log().ContainsPart("DontDestroyOnLoad only works for root objects: 'child'"));
    GameObject::DontDestroyOnLoad(root);
    EXPECT_EQ(root->scene(), SceneManager::persistentScene());
    EXPECT_EQ(child->scene(), SceneManager::persistentScene());
    // Find searches the persistent scene too, not just the active one.
    EXPECT_EQ(GameObject::Find("child"), child);
}

// Creates two objects in the second scene, moves one of them to the persistent scene and unloads
// the second scene.
TEST_F(SceneTest, UnloadingASceneDestroysItsObjectsButNotThePersistentOnes) {
    engine::Scene* first = SceneManager::GetActiveScene();
    engine::Scene* second = SceneManager::CreateScene("second");
    // Scene names are unique: a duplicate throws, and the count of 2 below shows that nothing was
    // added.
    EXPECT_THROW(SceneManager::CreateScene("second"), engine::ArgumentException);
    // New objects go into the active scene, so this must come before the two Create calls;
    // otherwise "doomed" would live in the first scene and survive.
    SceneManager::SetActiveScene(second);
    // A Ref turns false once its object is destroyed, so it can still be asked after the unload,
    // when a raw pointer would dangle.
    engine::Ref<GameObject> doomed = GameObject::Create("doomed");
    engine::Ref<GameObject> kept = GameObject::Create("kept");
    GameObject::DontDestroyOnLoad(kept.get());
    // The two are the first and the second scene; the persistent scene is not counted.
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    SceneManager::UnloadScene(second);
    EXPECT_FALSE(doomed);
    EXPECT_TRUE(kept);
    // Unloading the active scene makes the remaining one active again.
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    // The last scene cannot be unloaded, so an active scene remains.
    EXPECT_THROW(SceneManager::UnloadScene(first), engine::InvalidOperationException);
    EXPECT_THROW(SceneManager::GetSceneAt(3), engine::IndexOutOfRangeException);
}

TEST_F(SceneTest, ReparentingAcrossScenesMovesTheSubtree) {
    GameObject* holder = GameObject::Create("holder");
    GameObject::DontDestroyOnLoad(holder);
    GameObject* object = GameObject::Create("object");
    GameObject* child = Child(object, "child");
    // Only the top object is given a new parent, but its child must change scene with it.
    object->transform()->SetParent(holder->transform());
    EXPECT_EQ(child->scene(), SceneManager::persistentScene());
    // Passing nullptr makes the object a root again. It does not return to the scene in which it
    // was created.
    object->transform()->SetParent(nullptr);
    EXPECT_EQ(object->scene(), SceneManager::persistentScene()) << "it stays in its new scene";
}

}  // namespace
