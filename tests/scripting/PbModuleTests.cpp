// The scripts' protobuf module, used from Lua as scripts use it, checked against protoc's own
// encoder and decoder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "engine/core/Debug.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/PbModule.h"

namespace {

// Runs Lua chunks against the pb and protoc modules and compares the results, as text or bytes,
// with fixed strings or with the protoc program's output. The fixture writes both schemas to a
// temporary directory that the script loader and the program share, so the two sides work from the
// same definitions. Run gives readable results and errors, while Bytes and SetGlobalBytes carry
// wire data out of and into Lua unchanged. A chunk that switches a pb option to another mode
// switches it back before it returns, because later chunks of the test use the same module state.
const char* const kProto = R"(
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
)";

// Covers what proto2 does differently: required fields, written defaults, repeated numbers that
// are unpacked unless marked, and a closed enum. Mode has no zero value, so a default for it has
// to be one of its named values.
const char* const kProto2 = R"(
syntax = "proto2";
package legacy;
enum Mode { SLOW = 1; FAST = 2; }
message Old {
  required int32 id = 1;
  optional string name = 2 [default = "anon"];
  optional Mode mode = 3 [default = FAST];
  repeated sint32 values = 4;
  repeated sint32 packed_values = 5 [packed = true];
}
)";

// The same message as Lua sees it and as protoc's text format spells it.
const char* const kAllLua = R"({
  i32 = -7, i64 = -9007199254740993, u32 = 4000000000, u64 = -1,
  s32 = -100, s64 = -5000000000, f32 = 123, f64 = 1234567890123, sf32 = -5, sf64 = -6,
  fl = 0.5, db = 2.25, flag = true, text = 'héllo', data = '\0\1\255', suit = 'SPADES',
  card = {rank = 12, suit = 'HEARTS'},
  packed = {1, 2, 300}, unpacked = {-1, 0, 5}, names = {'a', '', 'c'},
  hand = {{rank = 1}, {rank = 2, suit = 2}},
  scores = {alice = 3, bob = -4}, seats = {[1] = {rank = 9}, [7] = {rank = 10}},
  seat = 4, child = {i32 = 1, child = {text = 'deep'}},
})";

// Must stay equal to kAllLua field by field. Lua integers are signed 64-bit, so u64 = -1 there is
// 18446744073709551615 here, the same bits. The i64 value is -(2^53 + 1), which a double cannot
// hold, so a detour through floating point would show. In the octal escapes \303\251 is é and \377
// is byte 255.
const char* const kAllText = R"(
i32: -7 i64: -9007199254740993 u32: 4000000000 u64: 18446744073709551615
s32: -100 s64: -5000000000 f32: 123 f64: 1234567890123 sf32: -5 sf64: -6
fl: 0.5 db: 2.25 flag: true text: "h\303\251llo" data: "\000\001\377" suit: SPADES
card { rank: 12 suit: HEARTS }
packed: [1, 2, 300] unpacked: [-1, 0, 5] names: "a" names: "" names: "c"
hand { rank: 1 } hand { rank: 2 suit: SPADES }
scores { key: "alice" value: 3 } scores { key: "bob" value: -4 }
seats { key: 1 value { rank: 9 } } seats { key: 7 value { rank: 10 } }
seat: 4 child { i32: 1 child { text: "deep" } }
)";

