#pragma once

// Class registration: what scripts see of the shell's classes, described once and installed
// into every runtime under the root table `Shell`, by namespace ("Shell.Engine.GameObject").
//
//     BRIVOK_LUA_BINDINGS(Timers) {
//         registry.Class<Brivok::LuaTimer>("Brivok", "LuaTimer")
//             .Static<&Brivok::LuaTimer::Add>("Add", {"delay", "cycle", "handler"})
//             .Static<&Brivok::LuaTimer::Delete>("Delete", {"sn"});
//     }
//
// Functions are bound at compile time (template arguments), so a call converts its arguments
// and dispatches without lookups or allocation. Several functions under one name are
// overloads, tried in registration order: the first whose parameters accept the arguments'
// Lua types (and count) runs. Inheritance: Class<Derived, Base> makes every member of Base
// a member of Derived; the base must be registered too (in any binding set).
//
// What crosses how:
//   engine objects (derived from engine::Object): userdata holding a Ref, one per object (the
//     same object is the same Lua value each time it crosses, so it works as a table key).
//     Every engine object has IsNull(); any other member of a destroyed object raises a Lua
//     error.
//   plain classes: userdata holding a std::shared_ptr. Closing one (a <close> variable, or
//     its __close) lets go of it; using it afterwards raises a Lua error.
//   value types (ValueType): userdata holding a copy.
//   enumerations: tables of integers.
//
// The registry prints itself: a Markdown reference of classes, members and callback shapes,
// and annotations for the Lua language server.

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "lua/LuaStack.h"

namespace lua {

struct Overload {
    lua_CFunction call = nullptr;
    bool (*match)(lua_State*) = nullptr;  // null: accepts anything (a lone overload)
    LuaType signature;                    // Kind::Function
    std::vector<std::string> parameterNames;
    // Leading parameters of the signature that scripts do not pass in the parentheses (the
    // object, for a method bound to a function that takes it first).
    std::uint8_t hidden = 0;
    // Member functions: the same call for an object whose class is known from its metatable,
    // which the closure holds as upvalue 1 (and, for a method inherited from a base, the
    // class's link as upvalue 2). They fall back to `call` for anything else.
    lua_CFunction fastCall = nullptr;
    lua_CFunction fastCallInherited = nullptr;
};

enum class MemberKind : std::uint8_t {
    Method,          // obj:Name(...)
    Static,          // Class.Name(...)
    Property,        // obj.name
    StaticProperty,  // Class.name
    Constructor,     // Class(...)
    Operator,        // a metamethod: __add, __eq, __tostring, ...
};

struct Member {
    std::string name;
    MemberKind kind = MemberKind::Method;
    std::vector<Overload> overloads;  // methods, statics, constructors, operators
    // Properties: the getter reads the object at 1; the setter the object at 1 and the value
    // at 3 (as __newindex passes them). `data`, when set, is handed to both as upvalue 1 (for
    // properties made at run time from a field list rather than from a member pointer).
    lua_CFunction getter = nullptr;
    lua_CFunction setter = nullptr;
    const void* data = nullptr;
    LuaType type;
    // Properties of data members and member functions: the getter and setter for an object
    // already checked, as the class the member was registered on (`owner`).
    int (*getOn)(lua_State*, void* self) = nullptr;
    int (*setOn)(lua_State*, void* self) = nullptr;
    TypeId owner = nullptr;
};

enum class Storage : std::uint8_t { Engine, Shared, Value };

struct ClassDesc : ClassLink {
    const std::type_info* cpp = nullptr;
    std::string ns;        // "Engine", "Brivok.Sub"
    std::string name;      // "GameObject"
    std::string fullName;  // "Shell.Engine.GameObject"
    TypeId baseType = nullptr;
    Storage storage = Storage::Shared;
    std::vector<Member> members;
    // Set when the class can be waited on in a frame task (it has IsDone()).
    bool (*isDone)(void* object) = nullptr;
    // Component classes: lookup on a scene object, and adding one (when constructible).
    engine::Component* (*getComponent)(engine::GameObject*) = nullptr;
    engine::Component* (*addComponent)(engine::GameObject*) = nullptr;
    // Members found on the object when nothing registered has the name (a component's
    // authored fields, from its Reflect list). Inherited by derived classes.
    lua_CFunction fallbackGetter = nullptr;
    lua_CFunction fallbackSetter = nullptr;

