// The cost of crossing between Lua and C++ through the binding layer, against hand-written
// Lua C API code doing the same work in the same run:
//   - on a class with methods only: a Lua → C++ method call with one integer argument and an
//     integer result (obj:Add(i)), against a lua_CFunction in a plain metatable;
//   - on a class with methods and properties, whose lookups need an __index function: the
//     method call, a property read (obj.base) and a property write (obj.base = i), against
//     a careful hand-written binding of the same class (userdata + metatable, one member table
//     naming methods and properties, the metatable held as an upvalue for the type check);
//   - a C++ → Lua call of a callback with one integer argument and result, through the
//     std::function the shell holds, against a raw lua_pcall (bare, and with the stack check
//     and traceback handler that a call from the shell needs).
// Each counts heap allocations (operator new) per call: "allocs_per_call" should be 0.
//   build/release/bench/lua_binding_bench --benchmark_repetitions=10
//   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The class with properties, bound both ways.
struct Counter {
    int base = 1;
    int step = 1;
    int Add(int x) const { return x + base; }
    void Reset() { base = step = 1; }
};

int HandWrittenAdd(lua_State* L) {
    auto* adder = static_cast<Adder*>(luaL_checkudata(L, 1, "HandAdder"));
    const lua_Integer x = luaL_checkinteger(L, 2);
    lua_pushinteger(L, adder->Add(static_cast<int>(x)));
    return 1;
}

// The hand-written binding of Counter. Every function is a closure whose upvalue 1 is the
// class's metatable: the type check compares metatables without a registry lookup.
Counter* HandCounterAt(lua_State* L, int index) {
    auto* self = static_cast<Counter*>(lua_touserdata(L, index));
    if (!self || !lua_getmetatable(L, index) || !lua_rawequal(L, -1, lua_upvalueindex(1)))
        luaL_typeerror(L, index, "HandCounter");
    lua_pop(L, 1);
    return self;
}

int HandCounterAdd(lua_State* L) {
    const Counter* self = HandCounterAt(L, 1);
    const lua_Integer x = luaL_checkinteger(L, 2);
    lua_pushinteger(L, self->Add(static_cast<int>(x)));
    return 1;
}

int HandCounterReset(lua_State* L) {
    HandCounterAt(L, 1)->Reset();
    return 0;
}

enum HandProperty : lua_Integer { kBase = 1, kStep };

// Upvalue 2: the member table, name → method (a function) or property (its number).
int HandCounterIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNUMBER) return 1;  // a method, or nil
    const lua_Integer property = lua_tointeger(L, -1);
    const Counter* self = HandCounterAt(L, 1);
    lua_pushinteger(L, property == kBase ? self->base : self->step);
    return 1;
}

int HandCounterNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNUMBER)
        return luaL_error(L, "HandCounter has no property '%s'", lua_tostring(L, 2));
    const lua_Integer property = lua_tointeger(L, -1);
    Counter* self = HandCounterAt(L, 1);
    const int value = static_cast<int>(luaL_checkinteger(L, 3));
    (property == kBase ? self->base : self->step) = value;
    return 0;
}

void InstallHandCounter(lua_State* L) {
    luaL_newmetatable(L, "HandCounter");
    const int meta = lua_gettop(L);
    lua_newtable(L);
    const int members = lua_gettop(L);
    const std::pair<const char*, lua_CFunction> methods[] = {{"Add", &HandCounterAdd},
                                                             {"Reset", &HandCounterReset}};
    for (const auto& [name, fn] : methods) {
        lua_pushvalue(L, meta);
        lua_pushcclosure(L, fn, 1);
        lua_setfield(L, members, name);
    }
    lua_pushinteger(L, kBase);
    lua_setfield(L, members, "base");
    lua_pushinteger(L, kStep);
    lua_setfield(L, members, "step");
    lua_pushvalue(L, meta);
    lua_pushvalue(L, members);
    lua_pushcclosure(L, &HandCounterIndex, 2);
    lua_setfield(L, meta, "__index");
    lua_pushvalue(L, meta);
    lua_pushvalue(L, members);
    lua_pushcclosure(L, &HandCounterNewIndex, 2);
    lua_setfield(L, meta, "__newindex");
    lua_pop(L, 2);

    new (lua_newuserdatauv(L, sizeof(Counter), 0)) Counter();
    luaL_setmetatable(L, "HandCounter");
    lua_setglobal(L, "handCounter");
}

