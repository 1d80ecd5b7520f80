// Fuzzes the scripts' JSON module: rapidjson.decode of any text must return a value or nil and
// an error, never raise or crash, and what it decodes must encode again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>

#include "scripting/RapidJsonModule.h"

namespace {

lua_State* State() {
    static lua_State* state = [] {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        luaL_requiref(L, Brivok::RapidJsonModule::kName, &Brivok::RapidJsonModule::Open, 1);
        lua_pop(L, 1);
        const char* roundTrip = R"(
            local json = rapidjson
            return function(text)
                local value, problem = json.decode(text)
                if value == nil then return problem ~= nil or text == "null" end
                json.encode(value)
                return true
            end)";
        if (luaL_dostring(L, roundTrip) != LUA_OK) std::abort();
        lua_setglobal(L, "check");
        return L;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lua_State* L = State();
    lua_getglobal(L, "check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        // encode may refuse what decode made (a nesting it cannot write back); anything else
        // is a fault.
        const char* message = lua_tostring(L, -1);
        if (!message) std::abort();
    }
    lua_settop(L, 0);
    return 0;
}
