/*
 * Gets an image by name from its disk copy or, failing that, by download, and hands the texture to
 * whoever asked. The two public loads store their arguments in the component's fields and start a
 * frame task. StartLoadImage tries the disk and then awaits LoadImageFromURL, which on a failed
 * request starts StartLoadImage again until retryCount is reached. Deliver serves the caller's
 * callback and the shared waiters_, while running_ counts the tasks behind busy().
 */
#include "resources/ImageLoader.h"

#include <memory>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "resources/ResourcesManager.h"

namespace Brivok {

bool IsValidImageName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // Refuses two dots in a row anywhere, so "a..b" fails as well, while "cat.png" passes.
    if (name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        // Where char is signed, bytes of 0x80 and above are negative and would count as control
        // characters; the cast lets UTF-8 names through.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
        switch (c) {
            case '/':
            case '\\':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|':
                return false;
            default:
                break;
        }
    }
    // Names that end in a dot or a space do not survive on every file system.
    return name.back() != '.' && name.back() != ' ';
}

void RequireValidImageName(std::string_view name) {
    if (!IsValidImageName(name)) {
        throw engine::ArgumentException("Image name \"" + std::string(name) +
                                        "\" is not a plain file name");
    }
}

std::filesystem::path ImageFilePath(std::string_view name) {
    return std::filesystem::path(engine::Application::persistentDataPath()) / std::string(name);
}

engine::Texture2D* LoadImageFromDisk(std::string_view name) {
    std::optional<std::string> bytes;
    try {
        bytes = engine::files::ReadFileIfExists(ImageFilePath(name));
    } catch (const engine::IOException& e) {
        engine::Debug::LogError(e.what());
        return nullptr;
    }
    // A missing file is an ordinary miss and is not logged, unlike a read error; callers get null
    // for both.
    if (!bytes) return nullptr;
    engine::Texture2D* texture = engine::Texture2D::Create(0, 0);
    texture->SetName(std::string(name));
    if (!texture->LoadImage(*bytes)) {
        engine::Object::Destroy(texture);
        return nullptr;
    }
    return texture;
}

engine::Texture2D* DecodeAndKeepImage(std::string_view name, std::string_view url,
                                      const std::string& bytes) {
    engine::Texture2D* decoded = engine::Texture2D::Create(0, 0);
    decoded->SetName(std::string(name));
    if (!decoded->LoadImage(bytes)) {
        engine::Object::Destroy(decoded);
        engine::Debug::LogError("The image data of " + std::string(name) + " from " +
                                std::string(url) + " failed to load into a texture");
        return nullptr;
    }
    try {
        engine::files::WriteFileAtomic(ImageFilePath(name), bytes);
    } catch (const std::exception& e) {
        // The picture is still shown; the next start downloads it again.
        engine::Debug::LogError("Cannot keep the image " + std::string(name) + ": " + e.what());
    }
    return decoded;
}

void ImageLoader::LoadImageOnly(std::string_view name, std::string_view url, int timeOutSeconds,
                                std::function<void(std::string_view)> onLoaded) {
    // Throws before any field is written, so a refused name leaves the loader's state as it was.
    RequireValidImageName(name);
    imageName = std::string(name);
    imageUrl = std::string(url);
    timeOut = timeOutSeconds;
    onImageLoaded = std::move(onLoaded);
    // Only the file's existence is checked, nothing is decoded, and the callback runs before this
    // call returns.
    if (std::filesystem::exists(ImageFilePath(name))) {
        if (onImageLoaded) onImageLoaded(imageName);
        return;
    }
    StartFrameTask(LoadImageFromURL(imageName, imageUrl, nullptr));
}

void ImageLoader::LoadImageFromLocalOrURL(std::string_view name, std::string_view url,
                                          int timeOutSeconds, ImageCallback callBack) {
    RequireValidImageName(name);
    imageName = std::string(name);
    imageUrl = std::string(url);
    timeOut = timeOutSeconds;
    StartFrameTask(StartLoadImage(imageName, imageUrl, std::move(callBack)));
}

void ImageLoader::AddWaiter(ImageCallback callBack) {
    if (callBack) waiters_.push_back(std::move(callBack));
}

void ImageLoader::Deliver(engine::Texture2D* result, const ImageCallback& callBack) {
    if (callBack) callBack(result);
    std::vector<ImageCallback> waiters;
    // Emptying the member first lets a waiter call AddWaiter without disturbing the loop; the one
    // it adds stays for a later delivery.
    waiters.swap(waiters_);
    for (const ImageCallback& waiter : waiters)
        waiter(result);
}

// The strings are taken by value so that the coroutine owns them across suspensions, when a
// caller's view may be gone and the fields may hold another image.
engine::FrameTask ImageLoader::StartLoadImage(std::string name, std::string url,
                                              ImageCallback callBack) {
    ++running_;
    if (engine::Texture2D* fromDisk = LoadImageFromDisk(name)) {
        texture = fromDisk;
        // Lowered before Deliver, so the callbacks no longer see this task counted in busy().
        --running_;
        Deliver(fromDisk, callBack);
        co_return;
    }
    // LoadImageFromURL does its own counting, so this task's share is given back first.
    --running_;
    co_await LoadImageFromURL(std::move(name), std::move(url), std::move(callBack));
}

engine::FrameTask ImageLoader::LoadImageFromURL(std::string name, std::string url,
                                                ImageCallback callBack) {
    ++running_;
    // Lowers the count however the coroutine ends: by co_return, by an exception, or by being
    // destroyed while suspended.
    struct Running {
        int& count;
        ~Running() { --count; }
    } running{running_};
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
    request->SetTimeout(timeOut > 0 ? timeOut : 0);
    request->downloadHandler()->SetMaxBytes(kMaxImageBytes);
    co_await request->SendWebRequest();
    if (request->result() == engine::WebRequest::Result::Success) {
        engine::Texture2D* decoded =
            DecodeAndKeepImage(name, url, request->downloadHandler()->text());
        if (!decoded) {
            // A body that does not decode is not retried, and the waiters are dropped without
            // being called.
            waiters_.clear();
            request->Dispose();
            co_return;
        }
        texture = decoded;
        request->Dispose();
        Deliver(decoded, callBack);
        if (onImageLoaded) onImageLoaded(name);
        // Comes last, so callbacks run before this texture is handed to the resources manager.
        ResourcesManager::Instance().AddCatchImage(name, decoded);
        co_return;
    }
    request->Dispose();
    // A name's first failure creates its entry at 0 and raises it to 1. With retryCount 3,
    // failures 1 and 2 start again and the third gives up, which makes three attempts.
    const int count = ++retryLoadImage[name];
    if (count < retryCount) {
        engine::Debug::LogWarning("第" + std::to_string(count) + "次重新请求" + name);
        // Restarting from the disk step means a copy written in the meantime ends the retries
        // without another request.
        StartFrameTask(StartLoadImage(std::move(name), std::move(url), std::move(callBack)));
        co_return;
    }
    // At the limit neither callBack nor the waiters hear of the failure; clearing them keeps them
    // out of a later delivery.
    waiters_.clear();
}

void ImageLoader::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("retryCount", retryCount);
    visitor.Field("timeOut", timeOut);
    visitor.Field("imageUrl", imageUrl);
    visitor.Field("imageName", imageName);
}

}  // namespace Brivok
