/*
 * Keeps the engine-wide owners of asset objects: adopted assets, open bundles, template scenes
 * that outlived their bundle, and bundle loads still in flight. Shaders are only referenced here,
 * so whoever made one still owns it. Pending loads are polled by a frame pump, and destroying the
 * state releases everything in a fixed order.
 */
#include "engine/assets/Asset.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetState.h"
#include "engine/assets/Material.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

void Asset::DestroyNow() {
    MarkDestroyed();
    ReleaseData();
    // An asset still in a bundle slot stops here: it reads as destroyed, but its memory stays with
    // the slot.
    if (!engineOwned_) return;
    if (Engine* engine = Engine::TryCurrent()) engine->assets().FreeAsset(this);  // frees `this`
}

void Asset::AdoptAsset(std::unique_ptr<Asset> asset) {
    Engine::Current().assets().AdoptAsset(std::move(asset));
}

namespace detail {

AssetState::AssetState(Engine& engine) : engine_(engine) {}

AssetState::~AssetState() {
    ReleaseEverything();
}

void AssetState::AdoptAsset(std::unique_ptr<Asset> asset) {
    if (!asset) return;
    asset->engineOwned_ = true;
    // Returning drops the last owner, so an asset destroyed earlier is freed here instead of
    // joining the list.
    if (asset->IsDestroyed()) return;  // nothing refers to it any more
    assets_.push_back(std::move(asset));
}

void AssetState::FreeAsset(Asset* asset) {
    auto it = std::find_if(assets_.begin(), assets_.end(),
                           [asset](const auto& owned) { return owned.get() == asset; });
    if (it == assets_.end()) return;
    // Taken out before the erase, so the destructor runs at the end of the function, when the list
    // is already consistent.
    std::unique_ptr<Asset> doomed = std::move(*it);
    assets_.erase(it);
}

void AssetState::AdoptTemplates(std::unique_ptr<Scene> templates) {
    if (templates) templates_.push_back(std::move(templates));
}

AssetBundle* AssetState::FindBundle(std::string_view name) const {
    for (const auto& bundle : bundles_) {
        if (bundle->name() == name) return bundle.get();
    }
    return nullptr;
}

void AssetState::AddBundle(std::unique_ptr<AssetBundle> bundle) {
    bundles_.push_back(std::move(bundle));
}

std::unique_ptr<AssetBundle> AssetState::RemoveBundle(AssetBundle* bundle) {
    auto it = std::find_if(bundles_.begin(), bundles_.end(),
                           [bundle](const auto& owned) { return owned.get() == bundle; });
    if (it == bundles_.end()) return nullptr;
    std::unique_ptr<AssetBundle> owned = std::move(*it);
    bundles_.erase(it);
    return owned;
}

void AssetState::Track(std::shared_ptr<AssetBundleCreateRequest> request) {
    requests_.push_back(std::move(request));
    // The pump is added with the first request and reused by later ones.
    if (pump_ == 0) {
        pump_ = engine_.AddFramePump(FramePhase::WebRequests, [this] { FinishRequests(); });
    }
}

void AssetState::FinishRequests() {
    // By index: finishing one may start another (a completion callback, say).
    for (std::size_t i = 0; i < requests_.size();) {
        // A copy, since a request added meanwhile may reallocate the list. After an erase the
        // index stays put, because the next request has moved into it.
        std::shared_ptr<AssetBundleCreateRequest> request = requests_[i];
        if (!AssetBundle::FinishRequest(*request, false)) {
            ++i;
            continue;
        }
        requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void AssetState::AddShader(Shader* shader) {
    // Drops refs whose shader is gone, so the list does not grow with dead entries.
    std::erase_if(shaders_, [](const Ref<Shader>& s) { return !s; });
    shaders_.emplace_back(shader);
}

Shader* AssetState::FindShader(std::string_view name) const {
    for (const Ref<Shader>& shader : shaders_) {
        if (shader && shader->name() == name) return shader.get();
    }
    return nullptr;
}

void AssetState::ReleaseEverything() {
    // Loads go first, because one finished later could register a bundle after the bundles were
    // unloaded.
    for (auto& request : requests_)
        AssetBundle::FinishRequest(*request, true);
    requests_.clear();
    // Unload takes the bundle out of this list, which is what ends the loop.
    while (!bundles_.empty())
        bundles_.back()->Unload(true);
    for (auto& templates : templates_)
        templates->DestroyAllObjects();
    templates_.clear();
    // Destroying an engine-owned asset frees it, so take them out first.
    std::vector<std::unique_ptr<Asset>> assets = std::move(assets_);
    assets_.clear();
    for (auto& asset : assets) {
        asset->engineOwned_ = false;
        Object::DestroyImmediate(asset.get());
    }
    shaders_.clear();
}

}  // namespace detail
}  // namespace engine
