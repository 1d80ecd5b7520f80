#pragma once

namespace Brivok {

// Makes the resources components that content authors place known to object templates and
// scenes by their class names: the resources manager (its image loader template and image
// settings), the image loader and the stand-alone image component, and the two binders.
// Safe to call more than once.
void RegisterResourcesComponents();

}  // namespace Brivok
