#pragma once

// The typed front of the bundle manager that components and scripts use: sprites, raw-image
// textures, object templates, texts and sound clips by bundle and asset name, always on behalf
// of a requester; a small cache of sprites, textures and sounds with their holders; scenes
// that live in bundles; and the hand-over of script-bundle loads to the Lua host.
//
// Callback getters deliver (asset, assetName). When the asset can be had at once the callback
// runs before the getter returns; otherwise a frame task on this component loads the bundle
// in the background and calls back later, exactly once, with the asset or with null. An empty
// callback drops the result. Errors of the synchronous path (no manifest, a bundle file that
// does not open) are raised to the getter's caller, or end the frame task with the error
// logged; the callback is not called then.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Event.h"
#include "engine/core/FrameTask.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ImageLoader.h"

namespace Brivok {

// One cache entry: an asset by bundle and asset name, and the requesters that hold it.
struct ResCatch {
    std::string bundleName;
    std::string assetName;
    engine::Ref<engine::Object> res;
    std::vector<std::string> holders;

    // Appends unless empty or present.
    void AddHolder(std::string_view holder);
    // Removes if present; an empty name is ignored.
    void RemoveHolder(std::string_view holder);
};

template <class T>
using AssetCallback = std::function<void(T*, std::string_view)>;
using SpriteCallback = AssetCallback<engine::Sprite>;
using TextureCallback = AssetCallback<engine::Texture2D>;
using TemplateCallback = AssetCallback<engine::GameObject>;
using TextCallback = AssetCallback<engine::TextAsset>;
using SoundCallback = AssetCallback<engine::AudioClip>;

class ResourcesManager : public MonoSingleton<ResourcesManager> {
public:
    // The asset cache, in the order entries were added. Two loads of one asset that finish
    // before either is cached make two entries; lookups use the first.
    std::vector<ResCatch> list;
    // The one pending scene-loaded callback.
    std::function<void()> loadSceneCallBack;
    // Ticks (100 ns) of 1970-01-01 00:00:00 on the 0001-01-01 tick scale.
    std::int64_t standTicks = kUnixEpochTicks;

    // Where the Lua host plugs in its script-bundle loads (LoadLuaModule / UnLoadLuaModule).
    // Unset until the Lua host exists; the calls then throw InvalidOperationException.
    static inline std::function<void(std::string_view)> loadLuaAssetBundle;
    static inline std::function<void(std::string_view)> unLoadLuaAssetBundle;

    // ---- remote images (see resources/ImageLoader.h)

    // Lists the authored fields: the image loader template and the image settings below.
    void Reflect(engine::FieldVisitor& visitor) override;
    // The template each image's loader is made from (authored on the scene's manager); without
    // one, a loader with the default settings is made.
    engine::Ref<engine::GameObject> imageLoaderTem;
    // Request timeout handed to every loader, seconds.
    int LoadtImageTimeOut = 1;
    std::map<std::string, engine::Ref<engine::Texture2D>, std::less<>> catchImage;
    std::map<std::string, engine::Ref<ImageLoader>, std::less<>> LoadImageDict;
    std::map<std::string, engine::Ref<ImageLoader>, std::less<>> onlyLoadImageDict;
    // Failed attempts of the manager's own download sequence (StartLoadImage /
    // LoadImageFromURL), by image name.
    std::map<std::string, int, std::less<>> retryLoadImage;
    // Attempt limit of the manager's own download sequence.
    int retryCount = 10;
    // Request timeout of the manager's own download sequence, seconds.
    int loadImageRromURLTimeOut = 2;

    // Shows an image: from memory, from the disk copy, or downloaded by a loader of its own.
    // A request while that image's download is in flight is answered with it when it lands.
    // Throws ArgumentException for a name that is not a plain file name.
    void LoadImageFromLocalOrURL(std::string_view imageName, std::string_view imageUrl,
                                 ImageCallback callBack);
    // Prefetch into the disk copy (and the memory cache), no callback.
    void LoadImageOnly(std::string_view imageName, std::string_view imageUrl);
    // The end of a prefetch: its loader goes.
    void OnImageLoaded(std::string_view imageName);
    void AddCatchImage(std::string_view imageName, engine::Texture2D* texture);
    engine::FrameTask StartLoadImage(std::string imageName, std::string imageUrl,
                                     ImageCallback callBack);
    engine::FrameTask LoadImageFromURL(std::string imageName, std::string imageUrl,
                                       ImageCallback callBack);

