/*
 * Opens asset bundles together with their dependencies and keeps them registered by name, with a
 * list of requesters, until the last requester is released. The manifest supplies the dependency
 * lists, so Initialize comes before any load. A blocking load registers its bundle at once; an
 * asynchronous one queues an operation and notes the name as downloading, and Update later moves
 * the finished read into the loaded map. When both want the same bundle, the blocking load
 * finishes the queued read and the two requesters end up on one entry.
 */
#include "resources/AssetBundleMgr.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/platform/FileSystem.h"

namespace Brivok {

namespace {

constexpr std::string_view kNoManifest =
    "Please initialize AssetBundleManifest by calling AssetBundleMgr.Initialize()";
constexpr std::string_view kManifestBundle = "manifest";
constexpr std::string_view kManifestAsset = "assetbundlemanifest";

}  // namespace

// ---- LoadedAssetBundle --------------------------------------------------------------------

LoadedAssetBundle::LoadedAssetBundle(std::string name, engine::AssetBundle* bundle,
                                     std::string requesterName)
    : assetBundle(bundle),
      abName(std::move(name)),
      requesterNameList(std::make_shared<std::vector<std::string>>(1, std::move(requesterName))) {}

// A name is held at most once, so requesters are not counted: after two adds of "ui", a single
// RemoveRequesterName("ui") takes it off the list.
void LoadedAssetBundle::AddRequesterName(std::string_view requesterName) {
    std::vector<std::string>& list = *requesterNameList;
    if (std::find(list.begin(), list.end(), requesterName) == list.end()) {
        list.emplace_back(requesterName);
    }
}

// True means that no requester is left and the bundle has been unloaded; the caller must then
// remove the entry from the map. A name that is not on the list leaves the list as it was.
bool LoadedAssetBundle::RemoveRequesterName(std::string_view requesterName) {
    std::vector<std::string>& list = *requesterNameList;
    if (auto it = std::find(list.begin(), list.end(), requesterName); it != list.end()) {
        list.erase(it);
    }
    if (!list.empty()) return false;
    // The handle can be null here, because LoadAssetBundle also registers a bundle that did not
    // open.
    if (engine::AssetBundle* bundle = assetBundle.get()) bundle->Unload(true);
    return true;
}

// Needs an open bundle, since both the name and the list of assets are read from it.
void LoadedAssetBundle::LogMissingAsset(std::string_view assetName) const {
    const engine::AssetBundle& bundle = *assetBundle.get();
    std::string message = bundle.name();
    message += "加载资源";
    message += assetName;
    message += "失败  里面的资源有";
    message += "{\n";
    for (const std::string& name : bundle.GetAllAssetNames()) {
        message += name;
        message += "\n";
    }
    message += "}";
    engine::Debug::LogError(message);
}

// ---- LoadedAssetBundleMap -----------------------------------------------------------------

LoadedAssetBundle* LoadedAssetBundleMap::Find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

LoadedAssetBundle& LoadedAssetBundleMap::Add(std::unique_ptr<LoadedAssetBundle> entry) {
    // An entry of the same name is replaced. Without this, emplace would keep the old pointer in
    // the index while the new entry joined the owners.
    Remove(entry->AbName());
    // Taken before the move below, which leaves the unique_ptr empty. The entry itself stays at
    // its address, so this reference and the indexed pointer remain valid.
    LoadedAssetBundle& added = *entry;
    index_.emplace(added.AbName(), &added);
    entries_.push_back(std::move(entry));
    return added;
}

void LoadedAssetBundleMap::Remove(std::string_view name) {
    auto it = index_.find(name);
    if (it == index_.end()) return;
    LoadedAssetBundle* entry = it->second;
    index_.erase(it);
    // The index only points at entries; this is where the owner goes and the entry is destroyed,
    // so `entry` must not be used afterwards.
    std::erase_if(entries_, [entry](const auto& owned) { return owned.get() == entry; });
}

void LoadedAssetBundleMap::Clear() {
    index_.clear();
    entries_.clear();
}

// ---- operations ---------------------------------------------------------------------------

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(
    std::string assetBundleName, std::shared_ptr<engine::AssetBundleCreateRequest> request,
    std::string requesterName)
    : AssetBundleName(std::move(assetBundleName)),
      m_Request(std::move(request)),
      RequesterName(std::move(requesterName)) {}

// Returns true while the operation has to stay in the in-progress list, and false once the bundle
// has been taken from the request.
bool AssetBundleLoadAssetOperation::Update() {
    if (!IsDone()) return true;
    assetBundle = m_Request->assetBundle();
    return false;
}

// Blocks until the read is complete. The operation stays in the in-progress list, and the joined
// mark later tells ProcessFinishedOperation that a blocking load has already had this bundle.
engine::AssetBundle* AssetBundleLoadAssetOperation::FinishNow() {
    joined_ = true;
    if (!m_Request) return nullptr;
    return m_Request->WaitForCompletion();
}

// ---- AssetBundleMgr -----------------------------------------------------------------------

bool AssetBundleMgr::RequireManifest() {
    if (m_AssetBundleManifest) return true;
    engine::Debug::LogError(kNoManifest);
    return false;
}

// An empty result means the name was refused and the error logged; callers then give up with a
// null result.
std::string AssetBundleMgr::FilePath(std::string_view assetBundleName) {
    // Bundle names come from content and scripts: one that climbs out of the bundle folder is
    // refused rather than read.
    auto path = engine::files::ResolveInside(LoadABPath, assetBundleName);
    if (!path) {
        engine::Debug::LogError("AssetBundle '" + std::string(assetBundleName) +
                                "' is not a file inside the bundle folder " + LoadABPath);
        return {};
    }
    return path->string();
}

// LoadABPath must be set before this call. The manifest is stored only at the end, so a throw
// leaves the previous value in place. The manifest's own bundle is not entered in the loaded map,
// so releasing requesters does not close it.
void AssetBundleMgr::Initialize() {
    const std::string path = (std::filesystem::path(LoadABPath) / kManifestBundle).string();
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) {
        throw engine::IOException("The bundle manifest " + path + " cannot be opened");
    }
    auto* manifest = bundle->LoadAsset<engine::AssetBundleManifest>(kManifestAsset);
    if (!manifest) {
        // Closed again, so that a later Initialize can open a repaired file.
        bundle->Unload(true);
        throw engine::FormatException("The bundle " + path + " holds no '" +
                                      std::string(kManifestAsset) + "'");
    }
    m_AssetBundleManifest = manifest;
}

