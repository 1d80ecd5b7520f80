/*
 * Builds the content paths and maps the running platform to its folder name. GetPlatformName holds
 * the main table; GetAssetBundlesFolderName changes one name of it, and UpdateRequestUrl appends
 * that result to the server. Utility at the end keeps a table of its own, which takes the platform
 * as an argument.
 */
#include "update/PathUtil.h"

namespace Brivok {

using engine::RuntimePlatform;

std::string PathUtil::SavePath() {
    return engine::Application::persistentDataPath() + "/";
}

std::string PathUtil::LoadPath() {
    return SavePath();
}

std::optional<std::string> PathUtil::GetPlatformName() {
    // The desktop editors share the names of their players, so content work in an editor uses the
    // same folders.
    switch (engine::Application::platform()) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "iOS";
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::OSXEditor:
            return "OSX";
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
            return "StandaloneWindows64";
        case RuntimePlatform::WebGLPlayer:
            return "WebGL";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> PathUtil::GetAssetBundlesFolderName() {
    std::optional<std::string> name = GetPlatformName();
    // An empty optional compares unequal to the text, so a platform without a name falls through
    // and stays without one.
    if (name == "StandaloneWindows64") return "Windows";
    return name;
}

std::string PathUtil::UpdateRequestUrl() {
    // On Android the result ends in "/AssetBundles/Android"; a platform without a name leaves it
    // ending in "/AssetBundles/".
    return std::string(kDevelopmentBundleServer) + "/AssetBundles/" +
           GetAssetBundlesFolderName().value_or("");
}

}  // namespace Brivok

namespace MyAssetBundles {

std::optional<std::string> Utility::GetPlatformForAssetBundles(engine::RuntimePlatform platform) {
    using engine::RuntimePlatform;
    // Unlike GetPlatformName, this table says "Windows" for the Windows player and has no entry
    // for the editors, which get nullopt.
    switch (platform) {
        case RuntimePlatform::OSXPlayer:
            return "OSX";
        case RuntimePlatform::WindowsPlayer:
            return "Windows";
        case RuntimePlatform::IPhonePlayer:
            return "iOS";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::WebGLPlayer:
            return "WebGL";
        default:
            return std::nullopt;
    }
}

}  // namespace MyAssetBundles
