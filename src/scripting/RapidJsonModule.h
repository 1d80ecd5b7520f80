#pragma once

// The scripts' JSON codec, the native module "rapidjson":
//
//   rapidjson.encode(value[, options]) → text       raises an error for what JSON cannot hold
//   rapidjson.decode(text) → value | nil, message
//   rapidjson.load(file) → value | nil, message
//   rapidjson.dump(value, file[, options]) → true | false, message
//   rapidjson.null                                   JSON null (decode gives it, encode takes it)
//   rapidjson.object(t), rapidjson.array(t) → t      mark a table to encode as an object / array
//
// options: pretty (indented output), sort_keys (object keys in byte order),
// empty_table_as_array (an unmarked empty table encodes as [] instead of {}).
// A table encodes as an array when marked so, or when its keys are exactly 1..n; otherwise as
// an object, whose keys must be strings or numbers. Decoded objects and arrays come marked, so
// that they encode back the same way. Nesting deeper than 1000 levels (or a table containing
// itself) is an error. Integers stay integers both ways.

struct lua_State;

namespace lua {
class Runtime;
}

namespace Brivok {

class RapidJsonModule {
public:
    static constexpr const char* kName = "rapidjson";
    // The module's open function (for package.preload).
    static int Open(lua_State* L);
    // Makes require("rapidjson") available in `runtime`.
    static void Register(lua::Runtime& runtime);
};

}  // namespace Brivok
