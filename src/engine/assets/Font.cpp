/*
 * Builds a Font from raw bytes after a quick look at how they begin; the tables inside are not
 * parsed, so a damaged font can still pass.
 */
#include "engine/assets/Font.h"

#include <array>

#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {
// The first four bytes of TrueType ("\0\1\0\0" or "true"), OpenType ("OTTO") and collection
// ("ttcf") files.
bool LooksLikeFont(std::string_view bytes) {
    // The first tag needs its explicit length, as a view made from the literal alone would end at
    // the leading zero byte and be empty.
    static constexpr std::array<std::string_view, 4> kTags = {std::string_view("\0\1\0\0", 4),
                                                              "true", "OTTO", "ttcf"};
    // A font file's opening header takes 12 bytes, so anything shorter is refused.
    if (bytes.size() < 12) return false;
    for (std::string_view tag : kTags) {
        if (bytes.substr(0, 4) == tag) return true;
    }
    return false;
}
}  // namespace

std::unique_ptr<Font> Font::FromBytes(std::string name, std::string bytes,
                                      std::string_view source) {
    if (!LooksLikeFont(bytes)) {
        throw FormatException(std::string(source) + ": not a TrueType or OpenType font");
    }
    return std::make_unique<Font>(std::move(name), std::move(bytes));
}

std::unique_ptr<Font> Font::FromFile(const std::filesystem::path& path) {
    // The font is named by the stem, so "fonts/Main.ttf" gives "Main".
    return FromBytes(path.stem().string(), files::ReadFile(path), path.string());
}

}  // namespace engine
