/*
 * Owns a Lua state behind a C++ object and keeps handles to Lua values as registry references.
 * Runtime and handles share a state cell: its L turns null on closing, which is how a surviving
 * handle learns that its runtime is gone, and its pending list holds references for Tick to
 * release. Calls into Lua raise depth counters, and while the thread's counter is above zero,
 * closing a runtime or running an outside request is queued for a frame pump. The constructor
 * opens the libraries first, then replaces the loading functions and module searchers with
 * text-only ones.
 */
#include "lua/LuaRuntime.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaStack.h"

namespace lua {

// The base is initialized first, so it reads both strings before the members move them away.
LuaException::LuaException(std::string message, std::string traceback)
    : engine::Exception(traceback.empty() ? message : message + "\n" + traceback),
      message_(std::move(message)),
      traceback_(std::move(traceback)) {}

namespace {

// Out of memory ends the process: a Lua memory error would be a longjmp out of any API call,
// through whatever C++ frame made it.
void* Allocate(void*, void* block, std::size_t, std::size_t size) {
    // Lua's allocator contract: size 0 means free, and the result must then be null. Freeing a
    // null block does nothing.
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    // Most blocks are new ones: malloc skips what realloc checks first.
    void* resized = block ? std::realloc(block, size) : std::malloc(size);
    if (!resized) {
        std::fputs("Lua: out of memory\n", stderr);
        std::abort();
    }
    return resized;
}

// Lua calls this for an error raised outside any protected call. The error value may be a table or
// nil, for which lua_tostring gives null, hence the "?".
int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua: unprotected error: %s\n", message ? message : "?");
    std::abort();
}

// Doubles as the allocator's user data, so it can be found again from any lua_State. It must
// outlive lua_close, since finalizers run there and may still warn.
struct WarningState {
    bool on = true;
    std::string pending;
};

// Lua's warnings (errors in finalizers, mostly) go to the engine log.
void Warn(void* ud, const char* message, int continued) {
    auto* state = static_cast<WarningState*>(ud);
    try {
        // A control message is a single whole piece starting with '@'. An '@' inside a message
        // sent in pieces is ordinary text, and control words other than the two below are ignored.
        if (state->pending.empty() && !continued && message[0] == '@') {
            if (std::strcmp(message, "@on") == 0) state->on = true;
            if (std::strcmp(message, "@off") == 0) state->on = false;
            return;
        }
        // Pieces add up until one arrives with continued at 0: "a" (1) then "b" (0) logs "ab". The
        // text is cleared even while warnings are off, so it can't leak into the next message.
        state->pending += message;
        if (continued) return;
        if (state->on) engine::Debug::LogWarning("Lua warning: " + state->pending);
        state->pending.clear();
    } catch (...) {
        // No C++ exception may unwind through the Lua frames that called this function.
        state->pending.clear();
    }
}

WarningState& Warnings(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<WarningState*>(ud);
}

// Lua code on the stack of this thread, over every runtime.
thread_local int gScriptDepth = 0;

// Text chunks only: downloaded bytecode is not verified by the Lua VM, so no path a script
// can reach may load it. load(chunk, name, mode, env) and loadfile(name, mode, env) run the
// library's own function with the mode forced to "t"; dofile loads as text. Written without
// C++ objects: these raise Lua errors.
int TextOnly(lua_State* L, int modeIndex) {
    // Missing arguments become nil so the mode slot exists: load(chunk) grows to chunk, nil, nil
    // and then gets "t" in slot 3. An absent env is left absent, because load treats a given nil
    // env differently from none.
    if (lua_gettop(L) < modeIndex) lua_settop(L, modeIndex);
    lua_pushliteral(L, "t");
    lua_replace(L, modeIndex);
    // Upvalue 1 is the library function that WrapGlobal captured. It goes beneath the arguments,
    // and after the call the stack holds its results and nothing else.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int TextLoad(lua_State* L) {
    return TextOnly(L, 3);
}

int TextLoadFile(lua_State* L) {
    return TextOnly(L, 2);
}

// Slot 1 still holds the file name, so a top of 3 means two results. Serves both the direct return
// and the resumption after the chunk has yielded.
int DoFileResults(lua_State* L, int, lua_KContext) {
    return lua_gettop(L) - 1;
}

int TextDoFile(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    // Forces exactly one slot, even when no name was passed, which the count in DoFileResults
    // relies on.
    lua_settop(L, 1);
    if (luaL_loadfilex(L, name, "t") != LUA_OK) return lua_error(L);
    lua_callk(L, 0, LUA_MULTRET, 0, &DoFileResults);
    return DoFileResults(L, 0, 0);
}

// The old global becomes the wrapper's upvalue, so the library must be open before this runs.
void WrapGlobal(lua_State* L, const char* name, lua_CFunction wrapper) {
    lua_getglobal(L, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setglobal(L, name);
}

// The safe point: requests that came while scripts ran, and runtimes to close, carried out
// by a frame pump after the frame's script work. The pump exists while something waits.
struct SafePoint {
    // Owner and what together identify a request. The owner is compared as an address and not
    // dereferenced here.
    struct Request {
        const void* owner;
        std::string what;
        std::function<void()> run;
    };
    std::vector<Request> requests;
    std::vector<std::unique_ptr<Runtime>> runtimes;
    // Non-null while a pump is in place; ArmSafePoint uses it to avoid adding a second one to the
    // same engine.
    engine::Engine* engine = nullptr;
    engine::Engine::PumpId pump = 0;
    std::uint64_t generation = 0;  // of the pump in place
};

SafePoint& Safe() {
    static SafePoint safe;
    return safe;
}

void RunSafePoint();

// The pump's token: when the engine drops the pump (at its end), the safe point knows. Requests
// still waiting then go (they name objects of that engine), and runtimes still waiting close.
struct PumpToken {
    std::uint64_t generation = 0;
    ~PumpToken() {
        SafePoint& safe = Safe();
        if (safe.generation != generation) return;  // removed on purpose, or a newer pump
        safe.engine = nullptr;
        // Moved into locals so that destructors which queue something new work on the emptied
        // lists, not on ones being destroyed. The requests are dropped without being run.
        std::vector<SafePoint::Request> requests = std::move(safe.requests);
        std::vector<std::unique_ptr<Runtime>> runtimes = std::move(safe.runtimes);
        safe.requests.clear();
        safe.runtimes.clear();
    }
};

void ArmSafePoint() {
    SafePoint& safe = Safe();
    engine::Engine* current = engine::Engine::TryCurrent();
    // With no current engine the queue just stays as it is, until a later call finds one. Moving
    // to another engine raises the generation, so the former pump's token no longer matches and
    // its destructor leaves the queue alone.
    if (!current || safe.engine == current) return;
    safe.engine = current;
    auto token = std::make_shared<PumpToken>();
    token->generation = ++safe.generation;
    safe.pump = current->AddFramePump(engine::FramePhase::Tweens,
                                      [token = std::move(token)] { RunSafePoint(); });
}

void RunSafePoint() {
    // A frame can be pumped from inside a script. Everything then stays queued, and the pump stays
    // in place for a later frame.
    if (Runtime::ScriptsRunning()) return;
    SafePoint& safe = Safe();
    // Taken first: a request may ask for more, which then waits for the next frame.
    std::vector<SafePoint::Request> requests = std::move(safe.requests);
    std::vector<std::unique_ptr<Runtime>> runtimes = std::move(safe.runtimes);
    safe.requests.clear();
    safe.runtimes.clear();
    // Runtimes close before the requests run, so a request finds the old ones already gone.
    runtimes.clear();
    for (SafePoint::Request& request : requests) {
        // One failing request is logged and doesn't keep the others from running.
        try {
            request.run();
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        }
    }
    if (safe.requests.empty() && safe.runtimes.empty() && safe.engine) {
        // The engine is cleared and the generation raised before the pump goes: a token of
        // generation 4 then sees 5 in its destructor and returns, instead of treating the removal
        // as the engine's end.
        engine::Engine* owner = std::exchange(safe.engine, nullptr);
        ++safe.generation;
        owner->RemoveFramePump(safe.pump);
    }
}

struct CloseListeners {
    std::uint64_t next = 0;
    std::vector<std::pair<std::uint64_t, std::function<void(Runtime&)>>> listeners;
};

CloseListeners& Listeners() {
    static CloseListeners listeners;
    return listeners;
}

}  // namespace

namespace detail {

// Two counters, because they answer different questions: the cell's says whether this runtime is
// busy, the thread's whether any runtime has scripts on this thread. Closing B from a script of A
// must wait too.
CallDepth::CallDepth(StateCell& c) : cell(c) {
    ++cell.depth;
    ++gScriptDepth;
}

CallDepth::CallDepth(lua_State* L) : CallDepth(*Runtime::Of(L).cell_) {}

CallDepth::~CallDepth() {
    --cell.depth;
    --gScriptDepth;
}

}  // namespace detail

CloseSubscription& CloseSubscription::operator=(CloseSubscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far passes to a local, whose destructor removes its listener at
        // the end of this block.
        CloseSubscription old(std::move(*this));
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CloseSubscription::~CloseSubscription() {
    // Ids start at 1, so 0 marks a subscription that holds nothing.
    if (!id_) return;
    auto& listeners = Listeners().listeners;
    std::erase_if(listeners, [this](const auto& entry) { return entry.first == id_; });
}

// ---------------------------------------------------------------------------------------------
// Value, Table, Function

Value Value::FromStack(lua_State* L, int index) {
    // Nil takes no registry slot: it is a Value without a holder. Otherwise a copy is pushed
    // because luaL_ref pops what it stores, which leaves the caller's stack unchanged.
    if (lua_isnoneornil(L, index)) return {};
    auto holder = std::make_shared<detail::RefHolder>();
    holder->cell = Runtime::Of(L).cell_;
    lua_pushvalue(L, index);
    holder->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    Value value;
    value.holder_ = std::move(holder);
    return value;
}

bool Value::valid() const {
    return holder_ && holder_->cell->L != nullptr;
}

lua_State* Value::state() const {
    return holder_ ? holder_->cell->L : nullptr;
}

int Value::type() const {
    lua_State* L = state();
    if (!L) return LUA_TNIL;
    const int type = lua_rawgeti(L, LUA_REGISTRYINDEX, holder_->ref);
    lua_pop(L, 1);
    return type;
}

// A nil Value pushes nil, but a value of a closed runtime throws, so the two are told apart here
// although valid() is false for both.
void Value::Push(lua_State* L) const {
    if (!holder_) {
        lua_pushnil(L);
        return;
    }
    if (!holder_->cell->L) {
        throw engine::InvalidOperationException("the Lua runtime of this value has been closed");
    }
    // Reference numbers mean something in one registry alone; elsewhere the same number may name
    // another object. Cells are compared, not states, because L may be a coroutine.
    assert(Runtime::Of(L).cell_ == holder_->cell && "a value pushed onto another runtime");
    lua_rawgeti(L, LUA_REGISTRYINDEX, holder_->ref);
}

bool operator==(const Value& a, const Value& b) {
    if (a.holder_ == b.holder_) return true;
    lua_State* L = a.state();
    // Without a common live state, two values are equal just when both are invalid, so nil equals
    // a value of a closed runtime.
    if (!L || L != b.state()) return !a.valid() && !b.valid();
    a.Push(L);
    b.Push(L);
    // Two separate references to one table compare equal here. The raw comparison runs no __eq
    // metamethod, so it can't raise a Lua error outside a protected call.
    const bool equal = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return equal;
}

Table::Table(Value value) : Value(std::move(value)) {}
Function::Function(Value value) : Value(std::move(value)) {}

namespace {

lua_State* StateFor(const Value& value) {
    lua_State* L = value.state();
    if (!L) throw engine::NullReferenceException("the Lua table is nil or its runtime is closed");
    return L;
}

// With the table at 1, leaves t[key] at the top (nil when t is not indexable).
void Index(lua_State* L, int table, std::string_view key) {
    if (!lua_istable(L, table) && !lua_isuserdata(L, table)) {
        lua_pushnil(L);
        return;
    }
    // The lookup may run an __index metamethod and raise an error, so this belongs inside
    // Protected.
    lua_pushlstring(L, key.data(), key.size());
    lua_gettable(L, table);
}

}  // namespace

Value Table::Get(std::string_view key) const {
    lua_State* L = StateFor(*this);
    Push(L);
    Protected(L, 1, [key](lua_State* S) { Index(S, 1, key); });
    Value result = Value::FromStack(L, -1);
    // The body leaves the table and the result, hence two slots; GetPath replaces the table as it
    // goes and leaves one.
    lua_pop(L, 2);
    return result;
}

Value Table::GetPath(std::string_view path) const {
    lua_State* L = StateFor(*this);
    Push(L);
    Protected(L, 1, [path](lua_State* S) {
        std::string_view rest = path;
        while (true) {
            // For "net.port" the dot is at 3: the step is "net" and the rest "port". The next
            // search finds no dot, so substr takes the whole rest and the walk ends.
            const auto dot = rest.find('.');
            const std::string_view step = rest.substr(0, dot);
            // A step through anything but a table gives nil, not an error. Unlike Get, this
            // doesn't look into userdata.
            if (!lua_istable(S, -1)) {
                lua_pop(S, 1);
                lua_pushnil(S);
                return;
            }
            lua_pushlstring(S, step.data(), step.size());
            lua_gettable(S, -2);
            lua_remove(S, -2);
            if (dot == std::string_view::npos) return;
            rest = rest.substr(dot + 1);
        }
    });
    Value result = Value::FromStack(L, -1);
    lua_pop(L, 1);
    return result;
}

void Table::Set(std::string_view key, const Value& value) const {
    lua_State* L = StateFor(*this);
    Push(L);
    value.Push(L);
    SetPushed(L, key);
}

// Expects the table and, above it, the value on top of the stack, and consumes both. The key is
// taken whole, dots included, and a nil value assigns nil.
void Table::SetPushed(lua_State* L, std::string_view key) {
    Protected(L, 2, [key](lua_State* S) {
        lua_pushlstring(S, key.data(), key.size());
        // Turns table, value, key into table, key, value, the order lua_settable needs.
        lua_insert(S, 2);
        lua_settable(S, 1);
        lua_settop(S, 0);
    });
}

// ---------------------------------------------------------------------------------------------
// Runtime

Runtime::Runtime() {
    // The unique_ptr keeps ownership until the state exists; from then on the destructor frees it
    // through the allocator's user data.
    auto warnings = std::make_unique<WarningState>();
    L_ = lua_newstate(&Allocate, warnings.get());
    if (!L_) throw std::bad_alloc();
    warnings.release();
    *static_cast<Runtime**>(lua_getextraspace(L_)) = this;
    lua_atpanic(L_, &Panic);
    lua_setwarnf(L_, &Warn, &Warnings(L_));
    cell_ = std::make_shared<detail::StateCell>();
    cell_->L = L_;
    cell_->owner = std::this_thread::get_id();

    luaL_openlibs(L_);
    lua_newtable(L_);
    lua_setglobal(L_, "Shell");
    WrapGlobal(L_, "load", &TextLoad);
    WrapGlobal(L_, "loadfile", &TextLoadFile);
    // The library's dofile has no mode argument to force, so it is replaced instead of wrapped.
    lua_pushcfunction(L_, &TextDoFile);
    lua_setglobal(L_, "dofile");

    // package.preload, then our loaders, and nothing else: a module is never looked up on
    // the disk (Lua files or C libraries) behind the shell's back.
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "searchers");
    // Slot 1, the preload searcher, stays. Clearing from the end downwards leaves no holes on the
    // way; with four searchers, slots 4, 3 and 2 are emptied and slot 2 is then refilled.
    for (auto i = static_cast<lua_Integer>(lua_rawlen(L_, -1)); i >= 2; --i) {
        lua_pushnil(L_);
        lua_rawseti(L_, -2, i);
    }
    lua_pushcfunction(L_, &SearchLoaders);
    lua_rawseti(L_, -2, 2);
    lua_pop(L_, 2);
}

Runtime::~Runtime() {
    assert(cell_->depth == 0 &&
           "a Lua runtime closed under its own running code: close it with Runtime::Close");
    // Listeners may drop Values (unreferenced while the state still works) or unsubscribe.
    const auto listeners = Listeners().listeners;
    // The loop walks a copy, so unsubscribing inside a listener can't disturb it. A listener
    // removed this way is still called if its turn in the copy is yet to come.
    for (const auto& [id, listener] : listeners) {
        try {
            listener(*this);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        }
    }
    {
        // L becomes null before lua_close, so Values that finalizers touch already see a closed
        // runtime. Pending references need no release, as the registry goes with the state.
        std::lock_guard lock(cell_->mutex);
        cell_->L = nullptr;
        cell_->pending.clear();
    }
    // Fetched while the state can still be asked for it, and deleted after lua_close, which may
    // still warn.
    WarningState* warnings = &Warnings(L_);
    lua_close(L_);
    delete warnings;
}

bool Runtime::busy() const {
    return cell_->depth > 0;
}

bool Runtime::ScriptsRunning() {
    return gScriptDepth > 0;
}

// Runs the request at once when no script is on this thread, and its exceptions then reach the
// caller; a deferred one has them logged.
void Runtime::OutsideScripts(const void* owner, std::string_view what,
                             std::function<void()> request) {
    if (!ScriptsRunning()) {
        request();
        return;
    }
    SafePoint& safe = Safe();
    for (const SafePoint::Request& waiting : safe.requests) {
        // The first request waiting wins: three calls with the same owner and what during one
        // script lead to a single run, of the first function.
        if (waiting.owner == owner && waiting.what == what) return;
    }
    safe.requests.push_back({owner, std::string(what), std::move(request)});
    ArmSafePoint();
}

// Scripts of any runtime on this thread delay the closing, not just those of the one being closed.
void Runtime::Close(std::unique_ptr<Runtime> runtime) {
    if (!runtime) return;
    if (!ScriptsRunning()) {
        runtime.reset();
        return;
    }
    Safe().runtimes.push_back(std::move(runtime));
    ArmSafePoint();
}

// The listener hears of every runtime's closing for as long as the returned subscription lives;
// discarding the result removes it at once.
CloseSubscription Runtime::OnClose(std::function<void(Runtime&)> listener) {
    CloseListeners& all = Listeners();
    all.listeners.emplace_back(++all.next, std::move(listener));
    return CloseSubscription(all.next);
}

// Lua copies the main thread's extra space into each new coroutine, so this works for any thread
// of the state.
Runtime& Runtime::Of(lua_State* L) {
    return **static_cast<Runtime**>(lua_getextraspace(L));
}

void Runtime::AddLoader(ModuleLoader loader) {
    if (!loader) throw engine::ArgumentException("a module loader must be callable");
    loaders_.push_back(std::move(loader));
}

// Preload is the first searcher, so a native module wins over a loader's module of the same name.
// It is opened when a script first requires it.
void Runtime::AddNativeModule(std::string_view name, NativeModule open) {
    if (!open) throw engine::ArgumentException("a native module needs its open function");
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "preload");
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushcfunction(L_, open);
    lua_rawset(L_, -3);
    lua_pop(L_, 2);
}

