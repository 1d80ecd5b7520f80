/*
 * Serves a script's member access by walking the component's Reflect() with a visitor, which is
 * handed the fields in turn and acts on the one whose name matches. The reader leaves its result
 * on top of the Lua stack; the writer converts the value found at a stack index and stores it in
 * the field. Lists and records start a nested visitor of the same class, and records use a mode in
 * which the name test gives way to taking all the fields. Nested visits must leave the stack
 * balanced, because the outer visitor goes on to use the table or value beneath them.
 */
#include "lua/LuaFields.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "lua/LuaStack.h"

namespace lua {

namespace {

using engine::Color;
using engine::Component;
using engine::Object;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// A component's fields, listed once by its Reflect(), read and written by name from scripts:
// numbers, booleans, strings, vectors and colours as themselves, references as the objects,
// lists as sequence tables, records as tables of their fields.

void PushFloats(lua_State* L, engine::FloatTuple kind, const float* v) {
    switch (kind) {
        case engine::FloatTuple::Vec2:
            Stack<Vector2>::Push(L, Vector2{v[0], v[1]});
            return;
        case engine::FloatTuple::Vec3:
            Stack<Vector3>::Push(L, Vector3{v[0], v[1], v[2]});
            return;
        case engine::FloatTuple::Vec4:
            Stack<Vector4>::Push(L, Vector4{v[0], v[1], v[2], v[3]});
            return;
        case engine::FloatTuple::Rgba:
            Stack<Color>::Push(L, Color{v[0], v[1], v[2], v[3]});
            return;
        default: {
            const char* const* names = engine::FloatNames(kind);
            // Kinds without a script value type of their own become a new table keyed by their
            // component names. The 4 is only a size hint to Lua.
            lua_createtable(L, 0, 4);
            for (std::size_t i = 0; i < engine::FloatCount(kind); ++i) {
                lua_pushnumber(L, v[i]);
                lua_setfield(L, -2, names[i]);
            }
        }
    }
}

void CheckFloats(lua_State* L, int index, engine::FloatTuple kind, float* v) {
    // Copies FloatCount(kind) floats starting at the first member, so the vector and colour types
    // must keep their components adjacent and in the order the field expects.
    auto copy = [&](const float* from) { std::copy(from, from + engine::FloatCount(kind), v); };
    switch (kind) {
        case engine::FloatTuple::Vec2:
            copy(&Stack<Vector2&>::Check(L, index).x);
            return;
        case engine::FloatTuple::Vec3:
            copy(&Stack<Vector3&>::Check(L, index).x);
            return;
        case engine::FloatTuple::Vec4:
            copy(&Stack<Vector4&>::Check(L, index).x);
            return;
        case engine::FloatTuple::Rgba:
            copy(&Stack<Color&>::Check(L, index).r);
            return;
        default: {
            if (!lua_istable(L, index)) detail::ThrowTypeError(L, index, "table");
            const char* const* names = engine::FloatNames(kind);
            for (std::size_t i = 0; i < engine::FloatCount(kind); ++i) {
                // Pushing the name moves the top of the stack, so index has to be absolute; a
                // relative one would now point at another slot.
                lua_pushstring(L, names[i]);
                lua_rawget(L, index);
                // A component missing from the table keeps its present number, so a table naming
                // one component changes that one alone. Components are stored as they are checked,
                // so those before a wrongly typed one have already changed when the error is
                // raised.
                v[i] = lua_isnil(L, -1)
                           ? v[i]
                           : static_cast<float>(Stack<double>::Check(L, lua_gettop(L)));
                lua_pop(L, 1);
            }
        }
    }
}

// Pushes the field named `wanted` (or, with an empty `wanted` and `all`, every field into the
// table on the top).
class FieldReader final : public engine::FieldVisitor {
public:
    FieldReader(lua_State* L, std::string_view wanted, bool all)
        : L_(L), wanted_(wanted), all_(all) {}
    bool found() const { return found_; }

