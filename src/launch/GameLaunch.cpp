/*
 * Runs the launch as a chain of frame tasks in which each step starts the next. Awake leads
 * through LaunchStart to InitLoading; once a loading screen is placed, the configuration load
 * calls back into InitGame, and InitGameSycn copies the shipped files if needed before StartUpdate
 * asks UpdateManager for a check. The answers lead to StarGame, which opens the bundle manager,
 * starts the scripts and leaves a clean start to ConfirmStart. ContentRollback hears of the
 * attempt and its outcome, and restored content sends the flow back through Restar. uiLoading may
 * be empty, and stopReason_ records why the chain ended.
 */
#include "launch/GameLaunch.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "resources/AssetBundleMgr.h"
#include "services/SoundPlayerManager.h"
#include "ui/UiComponents.h"
#include "update/ContentRollback.h"
#include "update/DownLoadTask.h"
#include "update/GloablVersionTool.h"
#include "update/InitDownLoadGame.h"
#include "update/PathAndName.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace {
constexpr const char* kDefaultLoadingPath = "uiinitloading";
constexpr float kRetryDelaySeconds = 1.0f;
}  // namespace

void GameLaunch::Awake() {
    StartFrameTask(LaunchStart());
}

void GameLaunch::Update() {
    AssetBundleMgr::Update();
}

engine::FrameTask GameLaunch::LaunchStart() {
    // An empty name would make the paths in InitLoading point at the data folders themselves
    // instead of a bundle file.
    if (uiloadingPath.empty()) uiloadingPath = kDefaultLoadingPath;

    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    engine::Screen::SetAutorotateToPortrait(false);
    engine::Screen::SetAutorotateToPortraitUpsideDown(false);
    engine::Screen::SetAutorotateToLandscapeLeft(true);
    engine::Screen::SetAutorotateToLandscapeRight(true);
    if (scaler) {
        scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->matchWidthOrHeight = 0;
    }
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    engine::Application::SetTargetFrameRate(60);

    // The launcher has to outlive the scene it was created in, since Update and the later frame
    // tasks run on it.
    engine::GameObject::DontDestroyOnLoad(gameObject());
    StartFrameTask(InitLoading());
    co_await engine::NextFrame();
}

// The loading screen out of an open bundle: instanced, placed over the UI root and stored in
// uiLoading. The bundle is unloaded either way, keeping what was loaded from it. False, with
// the reason logged, when the bundle lacks the template or the template lacks the screen.
bool GameLaunch::PlaceLoadingScreen(engine::AssetBundle& bundle) {
    // One name serves twice: uiloadingPath is both the bundle's file name and the name of the
    // template inside it.
    engine::GameObject* screenTemplate = bundle.LoadAsset<engine::GameObject>(uiloadingPath);
    engine::GameObject* screen = screenTemplate ? engine::Instantiate(screenTemplate) : nullptr;
    // uiLoading is overwritten even when this fails, so after an unusable downloaded copy it is
    // empty until the shipped one is placed.
    uiLoading = screen ? screen->GetComponent<UIInitLoading>() : nullptr;
    if (!uiLoading) {
        engine::Debug::LogError(uiloadingPath + ": " + bundle.name() +
                                (screenTemplate ? " holds no loading screen in its template"
                                                : " holds no template of that name"));
        // A template without the component has still been instanced; left alone, the stray object
        // would stay in the scene beside the shipped screen.
        if (screen) engine::Object::Destroy(screen);
        bundle.Unload(false);
        return false;
    }
    screen->SetName(screenTemplate->name());
    // Parenting comes before the layout below, because local position, anchors and offsets are all
    // relative to the parent.
    if (scaler) screen->transform()->SetParent(scaler->transform(), false);
    screen->transform()->SetLocalPosition({0, 0, 0});
    screen->transform()->SetLocalScale({1, 1, 1});
    // Anchors at (0,0) and (1,1) with zero offsets stretch the screen over its whole parent,
    // whatever size that has. A plain transform has no anchors and keeps only the position and
    // scale.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(screen->transform())) {
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetAnchoredPosition({0, 0});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
    screen->transform()->SetLocalScale({1, 1, 1});
    bundle.Unload(false);
    return true;
}

