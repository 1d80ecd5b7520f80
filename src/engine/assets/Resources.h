#pragma once

// Built-in resources: files shipped with the player in the "Resources" folder of its data
// folder, loaded by path without extension ("ui/logo" finds ui/logo.png). Texts (.txt, .json,
// .bytes, .xml, .csv, .lua) load as text assets, images (.png, .jpg, .jpeg) as textures, or as
// sprites over the whole texture when a sprite is asked for. A path loads once: later loads
// return the same asset while it lives.

#include <filesystem>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class Texture2D;
class TextAsset;
class Sprite;

class Resources {
public:
    enum class Kind { Any, Text, Texture, Sprite };

    // The asset at `path` of that kind, or null when there is none (or the path leads out of
    // the folder). Throws FormatException for an image file that is not an image.
    static Asset* Load(std::string_view path, Kind kind = Kind::Any);
    static TextAsset* LoadText(std::string_view path);
    static Texture2D* LoadTexture(std::string_view path);
    static Sprite* LoadSprite(std::string_view path);
    // Destroys an asset that Load returned.
    static void UnloadAsset(Asset* asset);
    // Destroys every asset loaded here; returns how many there were.
    static int UnloadUnusedAssets();

    // <data folder>/Resources.
    static std::filesystem::path folder();
};

}  // namespace engine
