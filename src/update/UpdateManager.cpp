/*
 * Finds out whether newer content exists, passes the resulting download queue to a downloader, and
 * looks after one downloader per game. A check fetches the version list, picks a version for the
 * channel, fetches that version's manifest, verifies its signature when a key is set, and compares
 * it with the local manifest; a GameParam other than "all" compares the shipped manifest instead.
 * Replies arrive as callbacks, and the steps share remoteUrl, latestVersion, the two manifests and
 * the retry count. A retry after either request starts again from the version list. StartUpdate
 * takes the queue the last check left, so the check comes first.
 */
#include "update/UpdateManager.h"

#include <rapidjson/document.h>

#include <filesystem>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Reflect.h"
#include "engine/core/Strings.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaRuntime.h"
#include "update/ContentRollback.h"
#include "update/DownLoadGame.h"
#include "update/GloablVersionTool.h"
#include "update/HttpTool.h"
#include "update/InitDownLoadGame.h"
#include "update/ManifestSignature.h"
#include "update/PathUtil.h"
// Only the development switch, a header-only flag.
#include "resources/AssetBundleMgr.h"

namespace Brivok {

namespace {

// Request callbacks outlive nothing: a manager destroyed while its request runs is not called.
HttpTool::IdTextCallback Guard(UpdateManager* manager,
                               std::function<void(UpdateManager&, const std::string&)> call) {
    // The callback holds an engine::Ref, not the bare pointer, and asks it again when the reply
    // arrives. The request id is dropped because the handlers tell their requests apart by which
    // method they are.
    return [self = engine::Ref<UpdateManager>(manager), call = std::move(call)](
               int, const std::string& text) {
        if (UpdateManager* alive = self.get()) call(*alive, text);
    };
}

}  // namespace

void UpdateManager::Log(const std::string& line) const {
    if (openLog) engine::Debug::Log(line);
}

// Base "B" on platform "P" gives "B/version/P". An empty url falls back to remoteUrl, and an
// unknown platform leaves the last segment empty instead of failing.
std::string UpdateManager::GetRemotePlatformPath(const std::string& url) const {
    return (url.empty() ? remoteUrl : url) + "/version/" + PathUtil::GetPlatformName().value_or("");
}

// Built from remoteUrl and latestVersion as they are at the time of the call, so both must be
// settled first; OnRemoteVersion does that before it asks for the manifest.
std::string UpdateManager::ManifestUrl() const {
    return GetRemotePlatformPath(remoteUrl) + "/" + latestVersion + "/" +
           std::string(GloablVersionTool::kVersionFileName);
}

std::int64_t UpdateManager::GetTimeRandom() {
    return GloablVersionTool::GetTimeRandom();
}

// The index is clamped into the list: with three candidates, -1 gives the first and 5 gives the
// third. Without candidates remoteUrl is the answer.
std::string UpdateManager::CurrentCandidate() const {
    if (UsesCandidates()) {
        const auto index = static_cast<std::size_t>(std::max(checkValidRmoveUrlIndex, 0));
        return (*remoteUrls)[std::min(index, remoteUrls->size() - 1)];
    }
    return remoteUrl;
}

// The callback stays set after a report, so that a later check started by the scripts can report
// through it too; EnterGame and Dispose clear it.
void UpdateManager::ReportCheck(bool isNeedUpdate, const std::string& version, std::uint64_t size,
                                EUpdateError error) {
    if (OnIsNeedUpdate) OnIsNeedUpdate(isNeedUpdate, version, size, error);
}

// ---- the check ----------------------------------------------------------------------------

void UpdateManager::StartCheckUpdate(CheckCallback onIsNeedUpdate) {
    OnIsNeedUpdate = std::move(onIsNeedUpdate);
    // An unset GameParam also differs from "all", so it takes the local comparison as well.
    if (GameParam != "all") {
        CheckLocally();
        return;
    }
    RequestRemoteVersion(CurrentCandidate());
}

// Every retry comes back through here. The time in the query makes each address differ, so that a
// cache does not answer with an old list.
void UpdateManager::RequestRemoteVersion(const std::string& url) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;  // no request, no callback
    const std::string address =
        GetRemotePlatformPath(url) + "/version.txt?time=" + std::to_string(GetTimeRandom());
    Log("RemoteVersion URL:" + address);
    HttpTool::Instance().HttpGet(
        address,
        Guard(this, [](UpdateManager& m, const std::string& text) { m.OnRemoteVersion(text); }),
        Guard(this, [](UpdateManager& m, const std::string&) { m.OnRequestVersionFail(); }));
}

