// The engine types as scripts use them.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/PlayerPrefs.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"

namespace {

// The expression's value as tostring() gives it, or "error: <message>".
std::string Evaluate(lua::Runtime& runtime, const std::string& expression) {
    try {
        // Wrapping the expression in tostring() makes the chunk return exactly one value, so at(0)
        // has something to read even when the expression itself is nil.
        auto v = runtime.DoString("return tostring(" + expression + ")").at(0);
        v.Push(runtime.state());
        // The text is copied into a std::string before the pop, because the pointer from
        // lua_tostring is only good while the value is on the stack.
        std::string text = lua_tostring(runtime.state(), -1);
        lua_pop(runtime.state(), 1);
        return text;
    } catch (const lua::LuaException& e) {
        // Only script errors become text. Another kind of exception passes through and fails the
        // test.
        return "error: " + e.message();
    }
}

// Gives each test a new runtime with the registered engine types. As a member of the derived
// fixture, the runtime is destroyed after TearDown has run but before the EngineTest base.
class EngineBindingsTest : public testing_support::EngineTest {
protected:
    EngineBindingsTest() { runtime_.InstallRegistered(); }
    std::string Eval(const std::string& expression) { return Evaluate(runtime_, expression); }
    lua::Runtime runtime_;
};

TEST_F(EngineBindingsTest, SceneObjectsAndTransforms) {
    // `parent`, `child` and `ui` are globals on purpose of the later checks: each Eval is a chunk
    // of its own and could not see this chunk's locals.
    runtime_.DoString(
        "local E = Shell.Engine\n"
        "parent = E.GameObject('parent')\n"
        "child = E.GameObject.Create('child')\n"
        "child.transform:SetParent(parent.transform)\n"
        "parent.transform.position = E.Vector3(1, 2, 3)\n"
        "child.transform.localPosition = E.Vector3(1, 0, 0)\n"
        "ui = E.GameObject.CreateUI('panel')");
    // The child sits at (1, 0, 0) within a parent at (1, 2, 3), which adds up to (2, 2, 3) in the
    // world.
    EXPECT_EQ(Eval("child.transform.position"), "(2.00, 2.00, 3.00)");
    EXPECT_EQ(Eval("child.transform.parent == parent.transform"), "true");
    EXPECT_EQ(Eval("Shell.Engine.GameObject.Find('parent/child') == child"), "true");
    EXPECT_EQ(Eval("parent.transform.childCount"), "1");
    // GetComponent accepts a class, as here, or a type name as a string, as in the next check. A
    // component the object lacks comes back as nil, not as an error.
    EXPECT_EQ(Eval("child:GetComponent(Shell.Engine.Transform) == child.transform"), "true");
    EXPECT_EQ(Eval("ui:GetComponent('RectTransform').sizeDelta"), "(100.00, 100.00)");
    EXPECT_EQ(Eval("ui.transform.anchorMin"), "(0.50, 0.50)");  // a RectTransform, as it is
    EXPECT_EQ(Eval("#ui.transform:GetWorldCorners()"), "4");
    EXPECT_EQ(Eval("child:GetComponent(Shell.Engine.RectTransform)"), "nil");
    runtime_.DoString("child:SetActive(false)");
    EXPECT_EQ(Eval("child.activeInHierarchy"), "false");
    EXPECT_EQ(Eval("child.name"), "child");
    // The script's variable still refers to the destroyed child. It stays usable for IsNull, and
    // the parent has already dropped the child from its count.
    runtime_.DoString("Shell.Engine.Object.DestroyImmediate(child)");
    EXPECT_EQ(Eval("child:IsNull()"), "true");
    EXPECT_EQ(Eval("parent.transform.childCount"), "0");
}

TEST_F(EngineBindingsTest, VectorsAndColours) {
    // Expected texts follow tostring(): vectors print two decimals, colours three, and a float
    // keeps its ".0", so the length of (3, 4, 0) reads "5.0". Vector equality is approximate,
    // hence a difference of 0.000001 still counts as equal. In `2 * Vector2` the left operand is a
    // plain number, so Lua takes the operator from the right one. A colour given three parts gets
    // alpha 1.
    const std::pair<const char*, const char*> cases[] = {
        {"Shell.Engine.Vector3(1, 2, 3) + Shell.Engine.Vector3.one", "(2.00, 3.00, 4.00)"},
        {"Shell.Engine.Vector3(1, 2, 3) * 2", "(2.00, 4.00, 6.00)"},
        {"2 * Shell.Engine.Vector2(1, 2)", "(2.00, 4.00)"},
        {"-Shell.Engine.Vector2(1, 2)", "(-1.00, -2.00)"},
        {"Shell.Engine.Vector3(3, 4, 0).magnitude", "5.0"},
        {"Shell.Engine.Vector3(1, 0, 0) == Shell.Engine.Vector3(1, 0.000001, 0)", "true"},
        {"Shell.Engine.Vector3.Dot(Shell.Engine.Vector3.up, Shell.Engine.Vector3.up)", "1.0"},
        {"Shell.Engine.Vector4(1, 2, 3, 4).w", "4.0"},
        {"Shell.Engine.Color(1, 0, 0)", "RGBA(1.000, 0.000, 0.000, 1.000)"},
        {"Shell.Engine.Color.white == Shell.Engine.Color(1, 1, 1, 1)", "true"},
        {"Shell.Engine.WaitForSeconds(1.5).seconds", "1.5"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(EngineBindingsTest, TimePrefsDebugAndApplication) {
    Step(3, 0.02);
    EXPECT_EQ(Eval("Shell.Engine.Time.frameCount"), "3");
    // Rounding to two places keeps the check independent of how exactly 0.02 is stored.
    EXPECT_EQ(Eval("string.format('%.2f', Shell.Engine.Time.deltaTime)"), "0.02");
    runtime_.DoString("Shell.Engine.Time.timeScale = 0.5");
    // A step of 0.02 at a time scale of 0.5 gives a delta of 0.01. The scale must be set before
    // the step, as the delta belongs to the frame just run.
    Step(1, 0.02);
    EXPECT_EQ(Eval("string.format('%.2f', Shell.Engine.Time.deltaTime)"), "0.01");

    runtime_.DoString("Shell.Engine.PlayerPrefs.SetString('languageid', 'en')");
    EXPECT_EQ(engine::PlayerPrefs::GetString("languageid"), "en");
    // A missing number reads as 0, or as the default given in the second argument.
    EXPECT_EQ(Eval("Shell.Engine.PlayerPrefs.GetInt('missing')"), "0");
    EXPECT_EQ(Eval("Shell.Engine.PlayerPrefs.GetInt('missing', 7)"), "7");

    runtime_.DoString("Shell.Engine.Debug.Log('hello from Lua') Shell.Engine.Debug.LogError(42)");
    EXPECT_TRUE(log().Contains("hello from Lua"));
    EXPECT_TRUE(log().Contains("42"));

    EXPECT_EQ(Eval("Shell.Engine.Application.platform == Shell.Engine.RuntimePlatform.Android"),
              "true");
    // Eval needs an expression and an assignment is a statement, so the assignment is wrapped in a
    // function that is called at once. The same wrapping is used for the other failing writes.
    EXPECT_NE(Eval("(function() Shell.Engine.Application.platform = 1 end)()")
                  .find("has no static member 'platform' to set"),
              std::string::npos);
}

}  // namespace

namespace {

// A plain struct, not a component: its Reflect is what lets a list of entries appear in Lua as
// tables with `key` and `value`.
struct Entry {
    std::string key;
    int value = 0;
    void Reflect(engine::FieldVisitor& v) {
        v.Field("key", key);
        v.Field("value", value);
    }
};

// A component whose fields are known to Lua only through Reflect. The names passed to the visitor
// are the names scripts use, so a field left out of Reflect would read as nil and refuse to be
// set.
struct Authored : engine::Component {
    std::vector<Entry> entries{{"first", 1}};
    int count = 3;
    float speed = 1.5f;
    std::string label = "start";
    engine::Vector3 offset{1, 2, 3};
    engine::Color tint;
    engine::Ref<engine::GameObject> target;
    std::vector<int> steps{1, 2};
    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("label", label);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("target", target);
        v.Field("steps", steps);
        v.Field("entries", entries);
    }
};

class AuthoredFieldsTest : public testing_support::EngineTest {
protected:
    // The registry is assembled by hand because it needs one class more than the engine's own. All
    // classes are added before Install hands the registry to the runtime.
    AuthoredFieldsTest() {
        auto registry = std::make_shared<lua::Registry>();
        registry->AddRegistered();
        // Names only the class and its base, and registers no member, so access to `count` and the
        // others must go through the reflected fields.
        registry->Class<Authored, engine::Component>("Test", "Authored");
        runtime_.Install(registry);
        component_ = engine::GameObject::Create("owner")->AddComponent<Authored>();
        // Puts the component on the stack and stores it as the global `c`. lua_setglobal pops the
        // value, which leaves the stack as it was.
        lua::Stack<Authored*>::Push(runtime_.state(), component_);
        lua_setglobal(runtime_.state(), "c");
    }
    std::string Eval(const std::string& expression) { return Evaluate(runtime_, expression); }
    lua::Runtime runtime_;
    Authored* component_ = nullptr;
};

// Covers reading the initial values, writing each kind of field from a script and the errors of
// bad writes. An unset reference reads as nil, and lists count from 1 in Lua, so c.entries[1] is
// the C++ element 0.
TEST_F(AuthoredFieldsTest, ComponentsFieldsReadAndWriteByName) {
    EXPECT_EQ(Eval("c.count"), "3");
    EXPECT_EQ(Eval("c.speed"), "1.5");
    EXPECT_EQ(Eval("c.offset"), "(1.00, 2.00, 3.00)");
    EXPECT_EQ(Eval("table.concat(c.steps, ',')"), "1,2");
    EXPECT_EQ(Eval("c.target"), "nil");
    EXPECT_EQ(Eval("c.entries[1].key .. c.entries[1].value"), "first1");
    EXPECT_EQ(Eval("c.nothing"), "nil");
    EXPECT_EQ(Eval("c.gameObject.name"), "owner");  // registered members come first
    // Assigning a table replaces the whole list: `steps` goes from two numbers to three and
    // `entries` from one to two. A table for an entry may leave a field out, as {key = 'b'} does.
    runtime_.DoString(
        "c.count = 9 c.label = 'changed' c.offset = Shell.Engine.Vector3(0, 1, 0)\n"
        "c.tint = Shell.Engine.Color(1, 0, 0, 1) c.steps = {5, 6, 7}\n"
        "c.target = c.gameObject\n"
        "c.entries = {{key = 'a', value = 2}, {key = 'b'}}");
    EXPECT_EQ(component_->count, 9);
    EXPECT_EQ(component_->label, "changed");
    EXPECT_EQ(component_->offset, engine::Vector3(0, 1, 0));
    EXPECT_EQ(component_->tint, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(component_->steps, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(component_->target.get(), component_->gameObject());
    ASSERT_EQ(component_->entries.size(), 2u);
    EXPECT_EQ(component_->entries[0].key, "a");
    EXPECT_EQ(component_->entries[0].value, 2);
    EXPECT_EQ(component_->entries[1].key, "b");
    EXPECT_NE(Eval("(function() c.count = 'x' end)()").find("number expected, got string"),
              std::string::npos);
    // 2^40 is a whole number and fits Lua's 64-bit integers but not the field's int, so the
    // complaint is about range and not about type.
    EXPECT_NE(Eval("(function() c.count = 2^40 end)()").find("number out of range"),
              std::string::npos);
    // Writing an unknown name is an error, while reading one, as with c.nothing above, gives nil.
    EXPECT_NE(Eval("(function() c.missing = 1 end)()")
                  .find("Shell.Test.Authored has no member 'missing' to set"),
              std::string::npos);
}

}  // namespace
