#pragma once

// Visible UI elements. Headless: nothing is drawn, but everything a renderer would need
// (colour, text, what receives input) is real state.

#include <string>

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
    Type type = Type::Simple;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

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

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 14;
    Anchor alignment = Anchor::UpperLeft;

    void Reflect(FieldVisitor& visitor) override;

private:
    std::string text_;
};

}  // namespace engine
