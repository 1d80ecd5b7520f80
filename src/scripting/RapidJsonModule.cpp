/*
 * Converts between Lua values and JSON text with RapidJSON and offers this to scripts as the
 * functions of one Lua module. Encoding walks a value recursively straight into a RapidJSON
 * writer, while decoding first parses the whole text into a Document and then builds Lua tables
 * from it. Both directions share two marker metatables, kept in the Lua registry, that record
 * whether a table is an object or an array, so an empty decoded array encodes as an array again.
 * They also share a null light userdata that stands for JSON null. Values that cannot be encoded
 * throw inside lua::Boundary, whereas bad JSON text returns nil and a message.
 */
#include "scripting/RapidJsonModule.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace Brivok {

namespace {

// The outermost value is at depth 0, so 1000 nested tables can be encoded and one more is refused.
// Decoding counts plain values too: 1000 nested arrays decode if the innermost is empty, but not
// if it holds a number.
constexpr int kMaxDepth = 1000;
constexpr const char* kTypeField = "__jsontype";
// The addresses of these two constants are the registry keys of the marker tables; their values
// are not read.
const char kObjectMarker = 'o';
const char kArrayMarker = 'a';

enum class Shape { Unmarked, Object, Array };

// Leaves one table on the stack. It is created on first use and then shared by all tables marked
// with that shape, so changing a field of it changes them all.
void PushMarker(lua_State* L, Shape shape) {
    const void* key = shape == Shape::Object ? &kObjectMarker : &kArrayMarker;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, shape == Shape::Object ? "object" : "array");
    lua_setfield(L, -2, kTypeField);
    // lua_rawsetp pops what it stores, so a second reference goes to the registry and the first
    // stays as the result.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

// The shape a table's metatable asks for (its __jsontype field).
Shape MarkedShape(lua_State* L, int index) {
    // Without a metatable nothing is pushed, so this return has nothing to pop.
    if (!lua_getmetatable(L, index)) return Shape::Unmarked;
    lua_pushstring(L, kTypeField);
    lua_rawget(L, -2);
    Shape shape = Shape::Unmarked;
    if (const char* type = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr) {
        if (std::string_view(type) == "object") shape = Shape::Object;
        if (std::string_view(type) == "array") shape = Shape::Array;
    }
    lua_pop(L, 2);
    return shape;
}

struct Options {
    bool pretty = false;
    bool sortKeys = false;
    // Applies to unmarked empty tables; a marker takes precedence over it.
    bool emptyTableAsArray = false;
};

// The index has to be absolute, because the lookups push a name before they read the table. Values
// follow Lua truth: 0 and "" switch an option on, nil and false leave it off.
Options ReadOptions(lua_State* L, int index) {
    Options options;
    if (lua_isnoneornil(L, index)) return options;
    if (!lua_istable(L, index)) lua::detail::ThrowTypeError(L, index, "table");
    auto flag = [&](const char* name) {
        lua_pushstring(L, name);
        lua_rawget(L, index);
        const bool on = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return on;
    };
    options.pretty = flag("pretty");
    options.sortKeys = flag("sort_keys");
    options.emptyTableAsArray = flag("empty_table_as_array");
    return options;
}

// An object key as text; JSON keys are strings, so numbers are written out.
std::string KeyText(lua_State* L, int index) {
    // The type is tested first because lua_tolstring turns a number into a string in place, and a
    // key changed that way would break the caller's lua_next loop.
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        return std::string(text, size);
    }
    if (lua_type(L, index) == LUA_TNUMBER) {
        if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
        char text[64];
        // Lua stores a float key such as 2.0 as the integer 2, so this branch sees keys such as
        // 2.5, written "2.5".
        std::snprintf(text, sizeof text, "%.14g", lua_tonumber(L, index));
        return text;
    }
    throw engine::ArgumentException(std::string("cannot encode a table key of type ") +
                                    luaL_typename(L, index));
}

