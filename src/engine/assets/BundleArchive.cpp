/*
 * Turns a zip archive held in memory into a checked index plus entries read on request, and writes
 * such archives back out. Open parses and checks the whole index before it returns a bundle, so
 * later code can rely on unique asset names, sprites that point at real textures and entries that
 * are present. Entry contents are unpacked only when ReadEntry is called, from the byte buffer
 * that the bundle keeps for as long as libzip reads it. For writing, BundleWriter gathers entries
 * in memory and WriteFile puts the index and then those entries into a new archive. Parsing and
 * writing the index use the same keys, so a change to one needs the matching change in the other.
 */
#include "engine/assets/BundleArchive.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/core/Strings.h"

namespace engine {

namespace {

// Indexed by the value of AssetKind, so the order here must match the enum: Sprite is 2 and
// kKindNames[2] is "sprite". A new kind needs its name at the same position, since nothing checks
// that the two lists agree.
constexpr std::string_view kKindNames[] = {"text",  "texture",  "sprite",   "audio",  "template",
                                           "scene", "manifest", "material", "shader", "font"};

// Marked noreturn because callers go on to use a pointer or optional straight after the check that
// calls this.
[[noreturn]] void Bad(std::string_view source, const std::string& problem) {
    throw FormatException(std::string(source) + ": " + problem);
}

using json::Member;

// The `where` text is put directly before the problem, so it has to end in a space, as "asset 3 "
// does. An empty string counts as missing.
std::string RequireString(const rapidjson::Value& object, const char* name, std::string_view source,
                          const std::string& where) {
    const rapidjson::Value* value = Member(object, name);
    if (!value || !value->IsString() || value->GetStringLength() == 0) {
        Bad(source, where + "needs a non-empty string '" + name + "'");
    }
    return std::string(value->GetString(), value->GetStringLength());
}

// Reads an optional list of `count` finite numbers into `out`.
void ReadFloats(const rapidjson::Value& object, const char* name, float* out, std::size_t count,
                bool required, std::string_view source, const std::string& where) {
    const rapidjson::Value* value = Member(object, name);
    if (!value) {
        if (required) Bad(source, where + "needs '" + name + "'");
        // `out` is left untouched when an optional list is absent, so whatever the caller put
        // there beforehand serves as the default.
        return;
    }
    if (!value->IsArray() || value->Size() != count) {
        Bad(source,
            where + "'" + name + "' must be a list of " + std::to_string(count) + " numbers");
    }
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        const rapidjson::Value& v = (*value)[i];
        if (!v.IsNumber() || !std::isfinite(v.GetDouble())) {
            Bad(source,
                where + "'" + name + "' must be a list of " + std::to_string(count) + " numbers");
        }
        out[i] = static_cast<float>(v.GetDouble());
    }
}

// Sprites and all other kinds take different paths: a sprite is a region of a texture asset and
// gets no entry, while any other kind needs an entry and keeps the defaults of the sprite fields.
// Open relies on this, as it takes an empty entry to mean there is no file to look for.
BundleAssetInfo ParseAsset(const rapidjson::Value& value, std::size_t position,
                           std::string_view source) {
    // Errors name the asset by its zero-based position until its name has been read, and by that
    // name afterwards.
    std::string where = "asset " + std::to_string(position) + " ";
    if (!value.IsObject()) Bad(source, where + "is not an object");
    BundleAssetInfo asset;
    asset.name = RequireString(value, "name", source, where);
    where = "asset '" + asset.name + "' ";
    const std::string kind = RequireString(value, "kind", source, where);
    auto parsed = ParseAssetKind(kind);
    if (!parsed) Bad(source, where + "has an unknown kind '" + kind + "'");
    asset.kind = *parsed;
    if (asset.kind != AssetKind::Sprite) {
        asset.entry = RequireString(value, "entry", source, where);
        if (asset.entry == BundleIndex::kEntryName) Bad(source, where + "cannot use the index");
        return asset;
    }
    asset.texture = RequireString(value, "texture", source, where);
    float rect[4] = {};
    ReadFloats(value, "rect", rect, 4, true, source, where);
    asset.rect = {rect[0], rect[1], rect[2], rect[3]};
    // Tests the values after they were narrowed to float, so a width such as 1e-60, which becomes
    // 0, is refused as well.
    if (!(rect[2] > 0 && rect[3] > 0)) Bad(source, where + "has an empty rect");
    // The starting values are the defaults for a sprite without these members: a centred pivot
    // here and a border of zeros below.
    float pivot[2] = {0.5f, 0.5f};
    ReadFloats(value, "pivot", pivot, 2, false, source, where);
    asset.pivot = {pivot[0], pivot[1]};
    float border[4] = {};
    ReadFloats(value, "border", border, 4, false, source, where);
    asset.border = {border[0], border[1], border[2], border[3]};
    if (const rapidjson::Value* ppu = Member(value, "pixelsPerUnit")) {
        if (!ppu->IsNumber() || !(ppu->GetDouble() > 0) || !std::isfinite(ppu->GetDouble())) {
            Bad(source, where + "needs a positive 'pixelsPerUnit'");
        }
        asset.pixelsPerUnit = static_cast<float>(ppu->GetDouble());
    }
    return asset;
}

// Runs once the whole list is parsed, because a sprite may stand before its texture in the index.
void CheckAssets(const BundleIndex& index, std::string_view source) {
    std::set<std::string> names;
    for (const BundleAssetInfo& asset : index.assets) {
        // Names are compared in lower case, so "UI/Logo.png" and "ui/logo.png" clash even though
        // both spellings are kept as written.
        if (!names.insert(strings::ToLower(asset.name)).second) {
            Bad(source, "two assets are named '" + asset.name + "'");
        }
    }
    for (const BundleAssetInfo& asset : index.assets) {
        if (asset.kind != AssetKind::Sprite) continue;
        auto texture = std::find_if(index.assets.begin(), index.assets.end(), [&](const auto& a) {
            // Unlike the duplicate check, this match is exact in letter case. A sprite that names
            // "UI/a.png" does not find the texture "ui/a.png".
            return a.kind == AssetKind::Texture && a.name == asset.texture;
        });
        if (texture == index.assets.end()) {
            Bad(source, "sprite '" + asset.name + "' names '" + asset.texture +
                            "', which is not a texture of the bundle");
        }
    }
}

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
    // There is no range check, so `kind` must be one of the declared enumerators.
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
        if (kKindNames[i] == name) return static_cast<AssetKind>(i);
    }
    return std::nullopt;
}