// An entry with a missing or mistyped member is still listed, with channel 0 or an empty version
// in its place. A non-object entry refuses the whole list.
std::vector<ChannelVersion> UpdateManager::ParseVersionList(std::string_view text) {
    rapidjson::Document document;
    if (!engine::json::Parse(document, engine::strings::WithoutByteOrderMark(text)).empty() ||
        !document.IsArray()) {
        throw engine::FormatException("version.txt is not a JSON array");
    }
    std::vector<ChannelVersion> list;
    for (const rapidjson::Value& entry : document.GetArray()) {
        if (!entry.IsObject())
            throw engine::FormatException("version.txt holds a non-object entry");
        ChannelVersion item;
        if (entry.HasMember("channel") && entry["channel"].IsInt())
            item.channel = entry["channel"].GetInt();
        if (entry.HasMember("version") && entry["version"].IsString()) {
            // The length is passed along because a JSON string may contain a zero character, at
            // which a plain C string would be cut.
            item.version.assign(entry["version"].GetString(), entry["version"].GetStringLength());
        }
        list.push_back(std::move(item));
    }
    return list;
}

// Takes the first entry of this channel whose version differs from the one already known. With
// latestVersion "1.2" and entries "1.2" and "1.3" for the channel, "1.3" is chosen; with "1.2"
// alone nothing changes. If the channel has no entry and nothing is known yet, the last entry of
// the list is used, whatever its channel.
void UpdateManager::SelectChannelVersion(const std::vector<ChannelVersion>& list) {
    for (const ChannelVersion& entry : list) {
        if (entry.channel == channel && entry.version != latestVersion) {
            latestVersion = entry.version;
            return;
        }
    }
    if (latestVersion.empty()) {
        // With nothing known yet, an empty list leaves nothing to ask for.
        if (list.empty()) throw engine::FormatException("version.txt lists no version");
        latestVersion = list.back().version;
    }
}

// Everything that throws in here, including the reading of the local manifest, is treated like a
// failed request and goes to OnRequestVersionFail.
void UpdateManager::OnRemoteVersion(const std::string& text) {
    try {
        const std::vector<ChannelVersion> list = ParseVersionList(text);
        // The server is adopted only after its list has parsed. Until then remoteUrl may still be
        // empty, which is how OnRequestVersionFail knows to move on to the next candidate.
        if (UsesCandidates()) remoteUrl = CurrentCandidate();
        SelectChannelVersion(list);
        Log("channel = " + std::to_string(channel) + "   latestVersion = " + latestVersion);
        // Read once and kept: later checks compare with this object, not with the file on disk.
        if (!localVersionInfo) {
            localVersionInfo =
                GloablVersionTool::ReadLocalVersion(engine::Application::persistentDataPath());
        }
        // Asked before the manifest is requested, so a held version costs no further transfer.
        if (PassOverHeldVersion(latestVersion)) return;
        RequestRemoteVersionInfo();
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        OnRequestVersionFail();
    }
}