    const Member* Find(std::string_view member) const;
};

struct EnumDesc {
    TypeId type = nullptr;
    std::string ns, name, fullName;
    std::vector<std::pair<std::string, lua_Integer>> values;
};

// A native module (require("name")) as the reference describes it.
struct ModuleDoc {
    struct Entry {
        std::string name;
        std::string signature;    // the reference's "(value, options?): string"; empty for a value
        std::string type;         // a value's type for the annotations
        std::string parameters;   // the stub's "(value, options)"
        std::string annotations;  // the stub's ---@param / ---@return lines
        std::string description;
    };
    std::string name;
    std::string description;
    std::vector<Entry> entries;
};

// A class given to a script function by its class table (Shell.Engine.Transform) or its name
// ("Transform", "Engine.Transform" or "Shell.Engine.Transform").
struct ClassRef {
    const ClassDesc* desc = nullptr;
};
template <>
struct IsSpecial<ClassRef> : std::true_type {};

class Registry;
template <class T>
class ClassBuilder;

namespace detail {

// Every class link that conversions meet belongs to a registered class.
inline const ClassDesc* DescOf(const ClassLink* link) {
    return static_cast<const ClassDesc*>(link);
}

template <class F>
struct FieldTraits;
template <class M, class C>
struct FieldTraits<M C::*> {
    using Member = M;
    using Class = C;
};

// Calls F with the arguments from `First` on. A member function is called on the object at 1,
// taken as `Owner` (the class it was registered on, which may derive from F's own class).
template <auto F, int First, class Owner>
int Invoke(lua_State* state) {
    using Tr = FnTraits<decltype(F)>;
    using R = typename Tr::Result;
    return Boundary(state, [](lua_State* L) -> int {
        if constexpr (std::is_void_v<typename Tr::Self>) {
            return CallWithArgs<R>(L, First, F, typename Tr::Args{});
        } else {
            using Self = typename Tr::Self;
            Self& self = StackOf<Owner&>::Check(L, 1);
            return CallWithArgs<R>(
                L, First,
                [&self](auto&&... a) -> decltype(auto) {
                    return (self.*F)(std::forward<decltype(a)>(a)...);
                },
                typename Tr::Args{});
        }
    });
}

// A method closure made for one class: upvalue 1 is that class's metatable, and for a method
// `Inherited` from a base, upvalue 2 the class's link. An object with that metatable is used
// without further checks (as a hand-written binding's check would); anything else is checked
// as Invoke does.
template <auto F, int First, class Owner, bool Inherited>
int FastInvoke(lua_State* state) {
    using Tr = FnTraits<decltype(F)>;
    using R = typename Tr::Result;
    return Boundary(state, [](lua_State* L) -> int {
        void* known = Inherited ? SelfOfInherited(L, TypeIdOf<Owner>()) : SelfOfClass(L);
        typename Tr::Self& self =
            known ? *static_cast<Owner*>(known) : StackOf<Owner&>::Check(L, 1);
        return CallWithArgs<R>(
            L, First,
            [&self](auto&&... a) -> decltype(auto) {
                return (self.*F)(std::forward<decltype(a)>(a)...);
            },
            typename Tr::Args{});
    });
}

template <auto F, int First, class Owner>
bool Matches(lua_State* L) {
    using Tr = FnTraits<decltype(F)>;
    if constexpr (!std::is_void_v<typename Tr::Self>) {
        if (!StackOf<Owner&>::Is(L, 1)) return false;
    }
    return MatchArgs(L, First, typename Tr::Args{});
}

template <auto F>
LuaType SignatureOf() {
    using Tr = FnTraits<decltype(F)>;
    return DescribeFunction<typename Tr::Result>(typename Tr::Args{});
}

// Property getter: a data member, a const member function, or a function of the object.
template <auto G, class Owner>
int Get(lua_State* state) {
    return Boundary(state, [](lua_State* L) -> int {
        if constexpr (std::is_member_object_pointer_v<decltype(G)>) {
            using M = typename FieldTraits<decltype(G)>::Member;
            using C = typename FieldTraits<decltype(G)>::Class;
            C& self = StackOf<Owner&>::Check(L, 1);
            return PushResult<const M&>(L, self.*G);
        } else {
            using Tr = FnTraits<decltype(G)>;
            if constexpr (std::is_void_v<typename Tr::Self>) {
                return CallWithArgs<typename Tr::Result>(L, 1, G, typename Tr::Args{});
            } else {
                using Self = typename Tr::Self;
                Self& self = StackOf<Owner&>::Check(L, 1);
                return PushResult<typename Tr::Result>(L, (self.*G)());
            }
        }
    });
}

// The getter for an object already checked. A number, boolean or enumeration field is
// pushed without a boundary: nothing there throws.
template <auto G, class Owner>
int GetOn(lua_State* state, void* object) {
    Owner& owner = *static_cast<Owner*>(object);
    if constexpr (std::is_member_object_pointer_v<decltype(G)>) {
        using M = typename FieldTraits<decltype(G)>::Member;
        using C = typename FieldTraits<decltype(G)>::Class;
        C& self = owner;
        if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M>) {
            return PushResult<const M&>(state, self.*G);
        } else {
            return Boundary(
                state, [&self](lua_State* L) -> int { return PushResult<const M&>(L, self.*G); });
        }
    } else {
        using Tr = FnTraits<decltype(G)>;
        typename Tr::Self& self = owner;
        return Boundary(state, [&self](lua_State* L) -> int {
            return PushResult<typename Tr::Result>(L, (self.*G)());
        });
    }
}

template <class F>
struct SetterValue;
template <class C, class V>
struct SetterValue<void (C::*)(V)> {
    using type = V;
};
template <class C, class V>
struct SetterValue<void (C::*)(V) noexcept> {
    using type = V;
};
template <class S, class V>
struct SetterValue<void (*)(S, V)> {
    using type = V;
    using self = S;
};
template <class V>
struct SetterValue<void (*)(V)> {
    using type = V;
};

// Property setter: the value is at 3.
template <auto S, class Owner>
int Set(lua_State* state) {
    return Boundary(state, [](lua_State* L) -> int {
        if constexpr (std::is_member_object_pointer_v<decltype(S)>) {
            using M = typename FieldTraits<decltype(S)>::Member;
            using C = typename FieldTraits<decltype(S)>::Class;
            C& self = StackOf<Owner&>::Check(L, 1);
            self.*S = StackOf<M>::Check(L, 3);
        } else if constexpr (std::is_member_function_pointer_v<decltype(S)>) {
            using V = typename SetterValue<decltype(S)>::type;
            using C = typename FnTraits<decltype(S)>::Self;
            C& self = StackOf<Owner&>::Check(L, 1);
            (self.*S)(StackOf<V>::Check(L, 3));
        } else {
            using V = typename SetterValue<decltype(S)>::type;
            using SelfArg = typename SetterValue<decltype(S)>::self;
            S(StackOf<SelfArg>::Check(L, 1), StackOf<V>::Check(L, 3));
        }
        return 0;
    });
}

// The setter for an object already checked; the value is at 3.
template <auto S, class Owner>
int SetOn(lua_State* state, void* object) {
    return Boundary(state, [object](lua_State* L) -> int {
        Owner& owner = *static_cast<Owner*>(object);
        if constexpr (std::is_member_object_pointer_v<decltype(S)>) {
            using M = typename FieldTraits<decltype(S)>::Member;
            using C = typename FieldTraits<decltype(S)>::Class;
            C& self = owner;
            self.*S = StackOf<M>::Check(L, 3);
        } else {
            using V = typename SetterValue<decltype(S)>::type;
            using C = typename FnTraits<decltype(S)>::Self;
            C& self = owner;
            (self.*S)(StackOf<V>::Check(L, 3));
        }
        return 0;
    });
}

// Static property: a function without arguments, or the address of a variable.
template <auto G>
int StaticGet(lua_State* state) {
    return Boundary(state, [](lua_State* L) -> int {
        if constexpr (std::is_pointer_v<decltype(G)> &&
                      std::is_object_v<std::remove_pointer_t<decltype(G)>>) {
            using M = std::remove_pointer_t<decltype(G)>;
            return PushResult<const M&>(L, *G);
        } else {
            return CallWithArgs<typename FnTraits<decltype(G)>::Result>(L, 1, G, ArgList<>{});
        }
    });
}

template <auto S>
int StaticSet(lua_State* state) {
    return Boundary(state, [](lua_State* L) -> int {
        if constexpr (std::is_pointer_v<decltype(S)> &&
                      std::is_object_v<std::remove_pointer_t<decltype(S)>>) {
            using M = std::remove_pointer_t<decltype(S)>;
            *S = StackOf<M>::Check(L, 3);
        } else {
            using V = typename SetterValue<decltype(S)>::type;
            S(StackOf<V>::Check(L, 3));
        }
        return 0;
    });
}

template <class T, class... A>
T ConstructValue(A... args) {
    return T(std::forward<A>(args)...);
}
template <class T, class... A>
std::shared_ptr<T> ConstructShared(A... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
}
template <class T>
T& InstanceOf() {
    return T::Instance();
}
template <class T>
std::shared_ptr<T> SharedInstanceOf() {
    return T::SharedInstance();
}

template <class G>
LuaType PropertyType() {
    if constexpr (std::is_member_object_pointer_v<G>) {
        return DescribeType<typename FieldTraits<G>::Member>();
    } else if constexpr (std::is_pointer_v<G> && std::is_object_v<std::remove_pointer_t<G>>) {
        return DescribeType<std::remove_pointer_t<G>>();
    } else {
        return DescribeType<typename FnTraits<G>::Result>();
    }
}

// For IsNull and friends, written by hand.
int IsNullMethod(lua_State* L);

}  // namespace detail

