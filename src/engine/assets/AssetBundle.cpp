/*
 * Opens bundle archives, registers them with the engine under unique names, and turns their
 * entries into live objects on demand. A load by name goes from the name indexes to a slot, where
 * the object is made once and then reused until it is destroyed. Sprites, materials and templates
 * come back through the same lookups for what they refer to, so making one asset can make others.
 * An asynchronous load only reads the archive on its worker thread; registration happens later, in
 * FinishRequest. Unloading either destroys what the slots hold or hands it to the engine, and then
 * frees the bundle itself.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <unordered_map>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetState.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "engine/core/Strings.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {

using strings::EqualsIgnoreCase;

constexpr const char* kLoadFailed = "AssetBundle load failed: ";

// Case-insensitive hashing and equality over string views, so that lookups by any spelling of
// a name neither copy nor lowercase it.
struct CaseInsensitiveHash {
    using is_transparent = void;
    // Lowercases each character before mixing it in: names that CaseInsensitiveEqual treats as
    // equal must get the same hash, or a lookup would search the wrong bucket.
    std::size_t operator()(std::string_view text) const {
        std::size_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : text)
            hash = (hash ^ static_cast<unsigned char>(strings::ToLower(c))) * 1099511628211ull;
        return hash;
    }
};
struct CaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreCase(a, b); }
};

// Asset indices by one kind of name, in index order.
using NameIndex = std::unordered_map<std::string, std::vector<std::uint32_t>, CaseInsensitiveHash,
                                     CaseInsensitiveEqual>;

// The result points into the map. It stays valid because the indexes are filled in the bundle's
// constructor and not changed afterwards.
const std::vector<std::uint32_t>* Lookup(const NameIndex& index, std::string_view name) {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &it->second;
}

}  // namespace

// What the bundle has made of its index: one slot per asset, and the scene that holds its
// templates.
struct AssetBundle::Loaded {
    // At most one of `asset` and `root` is used, depending on the kind of the entry. The slot owns
    // `asset` and `wholeSprite`, while the object behind `root` lives in the `templates` scene.
    struct Slot {
        std::unique_ptr<Asset> asset;
        Ref<GameObject> root;                 // templates
        std::unique_ptr<Sprite> wholeSprite;  // textures, loaded as a sprite
        bool making = false;                  // a template that refers to itself
    };
    std::vector<Slot> slots;
    std::unique_ptr<Scene> templates;
    // Set at the start of Unload, so that a load by name or type made during the teardown gets
    // null instead of refilling a slot.
    bool unloaded = false;
    // A name may be the full asset path, the file name or the short name; lookups try them in
    // that order.
    NameIndex byPath, byFile, byShort;
};

// What the worker hands over: an archive on success, or a null archive with the error text.
struct AssetBundleCreateRequest::Pending {
    struct Result {
        std::unique_ptr<BundleArchive> archive;
        std::string error;
    };
    // Comes from std::async, so destroying it before the worker is done blocks until the worker
    // finishes.
    std::future<Result> result;
};

AssetBundleCreateRequest::~AssetBundleCreateRequest() = default;

AssetBundle* AssetBundleCreateRequest::assetBundle() const {
    return bundle_.get();
}

// Blocks until the archive is read, then registers the bundle right away instead of at the next
// pump. The request is still in the engine's list; the pump later finds it done and drops it.
// Returns null when the load failed.
AssetBundle* AssetBundleCreateRequest::WaitForCompletion() {
    if (!done_) {
        // The wait is done here and FinishRequest gets false, because passing true means shutdown
        // and would discard the archive.
        pending_->result.wait();
        AssetBundle::FinishRequest(*this, false);
    }
    return assetBundle();
}

// The base is initialised first, so the name is read before the archive is moved into its member.
AssetBundle::AssetBundle(std::unique_ptr<BundleArchive> archive)
    : Object(archive->index().name),
      archive_(std::move(archive)),
      loaded_(std::make_unique<Loaded>()) {
    const auto& assets = archive_->index().assets;
    // One slot for each entry, scenes included, so that a position in the archive's index is also
    // the position of its slot.
    loaded_->slots.resize(assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Scenes stay out of the name indexes and are found through FindSceneEntry instead.
        if (assets[i].kind == AssetKind::Scene) continue;
        const std::string& path = assets[i].name;
        const auto index = static_cast<std::uint32_t>(i);
        // Each name maps to a list because different assets may share one: "a/icon.png" and
        // "b/icon.png" have separate full paths but the same file name.
        loaded_->byPath[path].push_back(index);
        loaded_->byFile[std::string(AssetFileName(path))].push_back(index);
        loaded_->byShort[std::string(AssetShortName(path))].push_back(index);
    }
}

AssetBundle::~AssetBundle() = default;

// ---- opening ------------------------------------------------------------------------------

AssetBundle* AssetBundle::Register(std::unique_ptr<BundleArchive> archive) {
    // Names are compared exactly here, case included. On a duplicate the new archive is freed on
    // return and the bundle already open is left as it was.
    detail::AssetState& state = Engine::Current().assets();
    const std::string& name = archive->index().name;
    if (state.FindBundle(name)) {
        Debug::LogError(std::string(kLoadFailed) + archive->source() + ": a bundle named '" + name +
                        "' is loaded already");
        return nullptr;
    }
    std::unique_ptr<AssetBundle> bundle(new AssetBundle(std::move(archive)));
    AssetBundle* raw = bundle.get();
    state.AddBundle(std::move(bundle));
    return raw;
}

AssetBundle* AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    try {
        return Register(BundleArchive::Open(files::ReadFile(path), path.string()));
    } catch (const Exception& e) {
        // Failures derived from Exception, from reading the file or opening the archive, end here
        // as a log line and a null result.
        Debug::LogError(std::string(kLoadFailed) + e.what());
        return nullptr;
    }
}

AssetBundle* AssetBundle::LoadFromMemory(std::string bytes) {
    return LoadFromMemory(std::move(bytes), "memory");
}

AssetBundle* AssetBundle::LoadFromMemory(std::string bytes, const std::string& source) {
    try {
        return Register(BundleArchive::Open(std::move(bytes), source));
    } catch (const Exception& e) {
        Debug::LogError(std::string(kLoadFailed) + e.what());
        return nullptr;
    }
}

AssetBundle* AssetBundle::LoadFromMemory(std::span<const std::uint8_t> bytes) {
    return LoadFromMemory(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Starts reading on a worker thread and returns at once. The worker only fills its result; logging
// and registering are left to FinishRequest. Needs a current engine, which tracks the request.
std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(
    const std::filesystem::path& path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->pending_ = std::make_unique<AssetBundleCreateRequest::Pending>();
    // The path is captured by value, because the caller's may be gone before the worker reads it.
    request->pending_->result = std::async(std::launch::async, [path] {
        AssetBundleCreateRequest::Pending::Result result;
        try {
            result.archive = BundleArchive::Open(files::ReadFile(path), path.string());
        } catch (const std::exception& e) {
            result.error = e.what();
        }
        return result;
    });
    // The engine's share keeps the request alive, so the bundle is still registered when the
    // caller drops its pointer.
    Engine::Current().assets().Track(request);
    return request;
}

// Returns true once the request is settled, whether it succeeded or failed, and false only while
// the worker is still busy and `wait` is false. Calling it again on a settled request does
// nothing.
bool AssetBundle::FinishRequest(AssetBundleCreateRequest& request, bool wait) {
    if (request.done_) return true;
    auto& future = request.pending_->result;
    if (!wait && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return false;
    }
    AssetBundleCreateRequest::Pending::Result result = future.get();
    // Set before anything is logged or registered, so a nested call returns at the top. That
    // matters because a future gives its result only once.
    request.done_ = true;
    if (wait) return true;  // shutting down: nothing is registered any more
    if (!result.archive) {
        Debug::LogError(std::string(kLoadFailed) + result.error);
        return true;
    }
    request.bundle_ = Register(std::move(result.archive));
    return true;
}

// Returns a copy of the list, which the caller can walk while bundles are being unloaded. The
// pointers in it do not keep the bundles alive.
std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> all;
    for (const auto& bundle : Engine::Current().assets().bundles())
        all.push_back(bundle.get());
    return all;
}

AssetBundle* AssetBundle::GetLoadedAssetBundle(std::string_view name) {
    return Engine::Current().assets().FindBundle(name);
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    for (AssetBundle* bundle : GetAllLoadedAssetBundles())
        bundle->Unload(unloadAllObjects);
}

// ---- unloading ----------------------------------------------------------------------------

void AssetBundle::ReleaseAssets(bool destroy) {
    detail::AssetState& state = Engine::Current().assets();
    // Empties the slots in both modes. Objects to destroy are marked destroyed first and freed
    // when the local array goes out of scope; the others change owner.
    for (Loaded::Slot& slot : loaded_->slots) {
        // The covering sprite comes before the texture it shows, so it is destroyed or handed over
        // first.
        std::unique_ptr<Asset> assets[] = {std::move(slot.wholeSprite), std::move(slot.asset)};
        for (std::unique_ptr<Asset>& asset : assets) {
            if (!asset) continue;
            if (destroy) {
                Object::DestroyImmediate(asset.get());
            } else {
                // From here on the asset counts as engine-owned, so destroying it later also frees
                // it. One that was destroyed before the unload is freed by AdoptAsset.
                state.AdoptAsset(std::move(asset));
            }
        }
    }
    if (loaded_->templates) {
        if (destroy) {
            loaded_->templates->DestroyAllObjects();
            loaded_->templates.reset();
        } else {
            // The scene goes over whole, since it owns the template objects that refs may still
            // point to.
            state.AdoptTemplates(std::move(loaded_->templates));
        }
    }
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // Stops a second call, including one made while the assets below are being released.
    if (loaded_->unloaded) return;
    loaded_->unloaded = true;
    ReleaseAssets(unloadAllLoadedObjects);
    MarkDestroyed();
    // Frees this bundle; nothing of it may be touched after this line.
    std::unique_ptr<AssetBundle> self = Engine::Current().assets().RemoveBundle(this);
}

// Destroying the bundle like any other object keeps the assets loaded from it: they pass to the
// engine.
void AssetBundle::DestroyNow() {
    Unload(false);
}

// ---- lookups ------------------------------------------------------------------------------

template <class Visit>
bool AssetBundle::ForEachCandidate(std::string_view name, Visit&& visit) const {
    // Full paths first, then file names, then short names; a name that matches an asset in
    // several ways is visited once, at its best match.
    const auto& assets = archive_->index().assets;
    const NameIndex* indexes[] = {&loaded_->byPath, &loaded_->byFile, &loaded_->byShort};
    for (int level = 0; level < 3; ++level) {
        const std::vector<std::uint32_t>* found = Lookup(*indexes[level], name);
        if (!found) continue;
        for (std::uint32_t index : *found) {
            const std::string& path = assets[index].name;
            // An asset stored without a folder, such as "icon.png", is in both the path and the
            // file name index. It was visited at level 0, so it is skipped here.
            if (level >= 1 && EqualsIgnoreCase(path, name)) continue;
            // The same for a file name without an extension, where the file name and the short
            // name are equal.
            if (level == 2 && EqualsIgnoreCase(AssetFileName(path), name)) continue;
            if (visit(static_cast<std::size_t>(index))) return true;
        }
    }
    return false;
}

bool AssetBundle::Contains(std::string_view name) const {
    // Only looks at the indexes, so asking makes no asset. A true answer does not promise that the
    // asset will load.
    return ForEachCandidate(name, [](std::size_t) { return true; }) ||
           FindSceneEntry(name) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const BundleAssetInfo& asset : archive_->index().assets) {
        if (asset.kind != AssetKind::Scene) names.push_back(asset.name);
    }
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> names;
    for (const BundleAssetInfo& asset : archive_->index().assets) {
        if (asset.kind == AssetKind::Scene) names.push_back(asset.name);
    }
    return names;
}

const std::vector<std::string>& AssetBundle::dependencies() const {
    return archive_->index().dependencies;
}

const std::string& AssetBundle::source() const {
    return archive_->source();
}

std::string AssetBundle::ReadEntry(const std::string& entry) const {
    return archive_->ReadEntry(entry);
}

// Takes the first scene in index order that matches in any of the three forms. Unlike asset
// lookups, a full path gets no preference over a short name that matches earlier. The result
// points into the archive's index and lives no longer than the bundle.
const std::string* AssetBundle::FindSceneEntry(std::string_view name) const {
    for (const BundleAssetInfo& asset : archive_->index().assets) {
        if (asset.kind != AssetKind::Scene) continue;
        if (EqualsIgnoreCase(asset.name, name) ||
            EqualsIgnoreCase(AssetFileName(asset.name), name) ||
            EqualsIgnoreCase(AssetShortName(asset.name), name)) {
            return &asset.entry;
        }
    }
    return nullptr;
}

Object* AssetBundle::LoadAsset(std::string_view name) {
    return LoadAssetOfType(name, [](const Object*) { return true; });
}

// Tries the candidates until one both loads and passes `accepts`. If "hero" is the short name of
// an audio clip and of a texture, asking for a texture makes the clip, rejects it and goes on. The
// rejected clip stays in its slot for later.
Object* AssetBundle::LoadAssetOfType(std::string_view name,
                                     const std::function<bool(const Object*)>& accepts) {
    if (loaded_->unloaded) return nullptr;
    Object* found = nullptr;
    ForEachCandidate(name, [&](std::size_t index) {
        found = LoadEntry(index, accepts);
        return found != nullptr;
    });
    return found;
}

// Resolves a link found inside an asset; an empty bundle name means this bundle. A bundle that is
// not open throws, while a name without a matching asset returns null, so callers must handle
// both.
Object* AssetBundle::LoadReferencedAsset(std::string_view bundle, std::string_view name,
                                         const std::function<bool(const Object*)>& accepts) {
    AssetBundle* owner = bundle.empty() ? this : GetLoadedAssetBundle(bundle);
    if (!owner) throw FormatException("the bundle '" + std::string(bundle) + "' is not loaded");
    return owner->LoadAssetOfType(name, accepts);
}

// Gives at most one object per entry, in index order. Entries that fail to load are left out, so
// one bad asset does not spoil the rest.
std::vector<Object*> AssetBundle::LoadAllOfType(const std::function<bool(const Object*)>& accepts) {
    std::vector<Object*> all;
    if (loaded_->unloaded) return all;
    for (std::size_t i = 0; i < loaded_->slots.size(); ++i) {
        if (Object* found = LoadEntry(i, accepts)) all.push_back(found);
    }
    return all;
}

// Makes the entry's object and returns it if `accepts` takes it. A texture gets a second chance as
// a sprite, so a filter that takes both receives the texture.
Object* AssetBundle::LoadEntry(std::size_t index,
                               const std::function<bool(const Object*)>& accepts) {
    const BundleAssetInfo& info = archive_->index().assets[index];
    if (info.kind == AssetKind::Scene) return nullptr;
    Object* made = MakeAsset(index);
    if (!made) return nullptr;
    if (accepts(made)) return made;
    if (info.kind != AssetKind::Texture) return nullptr;
    // A texture also loads as a sprite that covers it.
    Loaded::Slot& slot = loaded_->slots[index];
    // Made on first request and kept, so repeated loads return the same sprite. It is built again
    // if it was destroyed in between.
    if (!slot.wholeSprite || slot.wholeSprite->IsDestroyed()) {
        auto* texture = static_cast<Texture2D*>(made);
        // A 64 by 32 texture gives the rect 0, 0, 64, 32, with the pivot at its centre.
        slot.wholeSprite = std::make_unique<Sprite>(
            texture->name(), texture,
            Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
            Vector2{0.5f, 0.5f});
    }
    return accepts(slot.wholeSprite.get()) ? slot.wholeSprite.get() : nullptr;
}

// ---- making assets ------------------------------------------------------------------------

namespace {

// For the text Shader "Custom/Glow" the quotes are at 7 and 19, so 11 characters from position 8
// are taken. With no quoted name, or an empty one, the fallback is used.
std::string ShaderNameOf(std::string_view text, std::string_view fallback) {
    // The name a shader file declares first: Shader "Custom/Name" { ... }.
    const auto at = text.find("Shader");
    if (at != std::string_view::npos) {
        const auto open = text.find('"', at);
        const auto close = open == std::string_view::npos ? open : text.find('"', open + 1);
        if (close != std::string_view::npos && close > open + 1) {
            return std::string(text.substr(open + 1, close - open - 1));
        }
    }
    return std::string(fallback);
}

// Builds a material from its JSON form. Each section may be absent, but a value of the wrong kind
// or a texture that cannot be found throws, so no half-filled material is returned. The messages
// do not name the bundle; MakeAsset adds that.
std::unique_ptr<Material> ParseMaterial(std::string_view json, std::string name,
                                        const AssetLookup& assets) {
    rapidjson::Document document;
    if (!engine::json::ParseFirstValue(document, json).empty() || !document.IsObject()) {
        throw FormatException("a material is a JSON object");
    }
    std::string shaderName = "Standard";
    if (const rapidjson::Value* shader = json::Member(document, "shader")) {
        if (!shader->IsString()) throw FormatException("'shader' must be a name");
        shaderName = shader->GetString();
    }
    auto material = std::make_unique<Material>(Shader::FindOrCreate(shaderName), std::move(name));
    auto numbers = [](const rapidjson::Value& v, float* out, std::size_t count) {
        // Three numbers are enough where four are wanted: [0.2, 0.4, 0.6] becomes 0.2, 0.4, 0.6,
        // 1. That default is written before the loop, so a fourth number replaces it.
        if (!v.IsArray() || (v.Size() != count && !(count == 4 && v.Size() == 3))) return false;
        out[3] = 1;
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            if (!v[i].IsNumber()) return false;
            out[i] = static_cast<float>(v[i].GetDouble());
        }
        return true;
    };
    // Null means the section is absent and is skipped by the callers; a section that is not an
    // object throws.
    auto section = [&](const char* key) -> const rapidjson::Value* {
        const rapidjson::Value* value = json::Member(document, key);
        if (value && !value->IsObject())
            throw FormatException(std::string("'") + key + "' must be an object");
        return value;
    };
    if (const auto* floats = section("floats")) {
        for (const auto& m : floats->GetObject()) {
            if (!m.value.IsNumber())
                throw FormatException(std::string("float '") + m.name.GetString() +
                                      "' is no number");
            material->SetFloat(m.name.GetString(), static_cast<float>(m.value.GetDouble()));
        }
    }
    for (const char* key : {"colors", "vectors"}) {
        const auto* values = section(key);
        if (!values) continue;
        for (const auto& m : values->GetObject()) {
            float v[4] = {0, 0, 0, 1};
            if (!numbers(m.value, v, 4))
                throw FormatException(std::string("'") + m.name.GetString() + "' needs 4 numbers");
            // Both sections have the same layout, so the first letter of the key is enough to tell
            // colours from vectors.
            if (key[0] == 'c') {
                material->SetColor(m.name.GetString(), Color{v[0], v[1], v[2], v[3]});
            } else {
                material->SetVector(m.name.GetString(), Vector4{v[0], v[1], v[2], v[3]});
            }
        }
    }
    if (const auto* textures = section("textures")) {
        for (const auto& m : textures->GetObject()) {
            const rapidjson::Value& link = m.value;
            // An explicit null leaves the texture unset and is not an error.
            if (link.IsNull()) continue;
            if (!link.IsObject() || !link.HasMember("asset") || !link["asset"].IsString() ||
                (link.HasMember("bundle") && !link["bundle"].IsString())) {
                throw FormatException(std::string("texture '") + m.name.GetString() +
                                      "' must name an 'asset' (and a 'bundle')");
            }
            const std::string bundle = link.HasMember("bundle") ? link["bundle"].GetString() : "";
            const std::string asset = link["asset"].GetString();
            // The filter lets through nothing but textures, which is what makes the static_cast
            // below valid.
            Object* found = assets(bundle, asset, [](const Object* o) {
                return dynamic_cast<const Texture2D*>(o) != nullptr;
            });
            if (!found)
                throw FormatException("no texture '" + asset + "' for '" + m.name.GetString() +
                                      "'");
            material->SetTexture(m.name.GetString(), static_cast<Texture2D*>(found));
        }
    }
    return material;
}

}  // namespace

// Returns the object of one slot, making it if there is none. Failures derived from Exception are
// logged and give null, and the slot is not marked as failed, so the next request tries again.
Object* AssetBundle::MakeAsset(std::size_t index) {
    Loaded::Slot& slot = loaded_->slots[index];
    const BundleAssetInfo& info = archive_->index().assets[index];
    // A destroyed asset is still held by its slot but counts as missing. It is made again from the
    // archive, and the old object is freed when the new one takes its place.
    if (slot.asset && !slot.asset->IsDestroyed()) return slot.asset.get();
    if (slot.root) return slot.root.get();
    // Reached when making this asset led back to it through a link. Without the check the two
    // calls would recurse without end.
    if (slot.making) {
        Debug::LogError(source() + ": asset '" + info.name + "' refers to itself");
        return nullptr;
    }
    const std::string where =
        source() + ": entry '" + (info.entry.empty() ? info.name : info.entry) + "'";
    const std::string shortName(AssetShortName(info.name));
    // Lets materials and templates load what they name from this bundle or another open one,
    // through LoadReferencedAsset.
    const AssetLookup lookup = std::bind_front(&AssetBundle::LoadReferencedAsset, this);
    slot.making = true;
    // Clears the flag on every way out, exceptions included; a flag left set would make later
    // loads report a self-reference. The reference into the slot holds during nested loads because
    // the slot list is not resized after construction.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{slot.making};
    try {
        switch (info.kind) {
            case AssetKind::Text:
                slot.asset =
                    std::make_unique<TextAsset>(shortName, archive_->ReadEntry(info.entry));
                break;
            case AssetKind::Texture:
                slot.asset =
                    Texture2D::FromEncoded(shortName, archive_->ReadEntry(info.entry), where);
                break;
            case AssetKind::Sprite: {
                // The texture is looked up by name in this bundle only. It comes from its own
                // slot, so sprites cut from one texture share it.
                auto* texture =
                    static_cast<Texture2D*>(LoadAssetOfType(info.texture, [](const Object* o) {
                        return dynamic_cast<const Texture2D*>(o) != nullptr;
                    }));
                if (!texture) {
                    throw FormatException(source() + ": sprite '" + info.name + "': its texture '" +
                                          info.texture + "' did not load");
                }
                try {
                    Sprite::CheckRect(*texture, info.rect);
                } catch (const ArgumentException& e) {
                    throw FormatException(source() + ": sprite '" + info.name + "': " + e.what());
                }
                slot.asset = std::make_unique<Sprite>(shortName, texture, info.rect, info.pivot,
                                                      info.pixelsPerUnit, info.border);
                break;
            }
            case AssetKind::Audio:
                slot.asset = AudioClip::FromFile(shortName, archive_->ReadEntry(info.entry), where);
                break;
            case AssetKind::Template: {
                // One scene holds all templates of the bundle and is created with the first of
                // them.
                if (!loaded_->templates) {
                    loaded_->templates =
                        std::make_unique<Scene>("templates of " + name(), false, true);
                }
                slot.root = ReadObjectTemplate(archive_->ReadEntry(info.entry), *loaded_->templates,
                                               where, lookup, shortName);
                // Returned here because a template leaves `slot.asset` empty, which is what the
                // end of the function returns.
                return slot.root.get();
            }
            case AssetKind::Manifest:
                slot.asset = std::make_unique<AssetBundleManifest>(
                    shortName, AssetBundleManifest::Parse(archive_->ReadEntry(info.entry), where));
                break;
            case AssetKind::Material:
                try {
                    slot.asset = ParseMaterial(archive_->ReadEntry(info.entry), shortName, lookup);
                } catch (const FormatException& e) {
                    throw FormatException(where + ": " + e.what());
                }
                break;
            case AssetKind::Shader: {
                const std::string text = archive_->ReadEntry(info.entry);
                auto shader = std::make_unique<Shader>(ShaderNameOf(text, shortName));
                // The engine keeps only a ref, so FindShader can return the shader by name while
                // the slot owns it. Moving the pointer into the slot does not move the object.
                Engine::Current().assets().AddShader(shader.get());
                slot.asset = std::move(shader);
                break;
            }
            case AssetKind::Font:
                slot.asset = Font::FromBytes(shortName, archive_->ReadEntry(info.entry), where);
                break;
            // LoadEntry turns scenes away before this point; the case completes the switch and
            // returns null without a log line.
            case AssetKind::Scene:
                return nullptr;
        }
    } catch (const Exception& e) {
        Debug::LogError(std::string("Asset '") + info.name + "' could not be loaded: " + e.what());
        return nullptr;
    }
    return slot.asset.get();
}

}  // namespace engine
