#include "lua/LuaRegistry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <set>

#include "engine/core/Exceptions.h"

namespace lua {

const Member* ClassDesc::Find(std::string_view member) const {
    for (const Member& m : members) {
        if (m.name == member) return &m;
    }
    return nullptr;
}

namespace {

// "Shell.<ns>.<name>", or "Shell.<name>" without a namespace.
std::string FullName(std::string_view ns, std::string_view name) {
    return "Shell." + (ns.empty() ? std::string() : std::string(ns) + ".") + std::string(name);
}

}  // namespace

namespace detail {

Member& AddMember(ClassDesc& desc, std::string_view name, MemberKind kind) {
    for (const Member& m : desc.members) {
        const bool sameTable =
            (m.kind == MemberKind::Static || m.kind == MemberKind::StaticProperty) ==
            (kind == MemberKind::Static || kind == MemberKind::StaticProperty);
        if (m.name == name && sameTable) {
            throw engine::InvalidOperationException(desc.fullName + " already has a member '" +
                                                    std::string(name) + "'");
        }
    }
    Member& m = desc.members.emplace_back();
    m.name = name;
    m.kind = kind;
    m.owner = desc.type;
    return m;
}

void NameCallbackParameters(LuaType& type, const std::vector<std::string>& names) {
    LuaType* function = &type;
    if (function->kind == LuaType::Kind::Optional && !function->parts.empty())
        function = &function->parts[0];
    if (function->kind == LuaType::Kind::Function) function->names = names;
}

namespace {

// "progress(current, total)": the parameter `progress`, a callback whose parameters carry
// `current` and `total`.
void SplitCallbackNames(Overload& overload) {
    for (std::size_t i = 0; i < overload.parameterNames.size(); ++i) {
        std::string& name = overload.parameterNames[i];
        const auto open = name.find('(');
        if (open == std::string::npos) continue;
        std::vector<std::string> inner;
        std::string current;
        for (char c : name.substr(open + 1)) {
            if (c == ',' || c == ')') {
                if (!current.empty()) inner.push_back(current);
                current.clear();
            } else if (c != ' ') {
                current += c;
            }
        }
        name.resize(open);
        const std::size_t part = 1u + overload.hidden + i;
        if (part < overload.signature.parts.size())
            NameCallbackParameters(overload.signature.parts[part], inner);
    }
}

}  // namespace

Overload& AddOverload(ClassDesc& desc, std::string_view name, MemberKind kind, Overload overload) {
    SplitCallbackNames(overload);
    for (Member& m : desc.members) {
        if (m.name == name && m.kind == kind) return m.overloads.emplace_back(std::move(overload));
    }
    return AddMember(desc, name, kind).overloads.emplace_back(std::move(overload));
}

EnumDesc& AddEnum(std::deque<EnumDesc>& enums, TypeId type, std::string_view ns,
                  std::string_view name) {
    for (const EnumDesc& e : enums) {
        if (e.type == type) {
            throw engine::InvalidOperationException("enumeration " + e.fullName +
                                                    " is registered twice");
        }
    }
    EnumDesc& desc = enums.emplace_back();
    desc.type = type;
    desc.ns = ns;
    desc.name = name;
    desc.fullName = FullName(ns, name);
    return desc;
}

namespace {

// Overloads: the first whose parameters accept the arguments runs. Written without C++
// objects, since it may raise.
int Dispatch(lua_State* L) {
    const auto* member = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
    for (const Overload& overload : member->overloads) {
        if (!overload.match || overload.match(L)) return overload.call(L);
    }
    const int first =
        member->kind == MemberKind::Method || member->kind == MemberKind::Constructor ? 2 : 1;
    const int top = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, "no overload of '");
    luaL_addstring(&b, member->name.c_str());
    luaL_addstring(&b, "' takes (");
    for (int i = first; i <= top; ++i) {
        if (i > first) luaL_addstring(&b, ", ");
        luaL_addstring(&b, TypeNameC(L, i));
    }
    luaL_addstring(&b, ")");
    luaL_pushresult(&b);
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// Whether obj:name(...) of this member can be a closure made for each class (one overload,
// a member function).
bool IsFastMethod(const Member& member) {
    return member.overloads.size() == 1 && member.overloads.front().fastCall;
}

// The function that calls `member`. A fast method is made for the class whose metatable is at
// `meta` (`link` is set when the member is inherited from a base).
void PushMember(lua_State* L, const Member& member, int meta = 0, const ClassLink* link = nullptr) {
    if (meta && IsFastMethod(member)) {
        const Overload& overload = member.overloads.front();
        lua_pushvalue(L, meta);
        if (link) {
            lua_pushlightuserdata(L, const_cast<ClassLink*>(link));
            lua_pushcclosure(L, overload.fastCallInherited, 2);
        } else {
            lua_pushcclosure(L, overload.fastCall, 1);
        }
    } else if (member.overloads.size() == 1) {
        lua_pushcfunction(L, member.overloads.front().call);
    } else {
        lua_pushlightuserdata(L, const_cast<Member*>(&member));
        lua_pushcclosure(L, &Dispatch, 1);
    }
}

// A property as one class's __index and __newindex find it: a userdata (kept by their
// tables) so that one lookup tells it from a method, holding what an access needs.
struct Accessor {
    int (*getOn)(lua_State*, void*);
    int (*setOn)(lua_State*, void*);
    lua_CFunction getter;
    lua_CFunction setter;
    // Set when the member belongs to a base: the class whose metatable holds the accessor,
    // and the base.
    const ClassLink* castFrom;
    TypeId owner;
};

// The object at 1 for `accessor` when its metatable is the one at `meta` and it is usable,
// as the class that registered the member; otherwise null. Sets the stack top to `top`.
inline void* AccessorSelf(lua_State* L, int meta, int top, const Accessor& accessor) noexcept {
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    const bool same =
        lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1) && lua_rawequal(L, -1, meta);
    lua_settop(L, top);
    if (!same || !box->usable()) [[unlikely]]
        return nullptr;
    return accessor.castFrom ? CastTo(accessor.castFrom, box->pointer, accessor.owner)
                             : box->pointer;
}

// obj.key for a class whose members are all registered ones (no run-time properties, no
// fallback). Upvalues: the members (name → method, or an Accessor), the metatable. The key is
// looked up in place (the top is the key: Lua calls __index with the object and the key, and
// any other call only looks up what it passed last): nothing after needs it.
int IndexMembers(lua_State* L) {
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TUSERDATA) return 1;  // a method, or nil
    const auto& accessor = *static_cast<const Accessor*>(lua_touserdata(L, -1));
    if (accessor.getOn) {
        if (void* self = AccessorSelf(L, lua_upvalueindex(2), 1, accessor))
            return accessor.getOn(L, self);
    }
    lua_settop(L, 1);
    return accessor.getter(L);  // checks the object and says what is wrong with it
}

// obj.key. Upvalues: the class's members (name → method, or an Accessor for a property), its
// metatable, the run-time property getters, the class's fallback.
int IndexObject(lua_State* L) {
    lua_pushvalue(L, 2);
    switch (lua_rawget(L, lua_upvalueindex(1))) {
        case LUA_TFUNCTION:
            return 1;
        case LUA_TUSERDATA: {
            const auto& accessor = *static_cast<const Accessor*>(lua_touserdata(L, -1));
            if (accessor.getOn) {
                if (void* self = AccessorSelf(L, lua_upvalueindex(2), 2, accessor))
                    return accessor.getOn(L, self);
            }
            lua_settop(L, 2);
            return accessor.getter(L);  // checks the object and says what is wrong with it
        }
        default:
            break;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(3)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
    }
    if (lua_type(L, lua_upvalueindex(4)) == LUA_TFUNCTION) {
        lua_CFunction fallback = lua_tocfunction(L, lua_upvalueindex(4));
        lua_settop(L, 2);
        return fallback(L);
    }
    return 1;
}

// obj.key = value. Upvalues: the setters (name → Accessor), run-time setters, the getters
// (name → anything: the readable names), the class, the fallback, the class's metatable.
int NewIndexObject(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
        const auto& accessor = *static_cast<const Accessor*>(lua_touserdata(L, -1));
        if (accessor.setOn) {
            if (void* self = AccessorSelf(L, lua_upvalueindex(6), 3, accessor))
                return accessor.setOn(L, self);
        }
        lua_settop(L, 3);
        return accessor.setter(L);
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
        return 0;
    }
    lua_pop(L, 1);
    const auto* desc = static_cast<const ClassDesc*>(lua_touserdata(L, lua_upvalueindex(4)));
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    lua_pushvalue(L, 2);
    const bool readable = lua_rawget(L, lua_upvalueindex(3)) != LUA_TNIL;
    lua_pop(L, 1);
    if (!readable && lua_type(L, lua_upvalueindex(5)) == LUA_TFUNCTION) {
        lua_CFunction fallback = lua_tocfunction(L, lua_upvalueindex(5));
        lua_settop(L, 3);
        return fallback(L);
    }
    if (readable) {
        return luaL_error(L, "'%s' of %s is read-only", key, desc->fullName.c_str());
    }
    return luaL_error(L, "%s has no member '%s' to set", desc->fullName.c_str(), key);
}