using ParamNames = std::initializer_list<std::string_view>;

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Registers T under Shell.<ns>.<name>: an engine object type (derived from engine::Object)
    // or a plain class shared through std::shared_ptr. `Base`, if given, must be registered
    // too. Registering a type twice throws InvalidOperationException.
    template <class T, class Base = void>
    ClassBuilder<T> Class(std::string_view ns, std::string_view name);
    // Registers a type that crosses by value (copied into each userdata).
    template <class T>
    ClassBuilder<T> ValueType(std::string_view ns, std::string_view name);
    // Registers an enumeration as a table of integers.
    template <class E>
    void Enum(std::string_view ns, std::string_view name,
              std::initializer_list<std::pair<std::string_view, E>> values);

    const ClassDesc* Find(TypeId type) const;
    // By "Name", "Ns.Name" or "Shell.Ns.Name"; a short name that several classes share is
    // ambiguous and finds none.
    const ClassDesc* FindByName(std::string_view name) const;
    const EnumDesc* FindEnum(TypeId type) const;
    const std::deque<ClassDesc>& classes() const { return classes_; }
    const std::deque<EnumDesc>& enums() const { return enums_; }

    // The base of each class, resolved; throws InvalidOperationException for a base that is
    // not registered. Called by Install; idempotent.
    void Link() const;
    // Creates the tables and metatables in `L` (Runtime::Install calls this).
    void InstallInto(lua_State* L) const;

    // A Markdown reference: every class with its members and their signatures, every
    // enumeration, and the callback shapes that the shell takes.
    void WriteReference(std::ostream& out) const;
    // Lua language-server annotations (---@class, ---@field, function stubs).
    void WriteAnnotations(std::ostream& out) const;
    // How a type reads in the reference ("integer", "Shell.Engine.GameObject?",
    // "fun(sn: integer): boolean").
    std::string TypeName(const LuaType& type) const;
    // Takes one line of description per class and member from the comments of the headers
    // below `sourceDir`: the first sentence of the comment right above the class or member
    // declaration of the same name (classes by their C++ name). Nothing when it is missing.
    // `commonBases`: class templates whose members every class may have (single-instance
    // bases), consulted after the class's own chain.
    void ReadDescriptions(const std::filesystem::path& sourceDir,
                          std::vector<std::string> commonBases = {});
    // The description of `member` of `desc` (or of a base), or of the class for an empty name.
    std::string DescriptionOf(const ClassDesc& desc, const std::string& member) const;
    // Documents a native module in the reference.
    void Module(ModuleDoc module);

    // Every binding set registered with BRIVOK_LUA_BINDINGS, built once per process.
    static std::shared_ptr<const Registry> Registered();
    // Runs every registered binding set into this registry (to add classes of one's own).
    void AddRegistered();

