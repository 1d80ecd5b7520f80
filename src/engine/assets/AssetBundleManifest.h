#pragma once

// The dependency manifest: every bundle of a content build with its direct dependencies.
// Content builds store it as the asset "assetbundlemanifest" in the bundle "manifest".

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetBundleManifest final : public Asset {
public:
    struct Entry {
        std::string name;
        std::vector<std::string> dependencies;  // direct
    };

    AssetBundleManifest(std::string name, std::vector<Entry> bundles);
    // Parses the manifest's JSON ({"bundles": [{"name": ..., "dependencies": [...]}]}).
    // Throws FormatException naming `source` on anything else, a duplicate bundle or a
    // dependency that names no bundle of the manifest.
    static std::vector<Entry> Parse(std::string_view json, std::string_view source);
    static std::string Write(const std::vector<Entry>& bundles);

    // Every bundle, in manifest order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The direct dependencies of `bundle`; empty for a bundle the manifest does not list.
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    // Every bundle that `bundle` needs, directly or through others, each once, in a stable
    // order in which every bundle comes after all of its own dependencies (depth first over
    // the direct dependencies in their listed order). A dependency cycle is cut where it
    // closes. Empty for a bundle the manifest does not list.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
    const Entry* FindEntry(std::string_view bundle) const;
    std::vector<Entry> bundles_;
};

}  // namespace engine