int Runtime::SearchLoaders(lua_State* state) {
    return Boundary(state, [](lua_State* L) -> int {
        Runtime& runtime = Of(L);
        const std::string requested(Stack<std::string_view>::Check(L, 1));
        for (const ModuleLoader& loader : runtime.loaders_) {
            // Each loader gets a fresh copy of the name, so a path changed by one that found
            // nothing doesn't reach the next. The first to return bytes wins.
            std::string path = requested;
            std::optional<std::string> bytes = loader(path);
            if (!bytes) continue;
            // The '@' tells Lua the name is a file, so errors read like "ui/main.lua:3:".
            const std::string chunkName = "@" + path;
            if (luaL_loadbufferx(L, bytes->data(), bytes->size(), chunkName.c_str(), "t") !=
                LUA_OK) {
                std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
                lua_pop(L, 1);
                throw LuaException(
                    "error loading module '" + requested + "' from '" + path + "':\n\t" + message,
                    {});
            }
            // The searcher protocol: the chunk, and the extra value that require passes to it
            // after the module name.
            lua_pushlstring(L, path.data(), path.size());
            return 2;
        }
        // A string instead of a function means not found; require adds it to its error message.
        lua_pushfstring(L, "no module '%s' in the shell's loaders", requested.c_str());
        return 1;
    });
}

