#pragma once

// Scene objects: a name, an active flag, a transform, components and children.
// A scene owns its root objects; an object owns its children and its components.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;
class Transform;
class RectTransform;

class GameObject final : public Object {
public:
    ~GameObject() override;

    // Creates an active root object with a Transform in the active scene.
    static GameObject* Create(std::string name = "New Game Object");
    // The same with a RectTransform, for UI objects.
    static GameObject* CreateUI(std::string name = "New Game Object");

    // The first active object with this name, in scene order, depth first. A name with '/'
    // is a path from a root object ("Canvas/Panel/Button"). Objects queued for destruction
    // are not found.
    static GameObject* Find(std::string_view name);
    // The same by name only, inactive objects included (objects queued for destruction and
    // templates are not found).
    static GameObject* FindIncludingInactive(std::string_view name);
    // The first component of type T on an active object, in scene order, depth first.
    template <class T>
    static T* FindObjectOfType();
    // Moves a root object into the persistent scene, which survives scene changes. Logs a
    // warning and does nothing for an object that is not a root.
    static void DontDestroyOnLoad(GameObject* object);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs Awake/OnEnable through the newly active part of the hierarchy, parents
    // before children; deactivation runs OnDisable likewise and stops their frame tasks.
    void SetActive(bool active);

    // Adds a component; on an object active in the hierarchy its Awake and OnEnable run
    // before this returns. Adding a RectTransform replaces the plain Transform.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Visits this object and its descendants depth first, parents first. Return false from
    // `visit` to skip an object's children.
    void VisitHierarchy(const std::function<bool(GameObject&)>& visit);

    // For the engine's template reader and Instantiate, not for shell code: creates an object
    // directly in `scene` (as a child of `parent` when given, which must lie in that scene),
    // with its own active flag as given. No callbacks run unless the object is active in the
    // hierarchy, which objects of a template-holding scene never are.
    static GameObject* CreateInScene(Scene& scene, GameObject* parent, std::string name,
                                     bool rectTransform, bool active);

protected:
    void DestroyNow() override;

private:
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class Engine;

    GameObject(std::string name, bool rectTransform, Scene* scene);
    static GameObject* CreateIn(Scene* scene, std::string name, bool rectTransform);

    Component* AddComponentInternal(std::unique_ptr<Component> component, detail::HookMask hooks);
    RectTransform* ReplaceTransformWithRect();
    void RemoveComponent(Component* component);
    std::unique_ptr<GameObject> Detach();
    void SetSceneRecursive(Scene* scene);
    void RefreshActiveInHierarchy(bool parentActive);
    // The first object, in scene order and depth first, that `match` accepts; objects queued
    // for destruction are skipped, and so are inactive ones unless `includeInactive`.
    static GameObject* FindFirst(const std::function<bool(GameObject&)>& match,
                                 bool includeInactive = false);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes component types");
    if constexpr (std::is_same_v<T, RectTransform>) {
        static_assert(sizeof...(Args) == 0);
        return ReplaceTransformWithRect();
    } else {
        static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        static_cast<Component*>(raw)->type_ = &ComponentTypeOf<T>();
        AddComponentInternal(std::move(component), detail::HooksOf<T>());
        return raw;
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    const_cast<GameObject*>(this)->VisitHierarchy([&](GameObject& object) {
        if (found || (!includeInactive && !object.activeInHierarchy())) return false;
        found = object.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    const_cast<GameObject*>(this)->VisitHierarchy([&](GameObject& object) {
        if (!includeInactive && !object.activeInHierarchy()) return false;
        for (T* component : object.GetComponents<T>())
            found.push_back(component);
        return true;
    });
    return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* object = this; object; object = object->parent_) {
        if (T* component = object->GetComponent<T>()) return component;
    }
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType() {
    T* found = nullptr;
    FindFirst([&](GameObject& object) {
        for (const auto& component : object.components_) {
            auto* typed = dynamic_cast<T*>(component.get());
            if (typed && !typed->IsPendingDestroy()) {
                found = typed;
                return true;
            }
        }
        return false;
    });
    return found;
}

namespace detail {
template <class T>
Component* CreateComponentOf(GameObject& object) {
    if constexpr (std::is_default_constructible_v<T>) {
        return object.AddComponent<T>();
    } else {
        return nullptr;
    }
}
template <class T>
Component* FindComponentOf(const GameObject& object) {
    return object.GetComponent<T>();
}
}  // namespace detail

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
