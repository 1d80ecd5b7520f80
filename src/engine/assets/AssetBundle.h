#pragma once

// Bundles: archives of assets (see engine/BundleArchive.h for the file format), opened by
// name and kept in the engine's list of loaded bundles until they are unloaded.
//
// Assets are made on first load and kept: loading the same asset twice gives the same object.
// Asset names are looked up without regard to letter case, by full asset path
// ("assets/ui/logo.png"), file name ("logo.png") or short name ("logo"); a full path wins over
// a short name, and among equals the first asset in the bundle's index that is of the asked
// type wins. A texture asset also loads as a Sprite covering the whole texture.
//
// Errors follow the engine's contract: loading a bundle that cannot be opened, or whose name
// is loaded already, logs an error naming the file and returns null; an asset that cannot be
// made (a broken image, template or material) logs an error naming the bundle and the entry
// and loads as null; an asset name the bundle lacks, or of another type, loads as null
// without a log. Main thread only, with an engine.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class BundleArchive;
class GameObject;
class Scene;
class AssetBundle;
namespace detail {
class AssetState;
}

// An asynchronous bundle load: the file is read and checked on a worker thread; the bundle is
// registered on the main thread at the start of a frame (before components' Update), after
// which IsDone() is true and assetBundle() holds it (null if the load failed, with the error
// logged then). Frame tasks can `co_await` it.
class AssetBundleCreateRequest {
public:
    ~AssetBundleCreateRequest();
    bool IsDone() const { return done_; }
    // 0 while the file is read, 1 once done.
    float progress() const { return done_ ? 1.0f : 0.0f; }
    AssetBundle* assetBundle() const;
    // Finishes the load now on the main thread: waits for the worker if it is still reading,
    // then registers the bundle (or logs the error) as the frame would have. Returns
    // assetBundle(). For a caller that needs the bundle before the next frame (a synchronous
    // open of the same file must not open it twice).
    AssetBundle* WaitForCompletion();

private:
    friend class AssetBundle;
    friend class detail::AssetState;
    struct Pending;
    std::unique_ptr<Pending> pending_;
    Ref<AssetBundle> bundle_;
    bool done_ = false;
};

class AssetBundle final : public Object {
public:
    ~AssetBundle() override;

    // Opens the bundle file. Returns null and logs an error naming the file when it is missing
    // or unreadable, not a bundle, truncated or corrupt, or when a bundle of the same name is
    // loaded already.
    static AssetBundle* LoadFromFile(const std::filesystem::path& path);
    // The same for a bundle held in memory (a download, say); errors name it `source` (the
    // address it came from), or "memory".
    static AssetBundle* LoadFromMemory(std::string bytes);
    static AssetBundle* LoadFromMemory(std::string bytes, const std::string& source);
    static AssetBundle* LoadFromMemory(std::span<const std::uint8_t> bytes);
    // Starts reading the file on a worker thread; see AssetBundleCreateRequest.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(
        const std::filesystem::path& path);

    // Every loaded bundle, in load order.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // The loaded bundle of that name (exact), or null.
    static AssetBundle* GetLoadedAssetBundle(std::string_view name);
    // Unloads every loaded bundle, as Unload(unloadAllObjects) would.
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    // The asset of that name and type T, made on first use; null when there is none (or it is
    // broken: then an error is logged). T = GameObject gives an object template, which
    // Instantiate clones.
    template <class T>
    T* LoadAsset(std::string_view name) {
        return dynamic_cast<T*>(LoadAssetOfType(
            name, [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }));
    }
    // The asset of that name whatever its type.
    Object* LoadAsset(std::string_view name);
    // Every asset of type T, in index order (broken ones are left out, with their errors).
    template <class T>
    std::vector<T*> LoadAllAssets() {
        std::vector<T*> all;
        for (Object* o :
             LoadAllOfType([](const Object* x) { return dynamic_cast<const T*>(x) != nullptr; }))
            all.push_back(dynamic_cast<T*>(o));
        return all;
    }
    // Looks up without making anything: true when some asset (or scene) has that name.
    bool Contains(std::string_view name) const;
    // The full paths of the assets, scenes excluded, in index order.
    std::vector<std::string> GetAllAssetNames() const;
    // The full paths of the scenes.
    std::vector<std::string> GetAllScenePaths() const;
    // The bundle's direct dependencies, as its index lists them.
    const std::vector<std::string>& dependencies() const;

    // Unloads the bundle: it leaves the loaded list and every ref to it reads null. With
    // `unloadAllLoadedObjects` the assets loaded from it (templates included) are destroyed
    // too, so their refs read null; without, they stay usable and are freed at shutdown or
    // when destroyed. Calling it on a bundle that is already unloaded does nothing.
    void Unload(bool unloadAllLoadedObjects);

    // The asset of that name that `accepts` takes (what LoadAsset<T> and template references
    // use); null as for LoadAsset.
    Object* LoadAssetOfType(std::string_view name,
                            const std::function<bool(const Object*)>& accepts);
    // How references in this bundle's templates, materials and scenes find their assets: in
    // the loaded bundle named `bundle`, or in this one when `bundle` is empty. Throws
    // FormatException when no bundle of that name is loaded.
    Object* LoadReferencedAsset(std::string_view bundle, std::string_view name,
                                const std::function<bool(const Object*)>& accepts);

    // For the scene loader: the entry of the scene `name` (full path, file name or short name,
    // in any letter case), or null when the bundle holds no such scene.
    const std::string* FindSceneEntry(std::string_view name) const;
    // The bundle's file, for error messages.
    const std::string& source() const;
    // Throws IOException naming the bundle and the entry.
    std::string ReadEntry(const std::string& entry) const;

protected:
    void DestroyNow() override;

private:
    friend class detail::AssetState;
    friend class AssetBundleCreateRequest;
    struct Loaded;

    explicit AssetBundle(std::unique_ptr<BundleArchive> archive);
    static AssetBundle* Register(std::unique_ptr<BundleArchive> archive);
    // Registers the request's bundle once its worker is done (waiting for it with `wait`);
    // returns true when the request is finished.
    static bool FinishRequest(AssetBundleCreateRequest& request, bool wait);
    std::vector<Object*> LoadAllOfType(const std::function<bool(const Object*)>& accepts);
    Object* LoadEntry(std::size_t index, const std::function<bool(const Object*)>& accepts);
    Object* MakeAsset(std::size_t index);
    void ReleaseAssets(bool destroy);
    // Calls `visit(assetIndex)` for each asset `name` may mean, best match first, until it
    // returns true; returns whether it did.
    template <class Visit>
    bool ForEachCandidate(std::string_view name, Visit&& visit) const;

    std::unique_ptr<BundleArchive> archive_;
    std::unique_ptr<Loaded> loaded_;
};

}  // namespace engine