bool IsValidBundleName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash gives one more, empty segment. For "ui/" the first
    // pass sets start to 3, which equals the size; the second pass sees an empty segment and
    // returns false. Without a trailing slash the last segment ends at the size, start becomes
    // size + 1 and the loop stops.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment) {
            // The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from comparing as
            // negative numbers and being refused as control characters.
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        }
        start = slash + 1;
    }
    return true;
}

std::string_view AssetFileName(std::string_view assetPath) {
    const auto slash = assetPath.rfind('/');
    return slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1);
}

std::string_view AssetShortName(std::string_view assetPath) {
    const std::string_view file = AssetFileName(assetPath);
    const auto dot = file.rfind('.');
    // A dot at the very start is not taken as an extension, so ".config" keeps its whole name
    // instead of becoming empty.
    return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

BundleIndex ParseBundleIndex(std::string_view json, std::string_view source) {
    rapidjson::Document document;
    if (const std::string error = engine::json::ParseFirstValue(document, json); !error.empty()) {
        Bad(source, "the index is not JSON (" + error + ")");
    }
    if (!document.IsObject()) Bad(source, "the index is not a JSON object");
    const rapidjson::Value* format = Member(document, "format");
    // Checked before any other member, so an index of another format is reported as such and not
    // as a list of missing members. IsInt refuses a format written as 1.0.
    if (!format || !format->IsInt() || format->GetInt() != BundleIndex::kFormat) {
        Bad(source, "the index is not of bundle format " + std::to_string(BundleIndex::kFormat));
    }
    BundleIndex index;
    index.name = RequireString(document, "name", source, "the index ");
    if (!IsValidBundleName(index.name)) Bad(source, "'" + index.name + "' is no bundle name");
    // The dependency list may be left out, which means none; 'assets' below is required but may be
    // empty.
    if (const rapidjson::Value* deps = Member(document, "dependencies")) {
        if (!deps->IsArray()) Bad(source, "'dependencies' must be a list of bundle names");
        for (const rapidjson::Value& dep : deps->GetArray()) {
            if (!dep.IsString() || !IsValidBundleName(dep.GetString())) {
                Bad(source, "'dependencies' must be a list of bundle names");
            }
            std::string name(dep.GetString(), dep.GetStringLength());
            if (name == index.name) Bad(source, "the bundle depends on itself");
            // A linear search keeps the dependencies in file order while refusing repeats.
            if (std::find(index.dependencies.begin(), index.dependencies.end(), name) !=
                index.dependencies.end()) {
                Bad(source, "the dependency '" + name + "' is listed twice");
            }
            index.dependencies.push_back(std::move(name));
        }
    }
    const rapidjson::Value* assets = Member(document, "assets");
    if (!assets || !assets->IsArray()) Bad(source, "the index needs a list 'assets'");
    std::size_t position = 0;
    for (const rapidjson::Value& asset : assets->GetArray())
        index.assets.push_back(ParseAsset(asset, position++, source));
    CheckAssets(index, source);
    return index;
}

// Writes what ParseBundleIndex reads, but does not check it: a bad name or a sprite without its
// texture only shows up when the result is parsed.
std::string WriteBundleIndex(const BundleIndex& index) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    auto floats = [&w](const char* key, const float* values, int count) {
        w.Key(key);
        w.StartArray();
        for (int i = 0; i < count; ++i)
            w.Double(values[i]);
        w.EndArray();
    };
    w.StartObject();
    w.Key("format");
    w.Int(BundleIndex::kFormat);
    w.Key("name");
    w.String(index.name.c_str());
    w.Key("dependencies");
    w.StartArray();
    for (const std::string& dep : index.dependencies)
        w.String(dep.c_str());
    w.EndArray();
    w.Key("assets");
    w.StartArray();
    for (const BundleAssetInfo& asset : index.assets) {
        w.StartObject();
        w.Key("name");
        w.String(asset.name.c_str());
        w.Key("kind");
        // data() can be passed as a C string only because the views in kKindNames cover whole
        // string literals, which end in a null character.
        w.String(AssetKindName(asset.kind).data());
        if (asset.kind == AssetKind::Sprite) {
            w.Key("texture");
            w.String(asset.texture.c_str());
            const float rect[4] = {asset.rect.x, asset.rect.y, asset.rect.width, asset.rect.height};
            floats("rect", rect, 4);
            const float pivot[2] = {asset.pivot.x, asset.pivot.y};
            floats("pivot", pivot, 2);
            const float border[4] = {asset.border.x, asset.border.y, asset.border.z,
                                     asset.border.w};
            floats("border", border, 4);
            w.Key("pixelsPerUnit");
            w.Double(asset.pixelsPerUnit);
        } else {
            w.Key("entry");
            w.String(asset.entry.c_str());
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// ---- reading archives ---------------------------------------------------------------------

struct BundleArchive::Zip {
    // Stays null until the archive has opened, so the destructor also works when Open throws
    // early. Discarding closes the archive without writing anything.
    zip_t* archive = nullptr;
    ~Zip() {
        if (archive) zip_discard(archive);
    }
};

// Defined here because destroying the unique_ptr needs the complete Zip type. The archive is
// released before the bytes it reads from, as zip_ is declared after bytes_ and members are
// destroyed in reverse order.
BundleArchive::~BundleArchive() = default;

std::unique_ptr<BundleArchive> BundleArchive::Open(std::string bytes, std::string source) {
    std::unique_ptr<BundleArchive> bundle(new BundleArchive());
    // The bytes must be in their final place before libzip gets a pointer to them, because the
    // source below does not copy them (the 0 also tells it not to free them). bytes_ must not be
    // changed or moved while the archive is open.
    bundle->bytes_ = std::move(bytes);
    bundle->source_ = std::move(source);
    bundle->zip_ = std::make_unique<Zip>();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* data =
        zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &error);
    if (!data) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw IOException(bundle->source_ + ": cannot read the archive (" + reason + ")");
    }
    // On success the archive takes over `data` and frees it when discarded; on failure it still
    // belongs to this function, hence the zip_source_free below. ZIP_CHECKCONS asks libzip for
    // stricter consistency checks than a plain open makes.
    bundle->zip_->archive = zip_open_from_source(data, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!bundle->zip_->archive) {
        zip_source_free(data);
        // The text is copied first because it may belong to `error`, which the next call clears.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw FormatException(bundle->source_ + ": not a bundle archive, or a truncated or " +
                              "corrupt one (" + reason + ")");
    }
    zip_error_fini(&error);

    if (!bundle->HasEntry(BundleIndex::kEntryName)) {
        Bad(bundle->source_, std::string("has no index (entry '") + BundleIndex::kEntryName + "')");
    }
    bundle->index_ =
        ParseBundleIndex(bundle->ReadEntry(BundleIndex::kEntryName),
                         bundle->source_ + ": entry '" + BundleIndex::kEntryName + "'");
    // Checks that the entries exist, not what they hold, so damaged contents are reported by
    // ReadEntry later.
    for (const BundleAssetInfo& asset : bundle->index_.assets) {
        if (!asset.entry.empty() && !bundle->HasEntry(asset.entry)) {
            Bad(bundle->source_, "asset '" + asset.name + "' is in entry '" + asset.entry +
                                     "', which the archive lacks");
        }
    }
    return bundle;
}

