#pragma once

// The entry of the shell's own logic. From its creation to the start of the scripts it drives
// one sequence of frame tasks: screen settings, the loading screen, the configuration, the
// first-start copy when needed, the update check and download, then the bundle manager and the
// scripts. Afterwards it drives the bundle manager every frame and runs the restart (Restar).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "launch/UIInitLoading.h"
#include "update/AppConfig.h"
#include "update/Launcher.h"
#include "update/UpdateError.h"

namespace engine {
class AssetBundle;
}

namespace Brivok {

class GameLaunch : public Launcher {
public:
    engine::Ref<UIInitLoading> uiLoading;
    engine::Ref<engine::CanvasScaler> scaler;
    std::string uiloadingPath = "uiinitloading";

    // How the launcher starts and tears down the scripts: the Lua environment manager's
    // StartGame and Reset, set by whoever assembles the app.
    struct ScriptHost {
        std::function<void()> StartGame;
        std::function<void()> Reset;
        // Why the last StartGame did not start the entry module (its require or its start
        // call failed); empty when it did. Unset: every start counts as clean.
        std::function<std::string()> StartError;
    };
    static inline ScriptHost scripts;

    void Awake() override;
    // The bundle manager's asynchronous operations advance here, once a frame.
    void Update() override;

    void InitGame();
    void StartUpdate();
    void StartCheckUpdateCallBack(bool needUpdate, const std::string& version, std::uint64_t size,
                                  EUpdateError eError);
    void UpdateProgress(std::uint64_t curValue, std::uint64_t maxValue);
    void OnUpdateEnd();
    void OnUpdateError(EUpdateError updateError);
    // Shows the loading screen, tears the scripts and every bundle down, and goes through the
    // copy decision, the update check and the script start again (the configuration stays).
    engine::FrameTask Restar() override;
    void UpdateAppVersion(const AppVersionConfig& config, UIInitLoading::CallBack confirmCallBack,
                          UIInitLoading::CallBack cancelCallBack);

    // Why the launch stopped for good (a shipped file it cannot do without could not be
    // read), as logged; empty while it goes on.
    const std::string& stopReason() const { return stopReason_; }

    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::FrameTask LaunchStart();
    engine::FrameTask InitLoading();
    engine::FrameTask InitGameSycn();
    engine::FrameTask InitFirstStartGameData();
    engine::FrameTask StarGame();
    // The bundle manager and the scripts started; what went wrong, or empty.
    std::string StartScripts();
    // After a clean start: the update counts as started once the scripts ran their frames.
    engine::FrameTask ConfirmStart(std::uint64_t attempt);
    // The previous content is back after failed starts: the launch goes on with it.
    void RestartOnRestoredContent();
    // The error dialog; confirming starts a new check one second later.
    void ShowErrorWithRetry(EUpdateError error);
    static std::string StorageShortfallText(std::uint64_t bytes);
    void ShowLoadingScreen();
    void ShowBar(bool shown);
    bool PlaceLoadingScreen(engine::AssetBundle& bundle);
    void StartConfiguration();
    void Stop(const std::string& reason);

    std::string stopReason_;
};

// Marks its scene object persistent across scene changes when it starts running.
class DontDestroy : public engine::Component {
public:
    void Awake() override;
};

// Makes the launch components known to object templates.
void RegisterLaunchComponents();

}  // namespace Brivok
