// Class bindings: conversions and their errors both ways, overloads, properties, object
// lifetimes, callbacks, and engine objects seen from Lua.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"

namespace {

using lua::LuaException;

// `alive` goes up in both constructors and down in the destructor, so it tells how many counters
// exist at a moment. Copying is deleted: a copy would be an object the constructors never counted.
// The virtual destructor makes the type polymorphic, which C++ requires for finding the real type
// behind a Counter pointer.
struct Counter {
    static inline int alive = 0;
    int value = 0;
    Counter() { ++alive; }
    explicit Counter(int start) : value(start) { ++alive; }
    Counter(const Counter&) = delete;
    virtual ~Counter() { --alive; }
    int Add(int amount) { return value += amount; }
    int value_() const { return value; }
};

struct SpecialCounter : Counter {
    using Counter::Counter;
    std::string Kind() const { return "special"; }
};

enum class Suit { Hearts = 1, Spades = 2 };

// Static functions that mostly hand back what they were given, so that a wrong result points at
// the conversion and not at the function.
struct Probe {
    static std::int32_t Int32(std::int32_t v) { return v; }
    static std::uint8_t UInt8(std::uint8_t v) { return v; }
    static double Number(double v) { return v; }
    static bool Truth(bool v) { return v; }
    static std::string Text(const std::string& v) { return v; }
    // Returns the length the view carries, so a zero byte inside the string is counted rather than
    // ending it.
    static std::size_t Length(std::string_view v) { return v.size(); }
    // Reversing proves that the bytes went through C++ and came back, including 0 and 255.
    static std::vector<std::uint8_t> Bytes(std::vector<std::uint8_t> v) {
        std::reverse(v.begin(), v.end());
        return v;
    }
    static int Sum(const std::vector<int>& v) {
        int total = 0;
        for (int x : v)
            total += x;
        return total;
    }
    static std::vector<std::string> Words() { return {"a", "b"}; }
    static std::optional<int> Maybe(std::optional<int> v) { return v; }
    static Suit Next(Suit s) { return s == Suit::Hearts ? Suit::Spades : Suit::Hearts; }
    // The overloads have different C++ names, so each can be named as a template argument without
    // a cast. They become overloads only where TestBindings registers them all as "Describe".
    static std::string Describe(int) { return "int"; }
    static std::string DescribeText(std::string_view) { return "string"; }
    static std::string DescribeTwo(int, int) { return "two ints"; }
    static std::string DescribeCounter(const Counter&) { return "counter"; }
    static void Throw(std::string_view message) {
        throw engine::ArgumentException(std::string(message));
    }
    static void ThrowPlain() { throw std::runtime_error("plain failure"); }
    static inline int setting = 3;
    // Static, so a Lua function stored here would outlive the runtime of its test. The fixture's
    // destructor empties it, and `fourObjects` too.
    static inline std::function<bool(int)> handler;
    static inline std::function<void(engine::GameObject*, std::string, std::shared_ptr<Counter>,
                                     engine::Transform*)>
        fourObjects;
    static void SetHandler(std::function<bool(int)> h) { handler = std::move(h); }
    // Works on the Lua stack directly: it pushes two values and returns 2, the number of results
    // Lua takes from the top.
    static int Pair(lua_State* L) {
        lua_pushboolean(L, 1);
        lua_pushliteral(L, "two");
        return 2;
    }
    static std::function<int(int)> Doubler() {
        return [](int x) { return 2 * x; };
    }
    // Passes the call to the stored callback. With none set, std::function throws
    // std::bad_function_call.
    static bool CallHandler(int v) { return handler(v); }
    static std::string NameOf(engine::GameObject* object) {
        return object ? object->name() : "null";
    }
    // The declared result is the base type, so the binding must find out by itself that the object
    // is a Transform.
    static engine::Component* AsComponent(engine::Transform* t) { return t; }
    static int Total(const Counter& c) { return c.value; }
    // Makes a SpecialCounter but returns it as a Counter, the shared_ptr counterpart of
    // AsComponent.
    static std::shared_ptr<Counter> Make(int v) { return std::make_shared<SpecialCounter>(v); }
};

struct Pad {
    float x = 0, y = 0;
};

// Adds the test types to a registry. The names in braces are for parameters and show up in the
// printed reference and annotations. A class that names its base, as SpecialCounter does, inherits
// the base's members in Lua but registers its own constructor.
void TestBindings(lua::Registry& registry) {
    registry.Class<Counter>("Test", "Counter")
        .Constructor<>()
        .Constructor<int>({"start"})
        .Method<&Counter::Add>("Add", {"amount"})
        .Property<&Counter::value_>("current")
        .Field<&Counter::value>("value");
    registry.Class<SpecialCounter, Counter>("Test", "SpecialCounter")
        .Constructor<int>({"start"})
        .Method<&SpecialCounter::Kind>("Kind");
    registry.ValueType<Pad>("Test", "Pad").Constructor<>().Field<&Pad::x>("x").Field<&Pad::y>("y");
    registry.Enum<Suit>("Test", "Suit", {{"Hearts", Suit::Hearts}, {"Spades", Suit::Spades}});
    // A StaticProperty takes a way to read and a way to write, and for a plain variable both are
    // its address. "Pair" has to state its result types by hand, because the signature of a raw
    // Lua function says nothing about them.
    registry.Class<Probe>("Test", "Probe")
        .Static<&Probe::Int32>("Int32")
        .Static<&Probe::UInt8>("UInt8")
        .Static<&Probe::Number>("Number")
        .Static<&Probe::Truth>("Truth")
        .Static<&Probe::Text>("Text")
        .Static<&Probe::Length>("Length")
        .Static<&Probe::Bytes>("Bytes")
        .Static<&Probe::Sum>("Sum")
        .Static<&Probe::Words>("Words")
        .Static<&Probe::Maybe>("Maybe")
        .Static<&Probe::Next>("Next")
        .Static<&Probe::Describe>("Describe")
        .Static<&Probe::DescribeText>("Describe")
        .Static<&Probe::DescribeTwo>("Describe")
        .Static<&Probe::DescribeCounter>("Describe")
        .Static<&Probe::Throw>("Throw")
        .Static<&Probe::ThrowPlain>("ThrowPlain")
        .StaticProperty<&Probe::setting, &Probe::setting>("setting")
        .StaticProperty<&Probe::handler, &Probe::handler>("handler", {"sn"})
        .Static<&Probe::SetHandler>("SetHandler", {"handler(sn)"})
        .RawStatic(
            "Pair", &Probe::Pair,
            lua::LuaType{lua::LuaType::Kind::Function,
                         {lua::LuaType{lua::LuaType::Kind::Results,
                                       {lua::LuaType::Kind::Boolean, lua::LuaType::Kind::String}}}})
        .Static<&Probe::Doubler>("Doubler")
        .Static<&Probe::CallHandler>("CallHandler")
        .Static<&Probe::NameOf>("NameOf")
        .Static<&Probe::AsComponent>("AsComponent")
        .Static<&Probe::Total>("Total")
        .Static<&Probe::Make>("Make")
        .StaticProperty<&Probe::fourObjects, &Probe::fourObjects>("fourObjects");
}

// Runs each test on a runtime that knows the engine types and the test types. Checks either
// evaluate an expression to text or run a chunk and look at the C++ side.
class LuaBindingTest : public testing_support::EngineTest {
protected:
    LuaBindingTest() {
        auto registry = std::make_shared<lua::Registry>();
        registry->AddRegistered();
        TestBindings(*registry);
        runtime_.Install(registry);
        // The count is static and carries over between tests, so each one starts from zero.
        Counter::alive = 0;
    }
    // A destructor's body runs before the members are destroyed, so the callbacks let go of their
    // Lua functions while runtime_ still has its state.
    ~LuaBindingTest() override {
        Probe::handler = nullptr;
        Probe::fourObjects = nullptr;
    }

