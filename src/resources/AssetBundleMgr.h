#pragma once

// The bundle manager: opens bundles from the bundle folder with their dependencies and keeps
// each one loaded for as long as at least one requester holds it.
//
// A requester is any name a caller chooses (a view, a game module, a script); it names itself
// again to let go (ReleaseRequester). The last requester letting go unloads the bundle with
// every asset loaded from it, so refs to those assets read null from then on.
//
// Loads come in two kinds. LoadAssetBundle opens the file at once. LoadAssetBundleSync (the
// name is historical: it is the asynchronous one) starts a background read and returns an
// operation that frame tasks can `co_await`; the manager's Update, called once a frame by the
// launcher before frame tasks resume, registers the bundles whose reads have finished.
//
// A bundle is never opened twice: a synchronous load of a bundle whose background read is in
// flight finishes that read at once and registers it; the finished operation then only adds
// its requester to the entry.
//
// Everything here is static (one manager per process) and belongs to the main thread, with an
// engine running.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"

namespace Brivok {

// One loaded bundle and the requesters that hold it. While it is in the manager's map its
// requester list is never empty.
class LoadedAssetBundle {
public:
    // The list starts as [requesterName]. `assetBundle` is null when the open failed.
    LoadedAssetBundle(std::string name, engine::AssetBundle* assetBundle,
                      std::string requesterName);

    // The engine's bundle; reads null when the open failed (or once it has been unloaded).
    engine::Ref<engine::AssetBundle> assetBundle;

    const std::string& AbName() const { return abName; }

    // Adds `requesterName` as a holder, then loads the asset. Null without a log when the
    // bundle did not open; null with an error that lists the bundle's assets when it holds no
    // asset of that name and type.
    template <class T>
    T* GetAsset(std::string_view assetName, std::string_view requesterName);

    // The live list, in the order the requesters came.
    const std::vector<std::string>& GetRequestersName() const { return *requesterNameList; }
    // The same list, shared, for inspection that outlives a call (the monitor).
    const std::shared_ptr<std::vector<std::string>>& SharedRequesterList() const {
        return requesterNameList;
    }
    // Appends unless present.
    void AddRequesterName(std::string_view requesterName);
    // Removes the requester if present. Returns true when none is left: the bundle has then
    // been unloaded with all its assets (the caller takes the entry out of the map).
    bool RemoveRequesterName(std::string_view requesterName);

private:
    void LogMissingAsset(std::string_view assetName) const;

    std::string abName;
    std::shared_ptr<std::vector<std::string>> requesterNameList;
};

// The manager's map of loaded bundles: lookups by exact name, iteration in the order the
// bundles were registered (the order inspection and Reset go by).
class LoadedAssetBundleMap {
public:
    using Entries = std::vector<std::unique_ptr<LoadedAssetBundle>>;

    LoadedAssetBundle* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // Replaces an entry of the same name (the manager never asks for that).
    LoadedAssetBundle& Add(std::unique_ptr<LoadedAssetBundle> entry);
    void Remove(std::string_view name);
    void Clear();

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    Entries entries_;
    std::unordered_map<std::string, LoadedAssetBundle*, Hash, std::equal_to<>> index_;
};

// Something a frame task can wait on (`co_await op` with the shared pointer). The first three
// members are the enumerator shape scripts see: Current is always null, MoveNext says whether
// the wait goes on, Reset does nothing.
class AssetBundleLoadOperation {
public:
    virtual ~AssetBundleLoadOperation() = default;

    engine::Object* Current() const { return nullptr; }
    bool MoveNext() const { return !IsDone(); }
    void Reset() {}
    // Advances the operation: true while it still runs, false once it has finished.
    virtual bool Update() = 0;
    virtual bool IsDone() const = 0;
};

// The background read of one bundle file.
class AssetBundleLoadAssetOperation final : public AssetBundleLoadOperation {
public:
    AssetBundleLoadAssetOperation(std::string assetBundleName,
                                  std::shared_ptr<engine::AssetBundleCreateRequest> request,
                                  std::string requesterName);

