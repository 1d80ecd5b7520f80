#pragma once

namespace engine {

// Makes the skeleton views, particle systems, animators and cameras known to object templates
// by their class names. Safe to call more than once.
void RegisterAnimComponents();

}  // namespace engine
