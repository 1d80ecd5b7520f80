/*
 * Finds a packed script by module path, trying the root and then each search folder by recursion,
 * and returns its decoded bytes.
 */
#include "scripting/LuaAsset.h"

#include <algorithm>

#include "scripting/XXTEA.h"

namespace Brivok {

std::optional<LuaAsset::Bytes> LuaAsset::GetDecodeBytes() const {
    if (!encode) return data;
    return Security::XXTEA::Decrypt(data, luaAssetKey);
}

std::optional<LuaAsset::Bytes> LuaAsset::Require(std::string_view luapath) {
    return Require(luapath, "", 0);
}

std::optional<LuaAsset::Bytes> LuaAsset::Require(std::string_view luapath, std::string_view search,
                                                 std::size_t retry) {
    if (luapath.empty()) return std::nullopt;
    // Stripped before dots become slashes; otherwise "a.b.lua" would turn into "a/b/lua.lua".
    if (luapath.ends_with(".lua")) luapath.remove_suffix(4);
    std::string path(search);
    std::string module(luapath);
    std::replace(module.begin(), module.end(), '.', '/');
    path += module + ".lua";
    if (builtInResources) {
        if (const LuaAsset* asset = builtInResources(path)) {
            // An asset that fails to decode does not end the search; the next folder is still
            // tried.
            if (std::optional<Bytes> bytes = asset->GetDecodeBytes()) return bytes;
        }
    }
    if (retry >= LuaSearchingPaths.size()) return std::nullopt;
    return Require(luapath, LuaSearchingPaths[retry], retry + 1);
}

}  // namespace Brivok
