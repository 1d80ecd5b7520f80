/*
 * Decides whether a control may react to the pointer and turns clicks and drags into state changes
 * with events. Pointer input is checked against IsInteractable, while setters called from code are
 * not. The slider's setters meet in Set, which stores a changed value, lays out the bar and then
 * notifies. State is stored before listeners run, so they read the new value.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    // Walks from this object up to the root. A disabled group has no say, and a group with
    // ignoreParentGroups still applies its own flag before ending the walk, so an interactable one
    // shields the control from a switched-off group higher up.
    for (GameObject* up = gameObject(); up; up = up->parent()) {
        const auto* group = up->GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

void Button::OnPointerClick(PointerEventData& /*data*/) {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(PointerEventData& /*data*/) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Slider::SetMinValue(float value) {
    minValue_ = value;
    Set(value_, true);
}

void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    // Runs the stored value through the new range: with value 5, lowering the maximum to 3 stores
    // 3 and raises onValueChanged.
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool value) {
    wholeNumbers_ = value;
    Set(value_, true);
}

float Slider::Clamp(float value) const {
    // A value that is no number (0/0 progress, say) keeps the bar at its minimum.
    if (std::isnan(value)) value = std::min(minValue_, maxValue_);
    // The bounds are sorted first, so a range given backwards, such as 10 to 0, still clamps to 0
    // through 10.
    float kept =
        Mathf::Clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) kept = std::round(kept);
    return kept;
}

void Slider::Set(float value, bool notify) {
    const float kept = Clamp(value);
    // Compares the kept value, so dragging on past an end raises nothing more.
    if (kept == value_) return;
    value_ = kept;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(kept);
}

void Slider::UpdateVisuals() {
    // With a range of 0 to 10 and value 4, the fill's x anchors become 0 and 0.4 and both of the
    // handle's 0.4; the y anchors stay.
    const float at = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        const Vector2 min{0, fill->anchorMin().y};
        const Vector2 max{at, fill->anchorMax().y};
        if (fill->anchorMin() != min) fill->SetAnchorMin(min);
        if (fill->anchorMax() != max) fill->SetAnchorMax(max);
    }
    if (RectTransform* handle = handleRect.get()) {
        const Vector2 min{at, handle->anchorMin().y};
        const Vector2 max{at, handle->anchorMax().y};
        if (handle->anchorMin() != min) handle->SetAnchorMin(min);
        if (handle->anchorMax() != max) handle->SetAnchorMax(max);
    }
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue_, maxValue_)) return 0;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float value) {
    SetValue(Mathf::Lerp(minValue_, maxValue_, value));
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    auto* rect = dynamic_cast<RectTransform*>(transform());
    if (!rect || !IsInteractable()) return;
    const Vector3 local = rect->InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    const Rect area = rect->rect();
    if (area.width <= 0) return;
    // A local x of 0 on a bar 200 wide with its left edge at -50 gives 50 / 200 = 0.25.
    SetNormalizedValue((local.x - area.xMin()) / area.width);
}

void Slider::OnPointerDown(PointerEventData& data) {
    SetFromPointer(data.position);
}
void Slider::OnDrag(PointerEventData& data) {
    SetFromPointer(data.position);
}

void Selectable::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("interactable", interactable_);
}

void Toggle::Reflect(FieldVisitor& visitor) {
    Selectable::Reflect(visitor);
    visitor.Field("isOn", isOn_);
}

// Authored values are taken as they stand; the value is kept within the range once set
// through SetValue.
void Slider::Reflect(FieldVisitor& visitor) {
    Selectable::Reflect(visitor);
    visitor.Field("minValue", minValue_);
    visitor.Field("maxValue", maxValue_);
    visitor.Field("wholeNumbers", wholeNumbers_);
    visitor.Field("value", value_);
    visitor.Field("fillRect", fillRect);
    visitor.Field("handleRect", handleRect);
}

}  // namespace engine
