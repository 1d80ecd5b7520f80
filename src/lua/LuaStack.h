#pragma once

// Values crossing between C++ and Lua: the conversions (lua::Stack<T>), the boundary that every
// C function of ours runs its body in, protected calls from C++ into Lua, and the bridge that
// turns a Lua function into a std::function of the shape the shell expects.
//
// Conversions, by C++ type:
//   bool                       any value, by truthiness (strictly a boolean when choosing
//                              between overloads)
//   integers, enums            a number with an integer value (or a numeric string) in range
//   float, double              a number (or a numeric string)
//   std::string, string_view   a string (numbers are converted, as Lua does)
//   std::vector<uint8_t>,      a byte array: a Lua string, copied
//   std::span<const uint8_t>
//   std::vector<T>, array<T,N> a sequence table
//   std::optional<T>           nil or T
//   std::function<R(A...)>     a Lua function (nil: an empty function); called on the main
//                              thread, a Lua error in it becomes a LuaException
//   T*, T&, engine::Ref<T>     for engine objects: userdata holding a Ref (nil for null; a
//                              destroyed object passed as T* arrives as null)
//   std::shared_ptr<T>         for plain objects: userdata sharing ownership
//   T by value, const T&       for registered value types (vectors, colours): userdata
//                              holding a copy
//   lua::Value/Table/Function  a held reference to the Lua value
//   lua_State*                 the calling state; takes no argument
// A registered class must be installed in the runtime before values of it cross.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"
#include "lua/LuaRuntime.h"

namespace lua {

// A script handed a bound function a value it cannot take. Raised into Lua as
// "bad argument #n to 'name' (problem)", the way Lua's own library reports it.
class BadArgument : public engine::ArgumentException {
public:
    BadArgument(int index, std::string problem);
    int index() const { return index_; }

private:
    int index_;
};

// Identifies a C++ type without RTTI lookups: the address of a per-type constant.
using TypeId = const void*;
template <class T>
struct TypeTag {
    static constexpr char id = 0;
};
template <class T>
constexpr TypeId TypeIdOf() {
    return &TypeTag<std::remove_cv_t<T>>::id;
}

// How a C++ type looks to scripts; used to print the reference and the annotations.
struct LuaType {
    enum class Kind : std::uint8_t {
        Nil,
        Boolean,
        Integer,
        Number,
        String,
        Bytes,
        Any,
        Table,
        Function,    // parts: result, then parameters
        Class,       // id: the registered class
        Enum,        // id: the registered enumeration
        Array,       // parts: element
        Optional,    // parts: element
        Enumerator,  // a function run as a coroutine, or a table with MoveNext/Current
        ClassRef,    // a class table or a class name
        Results,     // several results of one call; parts: each result in order
    };
    LuaType() = default;
    LuaType(Kind k) : kind(k) {}  // NOLINT: a bare kind reads as its type
    LuaType(Kind k, TypeId type, const std::type_info* info) : kind(k), id(type), cpp(info) {}
    LuaType(Kind k, std::vector<LuaType> elements) : kind(k), parts(std::move(elements)) {}

    Kind kind = Kind::Any;
    TypeId id = nullptr;
    const std::type_info* cpp = nullptr;
    std::vector<LuaType> parts;
    // Function: what each parameter carries (parts[1] on), when the binding named them.
    std::vector<std::string> names;
};

// The part of a registered class that conversions need: its identity and how to reach its
// base class. The registry's ClassDesc extends it.
struct ClassLink {
    TypeId type = nullptr;
    const ClassLink* base = nullptr;
    void* (*toBase)(void*) = nullptr;
};

namespace detail {

struct StateCell {
    lua_State* L = nullptr;  // null once the runtime is closed
    int depth = 0;           // entries from C++ into this runtime's Lua code not yet returned
    std::thread::id owner;
    std::mutex mutex;  // guards `pending` and, off the main thread, `L`
    std::vector<int> pending;
};

struct RefHolder {
    std::shared_ptr<StateCell> cell;
    int ref = LUA_NOREF;
    ~RefHolder();
};

// Counts one entry from C++ into Lua code for as long as it lives (main thread).
struct CallDepth {
    explicit CallDepth(StateCell& cell);
    explicit CallDepth(lua_State* L);
    ~CallDepth();
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
    StateCell& cell;
};

// The key under which a class metatable holds its ClassLink, and a class table its desc.
inline const char kDescKey = 'd';

enum class BoxKind : std::uint8_t { Value, Shared, Engine };

// Every userdata of a registered class starts with this.
struct Box {
    BoxKind kind = BoxKind::Value;
    bool closed = false;
    void* pointer = nullptr;  // the object, as the class of the box's metatable
    std::shared_ptr<void> holder;
    engine::Ref<engine::Object> object;
    // Engine objects: the object's instance id, never reused, so that a box of a destroyed
    // object and one of a new object at the same address stay apart.
    std::int64_t instanceId = 0;
    void (*destroyValue)(void*) = nullptr;

