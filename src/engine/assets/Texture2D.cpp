/*
 * Keeps a texture as encoded bytes waiting in encoded_ or as RGBA bytes in pixels_. FromEncoded
 * makes the first kind and the constructors the second; EnsureDecoded turns one into the other
 * when pixels are first read or written. Both it and LoadImage go through Decode, which changes
 * the texture only on success. ReleaseData empties both stores, so pixel access must allow for an
 * empty pixels_.
 */
#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <climits>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
// Larger images are refused rather than allocated: no texture of this program comes near.
constexpr int kMaxSide = 16384;

// stb_image takes lengths as int, so a larger size must be refused before the cast.
bool FitsInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

// Where pixel (x, y) of an RGBA image `width` pixels wide starts; x and y lie inside it.
std::size_t PixelOffset(int x, int y, int width) {
    // Widening before multiplying keeps the arithmetic out of int. In an image 4 wide, pixel (2,
    // 1) starts at (1 × 4 + 2) × 4 = 24.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           4;
}
}  // namespace

Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture2D(width, height) {
    format_ = format;
    mipChain_ = mipChain;
    // The delegated constructor has zeroed all four channels; this sets the ones the format does
    // not keep to their fixed value. Blank Alpha8 is thus white with alpha 0, blank RGB24 opaque
    // black.
    if (format_ == TextureFormat::Alpha8) {
        for (std::size_t i = 0; i < pixels_.size(); i += 4)
            pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
    } else if (format_ == TextureFormat::RGB24) {
        for (std::size_t i = 3; i < pixels_.size(); i += 4)
            pixels_[i] = 255;
    }
}

Texture2D* Texture2D::Create(int width, int height) {
    return Asset::Adopt(std::make_unique<Texture2D>(width, height));
}

std::unique_ptr<Texture2D> Texture2D::FromEncoded(std::string name, std::string bytes,
                                                  std::string_view source) {
    int width = 0, height = 0, channels = 0;
    if (!FitsInt(bytes.size()) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                               static_cast<int>(bytes.size()), &width, &height, &channels)) {
        throw FormatException(std::string(source) + ": not a PNG or JPEG image (" +
                              (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")");
    }
    // Checked before any pixel memory is reserved: at 16384 a side, the pixels would take 1 GiB.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        throw FormatException(std::string(source) + ": the image is " + std::to_string(width) +
                              "×" + std::to_string(height) + " pixels, more than allowed");
    }
    // The 1×1 texture is a shell: its size is overwritten from the header and its pixel dropped.
    // Non-empty encoded_ with empty pixels_ then marks it as not yet decoded.
    auto texture = std::make_unique<Texture2D>(1, 1);
    texture->SetName(std::move(name));
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_.clear();
    texture->encoded_ = std::move(bytes);
    return texture;
}

// Every failure returns before a member is touched, which is what lets LoadImage keep the old
// image.
bool Texture2D::Decode(std::string_view bytes, std::string& error) {
    if (!FitsInt(bytes.size())) {
        error = "the data is too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // The header is read first so that an oversized image is rejected before stb_image allocates
    // its pixels.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels) || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "not an image of a usable size";
        return false;
    }
    // Images store their top row first; textures keep the bottom row first.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count and is not used.
    stbi_uc* decoded = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!decoded) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "decoding failed";
        return false;
    }
    const std::size_t count =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    pixels_.assign(decoded, decoded + count);
    ++version_;
    stbi_image_free(decoded);
    width_ = width;
    height_ = height;
    // Empty encoded_ is what isDecoded and EnsureDecoded test. After LoadImage this also discards
    // a held image that was never decoded, so it cannot later overwrite the new one.
    encoded_.clear();
    encoded_.shrink_to_fit();
    return true;
}

bool Texture2D::LoadImage(std::string_view bytes) {
    std::string error;
    if (Decode(bytes, error)) return true;
    Debug::LogError("Texture2D.LoadImage: '" + name() + "': the data is not a PNG or JPEG image (" +
                    error + ")");
    return false;
}

void Texture2D::EnsureDecoded() {
    if (encoded_.empty()) return;
    // The bytes are moved out so that the view passed to Decode does not point into the string
    // Decode clears. It also leaves encoded_ empty on failure, so a broken image is tried and
    // logged once rather than on each access.
    std::string encoded = std::move(encoded_);
    encoded_.clear();
    std::string error;
    if (!Decode(encoded, error)) {
        Debug::LogError("Texture '" + name() + "' could not be decoded (" + error +
                        "); it stays blank");
        // A failed Decode leaves the header's width and height in place, so the blank buffer is
        // sized to match them.
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    }
}

// Returns a reference to the live buffer, not a copy: later pixel writes show through it, and
// LoadImage or ReleaseData can invalidate pointers into it.
const std::vector<std::uint8_t>& Texture2D::GetRawTextureData() {
    EnsureDecoded();
    return pixels_;
}

Color32 Texture2D::GetPixel32(int x, int y) {
    EnsureDecoded();
    // After ReleaseData the size is still set but there are no pixels, so clamping alone would
    // index an empty buffer.
    if (pixels_.empty()) return {};
    // With a width of 4, x = 9 reads column 3 and x = -2 reads column 0.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t at = PixelOffset(x, y, width_);
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]};
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    EnsureDecoded();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
    const std::size_t at = PixelOffset(x, y, width_);
    // Keeps the constructor's fixed channels: Alpha8 colour stays white and RGB24 alpha stays 255,
    // whatever the caller passes. `color` is a copy, so the caller's value is unchanged.
    if (format_ == TextureFormat::Alpha8) color.r = color.g = color.b = 255;
    if (format_ == TextureFormat::RGB24) color.a = 255;
    pixels_[at] = color.r;
    pixels_[at + 1] = color.g;
    pixels_[at + 2] = color.b;
    pixels_[at + 3] = color.a;
    ++version_;
}

void Texture2D::ReleaseData() {
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(pixels_);
    std::string().swap(encoded_);
}

}  // namespace engine
