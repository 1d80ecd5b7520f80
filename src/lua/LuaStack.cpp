/*
 * Carries C++ objects into Lua as boxes, userdata whose metatable holds a class descriptor, and
 * checks and unwraps them on the way back. Metatables sit in the Lua registry under type
 * addresses, and engine objects also go through a weak cache that keeps one userdata per object.
 * Failed checks throw; CaptureCurrentException copies the exception into a fixed slot, and Raise
 * turns that slot into a Lua error once the C++ frame has ended. For calls into Lua,
 * MessageHandler appends a traceback to the error and ThrowCallError splits the two again.
 */
#include "lua/LuaStack.h"

#include <algorithm>
#include <cstring>

#include "lua/LuaRegistry.h"

namespace lua {

BadArgument::BadArgument(int index, std::string problem)
    : engine::ArgumentException(std::move(problem)), index_(index) {}

namespace detail {

namespace {

std::string ExpectedName(lua_State* L, TypeId type) {
    if (const Registry* registry = Runtime::Of(L).registry()) {
        if (const ClassDesc* desc = registry->Find(type)) return desc->fullName;
    }
    return "object";
}

// Truncates to kCapacity - 1 bytes and allocates nothing, so it can run while an exception is
// being handled. `size` keeps counting past an embedded zero, where a %s format would stop.
void Copy(ErrorSlot& slot, std::string_view text) noexcept {
    slot.size = std::min(text.size(), ErrorSlot::kCapacity - 1);
    std::memcpy(slot.text, text.data(), slot.size);
    slot.text[slot.size] = '\0';
}

}  // namespace

RefHolder::~RefHolder() {
    // LUA_NOREF and LUA_REFNIL occupy no registry slot, so there is nothing to give back.
    if (!cell || ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (std::this_thread::get_id() == cell->owner) {
        // The cell can outlive the state; a null L means the runtime has closed and the reference
        // went with it.
        if (cell->L) luaL_unref(cell->L, LUA_REGISTRYINDEX, ref);
        return;
    }
    // Off the main thread the state is not ours to touch: Tick() releases it.
    std::lock_guard lock(cell->mutex);
    if (cell->L) cell->pending.push_back(ref);
}

bool IsA(const ClassLink* link, TypeId type) noexcept {
    for (; link; link = link->base) {
        if (link->type == type) return true;
    }
    return false;
}

// Applies one toBase step per level, because a base subobject may lie at another address. From C
// to A through B, C's step runs first, then B's on its result. A missing step gives null even
// where IsA is true.
void* CastTo(const ClassLink* from, void* object, TypeId to) noexcept {
    for (const ClassLink* link = from; link; link = link->base) {
        if (link->type == to) return object;
        if (!link->base || !link->toBase) return nullptr;
        object = link->toBase(object);
    }
    return nullptr;
}

Box* ToBox(lua_State* L, int index, const ClassLink** link) noexcept {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_rawgetp(L, -1, &kDescKey);
    const auto* found = static_cast<const ClassLink*>(lua_touserdata(L, -1));
    // Restores the stack height, so a negative `index` names the same value again below. Userdata
    // without a descriptor, such as a standard library file handle, ends as null.
    lua_pop(L, 2);
    if (!found) return nullptr;
    if (link) *link = found;
    return static_cast<Box*>(lua_touserdata(L, index));
}

bool IsGoneObject(lua_State* L, int index, TypeId type) noexcept {
    const ClassLink* link = nullptr;
    const Box* box = ToBox(L, index, &link);
    return box && !box->usable() && IsA(link, type);
}

// The class is tested before the state of the box, so a wrong type is reported as such even when
// the object is gone. Nil, and an engine object closed or destroyed, become null if `nullable`.
void* CheckObject(lua_State* L, int index, TypeId type, bool nullable) {
    if (lua_isnoneornil(L, index)) {
        if (nullable) return nullptr;
        ThrowClassError(L, index, type);
    }
    const ClassLink* link = nullptr;
    Box* box = ToBox(L, index, &link);
    if (!box || !IsA(link, type)) ThrowClassError(L, index, type);
    if (box->closed) {
        // A closed shared box throws even when null is allowed.
        if (nullable && box->kind == BoxKind::Engine) return nullptr;
        throw engine::InvalidOperationException("attempt to use a closed " +
                                                DescOf(link)->fullName);
    }
    if (box->kind == BoxKind::Engine && !box->object) {
        if (nullable) return nullptr;
        throw engine::NullReferenceException("the " + DescOf(link)->fullName +
                                             " has been destroyed but is still used from Lua "
                                             "(test it with IsNull())");
    }
    return CastTo(link, box->pointer, type);
}

// Leaves the metatable on the stack when found; on failure the stack is as before the call.
void PushMetatable(lua_State* L, TypeId type, const std::type_info& cpp) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, type) != LUA_TTABLE) [[unlikely]] {
        lua_pop(L, 1);
        throw engine::InvalidOperationException(std::string("the class ") + cpp.name() +
                                                " is not installed in this Lua runtime");
    }
}