// Called with the listed version and again with the version the manifest itself names. In the
// lobby it stays silent towards the check callback; without a local manifest the reported version
// is empty.
bool UpdateManager::PassOverHeldVersion(const std::string& version) {
    std::int64_t until = 0;
    if (!ContentRollback::IsHeld(version, &until)) return false;
    const std::string local = localVersionInfo ? localVersionInfo->version : std::string();
    engine::Debug::Log("Content " + version + " is passed over until " +
                       ContentRollback::UtcTime(until) + ": it failed to start; staying on " +
                       local);
    // A queue left by an earlier check must not survive, or StartUpdate would download it although
    // this check reported nothing to do.
    needDownLoadQueue.reset();
    if (!inLobby) ReportCheck(false, local, 0, EUpdateError::None);
    return true;
}

void UpdateManager::RetryRemoteVersion(std::string url) {
    StartFrameTask(RetryAfterPause(std::move(url)));
}

// The address is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle by the time the pause is over.
engine::FrameTask UpdateManager::RetryAfterPause(std::string url) {
    co_await engine::WaitSeconds(retryHttpCD);
    RequestRemoteVersion(url);
}

// Ends a check without a result: no update, an empty version, size 0 and the reason in the error.
void UpdateManager::GiveUp(EUpdateError error) {
    ReportCheck(false, std::string(), 0, error);
}

// While no server has been adopted, each failure moves one candidate on. With three candidates and
// index 0, failures lead to index 1, then 2, and the third one gives up. Once a server is adopted,
// the same address is retried until curHttpRetryCount reaches HttpRetryCount; if it is the last
// candidate, the check gives up at once. Without candidates only the counted retries apply.
void UpdateManager::OnRequestVersionFail() {
    try {
        if (UsesCandidates()) {
            const auto last = static_cast<std::int32_t>(remoteUrls->size()) - 1;
            if (checkValidRmoveUrlIndex >= last) {
                GiveUp(EUpdateError::HttpUrlError);
                return;
            }
            // An empty remoteUrl means that no candidate has delivered a readable list yet.
            if (remoteUrl.empty()) {
                ++checkValidRmoveUrlIndex;
                RetryRemoteVersion(CurrentCandidate());
                return;
            }
        }
        if (curHttpRetryCount < HttpRetryCount) {
            ++curHttpRetryCount;
            RetryRemoteVersion(remoteUrl);
            return;
        }
        GiveUp(EUpdateError::HttpUrlError);
    } catch (const std::exception&) {
        engine::Debug::LogError("OnRequestVersionFail json error");
        GiveUp(EUpdateError::JosonError);
    }
}

void UpdateManager::RequestRemoteVersionInfo() {
    if (GameParam != "all") {
        CheckLocally();
        return;
    }
    // A failed manifest request goes back through the version list and arrives here again. Without
    // the flag the count would restart at 0 on each round and a broken manifest would be retried
    // without end; with it, 20 retries follow the first attempt.
    if (!manifestRetryPending) curHttpRetryCount = 0;
    manifestRetryPending = false;
    // The cache-defeating query is "time = <seconds>"; its spaces go percent-encoded, since a
    // URL may not carry raw spaces (the transfer would be refused as malformed).
    const std::string address = ManifestUrl() + "?time%20=%20" + std::to_string(GetTimeRandom());
    Log("RemoteVersionURL = " + address);
    HttpTool::Instance().HttpGet(
        address,
        Guard(this, [](UpdateManager& m, const std::string& text) { m.OnRemoteVersionInfo(text); }),
        Guard(this, [](UpdateManager& m, const std::string&) { m.OnRequestVersionInfoFail(); }));
}

