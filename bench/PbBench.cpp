// The scripts' protobuf codec ("pb", called from Lua) against libprotobuf's generated C++ code,
// on a typical game message: 20 fields, one of them a repeated submessage of 10 items.
//   - Encode: from a Lua table / from values into the generated message, then to bytes;
//   - Decode: from bytes to a Lua table / to the generated message, every field read;
//   - TablesOnly: the Lua tables that decode makes, built by Lua code (the floor of decode).
//   build/release/bench/pb_bench --benchmark_repetitions=10
//   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "game_state.pb.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/PbModule.h"

namespace {

// With --benchmark_repetitions, "_min" is the best repetition: the figure least disturbed by
// other work on the machine.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
#define PB_BENCHMARK(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", &Fastest)

const char* const kScript = R"(
pb = require('pb')
local items = {}
for i = 1, 10 do
  items[i] = {id = 1000 + i, count = i * 3, name = 'item_' .. i, expires = 1700000000000 + i}
end
message = {
  user_id = 123456789012, nickname = 'LuckyPlayer', level = 42, coins = 98765432100,
  gems = 1500, vip = 3, online = true, avatar = 'avatars/fox_07.png', win_rate = 0.4375,
  volume = 0.75, seat = 4, table_id = 2071, state = 'BETTING', locale = 'en_GB',
  last_login = 1703500000, badges = {1, 5, 9, 12, 33}, token = 'a8f5f167f44f4964e6c998dee827110c',
  delta = -250, session = '\1\2\3\4\5\6\7\8\9\10\11\12\13\14\15\16', items = items,
}
function encode() return pb.encode('bench.PlayerState', message) end
wire = encode()
function decode() return pb.decode('bench.PlayerState', wire) end
-- The tables that decode makes, made by a table constructor instead: what building them costs
-- in Lua itself, with no bytes read.
local names = {}
for i = 1, 10 do names[i] = 'item_' .. i end
function build()
  local items = {}
  for i = 1, 10 do
    items[i] = {id = 1000 + i, count = i * 3, name = names[i], expires = 1700000000000 + i}
  end
  return {
    user_id = 123456789012, nickname = 'LuckyPlayer', level = 42, coins = 98765432100,
    gems = 1500, vip = 3, online = true, avatar = 'avatars/fox_07.png', win_rate = 0.4375,
    volume = 0.75, seat = 4, table_id = 2071, state = 'BETTING', locale = 'en_GB',
    last_login = 1703500000, badges = {1, 5, 9, 12, 33}, token = 'a8f5f167f44f4964e6c998dee827110c',
    delta = -250, session = '\1\2\3\4\5\6\7\8\9\10\11\12\13\14\15\16', items = items,
  }
end
)";

void Fill(bench::PlayerState& m) {
    m.set_user_id(123456789012);
    m.set_nickname("LuckyPlayer");
    m.set_level(42);
    m.set_coins(98765432100);
    m.set_gems(1500);
    m.set_vip(3);
    m.set_online(true);
    m.set_avatar("avatars/fox_07.png");
    m.set_win_rate(0.4375);
    m.set_volume(0.75f);
    m.set_seat(4);
    m.set_table_id(2071);
    m.set_state(bench::BETTING);
    m.set_locale("en_GB");
    m.set_last_login(1703500000);
    for (int b : {1, 5, 9, 12, 33})
        m.add_badges(b);
    m.set_token("a8f5f167f44f4964e6c998dee827110c");
    m.set_delta(-250);
    m.set_session(std::string("\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20", 16));
    for (int i = 1; i <= 10; ++i) {
        bench::Item* item = m.add_items();
        item->set_id(1000 + i);
        item->set_count(i * 3);
        item->set_name("item_" + std::to_string(i));
        item->set_expires(1700000000000 + i);
    }
}

class LuaPb {
public:
    LuaPb() {
        Brivok::PbModule::Register(runtime_);
        runtime_.DoString("require('protoc'):loadfile('" BRIVOK_PB_BENCH_PROTO "')", "schema");
        runtime_.DoString(kScript, "bench");
    }
    // Calls the global function `name`, leaving nothing on the stack.
    void Call(const char* name) {
        lua_State* L = runtime_.state();
        lua_getglobal(L, name);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
        lua_pop(L, 1);
    }

private:
    lua::Runtime runtime_;
};

void BM_LuaEncode(benchmark::State& state) {
    LuaPb pb;
    for (auto _ : state)
        pb.Call("encode");
}
PB_BENCHMARK(BM_LuaEncode);

void BM_LuaDecode(benchmark::State& state) {
    LuaPb pb;
    for (auto _ : state)
        pb.Call("decode");
}
PB_BENCHMARK(BM_LuaDecode);

void BM_LuaTablesOnly(benchmark::State& state) {
    LuaPb pb;
    for (auto _ : state)
        pb.Call("build");
}
PB_BENCHMARK(BM_LuaTablesOnly);

void BM_CppEncode(benchmark::State& state) {
    for (auto _ : state) {
        bench::PlayerState m;
        Fill(m);
        std::string bytes = m.SerializeAsString();
        benchmark::DoNotOptimize(bytes);
    }
}
PB_BENCHMARK(BM_CppEncode);

void BM_CppDecode(benchmark::State& state) {
    bench::PlayerState source;
    Fill(source);
    const std::string bytes = source.SerializeAsString();
    for (auto _ : state) {
        bench::PlayerState m;
        m.ParseFromString(bytes);
        // Read every field, as a script reading the table would.
        std::int64_t sum = m.user_id() + m.level() + m.coins() + m.gems() + m.vip() + m.online() +
                           m.seat() + m.table_id() + m.state() + m.last_login() + m.delta() +
                           static_cast<std::int64_t>(m.win_rate() + m.volume());
        std::size_t text = m.nickname().size() + m.avatar().size() + m.locale().size() +
                           m.token().size() + m.session().size();
        for (int b : m.badges())
            sum += b;
        for (const auto& item : m.items())
            sum += item.id() + item.count() + item.expires() +
                   static_cast<std::int64_t>(item.name().size());
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(text);
    }
}
PB_BENCHMARK(BM_CppDecode);

}  // namespace

BENCHMARK_MAIN();
