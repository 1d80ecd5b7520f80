/*
 * Turns a content source tree and its JSON description into bundle archives, copied files and the
 * lists that name them. BuildContent first plans every bundle in memory, then resolves references
 * between them and claims the output paths, and only after that writes. The plans must be complete
 * before references are resolved, because a reference may point into any other bundle. The written
 * files gather in BuildResult, from which versions.csv and FileInfos.txt are made and which
 * LayOutServer uses to fill a server folder. Errors of the engine's readers and writers are passed
 * on as ContentError.
 */
#include "content/ContentBuilder.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <lua.hpp>
#include <map>
#include <set>
#include <sstream>

#include "common/FileTool.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/core/Strings.h"
#include "engine/platform/FileSystem.h"
#include "update/Csv.h"
#include "update/ManifestSignature.h"
#include "update/PathAndName.h"

namespace brivok::content {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::BundleAssetInfo;
using engine::BundleIndex;
using engine::strings::EqualsIgnoreCase;
using engine::strings::ToLower;

namespace {

constexpr const char* kManifestBundle = "manifest";
constexpr const char* kManifestAsset = "assetbundlemanifest";

// Turns the file layer's exception into ContentError, so that a caller of the builder can report
// an unreadable source file like any other content error.
std::string ReadText(const fs::path& path) {
    try {
        return engine::files::ReadFile(path);
    } catch (const engine::IOException& e) {
        throw ContentError(e.what());
    }
}

void Parse(rapidjson::Document& document, std::string_view json, const std::string& file) {
    // The parser hands back its error as text, and an empty text means success. The file name is
    // added here because the parser sees only the bytes.
    if (const std::string error = engine::json::ParseFirstValue(document, json); !error.empty()) {
        throw ContentError(file + ": broken JSON (" + error + ")");
    }
}

// ---- the build description ----------------------------------------------------------------

struct BundlePlan {
    std::string name;
    std::vector<std::string> files;
};

struct Description {
    std::string version;
    // Stays in force when the description has no 'platform'; BuildContent lets its options
    // override either.
    std::string platform = "Android";
    std::vector<int> channels;
    std::vector<BundlePlan> bundles;
    // The folder of Lua modules, relative to the source root. Left empty, the build makes no
    // script bundles.
    std::string scripts;
    std::vector<std::string> files;
};

// A missing key counts as an empty list, so 'files' is optional both in a bundle and at the top
// level. A value of another type, or one element that is not a string, fails the build instead of
// being skipped.
std::vector<std::string> StringList(const rapidjson::Value& object, const char* key,
                                    const std::string& where) {
    std::vector<std::string> list;
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return list;
    if (!it->value.IsArray())
        throw ContentError(where + ": '" + key + "' must be a list of strings");
    for (const rapidjson::Value& v : it->value.GetArray()) {
        if (!v.IsString()) throw ContentError(where + ": '" + key + "' must be a list of strings");
        list.emplace_back(v.GetString(), v.GetStringLength());
    }
    return list;
}

Description ReadDescription(const fs::path& path) {
    const std::string file = path.string();
    rapidjson::Document d;
    Parse(d, ReadText(path), file);
    if (!d.IsObject()) throw ContentError(file + ": the build description is a JSON object");
    Description description;
    // Leaves `out` untouched when the key is missing, which is how the defaults of Description
    // survive.
    auto string = [&](const char* key, std::string& out) {
        auto it = d.FindMember(key);
        if (it == d.MemberEnd()) return;
        if (!it->value.IsString()) throw ContentError(file + ": '" + key + "' must be a string");
        out = it->value.GetString();
    };
    string("version", description.version);
    string("platform", description.platform);
    string("scripts", description.scripts);
    if (auto it = d.FindMember("channels"); it != d.MemberEnd()) {
        if (!it->value.IsArray())
            throw ContentError(file + ": 'channels' must be a list of integers");
        for (const rapidjson::Value& v : it->value.GetArray()) {
            if (!v.IsInt()) throw ContentError(file + ": 'channels' must be a list of integers");
            description.channels.push_back(v.GetInt());
        }
    }
    if (auto it = d.FindMember("bundles"); it != d.MemberEnd()) {
        if (!it->value.IsArray()) throw ContentError(file + ": 'bundles' must be a list");
        for (const rapidjson::Value& b : it->value.GetArray()) {
            if (!b.IsObject() || !b.HasMember("name") || !b["name"].IsString()) {
                throw ContentError(file + ": every bundle needs a 'name'");
            }
            BundlePlan plan{b["name"].GetString(), StringList(b, "files", file)};
            // These names belong to the build itself: the manifest bundle is written by
            // BuildContent, and PlanScripts names its bundles "luabytes/<module>". A described
            // bundle of the same name would compete with them for one output path.
            if (!engine::IsValidBundleName(plan.name) || plan.name == kManifestBundle ||
                plan.name.rfind("luabytes/", 0) == 0) {
                throw ContentError(file + ": '" + plan.name + "' cannot be a bundle's name");
            }
            description.bundles.push_back(std::move(plan));
        }
    }
    description.files = StringList(d, "files", file);
    return description;
}

// ---- source files -------------------------------------------------------------------------

std::string Relative(const fs::path& path, const fs::path& root) {
    // Works on the text of the paths alone and gives forward slashes on every platform, as asset
    // names and the lists need. A symlink keeps the name it has in the tree; where it leads is the
    // business of CheckInsideTree.
    return path.lexically_relative(root).generic_string();
}

// Resolves a path taken from the description and refuses one that leaves `root`. `what` only opens
// the message, to tell the reader which setting is meant.
fs::path Inside(const fs::path& root, const std::string& relative, const std::string& what) {
    auto resolved = engine::files::ResolveInside(root, relative);
    if (!resolved) throw ContentError(what + " '" + relative + "' is not inside " + root.string());
    return *resolved;
}

// A source file that is, or leads through, a symlink out of the source tree would publish
// whatever it points at.
void CheckInsideTree(const fs::path& root, const fs::path& path) {
    // Both paths are resolved through their links before they are compared. With the tree at
    // /src/content, a link to /src/other/a.txt becomes "../other/a.txt", whose first part gives it
    // away. An empty result means that no relative path exists.
    std::error_code error;
    const fs::path tree = fs::weakly_canonical(root, error);
    // The second call is made only if the first succeeded; otherwise it would overwrite `error`
    // and the first failure would be lost.
    const fs::path real = error ? fs::path() : fs::weakly_canonical(path, error);
    if (error) throw ContentError(path.string() + ": " + error.message());
    const fs::path inside = real.lexically_relative(tree);
    if (inside.empty() || *inside.begin() == "..") {
        throw ContentError(path.string() + ": a symlink that leads out of the source tree (to " +
                           real.string() + ")");
    }
}

// The update fetches a copied file by its path in a URL and lists it in versions.csv, so the
// path may hold none of what either would read differently.
void CheckDeliverableName(const std::string& relative) {
    static constexpr std::string_view kRefused = "\n\r,#?% ";
    // Stops at the first refused character, and the message names that one alone. Line breaks and
    // spaces are spelled out because they could not be seen between quotes.
    const auto at = relative.find_first_of(kRefused);
    if (at == std::string::npos) return;
    const char c = relative[at];
    const std::string shown = c == '\n'   ? "a line break"
                              : c == '\r' ? "a carriage return"
                              : c == ' '  ? "a space"
                                          : std::string("'") + c + "'";
    throw ContentError("'" + relative + "' cannot be delivered by the update: its name holds " +
                       shown + " (names may not hold line breaks, spaces, ',', '#', '?' or '%')");
}

// A Lua source with a syntax error fails the build here rather than the game at run time:
// "<file>:<line>: <what>".
void CheckLuaSyntax(const fs::path& file, const std::string& bytes) {
    // The source is compiled in a fresh state but not run, so a module that needs the game's
    // globals still passes. Mode "t" accepts source text and refuses precompiled chunks.
    lua_State* L = luaL_newstate();
    if (!L) throw ContentError(file.string() + ": no memory to check the Lua source");
    // Lua shortens long chunk names; the message gets the whole path below instead.
    const int loaded = luaL_loadbufferx(L, bytes.data(), bytes.size(), "=", "t");
    const char* raw = loaded == LUA_OK ? nullptr : lua_tostring(L, -1);
    // Must be copied before lua_close, since the string behind `raw` belongs to the Lua state. The
    // fallback text covers an error value that is not a string.
    std::string message = raw ? raw : "cannot be loaded";
    lua_close(L);
    if (loaded == LUA_OK) return;
    if (message.starts_with(":")) message.erase(0, 1);  // "=" left an empty chunk name
    throw ContentError(file.string() + ":" + message + " (Lua syntax error)");
}

// Looks at the last part of the path only. Expand applies it to what it finds inside folders, so a
// dot file that the description names directly is still taken.
bool Hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// The files named by `entries` (files, or folders taken whole), relative to `root`, sorted
// within each folder.
std::vector<std::string> Expand(const fs::path& root, const std::vector<std::string>& entries,
                                const std::string& what) {
    std::vector<std::string> files;
    for (const std::string& entry : entries) {
        // Entries are resolved one by one and keep the order of the description; only the contents
        // of a folder are sorted. A file reached twice, for example by its name and through its
        // folder, appears twice in the result.
        const fs::path path = Inside(root, entry, what);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<std::string> found;
            // Stepping with increment(error) keeps a failed step from throwing. Such a failure
            // ends the loop, and the check after it turns the failure into a ContentError rather
            // than accepting a partial list.
            for (auto it = fs::recursive_directory_iterator(path, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
                if (Hidden(it->path())) {
                    // Skipping the entry alone is not enough: without this call the walk would
                    // still go down into the hidden folder and take its files.
                    if (it->is_directory()) it.disable_recursion_pending();
                    continue;
                }
                // The iterator does not enter folders that are symlinks, but this test follows a
                // link to a file. Linked files are therefore found here and must pass
                // CheckInsideTree below.
                if (it->is_regular_file()) found.push_back(Relative(it->path(), root));
            }
            if (error) throw ContentError(path.string() + ": " + error.message());
            // The order in which a file system lists a folder is unspecified. Sorting makes the
            // same source tree give the same order of assets on every machine.
            std::sort(found.begin(), found.end());
            for (const std::string& file : found)
                CheckInsideTree(root, root / file);
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path, error)) {
            CheckInsideTree(root, path);
            files.push_back(Relative(path, root));
        } else {
            throw ContentError(what + " '" + entry + "' does not exist in " + root.string());
        }
    }
    return files;
}

// Chooses the kind by the extension, in any letter case: "ui/Logo.PNG" gives ".png" and so a
// texture. Without a known extension the result is empty, and PlanBundle fails the build.
std::optional<AssetKind> KindOf(std::string_view file, bool& isAtlas) {
    isAtlas = false;
    const auto dot = file.rfind('.');
    const std::string ext = dot == std::string_view::npos ? "" : ToLower(file.substr(dot));
    static const std::map<std::string, AssetKind> kinds = {
        {".txt", AssetKind::Text},      {".bytes", AssetKind::Text},
        {".json", AssetKind::Text},     {".csv", AssetKind::Text},
        {".xml", AssetKind::Text},      {".lua", AssetKind::Text},
        {".proto", AssetKind::Text},    {".pb", AssetKind::Text},
        {".png", AssetKind::Texture},   {".jpg", AssetKind::Texture},
        {".jpeg", AssetKind::Texture},  {".wav", AssetKind::Audio},
        {".ogg", AssetKind::Audio},     {".prefab", AssetKind::Template},
        {".scene", AssetKind::Scene},   {".mat", AssetKind::Material},
        {".shader", AssetKind::Shader}, {".ttf", AssetKind::Font},
        {".otf", AssetKind::Font},
    };
    // An atlas is not an asset of its own but a description of many sprites. The flag tells
    // PlanBundle to expand it, so the kind returned here is not used for the atlas file itself.
    if (ext == ".atlas") {
        isAtlas = true;
        return AssetKind::Sprite;
    }
    auto it = kinds.find(ext);
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

// ---- bundles ------------------------------------------------------------------------------

struct PlannedBundle {
    // What the archive will say it holds. Sprites appear here alone and have no entry of their
    // own, because they are cut from the texture they name.
    BundleIndex index;
    std::vector<std::pair<std::string, fs::path>> entries;  // entry name, source file
    std::vector<std::string> references;                    // files whose references to check
};

// Sprites of an atlas description, appended to the bundle's index.
void AddAtlas(PlannedBundle& bundle, const fs::path& root, const std::string& relative) {
    const std::string file = (root / relative).string();
    rapidjson::Document d;
    Parse(d, ReadText(root / relative), file);
    if (!d.IsObject() || !d.HasMember("texture") || !d["texture"].IsString() ||
        !d.HasMember("sprites") || !d["sprites"].IsArray()) {
        throw ContentError(file + ": an atlas needs a 'texture' and a list 'sprites'");
    }
    // The texture is named relative to the atlas: "main.png" in ui/main.atlas means "ui/main.png",
    // and "../main.png" there means "main.png". Normalising removes the ".." so that the name can
    // equal that of an indexed asset.
    const fs::path folder = fs::path(relative).parent_path();
    const std::string textureFile =
        (folder / d["texture"].GetString()).lexically_normal().generic_string();
    const std::string textureAsset = "assets/" + textureFile;
    // Requires the image to be in this same bundle's index already, which is why PlanBundle leaves
    // atlases for last. The comparison is exact, letter case included.
    auto texture = std::find_if(
        bundle.index.assets.begin(), bundle.index.assets.end(),
        [&](const auto& a) { return a.kind == AssetKind::Texture && a.name == textureAsset; });
    if (texture == bundle.index.assets.end()) {
        throw ContentError(file + ": its texture '" + textureFile +
                           "' is not an image of the bundle '" + bundle.index.name +
                           "' (list it before the atlas)");
    }
    // Decoded only to learn the width and height that the sprite rectangles are checked against.
    std::unique_ptr<engine::Texture2D> image;
    try {
        image = engine::Texture2D::FromEncoded("atlas", ReadText(root / textureFile), textureFile);
    } catch (const engine::Exception& e) {
        throw ContentError(e.what());
    }
    // Sprites are named by the atlas's folder, not by the atlas: "button" in ui/main.atlas becomes
    // "assets/ui/button". Two atlases in one folder therefore share a set of names.
    const std::string prefix =
        folder.empty() ? "assets/" : "assets/" + folder.generic_string() + "/";
    for (const rapidjson::Value& s : d["sprites"].GetArray()) {
        if (!s.IsObject() || !s.HasMember("name") || !s["name"].IsString() ||
            !s.HasMember("rect")) {
            throw ContentError(file + ": every sprite needs a 'name' and a 'rect'");
        }
        BundleAssetInfo sprite;
        sprite.name = prefix + s["name"].GetString();
        sprite.kind = AssetKind::Sprite;
        sprite.texture = textureAsset;
        // Reads a list of exactly `count` numbers into `out`. A missing key leaves the defaults
        // set below, so 'pivot' falls back to the centre and 'border' to zero; 'rect' was required
        // above.
        auto floats = [&](const char* key, float* out, rapidjson::SizeType count) {
            if (!s.HasMember(key)) return;
            const rapidjson::Value& v = s[key];
            if (!v.IsArray() || v.Size() != count) {
                throw ContentError(file + ": sprite '" + sprite.name + "': '" + key + "' needs " +
                                   std::to_string(count) + " numbers");
            }
            for (rapidjson::SizeType i = 0; i < count; ++i) {
                if (!v[i].IsNumber())
                    throw ContentError(file + ": sprite '" + sprite.name + "': '" + key +
                                       "' needs numbers");
                out[i] = static_cast<float>(v[i].GetDouble());
            }
        };
        float rect[4] = {}, pivot[2] = {0.5f, 0.5f}, border[4] = {};
        floats("rect", rect, 4);
        floats("pivot", pivot, 2);
        floats("border", border, 4);
        sprite.rect = {rect[0], rect[1], rect[2], rect[3]};
        sprite.pivot = {pivot[0], pivot[1]};
        sprite.border = {border[0], border[1], border[2], border[3]};
        if (s.HasMember("pixelsPerUnit") && s["pixelsPerUnit"].IsNumber()) {
            sprite.pixelsPerUnit = static_cast<float>(s["pixelsPerUnit"].GetDouble());
        }
        // The rectangle must have an area and lie within the image. In a texture 100 wide, x 80
        // with width 20 ends at 100 and passes, while x 90 with width 20 ends at 110 and fails.
        if (!(rect[2] > 0 && rect[3] > 0) || rect[0] < 0 || rect[1] < 0 ||
            rect[0] + rect[2] > static_cast<float>(image->width()) ||
            rect[1] + rect[3] > static_cast<float>(image->height())) {
            throw ContentError(file + ": sprite '" + sprite.name + "' is not inside the " +
                               std::to_string(image->width()) + "×" +
                               std::to_string(image->height()) + " texture");
        }
        bundle.index.assets.push_back(std::move(sprite));
    }
}

// Builds the index and the list of source files for one bundle. Apart from atlases and their
// textures the files are not read yet: WriteBundle loads them later, and ResolveReferences fills
// in the dependencies.
PlannedBundle PlanBundle(const BundlePlan& plan, const fs::path& root) {
    PlannedBundle bundle;
    bundle.index.name = plan.name;
    std::vector<std::string> atlases;
    for (const std::string& file : Expand(root, plan.files, "bundle '" + plan.name + "': file")) {
        bool isAtlas = false;
        auto kind = KindOf(file, isAtlas);
        if (!kind) {
            throw ContentError((root / file).string() + ": unknown asset kind (bundle '" +
                               plan.name + "'); see docs/bundle-format.md for the extensions");
        }
        if (isAtlas) {
            atlases.push_back(file);
            continue;
        }
        BundleAssetInfo asset;
        asset.name = "assets/" + file;
        asset.kind = *kind;
        // The asset's name serves as its entry name too, which ties the index to the bytes that
        // WriteBundle stores.
        asset.entry = asset.name;
        bundle.index.assets.push_back(asset);
        bundle.entries.emplace_back(asset.entry, root / file);
        // Templates, scenes and materials are the kinds that ResolveReferences parses as JSON; a
        // plain .json file counts as text and is not searched for references.
        if (*kind == AssetKind::Template || *kind == AssetKind::Scene ||
            *kind == AssetKind::Material) {
            bundle.references.push_back(file);
        }
    }
    // Atlases come after all other files, since each looks up its texture among the assets indexed
    // above.
    for (const std::string& atlas : atlases)
        AddAtlas(bundle, root, atlas);
    try {
        // The engine's own reader checks what the index will say (names, sprites).
        engine::ParseBundleIndex(engine::WriteBundleIndex(bundle.index),
                                 "bundle '" + plan.name + "'");
    } catch (const engine::Exception& e) {
        throw ContentError(e.what());
    }
    return bundle;
}

// Accepts the full name as well as the file name and the short name the engine derives from it,
// all regardless of letter case. It tells that something matches, not how many assets do.
bool HasAsset(const BundleIndex& index, std::string_view name) {
    return std::any_of(index.assets.begin(), index.assets.end(), [&](const BundleAssetInfo& a) {
        return EqualsIgnoreCase(a.name, name) ||
               EqualsIgnoreCase(engine::AssetFileName(a.name), name) ||
               EqualsIgnoreCase(engine::AssetShortName(a.name), name);
    });
}

// Checks the asset references of templates, scenes and materials, and records the other
// bundles they name as dependencies.
void ResolveReferences(PlannedBundle& bundle,
                       const std::map<std::string, const PlannedBundle*>& all,
                       const fs::path& root) {
    for (const std::string& relative : bundle.references) {
        const std::string file = (root / relative).string();
        rapidjson::Document d;
        Parse(d, ReadText(root / relative), file);
        // The walk keeps its own stack of pointers into the document, which must stay unchanged
        // until the stack is empty. The order of visits does not follow the file, so with several
        // broken references the one reported need not be the first in the text.
        std::vector<const rapidjson::Value*> stack{&d};
        while (!stack.empty()) {
            const rapidjson::Value* v = stack.back();
            stack.pop_back();
            if (v->IsArray()) {
                for (const rapidjson::Value& e : v->GetArray())
                    stack.push_back(&e);
                continue;
            }
            if (!v->IsObject()) continue;
            // Members are pushed before the object itself is judged, so references nested inside
            // another reference are checked as well.
            for (const auto& m : v->GetObject())
                stack.push_back(&m.value);
            auto asset = v->FindMember("asset");
            if (asset == v->MemberEnd() || !asset->value.IsString()) continue;
            // A reference without a 'bundle' string means the bundle that holds the referring
            // file.
            std::string target = bundle.index.name;
            if (auto b = v->FindMember("bundle"); b != v->MemberEnd() && b->value.IsString()) {
                target = b->value.GetString();
            }
            // Bundle names are matched exactly, unlike asset names, which HasAsset compares
            // without regard to case.
            auto found = all.find(target);
            if (found == all.end()) {
                throw ContentError(file + ": refers to the bundle '" + target +
                                   "', which the build does not make");
            }
            if (!HasAsset(found->second->index, asset->value.GetString())) {
                throw ContentError(file + ": refers to the asset '" +
                                   std::string(asset->value.GetString()) + "', which the bundle '" +
                                   target + "' lacks");
            }
            // A bundle does not depend on itself, and one that is named many times is recorded
            // once, in the order of discovery.
            auto& deps = bundle.index.dependencies;
            if (target != bundle.index.name &&
                std::find(deps.begin(), deps.end(), target) == deps.end()) {
                deps.push_back(target);
            }
        }
    }
}

// Script bundles: one per top-level module, lower-cased.
std::vector<PlannedBundle> PlanScripts(const fs::path& root, const std::string& folder) {
    // Keyed by the lower-cased module, so "UI/a.lua" and "ui/b.lua" would land in one bundle. The
    // map's order also makes the order of the script bundles independent of how the files were
    // found.
    std::map<std::string, PlannedBundle> bundles;
    if (folder.empty()) return {};
    const fs::path scripts = Inside(root, folder, "the scripts folder");
    if (!fs::is_directory(scripts))
        throw ContentError("the scripts folder '" + folder + "' does not exist");
    // The entry "." takes the whole folder. As `scripts` is the root here, the files come out
    // relative to it, and a symlink that leaves the scripts folder is refused even if it stays
    // inside the content tree.
    for (const std::string& file : Expand(scripts, {"."}, "scripts")) {
        if (ToLower(fs::path(file).extension().string()) != ".lua") {
            throw ContentError((scripts / file).string() +
                               ": the scripts folder holds Lua modules only");
        }
        // For "ui/Shop.lua" the module is "ui". A file directly in the scripts folder is a module
        // of its own and keeps its extension: "Main.lua" gives the bundle "luabytes/main.lua".
        const auto slash = file.find('/');
        const std::string module =
            ToLower(slash == std::string::npos ? file : file.substr(0, slash));
        PlannedBundle& bundle = bundles[module];
        bundle.index.name = "luabytes/" + module;
        if (!engine::IsValidBundleName(bundle.index.name)) {
            throw ContentError((scripts / file).string() + ": '" + module +
                               "' cannot name a module");
        }
        BundleAssetInfo asset;
        // The path keeps its letter case although the bundle's name does not: "ui/Shop.lua" is
        // stored as "assets/luabytes/ui/Shop.lua.bytes" in the bundle "luabytes/ui".
        asset.name = "assets/luabytes/" + file + ".bytes";
        asset.kind = AssetKind::Text;
        asset.entry = asset.name;
        bundle.index.assets.push_back(asset);
        bundle.entries.emplace_back(asset.entry, scripts / file);
    }
    std::vector<PlannedBundle> list;
    for (auto& [name, bundle] : bundles)
        list.push_back(std::move(bundle));
    return list;
}

// ---- output -------------------------------------------------------------------------------

BuiltFile FileEntry(const std::string& relative, std::string_view bytes) {
    try {
        return {relative, Brivok::FileTool::GetMD5Hash(bytes), bytes.size()};
    } catch (const engine::Exception& e) {
        throw ContentError(e.what());
    }
}

// A file the build wrote without holding its bytes (a bundle archive), read back.
BuiltFile ReadBackEntry(const fs::path& output, const std::string& relative) {
    return FileEntry(relative, ReadText(output / relative));
}

// Creates the parent folders first, because copied files keep their subfolders in the output. The
// atomic write is meant to keep a reader from meeting a half-written file.
void Write(const fs::path& path, std::string_view bytes) {
    try {
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    } catch (const engine::IOException& e) {
        throw ContentError(e.what());
    }
}

void WriteArchive(const engine::BundleWriter& writer, const BundleIndex& index,
                  const fs::path& output) {
    // A bundle's name is also its path in the output, and it may hold slashes: "luabytes/ui" needs
    // the folder "luabytes" to exist before the archive is written.
    const fs::path path = output / index.name;
    try {
        engine::files::EnsureDirectory(path.parent_path());
        writer.WriteFile(index, path);
    } catch (const engine::Exception& e) {
        throw ContentError(e.what());
    }
}

void WriteBundle(const PlannedBundle& bundle, const fs::path& output) {
    engine::BundleWriter writer;
    for (const auto& [entry, file] : bundle.entries) {
        std::string bytes = ReadText(file);
        // Tests the source file's extension, because the entry name of a script ends in ".bytes".
        // Lua files listed in an ordinary bundle are checked here too.
        if (ToLower(file.extension().string()) == ".lua") CheckLuaSyntax(file, bytes);
        writer.AddEntry(entry, std::move(bytes));
    }
    WriteArchive(writer, bundle.index, output);
}

// The first record holds the version alone. Each later one holds a path, its MD5, its size in
// bytes and the version again. BuildContent and LayOutServer both call this, so equal build
// results give equal lists.
std::string VersionsCsv(const BuildResult& build) {
    std::vector<Brivok::Csv::Record> records{{build.version}};
    for (const BuiltFile& file : build.files)
        records.push_back({file.path, file.md5, std::to_string(file.size), build.version});
    return Brivok::Csv::Write(records);
}

}  // namespace

BuildResult BuildContent(const BuildOptions& options) {
    const fs::path root = options.source;
    if (!fs::is_directory(root))
        throw ContentError("the content source '" + root.string() + "' is not a folder");
    // A description named in the options replaces build.json, but the paths inside it are still
    // resolved against the content source.
    Description description =
        ReadDescription(options.description.empty() ? root / "build.json" : options.description);
    BuildResult build;
    build.version = options.version.empty() ? description.version : options.version;
    build.platform = options.platform.empty() ? description.platform : options.platform;
    build.channels = description.channels;
    // The version becomes a field of versions.csv and the name of a folder on the server. A comma
    // or quote would disturb the first, while a slash or ".." would lead the second elsewhere.
    if (build.version.empty() || build.version.find_first_of(",\"\r\n/\\") != std::string::npos ||
        build.version == "." || build.version == "..") {
        throw ContentError("the build needs a version without commas, quotes or slashes");
    }
    // The platform is a single folder level, so the slash that a bundle's name may hold is refused
    // here.
    if (!engine::IsValidBundleName(build.platform) ||
        build.platform.find('/') != std::string::npos) {
        throw ContentError("'" + build.platform + "' cannot be a platform folder");
    }

    std::vector<PlannedBundle> bundles;
    std::map<std::string, const PlannedBundle*> byName;
    for (const BundlePlan& plan : description.bundles) {
        bundles.push_back(PlanBundle(plan, root));
    }
    for (PlannedBundle& scripts : PlanScripts(root, description.scripts))
        bundles.push_back(std::move(scripts));
    // The map holds pointers into the vector, so it is filled only after the last bundle was
    // added; a later push_back could move the elements and leave the pointers dangling.
    for (const PlannedBundle& bundle : bundles) {
        if (!byName.emplace(bundle.index.name, &bundle).second) {
            throw ContentError("the bundle '" + bundle.index.name + "' is described twice");
        }
    }
    // Must come before any bundle is written, since the dependencies recorded here go into both
    // the archive's index and the manifest.
    for (PlannedBundle& bundle : bundles)
        ResolveReferences(bundle, byName, root);
    // Every output file has a path of its own; the two lists are written last.
    const std::vector<std::string> copied = Expand(root, description.files, "file");
    // Starts with the files that the build writes itself, so neither a bundle nor a copied file
    // can take their names.
    std::set<std::string> outputs = {"versions.csv", "FileInfos.txt", kManifestBundle};
    auto claim = [&outputs](const std::string& path, const std::string& what) {
        // The insertion fails for an exact repeat. The path is then in the set itself, hence the
        // test `other != path` below. The added slash keeps "ab" from clashing with "a".
        bool clash = !outputs.insert(path).second;
        // A bundle "a" and a file "a/b" cannot both exist either.
        for (const std::string& other : outputs) {
            clash = clash || (other != path &&
                              (other.rfind(path + "/", 0) == 0 || path.rfind(other + "/", 0) == 0));
        }
        if (clash) throw ContentError(what + " '" + path + "' collides with another output file");
    };
    for (const PlannedBundle& bundle : bundles)
        claim(bundle.index.name, "the bundle");
    for (const std::string& file : copied) {
        CheckDeliverableName(file);
        claim(file, "the copied file");
    }

    const fs::path output = options.output;
    std::vector<engine::AssetBundleManifest::Entry> manifest;
    // Output starts here, after all planning and path checks have passed. Reading or Lua errors
    // can still stop the build in this loop, before the lists are written.
    for (const PlannedBundle& bundle : bundles) {
        WriteBundle(bundle, output);
        build.files.push_back(ReadBackEntry(output, bundle.index.name));
        manifest.push_back({bundle.index.name, bundle.index.dependencies});
    }
    // The manifest lists every other bundle with its dependencies, so it is made after them. It
    // does not list itself, but it joins build.files and so appears in versions.csv.
    BundleIndex manifestIndex;
    manifestIndex.name = kManifestBundle;
    manifestIndex.assets.push_back(
        {kManifestAsset, AssetKind::Manifest, kManifestAsset, {}, {}, {}, {}, 100});
    engine::BundleWriter manifestWriter;
    manifestWriter.AddEntry(kManifestAsset, engine::AssetBundleManifest::Write(manifest));
    WriteArchive(manifestWriter, manifestIndex, output);
    build.files.push_back(ReadBackEntry(output, kManifestBundle));
    for (const std::string& file : copied) {
        // One read serves both the copy and its hash, so the list describes exactly what was
        // written even if the source changes meanwhile.
        const std::string bytes = ReadText(root / file);
        Write(output / file, bytes);
        build.files.push_back(FileEntry(file, bytes));
    }

    // Made from build.files, which by now holds the bundles, the manifest and the copied files. It
    // lists neither itself nor FileInfos.txt.
    Write(output / "versions.csv", VersionsCsv(build));
    std::vector<Brivok::PathAndName> shipped;
    for (const BuiltFile& file : build.files)
        shipped.push_back(Brivok::PathAndName::ForFile(file.path));
    // FileInfos.txt names versions.csv too, though that file is not in build.files.
    shipped.push_back(Brivok::PathAndName::ForFile("versions.csv"));
    Write(output / "FileInfos.txt", Brivok::PathAndName::WriteList(shipped));

    // Comes last because LayOutServer reads the finished files back from the output folder.
    if (options.server) LayOutServer(build, output, *options.server, options.signingKey);
    return build;
}

void LayOutServer(const BuildResult& build, const fs::path& dataFolder, const fs::path& server,
                  const std::string& signingKey) {
    // For platform "Android" and version "1.0.0" the files go to version/Android/1.0.0 under the
    // server folder, while version.txt lies one level higher and is shared by all versions of the
    // platform.
    const fs::path platform = server / "version" / build.platform;
    const fs::path folder = platform / build.version;
    for (const BuiltFile& file : build.files)
        Write(folder / file.path, ReadText(dataFolder / file.path));
    // The same string is written and signed, so the signature covers the exact bytes of
    // versions.csv.
    const std::string manifest = VersionsCsv(build);
    Write(folder / "versions.csv", manifest);
    if (!signingKey.empty()) {
        Write(folder /
                  (std::string("versions.csv") + std::string(Brivok::ManifestSignature::kSuffix)),
              Brivok::ManifestSignature::Sign(manifest, signingKey));
    }

    // version.txt: this version for each of the build's channels, other channels as they were.
    std::vector<std::pair<int, std::string>> entries;
    // Updated after the version's files are in place, so that no channel is pointed at a folder
    // still being filled.
    const fs::path list = platform / "version.txt";
    std::optional<std::string> listed;
    try {
        listed = engine::files::ReadFileIfExists(list);
    } catch (const engine::IOException& e) {
        throw ContentError(e.what());
    }
    // Without an existing list the result holds just this build's channels. A list that cannot be
    // understood stops the work before it is overwritten, which keeps the other channels' entries
    // from being lost.
    if (listed) {
        rapidjson::Document d;
        Parse(d, *listed, list.string());
        if (!d.IsArray()) throw ContentError(list.string() + ": not a JSON array");
        for (const rapidjson::Value& e : d.GetArray()) {
            if (!e.IsObject() || !e.HasMember("channel") || !e["channel"].IsInt() ||
                !e.HasMember("version") || !e["version"].IsString()) {
                throw ContentError(list.string() +
                                   ": every entry needs a 'channel' and a 'version'");
            }
            const int channel = e["channel"].GetInt();
            // Entries of the build's own channels are dropped here and added again below. With
            // channels 1 and 2 at "1.0.0", a build of "1.1.0" for channel 2 leaves 1 at "1.0.0"
            // and puts 2 at "1.1.0" after it.
            if (std::find(build.channels.begin(), build.channels.end(), channel) ==
                build.channels.end()) {
                entries.emplace_back(channel, e["version"].GetString());
            }
        }
    }
    for (int channel : build.channels)
        entries.emplace_back(channel, build.version);
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartArray();
    for (const auto& [channel, version] : entries) {
        w.StartObject();
        w.Key("channel");
        w.Int(channel);
        w.Key("version");
        w.String(version.c_str());
        w.EndObject();
    }
    w.EndArray();
    Write(list, std::string(buffer.GetString(), buffer.GetSize()) + "\n");
}

// Lists a finished archive as text for a person to read: the bundle's name, a line for each
// dependency, then a line for each asset in index order. For a sprite the texture it is cut from
// is added. An archive that cannot be opened gives a ContentError.
std::string DescribeBundle(const fs::path& path) {
    std::unique_ptr<engine::BundleArchive> archive;
    try {
        archive = engine::BundleArchive::Open(ReadText(path), path.string());
    } catch (const engine::Exception& e) {
        throw ContentError(e.what());
    }
    const BundleIndex& index = archive->index();
    std::ostringstream out;
    out << "bundle " << index.name << "\n";
    for (const std::string& dep : index.dependencies)
        out << "  depends on " << dep << "\n";
    for (const BundleAssetInfo& asset : index.assets) {
        out << "  " << engine::AssetKindName(asset.kind) << "\t" << asset.name;
        if (asset.kind == AssetKind::Sprite) out << "\t(on " << asset.texture << ")";
        out << "\n";
    }
    return out.str();
}

}  // namespace brivok::content
