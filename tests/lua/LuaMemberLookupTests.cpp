// Member lookups on bound objects: every way of reaching a method or a property of a class or
// of one of its bases finds it on the right object (also where the base lies at an offset
// inside the derived object), and lookups handed the wrong object fail with an error.

#include <gtest/gtest.h>

#include <lua.hpp>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"

namespace {

struct Tally {
    virtual ~Tally() = default;
    int count = 0;
    // Returns the new total, so a result also shows what earlier calls left in the object.
    int Add(int n) { return count += n; }
    int Doubled() const { return 2 * count; }
    // Integer division drops the remainder: setting 7 stores a count of 3, which reads back as 6.
    void SetDoubled(int v) { count = v / 2; }
    std::string Name() const { return "tally"; }
};

// The base comes second, so a Tally* into one of these is not the object's address.
struct Padding {
    // The virtual destructor and the array give this base a size, which pushes Tally away from the
    // start of the object. A lookup that skipped the pointer adjustment would read these bytes as
    // the count.
    virtual ~Padding() = default;
    double pad[3] = {1, 2, 3};
};
struct OffsetTally : Padding, Tally {
    int step = 5;
    int Step() { return Add(step); }
};
struct DeeperTally : OffsetTally {
    int extra = 9;
};

// Unrelated to Tally but with a field of the same name, so a lookup that went by name alone would
// appear to work.
struct Other {
    int count = 100;
};

class LuaMemberLookupTest : public testing_support::EngineTest {
protected:
    LuaMemberLookupTest() {
        auto registry = std::make_shared<lua::Registry>();
        registry->AddRegistered();
        registry->Class<Tally>("Test", "Tally")
            .Constructor<>()
            .Method<&Tally::Add>("Add", {"n"})
            .Method<&Tally::Name>("Name")
            .Field<&Tally::count>("count")
            .Property<&Tally::Doubled, &Tally::SetDoubled>("doubled");
        // Tally is the one base named here; Padding is not bound. Inherited members therefore need
        // the object's pointer shifted to its Tally part.
        registry->Class<OffsetTally, Tally>("Test", "OffsetTally")
            .Constructor<>()
            .Method<&OffsetTally::Step>("Step")
            .Field<&OffsetTally::step>("step");
        // A property named like a base method: the method is what obj.Name finds.
        registry->Class<DeeperTally, OffsetTally>("Test", "DeeperTally")
            .Constructor<>()
            .Field<&DeeperTally::extra>("Name");
        registry->Class<Other>("Test", "Other").Constructor<>().Field<&Other::count>("count");
        runtime_.Install(registry);
    }

    // Evaluates one expression to text. The tostring call turns nil and booleans into something
    // comparable, and a LuaException comes back as "error: " plus its message, so value and
    // failure cases can share one form. Statements such as assignments must be wrapped in a
    // function that is called on the spot.
    std::string Eval(const std::string& expression) {
        try {
            auto results = runtime_.DoString("return tostring(" + expression + ")");
            lua_State* L = runtime_.state();
            results.at(0).Push(L);
            std::string text = lua_tostring(L, -1);
            lua_pop(L, 1);
            return text;
        } catch (const lua::LuaException& e) {
            return "error: " + e.message();
        }
    }

