/*
 * Drives the main loop and owns what lives for the whole run: scenes, assets, preferences and
 * clocks. Step feeds RunFrame a chosen duration, while Run measures the time between frames, paces
 * them and shuts the engine down at the end. Components enter the loop through ComponentRunning,
 * which queues their Start first and puts them on the hook lists afterwards. Destruction requests
 * are queued as Refs and resolved again when they are carried out, because the object may be gone
 * by then. Shutdown runs once, whether from Run or from the destructor.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

#include "engine/assets/AssetState.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefsStore.h"
#include "engine/ui/BuiltInComponents.h"

namespace engine {

using detail::Guarded;

Engine* Engine::current_ = nullptr;

namespace {
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// ---- hook lists ---------------------------------------------------------------------------

namespace detail {

void HookList::Add(Component& component) {
    // The component remembers its own index in items_, so a repeated Add is detected without a
    // search and cannot make a hook run twice per pass.
    if (component.hookSlots_[hook_] != Component::kNoSlot) return;
    component.hookSlots_[hook_] = static_cast<std::uint32_t>(items_.size());
    items_.push_back(&component);
}

void HookList::Remove(Component& component) {
    std::uint32_t& slot = component.hookSlots_[hook_];
    if (slot == Component::kNoSlot) return;
    // Nulling the entry instead of erasing it keeps the other components' slots valid and lets a
    // hook remove components during ForEach.
    items_[slot] = nullptr;
    slot = Component::kNoSlot;
    ++holes_;
}

void HookList::Compact() {
    std::size_t kept = 0;
    for (Component* component : items_) {
        if (!component) continue;
        // Survivors keep their order, and each learns its new index: in [A, null, B], B moves from
        // slot 2 to slot 1.
        component->hookSlots_[hook_] = static_cast<std::uint32_t>(kept);
        items_[kept++] = component;
    }
    items_.resize(kept);
    holes_ = 0;
}

template <class Fn>
void HookList::ForEach(Fn&& fn) {
    if (holes_ > 0) Compact();
    // Components enabled during the pass are appended and wait for the next pass; removed
    // ones leave a null behind.
    const std::size_t count = items_.size();
    // By index, since an append during the pass may reallocate items_.
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = items_[i]) fn(*component);
    }
}

}  // namespace detail

// ---- construction -------------------------------------------------------------------------

Engine::Engine(EngineSettings settings) {
    detail::RegisterBuiltInComponents();
    RegisterAudioComponents();
    assert(current_ == nullptr && "only one engine may exist at a time");
    // The only step that can throw comes before the engine makes itself current.
    prefs_ = std::make_unique<PlayerPrefsStore>(settings.prefsFile);
    current_ = this;
    application_.settings = std::move(settings.application);
    detail::InitScreenState(screen_, settings.screen);
    frameRateOverride_ = settings.frameRateOverride;
    realClockStartNs_ = SteadyNowNs();
    persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad", true);
    scenes_.push_back(std::make_unique<Scene>(settings.firstSceneName));
    activeScene_ = scenes_.front().get();
    assets_ = std::make_unique<detail::AssetState>(*this);
}

Engine::~Engine() {
    // Runs while current_ is still set, because quit and destroy callbacks may ask for the current
    // engine. After Run it returns at once.
    Shutdown();
    current_ = nullptr;
}

Engine& Engine::Current() {
    assert(current_ && "no engine: create an engine::Engine first");
    return *current_;
}

Engine* Engine::TryCurrent() {
    return current_;
}

// ---- the frame ----------------------------------------------------------------------------

void Engine::RunFrame(std::int64_t elapsedNs) {
    AdvanceTime(elapsedNs);
    RunFixedTicks();
    // Completed transfers become visible before Update, so a request finished on a worker
    // thread is seen by both components and waiting tasks in the same frame.
    RunPumps(FramePhase::WebRequests);
    // Comes after the fixed ticks and before Update, so a component started here can get its
    // Update in this frame but its first FixedUpdate in the next at the earliest.
    RunStarts();
    updates_.ForEach([](Component& c) { Guarded([&c] { c.Update(); }); });
    delayedCalls_.RunDue(time_.timeNs);
    RunTimedDestroys();
    // After Update: managers that register results in their Update (bundle loads, say) have
    // done so before the tasks that wait for those results look.
    frameTasks_.ResumeFrameWaits();
    RunPumps(FramePhase::Tweens);
    lateUpdates_.ForEach([](Component& c) { Guarded([&c] { c.LateUpdate(); }); });
    RunPumps(FramePhase::LateTweens);
    frameTasks_.ResumeEndOfFrameWaits();
    // The one point where queued destruction is carried out.
    FlushDestroys();
    SavePrefsIfChanged();
}

void Engine::AdvanceTime(std::int64_t elapsedNs) {
    // A negative duration counts as zero, so these clocks do not run backwards.
    elapsedNs = std::max<std::int64_t>(0, elapsedNs);
    ++time_.frameCount;
    time_.unscaledDeltaNs = elapsedNs;
    time_.unscaledTimeNs += elapsedNs;
    // Under the real clock, realtimeSeconds reads the steady clock instead of this sum.
    if (!realClock_) time_.realtimeNs += elapsedNs;
    // Only scaled time is capped. With a maximum of 100 ms and a time scale of 0.5, a 400 ms frame
    // adds 400 ms to unscaled time and 50 ms to scaled time.
    const std::int64_t clamped = std::min(elapsedNs, time_.maximumDeltaNs);
    time_.deltaNs =
        static_cast<std::int64_t>(std::llround(static_cast<double>(clamped) * time_.timeScale));
    time_.timeNs += time_.deltaNs;
}

void Engine::RunFixedTicks() {
    time_.fixedAccumulatorNs += time_.deltaNs;
    // The remainder carries over: with a 20 ms step and 10 ms left, a 35 ms delta makes 45 ms,
    // which gives two ticks and leaves 5 ms. The step must be above zero, or the loop would not
    // end.
    while (time_.fixedAccumulatorNs >= time_.fixedStepNs) {
        time_.fixedAccumulatorNs -= time_.fixedStepNs;
        time_.inFixedStep = true;
        fixedUpdates_.ForEach([](Component& c) { Guarded([&c] { c.FixedUpdate(); }); });
        RunPumps(FramePhase::FixedTweens);
        frameTasks_.ResumeFixedTickWaits();
        time_.inFixedStep = false;
    }
}

void Engine::RunPumps(FramePhase phase) {
    for (std::size_t i = 0; i < pumps_.size(); ++i) {
        if (pumps_[i].phase != phase) continue;
        // Copying the shared_ptr keeps the function alive while it runs, even once its entry is
        // erased.
        const auto pump = pumps_[i].fn;  // a pump may remove itself
        Guarded([&pump] { (*pump)(); });
    }
}

void Engine::RunStarts() {
    // By index: a Start may enable more components, which start in this same pass.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        // A copy, because a Start that enables components may reallocate pendingStarts_.
        const Ref<Component> ref = pendingStarts_[i];
        Component* component = ref.get();
        if (!component) continue;
        component->startQueued_ = false;
        // A component disabled before its turn is dropped here with started_ still false, so
        // enabling it later queues it again.
        if (component->started_ || !component->running_) continue;
        // Set before the call, so that a component which disables and re-enables itself in Start
        // is not queued for a second one.
        component->started_ = true;
        Guarded([component] { component->Start(); });
        // Start may have destroyed or disabled the component, so it is looked up again before it
        // joins the hook lists.
        if (Component* alive = ref.get(); alive && alive->running_) ComponentRunning(*alive, true);
    }
    pendingStarts_.clear();
}

void Engine::RunTimedDestroys() {
    if (timedDestroys_.empty()) return;
    // Moves the entries still waiting to the front and the due ones to the back. An entry due
    // exactly now counts as due.
    auto due = std::partition(timedDestroys_.begin(), timedDestroys_.end(),
                              [this](const TimedDestroy& d) { return d.dueNs > time_.timeNs; });
    // Due entries leave timedDestroys_ before any object is destroyed, so the loop below does not
    // depend on that list staying unchanged.
    std::vector<TimedDestroy> ready(std::make_move_iterator(due),
                                    std::make_move_iterator(timedDestroys_.end()));
    timedDestroys_.erase(due, timedDestroys_.end());
    for (const TimedDestroy& d : ready)
        Object::Destroy(d.object.get());
}

void Engine::FlushDestroys() {
    // The size is read again each round, so objects queued by destruction callbacks go in this
    // same flush.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        const Ref<Object> ref = pendingDestroys_[i];
        if (Object* object = ref.get()) Object::DestroyImmediate(object);
    }
    pendingDestroys_.clear();
}

void Engine::SavePrefsIfChanged() {
    if (!prefs_->IsDirty()) return;
    // A failed save is logged instead of thrown, so it ends neither the frame loop nor Shutdown.
    try {
        prefs_->Save();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

// ---- clocks -------------------------------------------------------------------------------

void Engine::Step(double seconds) {
    // Switches to the manual clock: from here realtimeSeconds advances by the stepped durations.
    realClock_ = false;
    RunFrame(detail::SecondsToNs(seconds));
}

void Engine::Step(double seconds, int frames) {
    for (int i = 0; i < frames; ++i)
        Step(seconds);
}

double Engine::realtimeSeconds() const {
    if (realClock_) return detail::NsToSeconds(SteadyNowNs() - realClockStartNs_);
    return detail::NsToSeconds(time_.realtimeNs);
}

void Engine::Run(const RunLimits& limits) {
    using Clock = std::chrono::steady_clock;
    // If the manual clock stood at 5 s, the start is placed 5 s in the past, so realtimeSeconds
    // continues from 5.
    if (!realClock_) {
        // Real time goes on from whatever the manual clock had reached.
        realClockStartNs_ = SteadyNowNs() - time_.realtimeNs;
        realClock_ = true;
    }
    const auto runStart = Clock::now();
    auto last = runStart;
    auto nextFrame = runStart;
    std::int64_t frames = 0;
    // Checked before each frame, so a limit of zero frames runs none. Without limits, only a quit
    // request ends the loop.
    auto shouldStop = [&] {
        if (application_.quitRequested) return true;
        if (limits.stop && limits.stop->load()) return true;
        if (limits.frames && frames >= *limits.frames) return true;
        if (limits.seconds &&
            std::chrono::duration<double>(Clock::now() - runStart).count() >= *limits.seconds) {
            return true;
        }
        return false;
    };
    while (!shouldStop()) {
        const auto now = Clock::now();
        RunFrame(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count());
        // The start of this frame, so the next elapsed time covers both its work and its sleep.
        last = now;
        ++frames;
        const int fps = effectiveTargetFrameRate();
        if (fps <= 0) continue;
        // Counts from the previous deadline, so small sleep overshoots do not add up. At 60 frames
        // per second the step is 16,666,666 ns.
        nextFrame += std::chrono::nanoseconds(1'000'000'000 / fps);
        // A frame that ran late does not make the next ones hurry to catch up.
        if (nextFrame < Clock::now()) nextFrame = Clock::now();
        // Sleep in short slices so that a stop request is seen promptly.
        while (Clock::now() < nextFrame && !(limits.stop && limits.stop->load())) {
            std::this_thread::sleep_until(
                std::min(nextFrame, Clock::now() + std::chrono::milliseconds(20)));
        }
    }
    Shutdown();
}

// ---- application events -------------------------------------------------------------------

namespace {
// Gathers Refs before any callback runs, because a callback may create or destroy objects and so
// change the lists being walked. Disabled components on active objects are included.
std::vector<Ref<Component>> ComponentsOfActiveObjects(Engine& engine) {
    std::vector<Ref<Component>> components;
    auto collect = [&](Scene& scene) {
        for (GameObject* root : scene.GetRootGameObjects()) {
            root->VisitHierarchy([&](GameObject& object) {
                if (!object.activeInHierarchy()) return false;
                for (const auto& c : object.components())
                    components.emplace_back(c.get());
                return true;
            });
        }
    };
    for (const auto& scene : engine.loadedScenes())
        collect(*scene);
    collect(engine.persistentScene());
    return components;
}
}  // namespace

void Engine::SetApplicationFocus(bool focused) {
    application_.focused = focused;
    for (const Ref<Component>& ref : ComponentsOfActiveObjects(*this)) {
        if (Component* component = ref.get()) {
            Guarded([component, focused] { component->OnApplicationFocus(focused); });
        }
    }
}

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set before the callbacks, so a callback that calls Shutdown again returns at once.
    shutDown_ = true;
    application_.quitRequested = true;
    // Every quit callback runs before the first object is destroyed, so callbacks can still reach
    // one another's objects.
    for (const Ref<Component>& ref : ComponentsOfActiveObjects(*this)) {
        if (Component* component = ref.get()) {
            Guarded([component] { component->OnApplicationQuit(); });
        }
    }
    for (const auto& scene : scenes_)
        scene->DestroyAllObjects();
    persistentScene_->DestroyAllObjects();
    // After the scenes: their objects may still use assets in their last callbacks.
    assets_->ReleaseEverything();
    frameTasks_.StopEverything();
    pendingDestroys_.clear();
    timedDestroys_.clear();
    pendingStarts_.clear();
    // Comes last to catch preferences written by the quit and destroy callbacks.
    SavePrefsIfChanged();
}

// ---- scenes -------------------------------------------------------------------------------

Scene& Engine::CreateScene(std::string name) {
    for (const auto& scene : scenes_) {
        if (scene->name() == name) {
            throw ArgumentException("A scene named '" + name + "' is already loaded");
        }
    }
    scenes_.push_back(std::make_unique<Scene>(std::move(name)));
    // The list holds pointers, so this reference stays valid when more scenes are added.
    return *scenes_.back();
}

Scene& Engine::ReplaceLoadedScenes(std::string name) {
    // The old scenes stay listed while their objects go, so that lookups made by OnDestroy
    // callbacks still see a consistent engine.
    for (const auto& scene : scenes_)
        scene->DestroyAllObjects();
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>(std::move(name)));
    activeScene_ = scenes_.back().get();
    return *activeScene_;
}

void Engine::UnloadScene(Scene& scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const auto& owned) { return owned.get() == &scene; });
    if (it == scenes_.end()) throw ArgumentException("The scene is not loaded");
    // Keeps at least one scene loaded, so there is one to make active below.
    if (scenes_.size() == 1) throw InvalidOperationException("Cannot unload the last loaded scene");
    scene.DestroyAllObjects();
    // Held until the function returns, so the list no longer contains the scene when its
    // destructor runs.
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (activeScene_ == &scene) activeScene_ = scenes_.front().get();
}

// ---- bookkeeping called by objects -------------------------------------------------------

void Engine::QueueDestroy(Object& object) {
    pendingDestroys_.emplace_back(&object);
}

void Engine::QueueDestroy(Object& object, float delaySeconds) {
    // Due in scaled time: a delay of 2 s takes 4 s at a time scale of 0.5, and does not pass at
    // all at 0.
    timedDestroys_.push_back(
        {Ref<Object>(&object), time_.timeNs + detail::FloatSecondsToNs(delaySeconds)});
}

void Engine::ComponentRunning(Component& component, bool running) {
    detail::HookList* lists[] = {&fixedUpdates_, &updates_, &lateUpdates_};
    // A component that has not started is on no hook list yet. If it stops running before its
    // turn, its queue entry stays and RunStarts skips it.
    if (running && !component.started_) {
        if (!component.startQueued_) {
            component.startQueued_ = true;
            pendingStarts_.emplace_back(&component);
        }
        return;
    }
    for (int hook = 0; hook < detail::kHookCount; ++hook) {
        // Bit n of hooks_ belongs to lists[n], so the array order above must match the bits: a
        // value of 5 (binary 101) means FixedUpdate and LateUpdate.
        if ((component.hooks_ & (1u << hook)) == 0) continue;
        if (running) {
            lists[hook]->Add(component);
        } else {
            lists[hook]->Remove(component);
        }
    }
}

Engine::PumpId Engine::AddFramePump(FramePhase phase, std::function<void()> pump) {
    // Ids count up, so removing the same id a second time finds nothing.
    pumps_.push_back(
        {++lastPumpId_, phase, std::make_shared<const std::function<void()>>(std::move(pump))});
    return lastPumpId_;
}

void Engine::RemoveFramePump(PumpId id) {
    std::erase_if(pumps_, [id](const Pump& pump) { return pump.id == id; });
}

}  // namespace engine