engine::FrameTask GameLaunch::InitLoading() {
    // With simulated bundles no loading screen is read, and StartConfiguration is not called from
    // here.
    if (AssetBundleMgr::SimulateAssetBundleInEditor) co_return;

    // Before anything is read from the persistent data folder: a step of an update that a
    // killed run left is finished, and content that failed to start too often is replaced by
    // the version it replaced.
    try {
        ContentRollback::Recover();
    } catch (const std::exception& e) {
        // Not fatal: the launch goes on with the content that is in the folder.
        engine::Debug::LogError(std::string("the kept previous content could not be settled: ") +
                                e.what());
    }

    // A copy downloaded by an earlier update comes first. One that cannot be used is passed
    // over for the shipped one, which always matches this build.
    const std::filesystem::path persistent =
        std::filesystem::path(engine::Application::persistentDataPath()) / uiloadingPath;
    if (std::filesystem::exists(persistent)) {
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(persistent);
        if (bundle && PlaceLoadingScreen(*bundle)) {
            // This starts the rest of the launch, so it is called on just one of the two success
            // paths; the co_return below keeps the shipped screen from being loaded as well.
            StartConfiguration();
            co_await engine::NextFrame();
            co_return;
        }
        engine::Debug::LogWarning(uiloadingPath +
                                  ": the downloaded loading screen cannot be used; the shipped "
                                  "one is shown instead");
    }

    // The shipped copy is read through a web request, so its location is joined as plain text with
    // "/" and not as a filesystem path.
    const std::string shipped = engine::Application::streamingAssetsPath() + "/" + uiloadingPath;
    auto request = engine::WebRequest::GetAssetBundle(shipped);
    co_await request->SendWebRequest();
    if (request->failedToFetch()) {
        engine::Debug::LogError(uiloadingPath);
        Stop("the loading screen '" + uiloadingPath + "' could not be read from " + shipped + ": " +
             request->error());
        co_return;
    }
    // A handler of another type casts to null and ends in the same stop as a response that is not
    // a bundle.
    auto* handler = dynamic_cast<engine::DownloadHandlerAssetBundle*>(request->downloadHandler());
    engine::AssetBundle* bundle = handler ? handler->assetBundle() : nullptr;
    // After a failed placing the bundle has already been unloaded, so the message below tests only
    // whether the pointer is null and reads nothing through it.
    if (!bundle || !PlaceLoadingScreen(*bundle)) {
        Stop("the loading screen '" + uiloadingPath + "' could not be read from " + shipped + ": " +
             (bundle ? "its bundle holds no loading screen" : "not a bundle"));
        co_return;
    }
    StartConfiguration();
    co_await engine::NextFrame();
}

void GameLaunch::StartConfiguration() {
    UpdateManager& updater = UpdateManager::Instance();
    // The load runs as a task of the updater, not of this component, so it may finish when the
    // launcher is gone; the callback tests its reference first.
    updater.StartFrameTask(updater.LoadConfig([self = engine::Ref<GameLaunch>(this)] {
        if (self) self->InitGame();
    }));
}

void GameLaunch::Stop(const std::string& reason) {
    // Records and logs only. It does not end the calling task, so callers return on their own, and
    // InitGameSycn looks at stopReason_ after the copy.
    stopReason_ = "Launch stopped: " + reason;
    engine::Debug::LogError(stopReason_);
}

void GameLaunch::InitGame() {
    StartFrameTask(InitGameSycn());
}

