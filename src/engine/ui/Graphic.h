#pragma once

// Visible UI elements. Headless: nothing is drawn, but everything a renderer would need
// (colour, text, what receives input) is real state.

#include <string>

#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    // Whether the element can be hit by the pointer.
    bool raycastTarget = true;

    Ref<Material> material;

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this object, or null when the element is outside any.
    Canvas* canvas() const;
    void Reflect(FieldVisitor& visitor) override;
};

// A sprite.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };

    Ref<Sprite> sprite;
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Type type = Type::Simple;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
    // How a Filled image is cut. fillOrigin: for Horizontal 0 left, 1 right; for Vertical 0
    // bottom, 1 top; for Radial360 0 bottom, 1 right, 2 top, 3 left.
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Whether a Sliced image draws its middle.
    bool fillCenter = true;

    // Sizes the element to the sprite's pixel size (at 100 pixels per UI unit, as sprites are
    // authored). Does nothing without a sprite.
    void SetNativeSize();
    void Reflect(FieldVisitor& visitor) override;
};

// A whole texture.
class RawImage : public Graphic {
public:
    Ref<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};

    // Sizes the element to the texture's pixel size times the uv rectangle's size. Does
    // nothing without a texture.
    void SetNativeSize();
    void Reflect(FieldVisitor& visitor) override;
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

    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class HorizontalOverflow { Wrap, Overflow };
    // Truncate hides the lines that do not fit in the rectangle's height.
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 14;
    Anchor alignment = Anchor::UpperLeft;
    // Null: the renderer's default font.
    Ref<Font> font;
    FontStyle fontStyle = FontStyle::Normal;
    // Lines stand this many times the font's line height apart.
    float lineSpacing = 1.0f;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;

    void Reflect(FieldVisitor& visitor) override;

private:
    std::string text_;
};

}  // namespace engine
