/*
 * Builds sprites over a shared texture: Create validates its input, names the sprite after the
 * texture and hands it to the engine.
 */
#include "engine/assets/Sprite.h"

#include <cmath>

#include "engine/core/Exceptions.h"

namespace engine {

// Stores its arguments unchecked; the rectangle test is in CheckRect, which Create runs first.
Sprite::Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
               Vector4 border)
    : Asset(std::move(name)),
      texture_(texture),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit),
      border_(border) {}

void Sprite::CheckRect(const Texture2D& texture, const Rect& rect) {
    // NaN makes every comparison below false and would pass as valid, so finiteness is tested
    // separately.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) &&
                        std::isfinite(rect.width) && std::isfinite(rect.height);
    // Touching the far edge is allowed: on a texture 64 wide, x 32 with width 32 ends at 64 and
    // passes, while x 33 throws.
    if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.xMax() > static_cast<float>(texture.width()) ||
        rect.yMax() > static_cast<float>(texture.height())) {
        throw ArgumentException(
            "The sprite rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) +
            ", " + std::to_string(rect.width) + ", " + std::to_string(rect.height) +
            ") is not inside the " + std::to_string(texture.width()) + "×" +
            std::to_string(texture.height()) + " texture '" + texture.name() + "'");
    }
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                       Vector4 border) {
    if (!texture) throw ArgumentException("A sprite needs a texture");
    CheckRect(*texture, rect);
    return Asset::Adopt(
        std::make_unique<Sprite>(texture->name(), texture, rect, pivot, pixelsPerUnit, border));
}

}  // namespace engine