engine::FrameTask GameLaunch::InitGameSycn() {
    // Simulated bundles need neither the copy nor the update check, so this goes straight to
    // StarGame.
    if (AssetBundleMgr::SimulateAssetBundleInEditor) {
        engine::Debug::Log("SimulateAssetBundleInEditor not use update");
        StartFrameTask(StarGame());
        co_await engine::NextFrame();
        co_return;
    }
    if (GloablVersionTool::NeedCopy()) {
        // The shipped files become the base: content kept from before them is of no use.
        try {
            ContentRollback::Forget();
        } catch (const std::exception& e) {
            engine::Debug::LogError(e.what());
        }
        ShowLoadingScreen();
        ShowBar(true);
        if (uiLoading) {
            // The double arguments select the fractional form: the bar starts at 1% with no byte
            // counts beside it.
            uiLoading->UpdateProgress(1.0, 100.0);
            uiLoading->SetStatus(UIInitLoading::kCopyingStatus);
        }
        co_await InitFirstStartGameData();
        // The copy task reports failure only through stopReason_. Without this test the update
        // check would go ahead although the shipped files were not copied.
        if (!stopReason_.empty()) co_return;
    }
    // Every bundle loads from the persistent data folder from now on.
    AssetBundleMgr::LoadABPath = engine::Application::persistentDataPath();
    ShowBar(false);
    StartUpdate();
}

engine::FrameTask GameLaunch::InitFirstStartGameData() {
    auto request =
        engine::WebRequest::Get(engine::Application::streamingAssetsPath() + "/FileInfos.txt");
    // The list names the files to copy, so nothing can be copied before it has arrived. The copies
    // then run one after another, and copyVersion is stored only after the last, so a run killed
    // midway does not record it.
    co_await request->SendWebRequest();
    if (request->failedToFetch()) {
        if (uiLoading) uiLoading->SetTips(request->error());
        Stop("the list of shipped files could not be read from " + request->url() + ": " +
             request->error());
        co_return;
    }
    const std::vector<PathAndName> entries =
        PathAndName::ReadList(request->downloadHandler() ? request->downloadHandler()->text() : "");
    const auto count = static_cast<std::int32_t>(entries.size());
    for (std::int32_t i = 0; i < count; ++i) {
        // Progress counts the files finished before this one: with four files the bar shows 0%,
        // 25%, 50% and 75%, and fills only after the loop.
        if (uiLoading)
            uiLoading->UpdateProgress(static_cast<double>(i), static_cast<double>(count));
        CopyTask copy;
        // Awaiting each copy keeps one running at a time and keeps the task object alive in this
        // coroutine's frame until it is done.
        co_await copy.CopyFile(entries[static_cast<std::size_t>(i)], i, count);
    }
    // The integer arguments select the byte form, which fills the bar and also moves the status
    // line on from the copying text.
    if (uiLoading) uiLoading->UpdateProgress(std::uint64_t{1}, std::uint64_t{1});
    const std::string& version = UpdateManager::Instance().resVersion;
    engine::PlayerPrefs::SetString("copyVersion", version);
    engine::Debug::Log("写入copy verison" + version);
    co_await engine::NextFrame();
}

void GameLaunch::StartUpdate() {
    // Runs for the first check and again for each retry. The waiting sign stays until the bar is
    // shown, an error is reported or StarGame hides it.
    if (uiLoading) {
        uiLoading->ShowWaiting();
        uiLoading->CheckUpdate("");
    }
    UpdateManager::Instance().StartCheckUpdate(
        [self = engine::Ref<GameLaunch>(this)](bool needUpdate, const std::string& version,
                                               std::uint64_t size, EUpdateError error) {
            if (self) self->StartCheckUpdateCallBack(needUpdate, version, size, error);
        });
}

void GameLaunch::ShowErrorWithRetry(EUpdateError error) {
    // Scripts keep the error code; the user is told when the trouble is storage, not network.
    const std::uint64_t shortfall =
        error == EUpdateError::NetError
            ? UpdateManager::Instance().GetInitDownLoadGame().storageShortfall
            : 0;
    std::string message;
    if (uiLoading) {
        uiLoading->UpdateError(error, [self = engine::Ref<GameLaunch>(this)] {
            if (self)
                self->Invoke("StartUpdate", kRetryDelaySeconds, [self] {
                    // Tested again because the launcher may have gone during the delay.
                    if (self) self->StartUpdate();
                });
        });
        // Has to follow UpdateError, which writes the network text into the same label and would
        // overwrite this one.
        if (shortfall > 0) uiLoading->SetErrorText(StorageShortfallText(shortfall));
        // Read back from the label, so the log line carries the words the user sees, in the user's
        // language.
        message = uiLoading->ErrorText();
    } else if (shortfall > 0) {
        message = StorageShortfallText(shortfall);
    }
    // Without a screen (plain output) this line is all that tells the user the update gave up.
    engine::Debug::LogWarning("The update stopped and waits for a retry: " +
                              (message.empty()
                                   ? std::string("error ") + std::to_string(static_cast<int>(error))
                                   : message));
}

