#pragma once

// Component types by name: object templates name their components ("Image", "UIInitLoading"),
// and cloning needs to make a component of the same type as another one.
//
// Every component made with GameObject::AddComponent<T> knows its ComponentType (so any such
// component can be cloned). Templates can only name types that were registered with
// ComponentTypes::Register<T>(), which each subsystem does for the components its content uses
// (include engine/GameObject.h, which defines the factories, where Register is called).

#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class GameObject;

struct ComponentType {
    std::type_index type;
    // The class name without namespaces ("UIInitLoading"), unless registered under another.
    std::string name;
    // Adds a component of this type to `object` (with its Awake/OnEnable when the object is
    // active), or null when the type has no default constructor.
    Component* (*create)(GameObject& object) = nullptr;
    // The first component of exactly this type or a derived one on `object`, or null.
    Component* (*find)(const GameObject& object) = nullptr;
};

namespace detail {
// The demangled class name without namespaces.
std::string ShortComponentName(const std::type_info& type);
const ComponentType& InternComponentType(std::type_index type, Component* (*create)(GameObject&),
                                         Component* (*find)(const GameObject&));

template <class T>
Component* CreateComponentOf(GameObject& object);
template <class T>
Component* FindComponentOf(const GameObject& object);
}  // namespace detail

// The ComponentType of T, made on first use; the same object for the life of the process.
template <class T>
const ComponentType& ComponentTypeOf() {
    static_assert(std::is_base_of_v<Component, T>);
    static const ComponentType& type = detail::InternComponentType(
        std::type_index(typeid(T)),
        std::is_default_constructible_v<T> ? &detail::CreateComponentOf<T> : nullptr,
        &detail::FindComponentOf<T>);
    return type;
}

class ComponentTypes {
public:
    // Makes T known to templates under `name` (default: the class name without namespaces).
    // Registering the same type under the same name again does nothing; a name that another
    // type holds already throws DuplicateKeyException.
    template <class T>
    static void Register(std::string_view name = {}) {
        RegisterType(ComponentTypeOf<T>(), name);
    }
    // The registered type of that name (exact, case-sensitive), or null. "Transform" and
    // "RectTransform" are not here: templates describe transforms apart from components.
    static const ComponentType* Find(std::string_view name);
    // The name templates use for `type`: its registered name, or its class name.
    static std::string NameOf(const ComponentType& type);
    static std::vector<std::string> RegisteredNames();

private:
    static void RegisterType(const ComponentType& type, std::string_view name);
};

}  // namespace engine