    bool usable() const { return !closed && (kind != BoxKind::Engine || object.get()); }
};

void* CastTo(const ClassLink* from, void* object, TypeId to) noexcept;
// Whether the class `link`, or one of its bases, is `type`.
bool IsA(const ClassLink* link, TypeId type) noexcept;

// The object at `index` as a `type`, or null when it is anything else (or destroyed, closed).
// The fast path of every method call: no allocation, no string lookups.
inline void* ObjectAt(lua_State* L, int index, TypeId type) noexcept {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_rawgetp(L, -1, &kDescKey);
    const auto* link = static_cast<const ClassLink*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    if (!link) return nullptr;
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    if (!box->usable()) return nullptr;
    return link->type == type ? box->pointer : CastTo(link, box->pointer, type);
}
// In a closure made for one class, whose metatable it holds as upvalue 1: the object at 1
// (as that class) when it has that metatable and is usable, otherwise null. The type check of
// a hand-written binding, without a lookup.
inline void* SelfOfClass(lua_State* L) noexcept {
    // A light userdata may carry any metatable (they share one): only a full one is a box.
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1)) return nullptr;
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    const bool same = lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_settop(L, -2);
    return same && box->usable() ? box->pointer : nullptr;
}
// The same in a closure for a member of a base class: upvalue 2 is the class's link, and the
// object comes as an `owner`.
inline void* SelfOfInherited(lua_State* L, TypeId owner) noexcept {
    void* self = SelfOfClass(L);
    if (!self) return nullptr;
    return CastTo(static_cast<const ClassLink*>(lua_touserdata(L, lua_upvalueindex(2))), self,
                  owner);
}
// The slow path after ObjectAt failed: returns null for nil (and, when `nullable`, for a
// destroyed engine object), otherwise throws BadArgument saying what is wrong.
void* CheckObject(lua_State* L, int index, TypeId type, bool nullable);
// The userdata box at `index` if it is one of ours, with its class.
Box* ToBox(lua_State* L, int index, const ClassLink** link = nullptr) noexcept;
// True for one of our userdata of class `type` whose object is destroyed or closed: it may be
// passed where a nullable object is expected, and arrives as null.
bool IsGoneObject(lua_State* L, int index, TypeId type) noexcept;

// Pushes the class metatable of `type`; throws InvalidOperationException when the class is
// not installed in this runtime.
void PushMetatable(lua_State* L, TypeId type, const std::type_info& cpp);
// The dynamic type's class when it is installed, otherwise the static type's.
void PushEngineObject(lua_State* L, engine::Object* object, void* asStatic, TypeId staticType,
                      const std::type_info& staticCpp);
void PushSharedObject(lua_State* L, std::shared_ptr<void> holder, void* asStatic, TypeId staticType,
                      const std::type_info& staticCpp, const std::type_info* dynamicType,
                      void* mostDerived);

template <class T>
void PushValueObject(lua_State* L, T value) {
    constexpr std::size_t offset = (sizeof(Box) + alignof(T) - 1) / alignof(T) * alignof(T);
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned value types");
    PushMetatable(L, TypeIdOf<T>(), typeid(T));
    void* memory = lua_newuserdatauv(L, offset + sizeof(T), 0);
    auto* box = new (memory) Box();
    box->pointer = new (static_cast<char*>(memory) + offset) T(std::move(value));
    if constexpr (!std::is_trivially_destructible_v<T>)
        box->destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
    lua_rotate(L, -2, 1);
    lua_setmetatable(L, -2);
}

// "number expected, got string" for the value at `index`.
[[noreturn]] void ThrowTypeError(lua_State* L, int index, const char* expected);
[[noreturn]] void ThrowClassError(lua_State* L, int index, TypeId expected);
// The name scripts see for a value's type (a class name for our userdata).
std::string TypeNameAt(lua_State* L, int index);
// The same without building C++ strings, for code that may raise a Lua error right after.
const char* TypeNameC(lua_State* L, int index) noexcept;

