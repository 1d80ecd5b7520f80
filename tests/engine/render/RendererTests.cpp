/*
 * Each test builds a small scene, lets the renderer draw it off screen and compares single pixels,
 * counts of pixels or the extent of what was drawn; some also inspect the draw items from
 * CollectDrawList before they become pixels. Scenes are laid out with y running up from the
 * bottom-left corner, while pixels are read with y running down from the top-left, so a box at
 * height 10 to 30 is found in rows 70 to 89. Pixels belong to the last drawn picture, so a changed
 * scene has to be rendered again before it is read. The fixture's pixel helpers assume a 200 × 100
 * screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GradientEffect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Vector2;

// Holding the channels as int lets EXPECT_NEAR work on them directly and makes them print as
// numbers; std::uint8_t would be streamed as characters.
struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Google Test finds this operator by argument-dependent lookup when an assertion fails, so it has
// to stay in the same namespace as Rgba. Without it a failure would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

class RendererTest : public testing_support::EngineTest {
protected:
    // At and InkExtent hard-code this 200 × 100 size, so a change here must be made in them as
    // well. The size is set through a static call, and one test changes it at its end, so setting
    // it anew for each test keeps them independent.
    RendererTest() {
        engine::Screen::SetResolution(200, 100);
        canvas = engine::GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // A UI object under `parent` at (x, y) from the screen's bottom-left corner, w × h pixels.
    engine::GameObject* Place(engine::GameObject* parent, float x, float y, float w, float h) {
        engine::GameObject* object = engine::GameObject::CreateUI("Element");
        object->transform()->SetParent(parent->transform(), false);
        auto* rect = dynamic_cast<engine::RectTransform*>(object->transform());
        // With both anchors and the pivot on the parent's bottom-left corner, the anchored
        // position is the offset between the two bottom-left corners. The anchors span nothing, so
        // the size delta is the plain size in pixels.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition({x, y});
        rect->SetSizeDelta({w, h});
        return object;
    }

    engine::Image* Box(engine::GameObject* parent, float x, float y, float w, float h,
                       Color color) {
        auto* image = Place(parent, x, y, w, h)->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }

    // The pixel at (x, y) from the top-left corner of the last drawing.
    Rgba At(int x, int y) const {
        // Rows follow one another from the top, 200 pixels of four bytes each: At(15, 85) starts
        // at byte (85 * 200 + 15) * 4 = 68060. Nothing checks the range, so an x of 200 or more
        // would silently read from the next row.
        const auto pixels = renderer.pixels();
        const std::size_t at =
            (static_cast<std::size_t>(y) * 200 + static_cast<std::size_t>(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    // Pixels in the rows [top, bottom) and columns [left, right) that are not the background.
    int Ink(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // The comparison is exact, so a faint smoothed edge counts as ink, while something
                // drawn in opaque black does not.
                if (At(x, y) != Rgba{0, 0, 0, 255}) ++count;
            }
        }
        return count;
    }

    // The lowest and highest inked columns and rows.
    struct Extent {
        // The starting values lie outside the picture on the wrong side, so the first inked pixel
        // replaces all four. If nothing is drawn they stay, and right - left is then negative. All
        // four bounds are inclusive.
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    };
    Extent InkExtent() const {
        Extent e;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (At(x, y) == Rgba{0, 0, 0, 255}) continue;
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
        return e;
    }

    engine::GameObject* canvas = nullptr;
    // One renderer lives through the whole test, because its answer to whether a frame is needed
    // depends on the frame it drew before.
    engine::Renderer renderer;
};

TEST_F(RendererTest, AFrameIsDrawnOnlyWhenSomethingVisibleChanged) {
    // The box covers columns 10 to 29 and rows 70 to 89, so (15, 85) is inside it and (5, 85) is
    // left of it.
    engine::Image* box = Box(canvas, 10, 10, 20, 20, Color{1, 0, 0, 1});
    EXPECT_TRUE(renderer.Render());
    EXPECT_EQ(renderer.width(), 200);
    EXPECT_EQ(renderer.height(), 100);
    EXPECT_EQ(At(15, 85), (Rgba{255, 0, 0, 255})) << "y runs down in the picture";
    EXPECT_EQ(At(5, 85), (Rgba{0, 0, 0, 255}));
    Step();
    EXPECT_FALSE(renderer.Render()) << "nothing changed";
    // The refused call is not counted as a frame.
    EXPECT_EQ(renderer.drawnFrames(), 1u);

    box->color = Color{0, 1, 0, 1};
    EXPECT_TRUE(renderer.Render()) << "a colour";
    EXPECT_EQ(At(15, 85), (Rgba{0, 255, 0, 255}));
    // The box now covers columns 50 to 69. That is why (55, 85) is the pixel that shows, after the
    // box is hidden, that it is gone.
    dynamic_cast<engine::RectTransform*>(box->transform())->SetAnchoredPosition({50, 10});
    EXPECT_TRUE(renderer.Render()) << "a position";
    box->gameObject()->SetActive(false);
    EXPECT_TRUE(renderer.Render()) << "hidden";
    EXPECT_EQ(At(55, 85), (Rgba{0, 0, 0, 255}));

    box->gameObject()->SetActive(true);
    engine::Texture2D* texture = engine::Texture2D::Create(2, 2);
    for (int i = 0; i < 4; ++i)
        texture->SetPixel(i % 2, i / 2, Color::White());
    box->sprite = engine::Sprite::Create(texture, {0, 0, 2, 2}, {0.5f, 0.5f});
    box->color = Color::White();
    EXPECT_TRUE(renderer.Render());
    // This refusal sets the baseline: with the scene known to be settled, the next true can only
    // come from the texture's pixel, as no property of the box changes in between.
    EXPECT_FALSE(renderer.Render());
    texture->SetPixel(0, 0, Color{0, 0, 1, 1});
    EXPECT_TRUE(renderer.Render()) << "the sprite's pixels";

    // Without a sprite, the material's texture (one made in code).
    box->sprite = nullptr;
    // The unique_ptr is handed over to Adopt, so the test keeps a plain pointer and must not
    // delete the material.
    auto* material = engine::Asset::Adopt(
        std::make_unique<engine::Material>(engine::Shader::FindOrCreate("UI/Default")));
    material->SetTexture("_MainTex", texture);
    box->material = material;
    EXPECT_TRUE(renderer.Render());
    // The 2 × 2 texture is stretched over 20 × 20 pixels, so each texel covers about 10 × 10.
    // Texel (0, 0), set to blue above, lands at columns 50 to 59 and rows 80 to 89, which shows
    // that texture rows run upwards too.
    EXPECT_EQ(At(51, 89), (Rgba{0, 0, 255, 255})) << "the texture's bottom-left pixel";
    EXPECT_EQ(At(69, 71), (Rgba{255, 255, 255, 255}));
    texture->SetPixel(1, 1, Color{1, 0, 0, 1});
    EXPECT_TRUE(renderer.Render()) << "the material texture's pixels";

    // From here on the picture is 100 pixels wide, so At would compute wrong offsets; only the
    // size and the return values are checked.
    engine::Screen::SetResolution(100, 50);
    EXPECT_TRUE(renderer.Render()) << "the screen's size";
    EXPECT_EQ(renderer.width(), 100);
    // Nothing in the scene differs from the last frame, so the next true is owed to Invalidate
    // alone.
    renderer.Invalidate();
    EXPECT_TRUE(renderer.Render());
}

TEST_F(RendererTest, CanvasesDrawInSortingOrderAndGroupsFade) {
    // The first canvas lies above the second by its sorting order, though it comes first.
    canvas->GetComponent<engine::Canvas>()->SetSortingOrder(5);
    // Red covers columns 0 to 99 and the blue box below covers 50 to 149. Only in the overlap,
    // such as column 75, does the sorting order decide the colour.
    Box(canvas, 0, 0, 100, 100, Color{1, 0, 0, 1});
    engine::GameObject* below = engine::GameObject::CreateUI("Below");
    below->AddComponent<engine::Canvas>();
    Box(below, 50, 0, 100, 100, Color{0, 0, 1, 1});
    // A nested canvas that overrides sorting rises above both.
    engine::GameObject* nested = Place(below, 0, 0, 200, 100);
    nested->AddComponent<engine::Canvas>()->SetOverrideSorting(true);
    nested->GetComponent<engine::Canvas>()->SetSortingOrder(9);
    Box(nested, 180, 0, 20, 100, Color{0, 1, 0, 1});
    // A group at half alpha over a black background.
    engine::GameObject* faded = Place(canvas, 160, 90, 10, 10);
    faded->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Box(faded, 0, 0, 10, 10, Color{1, 1, 1, 1});
    renderer.Render();

    EXPECT_EQ(At(75, 50), (Rgba{255, 0, 0, 255})) << "sorting order 5 over 0";
    EXPECT_EQ(At(120, 50), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(190, 50), (Rgba{0, 255, 0, 255})) << "the overriding canvas on top";
    const Rgba half = At(165, 5);
    // White at half alpha over black gives 0.5 * 255 = 127.5 in each colour channel. The tolerance
    // leaves room for rounding in the blend.
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.r, half.g);
}

TEST_F(RendererTest, SlicedTiledAndFilledImages) {
    // A 12×12 sprite: a 4-pixel red frame around a blue middle.
    engine::Texture2D* texture = engine::Texture2D::Create(12, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool frame = x < 4 || x >= 8 || y < 4 || y >= 8;
            texture->SetPixel(x, y, frame ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
        }
    }
    // The last argument gives borders of 4 pixels, equal to the frame's width, so slicing cuts
    // exactly where red turns to blue.
    engine::Sprite* sprite =
        engine::Sprite::Create(texture, {0, 0, 12, 12}, {0.5f, 0.5f}, 100, {4, 4, 4, 4});
    // The box covers columns 0 to 79 and rows 20 to 79. Kept at 4 pixels, the borders take columns
    // 0 to 3 and 76 to 79 and rows 20 to 23 at the top; the pixels read below lie just inside and
    // just outside them.
    engine::Image* sliced = Box(canvas, 0, 20, 80, 60, Color::White());
    sliced->sprite = sprite;
    sliced->type = engine::Image::Type::Sliced;
    engine::Image* filled = Box(canvas, 100, 20, 80, 60, Color::White());
    filled->sprite = sprite;
    filled->type = engine::Image::Type::Filled;
    filled->fillMethod = engine::Image::FillMethod::Horizontal;
    // A quarter of 80 pixels is 20, so columns 100 to 119 are drawn. They show the sprite's first
    // 3 of 12 texel columns, all within the red frame, which is why column 110 is red. Had the
    // whole sprite been squeezed into the 20 pixels, it would be blue there.
    filled->fillAmount = 0.25f;
    renderer.Render();

    EXPECT_EQ(At(2, 40), (Rgba{255, 0, 0, 255})) << "the left border keeps its 4 pixels";
    EXPECT_EQ(At(6, 40), (Rgba{0, 0, 255, 255})) << "the middle stretches";
    EXPECT_EQ(At(40, 22), (Rgba{255, 0, 0, 255})) << "the top border";
    EXPECT_EQ(At(40, 26), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(77, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(110, 40), (Rgba{255, 0, 0, 255})) << "a quarter of the sprite, stretched";
    EXPECT_EQ(At(125, 40), (Rgba{0, 0, 0, 255})) << "the rest is not drawn";

    sliced->type = engine::Image::Type::Tiled;
    filled->fillMethod = engine::Image::FillMethod::Radial360;
    filled->fillOrigin = 2;  // from the top, clockwise
    // Half a turn clockwise from the top sweeps columns 140 to 179. The swept pixel is checked
    // only for not being background, since the sweep and not the sprite's colour is in question.
    filled->fillAmount = 0.5f;
    renderer.Render();
    // 12-pixel tiles from the bottom-left corner: the second tile's frame starts at x = 12.
    EXPECT_EQ(At(13, 75), (Rgba{255, 0, 0, 255}));
    // Column 18 is texel 18 - 12 = 6 of the second tile, and row 74 is texel 5 counted up from the
    // box's last row, 79. Both are within 4 to 7, the blue middle.
    EXPECT_EQ(At(18, 74), (Rgba{0, 0, 255, 255}));
    EXPECT_NE(At(170, 50), (Rgba{0, 0, 0, 255})) << "the right half is swept";
    EXPECT_EQ(At(110, 50), (Rgba{0, 0, 0, 255})) << "the left half is not";

    // A quarter turn about the bottom-left corner, half swept clockwise from straight up: the
    // upper-left triangle.
    filled->fillMethod = engine::Image::FillMethod::Radial90;
    // The fill amount is still 0.5 from the step before. The pixel (105, 25) is close to the left
    // edge and high above the pivot corner, so the sweep reaches it early; (175, 75) is far right
    // and low, in the half that is left out.
    filled->fillOrigin = 0;
    renderer.Render();
    EXPECT_NE(At(105, 25), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(175, 75), (Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, TextIsAlignedWrappedAndTruncatedInItsRectangle) {
    // The rectangle covers columns 20 to 179 and rows 20 to 79. The checks below are ranges and
    // not exact values, because glyphs have some space of their own around the ink.
    auto* text = Place(canvas, 20, 20, 160, 60)->AddComponent<engine::Text>();
    text->fontSize = 16;
    text->SetText("Hi");
    text->alignment = engine::Text::Anchor::UpperLeft;
    renderer.Render();
    Extent e = InkExtent();
    EXPECT_GE(e.left, 20);
    EXPECT_LT(e.left, 26) << "against the left edge";
    EXPECT_GE(e.top, 20);
    EXPECT_LT(e.top, 28) << "against the top edge";

    text->alignment = engine::Text::Anchor::LowerRight;
    renderer.Render();
    e = InkExtent();
    EXPECT_LE(e.right, 180);
    EXPECT_GT(e.right, 172) << "against the right edge";
    EXPECT_GT(e.bottom, 70);

    // The text goes back to the top so that surplus lines run out at the bottom edge, where the
    // next checks look for them.
    text->alignment = engine::Text::Anchor::UpperLeft;
    text->fontSize = 24;
    text->SetText("wrapping words over lines in a narrow box");
    renderer.Render();
    const Extent wrapped = InkExtent();
    // The limit is slightly beyond the last column, 179, to leave room for smoothed glyph edges.
    EXPECT_LE(wrapped.right, 181) << "wrapped inside the width";
    EXPECT_GT(wrapped.bottom - wrapped.top, 30) << "on more than one line";
    EXPECT_LE(wrapped.bottom, 80) << "lines past the height are cut";

    text->verticalOverflow = engine::Text::VerticalOverflow::Overflow;
    renderer.Render();
    EXPECT_GT(InkExtent().bottom, 80) << "overflowing lines are drawn";

    text->horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
    text->SetText("one long line that runs past the edge");
    renderer.Render();
    EXPECT_GT(InkExtent().right, 181);
    // The text starts at row 20 and has size 24, so a second line would reach past row 52.
    EXPECT_LT(InkExtent().bottom, 52) << "one line";
}

TEST_F(RendererTest, TurnedTextTurnsWithItsRectangle) {
    // A line of text in an 80 × 20 rectangle centred on (100, 50), then turned a quarter.
    engine::GameObject* object = Place(canvas, 100, 50, 80, 20);
    // Place put the pivot in the corner. The anchored position stays (100, 50) but now names the
    // centre, so the rectangle covers columns 60 to 139 and rows 40 to 59. The later rotation
    // turns about this same point.
    dynamic_cast<engine::RectTransform*>(object->transform())->SetPivot({0.5f, 0.5f});
    auto* text = object->AddComponent<engine::Text>();
    text->fontSize = 14;
    text->SetText("HHHHHHHH");
    text->alignment = engine::Text::Anchor::MiddleCenter;
    text->color = Color{1, 0.5f, 0, 1};
    renderer.Render();
    Extent e = InkExtent();
    EXPECT_GT(e.right - e.left, 3 * (e.bottom - e.top)) << "upright: a wide line";

    object->transform()->SetLocalRotation(engine::math::Euler(0, 0, 90));
    renderer.Render();
    e = InkExtent();
    EXPECT_GT(e.bottom - e.top, 2 * (e.right - e.left)) << "turned: a tall line";
    // After a quarter turn the 20-pixel side lies across, so the rectangle covers columns 90 to
    // 109; the limits leave about two pixels of slack on either side.
    EXPECT_GE(e.left, 88);
    EXPECT_LE(e.right, 112);
    EXPECT_NEAR((e.top + e.bottom) / 2, 50, 3) << "about its centre";
    // Its colour, once: the brightest pixel is the label's orange.
    int reddest = 0, greenOfIt = 0;
    for (int y = e.top; y < e.bottom; ++y) {
        for (int x = e.left; x < e.right; ++x) {
            // Smoothed edge pixels are orange mixed with the black background, which darkens red
            // and green alike. Taking green from the reddest pixel picks one that is almost fully
            // covered, where green should be about 0.5 * 255.
            if (At(x, y).r > reddest) {
                reddest = At(x, y).r;
                greenOfIt = At(x, y).g;
            }
        }
    }
    EXPECT_GT(reddest, 240);
    EXPECT_NEAR(greenOfIt, 128, 12);
}

TEST_F(RendererTest, RichTextDrawsItsRunsInTheirColours) {
    auto* text = Place(canvas, 0, 0, 200, 100)->AddComponent<engine::RichText>();
    text->fontSize = 30;
    text->color = Color::White();
    text->SetText("<color=red>AAA</color> <b>BBB</b>");
    renderer.Render();
    int red = 0, white = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const Rgba c = At(x, y);
            // Only fully covered pixels match exactly. Smoothed edges are blends and fall into
            // neither count, so the counts are well below the real number of inked pixels.
            if (c == Rgba{255, 0, 0, 255}) ++red;
            if (c == Rgba{255, 255, 255, 255}) ++white;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);
    // Taken literally the string has 33 characters, against 7 when the tags are read as markup.
    text->supportRichText = false;
    renderer.Render();
    EXPECT_GT(InkExtent().right - InkExtent().left, 250 / 2) << "the tags are shown as written";
}

TEST_F(RendererTest, FontsComeFromBundlesByName) {
    const std::string dejaVu = engine::files::ReadFile(engine::kDefaultFontFile);
    asset_files::WriteBundle(dir() / "fonts", "fonts",
                             {{"assets/fonts/Sans.ttf", engine::AssetKind::Font, dejaVu},
                              {"assets/fonts/Broken.ttf", engine::AssetKind::Font, "not a font"}});
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(dir() / "fonts");
    ASSERT_NE(bundle, nullptr);
    // The name is matched without its folder, its extension or its case, while the font itself
    // keeps the spelling from the bundle, "Sans".
    engine::Font* font = bundle->LoadAsset<engine::Font>("sans");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name(), "Sans");
    EXPECT_EQ(font->data(), dejaVu);
    // A font that cannot be parsed gives null and a log entry and does not throw, and the good
    // font loaded from the same bundle stays usable.
    EXPECT_EQ(bundle->LoadAsset<engine::Font>("Broken"), nullptr);
    EXPECT_TRUE(log().ContainsPart("not a TrueType or OpenType font"));

    // The same file as the default font draws the same pixels.
    auto* text = Place(canvas, 0, 0, 200, 100)->AddComponent<engine::Text>();
    text->fontSize = 24;
    text->SetText("Brivok");
    renderer.Render();
    // The pixels are copied so that the first picture outlasts the next Render.
    const std::vector<std::uint8_t> byDefault(renderer.pixels().begin(), renderer.pixels().end());
    text->font = font;
    // Change is judged by what goes into the picture and not by the result: this call has to draw
    // even though the outcome is identical byte for byte.
    EXPECT_TRUE(renderer.Render()) << "another font is a change";
    EXPECT_EQ(std::vector<std::uint8_t>(renderer.pixels().begin(), renderer.pixels().end()),
              byDefault);
}

TEST_F(RendererTest, CharactersTheFontLacksComeFromTheFallbackFont) {
    // The test depends on a font installed on the machine. GTEST_SKIP returns at once, so nothing
    // below runs without it and the test is reported as skipped.
    if (!fs::exists(engine::kFallbackFontFile)) {
        GTEST_SKIP() << engine::kFallbackFontFile << " is not installed (fonts-droid-fallback)";
    }
    auto* text = Place(canvas, 0, 0, 200, 100)->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->SetText("OK 需要拷贝");
    renderer.Render();
    const std::vector<std::uint8_t> withFallback(renderer.pixels().begin(),
                                                 renderer.pixels().end());
    const Extent drawn = InkExtent();

    engine::RenderSettings settings;
    settings.fallbackFonts.clear();
    // A second renderer draws the same untouched scene, so any difference between the two pictures
    // comes from the settings. The pixel helpers keep reading the fixture's renderer, which is why
    // the extent was taken from that one.
    engine::Renderer without(settings);
    without.Render();
    EXPECT_NE(std::vector<std::uint8_t>(without.pixels().begin(), without.pixels().end()),
              withFallback)
        << "DejaVu Sans draws boxes for those";
    EXPECT_GT(drawn.right - drawn.left, 100) << "the Chinese characters take room";
}

// It adds nothing to Graphic, so the renderer has no special way to draw it and falls back to a
// box labelled with the class name.
class Puppet : public engine::Graphic {};

TEST_F(RendererTest, UnknownGraphicsShowAsLabelledBoxesUnlessADrawerIsRegistered) {
    auto* puppet = Place(canvas, 0, 0, 200, 100)->AddComponent<Puppet>();
    puppet->color = Color{1, 1, 1, 1};
    const auto items = engine::CollectDrawList(100);
    ASSERT_EQ(items.size(), 2u);
    // The box is drawn at a quarter of the graphic's own alpha of 1. Over black, 0.25 * 255 =
    // 63.75, which is the 64 expected of the pixel further down.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.25f);
    ASSERT_EQ(items[1].runs.size(), 1u);
    EXPECT_EQ(items[1].runs[0].text, "Puppet");
    renderer.Render();
    EXPECT_NEAR(At(5, 5).r, 64, 2) << "the faint box";

    engine::RegisterComponentDrawer(
        typeid(Puppet), [](engine::Component&, const engine::DrawContext& context,
                           std::vector<engine::DrawItem>& out) {
            engine::DrawItem item;
            // The corners go from the bottom left up and then clockwise. The pivot is at the
            // bottom left, so local (0, 0) is that corner of the screen and the square covers
            // columns 0 to 9 and rows 90 to 99.
            item.corners = {context.ToScreen({0, 0, 0}), context.ToScreen({0, 10, 0}),
                            context.ToScreen({10, 10, 0}), context.ToScreen({10, 0, 0})};
            item.color = Color{0, 1, 0, context.alpha};
            out.push_back(item);
        });
    renderer.Render();
    EXPECT_EQ(At(5, 95), (Rgba{0, 255, 0, 255})) << "the registered drawer";
    // The middle is plain background again, so a registered drawer replaces the fallback box and
    // does not merely add to it.
    EXPECT_EQ(At(50, 50), (Rgba{0, 0, 0, 255}));
    // The registration was made through a free function and not on the fixture, so the test takes
    // its drawer back here and does not leave it to tests that run later.
    engine::RegisterComponentDrawer(typeid(Puppet), nullptr);
}

// A texture of one colour.
engine::Texture2D* Plain(int w, int h, engine::Color32 colour) {
    engine::Texture2D* texture = engine::Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            texture->SetPixel32(x, y, colour);
    }
    return texture;
}

TEST_F(RendererTest, ParticlesAreTheirAliveCountOfSpritesSortedByTheirOrder) {
    // A canvas at 0 (red) and one at 5 (blue, left half), the particles sort at 3 between.
    Box(canvas, 0, 0, 200, 100, Color{1, 0, 0, 1});
    engine::GameObject* above = engine::GameObject::CreateUI("Above");
    above->AddComponent<engine::Canvas>()->SetSortingOrder(5);
    Box(above, 0, 0, 100, 100, Color{0, 0, 1, 1});
    engine::GameObject* emitter = Place(canvas, 0, 0, 200, 100);
    auto* particles = emitter->AddComponent<engine::ParticleSystem>();
    // Only the particles from Emit should exist, so that the number of draw items can be stated
    // exactly.
    particles->playOnAwake = false;
    particles->startSize = 6;
    particles->startColor = Color{0, 1, 0, 1};
    particles->renderer.sortingOrder = 3;
    particles->Emit(40);

    auto items = engine::CollectDrawList(100);
    ASSERT_EQ(items.size(), 42u) << "two boxes and one sprite for each particle";
    EXPECT_EQ(items.front().color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(items.back().color, (Color{0, 0, 1, 1}));
    // Item 0 is the red box and item 41 the blue one; the 40 particles take indices 1 to 40
    // between them.
    for (std::size_t i = 1; i < 41; ++i) {
        EXPECT_EQ(items[i].color, (Color{0, 1, 0, 1}));
        const engine::Rect bounds = items[i].Bounds();
        EXPECT_FLOAT_EQ(bounds.width, 6);
        // Each sprite is 6 wide, so x + 3 is its centre. Only the centre is held to the rectangle;
        // a sprite may stick out by up to 3 pixels.
        EXPECT_GE(bounds.x + 3, 0);
        EXPECT_LE(bounds.x + 3, 200) << "scattered over the emitter's rectangle";
    }
    renderer.Render();
    EXPECT_GT(Ink(100, 0, 200, 100), 0);
    int green = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const Rgba c = At(x, y);
            green += c == Rgba{0, 255, 0, 255} ? 1 : 0;
            if (x < 100) {
                // ASSERT ends the test at the first wrong pixel, where EXPECT could report as many
                // as 10,000 failures.
                ASSERT_EQ(c, (Rgba{0, 0, 255, 255})) << "the canvas above covers them";
            }
        }
    }
    // Forty sprites of 6 × 6 make 1440 pixels at most, less those that overlap or lie under the
    // blue half, so the limit is kept low.
    EXPECT_GT(green, 200) << "the sprites show over the canvas below";

    // The same particles land at the same places from frame to frame; none, nothing drawn.
    EXPECT_EQ(engine::CollectDrawList(100), items);
    particles->renderer.sortingOrder = 7;
    items = engine::CollectDrawList(100);
    EXPECT_EQ(items.back().color, (Color{0, 1, 0, 1})) << "now above both canvases";
    particles->Clear();
    EXPECT_EQ(engine::CollectDrawList(100).size(), 2u);

    // A material: its texture on each sprite, its colour as a tint; a huge count is capped.
    auto* material = engine::Asset::Adopt(
        std::make_unique<engine::Material>(engine::Shader::FindOrCreate("Particles/Additive")));
    material->SetTexture("_MainTex", Plain(2, 2, {255, 255, 255, 255}));
    material->SetColor(Color{1, 1, 1, 0.5f});
    particles->renderer.material = material;
    // The limit is raised above the 50,000 emitted, so that the particle system's own maximum is
    // not what cuts the count; the 4096 below is the draw list's cap.
    particles->maxParticles = 100'000;
    particles->Emit(50'000);
    items = engine::CollectDrawList(100);
    ASSERT_EQ(items.size(), 2u + 4096u);
    EXPECT_EQ(items.back().kind, engine::DrawItem::Kind::Texture);
    // The particles' start colour is opaque, so the alpha of 0.5 comes from the material's tint
    // alone.
    EXPECT_FLOAT_EQ(items.back().color.a, 0.5f);
    // The particles stay alive, yet with the renderer disabled only the two boxes remain in the
    // list.
    particles->renderer.enabled = false;
    EXPECT_EQ(engine::CollectDrawList(100).size(), 2u);
}

// The slots cover three cases: an opaque body, an eye whose alpha is hex 80, that is 128 of 255,
// and a hat with no attachment, which must yield no item. The animation has no content, so it
// gives a name to show without moving anything.
constexpr const char* kPuppetExport = R"({
  "skeleton": {"name": "puppet", "width": 100, "height": 100},
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "eye", "bone": "root", "attachment": "eye", "color": "ffffff80"},
            {"name": "hat", "bone": "root"}],
  "animations": {"wave": {}}
})";

TEST_F(RendererTest, SkeletonsShowTheirAttachmentsOrALabelledBox) {
    engine::GameObject* object = Place(canvas, 0, 0, 100, 100);
    auto* view = object->AddComponent<engine::SkeletonUIView>();
    view->skeleton.SetData(engine::SkeletonData::Parse(kPuppetExport, "puppet.json"));
    view->state().SetAnimation(0, "wave", true);

    // No pictures: a faint box naming the skeleton and what it plays.
    auto items = engine::CollectDrawList(100);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(items[1].runs.size(), 1u);
    EXPECT_EQ(items[1].runs[0].text, "puppet: wave");

    // A red body as large as the skeleton, a white eye half its size at half alpha, centred.
    engine::Texture2D* atlas = Plain(150, 100, {255, 0, 0, 255});
    for (int y = 0; y < 50; ++y) {
        for (int x = 100; x < 150; ++x)
            atlas->SetPixel32(x, y, engine::Color32{255, 255, 255, 255});
    }
    engine::Sprite* body = engine::Sprite::Create(atlas, {0, 0, 100, 100}, {0.5f, 0.5f});
    // Pictures are matched to slots by name, so these have to equal the attachment names in the
    // export.
    body->SetName("body");
    engine::Sprite* eye = engine::Sprite::Create(atlas, {100, 0, 50, 50}, {0.5f, 0.5f});
    eye->SetName("eye");
    // The eye is listed first on purpose for the check: the items still come out body first, since
    // the slots and not this list set the order.
    view->skeleton.attachmentImages = {eye, body};
    items = engine::CollectDrawList(100);
    ASSERT_EQ(items.size(), 2u) << "one item for each slot with a picture";
    EXPECT_EQ(items[0].source, (engine::Rect{0, 0, 100, 100})) << "in slot order";
    EXPECT_EQ(items[0].Bounds(), (engine::Rect{0, 0, 100, 100}));
    // Centred in the 100 × 100 view, a 50-pixel picture starts at (100 - 50) / 2 = 25.
    EXPECT_EQ(items[1].Bounds(), (engine::Rect{25, 25, 50, 50}));
    EXPECT_FLOAT_EQ(items[1].color.a, 128.0f / 255.0f);
    renderer.Render();
    EXPECT_EQ(At(10, 50), (Rgba{255, 0, 0, 255})) << "the body";
    EXPECT_EQ(At(150, 50), (Rgba{0, 0, 0, 255}));
    // This pixel lies inside the eye, which spans 25 to 74. White at alpha 128/255 over red leaves
    // red at 255 and lifts green from 0 to about 128.
    const Rgba eyeColour = At(40, 60);
    EXPECT_NEAR(eyeColour.g, 128, 2) << "the eye, half seen, over the body";
    EXPECT_EQ(eyeColour.r, 255);

    // The skeleton's colour tints it all; a turned view turns its pictures.
    view->skeleton.color = Color{0, 1, 1, 1};
    renderer.Render();
    // The tint multiplies: cyan has no red and the body has nothing but red, so the product is
    // black. The pixel is outside the eye, which would show the tint differently.
    EXPECT_EQ(At(10, 50), (Rgba{0, 0, 0, 255}));
    view->skeleton.color = Color::White();
    object->transform()->SetLocalRotation(engine::math::Euler(0, 0, 45));
    items = engine::CollectDrawList(100);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].IsAxisAligned()) << "the body turned with the view";
}

TEST_F(RendererTest, SkeletonMeshesSortByTheirRendererOrderWhereverTheyAre) {
    Box(canvas, 0, 0, 200, 100, Color{1, 0, 0, 1});
    engine::GameObject* object = engine::GameObject::Create("Puppet");
    // The object is not under a canvas, so this world position is its place on the screen in
    // pixels. The skeleton is 100 wide, which puts the picture in columns 100 to 199; columns 105
    // and 95 below test its left edge from both sides.
    object->transform()->SetPosition({150, 50, 0});
    auto* mesh = object->AddComponent<engine::SkeletonMeshView>();
    mesh->skeleton.SetData(engine::SkeletonData::Parse(kPuppetExport, "puppet.json"));
    engine::Sprite* body =
        engine::Sprite::Create(Plain(100, 100, {0, 255, 0, 255}), {0, 0, 100, 100}, {0.5f, 0.5f});
    body->SetName("body");
    mesh->skeleton.attachmentImages = {body};
    mesh->renderer.sortingOrder = -1;
    renderer.Render();
    EXPECT_EQ(At(150, 50), (Rgba{255, 0, 0, 255})) << "below the canvas";
    mesh->renderer.sortingOrder = 1;
    renderer.Render();
    EXPECT_EQ(At(150, 50), (Rgba{0, 255, 0, 255})) << "above it, centred on its position";
    EXPECT_EQ(At(105, 50), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(95, 50), (Rgba{255, 0, 0, 255})) << "as wide as the skeleton";
}

// Whichever folder defines masks, the renderer knows them by their class name.
class RectMask2D : public engine::Component {};

TEST_F(RendererTest, MasksClipWhatLiesBelowThem) {
    // The viewport covers columns 50 to 149 and rows 25 to 74.
    engine::GameObject* viewport = Place(canvas, 50, 25, 100, 50);
    viewport->AddComponent<RectMask2D>();
    Box(viewport, -50, -25, 200, 100, Color{1, 0, 0, 1});  // the whole screen
    // The inner mask covers columns 50 to 69 and rows 55 to 74, in the viewport's bottom-left
    // corner.
    engine::GameObject* inner = Place(viewport, 0, 0, 20, 20);
    inner->AddComponent<RectMask2D>();
    // Unmasked, this box would cover columns 40 to 79 and rows 45 to 84. That makes (75, 70) a
    // real test of the inner mask: without it the pixel would be green.
    Box(inner, -10, -10, 40, 40, Color{0, 1, 0, 1});
    Box(viewport, 300, 0, 10, 10, Color{0, 0, 1, 1});  // wholly outside
    renderer.Render();
    EXPECT_EQ(At(60, 50), (Rgba{255, 0, 0, 255})) << "inside the viewport";
    EXPECT_EQ(At(40, 50), (Rgba{0, 0, 0, 255})) << "left of it";
    EXPECT_EQ(At(100, 20), (Rgba{0, 0, 0, 255})) << "above it";
    EXPECT_EQ(At(55, 70), (Rgba{0, 255, 0, 255})) << "inside both masks";
    EXPECT_EQ(At(75, 70), (Rgba{255, 0, 0, 255})) << "outside the inner mask";
    // Three boxes were placed. The red and green ones are cut but kept, and the one starting at
    // column 350 gives no item at all.
    EXPECT_EQ(engine::CollectDrawList(100).size(), 2u) << "what lies wholly outside is dropped";
}

TEST_F(RendererTest, SliderFillFollowsTheValue) {
    engine::GameObject* bar = Place(canvas, 0, 0, 200, 20);
    auto* slider = bar->AddComponent<engine::Slider>();
    engine::GameObject* fill = engine::GameObject::CreateUI("Fill");
    fill->transform()->SetParent(bar->transform(), false);
    auto* rect = dynamic_cast<engine::RectTransform*>(fill->transform());
    // The anchors span the bar's full height but no width, and the size delta adds nothing, so the
    // fill starts out empty. The 100 pixels drawn later, half of the bar's 200, therefore come
    // from the slider's value.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 1});
    rect->SetSizeDelta({0, 0});
    fill->AddComponent<engine::Image>()->color = Color{1, 1, 0, 1};
    slider->fillRect = rect;
    slider->SetValue(0.5f);
    renderer.Render();
    EXPECT_EQ(At(95, 90), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(At(105, 90), (Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, PicturesAreWrittenAsPng) {
    Box(canvas, 0, 0, 100, 100, Color{0, 0.5f, 1, 1});
    renderer.Render();
    // The test does not create the "shots" folder, so SavePng has to do it.
    renderer.SavePng(dir() / "shots" / "screen.png");
    engine::Texture2D read(1, 1);
    ASSERT_TRUE(read.LoadImage(engine::files::ReadFile(dir() / "shots" / "screen.png")));
    EXPECT_EQ(read.width(), 200);
    EXPECT_EQ(read.height(), 100);
    // A loaded texture counts its rows from the bottom, so y = 99 is the top of the picture. The
    // green of 0.5 * 255 = 127.5 is stored as 128.
    EXPECT_EQ(read.GetPixel32(10, 99), (engine::Color32{0, 128, 255, 255}));
    EXPECT_EQ(read.GetPixel32(150, 0), (engine::Color32{0, 0, 0, 255}));
    // A plain file now has the name the folder would need, so the folder cannot be made and the
    // failure must surface as an IOException.
    engine::files::WriteFileAtomic(dir() / "blocker", "a file");
    EXPECT_THROW(renderer.SavePng(dir() / "blocker" / "x.png"), engine::IOException)
        << "a file in the way of the folder";
}

// A gradient colours the graphic's vertices: a solid box from red at the top to blue at the
// bottom, a three-colour horizontal one cut at its middle stop, a textured sprite and a
// label, each multiplied by the graphic's own colour.
TEST_F(RendererTest, AGradientColoursTheVerticesOfItsGraphic) {
    engine::Image* vertical = Box(canvas, 0, 0, 60, 100, Color::White());
    auto* down = vertical->gameObject()->AddComponent<engine::GradientEffect>();
    down->SetColors({1, 0, 0, 1}, {0, 0, 1, 1});
    engine::Image* across = Box(canvas, 70, 50, 120, 50, Color{1, 1, 1, 1});
    auto* three = across->gameObject()->AddComponent<engine::GradientEffect>();
    three->direction = engine::GradientEffect::Direction::Horizontal;
    // The three colours are spread evenly over columns 70 to 189, with the middle one at column
    // 130. Column 100 is a quarter of the way across, so halfway to full green, about 128.
    three->colors = {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    // A white 4×4 texture tinted half grey, under a white-to-black gradient.
    engine::Texture2D* texture = engine::Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(x, y, Color::White());
    }
    engine::Image* sprite = Box(canvas, 70, 0, 40, 40, Color{1, 1, 1, 1});
    sprite->sprite = engine::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}, 100, {});
    sprite->gameObject()->AddComponent<engine::GradientEffect>()->SetColors(Color::White(),
                                                                            {0, 0, 0, 1});
    renderer.Render();
    // No assertion reads this picture; it is written for a person to look at.
    renderer.SavePng(dir() / "gradient.png");

    // The outer samples lie about one pixel inside the edges, where the gradient has already moved
    // a little from its end colours. That is why the limits are 240 and 15 and not 255 and 0.
    const Rgba top = At(30, 1), middle = At(30, 50), bottom = At(30, 98);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_NEAR(middle.r, 128, 6);
    EXPECT_NEAR(middle.b, 128, 6);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    // The three-colour one is bright green at its middle stop and dark at both ends.
    EXPECT_GT(At(130, 25).g, 240);
    EXPECT_LT(At(71, 25).g, 15);
    EXPECT_LT(At(188, 25).g, 15);
    EXPECT_NEAR(At(100, 25).g, 128, 8) << "half way to the middle stop";
    // The sprite: white at its top, dark at its bottom.
    EXPECT_GT(At(90, 61).g, 230);
    EXPECT_LT(At(90, 98).g, 25);

    // Switched off, the graphics draw in their own colour again.
    down->SetEnabled(false);
    vertical->color = Color{0, 1, 0, 1};
    renderer.Render();
    EXPECT_EQ(At(30, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(30, 98), (Rgba{0, 255, 0, 255}));
    // The graphic's colour multiplies the gradient.
    down->SetEnabled(true);
    // White is neutral when multiplied, so the result has to be the graphic's own blue.
    down->SetColors(Color::White(), Color::White());
    vertical->color = Color{0, 0, 1, 1};
    renderer.Render();
    EXPECT_EQ(At(30, 50), (Rgba{0, 0, 255, 255}));
    // Override: the gradient's colours stand for the graphic's.
    down->blend = engine::GradientEffect::Blend::Override;
    // The graphic is still blue. Multiplied by yellow it would come out black, so a yellow pixel
    // proves that its colour is replaced.
    down->SetColors({1, 1, 0, 1}, {1, 1, 0, 1});
    renderer.Render();
    EXPECT_EQ(At(30, 50), (Rgba{255, 255, 0, 255}));
}

TEST_F(RendererTest, AGradientOverALabelColoursItsGlyphs) {
    auto* label = Place(canvas, 0, 0, 200, 100)->AddComponent<engine::Text>();
    label->SetText("MMMM");
    label->fontSize = 60;
    label->color = Color::White();
    label->gameObject()->AddComponent<engine::GradientEffect>()->SetColors({1, 0, 0, 1},
                                                                           {1, 1, 0, 1});
    renderer.Render();
    renderer.SavePng(dir() / "gradient-text.png");
    // Inked pixels near the top of the glyphs are red, near their bottom yellow.
    int redTop = 0, yellowBottom = 0, inked = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const Rgba c = At(x, y);
            // Both ends of the gradient have full red, so a high red value picks out well-covered
            // glyph pixels at any height, and green alone then tells how far down the gradient
            // they are.
            if (c.r < 200) continue;
            ++inked;
            if (y < 30 && c.g < 100) ++redTop;
            if (y > 50 && y < 100 && c.g > 120) ++yellowBottom;
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_GT(redTop, 20);
    EXPECT_GT(yellowBottom, 20);
}

// This needs no scene, so it does without the fixture: the error has to come from constructing the
// renderer, before anything is drawn.
TEST(RendererSettings, AMissingDefaultFontIsAClearError) {
    engine::RenderSettings settings;
    settings.defaultFont = "/nonexistent/Font.ttf";
    try {
        engine::Renderer renderer(settings);
        FAIL() << "no error";
    } catch (const engine::IOException& e) {
        // The try block is written out because EXPECT_THROW would check only the type, and here
        // the message has to name the file that is missing.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Font.ttf"), std::string::npos)
            << e.what();
    }
}

}  // namespace
