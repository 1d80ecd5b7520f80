#pragma once

// Object templates: trees of scene objects written as JSON, and Instantiate, which clones a
// template or a live object.
//
// A template is one object (docs/bundle-format.md has the whole format):
//
//     {"name": "Panel", "active": true,
//      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//      "components": [{"type": "Slider", "enabled": true, "fields": {"value": 0.5,
//                      "handle": {"object": "Handle", "component": "Image"},
//                      "sprite": {"bundle": "common", "asset": "bar"}}}],
//      "children": [{"name": "Handle"}]}
//
// A reference names an object by its path of names below the template's root ("" is the root,
// "A/B" a grandchild; among siblings of one name the first), optionally with a component type,
// or an asset by bundle and name (without "bundle": the template's own bundle). A template
// read from a bundle becomes an object tree in a scene that holds templates: never active,
// never found by lookups, its components never awoken; Instantiate makes live copies.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Transform;

// Looks up the assets that template references name. `bundle` is empty for the template's own
// bundle. Returns null when there is no such asset of an accepted type.
using AssetLookup = std::function<Object*(std::string_view bundle, std::string_view asset,
                                          const std::function<bool(const Object*)>& accepts)>;

// The deepest tree a template may describe.
constexpr int kMaxTemplateDepth = 64;

// Reads a template into `holder` (a scene that holds templates) and returns its root, named
// `rootName` unless the template names it. Throws FormatException naming `source` and what is
// wrong: broken JSON, a member of the wrong kind, an unknown component type, a field value of
// the wrong kind, a reference to an object or asset that does not exist (nothing of the tree
// is left in `holder` then). Field names that no field of the component has are logged as
// warnings.
GameObject* ReadObjectTemplate(std::string_view json, Scene& holder, std::string_view source,
                               const AssetLookup& assets, std::string rootName = {});

// A scene file: {"name": "Lobby", "roots": [object, ...]}. Paths in its references start with
// a root's name ("Canvas/Panel").
struct SceneTemplate {
    std::string name;
    std::vector<GameObject*> roots;
};
// Reads a scene file into `holder`; errors as for ReadObjectTemplate. The name defaults to
// `defaultName`.
SceneTemplate ReadSceneTemplate(std::string_view json, Scene& holder, std::string_view source,
                                const AssetLookup& assets, std::string defaultName);

// Clones `original` with everything below it: objects, transforms, components (of types made
// through AddComponent) and their fields. References that point into the cloned tree point to
// the copies; other references are kept. The clone's root is named original's name +
// "(Clone)" and placed under `parent` (null: a root of the active scene, at the original's
// world position, rotation and scale); with `worldPositionStays` it keeps the original's world
// placement under `parent`, otherwise its local values. Every field is in place before the
// clone's components get Awake and OnEnable (parents first), which happens before this returns
// when the clone is active. Throws ArgumentException for a null original.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
// Clones the component's object and returns the copy's counterpart of `original`.
Component* InstantiateComponent(Component* original, Transform* parent = nullptr,
                                bool worldPositionStays = false);
// A copy of `prototype` under `parent` when there is one; otherwise a new object named `name`
// under `parent` with a fresh T (how a manager makes its per-item workers from an authored
// template that may be absent).
template <class T>
T* InstantiateOrCreate(T* prototype, Transform* parent, std::string name);

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(T* original, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
    return static_cast<T*>(InstantiateComponent(original, parent, worldPositionStays));
}

namespace detail {
// Clones trees into `scene` as roots that keep their names and placement, with one map for
// references between them (scene loading). Returns the clones, in order.
std::vector<GameObject*> CloneRootsInto(const std::vector<GameObject*>& originals, Scene& scene);
}  // namespace detail

template <class T>
T* InstantiateOrCreate(T* prototype, Transform* parent, std::string name) {
    if (prototype) return Instantiate(prototype, parent);
    GameObject* object = GameObject::Create(std::move(name));
    object->transform()->SetParent(parent);
    return object->AddComponent<T>();
}

}  // namespace engine