    // ---- callback getters: the cache first (sprites, textures, sounds), then the bundle
    // manager's GetAsset (which opens the bundle at once if needed), then a background load.
    void GetSpriteSync(std::string_view bundleName, std::string_view assetName,
                       const SpriteCallback& callBack, std::string_view requesterName);
    void GetRawImageSync(std::string_view bundleName, std::string_view assetName,
                         const TextureCallback& callBack, std::string_view requesterName);
    void GetTemplateSync(std::string_view bundleName, std::string_view assetName,
                         const TemplateCallback& callBack, std::string_view requesterName);
    void GetTextSync(std::string_view bundleName, std::string_view assetName,
                     const TextCallback& callBack, std::string_view requesterName);
    void GetSoundSync(std::string_view bundleName, std::string_view assetName,
                      const SoundCallback& callBack, std::string_view requesterName);
    // ---- the same, but the immediate attempt only reads a bundle that is loaded already.
    void GetSpriteAsync(std::string_view bundleName, std::string_view assetName,
                        const SpriteCallback& callBack, std::string_view requesterName);
    void GetRawImageAsync(std::string_view bundleName, std::string_view assetName,
                          const TextureCallback& callBack, std::string_view requesterName);
    void GetTemplateAsync(std::string_view bundleName, std::string_view assetName,
                          const TemplateCallback& callBack, std::string_view requesterName);
    void GetTextAsync(std::string_view bundleName, std::string_view assetName,
                      const TextCallback& callBack, std::string_view requesterName);
    void GetSoundAsync(std::string_view bundleName, std::string_view assetName,
                       const SoundCallback& callBack, std::string_view requesterName);

    // ---- direct getters: the bundle manager's GetAsset, no cache. Null when missing; errors
    // as for AssetBundleMgr::GetAsset.
    engine::Sprite* GetSprite(std::string_view bundleName, std::string_view assetName,
                              std::string_view requesterName);
    engine::Texture2D* GetRawImageSync(std::string_view bundleName, std::string_view assetName,
                                       std::string_view requesterName);
    engine::TextAsset* GetText(std::string_view bundleName, std::string_view assetName,
                               std::string_view requesterName);
    engine::GameObject* GetTemplate(std::string_view bundleName, std::string_view assetName,
                                    std::string_view requesterName);
    engine::AudioClip* GetSound(std::string_view bundleName, std::string_view assetName,
                                std::string_view requesterName);

    // ---- cache and release
    // Appends an entry held by `holder` (taken as it is, even when empty).
    void AddCatch(std::string_view bundleName, std::string_view assetName, std::string_view holder,
                  engine::Object* obj);
    // The first entry of that bundle and asset gets `holder` and hands out its asset (null when
    // there is no entry, or its asset has gone).
    engine::Object* GetCatch(std::string_view bundleName, std::string_view assetName,
                             std::string_view holder);
    // Drops the requester's cache holds (entries left without holders go), then its bundle
    // holds in the bundle manager. An empty name removes no cache holder.
    void ReleaseRequester(std::string_view requesterName);
    // Logs every holder still in the cache as a leak ("注意这里" + holder + "没释放", one error
    // line each, in cache order), then ClearLoadImage. The cache is left as it is.
    void Rest();
    // Destroys every image loader and forgets the textures kept in memory.
    void ClearLoadImage();

    // ---- scenes
    // Stores `callBack` as the pending scene-loaded callback (replacing one still pending),
    // then loads the bundle in the background for `requesterName` and loads the scene from it
    // in `loadSceneMode`. The first scene load that completes calls the callback then stored.
    void LoadScene(std::string_view bundleName, std::string_view sceneName,
                   engine::LoadSceneMode loadSceneMode, std::function<void()> callBack,
                   std::string_view requesterName);
    // Unloads the loaded scene of that name in the next frame; the result is not followed (a
    // failure is logged by the frame loop).
    void UnloadScene(std::string_view sceneName);
    // The scene-loaded handler: calls and clears the pending callback, then unsubscribes.
    void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);

