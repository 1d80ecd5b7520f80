#pragma once

// Base of the engine's assets: texts, textures, sprites, audio clips, materials, shaders and
// the bundle manifest. An asset belongs to the bundle it was loaded from, which frees it when
// the bundle is unloaded with its objects, or to the engine, for assets made by code (and for
// those a bundle left behind when it was unloaded without its objects). Destroying an asset
// makes every ref to it read null; the engine frees its own assets at once, a bundle frees
// its assets when it is unloaded.

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

namespace detail {
class AssetState;
}

class Asset : public Object {
public:
    // Hands `asset` to the engine, which frees it when it is destroyed or at shutdown.
    // Returns it, for convenience. Needs an engine.
    template <class T>
    static T* Adopt(std::unique_ptr<T> asset) {
        T* raw = asset.get();
        AdoptAsset(std::unique_ptr<Asset>(std::move(asset)));
        return raw;
    }

protected:
    explicit Asset(std::string name = {}) : Object(std::move(name)) {}
    void DestroyNow() override;
    // Frees what a destroyed asset no longer needs (pixels, say). Called once, on destruction.
    virtual void ReleaseData() {}

private:
    friend class detail::AssetState;
    static void AdoptAsset(std::unique_ptr<Asset> asset);

    bool engineOwned_ = false;
};

}  // namespace engine