private:
    template <class T>
    friend class ClassBuilder;
    ClassDesc& Add(TypeId type, const std::type_info& cpp, std::string_view ns,
                   std::string_view name);

    std::deque<ClassDesc> classes_;
    std::deque<EnumDesc> enums_;
    std::vector<ModuleDoc> modules_;
    std::map<std::string, std::string> descriptions_;
    std::vector<std::string> commonBases_;
    std::map<std::string, std::vector<std::string>> headerBases_;
    mutable bool linked_ = false;
};

template <class T>
class ClassBuilder {
public:
    ClassBuilder(Registry& registry, ClassDesc& desc) : registry_(registry), desc_(desc) {}

    // obj:name(...): a member function of T (or of a base of T), or a function whose first
    // parameter is the object (T&, T*, Ref<T>, shared_ptr<T>).
    template <auto F>
    ClassBuilder& Method(std::string_view name, ParamNames params = {}) {
        Overload& added =
            AddOverload(name, MemberKind::Method, &detail::Invoke<F, FirstArg<F>(), T>,
                        &detail::Matches<F, FirstArg<F>(), T>, detail::SignatureOf<F>(), params,
                        FirstArg<F>() == 1 ? 1 : 0);
        if constexpr (FirstArg<F>() == 2) {
            added.fastCall = &detail::FastInvoke<F, 2, T, false>;
            added.fastCallInherited = &detail::FastInvoke<F, 2, T, true>;
        }
        return *this;
    }
    // A method written by hand against the Lua API (it must use lua::Boundary itself).
    ClassBuilder& RawMethod(std::string_view name, lua_CFunction call, LuaType signature = {}) {
        AddOverload(name, MemberKind::Method, call, nullptr, std::move(signature), {});
        return *this;
    }
    // Class.name(...) written by hand against the Lua API (it must use lua::Boundary itself);
    // for functions with more than one result.
    ClassBuilder& RawStatic(std::string_view name, lua_CFunction call, LuaType signature = {}) {
        AddOverload(name, MemberKind::Static, call, nullptr, std::move(signature), {});
        return *this;
    }
    // Class.name(...): a function that takes no object.
    template <auto F>
    ClassBuilder& Static(std::string_view name, ParamNames params = {}) {
        AddOverload(name, MemberKind::Static, &detail::Invoke<F, 1, T>, &detail::Matches<F, 1, T>,
                    detail::SignatureOf<F>(), params);
        return *this;
    }
    // obj.name: read through G (data member, const member function or function of the
    // object), written through S (data member, member function taking the value, or function
    // of the object and the value). Without S the property is read-only.
    // A callback property names what its callback's parameters carry in `callback`.
    template <auto G, auto S = nullptr>
    ClassBuilder& Property(std::string_view name, ParamNames callback = {}) {
        Member& m = AddMember(name, MemberKind::Property);
        m.getter = &detail::Get<G, T>;
        if constexpr (std::is_member_object_pointer_v<decltype(G)> ||
                      std::is_member_function_pointer_v<decltype(G)>)
            m.getOn = &detail::GetOn<G, T>;
        if constexpr (!std::is_null_pointer_v<decltype(S)>) {
            m.setter = &detail::Set<S, T>;
            if constexpr (std::is_member_object_pointer_v<decltype(S)> ||
                          std::is_member_function_pointer_v<decltype(S)>)
                m.setOn = &detail::SetOn<S, T>;
        }
        m.type = detail::PropertyType<decltype(G)>();
        NameCallback(m.type, callback);
        return *this;
    }
    // obj.name for a data member, readable and writable.
    template <auto M>
    ClassBuilder& Field(std::string_view name, ParamNames callback = {}) {
        return Property<M, M>(name, callback);
    }
    // Class.name: read through G (function without arguments, or a variable's address),
    // written through S (function taking the value, or a variable's address).
    template <auto G, auto S = nullptr>
    ClassBuilder& StaticProperty(std::string_view name, ParamNames callback = {}) {
        Member& m = AddMember(name, MemberKind::StaticProperty);
        m.getter = &detail::StaticGet<G>;
        if constexpr (!std::is_null_pointer_v<decltype(S)>) m.setter = &detail::StaticSet<S>;
        m.type = detail::PropertyType<decltype(G)>();
        NameCallback(m.type, callback);
        return *this;
    }
    // A property made at run time (from a field list): getter and setter find `data` in their
    // upvalue 1. This is where fields listed by a component's Reflect() are bound.
    ClassBuilder& RuntimeProperty(std::string_view name, lua_CFunction getter, lua_CFunction setter,
                                  const void* data, LuaType type) {
        Member& m = AddMember(name, MemberKind::Property);
        m.getter = getter;
        m.setter = setter;
        m.data = data;
        m.type = std::move(type);
        return *this;
    }
    // Class(args...): constructs T from the arguments (a copy for value types, a new shared
    // object otherwise).
    template <class... A>
    ClassBuilder& Constructor(ParamNames params = {}) {
        static_assert(!EngineClass<T>, "engine objects are made by their own factories");
        if (desc_.storage == lua::Storage::Value) {
            if constexpr (std::is_move_constructible_v<T>)
                return Factory<&detail::ConstructValue<T, A...>>(params);
        }
        return Factory<&detail::ConstructShared<T, A...>>(params);
    }
    // Class(args...) calls F(args...) and returns its result.
    template <auto F>
    ClassBuilder& Factory(ParamNames params = {}) {
        AddOverload("new", MemberKind::Constructor, &detail::Invoke<F, 2, T>,
                    &detail::Matches<F, 2, T>, detail::SignatureOf<F>(), params);
        return *this;
    }
    // A metamethod ("__add", "__eq", "__tostring", ...) calling F with the operands.
    template <auto F>
    ClassBuilder& Operator(std::string_view metamethod) {
        AddOverload(metamethod, MemberKind::Operator, &detail::Invoke<F, 1, T>,
                    &detail::Matches<F, 1, T>, detail::SignatureOf<F>(), {});
        return *this;
    }
    // Members looked up on the object by name when no registered member has the name:
    // `getter` gets the object at 1 and the key at 2 and pushes the value (nil when it has no
    // such member); `setter` gets the object, the key and the value, and raises an error for
    // a name it does not know.
    ClassBuilder& MemberFallback(lua_CFunction getter, lua_CFunction setter) {
        desc_.fallbackGetter = getter;
        desc_.fallbackSetter = setter;
        return *this;
    }
    // The single-instance pattern: Class.Instance, and whichever of Startup, DestroySelf,
    // Dispose and the static Release the class has.
    ClassBuilder& SingleInstance() {
        if constexpr (requires { T::SharedInstance(); }) {
            StaticProperty<&detail::SharedInstanceOf<T>>("Instance");
        } else {
            StaticProperty<&detail::InstanceOf<T>>("Instance");
        }
        if constexpr (requires(T & t) { t.Startup(); }) Method<&T::Startup>("Startup");
        if constexpr (requires(T & t) { t.DestroySelf(); }) Method<&T::DestroySelf>("DestroySelf");
        if constexpr (requires(T & t) { t.Dispose(); }) Method<&T::Dispose>("Dispose");
        if constexpr (requires { T::Release(); }) Static<&T::Release>("Release");
        return *this;
    }

private:
    template <auto F>
    static constexpr int FirstArg() {
        return std::is_void_v<typename FnTraits<decltype(F)>::Self> ? 1 : 2;
    }
    Member& AddMember(std::string_view name, MemberKind kind);
    static void NameCallback(LuaType& type, ParamNames callback);
    Overload& AddOverload(std::string_view name, MemberKind kind, lua_CFunction call,
                          bool (*match)(lua_State*), LuaType signature, ParamNames params,
                          int hidden = 0);

