/*
 * Turns script functions and enumerator tables into engine enumerators, and the values they yield
 * into wait instructions. Each MoveNext runs the script one step, converts what it yielded with
 * ToYieldInstruction and keeps the result for TakeCurrent. A yielded function or enumerator table
 * goes back through MakeEnumerator, so tasks can nest. When the held script value no longer has a
 * state, MoveNext reports the end.
 */
#include "lua/LuaFrameTask.h"

#include <memory>
#include <string>

#include "lua/LuaRegistry.h"
#include "lua/LuaStack.h"

namespace lua {

namespace {

// The first class in the chain from `link` that can be waited on.
const ClassDesc* WaitableClass(const ClassLink* link) {
    for (; link; link = link->base) {
        const ClassDesc* desc = detail::DescOf(link);
        if (desc->isDone) return desc;
    }
    return nullptr;
}

std::string ErrorText(lua_State* L, int index) {
    // lua_tostring gives null for values other than strings and numbers, so an error raised with a
    // table reads "(error object is a table value)".
    if (const char* text = lua_tostring(L, index)) return text;
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

class CoroutineEnumerator final : public engine::IEnumerator {
public:
    CoroutineEnumerator(lua_State* L, int function) {
        // Made absolute because lua_newthread pushes the thread, which would shift a relative
        // index.
        function = lua_absindex(L, function);
        co_ = lua_newthread(L);
        thread_ = Value::FromStack(L, -1);
        lua_pushvalue(L, function);
        lua_xmove(L, co_, 1);
        lua_pop(L, 1);
    }

    bool MoveNext() override {
        // Checked before co_ is touched, since the raw pointer is valid only while the state that
        // owns the thread lives.
        lua_State* L = thread_.state();
        if (!L || finished_) return false;
        int results = 0;
        const int status = [&] {
            detail::CallDepth depth(L);
            return lua_resume(co_, L, 0, &results);
        }();
        if (status == LUA_YIELD) {
            // Only the first yielded value counts: with three results and a top of 3, the index is
            // 1. The values are popped after the conversion has read them, leaving none behind for
            // the next resume.
            current_ = results > 0 ? ToYieldInstruction(co_, lua_gettop(co_) - results + 1)
                                   : engine::NextFrame();
            lua_pop(co_, results);
            return true;
        }
        // Set before the error is thrown, so a later MoveNext returns false and does not resume a
        // dead coroutine.
        finished_ = true;
        if (status == LUA_OK) {
            lua_pop(co_, results);
            return false;
        }
        ThrowError(L);
    }

    engine::YieldInstruction TakeCurrent() override { return std::move(current_); }

private:
    [[noreturn]] void ThrowError(lua_State* L) {
        std::string message = ErrorText(co_, -1);
        lua_State* co = co_;
        Protected(L, 0, [co](lua_State* S) { luaL_traceback(S, co, nullptr, 0); });
        std::string traceback = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        // The message and traceback are copied out first, because resetting the thread unwinds the
        // stack they are read from.
        lua_resetthread(co_);
        throw LuaException(std::move(message), std::move(traceback));
    }

    Value thread_;  // keeps the coroutine alive
    lua_State* co_ = nullptr;
    engine::YieldInstruction current_;
    bool finished_ = false;
};

class TableEnumerator final : public engine::IEnumerator {
public:
    explicit TableEnumerator(Table table) : table_(std::move(table)) {}

    bool MoveNext() override {
        lua_State* L = table_.state();
        if (!L) return false;
        Function moveNext(table_.Get("MoveNext"));
        if (moveNext.type() != LUA_TFUNCTION) {
            throw engine::InvalidOperationException("the enumerator table has no MoveNext method");
        }
        if (!moveNext.Call<bool>(table_)) return false;
        // Read only after MoveNext has returned true, since that call is what advances the table
        // to its next value.
        const Value current = table_.Get("Current");
        current.Push(L);
        current_ = ToYieldInstruction(L, -1);
        lua_pop(L, 1);
        return true;
    }

    engine::YieldInstruction TakeCurrent() override { return std::move(current_); }

private:
    Table table_;
    engine::YieldInstruction current_;
};

// A yielded table without this method waits one frame, whereas MakeEnumerator accepts any table
// and the lack shows as an error at the first step.
bool HasMoveNext(lua_State* L, int index) {
    if (!lua_istable(L, index)) return false;
    return Table(Value::FromStack(L, index)).Get("MoveNext").type() == LUA_TFUNCTION;
}

}  // namespace

engine::YieldInstruction ToYieldInstruction(lua_State* L, int index) {
    index = lua_absindex(L, index);
    const ClassLink* link = nullptr;
    if (detail::Box* box = detail::ToBox(L, index, &link)) {
        if (!box->usable()) return engine::NextFrame();
        const TypeId seconds = TypeIdOf<engine::WaitForSeconds>();
        // Tested before the general waitable search, so a timed wait becomes a Seconds instruction
        // and is not polled through isDone.
        if (detail::IsA(link, seconds)) {
            const auto* wait =
                static_cast<engine::WaitForSeconds*>(detail::CastTo(link, box->pointer, seconds));
            return engine::YieldInstruction::Seconds(*wait);
        }
        if (const ClassDesc* waitable = WaitableClass(link)) {
            // Holds the script's object for the length of the wait; an object that goes away
            // ends the wait rather than leaving the task stuck.
            return engine::WaitUntil([object = Value::FromStack(L, index), waitable] {
                // The object is looked up afresh at each poll, because it may have become unusable
                // since the last one. The cast goes to the class that supplied isDone, which may
                // be a base of the object's own class.
                lua_State* S = object.state();
                if (!S) return true;
                object.Push(S);
                const ClassLink* found = nullptr;
                detail::Box* held = detail::ToBox(S, -1, &found);
                void* p = held && held->usable()
                              ? detail::CastTo(found, held->pointer, waitable->type)
                              : nullptr;
                lua_pop(S, 1);
                return p == nullptr || waitable->isDone(p);
            });
        }
        return engine::NextFrame();
    }
    if (lua_isfunction(L, index) || HasMoveNext(L, index)) {
        return engine::YieldInstruction::Nested(MakeEnumerator(L, index));
    }
    return engine::NextFrame();
}

std::unique_ptr<engine::IEnumerator> MakeEnumerator(lua_State* L, int index) {
    if (lua_isfunction(L, index)) return std::make_unique<CoroutineEnumerator>(L, index);
    if (lua_istable(L, index)) {
        return std::make_unique<TableEnumerator>(Table(Value::FromStack(L, index)));
    }
    detail::ThrowTypeError(L, index, "function or enumerator table");
}

}  // namespace lua