std::string GameLaunch::StorageShortfallText(std::uint64_t bytes) {
    // Rounds up to whole megabytes, so that freeing the amount shown is enough: 1 byte gives 1,
    // 1048576 bytes give 1 and 1048577 give 2.
    const std::uint64_t megabytes = (bytes + (1u << 20) - 1) >> 20;
    return "Not enough free storage for the update: free " + std::to_string(megabytes) +
           " MB and try again";
}

void GameLaunch::StartCheckUpdateCallBack(bool needUpdate, const std::string& /*version*/,
                                          std::uint64_t size, EUpdateError eError) {
    // Tested before needUpdate, because a failed check that reports no update would otherwise
    // start the game.
    if (eError != EUpdateError::None) {
        ShowErrorWithRetry(eError);
        return;
    }
    if (!needUpdate) {
        engine::Debug::Log("no need update");
        StartFrameTask(StarGame());
        return;
    }
    ShowLoadingScreen();
    UpdateManager& updater = UpdateManager::Instance();
    if (updater.openLog) {
        // The size is divided as a double, so 1536 bytes are logged as 1.5K.
        engine::Debug::Log(
            fmt::format("need update size ={}K", static_cast<double>(size) / 1024.0));
    }
    // All three callbacks hold a copy of this reference and test it, since the download may
    // outlast the launcher.
    const engine::Ref<GameLaunch> self(this);
    updater.StartUpdate(
        [self](std::uint64_t cur, std::uint64_t max) {
            if (self) self->UpdateProgress(cur, max);
        },
        [self] {
            if (self) self->OnUpdateEnd();
        },
        [self](EUpdateError error) {
            if (self) self->OnUpdateError(error);
        });
}

void GameLaunch::UpdateProgress(std::uint64_t curValue, std::uint64_t maxValue) {
    if (uiLoading) uiLoading->UpdateProgress(curValue, maxValue);
}

void GameLaunch::OnUpdateEnd() {
    ShowBar(false);
    StartFrameTask(StarGame());
}

void GameLaunch::OnUpdateError(EUpdateError updateError) {
    engine::Debug::LogError("这里报错了");
    // A failed download goes back the same way as a failed check: confirming runs StartUpdate, so
    // the check is repeated before anything more is downloaded.
    ShowErrorWithRetry(updateError);
}

engine::FrameTask GameLaunch::StarGame() {
    // Reached in simulated mode, after a check that found nothing to update, and after a finished
    // download. The order below matters: content is settled first, then the attempt is noted, and
    // only then are the manifest and the scripts opened on it.
    engine::Debug::Log("StarGame");
    if (uiLoading) uiLoading->HideWaiting();
    UpdateManager::Instance().EnterGame();
    try {
        // An update that did not finish, and that this launch's check did not take up again,
        // is undone: the scripts start on one whole version.
        ContentRollback::ResolveBeforeScripts();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("the kept previous content could not be settled: ") +
                                e.what());
    }
    // Noted before the steps that can fail, so a process that dies in them leaves an attempt
    // without a success. The number lets ConfirmStart confirm this very attempt.
    const std::uint64_t attempt = ContentRollback::StartAttempted();
    // A manifest that does not open ends this task with the error: the scripts do not start.
    try {
        AssetBundleMgr::Initialize();
    } catch (const std::exception& e) {
        // True means the previous content is back. The restart is a separate task, so this one
        // still ends with the rethrown error in both cases.
        if (ContentRollback::StartFailed(std::string("the bundle manifest: ") + e.what()))
            RestartOnRestoredContent();
        throw;
    }
    co_await engine::NextFrame();
    const std::string failure = StartScripts();
    if (!failure.empty()) {
        // StartScripts has already turned an exception into text, so this path ends without a
        // throw, unlike the manifest's.
        if (ContentRollback::StartFailed(failure)) RestartOnRestoredContent();
        co_return;
    }
    StartFrameTask(ConfirmStart(attempt));
    co_await engine::NextFrame();
}

