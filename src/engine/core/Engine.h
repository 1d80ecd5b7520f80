#pragma once

// The engine: owns the scenes, the frame loop and the clocks, and backs the static facades
// (Time, Application, Screen, PlayerPrefs, SceneManager). One engine exists at a time; it
// belongs to the thread that created it (the main thread).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DelayedCalls.h"
#include "engine/core/Event.h"
#include "engine/core/FrameTaskScheduler.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class PlayerPrefsStore;

struct EngineSettings {
    ApplicationSettings application;
    ScreenSettings screen;
    // Empty: preferences live in memory only.
    std::filesystem::path prefsFile;
    std::string firstSceneName = "Main";
    // When set, the real clock keeps this frame rate whatever Application::SetTargetFrameRate
    // asks for (a player's command line over the content's choice; 0 = back to back).
    std::optional<int> frameRateOverride;
};

// Subsystems of the engine layer that the frame loop pumps at fixed points.
enum class FramePhase {
    WebRequests,  // completed transfers reach the main thread
    Tweens,       // tweens advance (after Update)
    LateTweens,   // tweens of the late step advance (after LateUpdate)
    FixedTweens,  // tweens of the fixed step advance (each fixed tick, after FixedUpdate)
};

namespace detail {
class AssetState;

// The components that override one per-frame hook, in the order they were enabled. Removal
// leaves a hole that the next pass closes, so a pass never sees the list move under it.
class HookList {
public:
    explicit HookList(Hook hook) : hook_(hook) {}
    void Add(Component& component);
    void Remove(Component& component);
    template <class Fn>
    void ForEach(Fn&& fn);
    std::size_t size() const { return items_.size() - holes_; }

private:
    void Compact();
    Hook hook_;
    std::vector<Component*> items_;
    std::size_t holes_ = 0;
};

struct TimeState {
    std::int64_t frameCount = 0;
    std::int64_t timeNs = 0;
    std::int64_t unscaledTimeNs = 0;
    std::int64_t realtimeNs = 0;  // manual clock: sum of steps
    std::int64_t deltaNs = 0;
    std::int64_t unscaledDeltaNs = 0;
    std::int64_t fixedStepNs = 20'000'000;
    std::int64_t maximumDeltaNs = 333'333'333;
    std::int64_t fixedAccumulatorNs = 0;
    double timeScale = 1.0;
    bool inFixedStep = false;
};

// Sizes are kept in the device's natural (portrait) frame; the physical orientation turns them.
struct ScreenState {
    int naturalWidth = 1080;
    int naturalHeight = 1920;
    std::optional<Rect> naturalSafeArea;  // the whole screen when unset
    float dpi = 420;
    ScreenOrientation requested = ScreenOrientation::Portrait;
    ScreenOrientation physical = ScreenOrientation::Portrait;
    bool autorotate[4] = {true, true, true, true};
    int sleepTimeout = SleepTimeout::SystemSetting;
};

void InitScreenState(ScreenState& state, const ScreenSettings& settings);

struct ApplicationState {
    ApplicationSettings settings;
    bool focused = true;
    bool quitRequested = false;
    std::vector<std::string> openedUrls;
};
}  // namespace detail

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    // Shuts down if Shutdown() has not run.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process. Asserts that one exists.
    static Engine& Current();
    static Engine* TryCurrent();

    // Manual clock: runs exactly one frame that lasted `seconds` of real time.
    void Step(double seconds);
    // Manual clock: runs `frames` frames of `seconds` each.
    void Step(double seconds, int frames);

    struct RunLimits {
        std::optional<std::int64_t> frames;
        std::optional<double> seconds;
        // Checked between frames (a signal handler sets it).
        const std::atomic<bool>* stop = nullptr;
    };
    // Real clock: runs frames at the target frame rate until Application::Quit(), a limit or
    // the stop flag; then shuts down.
    void Run(const RunLimits& limits);

    // Tells every component of every active object, then destroys all scenes' objects (with
    // their callbacks) and saves the preferences. Runs once.
    void Shutdown();

    // The application gains or loses focus: OnApplicationFocus on active objects' components.
    void SetApplicationFocus(bool focused);

    // The frame rate the real clock keeps: the override when set, else the application's.
    int effectiveTargetFrameRate() const {
        return frameRateOverride_.value_or(application_.settings.targetFrameRate);
    }

    using PumpId = std::uint64_t;
    PumpId AddFramePump(FramePhase phase, std::function<void()> pump);
    void RemoveFramePump(PumpId id);

    // State behind the facades.
    detail::TimeState& time() { return time_; }
    detail::ScreenState& screen() { return screen_; }
    detail::ApplicationState& application() { return application_; }
    PlayerPrefsStore& prefs() { return *prefs_; }
    FrameTaskScheduler& frameTasks() { return frameTasks_; }
    DelayedCalls& delayedCalls() { return delayedCalls_; }

    // Scenes: loaded scenes in load order, then the persistent one.
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }
    Scene& persistentScene() { return *persistentScene_; }
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene* scene) { activeScene_ = scene; }
    Scene& CreateScene(std::string name);
    void UnloadScene(Scene& scene);
    Event<Scene*, LoadSceneMode>& sceneLoaded() { return sceneLoaded_; }
    // Destroys the objects of every loaded scene, forgets those scenes and makes a new,
    // empty, active scene of that name (a scene load that replaces the others).
    Scene& ReplaceLoadedScenes(std::string name);
    // Loaded bundles and the assets that no bundle owns; emptied at shutdown.
    detail::AssetState& assets() { return *assets_; }
    // How many components the Update pass visits (for diagnostics and tests).
    std::size_t updateListSize() const { return updates_.size(); }

    // Called by objects; not for shell code.
    void QueueDestroy(Object& object);
    void QueueDestroy(Object& object, float delaySeconds);
    void ComponentRunning(Component& component, bool running);
    double realtimeSeconds() const;

private:
    void RunFrame(std::int64_t elapsedNs);
    void AdvanceTime(std::int64_t elapsedNs);
    void RunFixedTicks();
    void RunPumps(FramePhase phase);
    void RunStarts();
    void RunTimedDestroys();
    void FlushDestroys();
    void SavePrefsIfChanged();

    static Engine* current_;

    detail::TimeState time_;
    detail::ScreenState screen_;
    detail::ApplicationState application_;
    std::unique_ptr<PlayerPrefsStore> prefs_;
    bool realClock_ = false;
    std::optional<int> frameRateOverride_;
    std::int64_t realClockStartNs_ = 0;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistentScene_;
    Scene* activeScene_ = nullptr;
    Event<Scene*, LoadSceneMode> sceneLoaded_;
    std::unique_ptr<detail::AssetState> assets_;

    detail::HookList fixedUpdates_{detail::kFixedUpdate};
    detail::HookList updates_{detail::kUpdate};
    detail::HookList lateUpdates_{detail::kLateUpdate};
    std::vector<Ref<Component>> pendingStarts_;
    FrameTaskScheduler frameTasks_;
    DelayedCalls delayedCalls_;
    std::vector<Ref<Object>> pendingDestroys_;
    struct TimedDestroy {
        Ref<Object> object;
        std::int64_t dueNs;
    };
    std::vector<TimedDestroy> timedDestroys_;
    struct Pump {
        PumpId id;
        FramePhase phase;
        // Shared, so a frame holds a pump that removes itself without copying its function.
        std::shared_ptr<const std::function<void()>> fn;
    };
    std::vector<Pump> pumps_;
    PumpId lastPumpId_ = 0;
    bool shutDown_ = false;
};

}  // namespace engine
