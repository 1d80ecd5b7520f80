#pragma once

// The update check and the organisation of downloads. At launch the launcher asks it whether
// the update servers hold newer content (StartCheckUpdate) and, when they do, to download it
// (StartUpdate); the scripts use it for lobby-time checks, per-game updates and a domain probe.
//
// The check: the version list (base + "/version/" + platform + "/version.txt") names the
// content version of this build's channel; that version's versions.csv is compared with the
// local manifest. Failed requests are retried (0.02 s apart: each candidate server once, then
// up to 20 more times against the server in use) and end in HttpUrlError. Every callback runs
// on the main thread and exactly once per check, except where a method says otherwise.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"
#include "lua/LuaRuntime.h"
#include "update/Launcher.h"
#include "update/UpdateError.h"
#include "update/VersionInfo.h"

namespace Brivok {

class InitDownLoadGame;
class DownLoadGame;

// One entry of the remote version list.
struct ChannelVersion {
    std::int32_t channel = 0;
    std::string version;
};

class UpdateManager : public MonoSingleton<UpdateManager> {
public:
    // The device's answer to "may this app show notifications" (a stand-in for the app's
    // Android side, set from the command line); unset: the device cannot tell.
    static inline std::optional<bool> deviceNotificationsEnabled = true;
    // Logs "开启了推送" / "关闭了推送" and answers; a device that cannot tell logs
    // "IsNotificationEnabled error…" and answers false.
    bool IsNotificationEnabled();
    // Opens the system page of the app's notification settings.
    void GotoNotificationSetting();

    using CheckCallback = std::function<void(bool isNeedUpdate, const std::string& version,
                                             std::uint64_t updateSize, EUpdateError eError)>;
    using ProgressCallback = std::function<void(std::uint64_t cur, std::uint64_t total)>;
    using GameSizeCallback = std::function<void(const std::string& gameName, std::uint64_t size)>;
    using GameProgressCallback =
        std::function<void(const std::string& gameName, std::uint64_t cur, std::uint64_t total)>;
    using GameResultCallback = std::function<void(const std::string& gameName, bool ok)>;

    static constexpr std::int32_t kDefaultChannel = 2019999;

    // Candidate base URLs, tried in order; none or empty: remoteUrl alone is used.
    std::optional<std::vector<std::string>> remoteUrls;
    // The local manifest (read at most once per launch) and the remote one of the last
    // successful check: the same objects as GloablVersionTool's.
    std::shared_ptr<VersionInfo> localVersionInfo;
    std::shared_ptr<VersionInfo> remoteVersionInfo;
    // A host for the scripts' frame tasks; not used here.
    engine::Ref<FrameTask_Runner> frameTask_Runner;
    // Invoked instead of the check callback when inLobby is set.
    std::function<void()> OnInLobbyUpdate;
    std::string latestVersion;
    std::int32_t channel = kDefaultChannel;
    std::string resVersion;
    std::string appVersionUrl;
    std::int32_t CheckUpdateCD = 60;  // for the scripts; not read here
    // Object template of a per-game downloader; when unset a plain one is made.
    engine::Ref<DownLoadGame> downLoadGameTem;
    bool inLobby = false;
    bool openLog = true;
    // The batch downloader of the main update; when unset one is made below this object.
    engine::Ref<InitDownLoadGame> initDownLoadGame;
    // The launcher; when unset at creation, the one on this object's parent.
    engine::Ref<Launcher> gameLaunch;
    // Hexadecimal Ed25519 public key (64 digits). When set, a remote versions.csv counts only
    // with a valid detached signature served beside it as versions.csv.sig; otherwise that
    // manifest request counts as failed.
    std::string manifestPublicKey;

    // ---- launch path ----------------------------------------------------------------------
    // Starts a check; `onIsNeedUpdate(isNeedUpdate, version, size, error)` is called once at its
    // end (not at all when inLobby is set and a manifest arrived: OnInLobbyUpdate instead).
    void StartCheckUpdate(CheckCallback onIsNeedUpdate);
    // Downloads the queue of the last check; `progress` after each file, then exactly one of the
    // end callbacks.
    void StartUpdate(ProgressCallback progress, std::function<void()> onUpdateSuccess,
                     std::function<void(EUpdateError)> onUpdateError);
    // Forgets the check and success callbacks.
    void EnterGame();
    // Leaves the lobby state and runs the launcher's restart on this component. Does nothing
    // but log without a launcher.
    void Restar();

