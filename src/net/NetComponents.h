#pragma once

namespace Brivok {

// Makes the networking components that a scene may carry known to object templates and
// scenes by their class names: the WebSocket client and the URL start parameters' manager and
// receiver. Safe to call more than once.
void RegisterNetComponents();

}  // namespace Brivok