std::string GameLaunch::StartScripts() {
    // A failure arrives by one of two routes: an exception out of StartGame, or the text of
    // StartError after StartGame returned normally. Unset hooks are skipped, and without either
    // one the start counts as clean.
    try {
        if (scripts.StartGame) scripts.StartGame();
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::DescribeException(e));
        return engine::DescribeException(e);
    }
    return scripts.StartError ? scripts.StartError() : std::string();
}

engine::FrameTask GameLaunch::ConfirmStart(std::uint64_t attempt) {
    // Scripts can start cleanly and still bring the game down in their first frames, so success is
    // reported only after confirmFrames frames have passed.
    for (int frame = 0; frame < ContentRollback::confirmFrames; ++frame)
        co_await engine::NextFrame();
    // The kept names of a large update take a while to unlink, and the game is running: on a
    // worker, while frames go on.
    std::future<void> dropped =
        std::async(std::launch::async, [attempt] { ContentRollback::StartSucceeded(attempt); });
    // A zero timeout only polls, so the main thread never waits for the worker here. If this task
    // is destroyed early, the future from std::async still blocks in its destructor until the
    // worker ends.
    while (dropped.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await engine::NextFrame();
    try {
        // Rethrows on this thread whatever the worker threw; without it a failed clean-up would go
        // unlogged.
        dropped.get();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("the kept previous content could not be dropped: ") +
                                e.what());
    }
}

void GameLaunch::RestartOnRestoredContent() {
    // The scripts and bundles of the content that failed go; the check that follows passes
    // over its version, and the restored content starts.
    StartFrameTask(Restar());
}

engine::FrameTask GameLaunch::Restar() {
    // InitGameSycn reads this after a copy, and a reason left from an earlier run would stop the
    // new one.
    stopReason_.clear();
    // The scripts may have closed the screen once their own was up, so it has to be made active
    // again.
    ShowLoadingScreen();
    // Scripts are torn down before the bundles, which they may still be using.
    if (scripts.Reset) scripts.Reset();
    AssetBundleMgr::Reset();
    StartFrameTask(InitGameSycn());
    co_await engine::NextFrame();
}

void GameLaunch::UpdateAppVersion(const AppVersionConfig& config,
                                  UIInitLoading::CallBack confirmCallBack,
                                  UIInitLoading::CallBack cancelCallBack) {
    // Without a loading screen the prompt is dropped and neither callback is called.
    if (uiLoading) {
        uiLoading->UpdateAppVersion(config, std::move(confirmCallBack), std::move(cancelCallBack));
    }
}

void GameLaunch::ShowLoadingScreen() {
    if (uiLoading) uiLoading->gameObject()->SetActive(true);
}

void GameLaunch::ShowBar(bool shown) {
    if (uiLoading && uiLoading->slider) uiLoading->slider->gameObject()->SetActive(shown);
}

void GameLaunch::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("uiLoading", uiLoading);
    visitor.Field("scaler", scaler);
    visitor.Field("uiloadingPath", uiloadingPath);
}

void DontDestroy::Awake() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void RegisterLaunchComponents() {
    engine::ComponentTypes::Register<GameLaunch>();
    engine::ComponentTypes::Register<DontDestroy>();
    engine::ComponentTypes::Register<FrameTask_Runner>();
    engine::ComponentTypes::Register<UIInitLoading>();
    engine::ComponentTypes::Register<StartLanguage>();
    RegisterSoundComponents();  // the loading screen's buttons click
    RegisterUiComponents();     // its common mask and safe panel
}

}  // namespace Brivok