// Where a Boundary keeps the error of a failed body until the C++ frame is gone. A plain
// array: nothing here needs a destructor when lua_error jumps away.
struct ErrorSlot {
    static constexpr std::size_t kCapacity = 2048;
    char text[kCapacity];  // NUL-terminated
    std::size_t size;
    int argument;   // > 0: a bad argument at that index, and `text` is the problem
    bool verbatim;  // a Lua error passing back through C++: raised again as it was
};
void CaptureCurrentException(ErrorSlot& slot) noexcept;
int Raise(lua_State* L, const ErrorSlot& slot);

int MessageHandler(lua_State* L);
// After a failed lua_pcall whose message handler sits at `handlerIndex`: pops everything
// above handlerIndex - 1 and throws the error as a LuaException.
[[noreturn]] void ThrowCallError(lua_State* L, int status, int handlerIndex);

template <class F>
int ProtectedTrampoline(lua_State* L) {
    auto* fn = static_cast<F*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    ErrorSlot error;
    bool failed = false;
    try {
        (*fn)(L);
    } catch (...) {
        CaptureCurrentException(error);
        failed = true;
    }
    if (failed) return Raise(L, error);
    return lua_gettop(L);
}

}  // namespace detail

// Runs the body of a C function that Lua calls: C++ exceptions thrown by `body` (returning the
// number of results it pushed) become Lua errors, raised only after the body's locals are gone.
// A BadArgument reads as Lua's own argument errors; other exceptions as "TypeName: message".
// Debug builds check that the body left exactly its results on the stack.
template <class Body>
inline int Boundary(lua_State* L, Body&& body) {
#ifndef NDEBUG
    const int top = lua_gettop(L);
#endif
    detail::ErrorSlot error;
    int results;
    try {
        results = body(L);
    } catch (...) {
        detail::CaptureCurrentException(error);
        results = -1;
    }
    if (results < 0) return detail::Raise(L, error);
    assert(lua_gettop(L) == top + results && "a bound function left its stack unbalanced");
    return results;
}

// Runs `fn(L)` inside lua_pcall, for C++ code that must use Lua API calls which can raise
// (metamethods, the auxiliary library's buffers). The top `nargs` values are its arguments
// (at 1..nargs); whatever it leaves on the stack is returned to the caller in their place.
// Returns the number of those results. A Lua error or a C++ exception in `fn` becomes a
// LuaException, with the stack as it was below the arguments.
template <class Fn>
int Protected(lua_State* L, int nargs, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    const int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, &detail::MessageHandler);
    lua_pushcfunction(L, &detail::ProtectedTrampoline<F>);
    lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(&fn)));
    lua_rotate(L, base + 1, 3);
    const int status = [&] {
        detail::CallDepth depth(L);
        return lua_pcall(L, nargs + 1, LUA_MULTRET, base + 1);
    }();
    if (status != LUA_OK) detail::ThrowCallError(L, status, base + 1);
    lua_remove(L, base + 1);
    return lua_gettop(L) - base;
}

// ---------------------------------------------------------------------------------------------
// Conversions

template <class T, class Enable = void>
struct Stack;  // unsupported types fail to compile here

// Types with a conversion of their own; every other class type is a registered class.
template <class T>
struct IsSpecial : std::false_type {};
template <class C, class Tr, class A>
struct IsSpecial<std::basic_string<C, Tr, A>> : std::true_type {};
template <class C, class Tr>
struct IsSpecial<std::basic_string_view<C, Tr>> : std::true_type {};
template <class T, class A>
struct IsSpecial<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct IsSpecial<std::array<T, N>> : std::true_type {};
template <class T, std::size_t N>
struct IsSpecial<std::span<T, N>> : std::true_type {};
template <class F>
struct IsSpecial<std::function<F>> : std::true_type {};
template <class T>
struct IsSpecial<std::optional<T>> : std::true_type {};
template <class T>
struct IsSpecial<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSpecial<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsSpecial<engine::Ref<T>> : std::true_type {};
template <>
struct IsSpecial<Value> : std::true_type {};
template <>
struct IsSpecial<Table> : std::true_type {};
template <>
struct IsSpecial<Function> : std::true_type {};
template <>
struct IsSpecial<engine::FrameTaskHandle> : std::true_type {};

template <class T>
concept UserdataClass = std::is_class_v<T> && !IsSpecial<std::remove_cv_t<T>>::value;
template <class T>
concept EngineClass = UserdataClass<T> && std::is_base_of_v<engine::Object, T>;

