/*
 * Loads one bundle asset per component at Start and applies it to the scene: a template is
 * instantiated under the binder's transform, a texture goes into a raw image. Start builds the
 * requester name and passes it to the manager with a guarded callback, which may run inside Start
 * or in a later frame. OnDestroy drops the liveness mark and then releases that same name.
 */
#include "resources/ResourceBinders.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflect.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"

namespace Brivok {

namespace {

std::string RequesterOf(std::string_view prefix, const engine::Component& binder) {
    return std::string(prefix) + std::to_string(binder.gameObject()->GetInstanceID());
}

void Release(const std::string& requester) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    // While the app shuts down the manager may be gone already: then only bundle holds remain.
    if (auto* manager = engine::GameObject::FindObjectOfType<ResourcesManager>()) {
        manager->ReleaseRequester(requester);
    } else {
        AssetBundleMgr::ReleaseRequester(requester);
    }
}

// Hands a result to the binder while it lives; a result that lands after the binder went is
// dropped and what its load registered for the requester is released.
template <class T, class Binder>
AssetCallback<T> Guarded(Binder* binder, const std::shared_ptr<bool>& alive,
                         std::string requester) {
    // Captured weakly: a shared copy would keep the mark lockable after OnDestroy, and the raw
    // binder pointer would be used once the component is gone.
    const std::weak_ptr<bool> mark = alive;
    return [binder, mark, requester = std::move(requester)](T* asset, std::string_view name) {
        if (mark.lock()) {
            binder->LoadCallBack(asset, name);
        } else {
            // For a texture, LoadObjAsync adds the cache entry before it calls back, so this
            // release finds that entry too.
            Release(requester);
        }
    };
}

}  // namespace

void UITemplateConfig::Start() {
    requesterName = RequesterOf(kRequesterPrefix, *this);
    if (bundleName.empty() || assetName.empty()) {
        engine::Debug::Log("bundleName或assetName为空字符串");
        return;
    }
    ResourcesManager::Instance().GetTemplateSync(
        bundleName, assetName, Guarded<engine::GameObject>(this, alive_, requesterName),
        requesterName);
}

void UITemplateConfig::OnDestroy() {
    alive_.reset();
    // The name is empty until Start has run, so a binder destroyed earlier skips the release.
    if (!requesterName.empty()) Release(requesterName);
}

void UITemplateConfig::LoadCallBack(engine::GameObject* objectTemplate, std::string_view) {
    if (!objectTemplate) {
        engine::Debug::LogError("The template " + assetName + " of " + bundleName +
                                " cannot be instantiated: it was not found");
        return;
    }
    engine::Instantiate(objectTemplate, transform());
}

void UITemplateConfig::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("bundleName", bundleName);
    visitor.Field("assetName", assetName);
}

void UIRawImage::Start() {
    PinUI = RequesterOf(kRequesterPrefix, *this);
    if (bundleName.empty() || !rawImage) return;
    // Hidden until LoadCallBack shows it again; after the mismatch return below it stays hidden.
    rawImage->gameObject()->SetActive(false);
    if (rawImage->texture && rawImage->texture->name() != assetName) {
        engine::Debug::LogError("已挂载的Rawimage = " + rawImage->texture->name() +
                                ",assetName = " + assetName);
        return;
    }
    ResourcesManager::Instance().GetRawImageSync(
        bundleName, assetName, Guarded<engine::Texture2D>(this, alive_, PinUI), PinUI);
}

void UIRawImage::OnDestroy() {
    alive_.reset();
    // The initial value doubles as the mark for "Start has not run", since Start's names begin
    // with the "RawImage_" prefix.
    if (PinUI != "PinUI") Release(PinUI);
}

void UIRawImage::LoadCallBack(engine::Texture2D* texture, std::string_view) {
    // Checked again because the callback can come frames after the check in Start.
    if (!rawImage) return;
    rawImage->gameObject()->SetActive(true);
    rawImage->texture = texture;
}

void UIRawImage::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("rawImage", rawImage);
    visitor.Field("bundleName", bundleName);
    visitor.Field("assetName", assetName);
}

}  // namespace Brivok