    Registry& registry_;
    ClassDesc& desc_;
};

// ---------------------------------------------------------------------------------------------

namespace detail {
Member& AddMember(ClassDesc& desc, std::string_view name, MemberKind kind);
// Parameter names of "progress(current, total)" name the callback's parameters. Returns the
// overload as stored.
Overload& AddOverload(ClassDesc& desc, std::string_view name, MemberKind kind, Overload overload);
// A callback type (or an optional one) gets the names of what its parameters carry.
void NameCallbackParameters(LuaType& type, const std::vector<std::string>& names);
}  // namespace detail

template <class T>
void ClassBuilder<T>::NameCallback(LuaType& type, ParamNames callback) {
    if (callback.size() == 0) return;
    detail::NameCallbackParameters(type,
                                   std::vector<std::string>(callback.begin(), callback.end()));
}

template <class T>
Member& ClassBuilder<T>::AddMember(std::string_view name, MemberKind kind) {
    return detail::AddMember(desc_, name, kind);
}

template <class T>
Overload& ClassBuilder<T>::AddOverload(std::string_view name, MemberKind kind, lua_CFunction call,
                                       bool (*match)(lua_State*), LuaType signature,
                                       ParamNames params, int hidden) {
    Overload overload{call, match, std::move(signature), {}, static_cast<std::uint8_t>(hidden)};
    for (std::string_view p : params)
        overload.parameterNames.emplace_back(p);
    return detail::AddOverload(desc_, name, kind, std::move(overload));
}

