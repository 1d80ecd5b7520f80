#pragma once

// The scripts' timers: a hierarchical timing wheel that calls a handler after a delay in
// milliseconds, once or repeatedly, and cancels by serial number. It runs on the frame time
// its owner feeds to tick(); nothing here reads a clock.
//
// Four wheels of 256 slots; a slot of wheel i covers 20 × 256^i ms. A timer goes to the
// finest wheel whose range holds its delay (wheel 3 takes everything from 335544320 ms on)
// and moves down a wheel each time the coarser wheel's slot comes up. The clock advances in
// units of 20 ms: a frame that completes no unit fires nothing, a long frame completes several
// (a unit counts as complete within a microsecond, so that float rounding of frame times does
// not hold a unit back by a frame).
// Adding and cancelling are constant time; a tick costs one slot per completed unit (and one
// slot of a coarser wheel every 256 units) plus the handlers that fall due, however many
// timers wait.
//
// LuaTimer is the wheel the Lua environment manager initialises and ticks with the unscaled
// frame time. LuaTimerAndScale is an independent second wheel (own clock, own serial numbers)
// that only scripts initialise and tick. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Brivok {

namespace timing {

class TimerList;

// One scheduled callback.
struct Timer {
    std::int32_t sn = 0;        // serial number: the timer's handle
    std::int32_t cycle = 0;     // repeat period in ms; 0 or less: one-shot
    std::int32_t deadline = 0;  // due time in ms on the wheel's clock
    std::function<bool(std::int32_t)> handler;
    bool deleted = false;            // cancelled
    bool running = false;            // its handler is being called right now
    TimerList* container = nullptr;  // the list holding it, or none
    Timer* prev = nullptr;
    Timer* next = nullptr;
};

// A FIFO list of timers, linked through the timers themselves: unlinking is constant time.
class TimerList {
public:
    TimerList() = default;
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;

    bool empty() const { return head_ == nullptr; }
    void PushBack(Timer* timer);
    void Remove(Timer* timer);
    Timer* PopFront();
    // Moves every timer of `other`, in order, to the end of this list.
    void Splice(TimerList& other);
    // Forgets the timers without touching them (their memory is freed elsewhere).
    void Reset() { head_ = tail_ = nullptr; }

private:
    Timer* head_ = nullptr;
    Timer* tail_ = nullptr;
};

// The live timers by serial number. Serial numbers are handed out in order, so the table is
// direct: pages of kPageSlots numbers each, made when the first timer of a page arrives and
// freed once the page is empty and no new number falls into it. Adding and cancelling a
// recent timer touch one page that is already in the cache, with no allocation; a map of
// nodes would allocate on every add.
class TimerTable {
public:
    TimerTable() = default;
    ~TimerTable();
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    Timer* Find(std::int32_t sn) const;
    bool contains(std::int32_t sn) const { return Find(sn) != nullptr; }
    // Precondition: no live timer has tm->sn.
    void Insert(Timer* tm);
    void Erase(std::int32_t sn);
    std::size_t size() const { return size_; }
    // Empties the table, then calls f(Timer*) for every timer that was in it (f may use the
    // table again).
    template <class F>
    void TakeAll(F f);

private:
    static constexpr int kPageBits = 10;
    static constexpr std::int32_t kPageSlots = 1 << kPageBits;
    struct Page {
        std::array<Timer*, kPageSlots> slots{};
        std::int32_t live = 0;
    };

    static std::int32_t PageOf(std::int32_t sn) { return sn >> kPageBits; }
    static std::size_t SlotOf(std::int32_t sn) {
        return static_cast<std::size_t>(sn & (kPageSlots - 1));
    }
    Page* FindPage(std::int32_t page) const;
    void FreePage(std::int32_t page);

    std::unordered_map<std::int32_t, std::unique_ptr<Page>> pages_;
    // The page last looked up, and the page of the newest number, which stays while empty.
    mutable std::int32_t lastPage_ = -1;
    mutable Page* last_ = nullptr;
    std::int32_t newestPage_ = -1;
    std::unique_ptr<Page> spare_;  // an empty page kept for the next one needed
    std::size_t size_ = 0;
};

template <class F>
void TimerTable::TakeAll(F f) {
    std::vector<Timer*> taken;
    taken.reserve(size_);
    for (auto& [number, page] : pages_) {
        for (Timer* tm : page->slots) {
            if (tm) taken.push_back(tm);
        }
    }
    pages_.clear();
    lastPage_ = newestPage_ = -1;
    last_ = nullptr;
    size_ = 0;
    for (Timer* tm : taken)
        f(tm);
}

// One level of the hierarchy.
class Wheel {
public:
    static constexpr std::int32_t dial_scale = 256;

    Wheel(std::int32_t dialSize, std::int32_t jiffiesMsec);

