/*
 * Empties a scene of its root objects and gives static access to the scenes of the current engine.
 * A Scene owns its roots through unique_ptr, while SceneManager holds no state: each call goes to
 * Engine::Current() or, for loading, to the bundle loader. Scene pointers handed out here are
 * therefore non-owning.
 */
#include "engine/core/Scene.h"

#include "engine/assets/SceneFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name, bool persistent, bool holdsTemplates)
    : name_(std::move(name)), persistent_(persistent), holdsTemplates_(holdsTemplates) {}

// Defaulted here because the header only forward-declares GameObject, and destroying the
// unique_ptrs in roots_ needs the complete type.
Scene::~Scene() = default;

// The list is a copy, so callers may add or destroy roots while walking it, but its pointers do
// not keep the objects alive.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_)
        roots.push_back(root.get());
    return roots;
}

void Scene::DestroyAllObjects() {
    // Callbacks may create objects while their neighbours are destroyed; those go in the next
    // round. A scene that keeps refilling itself is cut off after a bounded number of rounds.
    for (int round = 0; round < 64 && !roots_.empty(); ++round) {
        // Destroying roots changes roots_, so walking it directly would invalidate the loop's
        // iterators.
        std::vector<Ref<GameObject>> snapshot;
        snapshot.reserve(roots_.size());
        for (const auto& root : roots_)
            snapshot.emplace_back(root.get());
        for (const Ref<GameObject>& root : snapshot)
            Object::DestroyImmediate(root.get());
    }
    // Does nothing unless the 64 rounds ran out; then the remaining roots are freed without a
    // DestroyImmediate call.
    roots_.clear();
}

Scene* SceneManager::GetActiveScene() {
    return Engine::Current().activeScene();
}

void SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || scene->isPersistent()) {
        throw ArgumentException("Only a loaded scene can be the active scene");
    }
    Engine::Current().SetActiveScene(scene);
}

Scene* SceneManager::CreateScene(std::string name) {
    return &Engine::Current().CreateScene(std::move(name));
}

// Matches case-sensitively, unlike LoadScene, and returns null when no name matches.
Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (const auto& scene : Engine::Current().loadedScenes()) {
        if (scene->name() == name) return scene.get();
    }
    return nullptr;
}

int SceneManager::sceneCount() {
    return static_cast<int>(Engine::Current().loadedScenes().size());
}

Scene* SceneManager::GetSceneAt(int index) {
    const auto& scenes = Engine::Current().loadedScenes();
    // With two scenes, 0 and 1 pass while -1 and 2 throw. Negatives must be rejected before the
    // cast to size_t below.
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        throw IndexOutOfRangeException("Scene index out of range: " + std::to_string(index));
    }
    return scenes[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::persistentScene() {
    return &Engine::Current().persistentScene();
}

void SceneManager::UnloadScene(Scene* scene) {
    if (!scene) throw ArgumentException("UnloadScene needs a scene");
    Engine::Current().UnloadScene(*scene);
}

void SceneManager::UnloadScene(std::string_view name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) throw ArgumentException("No loaded scene is named '" + std::string(name) + "'");
    Engine::Current().UnloadScene(*scene);
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return detail::LoadSceneFromBundles(name, mode);
}

Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() {
    return Engine::Current().sceneLoaded();
}

}  // namespace engine