engine::AssetBundle* AssetBundleMgr::OpenBundle(std::string_view assetBundleName) {
    // The engine refuses to open a bundle twice, so a read in flight is finished and shared.
    // The in-progress list holds bundle reads only, and keeps the operation alive.
    if (auto* inFlight = static_cast<AssetBundleLoadAssetOperation*>(
            GetInProgressOperation(assetBundleName).get())) {
        return inFlight->FinishNow();
    }
    const std::string path = FilePath(assetBundleName);
    if (path.empty()) return nullptr;
    return engine::AssetBundle::LoadFromFile(path);
}

// Blocks until the bundle and its dependencies are read. Dependencies go first and under the same
// requester: if A depends on B, B is registered before A is opened. A null result can also mean
// that the bundle was registered already; GetLoadedAssetBundle gives that entry.
engine::AssetBundle* AssetBundleMgr::LoadAssetBundle(std::string_view assetBundleName,
                                                     std::string_view requesterName) {
    if (!RequireManifest()) return nullptr;
    if (m_LoadedAssetBundles.Contains(assetBundleName)) return nullptr;
    for (const std::string& dependency :
         m_AssetBundleManifest->GetAllDependencies(assetBundleName)) {
        LoadAssetBundle(dependency, requesterName);
    }
    // A dependency cycle may have brought the bundle in meanwhile.
    if (LoadedAssetBundle* loaded = m_LoadedAssetBundles.Find(assetBundleName)) {
        return loaded->assetBundle.get();
    }
    engine::AssetBundle* bundle = OpenBundle(assetBundleName);
    // Registered even when the open gave null, so further calls for this name stop at the Contains
    // check until the entry is released.
    m_LoadedAssetBundles.Add(std::make_unique<LoadedAssetBundle>(
        std::string(assetBundleName), bundle, std::string(requesterName)));
    return bundle;
}

void AssetBundleMgr::PreLeadAsset(std::string_view assetBundleName,
                                  std::string_view requesterName) {
    LoadAssetBundle(assetBundleName, requesterName);
}

// Only starts the reads. The returned operations are dropped here because the in-progress list
// holds them until Update collects the bundles.
void AssetBundleMgr::LoadDependencies(std::string_view assetBundleName,
                                      std::string_view requesterName) {
    if (!m_AssetBundleManifest) {
        engine::Debug::LogError(kNoManifest);
        return;
    }
    for (const std::string& dependency :
         m_AssetBundleManifest->GetAllDependencies(assetBundleName)) {
        LoadAssetBundleSync(dependency, requesterName);
    }
}

// Returns without waiting for the read; the bundle is registered by a later Update. Null means
// that the name is already being read, is already registered or was refused by FilePath. A missing
// manifest is logged by LoadDependencies and does not stop this bundle's own read.
AssetBundleMgr::OperationPtr AssetBundleMgr::LoadAssetBundleSync(std::string_view assetBundleName,
                                                                 std::string_view requesterName) {
    LoadDependencies(assetBundleName, requesterName);
    if (IsDownloading(assetBundleName) || m_LoadedAssetBundles.Contains(assetBundleName)) {
        return nullptr;
    }
    const std::string path = FilePath(assetBundleName);
    if (path.empty()) return nullptr;
    auto op = std::make_shared<AssetBundleLoadAssetOperation>(
        std::string(assetBundleName), engine::AssetBundle::LoadFromFileAsync(path),
        std::string(requesterName));
    // The operation and its name are added together, and both must go when the read finishes:
    // Update removes the operation, ProcessFinishedOperation the name.
    m_InProgressOperations.push_back(op);
    m_DownloadingBundles.emplace_back(assetBundleName);
    return op;
}