    // Puts `tm` into the slot that comes up after `delay` ms.
    void add(std::int32_t delay, Timer* tm);
    // The slot at head; head moves on (to 256 for an instant after the last slot).
    TimerList& nextDial();

    std::int32_t head = 0;
    std::array<TimerList, dial_scale> vecDial;
    std::int32_t dialSize;
    std::int32_t timeRange;
    Wheel* nextWheel = nullptr;

private:
    std::int32_t jiffiesMsec_;
    int unitShift_ = -1;  // dialSize == jiffies_msec << unitShift_, when it is
};

// The whole state of one timer service.
class TimerWheel {
public:
    static constexpr std::int32_t jiffies_msec = 20;
    // 20 × 0.001 in single precision, as the clock has always compared it.
    static constexpr float jiffies_sec = static_cast<float>(jiffies_msec) * 0.001f;
    static constexpr int kWheelCount = 4;
    static constexpr float kUnitTolerance = 1e-6f;

    // Built and initialised: Add works before the first init().
    TimerWheel();
    ~TimerWheel();
    TimerWheel(const TimerWheel&) = delete;
    TimerWheel& operator=(const TimerWheel&) = delete;

    // Builds the wheels anew. Every scheduled timer is dropped (a handler running right now
    // finishes, and its timer is not re-placed); nextSn, nowTime and pileSecs keep their values.
    void init();
    // Schedules `handler` after `delay` ms (a negative delay counts as 0), then every `cycle`
    // ms while it returns true (cycle ≤ 0: once). The handler runs inside tick(), never inside
    // Add. Returns the serial number: 1 for the first timer, then one more per timer.
    std::int32_t Add(std::int32_t delay, std::int32_t cycle,
                     std::function<bool(std::int32_t)> handler);
    // A one-shot timer whose handler returns nothing.
    std::int32_t AddDelay(std::int32_t delay, std::function<void(std::int32_t)> handler);
    // Cancels the timer if it is live; any other number is ignored. Returns `sn`.
    std::int32_t Delete(std::int32_t sn);
    void del(std::int32_t sn);
    // Advances the clock by `deltaTime` seconds and runs the handlers that fall due, after all
    // the completed units have been processed: in slot order, and in order of placement within
    // a slot. A handler's exception leaves tick at once: its timer is neither re-placed nor
    // dropped, and the timers still due run first in the next tick. A non-finite deltaTime
    // throws ArgumentException and changes nothing.
    void tick(float deltaTime);
    // The clock in ms: nowTime × 1000, truncated.
    std::int32_t now() const;

    std::int32_t fetchSn();
    static std::int32_t intpow(std::int32_t n, std::int32_t m);
    void innerAdd(std::int32_t deadline, Timer* tm);
    void innerDel(Timer* tm);

    // For tests and diagnostics.
    struct Placement {
        int wheel;  // -1: waiting in the due list
        int slot;
    };
    std::optional<Placement> PlacementOf(std::int32_t sn) const;
    bool IsLive(std::int32_t sn) const { return mapSnTimer.contains(sn); }
    std::size_t liveCount() const { return mapSnTimer.size(); }
    float nowSeconds() const { return nowTime; }

private:
    Timer* NewTimer();
    void FreeTimer(Timer* tm);
    void FreeAll();
    void Cascade();
    void RunDue();

    std::int32_t nextSn = 0;
    float pileSecs = 0;
    float nowTime = 0;
    std::vector<std::unique_ptr<Wheel>> wheels;
    TimerTable mapSnTimer;
    TimerList executeTimers;
    std::vector<Timer*> freeTimers_;
};

}  // namespace timing

// A timer service on a wheel of its own, reached through static members as scripts call it.
// Each `Service` type (the CRTP parameter) has its own wheel.
template <class Service>
class TimerService {
public:
    static void init() { wheel().init(); }
    static std::int32_t Add(std::int32_t delay, std::int32_t cycle,
                            std::function<bool(std::int32_t)> handler) {
        return wheel().Add(delay, cycle, std::move(handler));
    }
    static std::int32_t AddDelay(std::int32_t delay, std::function<void(std::int32_t)> handler) {
        return wheel().AddDelay(delay, std::move(handler));
    }
    static std::int32_t Delete(std::int32_t sn) { return wheel().Delete(sn); }
    static void del(std::int32_t sn) { wheel().del(sn); }
    static void tick(float deltaTime) { wheel().tick(deltaTime); }
    static std::int32_t now() { return wheel().now(); }
    static timing::TimerWheel& wheel() {
        static timing::TimerWheel instance;
        return instance;
    }
};

// The scripts' timer service, ticked by the Lua environment manager with unscaled frame time.
class LuaTimer : public TimerService<LuaTimer> {};

// A second, independent timer service for the scripts: they initialise and tick it themselves,
// with whatever duration they choose.
class LuaTimerAndScale : public TimerService<LuaTimerAndScale> {};

}  // namespace Brivok