    // The chunk's first result as text (tostring), or "error: <message>".
    std::string Eval(const std::string& expression) {
        try {
            auto results = runtime_.DoString("return tostring(" + expression + ")");
            lua_State* L = runtime_.state();
            results.at(0).Push(L);
            std::string text = lua_tostring(L, -1);
            // Leaves the stack as it was found. Several tests expect it to be empty after calls to
            // Eval.
            lua_pop(L, 1);
            return text;
        } catch (const LuaException& e) {
            return "error: " + e.message();
        }
    }
    void Run(const std::string& chunk) { runtime_.DoString(chunk); }

    lua::Runtime runtime_;
};

TEST_F(LuaBindingTest, ArgumentsAndResultsConvert) {
    // Conversions follow Lua's own habits. A float with a whole value (3.0) and a numeric string
    // ('12') pass as integers, and a number passes as text. Only nil and false are untrue, so 0 is
    // true. A double comes back as a float and prints as "1.0". The string 'a\0b' has length 3.
    const std::pair<const char*, const char*> cases[] = {
        {"Shell.Test.Probe.Int32(-7)", "-7"},
        {"Shell.Test.Probe.Int32(3.0)", "3"},
        {"Shell.Test.Probe.Int32('12')", "12"},
        {"Shell.Test.Probe.UInt8(255)", "255"},
        {"Shell.Test.Probe.Number(1)", "1.0"},
        {"Shell.Test.Probe.Truth(nil)", "false"},
        {"Shell.Test.Probe.Truth(0)", "true"},
        {"Shell.Test.Probe.Text(12)", "12"},
        {"Shell.Test.Probe.Length('a\\0b')", "3"},
        {"Shell.Test.Probe.Bytes('\\1\\0\\255') == '\\255\\0\\1'", "true"},
        {"Shell.Test.Probe.Sum({1, 2, 3})", "6"},
        {"table.concat(Shell.Test.Probe.Words(), ',')", "a,b"},
        {"Shell.Test.Probe.Maybe(nil)", "nil"},
        {"Shell.Test.Probe.Maybe(4)", "4"},
        {"Shell.Test.Probe.Next(Shell.Test.Suit.Hearts) == Shell.Test.Suit.Spades", "true"},
        {"Shell.Test.Probe.Total(Shell.Test.Counter(9))", "9"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(LuaBindingTest, BadArgumentsReadLikeLuasOwnErrors) {
    // Two different failures look alike here. 2^63 is a float beyond Lua's 64-bit integers, so it
    // has no integer form at all, as with 1.5. 2147483648 is a valid Lua integer, one more than an
    // int32 can hold, so it is out of range. Calling Add with a dot puts 5 in the place of the
    // object and blames that as argument 1; with a colon the object is not counted, and 'x' is
    // argument 1.
    const std::pair<const char*, const char*> cases[] = {
        {"Shell.Test.Probe.Int32(2^63)",
         "bad argument #1 to 'Int32' (number has no integer representation)"},
        {"Shell.Test.Probe.Int32(2147483648)", "bad argument #1 to 'Int32' (number out of range)"},
        {"Shell.Test.Probe.UInt8(-1)", "bad argument #1 to 'UInt8' (number out of range)"},
        {"Shell.Test.Probe.Int32(1.5)",
         "bad argument #1 to 'Int32' (number has no integer representation)"},
        {"Shell.Test.Probe.Int32({})", "bad argument #1 to 'Int32' (number expected, got table)"},
        {"Shell.Test.Probe.Int32()", "bad argument #1 to 'Int32' (number expected, got no value)"},
        {"Shell.Test.Probe.Text({})", "bad argument #1 to 'Text' (string expected, got table)"},
        {"Shell.Test.Probe.Sum({1, 'x'})",
         "bad argument #1 to 'Sum' (element 2: number expected, got string)"},
        {"Shell.Test.Probe.Total(Shell.Engine.Vector3(1, 2, 3))",
         "bad argument #1 to 'Total' (Shell.Test.Counter expected, got Shell.Engine.Vector3)"},
        {"Shell.Test.Counter(1).Add(5)",
         "bad argument #1 to 'Add' (Shell.Test.Counter expected, got number)"},
        {"Shell.Test.Counter(1):Add('x')",
         "bad argument #1 to 'Add' (number expected, got string)"},
    };
    for (const auto& [expression, expected] : cases) {
        const std::string result = Eval(expression);
        EXPECT_NE(result.find(expected), std::string::npos) << expression << " → " << result;
        EXPECT_EQ(result.rfind("error: [string \"chunk\"]:1: ", 0), 0u) << result;
    }
}

// The Lua type of the argument decides, not what it could be converted to: '1' would pass as an
// integer but goes to the string version. The number of arguments separates one int from two, and
// a derived object is accepted where its base is expected. Constructors are chosen in the same
// way.
TEST_F(LuaBindingTest, OverloadsAreChosenByTheArgumentsLuaTypes) {
    EXPECT_EQ(Eval("Shell.Test.Probe.Describe(1)"), "int");
    EXPECT_EQ(Eval("Shell.Test.Probe.Describe('1')"), "string");
    EXPECT_EQ(Eval("Shell.Test.Probe.Describe(1, 2)"), "two ints");
    EXPECT_EQ(Eval("Shell.Test.Probe.Describe(Shell.Test.SpecialCounter(1))"), "counter");
    EXPECT_NE(
        Eval("Shell.Test.Probe.Describe(true)").find("no overload of 'Describe' takes (boolean)"),
        std::string::npos);
    EXPECT_EQ(Eval("Shell.Test.Counter().value"), "0");
    EXPECT_EQ(Eval("Shell.Test.Counter(5).value"), "5");
}

TEST_F(LuaBindingTest, PropertiesFieldsAndStatics) {
    // The field and the method work on the same C++ object: 10 set through `value` plus 5 from Add
    // reads back as 15 through `current`.
    Run("c = Shell.Test.Counter(1) c.value = 10 c:Add(5)");
    EXPECT_EQ(Eval("c.current"), "15");
    // `current` was registered with a getter alone, so writing it fails with a message of its own,
    // different from the one for an unknown name.
    EXPECT_NE(Eval("(function() c.current = 1 end)()")
                  .find("'current' of Shell.Test.Counter is read-only"),
              std::string::npos);
    EXPECT_NE(Eval("(function() c.nothing = 1 end)()")
                  .find("Shell.Test.Counter has no member 'nothing' to set"),
              std::string::npos);
    EXPECT_NE(Eval("(function() c.value = 'x' end)()")
                  .find("bad value for 'value' (number expected, got string)"),
              std::string::npos);
    EXPECT_EQ(Eval("c.nothing"), "nil");
    Run("Shell.Test.Probe.setting = 8");
    EXPECT_EQ(Probe::setting, 8);
    EXPECT_EQ(Eval("Shell.Test.Probe.setting"), "8");
    // Value types are copies: changing one changes nothing else.
    Run("p = Shell.Test.Pad() p.x = 2 q = p q.y = 3");
    // `q = p` copies only the Lua reference, so both names mean the same Pad. The y set through q
    // is seen through p, and 2 + 3 gives 5.0.
    EXPECT_EQ(Eval("p.x + p.y"), "5.0");
    EXPECT_EQ(Eval("Shell.Test.Suit.Spades"), "2");
}

TEST_F(LuaBindingTest, InheritanceGivesBaseMembersAndDynamicTypes) {
    EXPECT_EQ(Eval("Shell.Test.SpecialCounter(3):Add(4)"), "7");
    EXPECT_EQ(Eval("Shell.Test.SpecialCounter(3):Kind()"), "special");
    // Returned as the base type, it arrives as what it is.
    EXPECT_EQ(Eval("Shell.Test.Probe.Make(2):Kind()"), "special");
    // Kind belongs to the derived class, so a plain Counter does not have it and the read gives
    // nil.
    EXPECT_EQ(Eval("Shell.Test.Counter(1).Kind"), "nil");
    engine::GameObject::Create("holder");
    // childCount is a member of Transform, not of Component. It can be read only because the
    // result arrived as its real type.
    EXPECT_EQ(Eval("Shell.Test.Probe.AsComponent(Shell.Engine.GameObject.Find('holder').transform)"
                   ".childCount"),
              "0");
}

TEST_F(LuaBindingTest, SharedObjectsAreCollectedAndClosable) {
    // The table keeps all 500 counters reachable while the loop runs. Clearing the variable frees
    // nothing by itself, so they are all still alive after the chunk.
    Run("local kept = {} for i = 1, 500 do kept[i] = Shell.Test.Counter(i) end kept = nil");
    EXPECT_EQ(Counter::alive, 500);
    // A full collection runs the finalizers of unreachable objects, and the next one can release
    // their memory. The C++ objects are gone after this.
    Run("collectgarbage() collectgarbage()");
    EXPECT_EQ(Counter::alive, 0);

    // Leaving the block closes `c` at once and destroys the C++ object without waiting for the
    // collector. The global `closed` still refers to the Lua value, which is now an empty shell:
    // using it raises an error, but tostring() still works on it.
    Run("do local c <close> = Shell.Test.Counter(1) closed = c end");
    EXPECT_EQ(Counter::alive, 0);
    EXPECT_NE(Eval("closed:Add(1)")
                  .find("InvalidOperationException: attempt to use a closed "
                        "Shell.Test.Counter"),
              std::string::npos);
    // IsNull is offered on engine objects, not on shared ones like Counter, so Lua reports a call
    // of a nil value.
    EXPECT_EQ(Eval("closed:IsNull()"),
              "error: [string \"chunk\"]:1: attempt to call a nil value "
              "(method 'IsNull')");
    EXPECT_EQ(Eval("tostring(closed)"), "Shell.Test.Counter (closed)");
    Run("closed = nil collectgarbage()");

    // Shared with C++: Lua letting go does not end an object the shell still holds.
    auto held = std::make_shared<Counter>(4);
    lua_State* L = runtime_.state();
    // From here C++ and Lua both own the counter. After the script drops it and collects, the use
    // count is back to 1, and the 4 has become 5 through the script's Add.
    lua::Stack<std::shared_ptr<Counter>>::Push(L, held);
    lua_setglobal(L, "fromCpp");
    Run("fromCpp:Add(1) fromCpp = nil collectgarbage()");
    EXPECT_EQ(held->value, 5);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(LuaBindingTest, CppExceptionsBecomeLuaErrorsWithTheirMessage) {
    // pcall calls the function directly, with no line of script in between, so the message has no
    // position in front. In the next check the call stands in the chunk and the position is added.
    EXPECT_EQ(Eval("select(2, pcall(Shell.Test.Probe.Throw, 'bad thing'))"),
              "ArgumentException: bad thing");
    EXPECT_EQ(Eval("Shell.Test.Probe.ThrowPlain()"),
              "error: [string \"chunk\"]:1: std::runtime_error: plain failure");
    // The errors above must not leave anything on the stack either.
    EXPECT_EQ(lua_gettop(runtime_.state()), 0);
}

TEST_F(LuaBindingTest, LuaFunctionsBecomeCallbacksOfTheExpectedShape) {
    // The callback returns sn > 1, so 1 gives false and 2 gives true, and it records each call in
    // `seen`. That checks the argument and the result on their way through std::function.
    Run("seen = {} Shell.Test.Probe.SetHandler(function(sn) seen[#seen + 1] = sn return sn > 1 "
        "end)");
    EXPECT_FALSE(Probe::CallHandler(1));
    EXPECT_TRUE(Probe::CallHandler(2));
    EXPECT_EQ(Eval("#seen"), "2");
    // Read back, it is the same Lua function.
    EXPECT_EQ(Eval("Shell.Test.Probe.handler(5)"), "true");
    Run("f = function() return true end Shell.Test.Probe.handler = f");
    // Equality with `f` means that reading the property hands back the very function that was
    // stored, not a new wrapper around it.
    EXPECT_EQ(Eval("Shell.Test.Probe.handler == f"), "true");
    // A C++ function handed to Lua is callable there.
    EXPECT_EQ(Eval("Shell.Test.Probe.Doubler()(21)"), "42");
    // nil is an unset callback.
    Run("Shell.Test.Probe.handler = nil");
    // Assigning nil must leave an empty std::function, so that C++ code can test whether a
    // callback is set.
    EXPECT_FALSE(Probe::handler);
}

TEST_F(LuaBindingTest, ALuaErrorInACallbackSurfacesInTheCallingOperation) {
    Run("Shell.Test.Probe.SetHandler(function(sn) error('handler ' .. sn .. ' failed') end)");
    try {
        // No script is running at this point, so the Lua error reaches C++ as a LuaException. Its
        // message keeps the position inside the handler, and the traceback is kept apart from it.
        Probe::CallHandler(3);
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_EQ(e.message(), "[string \"chunk\"]:1: handler 3 failed");
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    }
    // Through a script that called the operation, it is that script's error again.
    EXPECT_EQ(Eval("select(2, pcall(Shell.Test.Probe.CallHandler, 4))"),
              "[string \"chunk\"]:1: handler 4 failed");
    EXPECT_EQ(lua_gettop(runtime_.state()), 0);
}

TEST_F(LuaBindingTest, CallbacksOfObjectReferencesUpToFour) {
    Run("Shell.Test.Probe.fourObjects = function(o, s, c, t)\n"
        "  got = o.name .. '/' .. s .. '/' .. c.value .. '/' .. tostring(t == nil)\n"
        "end");
    engine::GameObject* object = engine::GameObject::Create("hero");
    // Each argument takes another route into Lua: an engine object, a string, a shared object and
    // a null pointer. The null must arrive as nil, which the handler reports as "true". The shared
    // counter is a temporary, and the handler reads its value 6 during the call.
    Probe::fourObjects(object, "text", std::make_shared<Counter>(6), nullptr);
    EXPECT_EQ(Eval("got"), "hero/text/6/true");
}

TEST_F(LuaBindingTest, DestroyedEngineObjectsReadAsNullInLua) {
    engine::GameObject* object = engine::GameObject::Create("doomed");
    Run("go = Shell.Engine.GameObject.Find('doomed') same = "
        "Shell.Engine.GameObject.Find('doomed')");
    EXPECT_EQ(Eval("go:IsNull()"), "false");
    EXPECT_EQ(Eval("go == same"), "true");
    // rawequal and table keys ignore the == operator defined for a type. Both lookups must
    // therefore have returned the same Lua value, or an object used as a table key would not be
    // found again.
    EXPECT_EQ(Eval("rawequal(go, same) and ({[go] = 'key'})[same]"),
              "key");  // one object, one value
    EXPECT_EQ(Eval("go"), "Shell.Engine.GameObject: doomed");
    // From here the script's two variables refer to an object that no longer exists. IsNull and
    // tostring() still answer, while reading a member or calling a method raises an error instead
    // of touching the freed object.
    engine::Object::DestroyImmediate(object);
    EXPECT_EQ(Eval("go:IsNull()"), "true");
    EXPECT_EQ(Eval("go"), "Shell.Engine.GameObject (destroyed)");
    EXPECT_NE(Eval("go.name").find("NullReferenceException: the Shell.Engine.GameObject has been "
                                   "destroyed"),
              std::string::npos);
    EXPECT_NE(Eval("go:SetActive(true)").find("has been destroyed"), std::string::npos);
    // Where a nullable object is expected, a destroyed one arrives as null.
    EXPECT_EQ(Eval("Shell.Test.Probe.NameOf(go)"), "null");
    EXPECT_EQ(Eval("Shell.Test.Probe.NameOf(nil)"), "null");
    Run("go = nil same = nil collectgarbage()");
}

// What a script asks for that must not run under it waits for the frame's safe point.
int gSafePointRuns = 0;

TEST_F(LuaBindingTest, RequestsFromScriptsRunOnceAtTheSafePointOfTheirEngine) {
    // The counter is a global because the function given to Lua below cannot capture anything, and
    // so it is reset here for the test.
    gSafePointRuns = 0;
    lua_State* L = runtime_.state();
    lua_pushcfunction(L, [](lua_State*) -> int {
        // The address and the name together identify a request. The second later() passes the same
        // pair while the first is still waiting, so it adds nothing.
        lua::Runtime::OutsideScripts(&gSafePointRuns, "count", [] { ++gSafePointRuns; });
        return 0;
    });
    lua_setglobal(L, "later");
    Run("later() later()");
    EXPECT_EQ(gSafePointRuns, 0);
    EXPECT_FALSE(lua::Runtime::ScriptsRunning());
    // No script is running, so this one adds its 10 immediately. It has another name and leaves
    // the waiting "count" request in place, which brings the total to 11 at the next step.
    lua::Runtime::OutsideScripts(&gSafePointRuns, "now", [] { gSafePointRuns += 10; });
    EXPECT_EQ(gSafePointRuns, 10) << "outside scripts a request runs at once";
    Step();
    EXPECT_EQ(gSafePointRuns, 11) << "asked twice, carried out once";
    // An engine that ends with a request waiting takes it along.
    Run("later()");
    // Restart replaces the engine while a request waits. The count staying at 11 after the step
    // shows that the request went with the old engine. The runtime itself lives on, so later() can
    // be called again and is served by the new engine.
    Restart();
    Step();
    EXPECT_EQ(gSafePointRuns, 11);
    Run("later()");
    Step();
    EXPECT_EQ(gSafePointRuns, 12);
}

TEST_F(LuaBindingTest, ADestroyedObjectNeverEqualsANewOneAtItsAddress) {
    engine::GameObject* old = engine::GameObject::Create("old");
    engine::GameObject* fresh = engine::GameObject::Create("fresh");
    // Both boxes are made while both objects are alive, so each one records its own object before
    // the old one is destroyed.
    Run("old = Shell.Engine.GameObject.Find('old') fresh = Shell.Engine.GameObject.Find('fresh')");
    engine::Object::DestroyImmediate(old);
    // The allocator may hand the destroyed object's memory to the next object: the new box
    // then holds the old address.
    lua_State* L = runtime_.state();
    lua_getglobal(L, "old");
    void* oldAddress = lua::detail::ToBox(L, -1)->pointer;
    lua_getglobal(L, "fresh");
    // Writes the old address into the second box instead of hoping that the allocator reuses the
    // memory. The two boxes then hold equal pointers, so an equality based on the address alone
    // would wrongly answer true.
    lua::detail::ToBox(L, -1)->pointer = oldAddress;
    lua_pop(L, 2);
    EXPECT_EQ(Eval("old == fresh"), "false");
    // The guard must not go too far: a destroyed object still equals itself, and looking up
    // 'fresh' again still gives something equal to the altered box.
    EXPECT_EQ(Eval("old == old and fresh == Shell.Engine.GameObject.Find('fresh')"), "true");
    // Both boxes are dropped and collected before the second object is destroyed, so the altered
    // one is gone by then.
    Run("old = nil fresh = nil collectgarbage()");
    engine::Object::DestroyImmediate(fresh);
}

TEST_F(LuaBindingTest, CppSetsTableFieldsToObjects) {
    Run("vessel = {}");
    // Refers to the script's table and does not copy it, so fields assigned from C++ are seen by
    // the next chunk.
    const lua::Table vessel = runtime_.GetTable("vessel");
    vessel.Assign("hero", engine::GameObject::Create("hero"));
    vessel.Assign("count", 3);
    EXPECT_EQ(Eval("vessel.hero.name .. vessel.count"), "hero3");
    EXPECT_EQ(lua_gettop(runtime_.state()), 0);
}

TEST_F(LuaBindingTest, TheStackStaysBalancedAcrossManyCalls) {
    // Each round makes one call that succeeds and one that fails inside pcall, so both ways out of
    // a binding are repeated a thousand times before the stack is checked.
    Run("for i = 1, 1000 do Shell.Test.Counter(i):Add(i) pcall(Shell.Test.Probe.Int32, 'x') end");
    EXPECT_EQ(lua_gettop(runtime_.state()), 0);
}

TEST_F(LuaBindingTest, DescriptionsComeFromTheHeadersComments) {
    testing_support::TempDir source;
    // A small header with each kind of comment the reader has to tell apart: a class comment with
    // an include after it, a comment of two sentences, a closed divider, a comment over two lines,
    // an open divider above two methods, and a member with no comment.
    std::ofstream(source / "Counter.h") << "#pragma once\n\n// Counts for the tests.\n\n"
                                           "#include <string>\n\n"
                                           "class Counter {\npublic:\n"
                                           "    // Adds `amount`. Returns the new total.\n"
                                           "    int Add(int amount);\n"
                                           "    // ---- state ----\n"
                                           "    // The count so far and the step:\n"
                                           "    // both start at zero.\n"
                                           "    int current = 0;\n    int step = 0;\n\n"
                                           "    // ---- getters: each reads one\n"
                                           "    // count.\n    int Get();\n    int Peek();\n\n"
                                           "    int Uncommented();\n};\n";
    // No runtime is needed here: descriptions are read into a registry and printed from it. The
    // header's class is matched to the bound one by its name, Counter.
    auto registry = std::make_shared<lua::Registry>();
    TestBindings(*registry);
    registry->ReadDescriptions(source.path());
    const lua::ClassDesc& counter = *registry->FindByName("Shell.Test.Counter");
    // An empty member name asks for the description of the class itself.
    EXPECT_EQ(registry->DescriptionOf(counter, {}), "Counts for the tests.");
    // Only the first sentence is taken, so "Returns the new total." is left out.
    EXPECT_EQ(registry->DescriptionOf(counter, "Add"), "Adds `amount`.");
    EXPECT_EQ(registry->DescriptionOf(counter, "current"),
              "The count so far and the step: both start at zero.");
    // An ordinary comment belongs to the declaration right below it and not to the one after.
    // `step` therefore has none, although the text speaks of it.
    EXPECT_EQ(registry->DescriptionOf(counter, "step"), "");
    // A divider that runs on describes the run of declarations below it.
    EXPECT_EQ(registry->DescriptionOf(counter, "Get"), "Getters: each reads one count.");
    EXPECT_EQ(registry->DescriptionOf(counter, "Peek"), "Getters: each reads one count.");
    // The blank line ends the run under the divider, so this method does not inherit its text.
    EXPECT_EQ(registry->DescriptionOf(counter, "Uncommented"), "");
    std::ostringstream reference;
    registry->WriteReference(reference);
    EXPECT_NE(
        reference.str().find("| method | `obj:Add(amount: integer): integer` | Adds `amount`. |"),
        std::string::npos);
}

TEST_F(LuaBindingTest, TheRegistryPrintsAReferenceAndAnnotations) {
    std::ostringstream reference;
    runtime_.registry()->WriteReference(reference);
    const std::string md = reference.str();
    EXPECT_NE(md.find("### Shell.Test.Counter"), std::string::npos);
    // Without a header read, the row ends after the signature. The parameter's name comes from the
    // binding, the types from the C++ signature.
    EXPECT_NE(md.find("| method | `obj:Add(amount: integer): integer` |"), std::string::npos);
    EXPECT_NE(md.find("| constructor | `Shell.Test.Counter(start: integer): Shell.Test.Counter` |"),
              std::string::npos);
    EXPECT_NE(md.find("| property | `obj.current: integer` (read-only) |"), std::string::npos);
    // Callback parameters are named after what they carry.
    EXPECT_NE(md.find("| `fun(sn: integer): boolean` | `Shell.Test.Probe.SetHandler`, "
                      "`Shell.Test.Probe.handler` |"),
              std::string::npos);
    // Both results are listed although the function is a raw one, as they are taken from the type
    // given to RawStatic.
    EXPECT_NE(md.find("| static | `Shell.Test.Probe.Pair(): boolean, string` |"),
              std::string::npos);
    // A lookup by class hands back an object of the class asked for.
    EXPECT_NE(md.find("| method | `obj:GetComponent<T>(type: T): T?` |"), std::string::npos);
    // A pointer parameter may be nil and is marked with a question mark. A method that returns
    // nothing shows no result type.
    EXPECT_NE(md.find("| method | `obj:SetParent(parent: Shell.Engine.Transform?)` |"),
              std::string::npos);

    std::ostringstream annotations;
    // The annotations are written from the same registry in the form that the Lua language server
    // reads, so the checks repeat the facts above in another notation: a base class after the
    // colon, one @return line for each result, and operators as declarations.
    runtime_.registry()->WriteAnnotations(annotations);
    const std::string luals = annotations.str();
    EXPECT_NE(luals.find("---@class Shell.Test.SpecialCounter : Shell.Test.Counter"),
              std::string::npos);
    EXPECT_NE(luals.find("---@param amount integer\n---@return integer\n"
                         "function Shell.Test.Counter:Add(amount) end"),
              std::string::npos);
    EXPECT_NE(luals.find("---@enum Shell.Test.Suit"), std::string::npos);
    EXPECT_NE(luals.find("---@field handler fun(sn: integer): boolean"), std::string::npos);
    EXPECT_NE(luals.find("---@return boolean\n---@return string\nfunction Shell.Test.Probe.Pair()"),
              std::string::npos);
    EXPECT_NE(luals.find("---@generic T\n---@param type T\n---@return T?\n"
                         "function Shell.Engine.GameObject:GetComponent(type) end"),
              std::string::npos);
    EXPECT_NE(luals.find("---@operator add(Shell.Engine.Vector3): Shell.Engine.Vector3"),
              std::string::npos);
}

}  // namespace
