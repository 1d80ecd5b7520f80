#pragma once

// The renderer: draws what the screen shows (see DrawList.h) into an offscreen surface through
// SDL's software renderer, so it needs no display and gives the same pixels on every machine
// with the same libraries. Text is drawn with SDL_ttf (FreeType) in the label's font, or in
// the default font file when the label names none.
//
// A frame is drawn only when its draw list differs from the last one drawn (or the screen
// changed size): an unchanged frame costs the walk over the scene and nothing else.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// DejaVu Sans where Debian's fonts-dejavu-core puts it.
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Droid Sans Fallback (Chinese, Japanese, Korean) where Debian's fonts-droid-fallback puts it.
inline constexpr const char* kFallbackFontFile =
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

struct RenderSettings {
    // The font of labels that name none.
    std::filesystem::path defaultFont = kDefaultFontFile;
    // Fonts for the characters a label's font lacks (Chinese ones in DejaVu Sans, say), tried
    // in order; files that are missing or unreadable are left out.
    std::vector<std::filesystem::path> fallbackFonts = {kFallbackFontFile};
    // What shows where no UI covers the screen.
    Color background = Color::Black();
};

class Renderer {
public:
    // Throws IOException naming the file when the default font cannot be read or is not a
    // font, and InvalidOperationException when SDL cannot make the surface.
    explicit Renderer(RenderSettings settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the engine's scenes at the screen's current size if anything visible changed
    // since the last drawing; returns whether it drew. Main thread, with an engine.
    bool Render();
    // The next Render draws whatever it finds.
    void Invalidate();

    int width() const;
    int height() const;
    // The last drawing: width × height RGBA pixels, 8 bits a channel, top row first.
    std::span<const std::uint8_t> pixels() const;
    // How many frames have been drawn (not skipped) so far.
    std::uint64_t drawnFrames() const;

    // Writes the last drawing as a PNG file; throws IOException naming the file.
    void SavePng(const std::filesystem::path& file) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA pixels (top row first) as a PNG file, through a temporary file renamed over
// it. Throws IOException naming the file.
void WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba);

}  // namespace engine
