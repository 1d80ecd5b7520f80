#pragma once

// Sprites: a rectangle of a texture with a pivot. Several sprites may share one texture (an
// atlas); a sprite does not own its texture, and reads null once the texture is gone.

#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"

namespace engine {

class Sprite final : public Asset {
public:
    // `rect` in pixels of the texture; `pivot` normalised over the rectangle ((0.5, 0.5) is its
    // centre); `border` left, bottom, right, top in pixels (for sliced drawing).
    Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot,
           float pixelsPerUnit = 100, Vector4 border = {0, 0, 0, 0});
    // The same, held by the engine (Asset::Adopt). Throws ArgumentException for a null
    // texture or a rectangle that is empty or not inside the texture.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit = 100,
                          Vector4 border = {0, 0, 0, 0});

    Texture2D* texture() const { return texture_.get(); }
    Rect rect() const { return rect_; }
    Rect textureRect() const { return rect_; }
    // In pixels from the rectangle's lower-left corner, as engines report it.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    Vector2 normalizedPivot() const { return pivot_; }
    Vector4 border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    // Throws ArgumentException unless `rect` is a non-empty rectangle inside the texture.
    static void CheckRect(const Texture2D& texture, const Rect& rect);

private:
    Ref<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
};

}  // namespace engine