// Which conversion a parameter or result of type A uses.
template <class A>
struct KeyOf {
    using type = std::conditional_t<std::is_array_v<std::remove_reference_t<A>>, std::decay_t<A>,
                                    std::remove_cvref_t<A>>;
};
template <class A>
requires std::is_lvalue_reference_v<A> && UserdataClass<std::remove_cvref_t<A>>
struct KeyOf<A> {
    using type = std::remove_cvref_t<A>&;
};
template <class A>
requires std::is_pointer_v<std::remove_cvref_t<A>> &&
    UserdataClass<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>>
struct KeyOf<A> {
    using type = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>*;
};
template <class A>
using StackOf = Stack<typename KeyOf<A>::type>;

template <class A>
LuaType DescribeType() {
    return StackOf<A>::Describe();
}

struct StackBase {
    static constexpr int kSlots = 1;          // Lua arguments taken
    static constexpr bool kOptional = false;  // may be left out at the end of a call
};

template <>
struct Stack<bool> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_isboolean(L, i); }
    static bool Check(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static LuaType Describe() { return {LuaType::Kind::Boolean}; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Stack<T> : StackBase {
    static bool InRange(lua_Integer v) {
        if constexpr (std::is_unsigned_v<T>) {
            return v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
        } else {
            return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
        }
    }
    static bool Is(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) return false;
        int isnum = 0;
        const lua_Integer v = lua_tointegerx(L, i, &isnum);
        return isnum && InRange(v);
    }
    static T Check(lua_State* L, int i) {
        int isnum = 0;
        const lua_Integer v = lua_tointegerx(L, i, &isnum);
        if (!isnum) [[unlikely]] {
            if (lua_type(L, i) == LUA_TNUMBER)
                throw BadArgument(i, "number has no integer representation");
            detail::ThrowTypeError(L, i, "number");
        }
        if (!InRange(v)) [[unlikely]]
            throw BadArgument(i, "number out of range");
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
            // Beyond the integer range a value can only travel as a float.
            if (v > static_cast<std::uint64_t>(std::numeric_limits<lua_Integer>::max())) {
                lua_pushnumber(L, static_cast<lua_Number>(v));
                return;
            }
        }
        lua_pushinteger(L, static_cast<lua_Integer>(v));
    }
    static LuaType Describe() { return {LuaType::Kind::Integer}; }
};

template <class T>
requires std::is_floating_point_v<T>
struct Stack<T> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T Check(lua_State* L, int i) {
        int isnum = 0;
        const lua_Number v = lua_tonumberx(L, i, &isnum);
        if (!isnum) [[unlikely]]
            detail::ThrowTypeError(L, i, "number");
        return static_cast<T>(v);
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static LuaType Describe() { return {LuaType::Kind::Number}; }
};

template <class E>
requires std::is_enum_v<E>
struct Stack<E> : StackBase {
    using U = std::underlying_type_t<E>;
    static bool Is(lua_State* L, int i) { return Stack<U>::Is(L, i); }
    static E Check(lua_State* L, int i) { return static_cast<E>(Stack<U>::Check(L, i)); }
    static void Push(lua_State* L, E v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static LuaType Describe() { return {LuaType::Kind::Enum, TypeIdOf<E>(), &typeid(E)}; }
};

template <>
struct Stack<std::string_view> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    // The view points into the Lua string, which lives while it is on the stack.
    static std::string_view Check(lua_State* L, int i) {
        std::size_t size = 0;
        const char* s = lua_tolstring(L, i, &size);
        if (!s) [[unlikely]]
            detail::ThrowTypeError(L, i, "string");
        return {s, size};
    }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static LuaType Describe() { return {LuaType::Kind::String}; }
};

template <>
struct Stack<const char*> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* Check(lua_State* L, int i) {
        return Stack<std::string_view>::Check(L, i).data();
    }
    static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
    static LuaType Describe() { return {LuaType::Kind::String}; }
};

template <>
struct Stack<std::string> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string Check(lua_State* L, int i) {
        return std::string(Stack<std::string_view>::Check(L, i));
    }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static LuaType Describe() { return {LuaType::Kind::String}; }
};

// Byte arrays cross as Lua strings, copied each way.
template <>
struct Stack<std::vector<std::uint8_t>> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::vector<std::uint8_t> Check(lua_State* L, int i) {
        const std::string_view s = Stack<std::string_view>::Check(L, i);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
        return std::vector<std::uint8_t>(bytes, bytes + s.size());
    }
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static LuaType Describe() { return {LuaType::Kind::Bytes}; }
};

template <>
struct Stack<std::span<const std::uint8_t>> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::span<const std::uint8_t> Check(lua_State* L, int i) {
        const std::string_view s = Stack<std::string_view>::Check(L, i);
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }
    static void Push(lua_State* L, std::span<const std::uint8_t> v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static LuaType Describe() { return {LuaType::Kind::Bytes}; }
};

