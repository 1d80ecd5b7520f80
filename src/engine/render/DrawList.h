#pragma once

// What the screen shows, as a flat list of things to draw, read off the scene: the active
// canvases in sorting order, and below each the visible graphics in drawing order (parents
// before children, siblings in order, a nested canvas that overrides sorting drawn as a canvas
// of its own). Everything is resolved to screen pixels with the origin at the top left, the
// colours carry the canvas groups' alpha and the materials' colour. Two lists compare equal
// exactly when they would draw the same pixels, which is how the renderer knows it may skip
// a frame.
//
// The presentation stand-ins draw as what they hold: a particle system as one small sprite for
// each alive particle (its material's texture and colour), a skeleton as the pictures of its
// slots' attachments (or a faint box naming it and its animation when it has none). Renderers
// (particle systems, skeleton meshes) sort among the canvases by their own sorting order,
// wherever they sit. Graphics of other kinds are drawn by the drawer registered for their
// type (RegisterComponentDrawer), or else as a faint box with their class name.
//
// A graphic whose object has an enabled GradientEffect carries its colours (see
// DrawItem::gradient); the renderer colours the vertices by them.
//
// Masks: a component whose class is named RectMask2D or Mask clips the object's children to
// the object's rectangle (as a rectangle, whatever the mask's sprite), nested masks to the
// overlap of theirs. The renderer knows them by name, so whichever folder defines them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;
class Texture2D;

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Color color;
    float size = 14;  // pixels
    // For the renderer: 0 the label's font, k its k-th fallback font (for characters the
    // label's font lacks).
    int face = 0;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct DrawItem {
    enum class Kind { Solid, Sprite, Texture, Text };
    Kind kind = Kind::Solid;
    // Screen pixels, top-left origin: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> corners{};
    Color color;
    // Where drawing may land (screen pixels, top-left origin); none: anywhere.
    std::optional<Rect> clip;

    // Sprite and Texture: the texture, its version when read, and the part of it drawn, in
    // its pixels with the origin at the bottom left.
    Texture2D* texture = nullptr;
    std::int64_t textureId = 0;
    std::uint64_t textureVersion = 0;
    Rect source;
    // Sprite: how it is drawn.
    Image::Type type = Image::Type::Simple;
    Vector4 border{0, 0, 0, 0};  // left, bottom, right, top in texture pixels
    float pixelScale = 1;        // screen pixels per texture pixel at the sprite's own size
    bool preserveAspect = false;
    bool fillCenter = true;
    Image::FillMethod fillMethod = Image::FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;

    // Text: the runs in order (a plain label is one run), the font (null: the default one).
    std::vector<TextRun> runs;
    Font* font = nullptr;
    std::int64_t fontId = 0;
    float baseSize = 14;  // pixels
    Text::Anchor alignment = Text::Anchor::UpperLeft;
    Text::HorizontalOverflow horizontalOverflow = Text::HorizontalOverflow::Wrap;
    Text::VerticalOverflow verticalOverflow = Text::VerticalOverflow::Truncate;
    float lineSpacing = 1;

    // A gradient over the item (see GradientEffect): its colours, evenly spaced from the top
    // edge (corners 1–2) to the bottom edge, or from the left edge (corners 0–1) to the right
    // edge; they multiply `color` at each vertex. Empty: none.
    std::vector<Color> gradient;
    bool gradientHorizontal = false;
    // The gradient's red, green and blue replace `color`'s (alpha still multiplies).
    bool gradientOverride = false;

    // Whether the corners make a rectangle with sides along the screen's axes.
    bool IsAxisAligned() const;
    // The bounding box of the corners (x, y of the top-left corner).
    Rect Bounds() const;

    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

// For components the walk does not know (the stand-ins of other folders, say): a drawer adds
// the items for one component. `alpha` is the canvas groups' alpha above it; corners are
// turned into screen pixels with ToScreen.
struct DrawContext {
    float alpha = 1;
    int screenHeight = 0;
    Vector2 ToScreen(const Vector3& world) const {
        return {world.x, static_cast<float>(screenHeight) - world.y};
    }
};
using ComponentDrawer =
    std::function<void(Component& component, const DrawContext& context, std::vector<DrawItem>&)>;
// Registers `drawer` for components of exactly the type `type`; one drawer per type, a later
// registration replaces an earlier one, and an empty drawer removes it. Main thread.
void RegisterComponentDrawer(std::type_index type, ComponentDrawer drawer);

// The draw list of every loaded scene and the persistent scene for a screen `screenHeight`
// pixels high. Main thread, with an engine. Decodes the textures it meets (so that their
// versions are final).
std::vector<DrawItem> CollectDrawList(int screenHeight);

}  // namespace engine
