#pragma once

namespace engine::detail {

// Makes the engine's own component types (the UI elements and the event system) known to
// object templates by their class names. Safe to call more than once.
void RegisterBuiltInComponents();

}  // namespace engine::detail
