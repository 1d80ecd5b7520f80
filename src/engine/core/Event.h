#pragma once

// A list of listeners called in the order they were added. Listeners added while the event is
// being raised are called from the next raise on; listeners removed while it is being raised
// are not called any more.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    ListenerId AddListener(Listener listener) {
        const ListenerId id = ++lastId_;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }

    // Returns false when no listener has this id.
    bool RemoveListener(ListenerId id) {
        for (auto& entry : listeners_) {
            if (entry.id == id && entry.fn) {
                entry.fn = nullptr;
                ++holes_;
                CompactIfIdle();
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners() {
        for (auto& entry : listeners_)
            entry.fn = nullptr;
        holes_ = listeners_.size();
        CompactIfIdle();
    }

    std::size_t listenerCount() const { return listeners_.size() - holes_; }

    // A listener that throws stops the raise; the exception reaches the caller.
    void Invoke(Args... args) {
        ++depth_;
        struct Leave {
            Event* self;
            ~Leave() {
                --self->depth_;
                self->CompactIfIdle();
            }
        } leave{this};
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copy: the listener may remove itself while it runs.
            if (Listener fn = listeners_[i].fn) fn(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };

    void CompactIfIdle() {
        if (depth_ > 0 || holes_ == 0) return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
        holes_ = 0;
    }

    std::vector<Entry> listeners_;
    ListenerId lastId_ = 0;
    std::size_t holes_ = 0;
    int depth_ = 0;
};

}  // namespace engine
