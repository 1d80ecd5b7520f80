#pragma once

// Scenes: named sets of root objects. The engine keeps the loaded scenes in load order plus
// the persistent scene, which holds objects that survive scene changes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    // A scene that holds templates keeps object trees that are never active and never found
    // by lookups: the templates that bundles hand out and Instantiate clones.
    explicit Scene(std::string name, bool persistent = false, bool holdsTemplates = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isPersistent() const { return persistent_; }
    bool holdsTemplates() const { return holdsTemplates_; }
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
    bool holdsTemplates_;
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

    // Loads the scene `name` (case-insensitive; the scene's name or its path in its bundle)
    // from the loaded bundles. Single replaces every loaded scene (the persistent one stays);
    // Additive adds it. The new scene's objects are created and awoken before sceneLoaded is
    // raised, and in Single mode it becomes the active scene. Returns the scene, or logs an
    // error and returns null when no loaded bundle holds the scene or its file is broken.
    // An Additive load of a scene whose name is loaded already throws ArgumentException.
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the loaded scene of that name (exact). Throws ArgumentException when none is
    // loaded, InvalidOperationException for the last loaded scene.
    static void UnloadScene(std::string_view name);
};

}  // namespace engine