// True when the keys are exactly 1..n.
bool IsSequence(lua_State* L, int index, lua_Integer n) {
    // Keys in a table are unique, so n integer keys that all lie in 1..n must be exactly 1..n. For
    // keys 1, 2 and 4 the length may be reported as 2 or 4: with 2, key 4 is out of range, and
    // with 4, the count is 3, so both answers are false.
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pop(L, 1);
        if (!lua_isinteger(L, -1)) {
            // Leaving the loop early means lua_next will not remove the key, so it is popped here.
            lua_pop(L, 1);
            return false;
        }
        const lua_Integer key = lua_tointeger(L, -1);
        if (key < 1 || key > n) {
            lua_pop(L, 1);
            return false;
        }
        ++count;
    }
    return count == n;
}

// A raw length of 0 does not show this, since a table with only string keys has that length too.
bool IsEmpty(lua_State* L, int index) {
    lua_pushnil(L);
    if (!lua_next(L, index)) return true;
    lua_pop(L, 2);
    return false;
}

// Lua values to JSON, reading the tables raw (no metamethods run while C++ objects are live).
template <class Writer>
class Encoder {
public:
    // The writer and the options are held by reference and must outlive the encoder.
    Encoder(lua_State* L, Writer& writer, const Options& options)
        : L_(L), writer_(writer), options_(options) {}

    // Writes one value and leaves the stack as it found it; tables come back here for their
    // elements. The depth is the number of tables around the value.
    void Write(int index, int depth) {
        // Callers pass -1, which would mean another slot as soon as something is pushed.
        index = lua_absindex(L_, index);
        switch (lua_type(L_, index)) {
            case LUA_TNIL:
                writer_.Null();
                return;
            case LUA_TBOOLEAN:
                writer_.Bool(lua_toboolean(L_, index) != 0);
                return;
            case LUA_TNUMBER:
                // Integers keep all 64 bits, and the float 1.0 is written as 1.0, so it decodes as
                // a float again.
                if (lua_isinteger(L_, index)) {
                    writer_.Int64(lua_tointeger(L_, index));
                } else {
                    const double number = lua_tonumber(L_, index);
                    if (!std::isfinite(number))
                        throw engine::ArgumentException("cannot encode NaN or infinity");
                    writer_.Double(number);
                }
                return;
            case LUA_TSTRING: {
                std::size_t size = 0;
                const char* text = lua_tolstring(L_, index, &size);
                writer_.String(text, static_cast<rapidjson::SizeType>(size), true);
                return;
            }
            case LUA_TLIGHTUSERDATA:
                // Matches what decoding pushes for null. Other light userdata fall through to the
                // error.
                if (lua_touserdata(L_, index) == nullptr) {
                    writer_.Null();
                    return;
                }
                break;
            case LUA_TTABLE:
                WriteTable(index, depth);
                return;
            default:
                break;
        }
        throw engine::ArgumentException(std::string("cannot encode a ") + luaL_typename(L_, index) +
                                        " value");
    }

private:
    void WriteTable(int index, int depth) {
        // A table that contains itself would recurse without end; this limit is what stops it.
        if (depth >= kMaxDepth) {
            throw engine::ArgumentException(
                "cannot encode tables nested this deep (or a table that contains itself)");
        }
        // Each level keeps values on the Lua stack while its children are written, and Lua
        // guarantees a C function only 20 free slots at the start.
        if (!lua_checkstack(L_, 6)) throw engine::ArgumentException("Lua stack overflow");
        Shape shape = MarkedShape(L_, index);
        const auto length = static_cast<lua_Integer>(lua_rawlen(L_, index));
        // A marker overrides the keys. Unmarked {10, 20} gives [10,20], but marked as an object it
        // gives {"1":10,"2":20}. Unmarked {10, x=1} fails the sequence test and becomes an object
        // with the keys "1" and "x".
        if (shape == Shape::Unmarked) {
            if (length > 0 && IsSequence(L_, index, length))
                shape = Shape::Array;
            else if (IsEmpty(L_, index))
                shape = options_.emptyTableAsArray ? Shape::Array : Shape::Object;
            else
                shape = Shape::Object;
        }
        if (shape == Shape::Array) {
            writer_.StartArray();
            // In a table marked as an array, holes below the length are written as null and keys
            // outside 1..length are left out.
            for (lua_Integer i = 1; i <= length; ++i) {
                lua_rawgeti(L_, index, i);
                Write(-1, depth + 1);
                lua_pop(L_, 1);
            }
            writer_.EndArray();
            return;
        }
        writer_.StartObject();
        if (options_.sortKeys)
            WriteSortedMembers(index, depth);
        else
            WriteMembers(index, depth);
        writer_.EndObject();
    }