class PbTest : public ::testing::Test {
protected:
    // The order is fixed: the modules are registered before require asks for them, and the files
    // are written and the path added before loadfile looks for them. The globals pb and protoc
    // stay for the later chunks of the test.
    PbTest() {
        Brivok::PbModule::Register(runtime_);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the loader opens it.
        std::ofstream(dir_ / "game.proto") << kProto;
        std::ofstream(dir_ / "legacy.proto") << kProto2;
        runtime_.DoString("pb = require('pb') protoc = require('protoc')");
        Run("protoc:addpath('" + dir_.path().string() + "')");
        EXPECT_EQ(Run("return protoc:loadfile('game.proto')"), "true");
        EXPECT_EQ(Run("return protoc:loadfile('legacy.proto')"), "true");
    }
    // Joins the chunk's results with bars, so return 1, nil gives "1|nil" and no result gives an
    // empty string. An error comes back as text starting with "error: ", which lets tests search
    // its message. The text of a result ends at its first zero byte, so binary values are compared
    // inside Lua or fetched with Bytes.
    std::string Run(const std::string& chunk) {
        try {
            auto results = runtime_.DoString(chunk);
            std::string out;
            lua_State* L = runtime_.state();
            for (const auto& r : results) {
                r.Push(L);
                // Values are converted as Lua's tostring would do it. The conversion pushes a
                // second value, hence the pop of two.
                out += (out.empty() ? "" : "|") + std::string(luaL_tolstring(L, -1, nullptr));
                lua_pop(L, 2);
            }
            return out;
        } catch (const lua::LuaException& e) {
            return "error: " + e.message();
        }
    }
    // Runs protoc with `input` on its standard input; its standard output.
    std::string Protoc(const std::string& arguments, const std::string& input) {
        const auto in = dir_ / "in.bin";
        const auto out = dir_ / "out.bin";
        engine::files::WriteFileAtomic(in, input);
        // The -I path is the fixture's directory, so the schema names in the arguments resolve to
        // the files written by the constructor. Input and output go through files, which keeps
        // binary data out of the command line.
        const std::string command = std::string(BRIVOK_PROTOC) + " -I" + dir_.path().string() +
                                    " " + arguments + " < " + in.string() + " > " + out.string();
        // A failed run of protoc is reported with its whole command, and the caller's comparison
        // then still takes place.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return engine::files::ReadFile(out);
    }
    // The bytes of a Lua string result.
    std::string Bytes(const std::string& chunk) {
        // Unlike Run, this lets a script error out as an exception, so a failed encode cannot pass
        // for message bytes. The chunk has to return a string as its first result.
        auto results = runtime_.DoString(chunk);
        lua_State* L = runtime_.state();
        results.at(0).Push(L);
        std::size_t size = 0;
        // The length is taken from Lua because wire data may contain zero bytes. The bytes are
        // copied before the pop, as the pointer is good only while the value is on the stack.
        const char* data = lua_tolstring(L, -1, &size);
        std::string bytes(data, size);
        lua_pop(L, 1);
        return bytes;
    }
    // Hands bytes to scripts as a global with an explicit length, so zero bytes survive and
    // nothing has to be escaped in chunk text. lua_setglobal takes the value off the stack.
    void SetGlobalBytes(const char* name, const std::string& bytes) {
        lua_State* L = runtime_.state();
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }

    // Members are destroyed in reverse order, so the directory object outlives the runtime that
    // was given its path.
    testing_support::TempDir dir_;
    lua::Runtime runtime_;
};

TEST_F(PbTest, EncodesWhatProtocDecodesAndDecodesWhatProtocEncodes) {
    // Both encodings are passed through protoc's decoder and compared as text, which leaves protoc
    // as the judge of what our bytes mean.
    const std::string ours = Bytes(std::string("return pb.encode('game.All', ") + kAllLua + ")");
    const std::string theirs = Protoc("--encode=game.All game.proto", kAllText);
    // Map entries may come in any order on the wire; protoc's text prints them sorted.
    EXPECT_EQ(Protoc("--decode=game.All game.proto", ours),
              Protoc("--decode=game.All game.proto", theirs));

    // Without maps the bytes themselves are the same, in field-number order.
    EXPECT_EQ(Bytes("return pb.encode('game.All', {child = {i32 = 1}, names = {'a', ''}, s64 = -3, "
                    "u64 = -1, fl = -0.0, packed = {1, 300}, nick = 'n', card = {}})"),
              Protoc("--encode=game.All game.proto",
                     "s64: -3 u64: 18446744073709551615 fl: -0.0 card {} packed: [1, 300] "
                     "names: \"a\" names: \"\" nick: \"n\" child { i32: 1 }"));

    // From here on the input is protoc's encoding, so the decoder is tested without relying on our
    // encoder.
    SetGlobalBytes("wire", theirs);
    // u64 comes back as -1, the signed reading of its 64 bits. The data field is compared inside
    // Lua because Run would cut its text at the leading zero byte.
    EXPECT_EQ(Run("local m = pb.decode('game.All', wire)\n"
                  "return m.i32, m.i64, m.u32, m.u64, m.s32, m.s64, m.f32, m.f64, m.sf32, m.sf64, "
                  "m.fl, m.db, m.flag, m.text, m.data == '\\0\\1\\255', m.suit"),
              "-7|-9007199254740993|4000000000|-1|-100|-5000000000|123|1234567890123|-5|-6|0.5|"
              "2.25|true|héllo|true|SPADES");
    // "a,,c" shows that an empty string in a repeated field keeps its place. hand[1] carried no
    // suit and gets the zero value's name. For the oneof, m.choice names the member that is set,
    // seat, while nick stays nil.
    EXPECT_EQ(Run("local m = pb.decode('game.All', wire)\n"
                  "return m.card.rank, m.card.suit, table.concat(m.packed, ','), "
                  "table.concat(m.unpacked, ','), table.concat(m.names, ','), #m.hand, "
                  "m.hand[2].suit, m.hand[1].suit, m.scores.alice, m.scores.bob, m.seats[7].rank, "
                  "m.seat, m.nick, m.choice, m.child.child.text, m.child.i32"),
              "12|HEARTS|1,2,300|-1,0,5|a,,c|2|SPADES|SUIT_NONE|3|-4|10|4|nil|seat|deep|1");
    // Decoded tables encode back to the same message.
    EXPECT_EQ(Protoc("--decode=game.All game.proto",
                     Bytes("return pb.encode('game.All', pb.decode('game.All', wire))")),
              Protoc("--decode=game.All game.proto", theirs));
}