    // ---- for the scripts ------------------------------------------------------------------
    std::int32_t GetChannel() const { return channel == 0 ? kDefaultChannel : channel; }
    void AddFixedUpdateCallBack(std::function<void()> callBack) {
        fixedUpdateCallBack = std::move(callBack);
    }
    // (`url`, or the server in use when empty) + "/version/" + platform.
    std::string GetRemotePlatformPath(const std::string& url) const;
    void RequestRemoteVersion(const std::string& url);
    void RequestRemoteVersionInfo();
    void GetValidDomain();
    engine::FrameTask StartCheckValidDomain();
    engine::FrameTask ValidDomain(std::string url);
    void StartCheckGameUpdate(const std::vector<std::string>& gameNames,
                              GameSizeCallback needDownLoad);
    void StartCheckOneGameUpdate(const std::string& gameName, GameSizeCallback needDownLoad);
    // Does nothing for a game that no check has registered.
    void StartDownLoadGame(const std::string& gameName, GameProgressCallback downloadProgress,
                           GameResultCallback onResult);
    bool FileInfoExist(const std::string& fileName) const;
    const std::optional<std::string>& GetGameParam() const { return GameParam; }
    const std::optional<std::string>& GerConnectServer() const { return connectServer; }
    bool LogIsOpen() const { return openLog; }
    static std::int64_t GetTimeRandom();
    // Deletes the persistent data folder with everything in it.
    void ClearFolder();
    void QuitApp();
    void Dispose() override;

    // ---- configuration ----------------------------------------------------------------------
    // Reads config.bytes (the persistent data folder's copy when there is one, else the shipped
    // one) through the web request facility into the configured fields, starts the attribution
    // services that have credentials, shows the in-app log viewer exactly when openLog is on,
    // and calls `onLoaded` exactly once at the end — also when the file is missing or
    // malformed (then the fields keep their defaults and the error is logged). Under the bundle
    // manager's simulate switch only the shipped file is read, if there is one; a malformed one
    // then ends the load with its exception, and `onLoaded` is not called.
    engine::FrameTask LoadConfig(std::function<void()> onLoaded);

    // How the loader starts the attribution services, which live in a layer above this one; the
    // launcher sets them. Unset: nothing is started.
    static inline std::function<void(const std::string& token, bool sandbox)> startAdjust;
    static inline std::function<void(const std::string& key)> startAppsFlyer;
    // The name of the in-app log viewer's scene object.
    static constexpr const char* kLogViewerName = "InAppLogViewer";

    const std::string& GetRemoteUrl() const { return remoteUrl; }
    void SetRemoteUrl(std::string url) { remoteUrl = std::move(url); }
    void SetGameParam(std::optional<std::string> gameParam) { GameParam = std::move(gameParam); }
    // The batch downloader in use (made on first use when none was assigned).
    InitDownLoadGame& GetInitDownLoadGame();
    DownLoadGame* FindDownLoadGame(const std::string& gameName) const;

    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& visitor) override;

    // Parses the remote version list. Throws engine::FormatException unless it is a JSON array
    // of objects; members that are not channel/version of the right types are skipped.
    static std::vector<ChannelVersion> ParseVersionList(std::string_view text);

protected:
    void Init() override;

private:
    engine::FrameTask LoadConfigFile(std::string& adjustToken, bool& adjustSandbox,
                                     std::string& appsFlyerKey);
    engine::FrameTask LoadSimulatedConfig(std::string& adjustToken, bool& adjustSandbox,
                                          std::string& appsFlyerKey);
    bool UsesCandidates() const { return remoteUrls && !remoteUrls->empty(); }
    std::string CurrentCandidate() const;
    // The address of latestVersion's versions.csv on the server in use, without a query.
    std::string ManifestUrl() const;
    void Log(const std::string& line) const;
    void OnRemoteVersion(const std::string& text);
    void OnRequestVersionFail();
    void OnRemoteVersionInfo(const std::string& text);
    void AcceptRemoteVersionInfo(const std::string& text);
    void OnRequestVersionInfoFail();
    void RetryRemoteVersion(std::string url);
    engine::FrameTask RetryAfterPause(std::string url);
    void GiveUp(EUpdateError error);
    void ReportCheck(bool isNeedUpdate, const std::string& version, std::uint64_t size,
                     EUpdateError error);
    void CheckLocally();
    // When `version` failed to start and is held back (ContentRollback): logs, reports that
    // nothing is to be downloaded, and answers true.
    bool PassOverHeldVersion(const std::string& version);
    void SelectChannelVersion(const std::vector<ChannelVersion>& list);
    DownLoadGame& RegisterGame(const std::string& gameName, GameSizeCallback needDownLoad);

    std::string remoteUrl;
    std::optional<VersionQueue> needDownLoadQueue;
    std::uint64_t needDownLoadSize = 0;
    ProgressCallback downloadProgress;
    std::function<void()> OnUpdateSuccess;
    std::function<void(EUpdateError)> OnUpdateError;
    CheckCallback OnIsNeedUpdate;
    std::optional<std::string> connectServer;
    std::int32_t checkValidRmoveUrlIndex = 0;
    std::optional<std::string> GameParam = std::string("all");
    std::function<void()> fixedUpdateCallBack;
    // Lets go of the scripts' callbacks when their runtime closes.
    lua::CloseSubscription scriptsClosing_;
    std::map<std::string, engine::Ref<DownLoadGame>> downLoadDict;
    std::int32_t curHttpRetryCount = 0;
    std::int32_t HttpRetryCount = 20;
    float retryHttpCD = 0.02f;
    std::function<void()> initCallBack;
    // The next manifest request follows a version list fetched again after a manifest failure:
    // it continues that retry count.
    bool manifestRetryPending = false;
};

}  // namespace Brivok
