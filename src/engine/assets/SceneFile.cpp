/*
 * Looks a scene up by name in the loaded bundles, builds its objects aside, and clones them into a
 * live scene once the file has been read. A missing or unreadable scene is logged and gives null.
 * On success the sceneLoaded event runs before the caller gets the scene.
 */
#include "engine/assets/SceneFile.h"

#include <functional>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetState.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine::detail {

Scene* LoadSceneFromBundles(std::string_view name, LoadSceneMode mode) {
    Engine& engine = Engine::Current();
    AssetBundle* bundle = nullptr;
    const std::string* entry = nullptr;
    // The search stops at the first bundle that knows the name, so bundle order decides between
    // duplicates.
    for (const auto& loaded : engine.assets().bundles()) {
        if ((entry = loaded->FindSceneEntry(name))) {
            bundle = loaded.get();
            break;
        }
    }
    if (!bundle) {
        Debug::LogError("Scene '" + std::string(name) +
                        "' cannot be loaded: no loaded bundle holds it");
        return nullptr;
    }
    // References inside the scene file are resolved through the bundle that holds it.
    const AssetLookup lookup = std::bind_front(&AssetBundle::LoadReferencedAsset, bundle);
    // The file becomes a tree in a holding scene first, and is then cloned, so that a broken
    // file leaves the loaded scenes as they were.
    Scene holder("scene file", false, true);
    SceneTemplate file;
    try {
        file = ReadSceneTemplate(bundle->ReadEntry(*entry), holder,
                                 bundle->source() + ": entry '" + *entry + "'", lookup,
                                 std::string(AssetShortName(*entry)));
    } catch (const Exception& e) {
        Debug::LogError("Scene '" + std::string(name) + "' cannot be loaded: " + e.what());
        holder.DestroyAllObjects();
        return nullptr;
    }
    Scene* scene = nullptr;
    if (mode == LoadSceneMode::Single) {
        scene = &engine.ReplaceLoadedScenes(file.name);
    } else {
        try {
            scene = &engine.CreateScene(file.name);
        } catch (...) {
            holder.DestroyAllObjects();
            throw;
        }
    }
    // Cloning comes before the holder is emptied, because the roots being copied live there.
    CloneRootsInto(file.roots, *scene);
    holder.DestroyAllObjects();
    // Handlers run with the clones in place and the holder's objects already destroyed.
    engine.sceneLoaded().Invoke(scene, mode);
    return scene;
}

}  // namespace engine::detail