template <>
struct Stack<lua_State*> : StackBase {
    static constexpr int kSlots = 0;
    static bool Is(lua_State*, int) { return true; }
    static lua_State* Check(lua_State* L, int) { return L; }
    static LuaType Describe() { return {LuaType::Kind::Any}; }
};

template <class T>
struct Stack<std::optional<T>> : StackBase {
    static constexpr bool kOptional = true;
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || StackOf<T>::Is(L, i); }
    static std::optional<T> Check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return StackOf<T>::Check(L, i);
    }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            StackOf<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static LuaType Describe() { return {LuaType::Kind::Optional, {DescribeType<T>()}}; }
};

namespace detail {
template <class Element, class Out>
void CheckSequence(lua_State* L, int i, Out&& add) {
    if (!lua_istable(L, i)) ThrowTypeError(L, i, "table");
    i = lua_absindex(L, i);
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, i));
    if (!lua_checkstack(L, 2)) throw BadArgument(i, "stack overflow");
    for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, i, k);
        const int top = lua_gettop(L);
        try {
            add(StackOf<Element>::Check(L, top));
        } catch (const BadArgument& e) {
            lua_pop(L, 1);
            throw BadArgument(i, "element " + std::to_string(k) + ": " + e.what());
        }
        lua_pop(L, 1);
    }
}
template <class Range>
void PushSequence(lua_State* L, const Range& items) {
    lua_createtable(L, static_cast<int>(std::size(items)), 0);
    lua_Integer k = 0;
    for (const auto& item : items) {
        StackOf<decltype(item)>::Push(L, item);
        lua_rawseti(L, -2, ++k);
    }
}
}  // namespace detail

template <class T, class A>
struct Stack<std::vector<T, A>> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static std::vector<T, A> Check(lua_State* L, int i) {
        std::vector<T, A> out;
        detail::CheckSequence<T>(L, i,
                                 [&](auto&& v) { out.push_back(std::forward<decltype(v)>(v)); });
        return out;
    }
    static void Push(lua_State* L, const std::vector<T, A>& v) { detail::PushSequence(L, v); }
    static LuaType Describe() { return {LuaType::Kind::Array, {DescribeType<T>()}}; }
};

template <class T, std::size_t N>
struct Stack<std::array<T, N>> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static std::array<T, N> Check(lua_State* L, int i) {
        std::array<T, N> out{};
        std::size_t k = 0;
        detail::CheckSequence<T>(L, i, [&](auto&& v) {
            if (k < N) out[k] = std::forward<decltype(v)>(v);
            ++k;
        });
        if (k != N) throw BadArgument(i, "table of " + std::to_string(N) + " elements expected");
        return out;
    }
    static void Push(lua_State* L, const std::array<T, N>& v) { detail::PushSequence(L, v); }
    static LuaType Describe() { return {LuaType::Kind::Array, {DescribeType<T>()}}; }
};

template <>
struct Stack<Value> : StackBase {
    static bool Is(lua_State*, int) { return true; }
    static Value Check(lua_State* L, int i) { return Value::FromStack(L, i); }
    static void Push(lua_State* L, const Value& v) { v.Push(L); }
    static LuaType Describe() { return {LuaType::Kind::Any}; }
};

template <>
struct Stack<Table> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
    static Table Check(lua_State* L, int i) {
        if (!lua_istable(L, i) && !lua_isnoneornil(L, i)) detail::ThrowTypeError(L, i, "table");
        return Table(Value::FromStack(L, i));
    }
    static void Push(lua_State* L, const Table& v) { v.Push(L); }
    static LuaType Describe() { return {LuaType::Kind::Table}; }
};

template <>
struct Stack<Function> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_isfunction(L, i); }
    static Function Check(lua_State* L, int i) {
        if (!lua_isfunction(L, i) && !lua_isnoneornil(L, i))
            detail::ThrowTypeError(L, i, "function");
        return Function(Value::FromStack(L, i));
    }
    static void Push(lua_State* L, const Function& v) { v.Push(L); }
    static LuaType Describe() { return {LuaType::Kind::Function}; }
};

template <>
struct Stack<engine::FrameTaskHandle> : StackBase {
    static bool Is(lua_State* L, int i) { return Stack<std::uint64_t>::Is(L, i); }
    static engine::FrameTaskHandle Check(lua_State* L, int i) {
        return {Stack<std::uint64_t>::Check(L, i)};
    }
    static void Push(lua_State* L, engine::FrameTaskHandle v) {
        Stack<std::uint64_t>::Push(L, v.id);
    }
    static LuaType Describe() { return {LuaType::Kind::Integer}; }
};

