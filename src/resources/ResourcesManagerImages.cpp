// The resources manager's remote images: display loads and prefetches by image name, the
// memory cache of decoded textures, and the manager's own download sequence.

#include <memory>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflect.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "resources/ResourcesManager.h"

namespace Brivok {

// Display loads look for an image by name in the memory cache, then on disk, then on the network.
// Each display load or prefetch that needs the network gets its own ImageLoader child object,
// tracked by name in LoadImageDict or onlyLoadImageDict so that a repeated request does not start
// a second download while one is busy. StartLoadImage and LoadImageFromURL form a separate route:
// they run as the manager's own frame tasks, consult neither dictionary, and count failures by
// name in retryLoadImage.
void ResourcesManager::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("imageLoaderTem", imageLoaderTem);
    visitor.Field("LoadtImageTimeOut", LoadtImageTimeOut);
    visitor.Field("retryCount", retryCount);
    visitor.Field("loadImageRromURLTimeOut", loadImageRromURLTimeOut);
}

ImageLoader* ResourcesManager::MakeImageLoader(std::string_view imageName) {
    engine::GameObject* object = nullptr;
    if (imageLoaderTem) {
        object = engine::Instantiate(imageLoaderTem.get(), transform());
    } else {
        object = engine::GameObject::Create(std::string(imageName));
        object->transform()->SetParent(transform(), false);
    }
    object->SetName(std::string(imageName));
    // The downloads are frame tasks, which run only on an active object.
    object->SetActive(true);
    ImageLoader* loader = object->GetComponent<ImageLoader>();
    // The template need not carry an ImageLoader; one is added when it is missing, so callers
    // never get null for that reason.
    if (!loader) loader = object->AddComponent<ImageLoader>();
    return loader;
}

void ResourcesManager::LoadImageFromLocalOrURL(std::string_view imageName,
                                               std::string_view imageUrl, ImageCallback callBack) {
    RequireValidImageName(imageName);
    // An entry whose texture reference is null counts as a miss, and the load goes on to the disk.
    if (auto cached = catchImage.find(imageName); cached != catchImage.end() && cached->second) {
        if (callBack) callBack(cached->second.get());
        return;
    }
    if (engine::Texture2D* fromDisk = LoadImageFromDisk(imageName)) {
        if (callBack) callBack(fromDisk);
        AddCatchImage(imageName, fromDisk);
        return;
    }
    if (auto running = LoadImageDict.find(imageName); running != LoadImageDict.end()) {
        // A loader that finally failed stays until ClearLoadImage; one still downloading
        // answers this caller too.
        if (running->second && running->second->busy()) {
            running->second->AddWaiter(std::move(callBack));
        }
        return;
    }
    ImageLoader* loader = MakeImageLoader(imageName);
    // Registered before the download starts, so a request for the same name made meanwhile finds
    // this loader and joins it as a waiter.
    LoadImageDict[std::string(imageName)] = loader;
    loader->imageUrl = std::string(imageUrl);
    loader->imageName = std::string(imageName);
    loader->LoadImageFromLocalOrURL(imageName, imageUrl, LoadtImageTimeOut, std::move(callBack));
}

void ResourcesManager::LoadImageOnly(std::string_view imageName, std::string_view imageUrl) {
    RequireValidImageName(imageName);
    // Any display entry blocks the prefetch, even one whose loader has failed, until
    // ClearLoadImage removes it.
    if (std::filesystem::exists(ImageFilePath(imageName)) || LoadImageDict.contains(imageName)) {
        return;
    }
    if (auto running = onlyLoadImageDict.find(imageName);
        running != onlyLoadImageDict.end() && running->second && running->second->busy()) {
        return;  // that prefetch is still downloading
    }
    ImageLoader* loader = MakeImageLoader(imageName);
    // An entry still here belongs to a loader that is no longer busy. Its object is destroyed
    // before the entry is overwritten, since afterwards the dictionary could no longer lead to it.
    if (auto earlier = onlyLoadImageDict.find(imageName); earlier != onlyLoadImageDict.end()) {
        if (earlier->second) engine::Object::Destroy(earlier->second->gameObject());
    }
    onlyLoadImageDict[std::string(imageName)] = loader;
    // The download may outlast the manager, so the callback holds a Ref and tests it instead of
    // using a raw this.
    const engine::Ref<ResourcesManager> self(this);
    loader->LoadImageOnly(imageName, imageUrl, LoadtImageTimeOut, [self](std::string_view name) {
        if (self) self->OnImageLoaded(name);
    });
}

void ResourcesManager::OnImageLoaded(std::string_view imageName) {
    auto found = onlyLoadImageDict.find(imageName);
    if (found == onlyLoadImageDict.end()) return;
    if (found->second) engine::Object::Destroy(found->second->gameObject());
    onlyLoadImageDict.erase(found);
}

void ResourcesManager::AddCatchImage(std::string_view imageName, engine::Texture2D* texture) {
    catchImage[std::string(imageName)] = texture;
}

// Loader objects are destroyed before the dictionaries forget them. Names whose display load
// failed can then be requested again; the counts in retryLoadImage are left alone.
void ResourcesManager::ClearLoadImage() {
    for (auto& [name, loader] : LoadImageDict) {
        if (loader) engine::Object::Destroy(loader->gameObject());
    }
    LoadImageDict.clear();
    for (auto& [name, loader] : onlyLoadImageDict) {
        if (loader) engine::Object::Destroy(loader->gameObject());
    }
    onlyLoadImageDict.clear();
    catchImage.clear();
}

// The strings are taken by value because the task suspends: a view could outlive the caller's
// text.
engine::FrameTask ResourcesManager::StartLoadImage(std::string imageName, std::string imageUrl,
                                                   ImageCallback callBack) {
    RequireValidImageName(imageName);
    if (engine::Texture2D* fromDisk = LoadImageFromDisk(imageName)) {
        if (callBack) callBack(fromDisk);
        co_return;
    }
    co_await LoadImageFromURL(std::move(imageName), std::move(imageUrl), std::move(callBack));
}

engine::FrameTask ResourcesManager::LoadImageFromURL(std::string imageName, std::string imageUrl,
                                                     ImageCallback callBack) {
    RequireValidImageName(imageName);
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(imageUrl);
    request->SetTimeout(loadImageRromURLTimeOut > 0 ? loadImageRromURLTimeOut : 0);
    request->downloadHandler()->SetMaxBytes(kMaxImageBytes);
    co_await request->SendWebRequest();
    if (request->result() == engine::WebRequest::Result::Success) {
        engine::Texture2D* texture =
            DecodeAndKeepImage(imageName, imageUrl, request->downloadHandler()->text());
        // A response that arrives but yields no texture ends the task: no callback and no retry.
        if (!texture) {
            request->Dispose();
            co_return;
        }
        request->Dispose();
        if (callBack) callBack(texture);
        co_return;
    }
    request->Dispose();
    // Counts failed requests for this name. From a count of 0 with retryCount 3, failures 1 and 2
    // start another attempt and failure 3 ends the sequence without calling callBack.
    const int count = ++retryLoadImage[imageName];
    if (count < retryCount) {
        engine::Debug::LogWarning("第" + std::to_string(count) + "次重新请求" + imageName);
        // The retry goes through StartLoadImage, so a file that has reached the disk meanwhile is
        // used instead of a new request.
        StartFrameTask(
            StartLoadImage(std::move(imageName), std::move(imageUrl), std::move(callBack)));
    }
}

}  // namespace Brivok
