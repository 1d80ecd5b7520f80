#include "scripting/LuaTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Exceptions.h"

namespace Brivok {

namespace timing {

namespace {

// Deadlines are int32 ms; a sum past the range stays at its end instead of wrapping into the
// past (which would fire a far timer at once).
std::int32_t ClampedSum(std::int64_t a, std::int64_t b) {
    const std::int64_t sum = a + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TimerTable::~TimerTable() = default;

TimerTable::Page* TimerTable::FindPage(std::int32_t page) const {
    if (page == lastPage_) return last_;
    const auto found = pages_.find(page);
    lastPage_ = page;
    last_ = found == pages_.end() ? nullptr : found->second.get();
    return last_;
}

Timer* TimerTable::Find(std::int32_t sn) const {
    const Page* page = FindPage(PageOf(sn));
    return page ? page->slots[SlotOf(sn)] : nullptr;
}

void TimerTable::Insert(Timer* tm) {
    const std::int32_t number = PageOf(tm->sn);
    if (number > newestPage_) {
        // The numbers have moved on: the page they left is freed if nothing lives in it.
        const std::int32_t left = newestPage_;
        newestPage_ = number;
        if (const Page* old = left >= 0 ? FindPage(left) : nullptr; old && old->live == 0) {
            FreePage(left);
        }
    }
    Page* page = FindPage(number);
    if (!page) {
        auto made = spare_ ? std::move(spare_) : std::make_unique<Page>();
        page = made.get();
        pages_.emplace(number, std::move(made));
        lastPage_ = number;
        last_ = page;
    }
    page->slots[SlotOf(tm->sn)] = tm;
    ++page->live;
    ++size_;
}

void TimerTable::Erase(std::int32_t sn) {
    const std::int32_t number = PageOf(sn);
    Page* page = FindPage(number);
    if (!page) return;
    Timer*& slot = page->slots[SlotOf(sn)];
    if (!slot) return;
    slot = nullptr;
    --page->live;
    --size_;
    if (page->live == 0 && number != newestPage_) FreePage(number);
}

void TimerTable::FreePage(std::int32_t number) {
    const auto found = pages_.find(number);
    if (found == pages_.end()) return;
    auto freed = std::move(found->second);  // empty: every slot is null again
    pages_.erase(found);
    if (lastPage_ == number) last_ = nullptr;
    if (!spare_) spare_ = std::move(freed);
}

void TimerList::PushBack(Timer* timer) {
    timer->container = this;
    timer->next = nullptr;
    timer->prev = tail_;
    if (tail_)
        tail_->next = timer;
    else
        head_ = timer;
    tail_ = timer;
}

void TimerList::Remove(Timer* timer) {
    if (timer->prev)
        timer->prev->next = timer->next;
    else
        head_ = timer->next;
    if (timer->next)
        timer->next->prev = timer->prev;
    else
        tail_ = timer->prev;
    timer->prev = timer->next = nullptr;
    timer->container = nullptr;
}

Timer* TimerList::PopFront() {
    Timer* timer = head_;
    if (timer) Remove(timer);
    return timer;
}

void TimerList::Splice(TimerList& other) {
    if (other.empty()) return;
    for (Timer* t = other.head_; t; t = t->next)
        t->container = this;
    if (tail_) {
        tail_->next = other.head_;
        other.head_->prev = tail_;
    } else {
        head_ = other.head_;
    }
    tail_ = other.tail_;
    other.Reset();
}

Wheel::Wheel(std::int32_t size, std::int32_t jiffiesMsec)
    : dialSize(size),
      timeRange(ClampedSum(0, static_cast<std::int64_t>(dial_scale) * size)),
      jiffiesMsec_(jiffiesMsec) {
    // A slot of the usual wheels is 20 ms times a power of two.
    for (int shift = 0; shift < 31; ++shift) {
        if (jiffiesMsec == TimerWheel::jiffies_msec &&
            static_cast<std::int64_t>(jiffiesMsec) << shift == size) {
            unitShift_ = shift;
        }
    }
}

void Wheel::add(std::int32_t delay, Timer* tm) {
    const std::int64_t ahead = static_cast<std::int64_t>(delay) - dialSize + jiffiesMsec_;
    // Division by a slot's length is the costly step of adding; for a length of 20 << shift
    // and no negative dividend it is a shift and a division by the constant 20, which the
    // compiler turns into a multiplication.
    const std::int64_t steps = unitShift_ >= 0 && ahead >= 0
                                   ? (ahead >> unitShift_) / TimerWheel::jiffies_msec
                                   : ahead / dialSize;
    const auto slot = static_cast<std::size_t>((head + steps) % dial_scale);
    vecDial[slot].PushBack(tm);
}

TimerList& Wheel::nextDial() {
    return vecDial[static_cast<std::size_t>(head++)];
}

TimerWheel::TimerWheel() {
    init();
}

TimerWheel::~TimerWheel() {
    FreeAll();
    for (Timer* t : freeTimers_)
        delete t;
}

void TimerWheel::init() {
    FreeAll();
    wheels.clear();
    for (int i = 0; i < kWheelCount; ++i) {
        wheels.push_back(
            std::make_unique<Wheel>(jiffies_msec * intpow(Wheel::dial_scale, i), jiffies_msec));
        if (i > 0) wheels[static_cast<std::size_t>(i - 1)]->nextWheel = wheels.back().get();
    }
}

std::int32_t TimerWheel::Add(std::int32_t delay, std::int32_t cycle,
                             std::function<bool(std::int32_t)> handler) {
    const std::int32_t sn = fetchSn();
    Timer* tm = NewTimer();
    tm->sn = sn;
    tm->cycle = cycle;
    // A new or free timer's handler is empty: it is built in place, since an assignment would
    // read the empty one back first (just written by FreeTimer, and a stall to read).
    std::destroy_at(&tm->handler);
    std::construct_at(&tm->handler, std::move(handler));
    mapSnTimer.Insert(tm);
    innerAdd(ClampedSum(now(), delay), tm);
    return tm->sn;
}

std::int32_t TimerWheel::AddDelay(std::int32_t delay, std::function<void(std::int32_t)> handler) {
    return Add(delay, 0, [handler = std::move(handler)](std::int32_t sn) {
        if (handler) handler(sn);
        return false;
    });
}

std::int32_t TimerWheel::Delete(std::int32_t sn) {
    del(sn);
    return sn;
}

void TimerWheel::del(std::int32_t sn) {
    if (Timer* tm = mapSnTimer.Find(sn)) innerDel(tm);
}

void TimerWheel::tick(float deltaTime) {
    if (!std::isfinite(deltaTime)) {
        throw engine::ArgumentException("a frame duration must be a finite number of seconds");
    }
    nowTime += deltaTime;
    pileSecs += deltaTime;
    int units = 0;
    // Within a microsecond counts as a whole unit: in single precision 0.02 s sits a hair
    // above a 20 ms frame, and a 0.1 s frame a hair below five units, so the plain comparison
    // would leave a unit for the next frame.
    while (pileSecs >= jiffies_sec - kUnitTolerance) {
        const float rest = pileSecs - jiffies_sec;
        if (rest == pileSecs) break;  // too large to count down in single precision
        pileSecs = rest;
        ++units;
    }
    for (int k = 0; k < units; ++k) {
        executeTimers.Splice(wheels.front()->nextDial());
        Cascade();
    }
    RunDue();
}

std::int32_t TimerWheel::now() const {
    const float ms = nowTime * 1000.0f;
    if (ms >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (ms <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(ms);
}

std::int32_t TimerWheel::fetchSn() {
    if (nextSn == std::numeric_limits<std::int32_t>::max()) {
        throw engine::InvalidOperationException("timer serial numbers are used up");
    }
    return ++nextSn;
}

std::int32_t TimerWheel::intpow(std::int32_t n, std::int32_t m) {
    std::int32_t result = 1;
    for (std::int32_t i = 0; i < m; ++i)
        result *= n;
    return result;
}

void TimerWheel::innerAdd(std::int32_t deadline, Timer* tm) {
    tm->deadline = deadline;
    const std::int32_t delay =
        std::max<std::int32_t>(0, ClampedSum(deadline, -std::int64_t{now()}));
    for (std::size_t i = 0; i + 1 < wheels.size(); ++i) {
        if (delay < wheels[i]->timeRange) {
            wheels[i]->add(delay, tm);
            return;
        }
    }
    wheels.back()->add(delay, tm);
}

void TimerWheel::innerDel(Timer* tm) {
    tm->deleted = true;
    if (tm->container) tm->container->Remove(tm);
    mapSnTimer.Erase(tm->sn);
    // A timer whose handler is running is freed when the handler returns.
    if (!tm->running) FreeTimer(tm);
}

std::optional<TimerWheel::Placement> TimerWheel::PlacementOf(std::int32_t sn) const {
    const Timer* found = mapSnTimer.Find(sn);
    if (!found || !found->container) return std::nullopt;
    const TimerList* list = found->container;
    if (list == &executeTimers) return Placement{-1, 0};
    for (std::size_t w = 0; w < wheels.size(); ++w) {
        const auto& dial = wheels[w]->vecDial;
        if (list >= dial.data() && list < dial.data() + dial.size())
            return Placement{static_cast<int>(w), static_cast<int>(list - dial.data())};
    }
    return std::nullopt;
}

// When a wheel has gone all the way round, the next coarser wheel's slot comes up and its
// timers move to finer wheels, their delays taken afresh from their deadlines.
void TimerWheel::Cascade() {
    for (auto& wheel : wheels) {
        if (wheel->head != Wheel::dial_scale) return;
        wheel->head = 0;
        if (!wheel->nextWheel) continue;
        TimerList moving;
        moving.Splice(wheel->nextWheel->nextDial());
        while (Timer* tm = moving.PopFront()) {
            if (tm->deleted) {
                mapSnTimer.Erase(tm->sn);
                FreeTimer(tm);
                continue;
            }
            innerAdd(tm->deadline, tm);
        }
    }
}

void TimerWheel::RunDue() {
    while (Timer* tm = executeTimers.PopFront()) {
        if (tm->deleted) {
            mapSnTimer.Erase(tm->sn);
            FreeTimer(tm);
            continue;
        }
        tm->running = true;
        bool again = false;
        try {
            again = tm->handler && tm->handler(tm->sn);
        } catch (...) {
            // The timer stays as it is: live, but neither placed nor due.
            tm->running = false;
            if (tm->deleted) FreeTimer(tm);
            throw;
        }
        tm->running = false;
        if (tm->deleted) {
            FreeTimer(tm);  // cancelled by its own handler, or by init()
        } else if (again && tm->cycle > 0) {
            innerAdd(ClampedSum(now(), tm->cycle), tm);
        } else {
            mapSnTimer.Erase(tm->sn);
            FreeTimer(tm);
        }
    }
}

Timer* TimerWheel::NewTimer() {
    if (freeTimers_.empty()) return new Timer();
    Timer* tm = freeTimers_.back();
    freeTimers_.pop_back();
    // Field by field: the handler is already empty (FreeTimer), and building a whole Timer to
    // assign would cost a handler's construction and move.
    tm->sn = tm->cycle = tm->deadline = 0;
    tm->deleted = tm->running = false;
    tm->container = nullptr;
    tm->prev = tm->next = nullptr;
    return tm;
}

void TimerWheel::FreeTimer(Timer* tm) {
    tm->container = nullptr;
    // The handler's destructor may release script state that calls back in, even to add
    // timers: it runs before the timer can be handed out again (it is in no list and no map by
    // now, so nothing else reaches it).
    tm->handler = nullptr;
    freeTimers_.push_back(tm);
}

void TimerWheel::FreeAll() {
    executeTimers.Reset();
    mapSnTimer.TakeAll([this](Timer* tm) {
        if (tm->running) {
            tm->deleted = true;
            tm->container = nullptr;
        } else {
            FreeTimer(tm);
        }
    });
}

}  // namespace timing

}  // namespace Brivok
