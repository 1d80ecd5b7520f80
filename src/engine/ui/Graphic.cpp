/*
 * Finds the layout rectangle and canvas of a UI element, sizes images to their source and lists
 * the fields for reflection. The rectangle and the canvas are looked up again on each call, so
 * moving an element in the hierarchy leaves no stale pointer here.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Null when the object's transform is not a RectTransform, so callers have to check.
RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

void Graphic::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("color", color);
    visitor.Field("raycastTarget", raycastTarget);
    visitor.Field("material", material);
}

void Image::SetNativeSize() {
    Sprite* current = sprite.get();
    RectTransform* rect = rectTransform();
    if (!current || !rect) return;
    // Sprites are authored at 100 pixels per UI unit.
    const float unitsPerPixel =
        current->pixelsPerUnit() > 0 ? 100.0f / current->pixelsPerUnit() : 1.0f;
    // With both anchors at one point, the size delta is the element's whole size; between
    // stretched anchors it would be added to their span.
    rect->SetAnchorMax(rect->anchorMin());
    // A sprite 64 pixels wide at 200 pixels per unit becomes 64 * 0.5 = 32 units wide. A density
    // of zero or less leaves the pixel size unscaled.
    rect->SetSizeDelta(current->rect().size() * unitsPerPixel);
}

void Image::Reflect(FieldVisitor& visitor) {
    Graphic::Reflect(visitor);
    visitor.Field("sprite", sprite);
    visitor.Field("type", type);
    visitor.Field("fillAmount", fillAmount);
    visitor.Field("preserveAspect", preserveAspect);
    visitor.Field("fillMethod", fillMethod);
    visitor.Field("fillOrigin", fillOrigin);
    visitor.Field("fillClockwise", fillClockwise);
    visitor.Field("fillCenter", fillCenter);
}

void RawImage::SetNativeSize() {
    Texture2D* current = texture.get();
    RectTransform* rect = rectTransform();
    if (!current || !rect) return;
    rect->SetAnchorMax(rect->anchorMin());
    // A texture 256 pixels wide shown with a uv width of 0.5 gives an element 128 wide.
    rect->SetSizeDelta({static_cast<float>(current->width()) * uvRect.width,
                        static_cast<float>(current->height()) * uvRect.height});
}

void RawImage::Reflect(FieldVisitor& visitor) {
    Graphic::Reflect(visitor);
    visitor.Field("texture", texture);
    visitor.Field("uvRect", uvRect);
}

void Text::Reflect(FieldVisitor& visitor) {
    Graphic::Reflect(visitor);
    visitor.Field("text", text_);
    visitor.Field("fontSize", fontSize);
    visitor.Field("alignment", alignment);
    visitor.Field("font", font);
    visitor.Field("fontStyle", fontStyle);
    visitor.Field("lineSpacing", lineSpacing);
    visitor.Field("horizontalOverflow", horizontalOverflow);
    visitor.Field("verticalOverflow", verticalOverflow);
}

}  // namespace engine