AssetBundleMgr::OperationPtr AssetBundleMgr::GetInProgressOperation(
    std::string_view assetBundleName) {
    for (const OperationPtr& op : m_InProgressOperations) {
        auto* load = dynamic_cast<AssetBundleLoadAssetOperation*>(op.get());
        if (load && load->AssetBundleName == assetBundleName) return op;
    }
    return nullptr;
}

bool AssetBundleMgr::IsDownloading(std::string_view assetBundleName) {
    return std::find(m_DownloadingBundles.begin(), m_DownloadingBundles.end(), assetBundleName) !=
           m_DownloadingBundles.end();
}

LoadedAssetBundle* AssetBundleMgr::GetLoadedAssetBundle(std::string_view assetBundleName) {
    return m_LoadedAssetBundles.Find(assetBundleName);
}

// Unlike the load methods, which log a missing manifest, this one throws.
std::vector<std::string> AssetBundleMgr::GetDependcies(std::string_view assetBundleName) {
    if (!m_AssetBundleManifest) throw engine::InvalidOperationException(std::string(kNoManifest));
    return m_AssetBundleManifest->GetAllDependencies(assetBundleName);
}

void AssetBundleMgr::ReleaseRequester(std::string_view requesterName) {
    // Names are collected first because Remove would change the map while it is being iterated. If
    // A is held by "ui" and "hud" and B by "ui" alone, releasing "ui" unloads and removes B, while
    // A stays for "hud".
    std::vector<std::string> released;
    for (const auto& entry : m_LoadedAssetBundles) {
        if (entry->RemoveRequesterName(requesterName)) released.push_back(entry->AbName());
    }
    for (const std::string& name : released)
        m_LoadedAssetBundles.Remove(name);
}

void AssetBundleMgr::Reset() {
    // Copied, because ReleaseRequester edits the lists these names come from. A requester of
    // several bundles appears more than once; its later releases find nothing left to remove.
    std::vector<std::string> requesters;
    for (const auto& entry : m_LoadedAssetBundles) {
        const auto& list = entry->GetRequestersName();
        requesters.insert(requesters.end(), list.begin(), list.end());
    }
    for (const std::string& requester : requesters)
        ReleaseRequester(requester);
    // Also closes bundles outside the loaded map, such as the manifest's. The manifest came from
    // there, so its pointer is cleared next and Initialize is needed before further loads.
    engine::AssetBundle::UnloadAllAssetBundles(true);
    m_AssetBundleManifest = nullptr;
}

void AssetBundleMgr::Update() {
    // By index: the operation at i leaves the list before it is processed, so the next one
    // moves into i.
    for (std::size_t i = 0; i < m_InProgressOperations.size();) {
        // This copy keeps the operation alive after the erase below, which may drop the last other
        // reference. With A finished, B pending and C finished, A leaves index 0, B is passed
        // there, and C is then handled at index 1.
        OperationPtr op = m_InProgressOperations[i];
        if (op->Update()) {
            ++i;
            continue;
        }
        m_InProgressOperations.erase(m_InProgressOperations.begin() +
                                     static_cast<std::ptrdiff_t>(i));
        ProcessFinishedOperation(*op);
    }
}

void AssetBundleMgr::ProcessFinishedOperation(AssetBundleLoadOperation& operation) {
    auto* load = dynamic_cast<AssetBundleLoadAssetOperation*>(&operation);
    if (!load) return;
    if (auto it = std::find(m_DownloadingBundles.begin(), m_DownloadingBundles.end(),
                            load->AssetBundleName);
        it != m_DownloadingBundles.end()) {
        m_DownloadingBundles.erase(it);
    }
    // An entry exists already when a blocking load shared this read. The asynchronous requester
    // joins it, so the bundle stays open until both have released it.
    if (LoadedAssetBundle* loaded = m_LoadedAssetBundles.Find(load->AssetBundleName)) {
        loaded->AddRequesterName(load->RequesterName);
        return;
    }
    // A synchronous load shared this read and has been released since, which unloaded the
    // bundle; registering the dead handle would hand out nulls for a file that is fine. The
    // next load opens it again.
    if (load->joined()) return;
    m_LoadedAssetBundles.Add(std::make_unique<LoadedAssetBundle>(
        load->AssetBundleName, load->assetBundle.get(), load->RequesterName));
}

void AssetBundleMgr::ThrowNotLoaded(std::string_view assetBundleName) {
    throw engine::NullReferenceException(
        "AssetBundleMgr.LoadAsset: LoadAssetBundle gave no bundle '" +
        std::string(assetBundleName) + "' (it did not open, or it is loaded already)");
}

// Drops the entries without going through RemoveRequesterName or UnloadAllAssetBundles, unlike
// Reset. Reads still in progress are forgotten and will not be registered. The folder is cleared
// too, so LoadABPath has to be set again before another Initialize.
void AssetBundleMgr::Shutdown() {
    m_AssetBundleManifest = nullptr;
    m_LoadedAssetBundles.Clear();
    m_InProgressOperations.clear();
    m_DownloadingBundles.clear();
    LoadABPath.clear();
}

}  // namespace Brivok