TEST_F(PbTest, Proto2PackingPresenceAndDefaults) {
    // The two lists hold the same numbers to show both layouts. sint32 is zigzag-coded, so -1
    // becomes 1 and 2 becomes 4: values is written as 20 01 20 04, a tag before each number, and
    // packed_values as 2a 02 01 04, one tag and a length.
    const std::string ours = Bytes(
        "return pb.encode('legacy.Old', {id = 5, values = {-1, 2}, packed_values = {-1, 2}})");
    // Without maps the bytes themselves are the same.
    EXPECT_EQ(ours, Protoc("--encode=legacy.Old legacy.proto",
                           "id: 5 values: [-1, 2] packed_values: [-1, 2]"));
    SetGlobalBytes("wire", ours);
    // In the automatic mode an absent proto2 field reads as nil even where the schema writes a
    // default, so a script can tell "not sent" from "sent with the default value".
    EXPECT_EQ(Run("local m = pb.decode('legacy.Old', wire)\n"
                  "return m.id, m.name, m.mode, table.concat(m.values, ',')"),
              "5|nil|nil|-1,2");
    // With defaults switched on, the same bytes give the schema's values. The mode is put back
    // after the decode and before the return, so the table keeps its defaults while the following
    // checks run in automatic mode.
    EXPECT_EQ(Run("pb.option('use_default_values') local m = pb.decode('legacy.Old', wire)\n"
                  "pb.option('auto_default_values') return m.name, m.mode"),
              "anon|FAST");
    // id has no written default and shows its type's zero, while a repeated field has no default
    // at all and is nil.
    EXPECT_EQ(Run("local d = pb.defaults('legacy.Old') return d.id, d.name, d.mode, d.values"),
              "0|anon|FAST|nil");
    // proto3 scalars without presence come back with their zero values.
    EXPECT_EQ(
        Run("local m = pb.decode('game.All', '') return m.i32, m.text, m.suit, m.card, m.nick"),
        "0||SUIT_NONE|nil|nil");
    // Empty input is a valid message with no fields. With defaults switched off even a proto3
    // number is nil instead of 0.
    EXPECT_EQ(Run("pb.option('no_default_values') local m = pb.decode('game.All', '')\n"
                  "pb.option('auto_default_values') return m.i32"),
              "nil");
    // A closed enum refuses numbers it does not name.
    EXPECT_NE(Run("return pb.encode('legacy.Old', {id = 1, mode = 7})").find("no value 7 in enum"),
              std::string::npos);
}

TEST_F(PbTest, OptionsAndTheDecodeTable) {
    // As text, u64 = -1 is written as the unsigned number, and i64 can also be given as text when
    // encoding. The enum arrives as 2 instead of SPADES. The values are decoded before the options
    // are switched back, so they keep the form they were read in.
    EXPECT_EQ(Run("pb.option('enum_as_value') pb.option('int64_as_string')\n"
                  "local m = pb.decode('game.All', pb.encode('game.All', {suit = 2, u64 = -1, i64 "
                  "= '-12'}))\n"
                  "pb.option('enum_as_name') pb.option('int64_as_number')\n"
                  "return m.suit, m.u64, m.i64"),
              "2|18446744073709551615|-12");
    // A table passed as third argument is filled and returned itself, and keys the message does
    // not know, such as extra, are left alone.
    EXPECT_EQ(Run("local t = {extra = 1} local r = pb.decode('game.Card', pb.encode('game.Card', "
                  "{rank = 3}), t)\n"
                  "return r == t, t.extra, t.rank"),
              "true|1|3");
    // The oneof member that comes last holds; a message seen twice merges.
    SetGlobalBytes("wire", std::string("\xc2\x01\x01"
                                       "a"
                                       "\xc8\x01\x03\x8a\x01\x02\x08\x05\x8a\x01\x02\x10\x02",
                                       17));
    // The bytes hold nick "a", then seat 3, then card twice, first with rank 5 and then with suit
    // 2. Setting seat clears nick, as both belong to one oneof, while the second card adds its
    // suit and leaves the rank of the first.
    EXPECT_EQ(Run("local m = pb.decode('game.All', wire) return m.nick, m.seat, m.choice, "
                  "m.card.rank, m.card.suit"),
              "nil|3|seat|5|SPADES");
    EXPECT_NE(Run("pb.option('fast')").find("unknown option 'fast'"), std::string::npos);
}

