/*
 * Checks a rendered screen against a stored PNG and reports the outcome as text, where an empty
 * string means a match. The stored picture is decoded to RGBA and its size compared; then one walk
 * over the pixels both counts the differing ones and paints the difference picture. Pictures of an
 * earlier run are removed before the comparison, and new ones are saved when it fails.
 */
#include "ScreenCompare.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "content/ContentBuilder.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// A pixel differs when a channel is off by more than this (font rasterisers of other
// releases shift edges by a few levels) ...
constexpr int kChannelTolerance = 24;
// ... and a picture differs when more than this share of its pixels do.
constexpr double kPixelShareTolerance = 0.002;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
};

// Gives nothing when the file is missing or cannot be decoded, so the caller treats both alike.
// The final 4 asks for RGBA whatever the file holds, which fixes the layout at four bytes a pixel.
std::optional<Picture> ReadPng(const fs::path& file) {
    int w = 0, h = 0, channels = 0;
    const std::string path = file.string();
    // stb keeps this setting between calls; the comparison needs the top row first.
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) return std::nullopt;
    Picture picture{w, h, std::vector<std::uint8_t>(data, data + std::size_t(w) * h * 4)};
    stbi_image_free(data);
    return picture;
}

}  // namespace

void BuildSampleContent(const fs::path& output) {
    brivok::content::BuildOptions options;
    options.source = fs::path(BRIVOK_SOURCE_DIR) / "content";
    options.output = output;
    // Takes the place of a version named in build.json.
    options.version = "1.0.0";
    brivok::content::BuildContent(options);
}

std::string CompareWithCommittedPicture(const engine::Renderer& renderer, const std::string& name) {
    const fs::path expectedFile = fs::path(BRIVOK_EXPECTED_SCREENS) / (name + ".png");
    const char* update = std::getenv("BRIVOK_UPDATE_SCREENSHOTS");
    // Only the exact value 1 rewrites the picture, which then counts as a match without being
    // compared.
    if (update && std::string(update) == "1") {
        renderer.SavePng(expectedFile);
        return {};
    }
    const fs::path actualFile = fs::path(BRIVOK_ACTUAL_SCREENS) / (name + ".png");
    const fs::path diffFile = fs::path(BRIVOK_ACTUAL_SCREENS) / (name + ".diff.png");
    fs::remove(actualFile);
    fs::remove(diffFile);
    const auto expected = ReadPng(expectedFile);
    if (!expected) {
        renderer.SavePng(actualFile);
        return "no committed picture " + expectedFile.string() + "; the screen is in " +
               actualFile.string() + " (scripts/update-screenshots commits it)";
    }
    const auto pixels = renderer.pixels();
    // The loop below indexes both pictures with one offset, so unequal sizes must end here.
    if (expected->width != renderer.width() || expected->height != renderer.height()) {
        renderer.SavePng(actualFile);
        return "the committed picture is " + std::to_string(expected->width) + "x" +
               std::to_string(expected->height) + ", the screen " +
               std::to_string(renderer.width()) + "x" + std::to_string(renderer.height()) +
               "; see " + actualFile.string();
    }
    std::vector<std::uint8_t> diff(pixels.size());
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // The worst of the four channels decides, alpha included: off by 24 passes, off by 25
        // differs.
        int off = 0;
        for (std::size_t c = 0; c < 4; ++c)
            off = std::max(off, std::abs(int(pixels[i + c]) - int(expected->rgba[i + c])));
        worst = std::max(worst, off);
        const bool differs = off > kChannelTolerance;
        differing += differs ? 1 : 0;
        // A twelfth of the sum is a quarter of the mean of the three channels: white, 765 / 12,
        // becomes 63.
        const auto grey = static_cast<std::uint8_t>(
            (expected->rgba[i] + expected->rgba[i + 1] + expected->rgba[i + 2]) / 12);
        diff[i] = differs ? 255 : grey;
        diff[i + 1] = differs ? 0 : grey;
        diff[i + 2] = differs ? 0 : grey;
        diff[i + 3] = 255;
    }
    // At 1280x720, which is 921600 pixels, the limit is 1843.2: 1843 differing pixels pass, 1844
    // do not.
    const double share = double(differing) / double(pixels.size() / 4);
    if (share <= kPixelShareTolerance) return {};
    renderer.SavePng(actualFile);
    engine::WritePng(diffFile, renderer.width(), renderer.height(), diff);
    return std::to_string(differing) + " pixels differ from " + expectedFile.string() +
           " (by up to " + std::to_string(worst) + " levels); the screen is in " +
           actualFile.string() + ", the differences in red in " + diffFile.string();
}

}  // namespace testing_support
