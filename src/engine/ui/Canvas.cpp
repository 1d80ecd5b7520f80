/*
 * Fits root canvases to the screen and works out how many screen pixels one UI unit takes. A
 * CanvasScaler computes a factor from its settings and the screen size and hands it to the canvas
 * on its own object, which stores it and lays itself out again. Both repeat this on enabling and
 * on every update, so a changed screen size is picked up without an event. Nested canvases skip
 * the layout and matter here for their sorting order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Screen.h"

namespace engine {

// Zero, negative and NaN factors become 1, because Refresh divides the screen size by this value.
void Canvas::SetScaleFactor(float factor) {
    scaleFactor_ = factor > 0 ? factor : 1.0f;
    Refresh();
}

// The search starts at the parent, so a canvas never finds itself.
const Canvas* Canvas::canvasAbove() const {
    for (GameObject* up = gameObject()->parent(); up; up = up->parent()) {
        if (const Canvas* canvas = up->GetComponent<Canvas>()) return canvas;
    }
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    return canvasAbove() == nullptr;
}

// Climbs until a canvas overrides sorting or has none above it. For a plain canvas inside an
// overriding one inside a root, the overriding one is returned and the root is not reached.
const Canvas* Canvas::sortingCanvas() const {
    const Canvas* current = this;
    while (!current->overrideSorting_) {
        const Canvas* above = current->canvasAbove();
        if (!above) break;
        current = above;
    }
    return current;
}

void Canvas::Refresh() {
    if (!isRootCanvas()) return;
    auto* rect = dynamic_cast<RectTransform*>(transform());
    // The layout needs anchors and a size, which a plain transform lacks.
    if (!rect) rect = gameObject()->AddComponent<RectTransform>();
    const auto width = static_cast<float>(Screen::width());
    const auto height = static_cast<float>(Screen::height());
    // Each setter lays out the whole subtree again, so only what changed is set.
    const Vector2 centre{0.5f, 0.5f};
    if (rect->anchorMin() != centre) rect->SetAnchorMin(centre);
    if (rect->anchorMax() != centre) rect->SetAnchorMax(centre);
    if (rect->pivot() != centre) rect->SetPivot(centre);
    // Size and scale cancel out: a 1080 by 1920 screen at factor 2 gives 540 by 960 units, drawn
    // at scale 2 over the full screen.
    const Vector2 size{width / scaleFactor_, height / scaleFactor_};
    if (rect->sizeDelta() != size) rect->SetSizeDelta(size);
    // A root canvas may hang below plain objects; it is laid over the screen all the same.
    const Transform* up = rect->parent();
    const Vector3 parentScale = up ? up->lossyScale() : Vector3{1, 1, 1};
    // Dividing by the parent's world scale makes the resulting world scale equal the factor: under
    // a parent scaled by 2, a factor of 2 needs a local scale of 1.
    const Vector3 scale{scaleFactor_ / parentScale.x, scaleFactor_ / parentScale.y,
                        scaleFactor_ / parentScale.z};
    if (!math::Approximately(rect->localScale(), scale)) rect->SetLocalScale(scale);
    if (!math::Approximately(rect->rotation(), Quaternion{1, 0, 0, 0})) {
        rect->SetRotation(Quaternion{1, 0, 0, 0});
    }
    // With the pivot in the middle, this puts the bottom-left corner at world 0, 0, so world units
    // and screen pixels agree.
    const Vector3 screenCentre{width / 2, height / 2, 0};
    if (!math::Approximately(rect->position(), screenCentre)) rect->SetPosition(screenCentre);
}

float CanvasScaler::ComputeScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    const auto width = static_cast<float>(Screen::width());
    const auto height = static_cast<float>(Screen::height());
    // A size of zero or less would give a useless ratio or an undefined logarithm below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || width <= 0 || height <= 0) {
        return 1.0f;
    }
    const float byWidth = width / referenceResolution.x;
    const float byHeight = height / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area visible. A 2160 by 1920 screen
            // against 1080 by 1920 has ratios 2 and 1: Expand gives 1, Shrink gives 2.
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Blended in log space, so that half-way between halving and doubling is 1.
            const float t = Mathf::Clamp01(matchWidthOrHeight);
            // With ratios 2 and 1 and t at 0.5, the logarithms 1 and 0 blend to 0.5, giving about
            // 1.41.
            return std::pow(2.0f, Mathf::Lerp(std::log2(byWidth), std::log2(byHeight), t));
        }
    }
}

void CanvasScaler::Apply() {
    if (auto* canvas = GetComponent<Canvas>()) {
        const float factor = ComputeScaleFactor();
        // Setting the factor triggers a layout, so an unchanged one is not passed on.
        if (factor != canvas->scaleFactor()) canvas->SetScaleFactor(factor);
    }
}

// The scale factor is not visited: it is run-time state, set through SetScaleFactor.
void Canvas::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("sortingOrder", sortingOrder_);
    visitor.Field("overrideSorting", overrideSorting_);
}

void CanvasScaler::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("uiScaleMode", uiScaleMode);
    visitor.Field("scaleFactor", scaleFactor);
    visitor.Field("referenceResolution", referenceResolution);
    visitor.Field("screenMatchMode", screenMatchMode);
    visitor.Field("matchWidthOrHeight", matchWidthOrHeight);
}

void CanvasGroup::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("alpha", alpha);
    visitor.Field("interactable", interactable);
    visitor.Field("blocksRaycasts", blocksRaycasts);
    visitor.Field("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine
