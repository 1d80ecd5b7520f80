#pragma once

// A single-line or multi-line text entry. A click focuses it; while focused, typed text
// (ProcessText, as the player's keyboard or a test delivers it) is filtered by the content type,
// cut at the character limit and shown in the text label (masked for passwords); the
// placeholder shows while the text is empty. Submitting or losing focus ends the edit.

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    // Code points; 0 for no limit.
    int characterLimit = 0;
    bool readOnly = false;
    char asteriskChar = '*';

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Filtered and cut like typed text; raises onValueChanged when the text changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    bool isFocused() const { return focused_; }

    void ActivateInputField();
    // Ends the edit: raises onEndEdit with the text.
    void DeactivateInputField();
    // Typed characters: "\b" deletes the last character; "\n" submits a single-line or
    // multi-line-submit field (onSubmit, then the edit ends) and breaks the line otherwise.
    // Ignored unless the field is focused, interactable and not read-only.
    void ProcessText(std::string_view typed);

    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override { UpdateLabel(); }
    void OnDisable() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    // Whether `c` may follow `current` under the content type.
    bool Accepts(const std::string& current, char32_t c) const;
    std::string Filter(std::string_view text) const;
    void Assign(std::string text, bool notify);
    void UpdateLabel();

    std::string text_;
    bool focused_ = false;
};

// Ray casts against the graphics of its own canvas only (the event system casts against all).
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
    // Every element of this raycaster's canvas under the point, top-most first.
    std::vector<RaycastResult> Raycast(Vector2 screenPoint) const;
    void Reflect(FieldVisitor& visitor) override;
};

}  // namespace engine
