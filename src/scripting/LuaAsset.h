#pragma once

// A packed script as a data asset: its bytes, XXTEA-encrypted unless `encode` is off, and a
// lookup of such assets by module path through the engine's built-in resources. It is not one
// of the runtime's module loaders (the Lua environment manager's loader serves modules); code
// that keeps scripts as built-in resources asks it directly.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace Brivok {

class LuaAsset : public engine::Asset {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The folders tried after the root, in this order.
    static inline const std::array<std::string, 2> LuaSearchingPaths = {"lua/", "lua/utility/"};
    // The XXTEA key of encrypted assets: a setting, shared with whatever packs the assets.
    static inline std::string luaAssetKey = "BrivokLuaKey";
    // Where built-in resources are found: the asset at a resource path ("lua/a/b.lua"), or
    // null. Unset: there are no built-in resources, and every lookup finds nothing.
    static inline std::function<LuaAsset*(std::string_view path)> builtInResources;

    explicit LuaAsset(std::string name = {}, Bytes bytes = {}, bool encoded = true)
        : Asset(std::move(name)), encode(encoded), data(std::move(bytes)) {}

    bool encode = true;
    Bytes data;

    // The script text: `data` decrypted with luaAssetKey when `encode` is set, else `data`.
    // Nothing when the decryption fails (wrong key, damaged data).
    std::optional<Bytes> GetDecodeBytes() const;

    // The script bytes of a module path ("a.b.c" or "a.b.c.lua"), looked up as
    // "" + "a/b/c.lua", then under each of LuaSearchingPaths. Nothing for an empty path or
    // when no asset there decodes.
    static std::optional<Bytes> Require(std::string_view luapath);
    static std::optional<Bytes> Require(std::string_view luapath, std::string_view search,
                                        std::size_t retry);
};

}  // namespace Brivok
