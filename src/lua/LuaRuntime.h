#pragma once

// The Lua runtime as the shell holds it: one owning object per lua_State, and RAII handles to
// the Lua values that C++ keeps (functions handed over as callbacks, tables looked up by path).
//
// Rules every piece of the binding layer keeps, so that the shell can call into Lua and Lua
// into the shell without undefined behaviour:
// - Lua is built as C: a Lua error is a longjmp. No Lua error may unwind through a C++ frame
//   that has live objects. C++ → Lua goes through lua_pcall (or a protected trampoline) only;
//   Lua → C++ goes through lua::Boundary, which catches every C++ exception and raises the Lua
//   error after the C++ frame has ended.
// - The runtime's allocator ends the process when memory runs out instead of raising Lua's
//   out-of-memory error, so that plain pushes never raise.
// - Main thread only, except that the last copy of a Value may be dropped on any thread: the
//   release is queued and carried out by the next Tick().
// - A runtime is never closed while its code is on the stack: every entry from C++ into Lua
//   counts in the runtime's call depth, and whatever would close, reset or replace a runtime
//   from inside a script waits for the frame's safe point (Runtime::OutsideScripts, Close).
// - Whatever holds script callbacks lets go of them when their runtime closes: holders
//   subscribe with Runtime::OnClose and test their callbacks with ReleasedBy. A callback whose
//   runtime is gone does nothing when called (a late result for a closed runtime is dropped).
//
// This header does not include Lua's headers; code that converts values or registers classes
// includes lua/LuaStack.h or lua/LuaRegistry.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"

struct lua_State;

