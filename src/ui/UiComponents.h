#pragma once

namespace Brivok {

// Makes the screen adaptation and UI utility components known to object templates by their
// class names, so that content authors can place them. Safe to call more than once.
void RegisterUiComponents();

}  // namespace Brivok
