/*
 * Checks whether a script can reach one class member in the form it uses, answering with an empty
 * string or a reason. CheckReach finds the class table and its descriptor, settles the static,
 * static-field and new forms on the table itself, and hands method and field to an instance made
 * by MakeInstance. Verdicts draw on two sources: FindMember reads the registered member list, and
 * Holds runs a short Lua function against the live object.
 */
#include "lua/LuaSurface.h"

#include "engine/core/GameObject.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace lua {

namespace {

bool IsMethod(MemberKind kind) {
    return kind == MemberKind::Method;
}
bool IsStatic(MemberKind kind) {
    return kind == MemberKind::Static;
}
bool IsProperty(MemberKind kind) {
    return kind == MemberKind::Property;
}
bool IsStaticProperty(MemberKind kind) {
    return kind == MemberKind::StaticProperty;
}
bool IsConstructor(MemberKind kind) {
    return kind == MemberKind::Constructor;
}

// The member of `desc` (or, when `inherited`, of a base) with that name and a kind `accept`s.
const Member* FindMember(const ClassDesc* desc, std::string_view name, bool (*accept)(MemberKind),
                         bool inherited = true) {
    // With `inherited` the nearest class wins, but a same-named member of a kind that is not
    // accepted does not stop the walk, so a base method is still found behind a derived property.
    for (; desc; desc = inherited ? detail::DescOf(desc->base) : nullptr) {
        for (const Member& m : desc->members) {
            if (m.name == name && accept(m.kind)) return &m;
        }
    }
    return nullptr;
}

const ClassDesc* DescOfTable(lua_State* L, const Table& table) {
    table.Push(L);
    // The raw lookup bypasses metamethods, so a descriptor reachable only through __index is not
    // picked up. A missing key gives nil, which lua_touserdata turns into null, and CheckReach
    // then takes the table for something other than a class.
    lua_rawgetp(L, -1, &detail::kDescKey);
    const auto* desc = static_cast<const ClassDesc*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return desc;
}

// A Lua function of (subject, name) with the given body.
Function Snippet(Runtime& runtime, const std::string& body) {
    // The body is pasted in as source, so it must be Lua statements that return the answer
    // themselves.
    return Function(
        runtime.DoString("return function(subject, name) " + body + " end", "surface").at(0));
}

bool Holds(Runtime& runtime, const Value& subject, std::string_view name, const std::string& body) {
    // A LuaException from building or calling the snippet counts as false, so bodies that need to
    // tell a raise apart use pcall themselves.
    try {
        return Snippet(runtime, body).Call<bool>(subject, std::string(name));
    } catch (const LuaException&) {
        return false;
    }
}

// An instance to look members up on, and whether it holds a real object.
struct Instance {
    Value value;
    bool real = false;
};

Instance MakeInstance(Runtime& runtime, const Table& cls, const ClassDesc& desc) {
    lua_State* L = runtime.state();
    // The sources of an instance are tried in order, and one that yields no userdata falls through
    // to the next. Only an Instance declared by this very class counts, since an inherited one
    // could be an object of another class.
    if (FindMember(&desc, "Instance", &IsStaticProperty, false)) {
        try {
            Value single = cls.Get("Instance");
            if (single.type() == LUA_TUSERDATA) return {single, true};
        } catch (const LuaException&) {
        }
    }
    if (desc.addComponent) {
        // Inactive: the component is not woken, so it starts nothing.
        engine::GameObject* object = engine::GameObject::Create("surface " + desc.name);
        object->SetActive(false);
        engine::Component* component = desc.addComponent(object);
        detail::PushEngineObject(L, component, component, desc.type, *desc.cpp);
        Instance made{Value::FromStack(L, -1), true};
        lua_pop(L, 1);
        return made;
    }
    if (FindMember(&desc, "new", &IsConstructor, false)) {
        try {
            Value made = Snippet(runtime, "local ok, o = pcall(subject) if ok then return o end")
                             .Call<Value>(cls, std::string());
            if (made.type() == LUA_TUSERDATA) return {made, true};
        } catch (const LuaException&) {
        }
    }
    // A stand-in of the class that holds nothing: methods resolve, reads raise.
    detail::PushMetatable(L, desc.type, *desc.cpp);
    auto* box = new (lua_newuserdatauv(L, sizeof(detail::Box), 0)) detail::Box();
    box->kind = desc.storage == Storage::Engine   ? detail::BoxKind::Engine
                : desc.storage == Storage::Shared ? detail::BoxKind::Shared
                                                  : detail::BoxKind::Value;
    box->closed = true;
    // The stack holds the metatable below the box. Swapping them puts the metatable on top, where
    // lua_setmetatable expects it and pops it, leaving the box for FromStack.
    lua_rotate(L, -2, 1);
    lua_setmetatable(L, -2);
    Instance standIn{Value::FromStack(L, -1), false};
    lua_pop(L, 1);
    return standIn;
}

// The extra parentheses keep only pcall's success flag, so a member whose value is nil still
// counts as readable.
constexpr const char* kReads = "return (pcall(function() return subject[name] end))";
constexpr const char* kIsFunction =
    "local ok, v = pcall(function() return subject[name] end) return ok and type(v) == "
    "'function'";

std::string CheckInstanceMember(Runtime& runtime, const Table& cls, const ClassDesc& desc,
                                std::string_view member, bool method) {
    const std::string where = desc.fullName + " " + std::string(member);
    const Instance instance = MakeInstance(runtime, cls, desc);
    if (method) {
        if (!FindMember(&desc, member, &IsMethod)) {
            // Reached only when no method of that name exists here or in a base; it just picks a
            // more helpful message.
            if (FindMember(&desc, member, &IsStatic, false))
                return where + ": static only (Class." + std::string(member) +
                       "), not obj:" + std::string(member);
            return where + ": no method";
        }
        if (!Holds(runtime, instance.value, member, kIsFunction))
            return where + ": obj:" + std::string(member) + " is not a function";
        return {};
    }
    if (FindMember(&desc, member, &IsProperty)) {
        if (instance.real && !Holds(runtime, instance.value, member, kReads))
            return where + ": reading obj." + std::string(member) + " raises an error";
        return {};
    }
    if (!instance.real) return where + ": no field, and no instance to look for one on";
    // An authored field: readable, and writable with its own value (an unknown name is not).
    if (!Holds(runtime, instance.value, member,
               "return (pcall(function() subject[name] = subject[name] end))"))
        return where + ": no field";
    return {};
}

}  // namespace

