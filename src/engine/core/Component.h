#pragma once

// Components: behaviour attached to a scene object, called by the frame loop.
//
// Lifecycle, in this order (the frame loop's contract):
//   Awake        once, when the component is created on an object that is active in the
//                hierarchy, or at the object's first activation;
//   OnEnable     each time it becomes enabled while its object is active in the hierarchy;
//   Start        once, in the first frame in which it is enabled, before its first Update;
//   FixedUpdate / Update / LateUpdate   every fixed tick / frame while enabled and active;
//   OnDisable    each time it stops being enabled-and-active (also before OnDestroy);
//   OnDestroy    once, when destroyed, if Awake ran.
// Per-frame hooks cost nothing for types that do not override them: declare overrides as
// public members so that the engine sees them when the component is added.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class FieldVisitor;
struct ComponentType;

namespace detail {
class HookList;

enum Hook : std::uint8_t { kFixedUpdate = 0, kUpdate = 1, kLateUpdate = 2, kHookCount = 3 };
using HookMask = std::uint8_t;
// Not a per-frame hook: marks types that override Start, so that others skip the start queue.
constexpr HookMask kHasStart = 1u << 3;
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}

    // Lists the component's authored fields, once: template loading, cloning and script access
    // all read this list (see engine/Reflect.h). An override calls its base class's Reflect
    // first and then `visitor.Field("name", member)` for each field, in declaration order.
    virtual void Reflect(FieldVisitor& /*visitor*/) {}
    // The type this component was created as (its name and factory), or null for transforms.
    const ComponentType* componentType() const { return type_; }

    // Frame tasks run on this component: they stop when it is destroyed or its object is
    // deactivated. Starting one on an inactive object logs an error and returns the zero handle.
    FrameTaskHandle StartFrameTask(FrameTask task);
    FrameTaskHandle StartFrameTask(std::unique_ptr<IEnumerator> enumerator);
    // Starts the task registered under `name`; logs an error and returns the zero handle for
    // an unknown name.
    FrameTaskHandle StartFrameTask(std::string_view name);
    void RegisterFrameTask(std::string name, std::function<FrameTask()> factory);
    bool IsFrameTaskRunning(FrameTaskHandle handle) const;
    void StopFrameTask(FrameTaskHandle handle);
    // Stops every task started by name `name`.
    void StopFrameTask(std::string_view name);
    void StopAllFrameTasks();

    // Delayed calls in scaled time. They are dropped when the component is destroyed.
    void Invoke(std::string name, float delaySeconds, std::function<void()> call);
    // Throws ArgumentException when `periodSeconds` is not positive.
    void InvokeRepeating(std::string name, float delaySeconds, float periodSeconds,
                         std::function<void()> call);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

protected:
    Component();
    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Engine;
    friend class detail::HookList;
    friend class FrameTaskScheduler;

    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    // Called by GameObject when the component's enabled-and-active state may have changed.
    void Activate();
    void Deactivate(bool objectDeactivated);
    // False, with the error logged, when the object is inactive and so cannot run tasks.
    bool CanStartFrameTask() const;

    GameObject* gameObject_ = nullptr;
    const ComponentType* type_ = nullptr;
    detail::HookMask hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool running_ = false;  // enabled-and-active as far as the loop knows
    bool startQueued_ = false;
    bool destroying_ = false;
    std::uint32_t hookSlots_[detail::kHookCount] = {kNoSlot, kNoSlot, kNoSlot};
    std::uint32_t taskCount_ = 0;
    std::vector<std::pair<std::string, std::function<FrameTask()>>> namedTasks_;
};

namespace detail {
// Which per-frame hooks T overrides, seen from the type of `&T::Hook`.
template <class T>
constexpr HookMask HooksOf() {
    HookMask mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        mask |= 1u << kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        mask |= 1u << kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        mask |= 1u << kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) mask |= kHasStart;
    return mask;
}
}  // namespace detail

}  // namespace engine