namespace {
Box* NewBox(lua_State* L) {
    // The box is constructed before it gets a metatable, so no metamethod can meet raw memory.
    return new (lua_newuserdatauv(L, sizeof(Box), 0)) Box();
}

// Only the address serves as the registry key; the character is never read.
const char kObjectCacheKey = 'w';

// The weak table from engine object to its userdata, so that one object is one Lua value
// (usable as a table key, rawequal to itself). Pushes it and returns its index.
int PushObjectCache(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kObjectCacheKey) == LUA_TTABLE) return lua_gettop(L);
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values: the cache alone does not keep a userdata alive, and collected ones drop out of
    // it.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectCacheKey);
    return lua_gettop(L);
}
}  // namespace

void PushEngineObject(lua_State* L, engine::Object* object, void* asStatic, TypeId staticType,
                      const std::type_info& staticCpp) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const int cache = PushObjectCache(L);
    if (lua_rawgetp(L, cache, object) == LUA_TUSERDATA) {
        // A destroyed object's address may have been reused: the cached box then reads null.
        const ClassLink* link = nullptr;
        const Box* cached = ToBox(L, -1, &link);
        // IsA matters too: a box first made as Base, because the dynamic type was not registered,
        // does not serve a later push as Derived. A new box then replaces the cache entry.
        if (cached && cached->usable() && cached->object.get() == object && IsA(link, staticType)) {
            lua_remove(L, cache);
            return;
        }
    }
    lua_pop(L, 1);
    void* pointer = asStatic;
    // Only the exact dynamic type is looked up. With A and B registered, an unregistered C : B : A
    // pushed as A gets A's metatable, not B's.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &typeid(*object)) == LUA_TTABLE) {
        // The most derived object, as its own registered class.
        pointer = dynamic_cast<void*>(object);
    } else {
        lua_pop(L, 1);
        try {
            PushMetatable(L, staticType, staticCpp);
        } catch (...) {
            // Drops the cache table as well, so the caller's stack is unchanged when the exception
            // leaves.
            lua_settop(L, cache - 1);
            throw;
        }
    }
    Box* box = NewBox(L);
    box->kind = BoxKind::Engine;
    box->pointer = pointer;
    box->object = object;
    box->instanceId = object->GetInstanceID();
    lua_rotate(L, -2, 1);  // the box below its metatable
    lua_setmetatable(L, -2);
    // The store pops one copy; the other stays as the result once the cache is removed from under
    // it.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, cache, object);
    lua_remove(L, cache);
}

// Shared objects are not cached: pushing the same holder twice makes two userdata, each a co-owner
// that keeps the object alive.
void PushSharedObject(lua_State* L, std::shared_ptr<void> holder, void* asStatic, TypeId staticType,
                      const std::type_info& staticCpp, const std::type_info* dynamicType,
                      void* mostDerived) {
    void* pointer = asStatic;
    if (dynamicType && lua_rawgetp(L, LUA_REGISTRYINDEX, dynamicType) == LUA_TTABLE) {
        pointer = mostDerived;
    } else {
        if (dynamicType) lua_pop(L, 1);
        PushMetatable(L, staticType, staticCpp);
    }
    Box* box = NewBox(L);
    box->kind = BoxKind::Shared;
    box->pointer = pointer;
    box->holder = std::move(holder);
    lua_rotate(L, -2, 1);  // the box below its metatable
    lua_setmetatable(L, -2);
}

const char* TypeNameC(lua_State* L, int index) noexcept {
    const ClassLink* link = nullptr;
    if (ToBox(L, index, &link)) return DescOf(link)->fullName.c_str();
    if (lua_isnone(L, index)) return "no value";
    return luaL_typename(L, index);
}

std::string TypeNameAt(lua_State* L, int index) {
    return TypeNameC(L, index);
}

void ThrowTypeError(lua_State* L, int index, const char* expected) {
    throw BadArgument(index, std::string(expected) + " expected, got " + TypeNameAt(L, index));
}

void ThrowClassError(lua_State* L, int index, TypeId expected) {
    throw BadArgument(index, ExpectedName(L, expected) + " expected, got " + TypeNameAt(L, index));
}

