// The scripts' JSON module, used from Lua as scripts use it.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/RapidJsonModule.h"

namespace {

// Runs short Lua chunks against the JSON module in a plain Lua runtime and compares what they
// return as text. The constructor makes the module reachable as the global `json`, and Run turns a
// chunk's results, or the error it raised, into one string, so most cases are just a chunk and its
// expected text. The cases within a test share one runtime, while each test gets its own fixture,
// so globals and files do not carry over from one test to the next.
class RapidJsonTest : public ::testing::Test {
protected:
    RapidJsonTest() {
        // Registration has to come before the require, which finds the module by name. The result
        // goes into a global because a local would end with this chunk.
        Brivok::RapidJsonModule::Register(runtime_);
        runtime_.DoString("json = require('rapidjson')");
    }
    // The chunk's results joined with '|' (tostring of each), or "error: <message>".
    std::string Run(const std::string& chunk) {
        try {
            auto results = runtime_.DoString(chunk);
            std::string out;
            lua_State* L = runtime_.state();
            for (const auto& r : results) {
                r.Push(L);
                out += (out.empty() ? "" : "|") + std::string(luaL_tolstring(L, -1, nullptr));
                // luaL_tolstring pushes its string on top of the value, so two slots are popped.
                // The text is copied first, since its pointer is only good while the string is on
                // the stack.
                lua_pop(L, 2);
            }
            return out;
        } catch (const lua::LuaException& e) {
            return "error: " + e.message();
        }
    }
    lua::Runtime runtime_;
    testing_support::TempDir dir_;
};

TEST_F(RapidJsonTest, EncodesLuaValues) {
    // Text passes through C++ and then Lua escaping: the third chunk gives Lua a real newline,
    // which must come out as a backslash and an n. A sequence becomes an array, while keys 1 and 3
    // leave a gap and so give an object with string keys.
    const std::pair<const char*, const char*> cases[] = {
        {"return json.encode(1)", "1"},
        {"return json.encode(1.5)", "1.5"},
        {"return json.encode('a\"b\\n')", "\"a\\\"b\\n\""},
        {"return json.encode(true)", "true"},
        {"return json.encode(json.null)", "null"},
        {"return json.encode({1, 2, 'x'})", "[1,2,\"x\"]"},
        {"return json.encode({a = 1})", "{\"a\":1}"},
        {"return json.encode({[1] = 'a', [3] = 'c'})", "{\"1\":\"a\",\"3\":\"c\"}"},
        {"return json.encode({})", "{}"},
        {"return json.encode({}, {empty_table_as_array = true})", "[]"},
        {"return json.encode(json.array({}))", "[]"},
        {"return json.encode(json.object({1, 2}))", "{\"1\":1,\"2\":2}"},
        {"return json.encode({b = 1, a = {c = 2, b = 3}}, {sort_keys = true})",
         "{\"a\":{\"b\":3,\"c\":2},\"b\":1}"},
        {"return json.encode({a = {1}}, {pretty = true})", "{\n    \"a\": [\n        1\n    ]\n}"},
        {"return json.encode({x = json.null})", "{\"x\":null}"},
    };
    for (const auto& [chunk, expected] : cases)
        EXPECT_EQ(Run(chunk), expected) << chunk;
}

TEST_F(RapidJsonTest, RefusesWhatJsonCannotHold) {
    const std::pair<const char*, const char*> cases[] = {
        {"return json.encode(print)", "cannot encode a function value"},
        {"return json.encode(0/0)", "cannot encode NaN or infinity"},
        {"return json.encode({[true] = 1})", "cannot encode a table key of type boolean"},
        {"local t = {} t.t = t return json.encode(t)", "nested this deep"},
        {"return json.object(setmetatable({}, {}))", "the table has a metatable of its own"},
    };
    for (const auto& [chunk, expected] : cases) {
        const std::string result = Run(chunk);
        // A substring is compared because Run puts "error: " in front of the message. The table
        // that holds itself is expected to fail on its depth.
        EXPECT_NE(result.find(expected), std::string::npos) << chunk << " → " << result;
    }
}

TEST_F(RapidJsonTest, DecodesAndRoundTrips) {
    // A JSON null must arrive as json.null, because a nil would leave a hole in the array.
    EXPECT_EQ(Run("local v = json.decode('{\"a\":[1,2.5,\"x\",null,true],\"b\":{}}')\n"
                  "return math.type(v.a[1]), v.a[2], v.a[3], v.a[4] == json.null, v.a[5], "
                  "json.encode(v.b)"),
              "integer|2.5|x|true|true|{}");
    // Empty arrays stay arrays, objects stay objects.
    EXPECT_EQ(
        Run("return json.encode(json.decode('{\"list\":[],\"map\":{}}'), {sort_keys = true})"),
        "{\"list\":[],\"map\":{}}");
    EXPECT_EQ(Run("return json.decode('\"a\\\\u0000b\"'):len()"), "3");
    EXPECT_EQ(Run("return json.decode('9223372036854775807')"), "9223372036854775807");
    // 2^64 - 1 does not fit Lua's signed 64-bit integer, so it becomes a float, unlike 2^63 - 1
    // above, which stays exact.
    EXPECT_EQ(Run("return json.decode('18446744073709551615')"), "1.844674407371e+19");
}

TEST_F(RapidJsonTest, DecodeErrorsAreReturnedNotRaised) {
    // Offsets count from 0: the input has five characters, so 5 is its end. In the next case 4 is
    // the x.
    EXPECT_EQ(Run("return json.decode('{\"a\":')"), "nil|Invalid value. (at offset 5)");
    EXPECT_EQ(Run("return json.decode('[1] x')"),
              "nil|The document root must not be followed by other values. (at offset 4)");
    EXPECT_EQ(Run("return json.decode(string.rep('[', 2000) .. string.rep(']', 2000))"),
              "nil|JSON nested too deep to decode");
}

TEST_F(RapidJsonTest, DumpsAndLoadsFiles) {
    const std::string path = (dir_ / "data.json").string();
    // Kept as a global so that the later chunks can build on it, as `path .. '.missing'` does.
    runtime_.Globals().Set("path", runtime_.DoString("return '" + path + "'").at(0));
    EXPECT_EQ(Run("return json.dump({score = 10, tags = {'a'}}, path, {sort_keys = true})"),
              "true");
    EXPECT_EQ(engine::files::ReadFile(path), "{\"score\":10,\"tags\":[\"a\"]}");
    EXPECT_EQ(Run("local v = json.load(path) return v.score, v.tags[1]"), "10|a");
    EXPECT_EQ(Run("return json.load(path .. '.missing')"),
              "nil|cannot read file '" + path + ".missing'");
    // The six characters are "false" and the separator, which shows that a second result follows
    // without fixing its text.
    EXPECT_EQ(
        Run("return json.dump({}, '" + (dir_ / "no/such/dir/x.json").string() + "')").substr(0, 6),
        "false|");
}

}  // namespace
