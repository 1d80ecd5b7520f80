#pragma once

// The bundle file format: a zip archive whose entry "bundle.json" is the index (the bundle's
// name, its direct dependencies and its assets) and whose other entries are the asset files.
// docs/bundle-format.md describes it for content authors. This is the format's one reader and
// one writer; the content tool writes bundles through BundleWriter.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class AssetKind {
    Text,
    Texture,
    Sprite,
    Audio,
    Template,
    Scene,
    Manifest,
    Material,
    Shader,
    Font
};

// "text", "texture", "sprite", "audio", "template", "scene", "manifest", "material", "shader",
// "font".
std::string_view AssetKindName(AssetKind kind);
std::optional<AssetKind> ParseAssetKind(std::string_view name);

struct BundleAssetInfo {
    std::string name;  // the full asset path, "assets/ui/logo.png"
    AssetKind kind = AssetKind::Text;
    std::string entry;  // the archive entry with the file; empty for sprites
    // Sprites: the texture asset (in the same bundle) and the place on it.
    std::string texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border{0, 0, 0, 0};
    float pixelsPerUnit = 100;
};

struct BundleIndex {
    static constexpr int kFormat = 1;
    static constexpr const char* kEntryName = "bundle.json";

    std::string name;
    std::vector<std::string> dependencies;
    std::vector<BundleAssetInfo> assets;
};

// Parses an index. Throws FormatException with `source` and the problem: not JSON, not the
// format, a missing or mistyped member, an unknown asset kind, two assets of one name (in any
// letter case), a sprite whose texture is not a texture asset of the bundle.
BundleIndex ParseBundleIndex(std::string_view json, std::string_view source);
std::string WriteBundleIndex(const BundleIndex& index);

// The name a bundle may carry: non-empty, at most 255 bytes, "/"-separated segments that are
// neither empty nor "." or "..", and no backslash or control character. Bundle names become
// paths under the bundle folder, so nothing else is accepted.
bool IsValidBundleName(std::string_view name);

// The short name of an asset path: its file name without the last extension
// ("assets/ui/logo.png" → "logo", "assets/luabytes/A/B.lua.bytes" → "B.lua").
std::string_view AssetShortName(std::string_view assetPath);
// The file name of an asset path ("assets/ui/logo.png" → "logo.png").
std::string_view AssetFileName(std::string_view assetPath);

// An opened bundle file: the archive and its checked index. Safe to use from one thread at a
// time (reads lock inside, so a worker may open it and the main thread use it).
class BundleArchive {
public:
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // Opens the archive held in `bytes`; `source` names it in errors (a path). Throws
    // IOException or FormatException naming `source` and the problem: not a zip archive,
    // truncated or corrupt, no index, a bad index, an asset whose entry is missing.
    static std::unique_ptr<BundleArchive> Open(std::string bytes, std::string source);

    const BundleIndex& index() const { return index_; }
    const std::string& source() const { return source_; }
    // The whole entry. Throws IOException naming the source and the entry when it is missing,
    // larger than kMaxEntryBytes or fails its checksum.
    std::string ReadEntry(std::string_view entry) const;
    bool HasEntry(std::string_view entry) const;

    static constexpr std::uint64_t kMaxEntryBytes = 512ull << 20;

private:
    BundleArchive() = default;
    struct Zip;

    std::string bytes_;
    std::string source_;
    BundleIndex index_;
    std::unique_ptr<Zip> zip_;
    mutable std::mutex mutex_;
};

// Writes a bundle file. Entries keep the order they were added in and a fixed timestamp, so
// the same input gives the same bytes (and digest) every time.
class BundleWriter {
public:
    // Adds an asset file. Already compressed files (images, Ogg) are stored as they are.
    // Throws ArgumentException for an entry name used twice or the index's own name.
    void AddEntry(std::string name, std::string bytes);
    // Writes the archive with `index` to `path` (through a temporary file renamed over it).
    // Throws IOException on failure.
    void WriteFile(const BundleIndex& index, const std::filesystem::path& path) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace engine