// Must be called inside a catch block, since the rethrow ends the process when no exception is
// active. The specific types come before std::exception, or their index and verbatim handling
// would be lost.
void CaptureCurrentException(ErrorSlot& slot) noexcept {
    slot.argument = 0;
    slot.verbatim = false;
    try {
        throw;
    } catch (const BadArgument& e) {
        slot.argument = e.index();
        Copy(slot, e.what());
    } catch (const LuaException& e) {
        // A Lua message normally has its source position already, so Raise must not prefix
        // another.
        slot.verbatim = true;
        Copy(slot, e.message());
    } catch (const std::exception& e) {
        try {
            // Building the description may itself throw; the plain what() is then used.
            Copy(slot, engine::DescribeException(e));
        } catch (...) {
            Copy(slot, e.what());
        }
    } catch (...) {
        Copy(slot, "unknown C++ exception");
    }
}

// Does not return: lua_error jumps out and skips destructors, so this function keeps only trivial
// locals. The int merely suits the `return` form of C functions.
int Raise(lua_State* L, const ErrorSlot& slot) {
    if (slot.argument > 0) {
        // The way luaL_argerror words it, so that errors from bound functions read like Lua's.
        int argument = slot.argument;
        lua_Debug ar;
        if (!lua_getstack(L, 0, &ar)) {
            return luaL_error(L, "bad argument #%d (%s)", argument, slot.text);
        }
        lua_getinfo(L, "n", &ar);
        if (ar.namewhat && std::strcmp(ar.namewhat, "metamethod") == 0 && ar.name &&
            (std::strcmp(ar.name, "newindex") == 0 || std::strcmp(ar.name, "index") == 0)) {
            // Stack slot 2 is the key in both metamethods. Checking for a real string first keeps
            // lua_tostring from converting a number in place.
            const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
            return luaL_error(L, "bad value for '%s' (%s)", key, slot.text);
        }
        if (ar.namewhat && std::strcmp(ar.namewhat, "method") == 0) {
            // In obj:Move(x), x is stack slot 2 but is reported as #1; slot 1 becomes 0 and means
            // a bad self.
            --argument;
            if (argument == 0) {
                return luaL_error(L, "calling '%s' on bad self (%s)", ar.name ? ar.name : "?",
                                  slot.text);
            }
        }
        return luaL_error(L, "bad argument #%d to '%s' (%s)", argument, ar.name ? ar.name : "?",
                          slot.text);
    }
    if (slot.verbatim) {
        lua_pushlstring(L, slot.text, slot.size);
    } else {
        luaL_where(L, 1);
        lua_pushlstring(L, slot.text, slot.size);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// Runs before the stack unwinds, while the failing calls can still be listed. A __tostring that
// yields no string falls back to naming the type.
int MessageHandler(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            message = lua_tostring(L, -1);
        } else {
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

void ThrowCallError(lua_State* L, int status, int handlerIndex) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    // Copied before the settop below, after which Lua may free the string.
    std::string full = text ? std::string(text, size) : std::string("(error without message)");
    lua_settop(L, handlerIndex - 1);
    if (status == LUA_ERRMEM) full = "not enough memory";
    constexpr std::string_view kTraceback = "\nstack traceback:";
    // The last marker is the one MessageHandler added; an earlier one belongs to the message.
    // "a.lua:3: boom\nstack traceback:..." splits into "a.lua:3: boom" and the text from "stack
    // traceback:", without the newline.
    const auto at = full.rfind(kTraceback);
    if (at == std::string::npos) throw LuaException(std::move(full), {});
    throw LuaException(full.substr(0, at), full.substr(at + 1));
}

namespace {
const char kCallableKey = 'c';

int CollectCallable(lua_State* L) {
    auto* box = static_cast<CallableBox*>(lua_touserdata(L, 1));
    if (box && box->destroy) {
        // Cleared before the call, so a second __gc on the same box does nothing. Lua frees the
        // memory itself.
        auto destroy = std::exchange(box->destroy, nullptr);
        destroy(box);
    }
    return 0;
}
}  // namespace

void PushCallableMetatable(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCallableKey) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, &CollectCallable);
    // Must be in place before the metatable is attached to a userdata: Lua marks an object for
    // finalization only if __gc exists at that moment.
    lua_setfield(L, -2, "__gc");
    lua_pushliteral(L, "native function");
    lua_setfield(L, -2, "__name");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kCallableKey);
}

// A nil function has its own exception type, while a closed runtime and a full Lua stack share
// InvalidOperationException and differ only in their message.
void CallScope::ThrowNilFunction() {
    throw engine::NullReferenceException("attempt to call a nil Lua function");
}

void CallScope::ThrowClosedRuntime() {
    throw engine::InvalidOperationException(
        "the Lua runtime that owned this function has been closed");
}

void CallScope::ThrowStackOverflow() {
    throw engine::InvalidOperationException("Lua stack overflow");
}

}  // namespace detail
}  // namespace lua