// Without a public key the text is accepted as it came. With one, the text waits in the callback
// until the signature has arrived, and it is verified byte for byte before it is parsed, so an
// unsigned manifest does not replace remoteVersionInfo.
void UpdateManager::OnRemoteVersionInfo(const std::string& text) {
    if (manifestPublicKey.empty()) {
        AcceptRemoteVersionInfo(text);
        return;
    }
    const std::string signatureUrl = ManifestUrl() + std::string(ManifestSignature::kSuffix) +
                                     "?time=" + std::to_string(GetTimeRandom());
    HttpTool::Instance().HttpGet(
        signatureUrl,
        Guard(this,
              [text](UpdateManager& m, const std::string& signature) {
                  if (!ManifestSignature::Verify(text, signature, m.manifestPublicKey)) {
                      engine::Debug::LogError("versions.csv of " + m.latestVersion +
                                              " has no valid signature; it is refused");
                      // A bad signature and an unreachable one both count as a failed manifest
                      // request, and so use up the same retries.
                      m.OnRequestVersionInfoFail();
                      return;
                  }
                  m.AcceptRemoteVersionInfo(text);
              }),
        Guard(this, [](UpdateManager& m, const std::string& error) {
            engine::Debug::LogError("versions.csv.sig of " + m.latestVersion +
                                    " not fetched: " + error);
            m.OnRequestVersionInfoFail();
        }));
}

// Parses the manifest, then decides what to tell: the lobby callback, a download queue, or that
// the local version is current. A manifest that does not parse is retried like a failed transfer.
void UpdateManager::AcceptRemoteVersionInfo(const std::string& text) {
    // Kept so that the previous manifest can be put back if the new one turns out to be held.
    const std::shared_ptr<VersionInfo> before = remoteVersionInfo;
    try {
        remoteVersionInfo = GloablVersionTool::ToRemoteVersionInfo(text);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        OnRequestVersionInfoFail();
        return;
    }
    // A list that names the version otherwise than its manifest does.
    if (PassOverHeldVersion(remoteVersionInfo->version)) {
        // Both references are restored together, since this object and GloablVersionTool are meant
        // to share one manifest. This is reached when, for instance, the list says "1.4" but the
        // first line of the manifest names a held "1.5".
        remoteVersionInfo = GloablVersionTool::remoteVersionInfo = before;
        return;
    }
    // In the lobby the new manifest is kept but no queue is computed; the listener decides what
    // happens next.
    if (inLobby) {
        if (OnInLobbyUpdate) OnInLobbyUpdate();
        return;
    }
    needDownLoadQueue = GloablVersionTool::GetNeedDownLoad(needDownLoadSize);
    // An empty optional means that no file differs. The local version is then reported, not the
    // remote one.
    if (needDownLoadQueue) {
        ReportCheck(true, remoteVersionInfo->version, needDownLoadSize, EUpdateError::None);
    } else {
        Log("needDownLoadQueue == null  不需要下载");
        ReportCheck(false, localVersionInfo ? localVersionInfo->version : std::string(), 0,
                    EUpdateError::None);
    }
}

// The retry fetches the version list again instead of the same manifest, so a version published in
// the meantime is picked up. The flag set here carries the count across that detour.
void UpdateManager::OnRequestVersionInfoFail() {
    try {
        Log("OnRequestVersionInfoFail");
        if (curHttpRetryCount < HttpRetryCount) {
            ++curHttpRetryCount;
            manifestRetryPending = true;
            RetryRemoteVersion(remoteUrl);
            return;
        }
        GiveUp(EUpdateError::HttpUrlError);
    } catch (const std::exception&) {
        engine::Debug::LogError("OnRequestVersionInfoFail  json error");
        GiveUp(EUpdateError::JosonError);
    }
}

