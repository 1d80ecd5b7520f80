#pragma once

// UI controls: buttons, toggles and sliders, driven by the event system's pointer events.

#include "engine/core/Event.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    // Interactable itself, active and enabled, and not switched off by a canvas group above.
    bool IsInteractable() const;
    void Reflect(FieldVisitor& visitor) override;

private:
    bool interactable_ = true;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& data) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { isOn_ = value; }
    void OnPointerClick(PointerEventData& data) override;
    void Reflect(FieldVisitor& visitor) override;

private:
    bool isOn_ = false;
};

// A horizontal slider, minimum on the left.
class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    Event<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);

    float value() const { return value_; }
    // Kept within [minValue, maxValue] (and rounded with wholeNumbers); raises onValueChanged
    // when the kept value differs from the old one.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    // The bar's parts, moved with the value: the fill spans from the left to the value, the
    // handle sits at the value (their anchors along x). Either may be null.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Lays the fill and the handle out for the current value; the value's setters do it.
    void UpdateVisuals();

    void OnEnable() override { UpdateVisuals(); }
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void Reflect(FieldVisitor& visitor) override;

private:
    float Clamp(float value) const;
    void Set(float value, bool notify);
    void SetFromPointer(Vector2 screenPoint);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace engine