// The C function that the table at upvalue `table` holds under the key at 2 (the accessor of
// a static property), or null; the stack is left as it was.
lua_CFunction AccessorFor(lua_State* L, int table) {
    lua_pushvalue(L, 2);
    lua_CFunction accessor =
        lua_rawget(L, lua_upvalueindex(table)) == LUA_TFUNCTION ? lua_tocfunction(L, -1) : nullptr;
    lua_pop(L, 1);
    return accessor;
}

// Class.key: static properties, then the methods (Class.Method(obj, ...)).
int IndexClass(lua_State* L) {
    if (lua_CFunction getter = AccessorFor(L, 1)) return getter(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    return 1;
}

int NewIndexClass(lua_State* L) {
    if (lua_CFunction setter = AccessorFor(L, 1)) return setter(L);
    const auto* desc = static_cast<const ClassDesc*>(lua_touserdata(L, lua_upvalueindex(2)));
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
    return luaL_error(L, "%s has no static member '%s' to set", desc->fullName.c_str(), key);
}

void CloseBox(Box* box) noexcept {
    if (box->closed) return;
    box->closed = true;
    if (box->destroyValue) box->destroyValue(box->pointer);
    box->destroyValue = nullptr;
    box->holder.reset();
    box->object = nullptr;
}

// Finalizer. The box itself stays (a finalized object can still be reached from other
// finalizers); it only lets go of what it held.
int CollectBox(lua_State* L) {
    if (Box* box = ToBox(L, 1)) CloseBox(box);
    return 0;
}

// `local x <close> = ...`: a plain object lets go of its shared object early.
int CloseShared(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (box && box->kind == BoxKind::Shared) CloseBox(box);
    return 0;
}

// Identity: the same object, destroyed or not. Engine objects by instance id (an address may
// be reused after a destroy); plain objects by address while both are held (a closed box
// holds nothing, so only the same userdata is it).
int EqualBoxes(lua_State* L) {
    const Box* a = ToBox(L, 1);
    const Box* b = ToBox(L, 2);
    bool same = false;
    if (a && b && a->kind == b->kind) {
        if (a->kind == BoxKind::Engine)
            same = a->instanceId == b->instanceId;
        else
            same = !a->closed && !b->closed && a->pointer == b->pointer;
    }
    lua_pushboolean(L, same);
    return 1;
}

int BoxToString(lua_State* L) {
    const ClassLink* link = nullptr;
    const Box* box = ToBox(L, 1, &link);
    if (!box) return luaL_error(L, "not a shell object");
    const char* name = DescOf(link)->fullName.c_str();
    if (box->kind == BoxKind::Engine) {
        if (engine::Object* object = box->object.get()) {
            lua_pushfstring(L, "%s: %s", name, object->name().c_str());
        } else {
            lua_pushfstring(L, "%s (destroyed)", name);
        }
    } else if (box->closed) {
        lua_pushfstring(L, "%s (closed)", name);
    } else {
        lua_pushfstring(L, "%s: %p", name, box->pointer);
    }
    return 1;
}

bool IsStaticKind(MemberKind kind) {
    return kind == MemberKind::Static || kind == MemberKind::StaticProperty ||
           kind == MemberKind::Constructor;
}

// Below: installing one class. The per-class tables are kept in `done` (keyed by TypeId) so
// that a derived class copies its base's members.
enum Part {
    kMethods = 1,  // name → the function
    kFastMethods,  // name → Member (light userdata): methods made again for each class
    kGetters,      // name → Member (light userdata)
    kRunGetters,   // name → closure
    kSetters,      // name → Member (light userdata)
    kRunSetters,   // name → closure
    kOperators,
    kFallbacks,  // [1] getter, [2] setter
    kPartCount
};

void CopyTable(lua_State* L, int from, int to) {
    lua_pushnil(L);
    while (lua_next(L, from)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

bool IsEmpty(lua_State* L, int table) {
    lua_pushnil(L);
    if (lua_next(L, table)) {
        lua_pop(L, 2);
        return false;
    }
    return true;
}

void PushRunTimeAccessor(lua_State* L, lua_CFunction fn, const void* data) {
    lua_pushlightuserdata(L, const_cast<void*>(data));
    lua_pushcclosure(L, fn, 1);
}

// For each name → Member of the table at `from`: to[name] = the class's Accessor of that
// member, made once per member (`made`: Member → Accessor).
void AddAccessors(lua_State* L, int from, int to, int made, const ClassDesc& desc) {
    lua_pushnil(L);
    while (lua_next(L, from)) {
        const auto* member = static_cast<const Member*>(lua_touserdata(L, -1));
        if (lua_rawgetp(L, made, member) == LUA_TNIL) {
            lua_pop(L, 1);
            auto* accessor = static_cast<Accessor*>(lua_newuserdatauv(L, sizeof(Accessor), 0));
            *accessor = {member->getOn,  member->setOn, member->getter,
                         member->setter, nullptr,       member->owner};
            if (member->owner != desc.type) accessor->castFrom = &desc;
            lua_pushvalue(L, -1);
            lua_rawsetp(L, made, member);
        }
        lua_pushvalue(L, -3);
        lua_insert(L, -2);
        lua_rawset(L, to);
        lua_pop(L, 1);
    }
}

// Puts the value on the top at Shell.<ns>.<name>, creating the namespace tables.
void Place(lua_State* L, int shell, const std::string& ns, const std::string& name) {
    lua_pushvalue(L, shell);
    std::string_view rest = ns;
    while (!rest.empty()) {
        const auto dot = rest.find('.');
        const std::string step(rest.substr(0, dot));
        lua_pushlstring(L, step.data(), step.size());
        if (lua_rawget(L, -2) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, step.data(), step.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            throw engine::InvalidOperationException("Shell." + ns + " is not a table");
        }
        lua_remove(L, -2);
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void InstallClass(lua_State* L, const ClassDesc& desc, int shell, int done) {
    if (!lua_checkstack(L, 48)) throw engine::InvalidOperationException("Lua stack overflow");
    if (lua_rawgetp(L, done, desc.type) != LUA_TNIL) {
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    const auto* base = DescOf(desc.base);
    if (base) InstallClass(L, *base, shell, done);

    lua_createtable(L, kPartCount, 0);
    const int parts = lua_gettop(L);
    lua_newtable(L);
    const int meta = lua_gettop(L);
    if (base) lua_rawgetp(L, done, base->type);
    const int baseParts = base ? lua_gettop(L) : 0;
    for (int part = kMethods; part < kPartCount; ++part) {
        lua_newtable(L);
        if (base) {
            lua_rawgeti(L, baseParts, part);
            CopyTable(L, lua_gettop(L), lua_gettop(L) - 1);
            lua_pop(L, 1);
        }
        lua_rawseti(L, parts, part);
    }
    if (base) lua_pop(L, 1);
    auto partIndex = [&](int part) {
        lua_rawgeti(L, parts, part);
        return lua_gettop(L);
    };

    // Instance side. Inherited methods that check their object by its metatable are made
    // again for this class's.
    {
        const int methods = partIndex(kMethods);
        const int fast = partIndex(kFastMethods);
        lua_pushnil(L);
        while (lua_next(L, fast)) {
            lua_pushvalue(L, -2);
            PushMember(L, *static_cast<const Member*>(lua_touserdata(L, -2)), meta, &desc);
            lua_rawset(L, methods);
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    if (desc.fallbackGetter || desc.fallbackSetter) {
        const int fallbacks = partIndex(kFallbacks);
        if (desc.fallbackGetter) {
            lua_pushcfunction(L, desc.fallbackGetter);
            lua_rawseti(L, fallbacks, 1);
        }
        if (desc.fallbackSetter) {
            lua_pushcfunction(L, desc.fallbackSetter);
            lua_rawseti(L, fallbacks, 2);
        }
        lua_pop(L, 1);
    }
    for (const Member& m : desc.members) {
        if (IsStaticKind(m.kind)) continue;
        if (m.kind == MemberKind::Method || m.kind == MemberKind::Operator) {
            const int table = partIndex(m.kind == MemberKind::Method ? kMethods : kOperators);
            lua_pushlstring(L, m.name.data(), m.name.size());
            PushMember(L, m, m.kind == MemberKind::Method ? meta : 0);
            lua_rawset(L, table);
            lua_pop(L, 1);
            if (m.kind == MemberKind::Method) {
                const int fast = partIndex(kFastMethods);
                lua_pushlstring(L, m.name.data(), m.name.size());
                if (IsFastMethod(m))
                    lua_pushlightuserdata(L, const_cast<Member*>(&m));
                else
                    lua_pushnil(L);
                lua_rawset(L, fast);
                lua_pop(L, 1);
            }
        } else if (m.kind == MemberKind::Property) {
            const bool runTime = m.data != nullptr;
            const int getters = partIndex(runTime ? kRunGetters : kGetters);
            lua_pushlstring(L, m.name.data(), m.name.size());
            if (runTime)
                PushRunTimeAccessor(L, m.getter, m.data);
            else
                lua_pushlightuserdata(L, const_cast<Member*>(&m));
            lua_rawset(L, getters);
            lua_pop(L, 1);
            if (m.setter) {
                const int setters = partIndex(runTime ? kRunSetters : kSetters);
                lua_pushlstring(L, m.name.data(), m.name.size());
                if (runTime)
                    PushRunTimeAccessor(L, m.setter, m.data);
                else
                    lua_pushlightuserdata(L, const_cast<Member*>(&m));
                lua_rawset(L, setters);
                lua_pop(L, 1);
            }
        }
    }

    lua_pushlightuserdata(L, const_cast<ClassDesc*>(&desc));
    lua_rawsetp(L, meta, &kDescKey);
    lua_pushstring(L, desc.fullName.c_str());
    lua_setfield(L, meta, "__name");
    lua_pushstring(L, desc.fullName.c_str());
    lua_setfield(L, meta, "__metatable");

    const int methods = partIndex(kMethods);
    const int getters = partIndex(kGetters);
    const int runGetters = partIndex(kRunGetters);
    const int fallbacks = partIndex(kFallbacks);
    const int setters = partIndex(kSetters);
    // One Accessor per property for this class, shared by __index and __newindex.
    lua_newtable(L);
    const int made = lua_gettop(L);
    if (IsEmpty(L, getters) && IsEmpty(L, runGetters) && IsEmpty(L, fallbacks)) {
        // Methods only: a plain table lookup, no C call before the method itself.
        lua_pushvalue(L, methods);
    } else {
        // Methods win over properties of the same name (a base's method over a derived
        // class's property, as before).
        lua_newtable(L);
        const int members = lua_gettop(L);
        AddAccessors(L, getters, members, made, desc);
        CopyTable(L, methods, members);
        lua_pushvalue(L, meta);
        const bool noFallback = lua_rawgeti(L, fallbacks, 1) == LUA_TNIL;
        lua_pop(L, 1);
        if (noFallback && IsEmpty(L, runGetters)) {
            lua_pushcclosure(L, &IndexMembers, 2);
        } else {
            lua_pushvalue(L, runGetters);
            lua_rawgeti(L, fallbacks, 1);
            lua_pushcclosure(L, &IndexObject, 4);
        }
    }
    lua_setfield(L, meta, "__index");
    lua_newtable(L);
    const int setAccessors = lua_gettop(L);
    AddAccessors(L, setters, setAccessors, made, desc);
    partIndex(kRunSetters);
    lua_pushvalue(L, getters);
    lua_pushlightuserdata(L, const_cast<ClassDesc*>(&desc));
    lua_rawgeti(L, fallbacks, 2);
    lua_pushvalue(L, meta);
    lua_pushcclosure(L, &NewIndexObject, 6);
    lua_setfield(L, meta, "__newindex");
    lua_pushcfunction(L, &CollectBox);
    lua_setfield(L, meta, "__gc");
    lua_pushcfunction(L, &CloseShared);
    lua_setfield(L, meta, "__close");
    lua_pushcfunction(L, &EqualBoxes);
    lua_setfield(L, meta, "__eq");
    lua_pushcfunction(L, &BoxToString);
    lua_setfield(L, meta, "__tostring");
    const int operators = partIndex(kOperators);
    CopyTable(L, operators, meta);

    lua_pushvalue(L, meta);
    lua_rawsetp(L, LUA_REGISTRYINDEX, desc.type);
    lua_pushvalue(L, meta);
    lua_rawsetp(L, LUA_REGISTRYINDEX, desc.cpp);

    // Class side.
    lua_newtable(L);
    const int cls = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<ClassDesc*>(&desc));
    lua_rawsetp(L, cls, &kDescKey);
    lua_newtable(L);
    const int staticGetters = lua_gettop(L);
    lua_newtable(L);
    const int staticSetters = lua_gettop(L);
    lua_newtable(L);
    const int classMeta = lua_gettop(L);
    for (const Member& m : desc.members) {
        switch (m.kind) {
            case MemberKind::Static:
                lua_pushlstring(L, m.name.data(), m.name.size());
                PushMember(L, m);
                lua_rawset(L, cls);
                break;
            case MemberKind::StaticProperty:
                lua_pushlstring(L, m.name.data(), m.name.size());
                lua_pushcfunction(L, m.getter);
                lua_rawset(L, staticGetters);
                if (m.setter) {
                    lua_pushlstring(L, m.name.data(), m.name.size());
                    lua_pushcfunction(L, m.setter);
                    lua_rawset(L, staticSetters);
                }
                break;
            case MemberKind::Constructor:
                PushMember(L, m);
                lua_setfield(L, classMeta, "__call");
                break;
            default:
                break;
        }
    }
    lua_pushvalue(L, staticGetters);
    lua_pushvalue(L, methods);
    lua_pushcclosure(L, &IndexClass, 2);
    lua_setfield(L, classMeta, "__index");
    lua_pushvalue(L, staticSetters);
    lua_pushlightuserdata(L, const_cast<ClassDesc*>(&desc));
    lua_pushcclosure(L, &NewIndexClass, 2);
    lua_setfield(L, classMeta, "__newindex");
    lua_pushstring(L, desc.fullName.c_str());
    lua_setfield(L, classMeta, "__name");
    lua_pushvalue(L, classMeta);
    lua_setmetatable(L, cls);

    lua_pushvalue(L, cls);
    Place(L, shell, desc.ns, desc.name);
    lua_pushvalue(L, parts);
    lua_rawsetp(L, done, desc.type);
    lua_settop(L, parts - 1);
}

void InstallEnum(lua_State* L, const EnumDesc& desc, int shell) {
    lua_createtable(L, 0, static_cast<int>(desc.values.size()));
    for (const auto& [name, value] : desc.values) {
        lua_pushinteger(L, value);
        lua_setfield(L, -2, name.c_str());
    }
    Place(L, shell, desc.ns, desc.name);
}

}  // namespace

int IsNullMethod(lua_State* L) {
    const Box* box = ToBox(L, 1);
    lua_pushboolean(L, !box || !box->usable());
    return 1;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Registry

ClassDesc& Registry::Add(TypeId type, const std::type_info& cpp, std::string_view ns,
                         std::string_view name) {
    if (Find(type)) {
        throw engine::InvalidOperationException("class " + std::string(name) +
                                                " is registered twice");
    }
    ClassDesc& desc = classes_.emplace_back();
    desc.type = type;
    desc.cpp = &cpp;
    desc.ns = ns;
    desc.name = name;
    desc.fullName = FullName(ns, name);
    linked_ = false;
    return desc;
}

const ClassDesc* Registry::Find(TypeId type) const {
    for (const ClassDesc& desc : classes_) {
        if (desc.type == type) return &desc;
    }
    return nullptr;
}

const ClassDesc* Registry::FindByName(std::string_view name) const {
    const ClassDesc* shortMatch = nullptr;
    int shortMatches = 0;
    for (const ClassDesc& desc : classes_) {
        const std::string_view full = desc.fullName;
        if (full == name) return &desc;
        if (full.size() > 6 && full.substr(6) == name) return &desc;  // without "Shell."
        if (desc.name == name) {
            shortMatch = &desc;
            ++shortMatches;
        }
    }
    return shortMatches == 1 ? shortMatch : nullptr;
}

const EnumDesc* Registry::FindEnum(TypeId type) const {
    for (const EnumDesc& desc : enums_) {
        if (desc.type == type) return &desc;
    }
    return nullptr;
}

void Registry::Link() const {
    if (linked_) return;
    for (const ClassDesc& desc : classes_) {
        if (!desc.baseType) continue;
        const ClassDesc* base = Find(desc.baseType);
        if (!base) {
            throw engine::InvalidOperationException("the base class of " + desc.fullName +
                                                    " is not registered");
        }
        const_cast<ClassDesc&>(desc).base = base;
    }
    linked_ = true;
}

void Registry::InstallInto(lua_State* L) const {
    Link();
    const int top = lua_gettop(L);
    if (lua_getglobal(L, "Shell") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "Shell");
    }
    const int shell = lua_gettop(L);
    lua_newtable(L);
    const int done = lua_gettop(L);
    try {
        for (const ClassDesc& desc : classes_)
            detail::InstallClass(L, desc, shell, done);
        for (const EnumDesc& desc : enums_)
            detail::InstallEnum(L, desc, shell);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

void Registry::AddRegistered() {
    std::vector<Registrar::Entry> entries = Registrar::Entries();
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Registrar::Entry& entry : entries)
        entry.set(*this);
}

std::shared_ptr<const Registry> Registry::Registered() {
    static const std::shared_ptr<const Registry> registry = [] {
        auto built = std::make_shared<Registry>();
        built->AddRegistered();
        built->Link();
        return std::shared_ptr<const Registry>(std::move(built));
    }();
    return registry;
}

Registrar::Registrar(const char* name, Set set) {
    Entries().push_back({name, set});
}

std::vector<Registrar::Entry>& Registrar::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

bool Stack<ClassRef>::Is(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) return true;
    if (!lua_istable(L, i)) return false;
    const bool found = lua_rawgetp(L, i, &detail::kDescKey) == LUA_TLIGHTUSERDATA;
    lua_pop(L, 1);
    return found;
}

ClassRef Stack<ClassRef>::Check(lua_State* L, int i) {
    if (lua_istable(L, i)) {
        lua_rawgetp(L, i, &detail::kDescKey);
        const auto* desc = static_cast<const ClassDesc*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (desc) return {desc};
    } else if (lua_type(L, i) == LUA_TSTRING) {
        const std::string_view name = Stack<std::string_view>::Check(L, i);
        const Registry* registry = Runtime::Of(L).registry();
        if (const ClassDesc* desc = registry ? registry->FindByName(name) : nullptr) return {desc};
        throw BadArgument(i, "no class named '" + std::string(name) + "'");
    }
    detail::ThrowTypeError(L, i, "class");
}

}  // namespace lua
