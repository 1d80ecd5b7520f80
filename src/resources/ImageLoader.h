#pragma once

// Remote images: one ImageLoader per image downloads it by URL with retries, keeps the
// downloaded bytes in the persistent data folder under the image's name, and decodes them into
// a texture. The resources manager makes the loaders (LoadImageFromLocalOrURL, LoadImageOnly)
// and keeps the decoded textures in memory by name.
//
// An image name is a plain file name: IsValidImageName refuses an empty name, "." and "..",
// a name with a path separator or a character the file systems we run on refuse, so that no
// name reaches a file outside the persistent folder. The disk copy is written to a temporary
// beside it and renamed into place, and only after the bytes decoded; a body that is not an
// image is logged as an error and never written.
//
// Main thread only: the downloads run in the engine's web worker, their results are handled
// in the loaders' frame tasks.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"

namespace Brivok {

// Bodies above this size end the request as a connection error.
inline constexpr std::uint64_t kMaxImageBytes = 16u << 20;

using ImageCallback = std::function<void(engine::Texture2D*)>;

// True when `name` may be used as the disk copy's file name.
bool IsValidImageName(std::string_view name);
// Throws ArgumentException naming the image unless IsValidImageName.
void RequireValidImageName(std::string_view name);
// The disk copy of an image: the persistent data folder joined with the (valid) name.
std::filesystem::path ImageFilePath(std::string_view name);
// Reads and decodes the disk copy; null when there is none or it does not decode.
engine::Texture2D* LoadImageFromDisk(std::string_view name);
// Decodes the downloaded `bytes` of image `name` (from `url`) into a new texture and only then
// keeps them as its disk copy. Bytes that are not an image: the decode error is logged, nothing
// is written, null. A disk copy that cannot be written is logged; the texture still comes back.
engine::Texture2D* DecodeAndKeepImage(std::string_view name, std::string_view url,
                                      const std::string& bytes);

class ImageLoader : public engine::Component {
public:
    // Failed attempts of this loader, by image name.
    std::map<std::string, int, std::less<>> retryLoadImage;
    // Attempt limit (the first attempt included).
    int retryCount = 100;
    // Request timeout, seconds (0: none).
    int timeOut = 0;
    std::string imageUrl;
    std::string imageName;
    // Called with the image name after a successful download (prefetches).
    std::function<void(std::string_view)> onImageLoaded;
    // The texture this loader decoded last.
    engine::Ref<engine::Texture2D> texture;

    // Prefetch: reports at once when the disk copy exists, otherwise downloads it.
    void LoadImageOnly(std::string_view imageName, std::string_view imageUrl, int timeOut,
                       std::function<void(std::string_view)> onImageLoaded);
    // Display load: the disk copy first, else the download.
    void LoadImageFromLocalOrURL(std::string_view imageName, std::string_view imageUrl, int timeOut,
                                 ImageCallback callBack);
    // A further caller of the display load in flight: called with the texture too when the
    // download succeeds.
    void AddWaiter(ImageCallback callBack);
    // True while a download sequence runs.
    bool busy() const { return running_ > 0; }

    engine::FrameTask StartLoadImage(std::string imageName, std::string imageUrl,
                                     ImageCallback callBack);
    engine::FrameTask LoadImageFromURL(std::string imageName, std::string imageUrl,
                                       ImageCallback callBack);

    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Deliver(engine::Texture2D* result, const ImageCallback& callBack);

    std::vector<ImageCallback> waiters_;
    int running_ = 0;
};

}  // namespace Brivok
