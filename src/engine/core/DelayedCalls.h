#pragma once

// Calls due after a delay of scaled time, by name, on a component. Part of the frame loop;
// shell code uses Component::Invoke and friends.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;

class DelayedCalls {
public:
    void Add(Component& owner, std::string name, std::int64_t dueNs, std::int64_t periodNs,
             std::function<void()> call);
    // An empty name cancels every call of the owner.
    void Cancel(const Component& owner, std::string_view name, bool allNames);
    bool IsPending(const Component& owner, std::string_view name, bool anyName) const;
    // Runs the calls due at `nowNs`, earliest first (ties in the order they were made).
    // A repeating call runs at most once per frame and falls due again one period later.
    void RunDue(std::int64_t nowNs);
    std::size_t pendingCount() const;

private:
    struct Call {
        Ref<Component> owner;
        std::string name;
        std::int64_t dueNs;
        std::int64_t periodNs;  // 0: once
        std::uint64_t order;
        std::function<void()> fn;
        bool cancelled = false;
    };

    std::vector<Call> calls_;
    std::uint64_t lastOrder_ = 0;
    bool running_ = false;
};

}  // namespace engine
