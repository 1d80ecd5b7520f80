#pragma once

// A colour gradient over a UI graphic of the same scene object (image, raw image, text,
// anything the renderer draws as a graphic): the renderer colours the graphic's vertices by
// where they lie along the gradient's axis, cutting the graphic at the colour stops. The
// gradient multiplies the graphic's own colour (Multiply, so fades and tints still apply), or
// takes the place of its red, green and blue, its alpha still multiplying (Override).
//
// The colours are evenly spaced along the axis: from the top edge to the bottom edge
// (Vertical) or from the left edge to the right edge (Horizontal), in the graphic's own frame
// (a turned graphic turns its gradient with it). One colour tints the graphic evenly; none,
// or a disabled effect, leaves it as it is.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GradientEffect final : public Component {
public:
    enum class Direction : std::int32_t { Vertical = 0, Horizontal = 1 };
    enum class Blend : std::int32_t { Multiply = 0, Override = 1 };

    Direction direction = Direction::Vertical;
    Blend blend = Blend::Multiply;
    std::vector<Color> colors{Color::White(), Color{0.5f, 0.5f, 0.5f, 1}};

    // Two colours: the first at the top (or left) edge, the second at the bottom (right).
    void SetColors(Color first, Color second) { colors = {first, second}; }
    // The gradient's colour at share `t` of the way along its axis (0 … 1, clamped); white
    // when it has no colour.
    Color Evaluate(float t) const;
    static Color Evaluate(const std::vector<Color>& colors, float t);

    void Reflect(FieldVisitor& visitor) override;
};

}  // namespace engine