struct Fixture {
    lua::Runtime runtime;
    Fixture() {
        auto registry = std::make_shared<lua::Registry>();
        registry->Class<Adder>("Bench", "Adder").Constructor<>().Method<&Adder::Add>("Add");
        registry->Class<Counter>("Bench", "Counter")
            .Constructor<>()
            .Method<&Counter::Add>("Add")
            .Method<&Counter::Reset>("Reset")
            .Field<&Counter::base>("base")
            .Field<&Counter::step>("step");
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
        InstallHandCounter(L);
        runtime.DoString(
            "bound = Shell.Bench.Adder()\n"
            "boundCounter = Shell.Bench.Counter()\n"
            "local n = " +
            std::to_string(kCallsPerRun) +
            "\n"
            "function Call(o) local s = 0 for i = 1, n do s = s + o:Add(i) end return s end\n"
            "function Read(o) local s = 0 for i = 1, n do s = s + o.base end return s end\n"
            "function Write(o) for i = 1, n do o.base = i end return o.base end\n"
            "function Loop() local s = 0 for i = 1, n do s = s + (i + 1) end return s end\n"
            "function Callback(x) return x + 1 end");
    }
};

// Runs the Lua function `loop` (n accesses) on the global `object`.
void RunAccesses(benchmark::State& state, const char* loop, const char* object) {
    Fixture fixture;
    lua::Function run = fixture.runtime.GetFunction(loop);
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

// The Lua loop alone, to read the access cost off the figures below.
void BM_LoopOnly(benchmark::State& state) {
    Fixture fixture;
    lua::Function loop = fixture.runtime.GetFunction("Loop");
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.Call<lua_Integer>());
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerRun,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MethodsOnly_Call_HandWritten(benchmark::State& state) {
    RunAccesses(state, "Call", "hand");
}
void BM_MethodsOnly_Call_Bound(benchmark::State& state) {
    RunAccesses(state, "Call", "bound");
}
void BM_Properties_Call_HandWritten(benchmark::State& state) {
    RunAccesses(state, "Call", "handCounter");
}
void BM_Properties_Call_Bound(benchmark::State& state) {
    RunAccesses(state, "Call", "boundCounter");
}
void BM_Properties_Read_HandWritten(benchmark::State& state) {
    RunAccesses(state, "Read", "handCounter");
}
void BM_Properties_Read_Bound(benchmark::State& state) {
    RunAccesses(state, "Read", "boundCounter");
}
void BM_Properties_Write_HandWritten(benchmark::State& state) {
    RunAccesses(state, "Write", "handCounter");
}
void BM_Properties_Write_Bound(benchmark::State& state) {
    RunAccesses(state, "Write", "boundCounter");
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

// With --benchmark_repetitions, "_min" is the best repetition: the figure least disturbed by
// other work on the machine.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
#define ACCESS_BENCHMARK(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", &Fastest)

ACCESS_BENCHMARK(BM_LoopOnly);
ACCESS_BENCHMARK(BM_MethodsOnly_Call_HandWritten);
ACCESS_BENCHMARK(BM_MethodsOnly_Call_Bound);
ACCESS_BENCHMARK(BM_Properties_Call_HandWritten);
ACCESS_BENCHMARK(BM_Properties_Call_Bound);
ACCESS_BENCHMARK(BM_Properties_Read_HandWritten);
ACCESS_BENCHMARK(BM_Properties_Read_Bound);
ACCESS_BENCHMARK(BM_Properties_Write_HandWritten);
ACCESS_BENCHMARK(BM_Properties_Write_Bound);
BENCHMARK(BM_CallbackIntoLua_RawPcall)->ComputeStatistics("min", &Fastest);
BENCHMARK(BM_CallbackIntoLua_RawPcallWithTraceback)->ComputeStatistics("min", &Fastest);
BENCHMARK(BM_CallbackIntoLua_Callback)->ComputeStatistics("min", &Fastest);

}  // namespace

BENCHMARK_MAIN();
