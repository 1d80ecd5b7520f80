/*
 * Keeps one process-wide list of weak pointers to callback slots; when a runtime closes, each slot
 * still alive is asked to release its function, and entries whose slots are gone are erased.
 */
#include "lua/HeldCallbacks.h"

#include <vector>

namespace lua::detail {

namespace {
struct HeldSlots {
    std::vector<std::weak_ptr<HeldSlot>> slots;
    CloseSubscription closing = Runtime::OnClose([this](const Runtime& runtime) {
        std::erase_if(slots, [&](const std::weak_ptr<HeldSlot>& weak) {
            const auto slot = weak.lock();
            if (slot) slot->Release(runtime);
            return !slot;
        });
    });

    void Add(const std::shared_ptr<HeldSlot>& slot) {
        // Slots whose holders have gone are swept whenever the list would grow.
        if (slots.size() >= 64 && slots.size() == slots.capacity()) {
            // Erasing keeps the capacity: with 64 entries in room for 64, one dead entry is enough
            // to avoid a reallocation.
            std::erase_if(slots,
                          [](const std::weak_ptr<HeldSlot>& weak) { return weak.expired(); });
        }
        slots.push_back(slot);
    }
};

HeldSlots& Slots() {
    static HeldSlots slots;
    return slots;
}
}  // namespace

void KeepForClose(const std::shared_ptr<HeldSlot>& slot) {
    Slots().Add(slot);
}

}  // namespace lua::detail