// Compares the local manifest with the shipped one, which takes the place of the remote manifest
// in remoteVersionInfo. No version list is requested on this path.
void UpdateManager::CheckLocally() {
    if (!localVersionInfo) {
        try {
            localVersionInfo =
                GloablVersionTool::ReadLocalVersion(engine::Application::persistentDataPath());
        } catch (const std::exception& e) {
            // No local manifest to compare with: nothing can be reported.
            engine::Debug::LogError(e.what());
            return;
        }
    }
    GloablVersionTool::ReadStreamingAssetsVersion(
        [self = engine::Ref<UpdateManager>(this), this](std::shared_ptr<VersionInfo> shipped) {
            // The members are reached through the captured this, so the reference has to be tested
            // before anything else.
            if (!self) return;
            if (PassOverHeldVersion(shipped->version)) return;
            remoteVersionInfo = std::move(shipped);
            needDownLoadQueue = GloablVersionTool::GetNeedDownLoadWebgl(needDownLoadSize);
            if (needDownLoadQueue) {
                ReportCheck(true, remoteVersionInfo->version, needDownLoadSize, EUpdateError::None);
            } else {
                ReportCheck(false, localVersionInfo->version, 0, EUpdateError::None);
            }
        });
}

// ---- downloads ----------------------------------------------------------------------------

InitDownLoadGame& UpdateManager::GetInitDownLoadGame() {
    // An assigned or earlier downloader is reused; a new one becomes a child of this object.
    if (InitDownLoadGame* existing = initDownLoadGame.get()) return *existing;
    engine::GameObject* object = engine::GameObject::Create("InitDownLoadGame");
    object->transform()->SetParent(transform());
    initDownLoadGame = object->AddComponent<InitDownLoadGame>();
    return *initDownLoadGame;
}

// The callbacks are first copied into the members and then moved into the downloader; the other
// way round the members would receive emptied functions.
void UpdateManager::StartUpdate(ProgressCallback progress, std::function<void()> onUpdateSuccess,
                                std::function<void(EUpdateError)> onUpdateError) {
    downloadProgress = progress;
    OnUpdateSuccess = onUpdateSuccess;
    OnUpdateError = onUpdateError;
    InitDownLoadGame& downloader = GetInitDownLoadGame();
    downloader.SetEvent(std::move(onUpdateSuccess), std::move(progress), std::move(onUpdateError));
    // The queue is copied, so it is still there for another attempt. When the last check left
    // none, the downloader is started with an empty queue.
    downloader.StartDownLoad(needDownLoadQueue.value_or(VersionQueue{}), needDownLoadSize);
}

void UpdateManager::EnterGame() {
    OnIsNeedUpdate = nullptr;
    OnUpdateSuccess = nullptr;
}

void UpdateManager::Restar() {
    // Cleared before the launcher is looked up, so that checks report through the check callback
    // again even when there is no launcher to restart.
    inLobby = false;
    engine::Debug::Log("update manager Restar");
    Launcher* launcher = gameLaunch.get();
    if (!launcher) return;
    // The restart closes the scripts' runtime: asked from a script, it waits for the frame's
    // safe point, and is carried out once however often it was asked (also through the
    // launcher itself).
    lua::Runtime::OutsideScripts(launcher, "Restar", [self = engine::Ref<UpdateManager>(this)] {
        // Both references are tested again because the call may run later, when the manager or the
        // launcher might be gone.
        if (self && self->gameLaunch) self->StartFrameTask(self->gameLaunch->Restar());
    });
}

void UpdateManager::Init() {
    // Callbacks set by scripts must not be kept beyond the runtime they belong to; each is offered
    // to lua::Release together with the runtime that is closing.
    scriptsClosing_ = lua::Runtime::OnClose([this](const lua::Runtime& closing) {
        lua::Release(fixedUpdateCallBack, closing);
        lua::Release(OnInLobbyUpdate, closing);
        lua::Release(OnUpdateSuccess, closing);
    });
    // An assigned launcher wins over the one found on the parent. With neither, Restar still
    // leaves the lobby state but restarts nothing.
    if (gameLaunch) return;
    if (engine::Transform* parent = transform()->parent())
        gameLaunch = parent->gameObject()->GetComponent<Launcher>();
}

// Null stands both for a name that was not registered and for a downloader whose reference has
// become empty; RegisterGame then makes a new one and replaces the entry.
DownLoadGame* UpdateManager::FindDownLoadGame(const std::string& gameName) const {
    const auto it = downLoadDict.find(gameName);
    return it == downLoadDict.end() ? nullptr : it->second.get();
}

