// The scripts' timer wheel, driven by hand with frame durations.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Exceptions.h"
#include "scripting/LuaTimer.h"

namespace {

using Brivok::timing::TimerWheel;

// Records handler calls as serial numbers.
struct Log {
    std::vector<int> calls;
    std::function<bool(int)> Once() {
        return [this](int sn) {
            calls.push_back(sn);
            return false;
        };
    }
};

TEST(LuaTimerTest, ATimerRunsInTheFirstTickThatCompletesAUnitNeverInAdd) {
    TimerWheel wheel;
    Log log;
    wheel.Add(0, 0, log.Once());
    EXPECT_TRUE(log.calls.empty());
    wheel.tick(0.016f);
    EXPECT_TRUE(log.calls.empty());
    wheel.tick(0.016f);
    EXPECT_EQ(log.calls, std::vector<int>{1});
}

TEST(LuaTimerTest, ADelayRunsInTheTickThatCompletesItsUnit) {
    TimerWheel wheel;
    int calls = 0;
    wheel.AddDelay(30, [&](int) { ++calls; });
    std::vector<int> seen;
    for (int frame = 0; frame < 4; ++frame) {
        wheel.tick(0.016f);
        seen.push_back(calls);
    }
    // 16 ms: no unit; 32: the first; 48: the second, whose slot holds the timer.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(wheel.liveCount(), 0u);
}

TEST(LuaTimerTest, ALongFrameProcessesEveryUnitBeforeRunningHandlersInSlotOrder) {
    TimerWheel wheel;
    std::vector<int> calls;
    std::vector<int> liveWhenCalled;
    auto record = [&](int sn) {
        calls.push_back(sn);
        liveWhenCalled.push_back(static_cast<int>(wheel.liveCount()));
        return false;
    };
    for (int delay : {80, 0, 10, 40})
        wheel.Add(delay, 0, record);
    wheel.tick(0.1f);
    // Slot 0 holds the 0 and 10 ms timers in order of placement, then slots 2 and 4.
    EXPECT_EQ(calls, (std::vector<int>{2, 3, 4, 1}));
    // All four were due before the first ran: each leaves only when its own handler is done.
    EXPECT_EQ(liveWhenCalled, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(wheel.now(), 100);
}

TEST(LuaTimerTest, AFarTimerCascadesDownAndFiresOnTime) {
    TimerWheel wheel;
    int firedInFrame = 0;
    int firedAt = 0;
    const int sn = wheel.Add(7000, 0, [&](int) {
        firedAt = wheel.now();
        return false;
    });
    ASSERT_EQ(wheel.PlacementOf(sn)->wheel, 1);
    for (int frame = 1; frame <= 400 && !firedInFrame; ++frame) {
        wheel.tick(0.02f);
        if (frame == 256) {
            EXPECT_EQ(wheel.PlacementOf(sn)->wheel, 0);
        }
        if (firedAt) firedInFrame = frame;
    }
    EXPECT_EQ(firedInFrame, 351);
    EXPECT_NEAR(firedAt, 7020, 1);  // the clock is single precision
}

TEST(LuaTimerTest, RepeatingTimersAreReplacedAfterTheWholeFrame) {
    TimerWheel wheel;
    std::vector<int> firedAt;
    bool keepGoing = true;
    const int sn = wheel.Add(0, 1000, [&](int) {
        firedAt.push_back(wheel.now());
        return keepGoing;
    });
    wheel.tick(0.1f);  // fires in its first unit; re-placed from now() = 100, not from 20
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_EQ(firedAt[0], 100);
    for (int frame = 0; frame < 50; ++frame)
        wheel.tick(0.02f);  // up to 1100 ms
    EXPECT_EQ(firedAt.size(), 1u);
    wheel.tick(0.02f);  // the unit after the 1100 ms deadline
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_NEAR(firedAt[1], 1120, 1);  // the clock is single precision
    EXPECT_TRUE(wheel.IsLive(sn));
    keepGoing = false;
    for (int frame = 0; frame < 60; ++frame)
        wheel.tick(0.02f);
    EXPECT_EQ(firedAt.size(), 3u);
    EXPECT_FALSE(wheel.IsLive(sn));
}

TEST(LuaTimerTest, HandlersCanCancelOtherTimersAndThemselves) {
    TimerWheel wheel;
    Log log;
    int second = 0;
    wheel.Add(0, 0, [&](int sn) {
        log.calls.push_back(sn);
        wheel.Delete(second);
        return false;
    });
    second = wheel.Add(0, 0, log.Once());
    int selfCalls = 0;
    wheel.Add(0, 20, [&](int sn) {
        ++selfCalls;
        wheel.Delete(sn);
        return true;
    });
    for (int frame = 0; frame < 5; ++frame)
        wheel.tick(0.02f);
    EXPECT_EQ(log.calls, std::vector<int>{1});
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(wheel.liveCount(), 0u);
    // Numbers never handed out, or finished, are ignored.
    EXPECT_EQ(wheel.Delete(second), second);
    EXPECT_EQ(wheel.Delete(999), 999);
}

TEST(LuaTimerTest, SerialNumbersCountUpPerWheel) {
    TimerWheel wheel;
    EXPECT_EQ(wheel.Add(10, 0, nullptr), 1);
    EXPECT_EQ(wheel.AddDelay(10, nullptr), 2);
    EXPECT_EQ(wheel.Add(10, 0, nullptr), 3);
    // The two script wheels number independently.
    const int a = Brivok::LuaTimer::Add(1000, 0, nullptr);
    Brivok::LuaTimerAndScale::Add(1000, 0, nullptr);
    Brivok::LuaTimerAndScale::Add(1000, 0, nullptr);
    EXPECT_EQ(Brivok::LuaTimer::Add(1000, 0, nullptr), a + 1);
    Brivok::LuaTimer::init();
    Brivok::LuaTimerAndScale::init();
}

TEST(LuaTimerTest, DelaysChooseTheirWheel) {
    TimerWheel wheel;
    const std::pair<int, int> cases[] = {
        {0, 0},       {5119, 0},      {5120, 1},      {1310719, 1},
        {1310720, 2}, {335544319, 2}, {335544320, 3}, {2147483647, 3},
    };
    for (const auto& [delay, expected] : cases) {
        const int sn = wheel.Add(delay, 0, nullptr);
        EXPECT_EQ(wheel.PlacementOf(sn)->wheel, expected) << delay;
    }
    // A negative delay is due at once.
    EXPECT_EQ(wheel.PlacementOf(wheel.Add(-50, 0, nullptr))->slot, 0);
}

TEST(LuaTimerTest, AFailingHandlerLeavesTickAndTheRestRunNextTime) {
    TimerWheel wheel;
    Log log;
    const int failing = wheel.Add(0, 100, [](int) -> bool { throw std::runtime_error("boom"); });
    wheel.Add(0, 0, log.Once());
    wheel.Add(20, 0, log.Once());
    EXPECT_THROW(wheel.tick(0.02f), std::runtime_error);
    EXPECT_TRUE(log.calls.empty());
    // Neither re-placed nor dropped.
    EXPECT_TRUE(wheel.IsLive(failing));
    EXPECT_FALSE(wheel.PlacementOf(failing).has_value());
    wheel.tick(0.02f);
    EXPECT_EQ(log.calls, (std::vector<int>{2, 3}));  // the left-over one first
    wheel.Delete(failing);
    EXPECT_EQ(wheel.liveCount(), 0u);
}

TEST(LuaTimerTest, InitDropsTimersAndKeepsTheClockAndNumbers) {
    TimerWheel wheel;
    Log log;
    wheel.tick(0.5f);
    wheel.Add(0, 0, log.Once());
    wheel.Add(10, 0, [&](int) {
        wheel.init();  // from inside a handler, too
        return true;
    });
    wheel.Add(0, 0, log.Once());
    wheel.tick(0.02f);
    EXPECT_EQ(log.calls, std::vector<int>{1});
    EXPECT_EQ(wheel.liveCount(), 0u);
    EXPECT_EQ(wheel.now(), 520);
    EXPECT_EQ(wheel.Add(0, 0, nullptr), 4);
}

TEST(LuaTimerTest, NonFiniteFramesAreRefused) {
    TimerWheel wheel;
    EXPECT_THROW(wheel.tick(std::numeric_limits<float>::infinity()), engine::ArgumentException);
    EXPECT_THROW(wheel.tick(std::numeric_limits<float>::quiet_NaN()), engine::ArgumentException);
    EXPECT_EQ(wheel.now(), 0);
    wheel.tick(1e30f);  // too long to count in units: no hang
}

TEST(LuaTimerTest, ThousandsOfTimersAreFoundCancelledAndFiredAcrossTheirNumbers) {
    TimerWheel wheel;
    std::vector<int> fired;
    auto record = [&](int sn) {
        fired.push_back(sn);
        return false;
    };
    // Enough numbers to span several pages of the table, cancelled in two patterns: every
    // other one, and whole runs, which leaves pages empty behind the newest number.
    constexpr int kTimers = 5000;
    std::vector<int> expected;
    for (int i = 0; i < kTimers; ++i) {
        const int sn = wheel.Add(20 * (i % 7), 0, record);
        ASSERT_EQ(sn, i + 1);
    }
    for (int sn = 1; sn <= kTimers; ++sn) {
        const bool cancelled = sn % 2 == 0 || (sn > 1100 && sn <= 3100);
        if (cancelled) {
            wheel.Delete(sn);
            EXPECT_FALSE(wheel.IsLive(sn)) << sn;
        }
    }
    wheel.Delete(-1);
    wheel.Delete(kTimers + 1);
    EXPECT_EQ(wheel.liveCount(), 1500u);
    const int late = wheel.Add(0, 0, record);  // a number after the cancelled runs
    EXPECT_TRUE(wheel.IsLive(1));
    EXPECT_TRUE(wheel.IsLive(late));
    for (int frame = 0; frame < 10; ++frame)
        wheel.tick(0.02f);
    std::sort(fired.begin(), fired.end());
    for (int sn = 1; sn <= kTimers; ++sn) {
        if (sn % 2 != 0 && !(sn > 1100 && sn <= 3100)) expected.push_back(sn);
    }
    expected.push_back(late);
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(wheel.liveCount(), 0u);

    wheel.init();  // drops nothing now, and numbering goes on
    EXPECT_EQ(wheel.Add(0, 0, record), late + 1);
    wheel.init();
    EXPECT_FALSE(wheel.IsLive(late + 1));
    EXPECT_EQ(wheel.liveCount(), 0u);
}

}  // namespace