    lua::Runtime runtime_;
};

TEST_F(LuaMemberLookupTest, BaseMembersReachTheirPartOfADerivedObject) {
    runtime_.DoString("t = Shell.Test.OffsetTally() d = Shell.Test.DeeperTally()");
    // The rows share t and d and run in order, so moving one changes the numbers after it. For t
    // the count goes 2, then 7 after Step adds 5, is set to 11, becomes 20 through doubled = 40,
    // then 21 and 22. For d it goes 3, 8, is set to 1, and Step with step = 2 makes it 3, so
    // doubled reads 6.
    const std::pair<const char*, const char*> cases[] = {
        {"t:Add(2)", "2"},
        {"t:Step()", "7"},
        {"t.count", "7"},
        {"(function() t.count = 11 return t.count end)()", "11"},
        {"(function() t.doubled = 40 return t.count .. ' ' .. t.doubled end)()", "20 40"},
        {"t.step", "5"},
        // Called through the class tables, with the object passed first.
        {"Shell.Test.Tally.Add(t, 1)", "21"},
        {"Shell.Test.OffsetTally.Add(t, 1)", "22"},
        {"Shell.Test.Tally.Add(d, 3)", "3"},
        // Two levels down.
        {"d:Step()", "8"},
        {"(function() d.count = 1 d.step = 2 return d:Step() end)()", "3"},
        {"d.doubled", "6"},
        {"d:Name()", "tally"},
        {"d.extra", "nil"},
        {"t.Kind", "nil"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(LuaMemberLookupTest, TheWrongObjectIsRefusedWhateverPathItTakes) {
    runtime_.DoString("t = Shell.Test.Tally() o = Shell.Test.Other() p = Shell.Test.OffsetTally()");
    // Here t is a plain base object, so passing it to OffsetTally.Step must fail: it has no step
    // field to read. The file handle is a full userdata from another library, which shows that
    // being a userdata is not enough to pass the check.
    const std::pair<const char*, const char*> cases[] = {
        {"Shell.Test.Tally.Add(o, 1)",
         "bad argument #1 to 'Add' (Shell.Test.Tally expected, got Shell.Test.Other)"},
        {"Shell.Test.OffsetTally.Step(t)",
         "bad argument #1 to 'Step' (Shell.Test.OffsetTally expected, got Shell.Test.Tally)"},
        {"Shell.Test.Tally.Add({}, 1)",
         "bad argument #1 to 'Add' (Shell.Test.Tally expected, got table)"},
        {"Shell.Test.Tally.Add(nil, 1)",
         "bad argument #1 to 'Add' (Shell.Test.Tally expected, got nil)"},
        // The metatables' own functions, handed another object than theirs.
        {"debug.getmetatable(t).__index(o, 'count')", "Shell.Test.Tally expected"},
        {"debug.getmetatable(p).__index(t, 'step')", "Shell.Test.OffsetTally expected"},
        {"debug.getmetatable(t).__index(io.stdout, 'count')", "Shell.Test.Tally expected"},
        {"debug.getmetatable(t).__newindex(o, 'count', 1)", "Shell.Test.Tally expected"},
        {"debug.getmetatable(t).__index(5, 'doubled')", "Shell.Test.Tally expected"},
        {"(function() t.count = 'x' end)()", "bad value for 'count' (number expected, got string)"},
    };
    for (const auto& [expression, expected] : cases) {
        const std::string result =
            Eval("(function() return " + std::string(expression) + " end)()");
        // Searches for a part of the text, because Eval puts "error: " in front of the message.
        EXPECT_NE(result.find(expected), std::string::npos) << expression << " → " << result;
    }
    // The refused __newindex call above tried to write 1 here, so the initial 100 shows that
    // nothing was stored.
    EXPECT_EQ(Eval("o.count"), "100");

    // A light userdata given a class's metatable (the debug library can) is no object of it.
    lua_State* L = runtime_.state();
    // Static, so the address stays valid for as long as the Lua state may hold it.
    static int notABox = 0;
    lua_pushlightuserdata(L, &notABox);
    lua_setglobal(L, "light");
    // Light userdata share one metatable for the whole type, so this affects every such value in
    // the state until it is set back to nil below.
    runtime_.DoString("debug.setmetatable(light, debug.getmetatable(t))");
    for (const char* expression : {"light.count", "light:Add(1)", "light.doubled"})
        EXPECT_NE(Eval(expression).find("error: "), std::string::npos) << expression;
    runtime_.DoString("debug.setmetatable(light, nil)");
}

TEST_F(LuaMemberLookupTest, ClosedAndDestroyedObjectsFailOnEveryMember) {
    // Leaving the block closes the object, while the global keeps a reference to it. What remains
    // is a value that is closed but not collected.
    runtime_.DoString("do local c <close> = Shell.Test.OffsetTally() closed = c end");
    // The message names the object's own class, OffsetTally, even when the call goes through
    // Tally's table.
    for (const char* use : {"closed:Add(1)", "closed.count", "closed.doubled", "closed:Step()",
                            "Shell.Test.Tally.Add(closed, 1)"}) {
        EXPECT_NE(Eval(use).find("attempt to use a closed Shell.Test.OffsetTally"),
                  std::string::npos)
            << use;
    }
    // Writing takes a different path from reading, through __newindex, so it is checked
    // separately.
    EXPECT_NE(Eval("(function() closed.count = 1 end)()")
                  .find("attempt to use a closed Shell.Test.OffsetTally"),
              std::string::npos);

    engine::GameObject* object = engine::GameObject::Create("doomed");
    // The lookup by name has to come before the destruction, so that Lua already holds the object
    // when it goes away.
    runtime_.DoString("go = Shell.Engine.GameObject.Find('doomed')");
    engine::Object::DestroyImmediate(object);
    for (const char* use : {"go.name", "(function() go.name = 'x' end)()", "go:SetActive(true)",
                            "Shell.Engine.GameObject.SetActive(go, true)"}) {
        EXPECT_NE(Eval(use).find("has been destroyed"), std::string::npos) << use;
    }
    // IsNull is the exception among the members used here: it answers for a destroyed object
    // instead of raising an error, so scripts can test before use.
    EXPECT_EQ(Eval("go:IsNull()"), "true");
}

}  // namespace
