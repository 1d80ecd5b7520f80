#pragma once

// How byte arrays cross into Lua for the networking bindings: as Lua strings (copies); nil is
// a null array. For the bindings' sources only: it includes the binding layer's stack header.

#include "lua/LuaStack.h"
#include "net/ByteArray.h"

namespace lua {

template <>
struct Stack<CustomDataStruct::ByteArray> : StackBase {
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || lua_isnil(L, i); }
    static CustomDataStruct::ByteArray Check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return nullptr;
        return CustomDataStruct::NewByteArray(Stack<std::span<const std::uint8_t>>::Check(L, i));
    }
    static void Push(lua_State* L, const CustomDataStruct::ByteArray& v) {
        if (!v) {
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, reinterpret_cast<const char*>(v->data()), v->size());
    }
    static LuaType Describe() { return {LuaType::Kind::Bytes}; }
};

}  // namespace lua
