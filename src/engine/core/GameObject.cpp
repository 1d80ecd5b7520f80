/*
 * Creates, activates, searches and tears down the tree of scene objects. Each object is held by
 * its parent's children_ or, for a root, by its scene's roots_, and the links back up are plain
 * pointers, so moving or destroying an object starts with Detach. Activation and destruction both
 * work in two phases: they first set flags on the whole affected subtree and only then run
 * component callbacks, which may themselves change the tree. The searches and the recursive
 * updates all go through VisitHierarchy.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Guarded.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Strings.h"
#include "engine/core/Transform.h"

namespace engine {

using detail::Guarded;

GameObject::GameObject(std::string name, bool rectTransform, Scene* scene)
    : Object(std::move(name)), scene_(scene) {
    std::unique_ptr<Transform> transform;
    if (rectTransform) {
        transform = std::make_unique<RectTransform>();
    } else {
        transform.reset(new Transform());
    }
    transform->gameObject_ = this;
    transform->SetName(this->name());
    // transform_ is a non-owning shortcut to the first entry of components_;
    // ReplaceTransformWithRect relies on the transform being at the front.
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children go before components, so that no child outlives the transform it hangs from.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name) {
    return CreateIn(Engine::Current().activeScene(), std::move(name), false);
}

GameObject* GameObject::CreateUI(std::string name) {
    return CreateIn(Engine::Current().activeScene(), std::move(name), true);
}

GameObject* GameObject::CreateIn(Scene* scene, std::string name, bool rectTransform) {
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), rectTransform, scene));
    GameObject* raw = object.get();
    scene->roots_.push_back(std::move(object));
    // The active flags are true by default, so the transform is activated without a check, once
    // the object is already among the scene's roots.
    raw->transform_->Activate();
    return raw;
}

GameObject* GameObject::CreateInScene(Scene& scene, GameObject* parent, std::string name,
                                      bool rectTransform, bool active) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), rectTransform, &scene));
    GameObject* raw = object.get();
    raw->activeSelf_ = active;
    // With active set under an inactive parent, activeSelf_ is true but activeInHierarchy_ is
    // false, and the object waits for the parent. Only a root asks the scene about templates; a
    // child inherits the answer through its parent's flag.
    raw->activeInHierarchy_ =
        active && (parent ? parent->activeInHierarchy_ : !scene.holdsTemplates());
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        scene.roots_.push_back(std::move(object));
    }
    if (raw->activeInHierarchy_) raw->transform_->Activate();
    return raw;
}

Component* GameObject::AddComponentInternal(std::unique_ptr<Component> component,
                                            detail::HookMask hooks) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    // Only the low kHookCount bits are stored; a count of 3 would give the mask 0b111. The start
    // bit is read from the unmasked argument on the next line, and a type without it counts as
    // already started.
    raw->hooks_ = hooks & ((1u << detail::kHookCount) - 1);
    raw->started_ = (hooks & detail::kHasStart) == 0;
    raw->SetName(name());
    components_.push_back(std::move(component));
    // On an inactive object the component stays unawoken until RefreshActiveInHierarchy reaches
    // it. On an object being destroyed it is stored but not activated.
    if (activeInHierarchy_ && !destroying_) raw->Activate();
    return raw;
}

RectTransform* GameObject::ReplaceTransformWithRect() {
    if (auto* existing = dynamic_cast<RectTransform*>(transform_)) return existing;
    auto rect = std::make_unique<RectTransform>();
    RectTransform* raw = rect.get();
    Transform* old = transform_;
    raw->gameObject_ = this;
    raw->SetName(name());
    // The awoken state is carried over and Activate is not called, so the swap does not wake the
    // transform a second time.
    raw->awoken_ = old->awoken_;
    raw->started_ = true;
    raw->localRotation_ = old->localRotation_;
    raw->localScale_ = old->localScale_;
    // Copied out because the old transform dies with the assignment to components_.front(), while
    // SetLocalPosition may run only after the new one is in place.
    const Vector3 localPosition = old->localPosition_;
    transform_ = raw;
    components_.front() = std::move(rect);  // the old transform is gone from here on
    raw->SetLocalPosition(localPosition);
    // The children's transforms were set up against the old parent transform. Rect children are
    // told of the change first, then every direct child is invalidated.
    for (auto& child : children_) {
        if (auto* childRect = dynamic_cast<RectTransform*>(child->transform_)) {
            static_cast<Transform*>(childRect)->OnParentChanged(false);
        }
        child->transform_->Invalidate();
    }
    return raw;
}

// Erasing destroys the component at once and runs no callbacks from here. A pointer this object
// does not own is ignored.
void GameObject::RemoveComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [component](const auto& owned) { return owned.get() == component; });
    if (it != components_.end()) components_.erase(it);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) return;
    activeSelf_ = active;
    // A root counts as having an active parent. Under an inactive parent only activeSelf_ changes:
    // the refresh computes false, finds activeInHierarchy_ already false and returns.
    RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    // Templates are never live: their components wait, unawoken, to be cloned.
    const bool active = parentActive && activeSelf_ && !scene_->holdsTemplates();
    if (active == activeInHierarchy_) return;
    // Flip the whole affected part of the tree first, so every callback sees the final state;
    // then run the callbacks over a snapshot, skipping whatever a callback destroyed or flipped.
    std::vector<Ref<GameObject>> changed;
    VisitHierarchy([&](GameObject& object) {
        // This object is exempt because its own activeSelf_ may just have become false. A
        // descendant that is switched off was inactive before and stays so, so its subtree is
        // skipped: turning off P with children A (on) and B (off) changes P and A only.
        if (&object != this && !object.activeSelf_) return false;
        object.activeInHierarchy_ = active;
        changed.emplace_back(&object);
        return true;
    });
    std::vector<Ref<Component>> components;
    for (const Ref<GameObject>& ref : changed) {
        GameObject* object = ref.get();
        if (!object || object->destroying_ || object->activeInHierarchy_ != active) continue;
        // Taken afresh for each object, so components added by earlier callbacks are included.
        components.clear();
        for (const auto& owned : object->components_)
            components.emplace_back(owned.get());
        for (const Ref<Component>& componentRef : components) {
            Component* component = componentRef.get();
            // Checked again for each component, since the previous callback may have destroyed
            // this one or flipped the object back; in the latter case the nested call has already
            // handled its components.
            if (!component || object->activeInHierarchy_ != active) continue;
            if (active) {
                component->Activate();
            } else {
                component->Deactivate(true);
            }
        }
    }
}

void GameObject::VisitHierarchy(const std::function<bool(GameObject&)>& visit) {
    // Returning false prunes only this object's children. Siblings are still visited, so a visitor
    // that wants to stop altogether has to keep returning false.
    if (!visit(*this)) return;
    // By index: a visit may add children.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->VisitHierarchy(visit);
}

void GameObject::DestroyNow() {
    if (destroying_) return;
    std::vector<GameObject*> doomed;
    VisitHierarchy([&](GameObject& object) {
        if (object.destroying_) return false;
        // Everything is marked before the first callback runs, so SetActive and a nested
        // DestroyNow on any of these objects return at once. A subtree already marked is left to
        // the call that marked it.
        object.destroying_ = true;
        for (const auto& component : object.components_)
            component->destroying_ = true;
        doomed.push_back(&object);
        return true;
    });
    // Parents before children, as deactivation goes; the objects stay whole until the end.
    for (GameObject* object : doomed) {
        // By index, because a callback may add components and reallocate the vector.
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            object->components_[i]->Deactivate(true);
        }
    }
    for (GameObject* object : doomed) {
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            Component* component = object->components_[i].get();
            // OnDestroy runs only for components that were awoken, and only after the whole
            // subtree has been deactivated. Guarded keeps one exception from cutting the teardown
            // short.
            if (component->awoken_) Guarded([component] { component->OnDestroy(); });
        }
    }
    // Releasing this one pointer frees the whole subtree through children_, so the pointers in
    // doomed are valid until here.
    std::unique_ptr<GameObject> self = Detach();
    self.reset();
}

// Takes ownership out of the parent or scene list; the object must be in that list, as the search
// result is used directly. scene_ is left unchanged for the caller to update.
std::unique_ptr<GameObject> GameObject::Detach() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& owned) { return owned.get() == this; });
    // Moved out before the erase, which would otherwise destroy the object.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    VisitHierarchy([scene](GameObject& object) {
        object.scene_ = scene;
        return true;
    });
}

GameObject* GameObject::FindFirst(const std::function<bool(GameObject&)>& match,
                                  bool includeInactive) {
    Engine& engine = Engine::Current();
    GameObject* found = nullptr;
    auto search = [&](Scene& scene) {
        for (std::size_t i = 0; i < scene.roots_.size() && !found; ++i) {
            scene.roots_[i]->VisitHierarchy([&](GameObject& object) {
                if (found || object.IsPendingDestroy()) return false;
                // Skipping the children too is right, since nothing below an inactive object is
                // active in the hierarchy.
                if (!includeInactive && !object.activeInHierarchy_) return false;
                if (match(object)) found = &object;
                return found == nullptr;
            });
        }
    };
    // Loaded scenes are searched in order and the persistent scene last, so a match in a loaded
    // scene wins.
    for (const auto& scene : engine.loadedScenes()) {
        search(*scene);
        if (found) return found;
    }
    search(engine.persistentScene());
    return found;
}

namespace {
// Walks "a/b/c" down from `object` through active children only.
GameObject* FindActivePath(GameObject& object, std::string_view path) {
    // The first matching child is taken at each level with no going back: if two children are
    // named "Panel" and only the second holds "Button", "Panel/Button" is not found. An empty path
    // yields the object itself.
    GameObject* current = &object;
    while (!path.empty()) {
        const std::string_view segment = strings::TakeSegment(path);
        GameObject* next = nullptr;
        for (const auto& child : current->children()) {
            if (child->activeInHierarchy() && !child->IsPendingDestroy() &&
                child->name() == segment) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    if (name.find('/') == std::string_view::npos) {
        return FindFirst([name](GameObject& object) { return object.name() == name; });
    }
    // "/Canvas/Panel" and "Canvas/Panel" are the same path: the root name is "Canvas" and "Panel"
    // is left to walk.
    if (name.front() == '/') name.remove_prefix(1);
    const std::string_view rootName = strings::TakeSegment(name);  // `name` keeps the rest
    GameObject* result = nullptr;
    FindFirst([&](GameObject& object) {
        if (object.parent_ || object.name() != rootName) return false;
        result = FindActivePath(object, name);
        // Returning false when the path fails lets the search try another root of the same name.
        // FindFirst itself would return the root, so the end of the path is kept in result.
        return result != nullptr;
    });
    return result;
}

GameObject* GameObject::FindIncludingInactive(std::string_view name) {
    return FindFirst([name](GameObject& object) { return object.name() == name; }, true);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroying_) return;
    if (object->parent_) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: '" + object->name() +
                          "'");
        return;
    }
    Scene& persistent = Engine::Current().persistentScene();
    if (object->scene_ == &persistent) return;
    // Detach looks the object up through scene_, so it has to run before SetSceneRecursive changes
    // that pointer.
    std::unique_ptr<GameObject> owned = object->Detach();
    persistent.roots_.push_back(std::move(owned));
    object->SetSceneRecursive(&persistent);
}

}  // namespace engine