// A game that is already registered keeps its downloader and the size callback of its first
// registration; the callback passed now is dropped.
DownLoadGame& UpdateManager::RegisterGame(const std::string& gameName,
                                          GameSizeCallback needDownLoad) {
    if (DownLoadGame* existing = FindDownLoadGame(gameName)) return *existing;
    DownLoadGame* downloader = nullptr;
    if (DownLoadGame* prototype = downLoadGameTem.get()) {
        downloader = engine::Instantiate(prototype, transform());
    } else {
        engine::GameObject* object = engine::GameObject::Create(gameName);
        object->transform()->SetParent(transform());
        downloader = object->AddComponent<DownLoadGame>();
    }
    downloader->Init(gameName, std::move(needDownLoad));
    downLoadDict[gameName] = downloader;
    return *downloader;
}

void UpdateManager::StartCheckGameUpdate(const std::vector<std::string>& gameNames,
                                         GameSizeCallback needDownLoad) {
    // In the simulate mode there is nothing to compare, so size 0 is reported for each name before
    // the call returns, and no downloader is made.
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        for (const std::string& name : gameNames)
            if (needDownLoad) needDownLoad(name, 0);
        return;
    }
    for (const std::string& name : gameNames)
        RegisterGame(name, needDownLoad);
    // Every registered game is checked, each reporting through its own callback; the map is
    // copied since a report may register more games.
    const auto registered = downLoadDict;
    for (const auto& [name, downloader] : registered) {
        if (downloader) downloader->Check();
    }
}

void UpdateManager::StartCheckOneGameUpdate(const std::string& gameName,
                                            GameSizeCallback needDownLoad) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        if (needDownLoad) needDownLoad(gameName, 0);
        return;
    }
    // Checks this game alone, unlike StartCheckGameUpdate, which also checks the games registered
    // earlier.
    RegisterGame(gameName, std::move(needDownLoad)).Check();
}

void UpdateManager::StartDownLoadGame(const std::string& gameName, GameProgressCallback progress,
                                      GameResultCallback onResult) {
    // For a name that is not registered neither callback is called, so the caller gets no result
    // to wait for.
    if (DownLoadGame* downloader = FindDownLoadGame(gameName)) {
        downloader->StartDown(std::move(progress), std::move(onResult));
    }
}

// ---- domain probe -------------------------------------------------------------------------

void UpdateManager::GetValidDomain() {
    // Starts with the version list itself, so a candidate that fails is passed over by
    // OnRequestVersionFail.
    RequestRemoteVersion(CurrentCandidate());
}

// Advances to the next candidate and probes it; ValidDomain calls back here on failure, so the two
// walk the list together. With three candidates, index 0 leads to 1, then 2, and then the search
// ends with a log line and no callback. An index of -1 begins at the first candidate.
engine::FrameTask UpdateManager::StartCheckValidDomain() {
    const std::int32_t i = checkValidRmoveUrlIndex;
    const auto count = remoteUrls ? static_cast<std::int32_t>(remoteUrls->size()) : 0;
    if (i != -1 && i >= count - 1) {
        engine::Debug::Log("没有可用的域名了");
        co_await engine::NextFrame();
        co_return;
    }
    checkValidRmoveUrlIndex = i + 1;
    // Emptied so that ValidDomain can tell that no server has been adopted since this probe began.
    remoteUrl.clear();
    const std::string candidate = (*remoteUrls)[static_cast<std::size_t>(checkValidRmoveUrlIndex)];
    engine::Debug::Log("检查域名" + candidate);
    StartFrameTask(ValidDomain(candidate));
}