TEST_F(PbTest, BadValuesAreLuaErrors) {
    // Each row pairs a chunk with a part of its error. The message leads to the value through the
    // nesting, as in hand[2]: rank. Values are not bent to fit: 1 is no boolean, 1 << 40 does not
    // fit an int32, and a table that contains itself ends at the depth limit instead of recursing
    // forever.
    const std::pair<const char*, const char*> cases[] = {
        {"pb.encode('game.Nope', {})", "unknown message type 'game.Nope'"},
        {"pb.encode('game.All', {i32 = 'x'})", "i32: integer text expected, got 'x'"},
        {"pb.encode('game.All', {i32 = 1.5})", "i32: number has no integer representation"},
        {"pb.encode('game.All', {i32 = 1 << 40})", "i32: integer out of range"},
        {"pb.encode('game.All', {u32 = -1})", "u32: integer out of range"},
        {"pb.encode('game.All', {flag = 1})", "flag: boolean expected, got number"},
        {"pb.encode('game.All', {text = {}})", "text: string expected, got table"},
        {"pb.encode('game.All', {suit = 'CLUBS'})", "suit: no value 'CLUBS' in enum game.Suit"},
        {"pb.encode('game.All', {hand = {{rank = 1}, {rank = 'x'}}})",
         "hand[2]: rank: integer text"},
        {"pb.encode('game.All', {scores = {a = true}})", "scores[a]: number expected, got boolean"},
        {"pb.encode('game.All', {card = 5})", "card: table expected, got number"},
        {"pb.encode('game.All', {text = '\\255'})", "text: text that is not UTF-8"},
        {"local t = {} t.child = t pb.encode('game.All', t)", "nest deeper than 64"},
        {"pb.decode('game.All', {})", "string expected"},
    };
    // A chunk that succeeds returns nothing, so Run gives an empty string and the search fails as
    // it should.
    for (const auto& [chunk, expected] : cases) {
        const std::string result = Run(chunk);
        EXPECT_NE(result.find(expected), std::string::npos) << chunk << " → " << result;
    }
}

