#pragma once

// Sprite atlases: named sprites kept together (usually cut from one texture), looked up by
// name. An atlas holds its sprites by reference; a sprite destroyed elsewhere drops out.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"

namespace engine {

class SpriteAtlas final : public Asset {
public:
    explicit SpriteAtlas(std::string name) : Asset(std::move(name)) {}
    // An atlas of `sprites`, held by the engine (Asset::Adopt).
    static SpriteAtlas* Create(std::string name, const std::vector<Sprite*>& sprites);

    // Adds `sprite`, or replaces the one of the same name. Throws ArgumentException for null.
    void Add(Sprite* sprite);
    // The sprite of that name, or null.
    Sprite* GetSprite(std::string_view name) const;
    // The sprites still alive, in the order they were added.
    std::vector<Sprite*> GetSprites() const;
    int spriteCount() const { return static_cast<int>(GetSprites().size()); }
    // Whether `sprite` is one of this atlas's.
    bool CanBindTo(const Sprite* sprite) const;

private:
    std::vector<Ref<Sprite>> sprites_;
};

}  // namespace engine
