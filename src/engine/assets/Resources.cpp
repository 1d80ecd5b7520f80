/*
 * Loads files from the resource folder as assets and remembers them in one table, keyed by kind
 * and path. Load looks there first and otherwise has Make find the file and build the asset; the
 * typed loaders only fix the kind. The table holds Refs, so an asset destroyed elsewhere shows up
 * as null and is made anew on the next Load.
 */
#include "engine/assets/Resources.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {

// The order decides when several files share a name: Find takes the first hit, so a.txt hides
// a.json.
constexpr std::string_view kTextExtensions[] = {".txt", ".json", ".bytes", ".xml", ".csv", ".lua"};
constexpr std::string_view kImageExtensions[] = {".png", ".jpg", ".jpeg"};

// What Load made, by kind and path; entries of destroyed assets are dropped when met.
std::map<std::pair<Resources::Kind, std::string>, Ref<Asset>>& Loaded() {
    static std::map<std::pair<Resources::Kind, std::string>, Ref<Asset>> loaded;
    return loaded;
}

std::optional<std::filesystem::path> Find(std::string_view path,
                                          std::span<const std::string_view> extensions) {
    for (std::string_view extension : extensions) {
        const std::optional<std::filesystem::path> file =
            files::ResolveInside(Resources::folder(), std::string(path) + std::string(extension));
        // With an error code the check does not throw; a file that cannot be examined counts as
        // absent.
        std::error_code error;
        if (file && std::filesystem::is_regular_file(*file, error)) return file;
    }
    return std::nullopt;
}

// "ui/logo" gives "logo"; a path without a slash is returned whole.
std::string NameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Asset* Make(std::string_view path, Resources::Kind kind) {
    using Kind = Resources::Kind;
    // For Any, texts are tried before images, so a text hides an image of the same path.
    if (kind == Kind::Any || kind == Kind::Text) {
        if (auto file = Find(path, kTextExtensions)) {
            return Asset::Adopt(std::make_unique<TextAsset>(NameOf(path), files::ReadFile(*file)));
        }
        if (kind == Kind::Text) return nullptr;
    }
    const auto file = Find(path, kImageExtensions);
    if (!file) return nullptr;
    Texture2D* texture =
        Asset::Adopt(Texture2D::FromEncoded(NameOf(path), files::ReadFile(*file), file->string()));
    if (kind != Kind::Sprite) return texture;
    Sprite* sprite = Sprite::Create(
        texture,
        Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
        Vector2(0.5f, 0.5f));
    sprite->SetName(NameOf(path));
    return sprite;
}

}  // namespace

std::filesystem::path Resources::folder() {
    return std::filesystem::path(Application::dataPath()) / "Resources";
}

Asset* Resources::Load(std::string_view path, Kind kind) {
    auto key = std::make_pair(kind, std::string(path));
    auto& loaded = Loaded();
    if (auto it = loaded.find(key); it != loaded.end()) {
        if (Asset* alive = it->second.get()) return alive;
        // The dead entry has to go, because emplace below would leave an existing key as it is.
        loaded.erase(it);
    }
    Asset* asset = Make(path, kind);
    // Misses are not stored, so a file added later can still be found.
    if (asset) loaded.emplace(std::move(key), Ref<Asset>(asset));
    return asset;
}

TextAsset* Resources::LoadText(std::string_view path) {
    // The cast holds because the kind is part of the key and Make returns only a TextAsset or null
    // for Text.
    return static_cast<TextAsset*>(Load(path, Kind::Text));
}

Texture2D* Resources::LoadTexture(std::string_view path) {
    return static_cast<Texture2D*>(Load(path, Kind::Texture));
}

Sprite* Resources::LoadSprite(std::string_view path) {
    return static_cast<Sprite*>(Load(path, Kind::Sprite));
}

void Resources::UnloadAsset(Asset* asset) {
    if (!asset) return;
    // Done before the destruction, after which the Ref would no longer compare equal to `asset`.
    std::erase_if(Loaded(), [&](const auto& entry) { return entry.second.get() == asset; });
    Object::DestroyImmediate(asset);
}

int Resources::UnloadUnusedAssets() {
    int count = 0;
    for (auto& [key, held] : Loaded()) {
        // Assets already destroyed elsewhere are not counted.
        if (Asset* asset = held.get()) {
            Object::DestroyImmediate(asset);
            ++count;
        }
    }
    Loaded().clear();
    return count;
}

}  // namespace engine
