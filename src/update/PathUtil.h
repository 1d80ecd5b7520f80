#pragma once

// Where content lives on the device and what the platform folders are called on the servers.
// Every value is recomputed on each use (the engine's paths are settings that tests change).

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Application.h"

namespace Brivok {

class PathUtil {
public:
    // The persistent data folder + "/": every download is saved below it.
    static std::string SavePath();
    static std::string LoadPath();
    // The platform folder of the update servers and the name of the bundle manifest: "Android",
    // "iOS", "OSX", "StandaloneWindows64" or "WebGL"; none on other platforms.
    static std::optional<std::string> GetPlatformName();
    // The same, with "Windows" for the Windows players.
    static std::optional<std::string> GetAssetBundlesFolderName();
    // The development bundle server's folder for this platform. Nothing in the shell reads it.
    static std::string UpdateRequestUrl();

    // A build setting: where content authors run their bundle server.
    static constexpr std::string_view kDevelopmentBundleServer = "http://127.0.0.1:8090";
};

}  // namespace Brivok

namespace MyAssetBundles {

class Utility {
public:
    static constexpr std::string_view AssetBundlesOutputPath = "AssetBundles";
    static std::string GetPlatformName() { return "game.asset"; }
    static std::optional<std::string> GetPlatformForAssetBundles(engine::RuntimePlatform platform);
};

}  // namespace MyAssetBundles