    void Visit(std::string_view name, bool& value) override {
        if (!Take(name)) return;
        lua_pushboolean(L_, value);
        Done(name);
    }
    void Visit(std::string_view name, engine::IntegerField& value) override {
        if (!Take(name)) return;
        lua_pushinteger(L_, value.Get());
        Done(name);
    }
    void Visit(std::string_view name, float& value) override {
        if (!Take(name)) return;
        lua_pushnumber(L_, value);
        Done(name);
    }
    void Visit(std::string_view name, double& value) override {
        if (!Take(name)) return;
        lua_pushnumber(L_, value);
        Done(name);
    }
    void Visit(std::string_view name, std::string& value) override {
        if (!Take(name)) return;
        lua_pushlstring(L_, value.data(), value.size());
        Done(name);
    }
    void Visit(std::string_view name, engine::FloatTuple kind, float* values) override {
        if (!Take(name)) return;
        PushFloats(L_, kind, values);
        Done(name);
    }
    void Visit(std::string_view name, engine::AnimationCurve&) override {
        // Curves are authored, not scripted: they read as nil.
        if (!Take(name)) return;
        // The nil still counts as a result: Done marks the field as found, so ReadAuthoredField
        // does not push a second nil. Inside a record, storing nil simply leaves the key out.
        lua_pushnil(L_);
        Done(name);
    }
    void Visit(std::string_view name, engine::ReferenceField& value) override {
        if (!Take(name)) return;
        Object* object = value.Get();
        detail::PushEngineObject(L_, object, object, TypeIdOf<Object>(), typeid(Object));
        Done(name);
    }
    void Visit(std::string_view name, engine::ListField& value) override {
        if (!Take(name)) return;
        // Each level of nesting keeps its table on the stack while its contents are visited, so
        // room is asked for again at every level.
        if (!lua_checkstack(L_, 4)) throw engine::InvalidOperationException("Lua stack overflow");
        lua_createtable(L_, static_cast<int>(value.size()), 0);
        for (std::size_t i = 0; i < value.size(); ++i) {
            // With an empty wanted name and all_ false, this reader accepts an element only when
            // it is visited under an empty name.
            FieldReader element(L_, {}, false);
            value.VisitElement(element, i);
            // lua_rawseti pops one value, so something must be there even if the element was not
            // taken; otherwise the table itself would be popped. Element 0 lands at Lua index 1.
            if (!element.found()) lua_pushnil(L_);
            lua_rawseti(L_, -2, static_cast<lua_Integer>(i + 1));
        }
        Done(name);
    }
    void Visit(std::string_view name, engine::RecordField& value) override {
        if (!Take(name)) return;
        if (!lua_checkstack(L_, 4)) throw engine::InvalidOperationException("Lua stack overflow");
        lua_newtable(L_);
        // In this mode Done moves each value into the new table, so one table is all that remains
        // on the stack for the outer Done to handle.
        FieldReader fields(L_, {}, true);
        value.VisitFields(fields);
        Done(name);
    }

private:
    // For a single field the first match wins, and later fields of the same name are passed over,
    // which keeps the result to one pushed value.
    bool Take(std::string_view name) const { return all_ || (!found_ && name == wanted_); }
    // The value is on the top: as the result, or as a field of the table below it.
    void Done(std::string_view name) {
        if (all_) {
            // lua_rawset wants the key below the value, but the value was pushed first. The stack
            // goes from table, value to table, value, key, then table, key, value, and ends with
            // the table on top.
            lua_pushlstring(L_, name.data(), name.size());
            lua_insert(L_, -2);
            lua_rawset(L_, -3);
        } else {
            found_ = true;
        }
    }

    lua_State* L_;
    std::string_view wanted_;
    bool all_;
    // Stays false when all_ is set, so it tells something only about a single-field read.
    bool found_ = false;
};

// Writes the value at `index` into the field named `wanted` (into every field a table names,
// for records).
class FieldWriter final : public engine::FieldVisitor {
public:
    FieldWriter(lua_State* L, std::string_view wanted, int index, bool all = false)
        : L_(L), wanted_(wanted), index_(index), all_(all) {}
    bool found() const { return found_; }