// The handler sits at base + 1 and results start at base + 2. With base 3 and two results, the top
// is 6, 6 - 3 - 1 gives 2, and the loop reads slots 5 and 6. Nil results become empty Values, so
// positions hold.
std::vector<Value> Runtime::DoString(std::string_view text, std::string_view chunkName) {
    const std::string name(chunkName);
    const int base = lua_gettop(L_);
    lua_pushcfunction(L_, &detail::MessageHandler);
    if (luaL_loadbufferx(L_, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "?";
        lua_settop(L_, base);
        throw LuaException(std::move(message), {});
    }
    // The lambda ends the depth guard right after the call, so error handling and the collecting
    // of results no longer count as running script.
    const int status = [&] {
        detail::CallDepth depth(*cell_);
        return lua_pcall(L_, 0, LUA_MULTRET, base + 1);
    }();
    if (status != LUA_OK) detail::ThrowCallError(L_, status, base + 1);
    std::vector<Value> results;
    const int top = lua_gettop(L_);
    results.reserve(static_cast<std::size_t>(top - base - 1));
    for (int i = base + 2; i <= top; ++i)
        results.push_back(Value::FromStack(L_, i));
    lua_settop(L_, base);
    return results;
}

void Runtime::Tick() {
    std::vector<int> released;
    {
        std::lock_guard lock(cell_->mutex);
        // Swapped out so the lock is held briefly and the registry is touched outside it.
        released.swap(cell_->pending);
    }
    for (int ref : released)
        luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

Table Runtime::Globals() const {
    lua_pushglobaltable(L_);
    Table globals(Value::FromStack(L_, -1));
    lua_pop(L_, 1);
    return globals;
}

Table Runtime::GetTable(std::string_view path) const {
    Value value = Globals().GetPath(path);
    // A missing path and a value of another type both give an empty Table.
    return value.type() == LUA_TTABLE ? Table(std::move(value)) : Table();
}

Function Runtime::GetFunction(std::string_view path) const {
    return GetFunction(Globals(), path);
}

Function Runtime::GetFunction(const Table& from, std::string_view path) const {
    // An empty table gives an empty Function here, where GetPath would throw. A table callable
    // through __call doesn't count as a function.
    if (!from) return {};
    Value value = from.GetPath(path);
    return value.type() == LUA_TFUNCTION ? Function(std::move(value)) : Function();
}

void Runtime::Install(std::shared_ptr<const Registry> registry) {
    if (!registry) throw engine::ArgumentException("no registry to install");
    if (registry_) throw engine::InvalidOperationException("this runtime has its classes already");
    // Stored only after it succeeds, so a throwing installation doesn't mark the runtime as having
    // its classes.
    registry->InstallInto(L_);
    registry_ = std::move(registry);
}

void Runtime::InstallRegistered() {
    Install(Registry::Registered());
}

}  // namespace lua
