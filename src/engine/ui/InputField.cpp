/*
 * Keeps an edited text within its content type and length, and narrows pointer hits to one canvas.
 * Text that is set or typed passes through Filter, which asks Accepts about one code point at a
 * time, and then Assign, which stores it, refreshes the label and raises the change event. Typing
 * needs focus, and losing focus raises onEndEdit. Reflection visits the stored text directly,
 * without the filter. The raycaster at the end takes the event system's hits and drops those of
 * other canvases.
 */
#include "engine/ui/InputField.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Strings.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Compared by range, since std::isdigit is defined only for unsigned char values and EOF, while c
// can be any code point.
bool IsAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Calls fn(bytes, value) for each code point of `text`.
template <class Fn>
void ForEachCodePoint(std::string_view text, Fn&& fn) {
    for (std::size_t pos = 0; pos < text.size();) {
        const strings::CodePoint cp = strings::NextCodePoint(text, pos);
        fn(text.substr(pos, cp.length), cp.value);
        pos += cp.length;
    }
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    ForEachCodePoint(text, [&](std::string_view, char32_t) { ++count; });
    return count;
}

// Drops the last code point of `text`.
void PopCodePoint(std::string& text) {
    // UTF-8 is walked from the front, so `last` ends as the start of the final code point and a
    // multi-byte character goes as a whole: "aé" is three bytes and is cut to one.
    std::size_t last = 0;
    ForEachCodePoint(text, [&, pos = std::size_t{0}](std::string_view bytes, char32_t) mutable {
        last = pos;
        pos += bytes.size();
    });
    text.resize(text.empty() ? 0 : last);
}

}  // namespace

bool InputField::Accepts(const std::string& current, char32_t c) const {
    // Checked before the content type, because the default case below lets a newline through.
    if (c == '\n' && lineType != LineType::MultiLineNewline) return false;
    switch (contentType) {
        case ContentType::IntegerNumber:
            // `current` is the text kept so far, so a minus sign passes only in first place: "5-3"
            // becomes "53".
            return IsAsciiDigit(c) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            // One separator at most, point or comma: "1.2,3" becomes "1.23".
            return IsAsciiDigit(c) || (c == '-' && current.empty()) ||
                   ((c == '.' || c == ',') && current.find_first_of(".,") == std::string::npos);
        case ContentType::Pin:
            return IsAsciiDigit(c);
        case ContentType::Alphanumeric:
            return IsAsciiDigit(c) || IsAsciiLetter(c);
        case ContentType::Name:
            return IsAsciiLetter(c) || c == ' ' || c == '\'' || c == '-' || c >= 0x80;
        case ContentType::EmailAddress:
            // The test against 0x80 has to come before the cast to char, which would otherwise cut
            // U+0140 down to 0x40 and take it for "@".
            return IsAsciiDigit(c) || IsAsciiLetter(c) ||
                   (c < 0x80 &&
                    std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(static_cast<char>(c)) !=
                        std::string_view::npos);
        default:
            return c >= 0x20 || c == '\n';
    }
}

// Refused characters do not count towards the limit: an IntegerNumber field with a limit of 3
// turns "1a234" into "123".
std::string InputField::Filter(std::string_view text) const {
    std::string kept;
    std::size_t count = 0;
    ForEachCodePoint(text, [&](std::string_view bytes, char32_t c) {
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) return;
        if (!Accepts(kept, c)) return;
        kept += bytes;
        ++count;
    });
    return kept;
}

void InputField::Assign(std::string text, bool notify) {
    if (text == text_) return;
    text_ = std::move(text);
    // The label is refreshed before the listeners run, so they find it in step with the text.
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view text) {
    Assign(Filter(text), true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    Assign(Filter(text), false);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that disables or deactivates the field does not
    // raise onEndEdit a second time.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::ProcessText(std::string_view typed) {
    if (!focused_ || readOnly || !IsInteractable()) return;
    // Edits go to a copy, so one call raises onValueChanged at most once, however many characters
    // it brings.
    std::string next = text_;
    bool submitted = false;
    ForEachCodePoint(typed, [&](std::string_view bytes, char32_t c) {
        // Whatever follows the submitting newline is dropped: "ab\ncd" adds only "ab".
        if (submitted) return;
        if (c == '\b') {
            PopCodePoint(next);
            return;
        }
        if (c == '\n' && lineType != LineType::MultiLineNewline) {
            submitted = true;
            return;
        }
        // The whole text is filtered again because acceptance depends on what comes before. With a
        // limit of 3, "abc" plus "d" comes back as 3 bytes instead of 4, so "d" is refused.
        const std::string filtered = Filter(next + std::string(bytes));
        // Only a character that survives the filter at the end is taken.
        if (filtered.size() == next.size() + bytes.size()) next = filtered;
    });
    // Stored before submitting, so onSubmit and then onEndEdit receive the text with this call's
    // characters in it.
    Assign(std::move(next), true);
    if (submitted) {
        onSubmit.Invoke(text_);
        DeactivateInputField();
    }
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            // One mask character for each code point, so an accented letter does not show as two.
            label->SetText(std::string(CodePointCount(text_), asteriskChar));
        } else {
            label->SetText(text_);
        }
    }
    if (Graphic* shown = placeholder.get()) shown->SetEnabled(text_.empty());
}

void InputField::Reflect(FieldVisitor& visitor) {
    Selectable::Reflect(visitor);
    visitor.Field("textComponent", textComponent);
    visitor.Field("placeholder", placeholder);
    visitor.Field("contentType", contentType);
    visitor.Field("lineType", lineType);
    visitor.Field("characterLimit", characterLimit);
    visitor.Field("readOnly", readOnly);
    visitor.Field("text", text_);
}

std::vector<RaycastResult> GraphicRaycaster::Raycast(Vector2 screenPoint) const {
    std::vector<RaycastResult> mine;
    const EventSystem* events = EventSystem::current();
    if (!events || !isActiveAndEnabled()) return mine;
    const Canvas* own = GetComponent<Canvas>();
    for (const RaycastResult& hit : events->RaycastAll(screenPoint)) {
        const GameObject* object = hit.gameObject.get();
        const auto* graphic = object ? object->GetComponent<Graphic>() : nullptr;
        // A graphic on a nested canvas counts too when that canvas sorts under this one. Hits keep
        // the order in which the event system gave them.
        if (graphic && graphic->canvas() &&
            (graphic->canvas() == own || graphic->canvas()->sortingCanvas() == own)) {
            mine.push_back(hit);
        }
    }
    return mine;
}

void GraphicRaycaster::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("ignoreReversedGraphics", ignoreReversedGraphics);
}

}  // namespace engine
