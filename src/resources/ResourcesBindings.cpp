// What scripts reach of the resources manager: typed assets by bundle and asset name on behalf
// of a requester, scenes in bundles, and script-bundle loads.

#include "lua/LuaRegistry.h"
#include "resources/ResourcesManager.h"

namespace {

using Brivok::ResourcesManager;

// The views need to stay valid only until this call returns, because the manager copies both names
// and the requester into strings for its frame task. The callback is moved through to the
// manager's single pending slot.
void LoadScene(ResourcesManager& self, std::string_view bundleName, std::string_view sceneName,
               engine::LoadSceneMode mode, std::function<void()> callBack,
               std::string_view requesterName) {
    self.LoadScene(bundleName, sceneName, mode, std::move(callBack), requesterName);
}
// GetRawImageSync has two overloads and a member pointer used as a template argument must name one
// function, so each overload gets a free function with its own signature. This is the callback
// form: it returns nothing, and the callback may run before it returns or in a later frame.
void GetRawImageWithCallback(ResourcesManager& self, std::string_view bundleName,
                             std::string_view assetName, Brivok::TextureCallback callBack,
                             std::string_view requesterName) {
    self.GetRawImageSync(bundleName, assetName, callBack, requesterName);
}
// The direct form of the same getter: the texture, or null, is the return value, and no cache
// entry is looked up or added on the way.
engine::Texture2D* GetRawImageNow(ResourcesManager& self, std::string_view bundleName,
                                  std::string_view assetName, std::string_view requesterName) {
    return self.GetRawImageSync(bundleName, assetName, requesterName);
}

}  // namespace

// The strings given here are the names registered for scripts and stand apart from the C++
// identifiers, so a C++ member can be renamed without touching them.
BRIVOK_LUA_BINDINGS(Resources) {
    // Registered so that scripts can name the mode argument that LoadScene takes.
    registry.Enum<engine::LoadSceneMode>(
        "Engine", "LoadSceneMode",
        {{"Single", engine::LoadSceneMode::Single}, {"Additive", engine::LoadSceneMode::Additive}});

    // Shared by the callback getters, so the order has to follow their C++ parameters: bundle,
    // asset, callback, requester. The callback's entry also spells out the two arguments it
    // receives.
    const lua::ParamNames getter = {"bundleName", "assetName", "callBack(asset, assetName)",
                                    "requesterName"};
    // The same for the getters that return the asset: three names, because there is no callback.
    const lua::ParamNames direct = {"bundleName", "assetName", "requesterName"};
    // One entry of the asset cache; scripts read and set the cache as a list of copies.
    registry.ValueType<Brivok::ResCatch>("Brivok", "ResCatch")
        .Constructor<>()
        .Field<&Brivok::ResCatch::bundleName>("bundleName")
        .Field<&Brivok::ResCatch::assetName>("assetName")
        .Field<&Brivok::ResCatch::res>("res")
        .Field<&Brivok::ResCatch::holders>("holders")
        .Method<&Brivok::ResCatch::AddHolder>("AddHolder", {"holder"})
        .Method<&Brivok::ResCatch::RemoveHolder>("RemoveHolder", {"holder"});

    // GetRawImageSync is registered twice under one name, once with the four getter parameters and
    // once with the three direct ones; the parameter lists are what tells the two apart. The other
    // direct getters have C++ names of their own and bind without a wrapper. The cache is exposed
    // as a field of copies, so a change made to an entry read from it reaches the manager only
    // when the whole list is set again.
    registry.Class<ResourcesManager, engine::Component>("Brivok", "ResourcesManager")
        .SingleInstance()
        .Method<&ResourcesManager::GetSpriteSync>("GetSpriteSync", getter)
        .Method<&GetRawImageWithCallback>("GetRawImageSync", getter)
        .Method<&GetRawImageNow>("GetRawImageSync", direct)
        .Method<&ResourcesManager::GetTemplateSync>("GetTemplateSync", getter)
        .Method<&ResourcesManager::GetTextSync>("GetTextSync", getter)
        .Method<&ResourcesManager::GetSoundSync>("GetSoundSync", getter)
        .Method<&ResourcesManager::GetSpriteAsync>("GetSpriteAsync", getter)
        .Method<&ResourcesManager::GetRawImageAsync>("GetRawImageAsync", getter)
        .Method<&ResourcesManager::GetTemplateAsync>("GetTemplateAsync", getter)
        .Method<&ResourcesManager::GetTextAsync>("GetTextAsync", getter)
        .Method<&ResourcesManager::GetSoundAsync>("GetSoundAsync", getter)
        .Method<&LoadScene>(
            "LoadScene", {"bundleName", "sceneName", "loadSceneMode", "callBack", "requesterName"})
        .Method<&ResourcesManager::UnloadScene>("UnloadScene", {"sceneName"})
        .Method<&ResourcesManager::UnloadAsset>("UnloadAsset", {"assetBundleName"})
        .Method<&ResourcesManager::GetStreamingPathStr>("GetStreamingPathStr", {"path"})
        .Method<&ResourcesManager::GetSprite>("GetSprite", direct)
        .Method<&ResourcesManager::GetText>("GetText", direct)
        .Method<&ResourcesManager::GetTemplate>("GetTemplate", direct)
        .Method<&ResourcesManager::GetSound>("GetSound", direct)
        .Method<&ResourcesManager::ReleaseRequester>("ReleaseRequester", {"requesterName"})
        .Method<&ResourcesManager::Rest>("Rest")
        .Method<&ResourcesManager::GetMillonTicks>("GetMillonTicks")
        .Method<&ResourcesManager::LoadLuaModule>("LoadLuaModule", {"module"})
        .Method<&ResourcesManager::UnLoadLuaModule>("UnLoadLuaModule", {"module"})
        .Method<&ResourcesManager::PreLeadAsset>("PreLeadAsset",
                                                 {"assetBundleName", "requesterName"})
        .Method<&ResourcesManager::LoadImageFromLocalOrURL>(
            "LoadImageFromLocalOrURL", {"imageName", "imageUrl", "callBack(texture)"})
        .Method<&ResourcesManager::LoadImageOnly>("LoadImageOnly", {"imageName", "imageUrl"})
        .Method<&ResourcesManager::OnImageLoaded>("OnImageLoaded", {"imageName"})
        .Method<&ResourcesManager::AddCatchImage>("AddCatchImage", {"imageName", "texture"})
        .Field<&ResourcesManager::LoadtImageTimeOut>("LoadtImageTimeOut")
        .Field<&ResourcesManager::retryCount>("retryCount")
        .Field<&ResourcesManager::loadImageRromURLTimeOut>("loadImageRromURLTimeOut")
        .Method<&ResourcesManager::ClearLoadImage>("ClearLoadImage")
        .Field<&ResourcesManager::list>("list");
}