// Probes the bare base address; a successful reply adopts the server and continues with an
// ordinary version check.
engine::FrameTask UpdateManager::ValidDomain(std::string url) {
    auto request = engine::WebRequest::Get(url);
    co_await request->SendWebRequest();
    if (request->result() != engine::WebRequest::Result::Success) {
        engine::Debug::Log("isNetworkError  " + url);
        StartFrameTask(StartCheckValidDomain());
        co_await engine::NextFrame();
        co_return;
    }
    // If another reply has set remoteUrl while this request was under way, that server is kept and
    // this result is dropped.
    if (remoteUrl.empty()) {
        Log("有效域名 = " + url);
        remoteUrl = url;
        RequestRemoteVersion(url);
    }
    co_await engine::NextFrame();
}

// ---- the rest -----------------------------------------------------------------------------

bool UpdateManager::FileInfoExist(const std::string& fileName) const {
    // The lookup first indexes rows added to the manifest since the last one, so it can change the
    // manifest's index although this method is const. Without a local manifest the answer is
    // false.
    return localVersionInfo && localVersionInfo->GetVersionFileInfo(fileName) != nullptr;
}

// A missing folder is fine, and the existence test does not throw. The removal does throw when an
// entry cannot be deleted, and may then have removed part of the folder.
void UpdateManager::ClearFolder() {
    const std::filesystem::path folder = engine::Application::persistentDataPath();
    std::error_code error;
    if (std::filesystem::exists(folder, error)) std::filesystem::remove_all(folder);
}

void UpdateManager::QuitApp() {
    engine::Application::Quit();
}

// Lets go of the check's results and callbacks before the base class disposes of the singleton.
// The manifests are shared, so other holders keep them alive.
void UpdateManager::Dispose() {
    downloadProgress = nullptr;
    localVersionInfo = nullptr;
    remoteVersionInfo = nullptr;
    if (needDownLoadQueue) needDownLoadQueue->clear();
    needDownLoadQueue.reset();
    OnUpdateSuccess = nullptr;
    OnUpdateError = nullptr;
    OnIsNeedUpdate = nullptr;
    MonoSingleton<UpdateManager>::Dispose();
}

// There is a single slot: AddFixedUpdateCallBack replaces the previous function instead of adding
// to it.
void UpdateManager::FixedUpdate() {
    if (fixedUpdateCallBack) fixedUpdateCallBack();
}

// The strings are the names by which the visitor knows the fields, so renaming a member must leave
// its string alone. The base class fields come first.
void UpdateManager::Reflect(engine::FieldVisitor& visitor) {
    MonoSingleton<UpdateManager>::Reflect(visitor);
    visitor.Field("frameTask_Runner", frameTask_Runner);
    visitor.Field("channel", channel);
    visitor.Field("CheckUpdateCD", CheckUpdateCD);
    visitor.Field("downLoadGameTem", downLoadGameTem);
    visitor.Field("inLobby", inLobby);
    visitor.Field("openLog", openLog);
    visitor.Field("gameLaunch", gameLaunch);
    visitor.Field("initDownLoadGame", initDownLoadGame);
    visitor.Field("manifestPublicKey", manifestPublicKey);
}

// A device that cannot tell is turned into an exception that this method catches itself, so that
// case and any other failure share one log line and the answer false.
bool UpdateManager::IsNotificationEnabled() {
    try {
        if (!deviceNotificationsEnabled) {
            throw engine::InvalidOperationException("the activity has no isNotificationEnabled");
        }
        engine::Debug::Log("[device] isNotificationEnabled");
        engine::Debug::Log(*deviceNotificationsEnabled ? "开启了推送" : "关闭了推送");
        return *deviceNotificationsEnabled;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("IsNotificationEnabled error") + e.what());
        return false;
    }
}

void UpdateManager::GotoNotificationSetting() {
    // Only whether the device can tell matters here; a stored false still opens the settings.
    if (!deviceNotificationsEnabled) {
        engine::Debug::Log("GotoNotificationSetting  失败");
        return;
    }
    engine::Debug::Log("[device] openNotificationSettings");
}

}  // namespace Brivok
