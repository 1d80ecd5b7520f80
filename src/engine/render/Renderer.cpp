/*
 * Draws the screen into a memory surface with SDL's software renderer. A render call takes the
 * draw list, compares it with the list last drawn and stops there when nothing changed; otherwise
 * it fits the surface to the screen, clears it and draws the items in list order, so later ones
 * cover earlier ones. Solids, pictures and text each have their path, which end in a plain copy, a
 * rectangle fill or coloured triangles. Textures, text images and font faces are cached between
 * drawings; what a drawing did not mark as used is freed after it, apart from the default and
 * fallback faces.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/DrawList.h"
#include "engine/ui/GradientEffect.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Sizes come from content; past a thousand pixels a glyph is only a memory bill.
constexpr int kMaxFontPixels = 1000;

// The widest piece of text drawn at once.
constexpr float kMaxTextPixels = 16384;

// Rounds first and clamps after, so a size of 0.3 becomes 1 and not 0. The face and text caches
// key on this result, so sizes 13.6 and 14.2 share one face at 14.
int PixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(size)), 1, kMaxFontPixels);
}

// Clamps before scaling because a product of colours may leave 0 to 1, which would wrap in eight
// bits. The result is rounded: 0.5 gives 127.5 and so 128.
Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(Mathf::Clamp01(value) * 255.0f));
}

SDL_Color ToSdl(const Color& c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

SDL_FRect ToSdl(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A texture's pixel rectangle (origin bottom left, as textures keep them) in SDL's terms
// (origin top left).
SDL_Rect SourceRect(const Rect& source, int textureHeight) {
    // The two edges are rounded and the size is their difference, so neighbouring parts of one
    // texture share an edge. In a texture 64 high, a source with y 16 and height 16 has its top at
    // 64 - 32 = 32 and a height of 64 - 16 - 32 = 16.
    const int x = static_cast<int>(std::lround(source.x));
    const int w = static_cast<int>(std::lround(source.xMax())) - x;
    const int top = textureHeight - static_cast<int>(std::lround(source.yMax()));
    const int h = textureHeight - static_cast<int>(std::lround(source.y)) - top;
    return {x, top, w, h};
}

// Reads SDL's error text, so it has to be called right after the failing call, before another SDL
// call can replace that text.
[[noreturn]] void SdlFailed(const std::string& what) {
    throw InvalidOperationException("renderer: " + what + ": " + SDL_GetError());
}

// An entry of either texture cache. The version matters for pictures alone, as a text image is
// fully described by its key. The used mark is set when a drawing asks for the entry and cleared
// by Prune.
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool used = false;
};

// One line of laid-out text: pieces of runs side by side.
struct Piece {
    // An index into the item's runs, so a piece means something only together with the very run
    // list it was laid out from.
    std::size_t run = 0;
    std::string text;
    // Measured from the line's left edge. This and the width stay 0 while the line is being
    // filled; Measure sets both at the end.
    float x = 0;
    float width = 0;
};
struct Line {
    std::vector<Piece> pieces;
    // While words are being added this is the sum of their separate widths, which decides where to
    // wrap. Measure then replaces it with the width of the joined pieces, which kerning or trimmed
    // spaces can make different.
    float width = 0;
    float height = 0;  // the line's advance
    float ink = 0;     // the tallest font's height (ascent + descent)
    float ascent = 0;
};

}  // namespace

// Owns the SDL objects, the fonts and the caches. Textures belong to the renderer and the renderer
// draws on the surface, so they go in that order.
struct Renderer::Impl {
    RenderSettings settings;
    std::unique_ptr<Font> defaultFont;
    // Fallback k sits at index k - 1: a run's face is 1 for the first, and 0 is left for the
    // label's own font.
    std::vector<std::unique_ptr<Font>> fallbacks;
    bool ttfStarted = false;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The list behind the pixels now on the surface, kept for comparison. Its texture and font
    // pointers may outlive their objects, so they must not be followed here; the ids and versions
    // beside them tell a new object at an old address apart.
    std::vector<DrawItem> drawn;
    // Whether the surface shows what the drawn list says. A new surface or Invalidate clears it,
    // which forces the next Render to draw.
    bool valid = false;
    std::uint64_t frames = 0;

    // By texture instance id; a changed version replaces the entry's texture in place.
    std::unordered_map<std::int64_t, CachedTexture> textures;
    // By the string Key builds. The images are white, so the colour is no part of the key and one
    // image serves a word in several colours.
    std::unordered_map<std::string, CachedTexture> texts;
    // Font bytes by font id (0: the default font), kept while the renderer lives: SDL_ttf
    // reads from them as long as a face is open.
    std::map<std::int64_t, std::string> fontData;
    // Faces by font id, pixel size and style; those of font assets go when a drawing did not
    // use them (a bundle's font may never come back), the default and fallback ones stay.
    struct OpenFace {
        TTF_Font* font = nullptr;
        bool used = false;
    };
    // The key is font id, pixel size and SDL_ttf style bits, as one open face has a single size
    // and style. A map keeps its nodes in place, so a reference to an entry stays good while
    // others are added.
    std::map<std::tuple<std::int64_t, int, int>, OpenFace> faces;
    // Text widths in pixels under the same keys as the text images. They are plain numbers, so
    // they can outlast the faces they were measured with.
    std::unordered_map<std::string, int> widths;

    // Textures go before their renderer and the renderer before its surface. Faces have to close
    // before TTF_Quit, and the font bytes they read from are members, which are destroyed after
    // this body has run.
    ~Impl() {
        DropTextures(true);
        for (auto& [key, face] : faces)
            TTF_CloseFont(face.font);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (ttfStarted) TTF_Quit();
    }

    // Frees what the last drawing did not use (or everything).
    template <class Cache>
    static void Prune(Cache& cache, bool all) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (all || !it->second.used) {
                SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                // Clearing the mark starts the count for the next drawing. An entry thus survives
                // exactly as long as each drawing in turn asks for it.
                it->second.used = false;
                ++it;
            }
        }
    }
    void DropTextures(bool all) {
        Prune(textures, all);
        Prune(texts, all);
        // A full drop happens when the renderer is replaced or destroyed. Faces do not depend on
        // the renderer, so they stay open across a change of size and the destructor closes them
        // itself.
        if (all) return;
        for (auto it = faces.begin(); it != faces.end();) {
            // Ids above 0 are font assets; 0 and the negative ids are the default and fallback
            // fonts, whose faces are kept.
            if (std::get<0>(it->first) > 0 && !it->second.used) {
                TTF_CloseFont(it->second.font);
                it = faces.erase(it);
            } else {
                it->second.used = false;
                ++it;
            }
        }
        // Has to follow the loop over the faces, since bytes may go only when no face reads from
        // them. If a font is open at sizes 14 and 20 and just the 20 went unused, its bytes stay
        // for the 14.
        for (auto it = fontData.begin(); it != fontData.end();) {
            const std::int64_t id = it->first;
            const bool open = std::any_of(faces.begin(), faces.end(), [id](const auto& face) {
                return std::get<0>(face.first) == id;
            });
            it = id > 0 && !open ? fontData.erase(it) : std::next(it);
        }
    }

    // Gives a surface and renderer of exactly this size, and keeps the present ones when they
    // already fit. Otherwise the cached textures are lost with the old renderer and are made again
    // as the items are drawn.
    void EnsureSurface(int width, int height) {
        if (surface && surface->w == width && surface->h == height) return;
        DropTextures(true);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        // Cleared before the new surface is made: if that fails and throws, the destructor must
        // not destroy the old renderer a second time. The surface pointer is overwritten by the
        // call itself.
        renderer = nullptr;
        // On a little-endian machine this format lays the bytes out as red, green, blue, alpha,
        // which is the order the PNG writer expects from pixels().
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!surface)
            SdlFailed("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                      " surface");
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) SdlFailed("cannot make the software renderer");
        // The new surface is blank, so an unchanged list must not skip the next drawing.
        valid = false;
    }

    // ---- textures ----------------------------------------------------------------------------

    SDL_Texture* TextureOf(const DrawItem& item, int& height) {
        // Returns the SDL copy of the item's texture, uploading it when it is new or its version
        // has changed. The item's texture pointer is followed without a check, so picture items
        // must carry one. The height goes back to the caller, who needs it to turn the source
        // rectangle over.
        CachedTexture& cached = textures[item.textureId];
        if (cached.texture && cached.version != item.textureVersion) {
            SDL_DestroyTexture(cached.texture);
            cached.texture = nullptr;
        }
        if (!cached.texture) {
            Texture2D& texture = *item.texture;
            const int w = texture.width(), h = texture.height();
            const std::vector<std::uint8_t>& data = texture.GetRawTextureData();
            cached.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                               SDL_TEXTUREACCESS_STATIC, w, h);
            if (!cached.texture) SdlFailed("cannot make a texture for '" + texture.name() + "'");
            // Textures keep the bottom row first; SDL wants the top row first.
            const std::size_t row = static_cast<std::size_t>(w) * 4;
            // The copy below reads height rows of width times 4 bytes, so the raw data has to hold
            // that many. Row 0, the bottom one, lands in row h - 1.
            std::vector<std::uint8_t> flipped(data.size());
            for (int y = 0; y < h; ++y) {
                std::copy_n(
                    data.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                    row,
                    flipped.begin() +
                        static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(h - 1 - y)));
            }
            SDL_UpdateTexture(cached.texture, nullptr, flipped.data(), static_cast<int>(row));
            SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
            // Pictures are mostly drawn at another size than their own, and linear filtering
            // smooths the scaling.
            SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
            cached.version = item.textureVersion;
            cached.width = w;
            cached.height = h;
        }
        // Marked on a cache hit as well; without it the texture would be freed after this drawing
        // and uploaded again for the next.
        cached.used = true;
        height = cached.height;
        return cached.texture;
    }

    // Under a gradient the tint goes into the vertices' colours instead (the texture's own
    // modulation stays white), so that it multiplies the gradient.
    void Tint(SDL_Texture* texture, const Color& color) {
        const SDL_Color c = ToSdl(gradient ? Color::White() : color);
        // Kept for Copy and DrawRadial, which colour their vertices from it under a gradient. Tint
        // must therefore run before either of them.
        gradientBase = color;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
    }

    // ---- gradients ----------------------------------------------------------------------------

    // The item being drawn when it has a gradient, and the colour it multiplies.
    const DrawItem* gradient = nullptr;
    // Set by Tint; the solid, quad and upright text paths pass their base colour along instead.
    Color gradientBase;

    // Share of the way along the gradient's axis of a screen point: 0 at the top (left) edge.
    float GradientShare(Vector2 p) const {
        // Projects the point on the axis that starts at the top-left corner. With the top edge at
        // y 100 and the bottom at 300, a point at y 150 gives 50 * 200 / 40000 = 0.25. The corners
        // are the whole item's, so a letter or a sprite patch takes its share of the one gradient
        // and does not start its own.
        const auto& c = gradient->corners;
        const Vector2 from = c[1];
        const Vector2 axis = gradient->gradientHorizontal ? c[2] - c[1] : c[0] - c[1];
        const float length2 = glm::dot(axis, axis);
        // An item without extent along the axis would divide by zero, so its points take the first
        // end of the gradient.
        return length2 > 0 ? glm::dot(p - from, axis) / length2 : 0.0f;
    }
    SDL_Color GradientColor(Vector2 p, const Color& base) const {
        const Color g = GradientEffect::Evaluate(gradient->gradient, GradientShare(p));
        // Override drops the base's red, green and blue but keeps its alpha, so a faded canvas
        // group still fades the item.
        if (gradient->gradientOverride) return ToSdl(Color{g.r, g.g, g.b, base.a * g.a});
        return ToSdl(Color{base.r * g.r, base.g * g.g, base.b * g.b, base.a * g.a});
    }

    // A quad (corners bottom-left, top-left, top-right, bottom-right, uvs alike) cut into bands
    // at the gradient's stops along whichever pair of its edges runs along the gradient's axis,
    // its vertices coloured by where they lie.
    void GradientQuad(SDL_Texture* texture, const std::array<Vector2, 4>& corner,
                      const std::array<SDL_FPoint, 4>& uv, const Color& base) {
        // Side A runs from corner a0 to a1, side B from b0 to b1, both along the axis.
        const float alongTop = std::abs(GradientShare(corner[2]) - GradientShare(corner[1]));
        const float alongSide = std::abs(GradientShare(corner[0]) - GradientShare(corner[1]));
        // The edges along which the share changes more are the ones to cut. For an upright item
        // with a vertical gradient the side changes by 1 and the top by 0, so the cuts lie on the
        // left and right edges.
        const bool bySide = alongSide >= alongTop;
        const std::size_t a0 = 1, a1 = bySide ? 0 : 2, b0 = bySide ? 2 : 0, b1 = 3;
        // The quad may cover a part of the gradient only, as a single letter does, so its own
        // shares at both ends are needed to place the stops on it.
        const float t0 = GradientShare(corner[a0]), t1 = GradientShare(corner[a1]);
        std::vector<float> cuts{0, 1};
        const std::size_t n = gradient->gradient.size();
        // Between two colours the blend is linear and the corner vertices are enough. A middle
        // colour needs vertices of its own, or interpolation would pass it by. The check on the
        // shares keeps the division below from a zero span.
        if (n > 2 && std::abs(t1 - t0) > 1e-6f) {
            for (std::size_t k = 1; k + 1 < n; ++k) {
                const float stop = static_cast<float>(k) / static_cast<float>(n - 1);
                // Turns a stop of the whole gradient into a fraction of this quad's edge. With
                // three colours the middle stop is 0.5; a quad covering shares 0.4 to 0.6 is cut
                // at (0.5 - 0.4) / 0.2 = 0.5. Stops outside the quad make no cut.
                const float at = (stop - t0) / (t1 - t0);
                if (at > 0 && at < 1) cuts.push_back(at);
            }
            // The middle stops were added after the two ends, and the bands below need them in
            // order along the edge.
            std::sort(cuts.begin(), cuts.end());
        }
        const auto lerp = [](Vector2 a, Vector2 b, float f) { return a + (b - a) * f; };
        const auto lerpUv = [](SDL_FPoint a, SDL_FPoint b, float f) {
            return SDL_FPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        };
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        for (const float f : cuts) {
            const Vector2 pa = lerp(corner[a0], corner[a1], f);
            const Vector2 pb = lerp(corner[b0], corner[b1], f);
            vertices.push_back({{pa.x, pa.y}, GradientColor(pa, base), lerpUv(uv[a0], uv[a1], f)});
            vertices.push_back({{pb.x, pb.y}, GradientColor(pb, base), lerpUv(uv[b0], uv[b1], f)});
        }
        // Each cut gave two vertices, one on either side, so a band is the vertices i to i + 3 and
        // two triangles that share the diagonal from i to i + 3. Three cuts make 6 vertices and 2
        // bands.
        for (int i = 0; i + 3 < static_cast<int>(vertices.size()); i += 2)
            indices.insert(indices.end(), {i, i + 1, i + 3, i, i + 3, i + 2});
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }

    // An axis-aligned rectangle of the screen (snapped as Copy snaps) through GradientQuad;
    // `source` in texture pixels (top-left origin), none for a plain fill.
    void GradientRect(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& target,
                      const Color& base) {
        // The full range serves a fill without a texture and a texture drawn whole.
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (texture && source) {
            int tw = 1, th = 1;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            u0 = static_cast<float>(source->x) / static_cast<float>(tw);
            u1 = static_cast<float>(source->x + source->w) / static_cast<float>(tw);
            v0 = static_cast<float>(source->y) / static_cast<float>(th);
            v1 = static_cast<float>(source->y + source->h) / static_cast<float>(th);
        }
        const auto x0 = static_cast<float>(target.x), y0 = static_cast<float>(target.y);
        const auto x1 = static_cast<float>(target.x + target.w);
        const auto y1 = static_cast<float>(target.y + target.h);
        // The corners go in the order the draw items use, bottom-left first. Screen y runs down,
        // so y1 is the bottom edge and pairs with v1.
        GradientQuad(
            texture, {Vector2{x0, y1}, Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x1, y1}},
            {SDL_FPoint{u0, v1}, SDL_FPoint{u0, v0}, SDL_FPoint{u1, v0}, SDL_FPoint{u1, v1}}, base);
    }

    // Edges snap to whole pixels, so that pieces drawn side by side (the patches of a sliced
    // sprite, tiles) meet without a gap or an overlap.
    void Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& target) {
        // Edges are rounded, not sizes: a patch from 10.4 with width 5.3 ends at 15.7 and so at
        // 16, and its neighbour starting at 15.7 begins at 16 too.
        const int x0 = static_cast<int>(std::lround(target.x));
        const int y0 = static_cast<int>(std::lround(target.y));
        const int x1 = static_cast<int>(std::lround(target.x + target.w));
        const int y1 = static_cast<int>(std::lround(target.y + target.h));
        // Empty parts are normal here: a sliced sprite without a left border asks for a patch 0
        // wide, and a narrow patch may round to nothing.
        if (source.w <= 0 || source.h <= 0 || x1 <= x0 || y1 <= y0) return;
        const SDL_Rect snapped{x0, y0, x1 - x0, y1 - y0};
        if (gradient) {
            GradientRect(texture, &source, snapped, gradientBase);
            return;
        }
        // The colour comes from the texture's modulation, which Tint has set beforehand.
        SDL_RenderCopy(renderer, texture, &source, &snapped);
    }

    // ---- solid colour and images ---------------------------------------------------------------

    void DrawSolid(const DrawItem& item) {
        const SDL_Color c = ToSdl(item.color);
        if (!item.IsAxisAligned()) {
            // No texture is bound, so the unit source and size serve only to give valid
            // coordinates without dividing by zero.
            DrawQuad(item, nullptr, {0, 0, 1, 1}, 1, 1);
            return;
        }
        // An opaque colour replaces what lies beneath, so blending would give the same pixels with
        // more work.
        SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        const Rect bounds = item.Bounds();
        const int x0 = static_cast<int>(std::lround(bounds.x));
        const int y0 = static_cast<int>(std::lround(bounds.y));
        const SDL_Rect box{x0, y0, static_cast<int>(std::lround(bounds.xMax())) - x0,
                           static_cast<int>(std::lround(bounds.yMax())) - y0};
        if (gradient) {
            GradientRect(nullptr, nullptr, box, item.color);
            return;
        }
        SDL_RenderFillRect(renderer, &box);
    }

    // A quad of any orientation through the triangle path; `source` in texture pixels (top-left
    // origin) of a texture `tw` × `th`.
    void DrawQuad(const DrawItem& item, SDL_Texture* texture, const SDL_Rect& source, int tw,
                  int th) {
        const SDL_Color c = ToSdl(item.color);
        const float u0 = static_cast<float>(source.x) / static_cast<float>(tw);
        const float u1 = static_cast<float>(source.x + source.w) / static_cast<float>(tw);
        const float v0 = static_cast<float>(source.y) / static_cast<float>(th);
        const float v1 = static_cast<float>(source.y + source.h) / static_cast<float>(th);
        const SDL_FPoint uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        if (gradient) {
            GradientQuad(texture, item.corners, {uv[0], uv[1], uv[2], uv[3]}, item.color);
            return;
        }
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) {
            vertices[i] = {{item.corners[static_cast<std::size_t>(i)].x,
                            item.corners[static_cast<std::size_t>(i)].y},
                           c,
                           uv[i]};
        }
        // Two triangles over the corners 0 to 3, sharing the diagonal from bottom-left to
        // top-right.
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6);
    }

    // Chooses the way a picture is drawn. A turned one goes as a single quad over its corners;
    // slicing, tiling and filling work on an upright box. Plain textures ignore the sprite
    // settings and stretch over the box.
    void DrawTextured(const DrawItem& item) {
        int th = 0;
        SDL_Texture* texture = TextureOf(item, th);
        const int tw = item.texture->width();
        Tint(texture, item.color);
        const SDL_Rect source = SourceRect(item.source, th);
        if (!item.IsAxisAligned()) {
            DrawQuad(item, texture, source, tw, th);
            return;
        }
        Rect box = item.Bounds();
        if (item.kind == DrawItem::Kind::Texture) {
            Copy(texture, source, ToSdl(box));
            return;
        }
        switch (item.type) {
            case Image::Type::Sliced:
                DrawSliced(item, texture, source, box);
                break;
            case Image::Type::Tiled:
                DrawTiled(item, texture, source, box);
                break;
            case Image::Type::Filled:
                DrawFilled(item, texture, source, box, tw, th);
                break;
            case Image::Type::Simple:
            default:
                if (item.preserveAspect && source.w > 0 && source.h > 0) {
                    const float aspect =
                        static_cast<float>(source.w) / static_cast<float>(source.h);
                    // The box is cut down on the side that is too long and the picture centred
                    // there. A square picture in a box of 200 by 100 has aspect 1 against 2, so it
                    // becomes 100 wide and moves 50 to the right.
                    if (box.width / box.height > aspect) {
                        const float w = box.height * aspect;
                        box = {box.x + (box.width - w) / 2, box.y, w, box.height};
                    } else {
                        const float h = box.width / aspect;
                        box = {box.x, box.y + (box.height - h) / 2, box.width, h};
                    }
                }
                Copy(texture, source, ToSdl(box));
                break;
        }
    }

    // Nine patches: the corners keep their size, the edges stretch along, the middle both ways.
    void DrawSliced(const DrawItem& item, SDL_Texture* texture, const SDL_Rect& s,
                    const Rect& box) {
        // The border is kept in whole texture pixels for the source cuts and scaled for the
        // screen. Its y is the bottom and its w the top, while the source rectangle already runs
        // from the top down.
        const int l = static_cast<int>(item.border.x), b = static_cast<int>(item.border.y);
        const int r = static_cast<int>(item.border.z), t = static_cast<int>(item.border.w);
        float left = static_cast<float>(l) * item.pixelScale;
        float right = static_cast<float>(r) * item.pixelScale;
        float top = static_cast<float>(t) * item.pixelScale;
        float bottom = static_cast<float>(b) * item.pixelScale;
        // Borders wider than the element shrink together, as a small button's corners do.
        if (left + right > box.width && left + right > 0) {
            // Both sides shrink by one factor, so they keep their proportion: borders of 30 and 10
            // in a box 20 wide become 15 and 5, and the middle is empty.
            const float f = box.width / (left + right);
            left *= f;
            right *= f;
        }
        if (top + bottom > box.height && top + bottom > 0) {
            const float f = box.height / (top + bottom);
            top *= f;
            bottom *= f;
        }
        // Four cuts each way bound three columns and three rows, in the source and on the screen
        // alike. Patch n lies between cuts n and n + 1, so the stretching follows from the two
        // sets of cuts differing.
        const int sx[4] = {s.x, s.x + l, s.x + s.w - r, s.x + s.w};
        const int sy[4] = {s.y, s.y + t, s.y + s.h - b, s.y + s.h};
        const float dx[4] = {box.x, box.x + left, box.xMax() - right, box.xMax()};
        const float dy[4] = {box.y, box.y + top, box.yMax() - bottom, box.yMax()};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (row == 1 && column == 1 && !item.fillCenter) continue;
                Copy(texture,
                     {sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]},
                     {dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row]});
            }
        }
    }

    // The sprite at its own size, repeated from the bottom-left corner; the last row and
    // column are cut.
    void DrawTiled(const DrawItem& item, SDL_Texture* texture, const SDL_Rect& s, const Rect& box) {
        const float tileW = static_cast<float>(s.w) * item.pixelScale;
        const float tileH = static_cast<float>(s.h) * item.pixelScale;
        // The tile size is the step of both loops. At 0 they would never end, and below a pixel
        // they would draw a huge number of invisible tiles.
        if (tileW < 1 || tileH < 1) return;
        for (float y = box.yMax(); y > box.y; y -= tileH) {
            const float h = std::min(tileH, y - box.y);
            // A cut tile takes the same share of the source, so the picture is cropped and not
            // squeezed. With tiles 32 high in a box of 80, the top row has 16 left and takes 16
            // source rows.
            const int sh = static_cast<int>(std::lround(static_cast<float>(s.h) * h / tileH));
            for (float x = box.x; x < box.xMax(); x += tileW) {
                const float w = std::min(tileW, box.xMax() - x);
                const int sw = static_cast<int>(std::lround(static_cast<float>(s.w) * w / tileW));
                // The source rows are counted from the picture's bottom, since a cut tile keeps
                // its lower part: tiling starts at the bottom and the cut is at the top.
                Copy(texture, {s.x, s.y + s.h - sh, sw, sh}, {x, y - h, w, h});
            }
        }
    }

    // Straight fills crop the source and the box by the same share, so the picture is uncovered
    // and not stretched. Other methods go to DrawRadial.
    void DrawFilled(const DrawItem& item, SDL_Texture* texture, const SDL_Rect& s, Rect box, int tw,
                    int th) {
        const float a = item.fillAmount;
        if (item.fillMethod == Image::FillMethod::Horizontal ||
            item.fillMethod == Image::FillMethod::Vertical) {
            SDL_Rect part = s;
            if (item.fillMethod == Image::FillMethod::Horizontal) {
                const int sw = static_cast<int>(std::lround(static_cast<float>(s.w) * a));
                if (item.fillOrigin == 1) {
                    part.x = s.x + s.w - sw;
                    // Uses the full width, so it must come before the width is scaled. Filled from
                    // the right to 0.25, a box 200 wide moves by 150 and keeps 50, showing the
                    // last quarter of the source.
                    box.x += box.width * (1 - a);
                }
                part.w = sw;
                box.width *= a;
            } else {
                const int sh = static_cast<int>(std::lround(static_cast<float>(s.h) * a));
                // Screen y runs down, so growing from the bottom moves the upper edge, while
                // growing from the top leaves it in place.
                if (item.fillOrigin == 0) {  // from the bottom
                    part.y = s.y + s.h - sh;
                    box.y += box.height * (1 - a);
                }
                part.h = sh;
                box.height *= a;
            }
            Copy(texture, part, ToSdl(box));
            return;
        }
        DrawRadial(item, texture, s, box, tw, th);
    }

    // A pie swept about a pivot through `fillAmount` of its full turn: the centre for Radial360
    // (a whole turn from the origin's side), the middle of the origin's edge for Radial180 (half
    // a turn), the origin's corner for Radial90 (a quarter).
    void DrawRadial(const DrawItem& item, SDL_Texture* texture, const SDL_Rect& s, const Rect& box,
                    int tw, int th) {
        // The tables below have four entries, so an origin outside 0 to 3 is brought to the
        // nearest one.
        const int origin = std::clamp(item.fillOrigin, 0, 3);
        const float o = static_cast<float>(origin);
        // Angles in the box's own frame, y up; the pivot as a fraction of the box.
        float turn = 2 * kPi, start = 0, px = 0.5f, py = 0.5f;
        if (item.fillMethod == Image::FillMethod::Radial360) {
            static constexpr float kStart[4] = {-kPi / 2, 0, kPi / 2,
                                                kPi};  // bottom right top left
            start = kStart[origin];
        } else if (item.fillMethod == Image::FillMethod::Radial180) {
            static constexpr float kPivot[4][2] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            turn = kPi;
            // For origin 0 the pivot is the middle of the bottom edge and the sweep goes from pi,
            // pointing left, over the top to 0, pointing right. Each next origin turns this start
            // back by a quarter.
            start = kPi - o * kPi / 2;  // bottom left top right
            px = kPivot[origin][0];
            py = kPivot[origin][1];
        } else {
            static constexpr float kPivot[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            turn = kPi / 2;
            // From the bottom-left corner the pie starts pointing up and falls to the right, from
            // pi / 2 to 0. The next corners in clockwise order start a quarter turn lower each.
            start = kPi / 2 - o * kPi / 2;  // bottom-left, top-left, top-right, bottom-right
            px = kPivot[origin][0];
            py = kPivot[origin][1];
        }
        // Clockwise runs down the angles; the other way starts from the far end of the pie
        // (a whole turn has no far end).
        float sweep = -turn * item.fillAmount;
        if (!item.fillClockwise) {
            // A half turn from origin 0 runs clockwise from pi to 0, so the other way it begins at
            // 0 and rises to pi; the two pies cover the same area when full.
            if (turn < 2 * kPi) start -= turn;
            sweep = -sweep;
        }
        // About one step for each degree, as 57.3 is the number of degrees in a radian, so the
        // chords follow the outline of the box closely. At least one step keeps the division by
        // the steps valid when nothing is filled.
        const int steps = std::max(1, static_cast<int>(std::ceil(item.fillAmount * turn * 57.3f)));
        const float cx = box.x + box.width * px, cy = box.yMax() - box.height * py;
        const SDL_Color c = ToSdl(item.color);
        // The texture coordinates follow from the place in the box, so the picture stays put while
        // the pie uncovers it. The box must have a width and a height, since both divide here.
        auto vertex = [&](float x, float y) {
            const float u =
                (static_cast<float>(s.x) + (x - box.x) / box.width * static_cast<float>(s.w)) /
                static_cast<float>(tw);
            const float v =
                (static_cast<float>(s.y) + (y - box.y) / box.height * static_cast<float>(s.h)) /
                static_cast<float>(th);
            // SDL refuses coordinates a rounding error puts outside the texture.
            return SDL_Vertex{{x, y},
                              gradient ? GradientColor({x, y}, gradientBase) : c,
                              {Mathf::Clamp01(u), Mathf::Clamp01(v)}};
        };
        // How far from the pivot a ray runs before it leaves the box (screen y runs down).
        auto reach = [&](float dx, float dy) {
            // Takes the nearest of the box sides the ray is heading for. A direction almost
            // parallel to a side never meets it, and the small thresholds leave such sides out of
            // the division. From the centre of a box 100 wide and 40 high, a ray straight up runs
            // 20.
            float t = 1e9f;
            if (dx > 1e-6f) t = std::min(t, (box.xMax() - cx) / dx);
            if (dx < -1e-6f) t = std::min(t, (box.x - cx) / dx);
            if (dy > 1e-6f) t = std::min(t, (cy - box.y) / dy);
            if (dy < -1e-6f) t = std::min(t, (cy - box.yMax()) / dy);
            return std::max(0.0f, t);
        };
        // The pivot is vertex 0 and is shared by the triangles; the vertices after it lie on the
        // box's outline, in the order of the sweep.
        std::vector<SDL_Vertex> fan{vertex(cx, cy)};
        for (int i = 0; i <= steps; ++i) {
            const float angle = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
            const float dx = std::cos(angle), dy = std::sin(angle);
            const float t = reach(dx, dy);
            // The angles take y upwards and the screen takes it downwards, hence the minus.
            fan.push_back(vertex(cx + dx * t, cy - dy * t));
        }
        std::vector<int> indices;
        for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) {
            indices.insert(indices.end(), {0, i, i + 1});
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, texture, fan.data(), static_cast<int>(fan.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }

    // ---- text ------------------------------------------------------------------------------

    // Font ids: a font asset's instance id, 0 the default font, -k the k-th fallback font.
    static std::int64_t FaceId(const DrawItem& item, const TextRun& run) {
        // A fallback face wins over the item's font. The sign keeps the kinds of font apart in the
        // caches: -2 is the second fallback font.
        if (run.face > 0) return -run.face;
        return item.font ? item.fontId : 0;
    }

    // Returns the open face for a run, opening it on first use and marking it used. The pointer
    // stays good during the drawing, because faces are closed after the items are drawn.
    TTF_Font* Face(const DrawItem& item, const TextRun& run) {
        const int size = PixelSize(run.size);
        const int style = (run.bold ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0);
        const std::int64_t id = FaceId(item, run);
        OpenFace& open = faces[{id, size, style}];
        open.used = true;
        if (open.font) return open.font;
        // The bytes are copied once per font and shared by its faces at other sizes and styles.
        // SDL reads straight from this copy and does not take its own, so an entry must not be
        // changed or dropped while a face is open.
        auto data = fontData.find(id);
        if (data == fontData.end()) {
            const std::string& bytes = id < 0 ? fallbacks[static_cast<std::size_t>(-id - 1)]->data()
                                       : id == 0 ? defaultFont->data()
                                                 : item.font->data();
            data = fontData.emplace(id, bytes).first;
        }
        SDL_RWops* bytes =
            SDL_RWFromConstMem(data->second.data(), static_cast<int>(data->second.size()));
        // The 1 hands the stream to SDL_ttf, which frees it with the face, and also when opening
        // fails.
        TTF_Font* face = TTF_OpenFontRW(bytes, 1, size);
        if (!face && id != 0) {
            // A font FreeType cannot read is drawn in the default font.
            faces.erase({id, size, style});
            DrawItem plain = item;
            plain.font = nullptr;
            TextRun first = run;
            first.face = 0;
            return Face(plain, first);
        }
        if (!face) SdlFailed("cannot open the font at size " + std::to_string(size));
        TTF_SetFontStyle(face, style);
        open.font = face;
        return face;
    }

    // The text comes last, so a slash inside it cannot be mistaken for a separator. Bold text "Hi"
    // at size 14 in the default font has the key 0/14/b/Hi.
    std::string Key(const DrawItem& item, const TextRun& run, std::string_view text) const {
        return std::to_string(FaceId(item, run)) + '/' + std::to_string(PixelSize(run.size)) + '/' +
               (run.bold ? "b" : "") + (run.italic ? "i" : "") + '/' + std::string(text);
    }

    float Measure(const DrawItem& item, const TextRun& run, std::string_view text) {
        if (text.empty()) return 0;
        const std::string key = Key(item, run, text);
        if (auto found = widths.find(key); found != widths.end()) {
            return static_cast<float>(found->second);
        }
        int w = 0, h = 0;
        // The view may point into the middle of a longer text, and SDL_ttf needs a string that
        // ends with a zero, hence the copy.
        TTF_SizeUTF8(Face(item, run), std::string(text).c_str(), &w, &h);
        // Changing texts, such as counters, would let the table grow without end. Emptying it
        // costs no more than measuring again, and no one holds a reference into it.
        if (widths.size() > 4096) widths.clear();
        widths.emplace(key, w);
        return static_cast<float>(w);
    }

    // Breaks the runs into lines, greedily: a word goes on the current line if it fits and
    // otherwise opens the next. With width 50, words of 30 and a space of 5, the second word would
    // reach 65 and moves down. There is at least one line in the result, even for an empty text.
    std::vector<Line> LayOut(const DrawItem& item, float width) {
        const bool wrap = item.horizontalOverflow == Text::HorizontalOverflow::Wrap && width > 0;
        std::vector<Line> lines(1);
        bool afterWrap = false;
        auto append = [&](std::size_t run, std::string_view text, float w) {
            Line& line = lines.back();
            // Text of the same run is joined into one piece, so a line is drawn in few images and
            // the letters are kerned across the spaces.
            if (!line.pieces.empty() && line.pieces.back().run == run) {
                line.pieces.back().text += text;
            } else {
                line.pieces.push_back({run, std::string(text), 0, 0});
            }
            line.width += w;
        };
        auto breakLine = [&] {
            Line& line = lines.back();
            // The spaces before a break have no width.
            while (!line.pieces.empty()) {
                std::string& text = line.pieces.back().text;
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                if (!text.empty()) break;
                line.pieces.pop_back();
            }
            lines.emplace_back();
            afterWrap = true;
        };
        for (std::size_t r = 0; r < item.runs.size(); ++r) {
            const TextRun& run = item.runs[r];
            std::string_view rest = run.text;
            while (!rest.empty()) {
                if (rest.front() == '\n') {
                    // A newline always opens a line, so two in a row leave an empty one between
                    // them, which takes its height from the base size.
                    lines.emplace_back();
                    afterWrap = false;
                    rest.remove_prefix(1);
                    continue;
                }
                if (rest.front() == ' ') {
                    if (!afterWrap) append(r, " ", Measure(item, run, " "));
                    rest.remove_prefix(1);
                    continue;
                }
                const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
                const std::string_view word = rest.substr(0, end);
                rest.remove_prefix(end);
                const float w = Measure(item, run, word);
                // A word on an empty line stays there however wide it is, since a further break
                // would only add an empty line.
                if (wrap && lines.back().width + w > width && !lines.back().pieces.empty()) {
                    breakLine();
                }
                afterWrap = false;
                if (!wrap || w <= width) {
                    append(r, word, w);
                    continue;
                }
                // A word wider than the rectangle breaks between characters.
                for (std::size_t at = 0; at < word.size();) {
                    const std::size_t n = strings::NextCodePoint(word, at).length;
                    const std::string_view character = word.substr(at, n);
                    const float cw = Measure(item, run, character);
                    // A character wider than the whole rectangle still gets a line to itself,
                    // because a line without pieces is not broken. The loop moves on by the length
                    // of each code point, so that must be at least 1.
                    if (lines.back().width + cw > width && !lines.back().pieces.empty()) {
                        breakLine();
                        afterWrap = false;
                    }
                    append(r, character, cw);
                    at += n;
                }
            }
        }
        for (Line& line : lines)
            Measure(item, line);
        return lines;
    }

    // Sets a line's final metrics from its joined pieces, replacing the running width LayOut used
    // for wrapping.
    void Measure(const DrawItem& item, Line& line) {
        line.width = 0;
        TTF_Font* base = Face(item, {"", false, false, {}, item.baseSize});
        line.ascent = static_cast<float>(TTF_FontAscent(base));
        line.ink = static_cast<float>(TTF_FontHeight(base));
        line.height = static_cast<float>(TTF_FontLineSkip(base));
        // The base font's metrics are for empty lines. A line with text starts from zero, so a
        // line of small runs may be lower than the base size would make it.
        if (!line.pieces.empty()) {
            line.ascent = line.ink = line.height = 0;
        }
        for (Piece& piece : line.pieces) {
            const TextRun& run = item.runs[piece.run];
            TTF_Font* face = Face(item, run);
            piece.x = line.width;
            piece.width = Measure(item, run, piece.text);
            line.width += piece.width;
            line.ascent = std::max(line.ascent, static_cast<float>(TTF_FontAscent(face)));
            line.ink = std::max(line.ink, static_cast<float>(TTF_FontHeight(face)));
            line.height = std::max(line.height, static_cast<float>(TTF_FontLineSkip(face)));
        }
        // The spacing changes the distance to the next line but not the ink, so a block's last
        // line takes up the same room at any spacing.
        line.height *= item.lineSpacing;
    }

    // Returns the white image of a piece of text and its size, made once per key. Null means it
    // could not be made, and the caller leaves that piece out.
    SDL_Texture* TextTexture(const DrawItem& item, const TextRun& run, const std::string& text,
                             int& w, int& h) {
        CachedTexture& cached = texts[Key(item, run, text)];
        if (!cached.texture) {
            SDL_Surface* image = TTF_RenderUTF8_Blended(Face(item, run), text.c_str(),
                                                        SDL_Color{255, 255, 255, 255});
            if (!image) return nullptr;
            cached.texture = SDL_CreateTextureFromSurface(renderer, image);
            cached.width = image->w;
            cached.height = image->h;
            SDL_FreeSurface(image);
            if (!cached.texture) return nullptr;
            SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        }
        cached.used = true;
        w = cached.width;
        h = cached.height;
        return cached.texture;
    }

    // The runs cut where a character is missing from the label's font and a fallback font
    // has it; such stretches take that fallback font.
    std::vector<TextRun> WithFallbacks(const DrawItem& item) {
        if (fallbacks.empty()) return item.runs;
        std::vector<TextRun> runs;
        for (const TextRun& run : item.runs) {
            TTF_Font* primary = Face(item, run);
            std::size_t from = 0;
            // No character has been seen yet. The first one differs from -1 but has no text before
            // it, so it sets the face without cutting a run.
            int current = -1;
            for (std::size_t at = 0; at < run.text.size();) {
                const strings::CodePoint c = strings::NextCodePoint(run.text, at);
                int face = 0;
                // ASCII is taken to be in the label's font and skips the search. For other
                // characters the first fallback font that has it wins; when none has it, the face
                // stays 0 and the label's font draws its own sign for a missing character.
                if (c.value > 0x7F && !TTF_GlyphIsProvided32(primary, c.value)) {
                    for (std::size_t k = 0; k < fallbacks.size(); ++k) {
                        TextRun probe = run;
                        probe.face = static_cast<int>(k) + 1;
                        if (TTF_GlyphIsProvided32(Face(item, probe), c.value)) {
                            face = probe.face;
                            break;
                        }
                    }
                }
                // A change of face closes the stretch before this character. If the third of four
                // characters is missing and the first fallback has it, the run becomes two
                // characters with face 0, one with face 1 and one with face 0.
                if (face != current && at > from) {
                    runs.push_back(run);
                    runs.back().text = run.text.substr(from, at - from);
                    runs.back().face = current;
                    from = at;
                }
                current = face;
                at += c.length;
            }
            // The last stretch is never closed by a change, so it is added here. An empty run
            // passes through as well, with its face raised from -1 to 0.
            runs.push_back(run);
            runs.back().text = run.text.substr(from);
            runs.back().face = std::max(current, 0);
        }
        return runs;
    }

    void DrawText(const DrawItem& original) {
        // A copy, because the runs are replaced and the lines index into the new ones. The
        // gradient still points to the original item, whose corners are the same.
        DrawItem item = original;
        item.runs = WithFallbacks(original);
        // A turned rectangle lays its lines out in its own frame (origin at its top-left
        // corner, x along its top edge, y down its left edge); the glyphs turn with it.
        const bool turned = !item.IsAxisAligned();
        const Vector2 origin = item.corners[1];
        Vector2 across{1, 0}, down{0, 1};
        Rect box = item.Bounds();
        if (turned) {
            const Vector2 top = item.corners[2] - item.corners[1];
            const Vector2 side = item.corners[0] - item.corners[1];
            box = {0, 0, glm::length(top), glm::length(side)};
            // The two lengths divide below to make unit vectors, and a rectangle without area has
            // no direction to give.
            if (box.width <= 0 || box.height <= 0) return;
            across = top / box.width;
            down = side / box.height;
        }
        std::vector<Line> lines = LayOut(item, box.width);
        // Truncate keeps the lines that fit in the rectangle's height, whole.
        if (item.verticalOverflow == Text::VerticalOverflow::Truncate) {
            float used = 0;
            std::size_t keep = 0;
            for (; keep < lines.size(); ++keep) {
                // The test uses the line's ink, as the gap under the last line needs no room, and
                // allows a pixel for rounding. Lines with ink 18 and advance 20 in a height of 38
                // both fit: 18, then 20 + 18 = 38.
                if (used + lines[keep].ink > box.height + 1) break;
                used += lines[keep].height;
            }
            lines.resize(keep);
        }
        if (lines.empty()) return;
        // The block's height counts the advance of the lines before the last and the ink of the
        // last. Three lines of advance 20 and ink 18 make 58, which is what is centred or set at
        // the bottom.
        float block = lines.back().ink;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            block += lines[i].height;
        // The anchors are counted by rows of three, left to right and top to bottom, so the value
        // 5 is column 2 and row 1: right and middle. Reordering that enum would break this.
        const int column = static_cast<int>(item.alignment) % 3;
        const int row = static_cast<int>(item.alignment) / 3;
        float top = box.y + (row == 0   ? 0
                             : row == 1 ? (box.height - block) / 2
                                        : box.height - block);
        for (const Line& line : lines) {
            // A line wider than the box gives a negative offset when centred or set right, so it
            // sticks out on both sides or on the left.
            const float left = box.x + (column == 0   ? 0
                                        : column == 1 ? (box.width - line.width) / 2
                                                      : box.width - line.width);
            for (const Piece& piece : line.pieces) {
                // Off the surface, or too wide to be worth an image of its own (a run-away
                // line of content): nothing to see.
                const float x = left + piece.x;
                if (piece.width > kMaxTextPixels ||
                    (!turned && (x > static_cast<float>(surface->w) || x + piece.width < 0 ||
                                 top > static_cast<float>(surface->h) || top + line.height < 0))) {
                    continue;
                }
                const TextRun& run = item.runs[piece.run];
                int w = 0, h = 0;
                SDL_Texture* texture = TextTexture(item, run, piece.text, w, h);
                if (!texture) continue;
                Tint(texture, run.color);
                // Runs of different size share a baseline. In a line with ascent 20, a run with
                // ascent 12 starts 8 lower.
                const float ascent = static_cast<float>(TTF_FontAscent(Face(item, run)));
                if (turned) {
                    const float y = top + line.ascent - ascent;
                    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
                    // Turns a point of the label's own frame into a screen point: along the top
                    // edge by px and down the left edge by py, from the top-left corner.
                    const auto at = [&](float px, float py) {
                        return origin + across * px + down * py;
                    };
                    DrawItem glyphs;
                    glyphs.color = run.color;
                    glyphs.corners = {at(x, y + fh), at(x, y), at(x + fw, y), at(x + fw, y + fh)};
                    // The run's colour is carried by the quad's vertices here, so the texture's
                    // own modulation goes back to white.
                    Tint(texture, Color::White());
                    DrawQuad(glyphs, texture, {0, 0, w, h}, w, h);
                    continue;
                }
                // Whole pixels at the image's own size keep the letters sharp; a fraction would
                // have them resampled or shifted.
                const SDL_FRect target{std::round(left + piece.x),
                                       std::round(top + line.ascent - ascent),
                                       static_cast<float>(w), static_cast<float>(h)};
                if (gradient) {
                    const SDL_Rect whole{0, 0, w, h};
                    GradientRect(texture, &whole,
                                 {static_cast<int>(target.x), static_cast<int>(target.y), w, h},
                                 run.color);
                    continue;
                }
                SDL_RenderCopyF(renderer, texture, nullptr, &target);
            }
            top += line.height;
        }
    }

    void Draw(const DrawItem& item) {
        // Set for the time of this item alone, as the drawing steps below look at it to choose
        // between plain copies and coloured vertices. It is cleared again at the end, since the
        // item belongs to the caller's list.
        gradient = item.gradient.empty() ? nullptr : &item;
        if (item.clip) {
            // The clip's edges are rounded like those of the pictures, so content that fills a
            // mask exactly ends on the same pixel as the mask.
            const int x0 = static_cast<int>(std::lround(item.clip->x));
            const int y0 = static_cast<int>(std::lround(item.clip->y));
            const SDL_Rect clip{x0, y0, static_cast<int>(std::lround(item.clip->xMax())) - x0,
                                static_cast<int>(std::lround(item.clip->yMax())) - y0};
            SDL_RenderSetClipRect(renderer, &clip);
        } else {
            // The clip stays set in the renderer from one item to the next, so an item without one
            // has to lift it.
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        switch (item.kind) {
            case DrawItem::Kind::Solid:
                DrawSolid(item);
                break;
            case DrawItem::Kind::Sprite:
            case DrawItem::Kind::Texture:
                DrawTextured(item);
                break;
            case DrawItem::Kind::Text:
                DrawText(item);
                break;
        }
        gradient = nullptr;
    }
};

// Loads the fonts and starts SDL_ttf; the surface waits for the first Render, when the screen size
// is known. The default font is required, as it also stands in for fonts that cannot be opened.
Renderer::Renderer(RenderSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    try {
        impl_->defaultFont = Font::FromFile(impl_->settings.defaultFont);
    } catch (const Exception& e) {
        throw IOException(std::string("renderer: the default font cannot be used (") + e.what() +
                          "); install fonts-dejavu-core or name another font file");
    }
    for (const std::filesystem::path& file : impl_->settings.fallbackFonts) {
        try {
            // A file that fails leaves no gap, so the face numbers count the fonts that loaded,
            // not the entries in the settings.
            impl_->fallbacks.push_back(Font::FromFile(file));
        } catch (const Exception&) {
            // Optional by design: without it those characters show as boxes.
        }
    }
    if (TTF_Init() != 0) SdlFailed("cannot start SDL_ttf");
    // Set only after success, so the destructor calls TTF_Quit exactly when there is a start to
    // match it.
    impl_->ttfStarted = true;
}

// Defined here because the destructor of the owning pointer needs the complete Impl.
Renderer::~Renderer() = default;

// Returns true when a new frame was drawn and false when the surface already shows the current
// list. The size is at least 1 by 1, as a surface without pixels would be of no use.
bool Renderer::Render() {
    const int w = std::max(1, Screen::width());
    const int h = std::max(1, Screen::height());
    std::vector<DrawItem> items = CollectDrawList(h);
    Impl& d = *impl_;
    // The size is compared too, because the surface must be replaced even when the items happen to
    // be equal, as two empty lists are.
    if (d.valid && d.surface && d.surface->w == w && d.surface->h == h && items == d.drawn) {
        return false;
    }
    d.EnsureSurface(w, h);
    const SDL_Color background = ToSdl(d.settings.background);
    // Without blending the background replaces the last frame outright, including its alpha.
    SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(d.renderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(d.renderer);
    for (const DrawItem& item : items)
        d.Draw(item);
    // SDL gathers drawing commands and runs them later. They must be done before the pixels are
    // read from the surface and before the unused textures are freed below.
    SDL_RenderFlush(d.renderer);
    d.DropTextures(false);
    // Kept after the drawing has gone through, together with the valid mark, for the next call to
    // compare with.
    d.drawn = std::move(items);
    d.valid = true;
    ++d.frames;
    return true;
}

// The next Render draws even if the list is unchanged; until then the pixels stay as they are.
void Renderer::Invalidate() {
    impl_->valid = false;
}

// The size of what was drawn, not of the screen: 0 before the first drawing, and the old size
// after a screen change until Render runs again.
int Renderer::width() const {
    return impl_->surface ? impl_->surface->w : 0;
}

int Renderer::height() const {
    return impl_->surface ? impl_->surface->h : 0;
}

// A view into the surface, not a copy, with the top row first. A later drawing writes over it and
// a change of size frees it, so it has to be used or copied before the next Render. Empty before
// the first one.
std::span<const std::uint8_t> Renderer::pixels() const {
    const SDL_Surface* surface = impl_->surface;
    if (!surface) return {};
    return {static_cast<const std::uint8_t*>(surface->pixels),
            static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h)};
}

std::uint64_t Renderer::drawnFrames() const {
    return impl_->frames;
}

void Renderer::SavePng(const std::filesystem::path& file) const {
    if (!impl_->surface)
        throw IOException("renderer: nothing drawn yet for '" + file.string() + "'");
    WritePng(file, width(), height(), pixels());
}

void WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba) {
    // The encoder trusts the numbers it is given and would read past the end of a short buffer.
    // The product is taken in the wider type, so large sizes do not overflow an int.
    if (width < 1 || height < 1 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw IOException("cannot write '" + file.string() + "': no image of that size");
    }
    std::string png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and gets the
    // string through the context argument.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    // Four channels and a row step of width times 4, so the rows must follow each other without
    // padding.
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        throw IOException("cannot write '" + file.string() + "': PNG encoding failed");
    }
    // A bare file name has no parent and goes to the current directory. The image is encoded in
    // memory before the disk is touched, so a failed encoding leaves an existing file as it was.
    if (file.has_parent_path()) files::EnsureDirectory(file.parent_path());
    files::WriteFileAtomic(file, png);
}

}  // namespace engine