// A frame task from a script: a function (run as a coroutine that yields what it waits for)
// or a table with MoveNext/Current. Made by lua/LuaFrameTask.cpp.
std::unique_ptr<engine::IEnumerator> MakeEnumerator(lua_State* L, int index);

template <>
struct Stack<std::unique_ptr<engine::IEnumerator>> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_istable(L, i); }
    static std::unique_ptr<engine::IEnumerator> Check(lua_State* L, int i) {
        return MakeEnumerator(L, i);
    }
    static LuaType Describe() { return {LuaType::Kind::Enumerator}; }
};

// Registered classes.

template <UserdataClass T>
struct Stack<T*> : StackBase {
    static bool Is(lua_State* L, int i) {
        return lua_isnoneornil(L, i) || detail::ObjectAt(L, i, TypeIdOf<T>()) != nullptr ||
               detail::IsGoneObject(L, i, TypeIdOf<T>());
    }
    static T* Check(lua_State* L, int i) {
        if (void* p = detail::ObjectAt(L, i, TypeIdOf<T>())) [[likely]]
            return static_cast<T*>(p);
        return static_cast<T*>(detail::CheckObject(L, i, TypeIdOf<T>(), true));
    }
    static void Push(lua_State* L, const T* v) {
        static_assert(EngineClass<T>,
                      "a plain object crosses as std::shared_ptr, a value type by value: a raw "
                      "pointer says nothing about who keeps it alive");
        auto* object = const_cast<T*>(v);
        detail::PushEngineObject(L, object, object, TypeIdOf<T>(), typeid(T));
    }
    static LuaType Describe() {
        return {LuaType::Kind::Optional, {{LuaType::Kind::Class, TypeIdOf<T>(), &typeid(T)}}};
    }
};

template <UserdataClass T>
struct Stack<T&> : StackBase {
    static bool Is(lua_State* L, int i) { return detail::ObjectAt(L, i, TypeIdOf<T>()) != nullptr; }
    static T& Check(lua_State* L, int i) {
        if (void* p = detail::ObjectAt(L, i, TypeIdOf<T>())) [[likely]]
            return *static_cast<T*>(p);
        return *static_cast<T*>(detail::CheckObject(L, i, TypeIdOf<T>(), false));
    }
    static void Push(lua_State* L, const T& v) {
        if constexpr (EngineClass<T>) {
            auto* object = const_cast<T*>(&v);
            detail::PushEngineObject(L, object, object, TypeIdOf<T>(), typeid(T));
        } else {
            detail::PushValueObject<T>(L, v);
        }
    }
    static LuaType Describe() { return {LuaType::Kind::Class, TypeIdOf<T>(), &typeid(T)}; }
};

template <UserdataClass T>
struct Stack<T> : StackBase {
    static bool Is(lua_State* L, int i) { return Stack<T&>::Is(L, i); }
    static T Check(lua_State* L, int i) { return Stack<T&>::Check(L, i); }
    static void Push(lua_State* L, T v) { detail::PushValueObject<T>(L, std::move(v)); }
    static LuaType Describe() { return Stack<T&>::Describe(); }
};

template <class T>
struct Stack<engine::Ref<T>> : StackBase {
    static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
    static engine::Ref<T> Check(lua_State* L, int i) {
        return engine::Ref<T>(Stack<T*>::Check(L, i));
    }
    static void Push(lua_State* L, const engine::Ref<T>& v) { Stack<T*>::Push(L, v.get()); }
    static LuaType Describe() { return Stack<T*>::Describe(); }
};

template <class T>
struct Stack<std::shared_ptr<T>> : StackBase {
    static bool Is(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return true;
        const detail::Box* box = detail::ToBox(L, i);
        return box && box->kind == detail::BoxKind::Shared &&
               detail::ObjectAt(L, i, TypeIdOf<T>()) != nullptr;
    }
    static std::shared_ptr<T> Check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return nullptr;
        T* object = &Stack<T&>::Check(L, i);
        detail::Box* box = detail::ToBox(L, i);
        if (box->kind != detail::BoxKind::Shared)
            throw BadArgument(i, "a shared object expected, got a copy or an engine object");
        return std::shared_ptr<T>(box->holder, object);  // aliasing: no allocation
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& v) {
        if (!v) {
            lua_pushnil(L);
            return;
        }
        using U = std::remove_cv_t<T>;
        auto* object = const_cast<U*>(v.get());
        const std::type_info* dynamicType = nullptr;
        void* mostDerived = nullptr;
        if constexpr (std::is_polymorphic_v<U>) {
            dynamicType = &typeid(*object);
            mostDerived = dynamic_cast<void*>(object);
        }
        detail::PushSharedObject(L, std::const_pointer_cast<U>(v), object, TypeIdOf<U>(), typeid(U),
                                 dynamicType, mostDerived);
    }
    static LuaType Describe() {
        return {LuaType::Kind::Optional, {{LuaType::Kind::Class, TypeIdOf<T>(), &typeid(T)}}};
    }
};

