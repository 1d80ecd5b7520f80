#pragma once

// The scripts' protocol-buffers codec, the native module "pb", and its schema compiler
// "protoc", both on libprotobuf:
//
//   pb.load(bytes) → true | false, message         a serialized FileDescriptorSet
//   pb.loadfile(file) → true | false, message      the same from a file
//   pb.encode(type, table) → bytes                 raises an error for what the type cannot hold
//   pb.decode(type, bytes[, table]) → table        raises an error for bad bytes
//   pb.clear([type])                               forgets every type, or the file of one type
//   pb.types() → iterator of name, basename, kind  kind: "message", "map" or "enum"
//   pb.type(type) → name, basename, kind | nil
//   pb.fields(type) → iterator of name, number, type, default, label, oneof
//   pb.field(type, name | number) → name, number, type, default, label, oneof | nil
//   pb.enum(type, name | number) → number | name | nil
//   pb.defaults(type) → table of the default values of the type's singular fields
//   pb.option(name)                                see kOptions in the source
//   pb.tohex(bytes) → "0A 0B ..."; pb.fromhex(text) → bytes
//
//   protoc:load(text[, name]) → true               compiles .proto text and loads it into pb
//   protoc:compile(text[, name]) → bytes           the FileDescriptorSet of the text
//   protoc:loadfile(file) → true                   a .proto file, found through protoc.paths
//   protoc:addpath(dir); protoc.new() → a compiler of its own paths
//
// Imports are resolved from the types already loaded, the well-known types of libprotobuf, and
// files in the compiler's paths. Encode and decode work on the wire format straight from and
// into Lua tables; messages nest at most 64 deep both ways (a table containing itself is an
// error), and bytes that are not a valid message raise an error.

struct lua_State;

namespace lua {
class Runtime;
struct ModuleDoc;
}  // namespace lua

namespace Brivok {

class PbModule {
public:
    static constexpr const char* kName = "pb";
    static constexpr const char* kCompilerName = "protoc";
    static constexpr int kMaxDepth = 64;
    static int Open(lua_State* L);
    static int OpenCompiler(lua_State* L);
    // Makes require("pb") and require("protoc") available in `runtime`.
    static void Register(lua::Runtime& runtime);
    // Sends libprotobuf's own log lines to the engine log, as "libprotobuf: <message>" at
    // their level (once per process; Register does it).
    static void RouteLibraryLog();
    // The two modules in the scripts' API reference.
    static lua::ModuleDoc Doc();
    static lua::ModuleDoc CompilerDoc();
};

}  // namespace Brivok