template <class T, class Base>
ClassBuilder<T> Registry::Class(std::string_view ns, std::string_view name) {
    static_assert(std::is_class_v<T>);
    ClassDesc& desc = Add(TypeIdOf<T>(), typeid(T), ns, name);
    desc.storage = EngineClass<T> ? Storage::Engine : Storage::Shared;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        desc.baseType = TypeIdOf<Base>();
        desc.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
    }
    if constexpr (engine::Waitable<T>)
        desc.isDone = [](void* p) { return static_cast<bool>(static_cast<T*>(p)->IsDone()); };
    if constexpr (std::is_base_of_v<engine::Component, T>) {
        desc.getComponent = [](engine::GameObject* o) -> engine::Component* {
            return o->GetComponent<T>();
        };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                      !std::is_base_of_v<engine::Transform, T>) {
            desc.addComponent = [](engine::GameObject* o) -> engine::Component* {
                return o->AddComponent<T>();
            };
        }
    }
    return ClassBuilder<T>(*this, desc);
}

template <class T>
ClassBuilder<T> Registry::ValueType(std::string_view ns, std::string_view name) {
    static_assert(std::is_copy_constructible_v<T> && !EngineClass<T>);
    ClassDesc& desc = Add(TypeIdOf<T>(), typeid(T), ns, name);
    desc.storage = Storage::Value;
    return ClassBuilder<T>(*this, desc);
}

