/*
 * Carries a component through its lifecycle and passes its frame tasks and delayed calls to the
 * current Engine's schedulers. Activate and Deactivate decide from awoken_, running_ and
 * destroying_ which hooks to call, and tell the engine when the component enters or leaves the
 * loop; SetEnabled and DestroyNow go through them. Lifecycle hooks can call back into these
 * methods, so the flags are set before a hook runs and Activate reads them again afterwards.
 */
#include "engine/core/Component.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

using detail::FloatSecondsToNs;
using detail::Guarded;

Component::Component() = default;

Component::~Component() {
    // Normally DestroyNow has taken the component out of the loop already; this covers objects
    // freed without it (children created while their parent was being destroyed).
    if (Engine* engine = Engine::TryCurrent()) {
        if (running_) engine->ComponentRunning(*this, false);
        if (taskCount_ > 0) engine->frameTasks().StopAll(*this);
    }
}

Transform* Component::transform() const {
    return gameObject_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object just the flag changes; Activate reads it once the object becomes
    // active.
    if (!gameObject_->activeInHierarchy()) return;
    if (enabled) {
        Activate();
    } else {
        // Passing false leaves frame tasks running: disabling a component does not stop them,
        // deactivating its object or destroying it does.
        Deactivate(false);
    }
}

void Component::Activate() {
    if (destroying_) return;
    if (!awoken_) {
        // Marked before the call, so an Awake that toggles the component and re-enters Activate is
        // not run twice. Awake also runs on a disabled component, as enabled_ is tested only
        // afterwards.
        awoken_ = true;
        Guarded([this] { Awake(); });
    }
    // Read after Awake because it may have disabled or destroyed the component, deactivated its
    // object, or already set it running through a nested Activate.
    if (!enabled_ || running_ || destroying_ || !gameObject_->activeInHierarchy()) return;
    // Set first, so that OnEnable may disable the component again.
    running_ = true;
    Guarded([this] { OnEnable(); });
    // If OnEnable disabled the component, Deactivate has already cleared running_; reporting it
    // now would put a disabled component into the loop.
    if (running_) Engine::Current().ComponentRunning(*this, true);
}

void Component::Deactivate(bool objectDeactivated) {
    Engine& engine = Engine::Current();
    // Comes before the running_ test because a disabled component can still own tasks.
    if (objectDeactivated && taskCount_ > 0) engine.frameTasks().StopAll(*this);
    if (!running_) return;
    // Cleared before OnDisable, so a nested Deactivate returns early and the hook runs once.
    running_ = false;
    engine.ComponentRunning(*this, false);
    Guarded([this] { OnDisable(); });
}

void Component::DestroyNow() {
    if (destroying_) return;
    if (gameObject_->transform() == this) {
        Debug::LogError("Cannot destroy the transform of '" + gameObject_->name() +
                        "'; destroy the object instead");
        return;
    }
    // Set first, so that a hook cannot start a second destruction, nor have Activate bring the
    // component back.
    destroying_ = true;
    Deactivate(true);
    if (awoken_) Guarded([this] { OnDestroy(); });
    // Last, because the steps above still need the object.
    gameObject_->RemoveComponent(this);
}

FrameTaskHandle Component::StartFrameTask(FrameTask task) {
    if (!task.valid()) return {};
    return StartFrameTask(std::make_unique<FrameTask>(std::move(task)));
}

bool Component::CanStartFrameTask() const {
    if (gameObject_->activeInHierarchy()) return true;
    Debug::LogError("Frame task couldn't be started because the game object '" +
                    gameObject_->name() + "' is inactive!");
    return false;
}

FrameTaskHandle Component::StartFrameTask(std::unique_ptr<IEnumerator> enumerator) {
    // A null enumerator returns before the activity check, so it gives the zero handle without an
    // error in the log.
    if (!enumerator || !CanStartFrameTask()) return {};
    return Engine::Current().frameTasks().Start(*this, std::move(enumerator), {});
}

FrameTaskHandle Component::StartFrameTask(std::string_view name) {
    for (auto& [taskName, factory] : namedTasks_) {
        if (taskName != name) continue;
        // Checked before the factory is called, so no task is built that could not run.
        if (!CanStartFrameTask()) return {};
        FrameTask task = factory();
        if (!task.valid()) return {};
        // The name goes along so that StopFrameTask can find the task by it; tasks started by the
        // other overloads carry an empty one.
        return Engine::Current().frameTasks().Start(
            *this, std::make_unique<FrameTask>(std::move(task)), std::string(name));
    }
    Debug::LogError("Frame task '" + std::string(name) + "' couldn't be started: '" +
                    gameObject_->name() + "' has no task of that name");
    return {};
}

void Component::RegisterFrameTask(std::string name, std::function<FrameTask()> factory) {
    // Registering a name again replaces its factory, which keeps names unique, so a lookup may
    // stop at the first match.
    for (auto& entry : namedTasks_) {
        if (entry.first == name) {
            entry.second = std::move(factory);
            return;
        }
    }
    namedTasks_.emplace_back(std::move(name), std::move(factory));
}

bool Component::IsFrameTaskRunning(FrameTaskHandle handle) const {
    return Engine::Current().frameTasks().IsRunning(handle);
}

void Component::StopFrameTask(FrameTaskHandle handle) {
    Engine::Current().frameTasks().Stop(handle);
}

void Component::StopFrameTask(std::string_view name) {
    Engine::Current().frameTasks().StopNamed(*this, name);
}

void Component::StopAllFrameTasks() {
    if (taskCount_ > 0) Engine::Current().frameTasks().StopAll(*this);
}

void Component::Invoke(std::string name, float delaySeconds, std::function<void()> call) {
    Engine& engine = Engine::Current();
    // A negative delay counts as 0, and so does NaN, because std::max returns its first argument
    // when the comparison fails. The due time is absolute: called at 2 s with a delay of 0.5, it
    // is 2.5 s.
    const std::int64_t delay = FloatSecondsToNs(std::max(0.0f, delaySeconds));
    engine.delayedCalls().Add(*this, std::move(name), engine.time().timeNs + delay, 0,
                              std::move(call));
}

void Component::InvokeRepeating(std::string name, float delaySeconds, float periodSeconds,
                                std::function<void()> call) {
    // Written as a negation so that NaN is refused along with zero and negative periods.
    if (!(periodSeconds > 0)) {
        throw ArgumentException("InvokeRepeating needs a period above zero, got " +
                                std::to_string(periodSeconds));
    }
    Engine& engine = Engine::Current();
    const std::int64_t delay = FloatSecondsToNs(std::max(0.0f, delaySeconds));
    // The period is kept to at least 1 ns, because one too short for the conversion could become
    // 0, the value Invoke passes for a call that does not repeat.
    engine.delayedCalls().Add(*this, std::move(name), engine.time().timeNs + delay,
                              std::max<std::int64_t>(1, FloatSecondsToNs(periodSeconds)),
                              std::move(call));
}

void Component::CancelInvoke() {
    // The flag true covers every call of this component; the overload taking a name passes false
    // to narrow it to that name. IsInvoking follows the same pattern.
    Engine::Current().delayedCalls().Cancel(*this, {}, true);
}

void Component::CancelInvoke(std::string_view name) {
    Engine::Current().delayedCalls().Cancel(*this, name, false);
}

bool Component::IsInvoking() const {
    return Engine::Current().delayedCalls().IsPending(*this, {}, true);
}

bool Component::IsInvoking(std::string_view name) const {
    return Engine::Current().delayedCalls().IsPending(*this, name, false);
}

}  // namespace engine
