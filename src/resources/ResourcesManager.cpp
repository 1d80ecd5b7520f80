/*
 * Serves assets, scenes and texts, with assets and bundles held under a requester name that is
 * also the key for giving them back. Callback getters go through GetWithCallback: the cache list
 * first for sprites, textures and sounds, then the bundle manager, and last a frame task that
 * waits on StartBundleLoad. Direct getters skip both the cache and that wait. ReleaseRequester
 * ends a requester's cache holds and bundle holds together. Scene loads share one callback slot
 * and one event subscription, so the order of subscribing, loading and unsubscribing matters
 * there.
 */
#include "resources/ResourcesManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/web/WebRequest.h"
#include "update/HttpTool.h"

namespace Brivok {

namespace {

// An absolute URI starts with a scheme ("file:", "http:", ...); an absolute file path is taken
// as the file URI it stands for.
bool IsAbsoluteUri(std::string_view path) {
    if (path.starts_with('/')) return true;
    const auto colon = path.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == path.size()) return false;
    // The cast matters because isalpha is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    if (!std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    return std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

// ---- ResCatch -----------------------------------------------------------------------------

void ResCatch::AddHolder(std::string_view holder) {
    if (holder.empty()) return;
    // Holds are not counted: adding "A" twice leaves one "A", and a single RemoveHolder ends it.
    if (std::find(holders.begin(), holders.end(), holder) == holders.end()) {
        holders.emplace_back(holder);
    }
}

void ResCatch::RemoveHolder(std::string_view holder) {
    if (holder.empty()) return;
    if (auto it = std::find(holders.begin(), holders.end(), holder); it != holders.end()) {
        holders.erase(it);
    }
}

// ---- callback getters ---------------------------------------------------------------------

void ResourcesManager::GetSpriteSync(std::string_view bundleName, std::string_view assetName,
                                     const SpriteCallback& callBack,
                                     std::string_view requesterName) {
    // With true the first attempt may open the bundle at once. A null result still falls through
    // to the background task, so the callback need not have run when this returns.
    GetWithCallback<engine::Sprite>(bundleName, assetName, callBack, requesterName, true);
}

void ResourcesManager::GetRawImageSync(std::string_view bundleName, std::string_view assetName,
                                       const TextureCallback& callBack,
                                       std::string_view requesterName) {
    GetWithCallback<engine::Texture2D>(bundleName, assetName, callBack, requesterName, true);
}

void ResourcesManager::GetTemplateSync(std::string_view bundleName, std::string_view assetName,
                                       const TemplateCallback& callBack,
                                       std::string_view requesterName) {
    // Templates are not among the cached types, so each call asks the bundle manager again.
    GetWithCallback<engine::GameObject>(bundleName, assetName, callBack, requesterName, true);
}

void ResourcesManager::GetTextSync(std::string_view bundleName, std::string_view assetName,
                                   const TextCallback& callBack, std::string_view requesterName) {
    GetWithCallback<engine::TextAsset>(bundleName, assetName, callBack, requesterName, true);
}

void ResourcesManager::GetSoundSync(std::string_view bundleName, std::string_view assetName,
                                    const SoundCallback& callBack, std::string_view requesterName) {
    GetWithCallback<engine::AudioClip>(bundleName, assetName, callBack, requesterName, true);
}

void ResourcesManager::GetSpriteAsync(std::string_view bundleName, std::string_view assetName,
                                      const SpriteCallback& callBack,
                                      std::string_view requesterName) {
    // With false an unloaded bundle is left to the background task. An asset already at hand is
    // still delivered before the return, so callers must have their state ready before calling.
    GetWithCallback<engine::Sprite>(bundleName, assetName, callBack, requesterName, false);
}

void ResourcesManager::GetRawImageAsync(std::string_view bundleName, std::string_view assetName,
                                        const TextureCallback& callBack,
                                        std::string_view requesterName) {
    GetWithCallback<engine::Texture2D>(bundleName, assetName, callBack, requesterName, false);
}

void ResourcesManager::GetTemplateAsync(std::string_view bundleName, std::string_view assetName,
                                        const TemplateCallback& callBack,
                                        std::string_view requesterName) {
    GetWithCallback<engine::GameObject>(bundleName, assetName, callBack, requesterName, false);
}

void ResourcesManager::GetTextAsync(std::string_view bundleName, std::string_view assetName,
                                    const TextCallback& callBack, std::string_view requesterName) {
    GetWithCallback<engine::TextAsset>(bundleName, assetName, callBack, requesterName, false);
}

void ResourcesManager::GetSoundAsync(std::string_view bundleName, std::string_view assetName,
                                     const SoundCallback& callBack,
                                     std::string_view requesterName) {
    GetWithCallback<engine::AudioClip>(bundleName, assetName, callBack, requesterName, false);
}

// A null result means there is nothing to wait for; LoadObjAsync and LoadSceneSync then go
// straight on without suspending.
AssetBundleMgr::OperationPtr ResourcesManager::StartBundleLoad(const std::string& bundleName,
                                                               const std::string& requesterName) {
    if (AssetBundleMgr::OperationPtr op =
            AssetBundleMgr::LoadAssetBundleSync(bundleName, requesterName)) {
        return op;
    }
    // Null also means "in flight for somebody else": waiting for that load, rather than opening
    // the file at once, keeps the background read the only open of the bundle.
    return AssetBundleMgr::GetInProgressOperation(bundleName);
}

// ---- direct getters -----------------------------------------------------------------------

engine::Sprite* ResourcesManager::GetSprite(std::string_view bundleName, std::string_view assetName,
                                            std::string_view requesterName) {
    // No ResCatch entry is made here, so Rest does not report a hold taken this way.
    return AssetBundleMgr::GetAsset<engine::Sprite>(bundleName, assetName, requesterName);
}

engine::Texture2D* ResourcesManager::GetRawImageSync(std::string_view bundleName,
                                                     std::string_view assetName,
                                                     std::string_view requesterName) {
    return AssetBundleMgr::GetAsset<engine::Texture2D>(bundleName, assetName, requesterName);
}

engine::TextAsset* ResourcesManager::GetText(std::string_view bundleName,
                                             std::string_view assetName,
                                             std::string_view requesterName) {
    return AssetBundleMgr::GetAsset<engine::TextAsset>(bundleName, assetName, requesterName);
}

engine::GameObject* ResourcesManager::GetTemplate(std::string_view bundleName,
                                                  std::string_view assetName,
                                                  std::string_view requesterName) {
    return AssetBundleMgr::GetAsset<engine::GameObject>(bundleName, assetName, requesterName);
}

engine::AudioClip* ResourcesManager::GetSound(std::string_view bundleName,
                                              std::string_view assetName,
                                              std::string_view requesterName) {
    return AssetBundleMgr::GetAsset<engine::AudioClip>(bundleName, assetName, requesterName);
}

// ---- cache and release --------------------------------------------------------------------

void ResourcesManager::AddCatch(std::string_view bundleName, std::string_view assetName,
                                std::string_view holder, engine::Object* obj) {
    // The inner braces make a one-element holder list, so a new entry starts out held and survives
    // the sweep when some other requester is released.
    list.push_back({std::string(bundleName), std::string(assetName), obj, {std::string(holder)}});
}

engine::Object* ResourcesManager::GetCatch(std::string_view bundleName, std::string_view assetName,
                                           std::string_view holder) {
    for (ResCatch& entry : list) {
        // Names alone decide the match, not the asset type. GetWithCallback therefore casts the
        // result, and an entry of another type sends it on to the bundle manager.
        if (entry.bundleName == bundleName && entry.assetName == assetName) {
            // Added before the asset is looked at, so the holder is recorded even when the
            // returned pointer is null.
            entry.AddHolder(holder);
            return entry.res.get();
        }
    }
    return nullptr;
}

void ResourcesManager::ReleaseRequester(std::string_view requesterName) {
    for (ResCatch& entry : list)
        entry.RemoveHolder(requesterName);
    // Runs from the back so that an erase shifts only entries already visited: with the second and
    // third of three unheld, index 2 goes, then 1, and 0 stays. The test comes before the
    // decrement, so the unsigned index ends the loop at zero.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].holders.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Comes last, so an entry that only this requester held is out of the cache before its bundle
    // holds end.
    AssetBundleMgr::ReleaseRequester(requesterName);
}

void ResourcesManager::Rest() {
    for (const ResCatch& entry : list) {
        for (const std::string& holder : entry.holders)
            engine::Debug::LogError("注意这里" + holder + "没释放");
    }
    ClearLoadImage();
}

// ---- scenes -------------------------------------------------------------------------------

void ResourcesManager::LoadScene(std::string_view bundleName, std::string_view sceneName,
                                 engine::LoadSceneMode loadSceneMode,
                                 std::function<void()> callBack, std::string_view requesterName) {
    // Stored before the task starts, so the handler finds it however early the event comes. If
    // calls A and B both come before a scene has loaded, B's callback replaces A's and runs for
    // whichever scene finishes first.
    loadSceneCallBack = std::move(callBack);
    StartFrameTask(LoadSceneSync(std::string(bundleName), std::string(sceneName), loadSceneMode,
                                 std::string(requesterName)));
}

// The names are taken by value because the coroutine outlives the call that started it, and the
// caller's views may be gone after the first wait.
engine::FrameTask ResourcesManager::LoadSceneSync(std::string bundleName, std::string sceneName,
                                                  engine::LoadSceneMode loadSceneMode,
                                                  std::string requesterName) {
    if (AssetBundleMgr::OperationPtr op = StartBundleLoad(bundleName, requesterName)) {
        co_await op;
    }
    // The engine raises the scene-loaded event inside LoadScene, so the handler goes on first.
    // A load that raises nothing (it failed) takes the subscription away again, so that it
    // cannot fire for a later load that is not ours.
    engine::Event<engine::Scene*, engine::LoadSceneMode>::ListenerId mine = 0;
    // Zero means no subscription. When one exists already, mine stays 0 and this task will not
    // remove a listener it did not add.
    if (!sceneLoadedListener_) {
        mine = sceneLoadedListener_ = engine::SceneManager::sceneLoaded().AddListener(
            [this](engine::Scene* scene, engine::LoadSceneMode mode) {
                OnSceneLoaded(scene, mode);
            });
    }
    try {
        engine::SceneManager::LoadScene(sceneName, loadSceneMode);
    } catch (...) {
        // The ids are compared because the handler may have run already and its callback may have
        // led to a new subscription: if mine is 7 and the current one is 8, the 8 must stay.
        if (mine && sceneLoadedListener_ == mine) UnsubscribeSceneLoaded();
        throw;
    }
    // After a normal load the handler has already cleared the id, so this acts only when the load
    // returned without raising the event.
    if (mine && sceneLoadedListener_ == mine) UnsubscribeSceneLoaded();
}

void ResourcesManager::OnSceneLoaded(engine::Scene* /*scene*/, engine::LoadSceneMode /*mode*/) {
    // Taken out before the call: a callback that loads the next scene stores its own.
    std::function<void()> callBack = std::move(loadSceneCallBack);
    // A moved-from std::function is in an unspecified state, so the slot is emptied explicitly.
    loadSceneCallBack = nullptr;
    // Done before the callback, so that a scene load begun from it can add its own listener
    // without losing it here.
    UnsubscribeSceneLoaded();
    if (callBack) callBack();
}

void ResourcesManager::UnsubscribeSceneLoaded() {
    // Makes repeated calls harmless: the handler, the load task and OnDestroy may each get here
    // first.
    if (!sceneLoadedListener_) return;
    engine::SceneManager::sceneLoaded().RemoveListener(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void ResourcesManager::UnloadScene(std::string_view sceneName) {
    StartFrameTask(UnloadSceneLater(std::string(sceneName)));
}

engine::FrameTask ResourcesManager::UnloadSceneLater(std::string sceneName) {
    // Not inside the caller's frame step: the caller may be an object of that very scene.
    co_await engine::NextFrame();
    engine::SceneManager::UnloadScene(sceneName);
}

void ResourcesManager::OnDestroy() {
    // The listener captures this, so it must not stay on the global scene event after the
    // component is gone.
    UnsubscribeSceneLoaded();
}

// ---- other operations ---------------------------------------------------------------------

void ResourcesManager::PreLeadAsset(std::string_view assetBundleName,
                                    std::string_view requesterName) {
    AssetBundleMgr::PreLeadAsset(assetBundleName, requesterName);
}

void ResourcesManager::LoadLuaModule(std::string_view module) {
    // Tested first because calling an empty std::function would throw bad_function_call, which
    // does not name the operation.
    if (!loadLuaAssetBundle) {
        throw engine::InvalidOperationException("LoadLuaModule: no Lua host is running");
    }
    loadLuaAssetBundle(module);
}

void ResourcesManager::UnLoadLuaModule(std::string_view module) {
    if (!unLoadLuaAssetBundle) {
        throw engine::InvalidOperationException("UnLoadLuaModule: no Lua host is running");
    }
    unLoadLuaAssetBundle(module);
}

std::int64_t ResourcesManager::GetMillonTicks() const {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // Both terms are on the tick scale of standTicks, so with its default value the epoch offset
    // cancels out. At 1.5 seconds past 1970 the difference is 15,000,000 ticks, and at 10,000
    // ticks per millisecond the result is 1500.
    const std::int64_t now =
        kUnixEpochTicks +
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return (now - standTicks) / 10'000;
}

std::optional<std::string> ResourcesManager::GetStreamingPathStr(std::string_view path) {
    if (!IsAbsoluteUri(path)) {
        throw engine::FormatException("Invalid URI: '" + std::string(path) +
                                      "' is not an absolute URI");
    }
    // This blocks the main thread, so an address that never answers must not hold it for long.
    const int seconds = std::max(HttpTool::Instance().timeOut, 1);
    auto request = engine::WebRequest::Get(std::string(path));
    (void)request->SendWebRequest();
    // Looked at before waiting, so that a request that failed at once does not enter the blocking
    // wait.
    if (request->failedToFetch()) return std::nullopt;
    if (!request->WaitForCompletion(seconds)) {
        engine::Debug::LogWarning("GetStreamingPathStr: " + std::string(path) +
                                  " gave no answer within " + std::to_string(seconds) + " seconds");
        return std::nullopt;  // the request is aborted as it goes
    }
    const engine::DownloadHandler* handler = request->downloadHandler();
    // A finished request without a handler gives an empty string, which callers can tell apart
    // from the nullopt of a failed or late one.
    return handler ? handler->text() : std::string();
}

// Neither the cache nor a bundle hold changes here; holds end through ReleaseRequester.
void ResourcesManager::UnloadAsset(std::string_view /*assetBundleName*/) {}

}  // namespace Brivok
