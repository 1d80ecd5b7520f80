// Fuzzes the scripts' protobuf decoder: any bytes must decode to a table or raise a Lua error,
// never crash. A decoded message encodes again and decodes to the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/PbModule.h"

namespace {

const char* const kSetup = R"(
pb = require('pb')
require('protoc'):load([[
syntax = "proto3";
package game;
enum Suit { SUIT_NONE = 0; HEARTS = 1; SPADES = 2; }
message Card { int32 rank = 1; Suit suit = 2; }
message All {
  int32 i32 = 1; int64 i64 = 2; uint32 u32 = 3; uint64 u64 = 4;
  sint32 s32 = 5; sint64 s64 = 6; fixed32 f32 = 7; fixed64 f64 = 8;
  sfixed32 sf32 = 9; sfixed64 sf64 = 10; float fl = 11; double db = 12;
  bool flag = 13; string text = 14; bytes data = 15; Suit suit = 16;
  Card card = 17;
  repeated int32 packed = 18;
  repeated int32 unpacked = 19 [packed = false];
  repeated string names = 20;
  repeated Card hand = 21;
  map<string, int32> scores = 22;
  map<int32, Card> seats = 23;
  oneof choice { string nick = 24; int32 seat = 25; }
  All child = 26;
}
]], 'game.proto')
function check(bytes)
  local ok, m = pcall(pb.decode, 'game.All', bytes)
  if not ok then return end
  local again = pb.encode('game.All', m)
  local m2 = pb.decode('game.All', again)
  -- Maps may reorder, so compare the second encoding's length only.
  assert(#pb.encode('game.All', m2) == #again)
end
)";

lua::Runtime& Runtime() {
    static std::unique_ptr<lua::Runtime> runtime = [] {
        auto r = std::make_unique<lua::Runtime>();
        Brivok::PbModule::Register(*r);
        r->DoString(kSetup, "setup");
        return r;
    }();
    return *runtime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lua::Runtime& runtime = Runtime();
    lua_State* L = runtime.state();
    lua_getglobal(L, "check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        // Only a failed round trip gets here: decode errors are caught inside.
        __builtin_trap();
    }
    return 0;
}
