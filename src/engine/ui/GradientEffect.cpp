/*
 * Blends linearly between the two colour stops on either side of a point on the axis.
 */
#include "engine/ui/GradientEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"

namespace engine {

Color GradientEffect::Evaluate(float t) const {
    return Evaluate(colors, t);
}

Color GradientEffect::Evaluate(const std::vector<Color>& colors, float t) {
    if (colors.empty()) return Color::White();
    if (colors.size() == 1) return colors.front();
    // NaN would pass through std::clamp, and converting it to an integer below is undefined, so it
    // counts as 0.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float at = t * static_cast<float>(colors.size() - 1);
    // Capped so that i + 1 exists at t = 1: three colours give at = 2, i = 1 and f = 1, the last
    // colour.
    const std::size_t i = std::min(static_cast<std::size_t>(at), colors.size() - 2);
    const float f = at - static_cast<float>(i);
    const Color& a = colors[i];
    const Color& b = colors[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
            a.a + (b.a - a.a) * f};
}

void GradientEffect::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("direction", direction);
    visitor.Field("colors", colors);
    visitor.Field("blend", blend);
}

}  // namespace engine
