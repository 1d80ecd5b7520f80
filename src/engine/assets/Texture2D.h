#pragma once

// Textures: RGBA, 8 bits per channel, row 0 at the bottom as engines store them.
//
// A texture loaded from a bundle keeps its PNG or JPEG bytes and decodes them on the first
// access to its pixels; its size is known from the image header at once. A texture made by
// code starts blank (transparent black) and can have image bytes decoded into it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"

namespace engine {

// How a texture made by code keeps its texels. Pixels are always read and written as RGBA;
// Alpha8 keeps only the alpha (its colour reads white), RGB24 only the colour (alpha 1).
enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture2D final : public Asset {
public:
    // A blank texture; sizes below 1 are taken as 1.
    Texture2D(int width, int height);
    Texture2D(int width, int height, TextureFormat format, bool mipChain);
    // The same, held by the engine (Asset::Adopt). Needs an engine.
    static Texture2D* Create(int width, int height);

    // A texture over encoded image bytes, decoded lazily. Reads the image header only; throws
    // FormatException naming `source` when the bytes are not a PNG or JPEG image.
    static std::unique_ptr<Texture2D> FromEncoded(std::string name, std::string bytes,
                                                  std::string_view source);

    int width() const { return width_; }
    int height() const { return height_; }
    // False until an encoded texture's pixels have been decoded.
    bool isDecoded() const { return encoded_.empty(); }

    // Counts the changes to the pixels (decoding, LoadImage, SetPixel), so that a renderer
    // holding a copy knows when to take a new one.
    std::uint64_t version() const { return version_; }

    // Decodes PNG or JPEG bytes into this texture, which takes the image's size. On data that
    // is not such an image: logs an error, leaves the texture as it was and returns false.
    bool LoadImage(std::string_view bytes);

    // width × height × 4 bytes, bottom row first. Decodes a lazily held image first; if that
    // fails, an error is logged and the texture is blank from then on.
    const std::vector<std::uint8_t>& GetRawTextureData();
    // Clamped to the edges.
    Color32 GetPixel32(int x, int y);
    Color GetPixel(int x, int y) { return GetPixel32(x, y).ToColor(); }
    // Does nothing outside the texture.
    void SetPixel32(int x, int y, Color32 color);
    void SetPixel(int x, int y, const Color& color) { SetPixel32(x, y, Color32::From(color)); }

    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    // Hands the pixels set since the last call to the renderer (counted: a renderer that
    // caches an upload compares the count).
    void Apply() { ++applyCount_; }
    int applyCount() const { return applyCount_; }

protected:
    void ReleaseData() override;

private:
    bool Decode(std::string_view bytes, std::string& error);
    void EnsureDecoded();

    int width_ = 1;
    int height_ = 1;
    std::vector<std::uint8_t> pixels_;
    std::string encoded_;  // not yet decoded
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    int applyCount_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace engine
