#pragma once

// Clips the drawing of its object's children to the object's rectangle (the renderer looks for
// it by name; it holds no state of its own).

#include "engine/core/Component.h"

namespace engine {

class RectMask2D final : public Component {};

}  // namespace engine