    std::string AssetBundleName;
    std::shared_ptr<engine::AssetBundleCreateRequest> m_Request;
    // Set once finished; null when the read failed.
    engine::Ref<engine::AssetBundle> assetBundle;
    std::string RequesterName;

    bool Update() override;
    bool IsDone() const override { return m_Request && m_Request->IsDone(); }

    // Finishes the read now (blocking on it if it still runs) and returns the bundle, or null
    // when the read failed. Marks the operation as joined: its bundle's entry was registered
    // by a synchronous load, and the operation only adds its requester to it.
    engine::AssetBundle* FinishNow();
    bool joined() const { return joined_; }

private:
    bool joined_ = false;
};

// An operation that is finished from the start, for the development switch.
class AssetBundleLoadAssetOperationSimulation final : public AssetBundleLoadOperation {
public:
    bool Update() override { return false; }
    bool IsDone() const override { return true; }
};

class AssetBundleMgr {
public:
    using OperationPtr = std::shared_ptr<AssetBundleLoadOperation>;

    // Development switch for running without downloaded bundles. The manager never reads it;
    // the launcher, the update manager, the resource binders and the Lua host do.
    static inline bool SimulateAssetBundleInEditor = false;
    // The folder that holds the bundle files: bundle N is LoadABPath / N (N may hold "/").
    static inline std::string LoadABPath;

    // Opens LoadABPath/"manifest" and reads its dependency manifest. The manifest bundle is not
    // in the map; it stays open until Reset. Throws IOException when the bundle cannot be
    // opened, FormatException when it holds no manifest; the manifest then stays unset.
    static void Initialize();

    // Opens the bundle and, first, every dependency not loaded yet, each for `requesterName`.
    // Returns null, and registers nothing, when the bundle is in the map already (dependencies
    // loaded before keep only their own requesters). Returns null after logging an error
    // when the manifest is not loaded. A file that cannot be opened is logged and registered
    // with a null handle; null is then returned.
    static engine::AssetBundle* LoadAssetBundle(std::string_view assetBundleName,
                                                std::string_view requesterName);
    // LoadAssetBundle, result dropped: warms a bundle up.
    static void PreLeadAsset(std::string_view assetBundleName, std::string_view requesterName);

    // The asynchronous load: starts background reads of the dependencies and of the bundle for
    // `requesterName`. Returns the bundle's operation, or null when the bundle is loaded or its
    // read is in flight already (nothing is started for it then). Without a manifest, the
    // error is logged and the bundle alone is read.
    static OperationPtr LoadAssetBundleSync(std::string_view assetBundleName,
                                            std::string_view requesterName);
    // Starts LoadAssetBundleSync for every dependency of the bundle.
    static void LoadDependencies(std::string_view assetBundleName, std::string_view requesterName);

    // The operation of the bundle's read in flight, or null.
    static OperationPtr GetInProgressOperation(std::string_view assetBundleName);
    // True while the bundle's background read has not been registered.
    static bool IsDownloading(std::string_view assetBundleName);

    // The entry of a bundle in the map, or null. Valid until the bundle is released.
    static LoadedAssetBundle* GetLoadedAssetBundle(std::string_view assetBundleName);
    // Every bundle the bundle needs, directly or through others, dependencies first. Throws
    // InvalidOperationException when the manifest is not loaded.
    static std::vector<std::string> GetDependcies(std::string_view assetBundleName);

    // The asset of the bundle, opening the bundle for `holderName` if it is not in the map;
    // `holderName` is added to the bundle's requesters. Null as for LoadedAssetBundle::GetAsset.
    // Throws NullReferenceException when the bundle had to be opened and did not open (no
    // manifest, missing or broken file).
    template <class T>
    static T* GetAsset(std::string_view assetBundleName, std::string_view assetName,
                       std::string_view holderName);
    // The same, but never opens anything: null when the bundle is not in the map.
    template <class T>
    static T* GetAssetAsync(std::string_view assetBundleName, std::string_view assetName,
                            std::string_view holderName);
    // LoadAssetBundle, then the asset straight from the engine's bundle (null without a log
    // when it lacks the asset). Throws NullReferenceException when LoadAssetBundle returned
    // null: no manifest, a file that did not open, or a bundle in the map already.
    template <class T>
    static T* LoadAsset(std::string_view assetBundleName, std::string_view assetName,
                        std::string_view requesterName);