TEST_F(PbTest, BadBytesAreLuaErrors) {
    std::string tooDeep;  // child { child { ... } } beyond the limit, lengths as varints
    // Builds from the inside out: each pass wraps the bytes so far as a child field, tag d2 01 for
    // field 26 with a length, giving 100 levels.
    for (int i = 0; i < 100; ++i) {
        std::string length;
        std::size_t n = tooDeep.size();
        // Writes the length as a varint, seven bits at a time from the low end, with the high bit
        // set while more follow: 129 becomes 81 01. The do loop makes sure that length 0 still
        // gets its one byte.
        do {
            length += static_cast<char>((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
            n >>= 7;
        } while (n);
        tooDeep = std::string("\xd2\x01", 2) + length + tooDeep;
    }
    // The lengths are spelled out because a string built from "\x00" alone would be empty, and an
    // empty message is valid. The overlong varint takes 11 bytes after its tag, one more than a
    // 64-bit value can need.
    const std::string cases[] = {
        std::string("\x08", 1),                                               // a varint cut short
        std::string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12),  // too long
        std::string("\x72\x05"
                    "ab",
                    4),                      // a string longer than the bytes
        std::string("\x72\x02\xff\xfe", 4),  // a proto3 string that is not UTF-8
        std::string("\x07", 1),              // wire type 7
        std::string("\x00", 1),              // field number 0
        tooDeep,
    };
    for (const auto& bytes : cases) {
        SetGlobalBytes("wire", bytes);
        // The same wording is expected for each kind of damage. The bytes are printed as hex, and
        // only when the check fails, since they are not readable as text.
        EXPECT_NE(
            Run("return pb.decode('game.All', wire)").find("the bytes are not a valid game.All"),
            std::string::npos)
            << Run("return pb.tohex(wire)");
    }
}

TEST_F(PbTest, RepeatedValuesSplitAcrossTheBytesAppendInOrder) {
    // hand {rank: 1}, i32, unpacked 7, packed [3, 4], hand {rank: 2}, packed 5 unpacked-style,
    // packed [6], unpacked 8: each list gets its values in the order they came.
    SetGlobalBytes("wire", std::string("\xaa\x01\x02\x08\x01"
                                       "\x08\x05"
                                       "\x98\x01\x07"
                                       "\x92\x01\x02\x03\x04"
                                       "\xaa\x01\x02\x08\x02"
                                       "\x90\x01\x05"
                                       "\x92\x01\x01\x06"
                                       "\x98\x01\x08",
                                       30));
    // Put in front of a chunk, this joins a list into text and shows a message by its rank, so
    // hand can be compared like the number lists.
    const std::string lists =
        "local function list(t) local out = {} for i, v in ipairs(t) do\n"
        "  out[i] = type(v) == 'table' and v.rank or v end return table.concat(out, ',') end\n";
    // packed receives 3 and 4 from one run, 5 from a single value with its own tag (90 01) and 6
    // from another run (92 01). Both layouts are accepted for one field, and the fields in between
    // do not start the list anew.
    EXPECT_EQ(Run(lists + "local m = pb.decode('game.All', wire)\n"
                          "return list(m.hand), m.i32, list(m.packed), list(m.unpacked)"),
              "1,2|5|3,4,5,6|7,8");
    // Into a table given: after what its lists hold.
    EXPECT_EQ(Run(lists + "local m = pb.decode('game.All', wire, {packed = {0}, hand = {{rank = "
                          "9}}})\n"
                          "return list(m.hand), list(m.packed)"),
              "9,1,2|0,3,4,5,6");
    // A run cut short by the end of the bytes is bad bytes, whatever came before it.
    SetGlobalBytes("wire", std::string("\x98\x01\x07\x98\x01", 5));
    // The second tag 98 01 announces another value and the input ends there, so the 7 already read
    // must not be returned as a result.
    EXPECT_NE(Run("return pb.decode('game.All', wire)").find("the bytes are not a valid"),
              std::string::npos);
}

TEST_F(PbTest, LibraryLogLinesGoToTheEngineLog) {
    // The capture has to be in place before the load, since the warning is logged during it.
    engine::ScopedLogCapture log;
    // A file without a syntax line still loads, as proto2, so the missing line shows up only as a
    // warning.
    EXPECT_EQ(Run("return protoc:load('message NoSyntax { optional int32 x = 1; }', "
                  "'nosyntax.proto')"),
              "true");
    bool found = false;
    for (const auto& entry : log->Entries()) {
        // rfind with position 0 matches only at the start of the message, so the test depends on
        // the prefix and the first words, not on the rest of the library's wording.
        if (entry.message.rfind("libprotobuf: No syntax specified", 0) == 0) {
            found = true;
            EXPECT_EQ(entry.level, engine::LogLevel::Warning);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(PbTest, DescribesTheLoadedTypes) {
    EXPECT_EQ(Run("return pb.type('game.All')"), ".game.All|All|message");
    EXPECT_EQ(Run("return pb.type('.game.Suit')"), ".game.Suit|Suit|enum");
    // A map field brings a generated entry type with it, named after the field, and pb reports its
    // kind as map instead of message.
    EXPECT_EQ(Run("return pb.type('game.All.ScoresEntry')"),
              ".game.All.ScoresEntry|ScoresEntry|map");
    EXPECT_EQ(Run("return pb.type('game.None')"), "nil");
    // Five types come from game.proto, Suit, Card, All and the entry types of its two maps, and
    // two from legacy.proto. Adding a type or a map to either schema changes the number.
    EXPECT_EQ(Run("local n = 0 for name, base, kind in pb.types() do n = n + 1 end return n"), "7");
    // The results are name, number, type, default, label and oneof. The label separates packed
    // from repeated, so field 19 with its packed = false reads differently from field 18.
    EXPECT_EQ(Run("return pb.field('game.All', 'packed')"), "packed|18|int32|nil|packed|nil");
    EXPECT_EQ(Run("return pb.field('game.All', 19)"), "unpacked|19|int32|nil|repeated|nil");
    EXPECT_EQ(Run("return pb.field('game.All', 'seat')"), "seat|25|int32|0|optional|choice");
    EXPECT_EQ(Run("return pb.field('game.All', 'card')"), "card|17|.game.Card|nil|optional|nil");
    EXPECT_EQ(Run("return pb.field('game.All', 'scores')"),
              "scores|22|.game.All.ScoresEntry|nil|map|nil");
    EXPECT_EQ(Run("return pb.field('legacy.Old', 'id')"), "id|1|int32|0|required|nil");
    EXPECT_EQ(Run("local names = {} for name, number in pb.fields('game.Card') do\n"
                  "names[#names + 1] = name .. '=' .. number end return table.concat(names, ' ')"),
              "rank=1 suit=2");
    // The lookup works both ways, from name to number and from number to name, and an unknown
    // number gives nil without an error.
    EXPECT_EQ(Run("return pb.enum('game.Suit', 'SPADES'), pb.enum('game.Suit', 1), "
                  "pb.enum('game.Suit', 9)"),
              "2|HEARTS|nil");
    // Lua's \171 is decimal and equals hex AB. Reading hex accepts lower case and skips blanks;
    // the result is compared inside Lua because it begins with a zero byte.
    EXPECT_EQ(Run("return pb.tohex('\\0\\1\\171'), pb.fromhex('00 01ab') == '\\0\\1\\171'"),
              "00 01 AB|true");
    EXPECT_NE(Run("pb.fromhex('0g')").find("not a hex digit"), std::string::npos);
    // Clearing the enum also takes away legacy.Old, which has a field of that type, and leaves the
    // game types loaded.
    EXPECT_EQ(
        Run("pb.clear('legacy.Mode') return pb.type('legacy.Old'), pb.type('game.All') ~= nil"),
        "nil|true");
    // Without a name everything goes, so this has to stay the last check of the test.
    EXPECT_EQ(Run("pb.clear() return pb.type('game.All')"), "nil");
}

TEST_F(PbTest, CompilesAndLoadsSchemas) {
    // What protoc compiles, pb loads; a loaded file of the same name is replaced.
    EXPECT_EQ(Run("local set = protoc:compile('syntax = \"proto3\"; message A { int32 x = 1; }', "
                  "'a.proto')\n"
                  "return pb.load(set), (pb.field('A', 'x'))"),
              "true|x");
    // The parentheses around pb.field keep just its first result, the field's name. x is gone
    // because the new a.proto takes the place of the old one and is not merged with it.
    EXPECT_EQ(Run("protoc:load('syntax = \"proto3\"; message A { string y = 2; }', 'a.proto')\n"
                  "return (pb.field('A', 'x')), (pb.field('A', 'y'))"),
              "nil|y");
    // Imports come from the paths and from libprotobuf's well-known types.
    std::ofstream(dir_ / "uses.proto")
        << "syntax = \"proto3\"; import \"game.proto\"; import \"google/protobuf/any.proto\";\n"
           "message Uses { game.Card card = 1; google.protobuf.Any any = 2; }";
    // The types are cleared first, so game.Card can come only through the import. The new loader
    // starts with its own search path and needs addpath before it can find either file.
    EXPECT_EQ(Run("pb.clear() local c = protoc.new() c:addpath('" + dir_.path().string() +
                  "') c:loadfile('uses.proto')\n"
                  "return pb.decode('Uses', pb.encode('Uses', {card = {rank = 4}})).card.rank"),
              "4");
    // Errors from the parser carry file, line and column, counted from 1: in "message { }" the
    // brace stands at column 9, where a name was expected.
    const std::pair<const char*, const char*> errors[] = {
        {"protoc:load('message { }', 'bad.proto')", "bad.proto:1:9: Expected message name."},
        {"protoc:load('syntax = \"proto3\"; message B { Missing m = 1; }', 'b.proto')",
         "\"Missing\" is not defined"},
        {"protoc:load('import \"nowhere.proto\";', 'c.proto')", "import 'nowhere.proto' not found"},
    };
    for (const auto& [chunk, expected] : errors) {
        const std::string result = Run(chunk);
        EXPECT_NE(result.find(expected), std::string::npos) << chunk << " → " << result;
    }
    SetGlobalBytes("junk", "\xff\xff");
    // Two bytes with their high bits set are an unfinished varint. pb.load answers with false and
    // a reason, where pb.decode would raise an error.
    EXPECT_EQ(Run("return pb.load(junk)"), "false|not a serialized FileDescriptorSet");
}

}  // namespace
