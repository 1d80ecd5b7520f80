#pragma once

// Scenes: named sets of root objects. The engine keeps the loaded scenes in load order plus
// the persistent scene, which holds objects that survive scene changes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    explicit Scene(std::string name, bool persistent = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isPersistent() const { return persistent_; }
    std::size_t rootCount() const { return roots_.size(); }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::vector<GameObject*> GetRootGameObjects() const;

    // Destroys every root object now, with their callbacks.
    void DestroyAllObjects();

private:
    friend class GameObject;
    friend class Transform;

    std::string name_;
    bool persistent_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

class SceneManager {
public:
    static Scene* GetActiveScene();
    // New objects are created in the active scene. The persistent scene cannot be active.
    static void SetActiveScene(Scene* scene);
    // Creates an empty loaded scene; throws ArgumentException if the name is already loaded.
    static Scene* CreateScene(std::string name);
    static Scene* GetSceneByName(std::string_view name);
    static int sceneCount();
    static Scene* GetSceneAt(int index);  // IndexOutOfRangeException for a bad index
    static Scene* persistentScene();
    // Destroys the scene's objects and forgets it. The active scene passes to the first loaded
    // scene left. Throws InvalidOperationException for the last loaded scene.
    static void UnloadScene(Scene* scene);
    // Raised after a scene has been loaded.
    static Event<Scene*, LoadSceneMode>& sceneLoaded();
};

}  // namespace engine