namespace detail {
EnumDesc& AddEnum(std::deque<EnumDesc>& enums, TypeId type, std::string_view ns,
                  std::string_view name);
}

template <class E>
void Registry::Enum(std::string_view ns, std::string_view name,
                    std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumDesc& desc = detail::AddEnum(enums_, TypeIdOf<E>(), ns, name);
    for (const auto& [key, value] : values)
        desc.values.emplace_back(std::string(key), static_cast<lua_Integer>(value));
}

template <>
struct Stack<ClassRef> : StackBase {
    static bool Is(lua_State* L, int i);
    static ClassRef Check(lua_State* L, int i);
    static LuaType Describe() { return {LuaType::Kind::ClassRef}; }
};

// A binding set: a function that registers classes. Sets register themselves when the
// program starts; Registry::Registered() runs them all. Define one per subsystem with
// BRIVOK_LUA_BINDINGS(Name) { ...registry.Class<...>(...)... } in a .cpp of the subsystem, and
// make the linker keep it: brivok_lua_bindings(<library> Name) in the library's CMakeLists.
class Registrar {
public:
    using Set = void (*)(Registry&);
    Registrar(const char* name, Set set);
    struct Entry {
        const char* name;
        Set set;
    };
    static std::vector<Entry>& Entries();
};

}  // namespace lua

#define BRIVOK_LUA_BINDINGS(Name)                                                            \
    static void BrivokLuaBindings_##Name(::lua::Registry& registry);                         \
    extern "C" const ::lua::Registrar brivok_lua_bindings_##Name{#Name,                      \
                                                                 &BrivokLuaBindings_##Name}; \
    static void BrivokLuaBindings_##Name([[maybe_unused]] ::lua::Registry& registry)