    void WriteKey(const std::string& key) {
        writer_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()), true);
    }

    // Members come out in lua_next order, which Lua leaves unspecified.
    void WriteMembers(int index, int depth) {
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            WriteKey(KeyText(L_, -2));
            Write(-1, depth + 1);
            lua_pop(L_, 1);
        }
    }

    void WriteSortedMembers(int index, int depth) {
        // Holds the text to sort by and write, plus the original key for the lookup. The text
        // alone is not enough: 1 and "1" read the same but are different keys in the table.
        struct Key {
            std::string text;
            int type;
            lua_Integer integer;
            lua_Number number;
        };
        std::vector<Key> keys;
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            lua_pop(L_, 1);
            Key key{KeyText(L_, -1), lua_type(L_, -1), 0, 0};
            // A type of -1 marks a float key, so that the second loop pushes it back as a float.
            if (key.type == LUA_TNUMBER) {
                if (lua_isinteger(L_, -1))
                    key.integer = lua_tointeger(L_, -1);
                else
                    key.number = lua_tonumber(L_, -1), key.type = -1;
            }
            keys.push_back(std::move(key));
        }
        // The order is by bytes of the text, not by number: keys 1, 2 and 10 come out as "1",
        // "10", "2".
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.text < b.text; });
        for (const Key& key : keys) {
            if (key.type == LUA_TSTRING)
                lua_pushlstring(L_, key.text.data(), key.text.size());
            else if (key.type == LUA_TNUMBER)
                lua_pushinteger(L_, key.integer);
            else
                lua_pushnumber(L_, key.number);
            lua_rawget(L_, index);
            WriteKey(key.text);
            Write(-1, depth + 1);
            lua_pop(L_, 1);
        }
    }

    lua_State* L_;
    Writer& writer_;
    const Options& options_;
};

// The text is returned only once the whole value is written; an exception on the way discards the
// buffer.
std::string EncodeValue(lua_State* L, int index, const Options& options) {
    rapidjson::StringBuffer buffer;
    if (options.pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        Encoder<decltype(writer)>(L, writer, options).Write(index, 0);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        Encoder<decltype(writer)>(L, writer, options).Write(index, 0);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Pushes exactly one value on success. When it throws, half-built tables stay on the stack for the
// caller to remove.
void PushValue(lua_State* L, const rapidjson::Value& value, int depth) {
    if (depth >= kMaxDepth) throw engine::FormatException("JSON nested too deep to decode");
    if (!lua_checkstack(L, 4)) throw engine::FormatException("Lua stack overflow");
    switch (value.GetType()) {
        case rapidjson::kNullType:
            // Storing nil would drop the member or leave a hole in the array, so {"a":null} keeps
            // its key through this value.
            lua_pushlightuserdata(L, nullptr);
            return;
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            lua_pushboolean(L, value.GetBool());
            return;
        case rapidjson::kNumberType:
            // 5 becomes a Lua integer; 5.0, 5e0 and whole numbers beyond the signed 64-bit range,
            // such as 9223372036854775808, become floats.
            if (value.IsInt64())
                lua_pushinteger(L, value.GetInt64());
            else
                lua_pushnumber(L, value.GetDouble());
            return;
        case rapidjson::kStringType:
            lua_pushlstring(L, value.GetString(), value.GetStringLength());
            return;
        case rapidjson::kArrayType: {
            lua_createtable(L, static_cast<int>(value.Size()), 0);
            lua_Integer i = 0;
            for (const auto& element : value.GetArray()) {
                PushValue(L, element, depth + 1);
                lua_rawseti(L, -2, ++i);
            }
            PushMarker(L, Shape::Array);
            lua_setmetatable(L, -2);
            return;
        }
        case rapidjson::kObjectType: {
            lua_createtable(L, 0, static_cast<int>(value.MemberCount()));
            for (const auto& member : value.GetObject()) {
                // Keys stay strings, so {"1":true} is read with t["1"], not t[1]. If a name occurs
                // twice, the later value replaces the earlier one.
                lua_pushlstring(L, member.name.GetString(), member.name.GetStringLength());
                PushValue(L, member.value, depth + 1);
                lua_rawset(L, -3);
            }
            PushMarker(L, Shape::Object);
            lua_setmetatable(L, -2);
            return;
        }
    }
}

// Pushes the decoded value (1 result) or nil and the parse error (2 results).
int DecodeText(lua_State* L, std::string_view text) {
    rapidjson::Document document;
    // The iterative parser does not recurse on nested input, so very deep text reaches the depth
    // check in PushValue instead of exhausting the C++ stack. Full precision rounds decimal
    // numbers to the nearest double.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(
        text.data(), text.size());
    if (document.HasParseError()) {
        lua_pushnil(L);
        lua_pushfstring(L, "%s (at offset %d)",
                        rapidjson::GetParseError_En(document.GetParseError()),
                        static_cast<int>(document.GetErrorOffset()));
        return 2;
    }
    const int top = lua_gettop(L);
    try {
        PushValue(L, document, 0);
    } catch (const engine::FormatException& e) {
        // Drops the partly built tables so that nil and the message are the two results.
        lua_settop(L, top);
        lua_pushnil(L);
        lua_pushstring(L, e.what());
        return 2;
    }
    return 1;
}

int Encode(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        // An explicit nil is accepted and encodes as null; only a missing argument is an error.
        if (lua_isnone(L, 1)) throw lua::BadArgument(1, "value expected");
        const std::string text = EncodeValue(L, 1, ReadOptions(L, 2));
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

int Decode(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        return DecodeText(L, lua::Stack<std::string_view>::Check(L, 1));
    });
}

