#pragma once

// Internal to the engine layer: what the engine keeps of assets for its lifetime — the loaded
// bundles, the assets that no bundle owns, the templates left by bundles unloaded without
// their objects, shader stand-ins and asynchronous bundle loads in flight.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

class Asset;
class AssetBundle;
class AssetBundleCreateRequest;
class Scene;
class Shader;

namespace detail {

class AssetState {
public:
    explicit AssetState(Engine& engine);
    ~AssetState();
    AssetState(const AssetState&) = delete;
    AssetState& operator=(const AssetState&) = delete;

    void AdoptAsset(std::unique_ptr<Asset> asset);
    // Frees an engine-owned asset (it has been destroyed).
    void FreeAsset(Asset* asset);
    void AdoptTemplates(std::unique_ptr<Scene> templates);

    const std::vector<std::unique_ptr<AssetBundle>>& bundles() const { return bundles_; }
    AssetBundle* FindBundle(std::string_view name) const;
    void AddBundle(std::unique_ptr<AssetBundle> bundle);
    // Takes the bundle out of the list; the caller frees it.
    std::unique_ptr<AssetBundle> RemoveBundle(AssetBundle* bundle);

    // Finishes the request on the main thread once its worker is done.
    void Track(std::shared_ptr<AssetBundleCreateRequest> request);

    void AddShader(Shader* shader);
    Shader* FindShader(std::string_view name) const;

    // Shutdown: unloads every bundle with its objects and frees every asset.
    void ReleaseEverything();

private:
    void FinishRequests();

    Engine& engine_;
    std::vector<std::unique_ptr<AssetBundle>> bundles_;
    std::vector<std::unique_ptr<Asset>> assets_;
    std::vector<std::unique_ptr<Scene>> templates_;
    std::vector<Ref<Shader>> shaders_;
    std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests_;
    Engine::PumpId pump_ = 0;
};

}  // namespace detail
}  // namespace engine
