#pragma once

// Visible UI elements. Headless: nothing is drawn, but everything a renderer would need
// (colour, text, what receives input) is real state.

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    // Whether the element can be hit by the pointer.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this object, or null when the element is outside any.
    Canvas* canvas() const;
};

// A plain text label.
class Text : public Graphic {
public:
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 14;
    Anchor alignment = Anchor::UpperLeft;

private:
    std::string text_;
};

}  // namespace engine