    void Visit(std::string_view name, bool& value) override {
        if (At(name)) value = Stack<bool>::Check(L_, index_);
        Leave();
    }
    void Visit(std::string_view name, engine::IntegerField& value) override {
        // The value is converted only after the name matches, and the field itself decides whether
        // the 64-bit number fits; a refusal becomes an argument error.
        if (At(name) && !value.Set(Stack<std::int64_t>::Check(L_, index_)))
            throw BadArgument(index_, "number out of range");
        Leave();
    }
    void Visit(std::string_view name, float& value) override {
        if (At(name)) value = Stack<float>::Check(L_, index_);
        Leave();
    }
    void Visit(std::string_view name, double& value) override {
        if (At(name)) value = Stack<double>::Check(L_, index_);
        Leave();
    }
    void Visit(std::string_view name, std::string& value) override {
        if (At(name)) value = Stack<std::string>::Check(L_, index_);
        Leave();
    }
    void Visit(std::string_view name, engine::FloatTuple kind, float* values) override {
        if (At(name)) CheckFloats(L_, index_, kind, values);
        Leave();
    }
    void Visit(std::string_view name, engine::AnimationCurve&) override {
        if (At(name))
            throw engine::InvalidOperationException("a curve cannot be set from a script");
        Leave();
    }
    void Visit(std::string_view name, engine::ReferenceField& value) override {
        if (At(name)) {
            Object* object = Stack<Object*>::Check(L_, index_);
            if (!value.Set(object))
                throw BadArgument(index_, std::string("a reference to ") +
                                              value.targetType().name() + " expected");
        }
        Leave();
    }
    void Visit(std::string_view name, engine::ListField& value) override {
        if (At(name)) {
            if (!lua_istable(L_, index_)) detail::ThrowTypeError(L_, index_, "table");
            const auto size = lua_rawlen(L_, index_);
            // The list is resized before any element is written, so every index in the loop
            // exists. A list that refuses the length raises an error giving its own size.
            if (!value.Resize(size))
                throw BadArgument(
                    index_, "a table of " + std::to_string(value.size()) + " elements expected");
            for (std::size_t i = 0; i < size; ++i) {
                lua_rawgeti(L_, index_, static_cast<lua_Integer>(i + 1));
                // The element just pushed is the nested writer's value, addressed by its absolute
                // position so that deeper pushes do not shift it.
                FieldWriter element(L_, {}, lua_gettop(L_));
                value.VisitElement(element, i);
                lua_pop(L_, 1);
            }
        }
        Leave();
    }
    void Visit(std::string_view name, engine::RecordField& value) override {
        if (At(name)) {
            if (!lua_istable(L_, index_)) detail::ThrowTypeError(L_, index_, "table");
            // The nested writer gets its own index_ and record_, so moving through the inner table
            // does not disturb this writer's place in an outer one.
            FieldWriter fields(L_, {}, index_, true);
            value.VisitFields(fields);
        }
        Leave();
    }

private:
    // For records, each field present in the table at index_ is taken from it.
    bool At(std::string_view name) {
        if (all_) {
            lua_pushlstring(L_, name.data(), name.size());
            lua_rawget(L_, recordIndex());
            // A field absent from the table is left as it was. Lua tables cannot hold nil, so
            // assigning a record cannot clear a reference inside it.
            if (lua_isnil(L_, -1)) {
                lua_pop(L_, 1);
                return false;
            }
            pushed_ = true;
            // From here the Visit method reads the pushed field instead of the table. With the
            // table at 3 and the field pushed at 4, index_ is 4 until Leave pops the field and
            // sets it back to 3.
            index_ = lua_gettop(L_);
            return true;
        }
        if (found_ || name != wanted_) return false;
        found_ = true;
        return true;
    }
    // Called at the end of each Visit, matched or not; pushed_ tells whether At left a value to
    // pop. That value must be on top again by now.
    void Leave() {
        if (pushed_) {
            lua_pop(L_, 1);
            pushed_ = false;
            index_ = record_;
        }
    }
    int recordIndex() {
        // Remembers the table's position before At first moves index_. Zero can mean "not yet
        // known" because it is never a valid stack index.
        if (!record_) record_ = index_;
        return record_;
    }

    lua_State* L_;
    std::string_view wanted_;
    int index_;
    bool all_;
    bool found_ = false;
    bool pushed_ = false;
    int record_ = 0;
};

}  // namespace

int ReadAuthoredField(lua_State* state) {
    return Boundary(state, [](lua_State* L) {
        Component& component = Stack<Component&>::Check(L, 1);
        // A key that is not a string names no field, so reading it gives nil and not a type error.
        if (lua_type(L, 2) != LUA_TSTRING) {
            lua_pushnil(L);
            return 1;
        }
        FieldReader reader(L, Stack<std::string_view>::Check(L, 2), false);
        component.Reflect(reader);
        // A successful read left exactly one value; this nil makes the count of 1 true for an
        // unknown name as well.
        if (!reader.found()) lua_pushnil(L);
        return 1;
    });
}

int WriteAuthoredField(lua_State* state) {
    return Boundary(state, [](lua_State* L) {
        Component& component = Stack<Component&>::Check(L, 1);
        // A non-string key is looked up as "?", which gives the error below a name to show.
        const std::string_view name =
            lua_type(L, 2) == LUA_TSTRING ? Stack<std::string_view>::Check(L, 2) : "?";
        FieldWriter writer(L, name, 3);
        component.Reflect(writer);
        if (!writer.found()) {
            throw engine::InvalidOperationException(detail::TypeNameAt(L, 1) + " has no member '" +
                                                    std::string(name) + "' to set");
        }
        return 0;
    });
}

}  // namespace lua
