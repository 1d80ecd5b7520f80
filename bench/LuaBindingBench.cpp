// The cost of crossing between Lua and C++ through the binding layer, against hand-written
// Lua C API code doing the same work in the same run:
//   - a Lua → C++ method call with one integer argument and an integer result
//     (obj:Add(i) on a bound class, and on one that also has properties, whose lookups go
//     through an __index function), against a lua_CFunction in a plain metatable;
//   - a C++ → Lua call of a callback with one integer argument and result, through the
//     std::function the shell holds, against a raw lua_pcall (bare, and with the stack check
//     and traceback handler that a call from the shell needs).
// Each counts heap allocations (operator new) per call: "allocs_per_call" should be 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// The counting hook: every C++ heap allocation of the program goes through here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kCallsPerRun = 1000;

struct Adder {
    int base = 1;
    int Add(int x) const { return x + base; }
};

struct PropertyAdder {
    int base = 1;
    int Add(int x) const { return x + base; }
};

int HandWrittenAdd(lua_State* L) {
    auto* adder = static_cast<Adder*>(luaL_checkudata(L, 1, "HandAdder"));
    const lua_Integer x = luaL_checkinteger(L, 2);
    lua_pushinteger(L, adder->Add(static_cast<int>(x)));
    return 1;
}

struct Fixture {
    lua::Runtime runtime;
    Fixture() {
        auto registry = std::make_shared<lua::Registry>();
        registry->Class<Adder>("Bench", "Adder").Constructor<>().Method<&Adder::Add>("Add");
        registry->Class<PropertyAdder>("Bench", "PropertyAdder")
            .Constructor<>()
            .Method<&PropertyAdder::Add>("Add")
            .Field<&PropertyAdder::base>("base");
        runtime.Install(registry);
        lua_State* L = runtime.state();
        new (lua_newuserdatauv(L, sizeof(Adder), 0)) Adder();
        luaL_newmetatable(L, "HandAdder");
        lua_newtable(L);
        lua_pushcfunction(L, &HandWrittenAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "hand");
        runtime.DoString(
            "bound = Shell.Bench.Adder()\n"
            "withProperties = Shell.Bench.PropertyAdder()\n"
            "local n = " +
            std::to_string(kCallsPerRun) +
            "\n"
            "function Run(o) local s = 0 for i = 1, n do s = s + o:Add(i) end return s end\n"
            "function Loop() local s = 0 for i = 1, n do s = s + (i + 1) end return s end\n"
            "function Callback(x) return x + 1 end");
    }
};

void RunCalls(benchmark::State& state, const char* object) {
    Fixture fixture;
    lua::Function run = fixture.runtime.GetFunction("Run");
    lua::Value target = fixture.runtime.Globals().Get(object);
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.Call<lua_Integer>(target));
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
    state.counters["per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] = static_cast<double>(allocations.load() - before) / calls;
}

void BM_MethodFromLua_HandWritten(benchmark::State& state) {
    RunCalls(state, "hand");
}
void BM_MethodFromLua_Bound(benchmark::State& state) {
    RunCalls(state, "bound");
}
void BM_MethodFromLua_BoundWithProperties(benchmark::State& state) {
    RunCalls(state, "withProperties");
}
// The Lua loop alone, to read the call cost off the figures above.
void BM_MethodFromLua_LoopOnly(benchmark::State& state) {
    Fixture fixture;
    lua::Function loop = fixture.runtime.GetFunction("Loop");
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.Call<lua_Integer>());
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerRun,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CallbackIntoLua_RawPcall(benchmark::State& state) {
    Fixture fixture;
    lua_State* L = fixture.runtime.state();
    lua_getglobal(L, "Callback");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const std::uint64_t before = allocations.load();
    int x = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, x);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) state.SkipWithError("call failed");
        x = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(x);
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// The raw call with what a call from the shell must do besides: make sure the stack has room
// and install a message handler, so that an error keeps its traceback.
void BM_CallbackIntoLua_RawPcallWithTraceback(benchmark::State& state) {
    Fixture fixture;
    lua_State* L = fixture.runtime.state();
    lua_getglobal(L, "Callback");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int x = 0;
    for (auto _ : state) {
        if (!lua_checkstack(L, 4)) state.SkipWithError("no stack");
        const int base = lua_gettop(L);
        lua_pushcfunction(L, &lua::detail::MessageHandler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, x);
        if (lua_pcall(L, 1, 1, base + 1) != LUA_OK) state.SkipWithError("call failed");
        x = static_cast<int>(lua_tointeger(L, -1));
        lua_settop(L, base);
    }
    benchmark::DoNotOptimize(x);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void BM_CallbackIntoLua_Callback(benchmark::State& state) {
    Fixture fixture;
    lua_State* L = fixture.runtime.state();
    lua_getglobal(L, "Callback");
    // What the shell holds when a script hands it a function of shape (int32) → int32.
    std::function<int(int)> callback = lua::Stack<std::function<int(int)>>::Check(L, -1);
    lua_pop(L, 1);
    const std::uint64_t before = allocations.load();
    int x = 0;
    for (auto _ : state)
        x = callback(x);
    benchmark::DoNotOptimize(x);
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_MethodFromLua_LoopOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MethodFromLua_HandWritten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MethodFromLua_Bound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MethodFromLua_BoundWithProperties)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallbackIntoLua_RawPcall);
BENCHMARK(BM_CallbackIntoLua_RawPcallWithTraceback);
BENCHMARK(BM_CallbackIntoLua_Callback);

}  // namespace

BENCHMARK_MAIN();