bool BundleArchive::HasEntry(std::string_view entry) const {
    // The lock guards the libzip handle, which keeps state between calls. The mutex is not
    // recursive, so ReadEntry, which holds it too, looks the name up itself instead of calling
    // this.
    std::lock_guard lock(mutex_);
    const std::string name(entry);
    // Raw matching compares the name with the bytes stored in the archive, without converting
    // encodings. The result is an index, so 0 is a hit and a negative value means the entry is
    // absent.
    return zip_name_locate(zip_->archive, name.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

std::string BundleArchive::ReadEntry(std::string_view entry) const {
    std::lock_guard lock(mutex_);
    const std::string name(entry);
    auto fail = [&](const std::string& problem) -> IOException {
        return IOException(source_ + ": entry '" + name + "' " + problem);
    };
    const zip_int64_t at = zip_name_locate(zip_->archive, name.c_str(), ZIP_FL_ENC_RAW);
    if (at < 0) throw fail("is missing");
    const auto index = static_cast<zip_uint64_t>(at);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip_->archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        throw fail("cannot be read (" + std::string(zip_strerror(zip_->archive)) + ")");
    }
    // Comes before the buffer is allocated, so an entry that declares a huge size costs no memory.
    if (stat.size > kMaxEntryBytes) throw fail("is too large");
    zip_file_t* file = zip_fopen_index(zip_->archive, index, 0);
    if (!file) throw fail("cannot be read (" + std::string(zip_strerror(zip_->archive)) + ")");
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    std::size_t filled = 0;
    std::string problem;
    // Reads until libzip reports the end, not just until the buffer is full, because the checksum
    // is only verified there. For a 5-byte entry, once 5 bytes are in, the next read asks for one
    // byte into `probe`: 0 means the size was right, 1 means the entry is longer than declared. An
    // empty entry goes straight to the probe.
    for (;;) {
        char probe;
        char* into = filled < bytes.size() ? bytes.data() + filled : &probe;
        const zip_uint64_t room = filled < bytes.size() ? bytes.size() - filled : 1;
        const zip_int64_t got = zip_fread(file, into, room);
        if (got < 0) {
            problem = "is corrupt (" + std::string(zip_file_strerror(file)) + ")";
            break;
        }
        if (got == 0) break;
        if (filled >= bytes.size()) {
            problem = "is longer than the archive says";
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // zip_fclose stands first in the condition so that the file is closed even after a read error.
    // The earlier problem is then kept, as it is the more exact one.
    if (zip_fclose(file) != 0 && problem.empty()) problem = "is corrupt (checksum)";
    if (problem.empty() && filled != bytes.size()) problem = "is shorter than the archive says";
    // Thrown only after the file is closed, since no destructor would close it.
    if (!problem.empty()) throw fail(problem);
    return bytes;
}

// ---- writing archives ---------------------------------------------------------------------

namespace {
// Decides by the ending of the name alone, in any letter case, and does not look at the bytes. The
// size test keeps the subtraction from wrapping for names shorter than the extension.
bool IsCompressedAlready(std::string_view name) {
    const std::string lower = strings::ToLower(name);
    for (const char* ext : {".png", ".jpg", ".jpeg", ".ogg"}) {
        const std::string_view e(ext);
        if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}
}  // namespace

void BundleWriter::AddEntry(std::string name, std::string bytes) {
    // The index's name is reserved because WriteFile adds that entry itself.
    if (name.empty() || name == BundleIndex::kEntryName) {
        throw ArgumentException("A bundle entry cannot be named '" + name + "'");
    }
    for (const auto& entry : entries_) {
        if (entry.first == name) throw ArgumentException("The entry '" + name + "' is added twice");
    }
    entries_.emplace_back(std::move(name), std::move(bytes));
}

// `index` is written as given, so the caller keeps it in step with the added entries: Open refuses
// a file whose index names an entry the archive lacks.
void BundleWriter::WriteFile(const BundleIndex& index, const std::filesystem::path& path) const {
    // A fixed time keeps rebuilt bundles byte for byte the same: 2020-01-01 00:00 local.
    constexpr time_t kEntryTime = 1577836800;
    // Must live until zip_close, as libzip holds only a pointer to the bytes and reads them when
    // it writes the archive. The same goes for the strings in entries_.
    const std::string indexJson = WriteBundleIndex(index);
    int code = 0;
    // libzip writes to a temporary file beside the target and renames it on close.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw IOException(path.string() + ": cannot create the bundle (" + reason + ")");
    }
    // Adds one entry, or discards the whole archive and throws, which leaves nothing at the target
    // path changed. A source belongs to the archive once zip_file_add succeeds, so it is freed
    // here only on failure.
    auto add = [&](const std::string& name, const std::string& bytes) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t at =
            source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            if (source) zip_source_free(source);
            // Copied before the discard, because the message belongs to the archive.
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            throw IOException(path.string() + ": cannot add '" + name + "' (" + reason + ")");
        }
        const auto i = static_cast<zip_uint64_t>(at);
        zip_set_file_compression(archive, i,
                                 IsCompressedAlready(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        zip_file_set_mtime(archive, i, kEntryTime, 0);
    };
    add(BundleIndex::kEntryName, indexJson);
    for (const auto& [name, bytes] : entries_)
        add(name, bytes);
    // The packing and writing happen here, so errors such as a full disk surface at this point. A
    // failed close leaves the archive open, and it still has to be discarded.
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw IOException(path.string() + ": cannot write the bundle (" + reason + ")");
    }
}

}  // namespace engine