    // Drops the requester from every bundle; the bundles left without requesters are unloaded
    // and leave the map. A name that holds nothing changes nothing.
    static void ReleaseRequester(std::string_view requesterName);
    // Releases every requester of every bundle, then unloads every bundle the engine holds
    // (the manifest bundle and bundles opened elsewhere too): Initialize must run again before
    // the next load. Reads in flight go on and register their bundles when they finish.
    static void Reset();
    // Once a frame: registers the bundles of the operations that have finished, in the order
    // the operations were started.
    static void Update();
    // Registers the bundle of a finished operation (with a null handle if its read failed);
    // for a bundle in the map already the operation's requester joins the entry.
    static void ProcessFinishedOperation(AssetBundleLoadOperation& operation);

    static const LoadedAssetBundleMap& LoadedAssetBundles() { return m_LoadedAssetBundles; }
    static const std::vector<OperationPtr>& InProgressOperations() {
        return m_InProgressOperations;
    }
    static const std::vector<std::string>& DownloadingBundles() { return m_DownloadingBundles; }
    static engine::AssetBundleManifest* manifest() { return m_AssetBundleManifest.get(); }

    // Does nothing.
    static void ReleaseAsset() {}

    // Back to the start state without touching the engine: forgets the manifest, the map and
    // the reads in flight, and empties LoadABPath. For a process that makes a new engine after
    // the old one has gone (the engine unloads its bundles when it shuts down).
    static void Shutdown();

private:
    static std::string FilePath(std::string_view assetBundleName);
    static bool RequireManifest();
    static engine::AssetBundle* OpenBundle(std::string_view assetBundleName);
    [[noreturn]] static void ThrowNotLoaded(std::string_view assetBundleName);

    static inline engine::Ref<engine::AssetBundleManifest> m_AssetBundleManifest;
    static inline LoadedAssetBundleMap m_LoadedAssetBundles;
    static inline std::vector<OperationPtr> m_InProgressOperations;
    static inline std::vector<std::string> m_DownloadingBundles;
};

// ---- templates ----------------------------------------------------------------------------

template <class T>
T* LoadedAssetBundle::GetAsset(std::string_view assetName, std::string_view requesterName) {
    AddRequesterName(requesterName);
    engine::AssetBundle* bundle = assetBundle.get();
    if (!bundle) return nullptr;
    if (T* asset = bundle->LoadAsset<T>(assetName)) return asset;
    LogMissingAsset(assetName);
    return nullptr;
}

template <class T>
T* AssetBundleMgr::GetAsset(std::string_view assetBundleName, std::string_view assetName,
                            std::string_view holderName) {
    if (LoadedAssetBundle* loaded = m_LoadedAssetBundles.Find(assetBundleName)) {
        return loaded->GetAsset<T>(assetName, holderName);
    }
    return LoadAsset<T>(assetBundleName, assetName, holderName);
}

template <class T>
T* AssetBundleMgr::GetAssetAsync(std::string_view assetBundleName, std::string_view assetName,
                                 std::string_view holderName) {
    if (LoadedAssetBundle* loaded = m_LoadedAssetBundles.Find(assetBundleName)) {
        return loaded->GetAsset<T>(assetName, holderName);
    }
    return nullptr;
}

template <class T>
T* AssetBundleMgr::LoadAsset(std::string_view assetBundleName, std::string_view assetName,
                             std::string_view requesterName) {
    engine::AssetBundle* bundle = LoadAssetBundle(assetBundleName, requesterName);
    if (!bundle) ThrowNotLoaded(assetBundleName);
    return bundle->LoadAsset<T>(assetName);
}

}  // namespace Brivok
