#pragma once

// Script functions kept by long-lived shell objects (tweens, scroll views) that know nothing
// of Lua: Hold wraps a callback in a thin call through a slot of its own, and when the runtime
// that gave the function closes, the slot lets go of it (while the state still works). The
// holder keeps calling the wrapper, which then does nothing and returns a default result.
// Functions that are not script callbacks are handed back unchanged. Main thread.

#include <functional>
#include <memory>
#include <utility>

#include "lua/LuaRuntime.h"

namespace lua {

namespace detail {
struct HeldSlot {
    virtual ~HeldSlot() = default;
    virtual void Release(const Runtime& closing) = 0;
};

template <class F>
struct HeldSlotOf final : HeldSlot {
    std::function<F> fn;
    void Release(const Runtime& closing) override { lua::Release(fn, closing); }
};

// Registers a slot for release at its runtime's close (kept weakly: the slot goes with the
// last wrapper that calls through it).
void KeepForClose(const std::shared_ptr<HeldSlot>& slot);
}  // namespace detail

template <class R, class... A>
std::function<R(A...)> Hold(std::function<R(A...)> fn) {
    if (!fn || !fn.template target<LuaCallback<R, A...>>()) return fn;
    auto slot = std::make_shared<detail::HeldSlotOf<R(A...)>>();
    slot->fn = std::move(fn);
    detail::KeepForClose(slot);
    return [slot](A... args) -> R {
        if (!slot->fn) return R();
        return slot->fn(std::forward<A>(args)...);
    };
}

}  // namespace lua