std::string CheckReach(Runtime& runtime, std::string_view classPath, std::string_view member,
                       std::string_view form) {
    lua_State* L = runtime.state();
    const std::string where = std::string(classPath) + " " + std::string(member);
    const Table cls = runtime.GetTable(classPath);
    if (!cls) return where + ": no class table at " + std::string(classPath);
    const ClassDesc* desc = DescOfTable(L, cls);
    if (!desc) {
        // An enumeration: a plain table of values.
        if (form == "static-field" &&
            Holds(runtime, cls, member, "return rawget(subject, name) ~= nil"))
            return {};
        return where + ": " + std::string(classPath) + " is not a class";
    }
    if (form == "static") {
        // rawget looks in the class's own table, so a static found only through a metatable does
        // not pass.
        if (Holds(runtime, cls, member, "return type(rawget(subject, name)) == 'function'"))
            return {};
        if (FindMember(desc, member, &IsMethod))
            return where + ": an instance method (obj:" + std::string(member) + "), not static";
        return where + ": no static function";
    }
    if (form == "static-field") {
        // The registration must be on this class itself; only then is the getter tried from Lua.
        if (!FindMember(desc, member, &IsStaticProperty, false)) return where + ": no static field";
        if (!Holds(runtime, cls, member, kReads)) return where + ": reading it raises an error";
        return {};
    }
    if (form == "new") {
        // Looks only for a __call entry in the metatable, so nothing is constructed and `member`
        // plays no part except in the message.
        if (Holds(runtime, cls, member,
                  "local mt = getmetatable(subject) return mt ~= nil and rawget(mt, '__call') ~= "
                  "nil"))
            return {};
        return where + ": " + std::string(classPath) + "(...) constructs nothing";
    }
    if (form == "method") return CheckInstanceMember(runtime, cls, *desc, member, true);
    if (form == "field") return CheckInstanceMember(runtime, cls, *desc, member, false);
    return where + ": unknown form '" + std::string(form) + "'";
}

}  // namespace lua