// ---------------------------------------------------------------------------------------------
// Calling C++ with arguments taken from the Lua stack.

template <class... A>
struct ArgList {};

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Result = R;
    using Args = ArgList<A...>;
    using Self = void;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = ArgList<A...>;
    using Self = C;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};

namespace detail {

template <class... A>
constexpr std::array<int, sizeof...(A)> ArgOffsets() {
    std::array<int, sizeof...(A)> offsets{};
    constexpr int slots[] = {StackOf<A>::kSlots..., 0};
    int at = 0;
    for (std::size_t k = 0; k < sizeof...(A); ++k) {
        offsets[k] = at;
        at += slots[k];
    }
    return offsets;
}

template <class... A>
constexpr int TotalSlots() {
    return (0 + ... + StackOf<A>::kSlots);
}

// Slots up to and including the last one that may not be left out.
template <class... A>
constexpr int RequiredSlots() {
    constexpr int slots[] = {StackOf<A>::kSlots..., 0};
    constexpr bool optional[] = {StackOf<A>::kOptional..., false};
    int required = 0, at = 0;
    for (std::size_t k = 0; k < sizeof...(A); ++k) {
        at += slots[k];
        if (slots[k] > 0 && !optional[k]) required = at;
    }
    return required;
}

// Pushes `value` as the result of a call; returns the number of results.
template <class R, class V>
int PushResult(lua_State* L, V&& value) {
    StackOf<R>::Push(L, std::forward<V>(value));
    return 1;
}

// Converts the arguments from `first` on, left to right, then calls `fn` with them and
// pushes its result. Returns the number of results.
template <class R, class... A, class Fn>
int CallWithArgs(lua_State* L, int first, Fn&& fn, ArgList<A...>) {
    constexpr auto offsets = ArgOffsets<A...>();
    return [&]<std::size_t... I>(std::index_sequence<I...>)->int {
        // Braced initialisation runs the conversions in order, so errors name the first bad one.
        std::tuple<decltype(StackOf<A>::Check(L, 0))...> args{
            StackOf<A>::Check(L, first + offsets[I])...};
        if constexpr (std::is_void_v<R>) {
            std::apply(fn, std::move(args));
            return 0;
        } else {
            return PushResult<R>(L, std::apply(fn, std::move(args)));
        }
    }
    (std::index_sequence_for<A...>{});
}

template <class... A>
bool MatchArgs(lua_State* L, int first, ArgList<A...>) {
    constexpr int total = TotalSlots<A...>();
    constexpr int required = RequiredSlots<A...>();
    const int supplied = lua_gettop(L) - first + 1;
    if (supplied < required || supplied > total) return false;
    constexpr auto offsets = ArgOffsets<A...>();
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (true && ... && StackOf<A>::Is(L, first + offsets[I]));
    }
    (std::index_sequence_for<A...>{});
}

template <class R, class... A>
LuaType DescribeFunction(ArgList<A...>) {
    LuaType type{LuaType::Kind::Function};
    if constexpr (std::is_void_v<R>)
        type.parts.push_back({LuaType::Kind::Nil});
    else
        type.parts.push_back(DescribeType<R>());
    (
        [&] {
            if constexpr (StackOf<A>::kSlots > 0) type.parts.push_back(DescribeType<A>());
        }(),
        ...);
    return type;
}

// A std::function held by a Lua value: userdata under one shared metatable whose __gc runs
// `destroy`.
struct CallableBox {
    void (*destroy)(CallableBox*);
};
void PushCallableMetatable(lua_State* L);

template <class R, class... A>
struct StoredCallable : CallableBox {
    std::function<R(A...)> fn;
};

template <class R, class... A>
int CallStored(lua_State* state) {
    return Boundary(state, [](lua_State* L) {
        auto* box = static_cast<StoredCallable<R, A...>*>(lua_touserdata(L, lua_upvalueindex(1)));
        return CallWithArgs<R>(L, 1, box->fn, ArgList<A...>{});
    });
}