    // ---- other operations
    void PreLeadAsset(std::string_view assetBundleName, std::string_view requesterName);
    // Open / close a script bundle through the Lua host. Throw InvalidOperationException while
    // no host is plugged in.
    void LoadLuaModule(std::string_view module);
    void UnLoadLuaModule(std::string_view module);
    // Milliseconds since 1970-01-01 UTC.
    std::int64_t GetMillonTicks() const;
    // Reads a text through the web request facility, blocking the caller for at most
    // HttpTool's timeOut seconds (at least one). `path` must be an absolute URI (file://,
    // http://, ...) or an absolute file path; anything else throws FormatException. Returns
    // null when the request has failed right after sending, or (with a warning naming the
    // path) when it has not finished in time; otherwise the body as text, which for a request
    // that failed later is whatever it received.
    std::optional<std::string> GetStreamingPathStr(std::string_view path);
    // Does nothing.
    void UnloadAsset(std::string_view assetBundleName);

    // The frame task behind every callback getter: loads the bundle in the background (or
    // waits for the load already in flight), reads the asset through GetAsset, caches it
    // (sprites, textures, sounds; null results too) and calls back.
    template <class T>
    engine::FrameTask LoadObjAsync(std::string assetBundleName, std::string assetName,
                                   AssetCallback<T> callback, std::string requesterName);

    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    void OnDestroy() override;

private:
    ImageLoader* MakeImageLoader(std::string_view imageName);

    template <class T>
    static constexpr bool kCached =
        std::is_same_v<T, engine::Sprite> || std::is_same_v<T, engine::Texture2D> ||
        std::is_same_v<T, engine::AudioClip>;

    template <class T>
    void GetWithCallback(std::string_view bundleName, std::string_view assetName,
                         const AssetCallback<T>& callBack, std::string_view requesterName,
                         bool loadNow);
    engine::FrameTask LoadSceneSync(std::string bundleName, std::string sceneName,
                                    engine::LoadSceneMode loadSceneMode, std::string requesterName);
    engine::FrameTask UnloadSceneLater(std::string sceneName);
    // The bundle's own load in flight, started by this call or by an earlier one.
    static AssetBundleMgr::OperationPtr StartBundleLoad(const std::string& bundleName,
                                                        const std::string& requesterName);
    void UnsubscribeSceneLoaded();

    engine::Event<engine::Scene*, engine::LoadSceneMode>::ListenerId sceneLoadedListener_ = 0;
};

// ---- templates ----------------------------------------------------------------------------

template <class T>
void ResourcesManager::GetWithCallback(std::string_view bundleName, std::string_view assetName,
                                       const AssetCallback<T>& callBack,
                                       std::string_view requesterName, bool loadNow) {
    if constexpr (kCached<T>) {
        if (T* cached = dynamic_cast<T*>(GetCatch(bundleName, assetName, requesterName))) {
            if (callBack) callBack(cached, assetName);
            return;
        }
    }
    T* now = loadNow ? AssetBundleMgr::GetAsset<T>(bundleName, assetName, requesterName)
                     : AssetBundleMgr::GetAssetAsync<T>(bundleName, assetName, requesterName);
    if (now) {
        if (callBack) callBack(now, assetName);
        return;
    }
    StartFrameTask(LoadObjAsync<T>(std::string(bundleName), std::string(assetName), callBack,
                                   std::string(requesterName)));
}

template <class T>
engine::FrameTask ResourcesManager::LoadObjAsync(std::string assetBundleName, std::string assetName,
                                                 AssetCallback<T> callback,
                                                 std::string requesterName) {
    if (AssetBundleMgr::OperationPtr op = StartBundleLoad(assetBundleName, requesterName)) {
        co_await op;
    }
    T* asset = AssetBundleMgr::GetAsset<T>(assetBundleName, assetName, requesterName);
    if constexpr (kCached<T>) AddCatch(assetBundleName, assetName, requesterName, asset);
    if (callback) callback(asset, assetName);
}

}  // namespace Brivok
