#pragma once

namespace Brivok {

// Makes the presentation components (and the engine's animation stand-ins they use) known to
// object templates by their class names. Safe to call more than once.
void RegisterGameComponents();

}  // namespace Brivok