// Sets up a protected call of a held function on its runtime's main state and cleans the stack
// whatever happens.
class CallScope {
public:
    // Throws NullReferenceException for an invalid function and InvalidOperationException
    // when its runtime is closed. Must be on the main thread (asserted).
    CallScope(const std::shared_ptr<RefHolder>& function, int nargs) {
        if (!function) [[unlikely]]
            ThrowNilFunction();
        const StateCell& cell = *function->cell;
        cell_ = function->cell.get();
        L_ = cell.L;
        if (!L_) [[unlikely]]
            ThrowClosedRuntime();
        assert(std::this_thread::get_id() == cell.owner &&
               "Lua functions are called on the main thread only: hand the call over first");
        if (!lua_checkstack(L_, nargs + 3)) [[unlikely]]
            ThrowStackOverflow();
        base_ = lua_gettop(L_);
        lua_pushcfunction(L_, &MessageHandler);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, function->ref);
    }
    ~CallScope() { lua_settop(L_, base_); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    lua_State* state() const { return L_; }
    void Call(int nargs, int nresults) {
        const int status = [&] {
            CallDepth depth(*cell_);
            return lua_pcall(L_, nargs, nresults, base_ + 1);
        }();
        if (status != LUA_OK) [[unlikely]]
            ThrowCallError(L_, status, base_ + 1);
    }

private:
    [[noreturn]] static void ThrowNilFunction();
    [[noreturn]] static void ThrowClosedRuntime();
    [[noreturn]] static void ThrowStackOverflow();

    lua_State* L_ = nullptr;
    StateCell* cell_ = nullptr;
    int base_ = 0;
};

// A result of a Lua function converted to C++; a bad value names the callback, not an argument.
template <class R>
R CheckResult(lua_State* L, int index) {
    try {
        return StackOf<R>::Check(L, index);
    } catch (const BadArgument& e) {
        throw engine::InvalidOperationException(std::string("a Lua function returned a value "
                                                            "of the wrong type (") +
                                                e.what() + ")");
    }
}

}  // namespace detail

template <class R, class... Args>
R Function::Call(Args&&... args) const {
    detail::CallScope scope(holder_, static_cast<int>(sizeof...(Args)));
    lua_State* L = scope.state();
    (StackOf<Args>::Push(L, std::forward<Args>(args)), ...);
    if constexpr (std::is_void_v<R>) {
        scope.Call(static_cast<int>(sizeof...(Args)), 0);
    } else {
        scope.Call(static_cast<int>(sizeof...(Args)), 1);
        return detail::CheckResult<R>(L, -1);
    }
}

template <class T>
void Table::Assign(std::string_view key, const T& value) const {
    lua_State* L = state();
    if (!L) throw engine::NullReferenceException("the Lua table is nil or its runtime is closed");
    Push(L);
    const int top = lua_gettop(L);
    try {
        StackOf<const T&>::Push(L, value);
    } catch (...) {
        lua_settop(L, top - 1);
        throw;
    }
    SetPushed(L, key);
}

template <class R, class... A>
R LuaCallback<R, A...>::operator()(A... args) const {
    if (!function.valid()) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return function.Call<R>(std::forward<A>(args)...);
}

template <class R, class... A>
struct Stack<std::function<R(A...)>> : StackBase {
    using Fn = std::function<R(A...)>;
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
    // nil gives an empty function: the shell treats an unset callback as "drop the event".
    static Fn Check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_isfunction(L, i)) detail::ThrowTypeError(L, i, "function");
        return Fn(LuaCallback<R, A...>{Function(Value::FromStack(L, i))});
    }
    // A callback that came from Lua goes back as the same Lua function.
    static void Push(lua_State* L, const Fn& fn) {
        if (!fn) {
            lua_pushnil(L);
            return;
        }
        if (const auto* own = fn.template target<LuaCallback<R, A...>>()) {
            own->function.Push(L);
            return;
        }
        using Stored = detail::StoredCallable<R, A...>;
        auto* box = new (lua_newuserdatauv(L, sizeof(Stored), 0)) Stored();
        box->destroy = [](detail::CallableBox* b) { static_cast<Stored*>(b)->~Stored(); };
        box->fn = fn;
        detail::PushCallableMetatable(L);
        lua_setmetatable(L, -2);
        lua_pushcclosure(L, &detail::CallStored<R, A...>, 1);
    }
    static LuaType Describe() { return detail::DescribeFunction<R>(ArgList<A...>{}); }
};

}  // namespace lua
