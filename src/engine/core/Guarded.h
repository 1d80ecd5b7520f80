#pragma once

// Internal to the engine layer.

#include <exception>

#include "engine/core/Debug.h"

namespace engine::detail {

// Callbacks into components, tasks and delayed calls are user code: an exception that
// escapes one is logged and the engine goes on.
template <class Fn>
void Guarded(Fn&& fn) noexcept {
    try {
        fn();
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

}  // namespace engine::detail
