#pragma once

// Fonts: a TrueType or OpenType file from a bundle (or a file on disk), held as it was stored.
// Text labels name their font as an asset reference; the renderer draws with it at whatever
// size the label asks for.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class Font final : public Asset {
public:
    Font(std::string name, std::string data) : Asset(std::move(name)), data_(std::move(data)) {}

    // A font over the file's bytes. Throws FormatException naming `source` when the bytes do
    // not start as a TrueType, OpenType or font collection file does.
    static std::unique_ptr<Font> FromBytes(std::string name, std::string bytes,
                                           std::string_view source);
    // The same for a file on disk, named after the file; throws IOException when it cannot be
    // read.
    static std::unique_ptr<Font> FromFile(const std::filesystem::path& path);

    // The font file's bytes; empty once the font is destroyed.
    const std::string& data() const { return data_; }

protected:
    void ReleaseData() override { std::string().swap(data_); }

private:
    std::string data_;
};

}  // namespace engine
