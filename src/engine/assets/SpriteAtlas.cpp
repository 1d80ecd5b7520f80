/*
 * Keeps an ordered list of sprite references in which a name occurs once among those added. Dead
 * references stay until the next Add, so the readers skip them.
 */
#include "engine/assets/SpriteAtlas.h"

#include <algorithm>
#include <memory>

#include "engine/core/Exceptions.h"

namespace engine {

SpriteAtlas* SpriteAtlas::Create(std::string name, const std::vector<Sprite*>& sprites) {
    auto atlas = std::make_unique<SpriteAtlas>(std::move(name));
    // A null in the list makes Add throw, and the unfinished atlas is freed before the engine
    // holds it.
    for (Sprite* sprite : sprites)
        atlas->Add(sprite);
    return Asset::Adopt(std::move(atlas));
}

void SpriteAtlas::Add(Sprite* sprite) {
    if (!sprite) throw ArgumentException("SpriteAtlas.Add: no sprite");
    // Dead references go first, before their name could be read. A replacement is appended, so it
    // moves to the end.
    std::erase_if(sprites_,
                  [&](const Ref<Sprite>& held) { return !held || held->name() == sprite->name(); });
    sprites_.emplace_back(sprite);
}

Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
    for (const Ref<Sprite>& held : sprites_) {
        if (Sprite* sprite = held.get(); sprite && sprite->name() == name) return sprite;
    }
    return nullptr;
}

std::vector<Sprite*> SpriteAtlas::GetSprites() const {
    std::vector<Sprite*> alive;
    for (const Ref<Sprite>& held : sprites_) {
        if (Sprite* sprite = held.get()) alive.push_back(sprite);
    }
    return alive;
}

// Compares identity, not name. The null test comes first because a dead reference would equal
// null.
bool SpriteAtlas::CanBindTo(const Sprite* sprite) const {
    return sprite && std::any_of(sprites_.begin(), sprites_.end(),
                                 [&](const Ref<Sprite>& held) { return held.get() == sprite; });
}

}  // namespace engine