int Load(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string path(lua::Stack<std::string_view>::Check(L, 1));
        const std::optional<std::string> text = engine::files::TryReadFile(path);
        if (!text) {
            lua_pushnil(L);
            lua_pushfstring(L, "cannot read file '%s'", path.c_str());
            return 2;
        }
        return DecodeText(L, *text);
    });
}

// The value comes first, then the path, then the options.
int Dump(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string path(lua::Stack<std::string_view>::Check(L, 2));
        // Encoding finishes before the file is touched, so a value that cannot be encoded leaves
        // an existing file as it was. Such an error is thrown from outside the try block, while a
        // failed write returns false and a message.
        const std::string text = EncodeValue(L, 1, ReadOptions(L, 3));
        try {
            engine::files::WriteFileAtomic(path, text);
        } catch (const engine::IOException& e) {
            lua_pushboolean(L, false);
            lua_pushstring(L, e.what());
            return 2;
        }
        lua_pushboolean(L, true);
        return 1;
    });
}

// Returns the table (a new one for nil) with the marker as its metatable.
int Mark(lua_State* L, Shape shape) {
    if (lua_isnoneornil(L, 1)) {
        lua_newtable(L);
    } else if (lua_istable(L, 1)) {
        // The caller's own table is marked in place, not a copy.
        lua_pushvalue(L, 1);
    } else {
        lua::detail::ThrowTypeError(L, 1, "table");
    }
    const int table = lua_gettop(L);
    // Setting the marker replaces the metatable, so one without a valid __jsontype is refused
    // rather than lost. A table that is already marked may switch from array to object or back.
    if (lua_getmetatable(L, table)) {
        lua_pop(L, 1);
        if (MarkedShape(L, table) == Shape::Unmarked)
            throw engine::ArgumentException("the table has a metatable of its own");
    }
    PushMarker(L, shape);
    lua_setmetatable(L, table);
    return 1;
}

int MarkObject(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) { return Mark(L, Shape::Object); });
}

int MarkArray(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) { return Mark(L, Shape::Array); });
}

}  // namespace

int RapidJsonModule::Open(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"encode", &Encode},     {"decode", &Decode},   {"load", &Load},    {"dump", &Dump},
        {"object", &MarkObject}, {"array", &MarkArray}, {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    // Light userdata compare equal by address, so scripts can test a decoded value against this
    // field to recognise null.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");
    lua_pushstring(L, kName);
    lua_setfield(L, -2, "_NAME");
    return 1;
}

void RapidJsonModule::Register(lua::Runtime& runtime) {
    runtime.AddNativeModule(kName, &Open);
}

}  // namespace Brivok