namespace lua {

class Registry;
class Runtime;

// A Lua error seen from C++: the error's message (with its source position, when Lua gave
// one) and the stack trace from where it was raised. what() is both, on separate lines.
class LuaException : public engine::Exception {
public:
    LuaException(std::string message, std::string traceback);
    const char* TypeName() const noexcept override { return "LuaException"; }
    const std::string& message() const { return message_; }
    const std::string& traceback() const { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

namespace detail {
struct StateCell;
struct RefHolder;
struct CallDepth;
}  // namespace detail

// A Lua value held from C++ through a registry reference. Copies share the reference; the
// last copy releases it. A default Value is nil and belongs to no runtime. Once the runtime is
// closed the value reads as nil and pushing it throws InvalidOperationException.
class Value {
public:
    Value() = default;
    // Takes the value at `index` of `L` (a state of a live runtime, main thread).
    static Value FromStack(lua_State* L, int index);

    // False for nil and for a value whose runtime has been closed.
    bool valid() const;
    explicit operator bool() const { return valid(); }
    // Lua's type tag (LUA_TNIL for an invalid value).
    int type() const;
    // Pushes the value onto `L`, which must be a thread of the value's runtime. An empty Value
    // pushes nil anywhere. Throws InvalidOperationException when the runtime has been closed.
    void Push(lua_State* L) const;
    // The main state of the runtime this value belongs to, or null.
    lua_State* state() const;

    // The same Lua object (raw equality).
    friend bool operator==(const Value& a, const Value& b);

protected:
    std::shared_ptr<detail::RefHolder> holder_;
};

// A held table. Lookups honour metatables (__index), run protected: an error raised by a
// metamethod becomes a LuaException.
class Table : public Value {
public:
    Table() = default;
    explicit Table(Value value);

    // t[key], or nil.
    Value Get(std::string_view key) const;
    // The value at a dotted path below this table ("a.b.c"); nil when a step is missing or
    // is not a table.
    Value GetPath(std::string_view path) const;
    // t[key] = value.
    void Set(std::string_view key, const Value& value) const;
    // t[key] = value, for any C++ value that converts (an engine object, a number, a
    // callback...). Defined in lua/LuaStack.h.
    template <class T>
    void Assign(std::string_view key, const T& value) const;

private:
    // With the table and then the value on the top of L: t[key] = value, protected; pops both.
    static void SetPushed(lua_State* L, std::string_view key);
};

// A held function. Calls are protected (lua_pcall with a traceback handler): a Lua error
// becomes a LuaException. Calling an invalid Function throws NullReferenceException. The typed
// Call<R>(args...) is in lua/LuaStack.h.
class Function : public Value {
public:
    Function() = default;
    explicit Function(Value value);

    template <class R = void, class... Args>
    R Call(Args&&... args) const;
};

// Finds the loaded bytes of a module. Gets the module name as `require` saw it and may
// rewrite it (the rewritten name becomes the chunk's name, "@" + name). Returns nullopt when
// it does not know the module, so that the next searcher is asked.
using ModuleLoader = std::function<std::optional<std::string>(std::string& modulePath)>;
using NativeModule = int (*)(lua_State*);

// The callable that a Lua function becomes when the shell takes it as a callback (made by the
// conversions of lua/LuaStack.h). Called after its runtime has closed it does nothing and
// returns a default result.
template <class R, class... A>
struct LuaCallback {
    Function function;
    R operator()(A... args) const;
};

// True when `fn` is a script callback that `closing` gave (or one whose runtime has closed
// already): what a holder lets go of when it hears that `closing` closes.
template <class R, class... A>
bool ReleasedBy(const std::function<R(A...)>& fn, const Runtime& closing);
// Empties `fn` when ReleasedBy(fn, closing).
template <class F>
void Release(std::function<F>& fn, const Runtime& closing) {
    if (ReleasedBy(fn, closing)) fn = nullptr;
}

// A subscription to the closing of every runtime; unsubscribes when destroyed. Move-only.
class CloseSubscription {
public:
    CloseSubscription() = default;
    explicit CloseSubscription(std::uint64_t id) : id_(id) {}
    CloseSubscription(CloseSubscription&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    CloseSubscription& operator=(CloseSubscription&& other) noexcept;
    ~CloseSubscription();

private:
    std::uint64_t id_ = 0;
};

class Runtime {
public:
    // A new state with Lua's standard libraries and an empty root table `Shell`.
    Runtime();
    // Tells the close listeners, then closes the state. Values still held read as nil from
    // then on; held functions throw when called, and callbacks made from them do nothing.
    // Precondition: no Lua code of this runtime is on the stack (asserted; see Close).
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    lua_State* state() const { return L_; }
    // The runtime that owns `L` (or the thread `L` belongs to).
    static Runtime& Of(lua_State* L);

    // Registers a module loader. `require` asks, in this order: package.preload (native
    // modules), then the loaders registered here in the order they were added; nothing is
    // looked up on the disk. Every chunk is compiled as text only (also through load,
    // loadfile and dofile): precompiled chunks are refused.
    void AddLoader(ModuleLoader loader);
    // Makes `require(name)` call `open` (through package.preload).
    void AddNativeModule(std::string_view name, NativeModule open);

    // Compiles and runs `text` as a chunk named `chunkName` (as Lua names chunks: "@file" for
    // files, otherwise [string "chunkName"]). Returns the chunk's results. Throws LuaException
    // on a syntax or runtime error.
    std::vector<Value> DoString(std::string_view text, std::string_view chunkName = "chunk");
    // Runs once per frame: releases the values whose last copy was dropped on another thread.
    void Tick();

    Table Globals() const;
    // The value at a dotted path from the global table, as a table or a function; an empty
    // handle when a step is missing or the value has another type.
    Table GetTable(std::string_view path) const;
    Function GetFunction(std::string_view path) const;
    Function GetFunction(const Table& from, std::string_view path) const;

    // True while Lua code of this runtime is on the stack (called from C++ and not returned).
    bool busy() const;
    // True while Lua code of any runtime is on the stack of this thread.
    static bool ScriptsRunning();

    // Carries `request` out at once when no Lua code is on the stack; otherwise at the frame's
    // safe point: after the frame's script work (updates, delayed calls, frame tasks and
    // tweens), in the order asked. Requests under the same `owner` and `what` asked again
    // before then are carried out once. An exception of a deferred request is logged. The safe
    // point is a pump of the engine's frame loop: without an engine a deferred request waits
    // for the next one that asks while an engine runs.
    static void OutsideScripts(const void* owner, std::string_view what,
                               std::function<void()> request);
    // Closes `runtime` at once when no Lua code is on the stack, otherwise at the safe point.
    static void Close(std::unique_ptr<Runtime> runtime);
    // Calls `listener` at the start of every runtime's closing, while its state still works.
    [[nodiscard]] static CloseSubscription OnClose(std::function<void(Runtime&)> listener);

    // Installs the classes of `registry` under `Shell`. A registry can be installed once per
    // runtime; it stays alive as long as the runtime.
    void Install(std::shared_ptr<const Registry> registry);
    // Installs every binding set registered with lua::Registrar.
    void InstallRegistered();
    // The installed registry, or null.
    const Registry* registry() const { return registry_.get(); }

private:
    friend class Value;
    friend struct detail::CallDepth;
    static int SearchLoaders(lua_State* L);

    lua_State* L_ = nullptr;
    std::shared_ptr<detail::StateCell> cell_;
    std::vector<ModuleLoader> loaders_;
    std::shared_ptr<const Registry> registry_;
};

template <class R, class... A>
bool ReleasedBy(const std::function<R(A...)>& fn, const Runtime& closing) {
    const auto* callback = fn.template target<LuaCallback<R, A...>>();
    if (!callback) return false;
    lua_State* L = callback->function.state();
    return L == nullptr || L == closing.state();
}

}  // namespace lua
