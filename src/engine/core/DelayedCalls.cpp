/*
 * Holds the delayed and repeating calls of components and runs those that have come due. RunDue
 * collects the indices of due entries, sorts them, runs them and sweeps finished entries out at
 * the end. Cancel therefore only marks entries while running_ is set, since erasing would shift
 * those indices.
 */
#include "engine/core/DelayedCalls.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Guarded.h"

namespace engine {

void DelayedCalls::Add(Component& owner, std::string name, std::int64_t dueNs,
                       std::int64_t periodNs, std::function<void()> call) {
    calls_.push_back(Call{Ref<Component>(&owner), std::move(name), dueNs, periodNs, ++lastOrder_,
                          std::move(call)});
}

void DelayedCalls::Cancel(const Component& owner, std::string_view name, bool allNames) {
    for (Call& call : calls_) {
        if (call.owner.get() == &owner && (allNames || call.name == name)) call.cancelled = true;
    }
    if (!running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

bool DelayedCalls::IsPending(const Component& owner, std::string_view name, bool anyName) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& call) {
        return !call.cancelled && call.owner.get() == &owner && (anyName || call.name == name);
    });
}

void DelayedCalls::RunDue(std::int64_t nowNs) {
    if (running_ || calls_.empty()) return;
    running_ = true;
    // Filled before anything runs, so a call added during the pass waits for the next RunDue, even
    // with no delay.
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        if (!calls_[i].cancelled && calls_[i].dueNs <= nowNs) due.push_back(i);
    }
    std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
        const Call& x = calls_[a];
        const Call& y = calls_[b];
        return x.dueNs != y.dueNs ? x.dueNs < y.dueNs : x.order < y.order;
    });
    for (std::size_t index : due) {
        // By index each time: a call may add calls, which can move the vector.
        if (calls_[index].cancelled) continue;
        if (!calls_[index].owner) {
            calls_[index].cancelled = true;
            continue;
        }
        // Runs from a local, because a call that adds calls may reallocate the vector that held
        // it.
        std::function<void()> fn = std::move(calls_[index].fn);
        detail::Guarded([&fn] { fn(); });
        Call& call = calls_[index];
        if (call.periodNs > 0 && !call.cancelled && call.owner) {
            call.fn = std::move(fn);
            // Counts from the due time, not from nowNs: due at 100 with period 50, a pass at 230
            // runs it once and makes it due at 150.
            call.dueNs += call.periodNs;
        } else {
            call.cancelled = true;
        }
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.owner; });
    running_ = false;
}

std::size_t DelayedCalls::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled && c.owner; }));
}

}  // namespace engine
