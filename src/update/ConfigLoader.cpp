// The configuration loader: config.bytes into the update manager's fields.

#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
// Only the development switch, a header-only flag: the update needs nothing else of the
// bundle manager.
#include "resources/AssetBundleMgr.h"
#include "update/AppConfig.h"
#include "update/UpdateManager.h"

namespace Brivok {

engine::FrameTask UpdateManager::LoadConfig(std::function<void()> onLoaded) {
    inLobby = false;
    localVersionInfo = nullptr;
    remoteVersionInfo = nullptr;
    initCallBack = std::move(onLoaded);

    // Defaults for the attribution services, in force only if the file yields nothing.
    bool adjustSandbox = true;
    std::string adjustToken = AppConfig::DefaultAdjustToken();
    std::string appsFlyerKey;

    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        co_await LoadSimulatedConfig(adjustToken, adjustSandbox, appsFlyerKey);
    } else {
        co_await LoadConfigFile(adjustToken, adjustSandbox, appsFlyerKey);
    }

    if (!adjustToken.empty() && startAdjust) startAdjust(adjustToken, adjustSandbox);
    if (!appsFlyerKey.empty() && startAppsFlyer) startAppsFlyer(appsFlyerKey);

    if (engine::GameObject* viewer = engine::GameObject::FindIncludingInactive(kLogViewerName)) {
        viewer->SetActive(openLog);
    }
    if (auto callback = std::move(initCallBack)) callback();
}

engine::FrameTask UpdateManager::LoadConfigFile(std::string& adjustToken, bool& adjustSandbox,
                                                std::string& appsFlyerKey) {
    remoteUrl.clear();
    const std::string persistent = engine::Application::persistentDataPath() + "/config.bytes";
    std::string address;
    if (std::filesystem::exists(persistent)) {
        address = "file://" + persistent;
        Log("config.bytes from the persistent data folder");
    } else {
        address = engine::Application::streamingAssetsPath() + "/config.bytes";
        Log("config.bytes from the read-only data folder");
    }
    auto request = engine::WebRequest::Get(address);
    co_await request->SendWebRequest();
    // A failed read leaves an empty text, which fails to parse below; the reason comes first.
    if (request->failedToFetch()) engine::Debug::LogError(request->error());
    const std::string text =
        request->downloadHandler() ? request->downloadHandler()->text() : std::string();

    try {
        Log("config = " + AppConfig::WithoutCredentials(text));
        const AppConfig config = AppConfig::Parse(text);
        channel = config.channel;
        resVersion = config.version.value_or("");
        GameParam = config.gameParam;
        connectServer = config.connectServer;
        openLog = config.openLog;
        adjustToken = config.adJustToken;
        adjustSandbox = config.isAdJustSandBox;
        appsFlyerKey = config.appsFlyerKey;
        remoteUrl = config.updateUrl;
        remoteUrls = config.updateUrls;
        if (!remoteUrls->empty()) remoteUrl.clear();
        Log("remoteUrl = " + remoteUrl);
        appVersionUrl = config.appVersionUrl;
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

// The development switch reads the shipped file only, keeps the server it knows unless the file
// names one, and leaves the game list and the candidate servers alone. A broken file is not
// caught: the load ends there, as a developer would want to see.
engine::FrameTask UpdateManager::LoadSimulatedConfig(std::string& adjustToken, bool& adjustSandbox,
                                                     std::string& appsFlyerKey) {
    const std::string shipped = engine::Application::streamingAssetsPath() + "/config.bytes";
    if (!std::filesystem::exists(shipped)) co_return;
    auto request = engine::WebRequest::Get(shipped);
    co_await request->SendWebRequest();
    const std::string text =
        request->downloadHandler() ? request->downloadHandler()->text() : std::string();
    Log("config = " + AppConfig::WithoutCredentials(text));
    const AppConfig config = AppConfig::Parse(text);
    channel = config.channel;
    Log("channel = " + std::to_string(channel));
    resVersion = config.version.value_or("");
    openLog = config.openLog;
    adjustToken = config.adJustToken;
    adjustSandbox = config.isAdJustSandBox;
    appsFlyerKey = config.appsFlyerKey;
    appVersionUrl = config.appVersionUrl;
    connectServer = config.connectServer;
    if (!config.updateUrl.empty()) remoteUrl = config.updateUrl;
}

}  // namespace Brivok
