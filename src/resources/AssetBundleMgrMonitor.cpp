/*
 * Turns the bundle manager's bundle-to-holders map into a snapshot seen from both sides, by bundle
 * and by holder.
 */
#include "resources/AssetBundleMgrMonitor.h"

#include <algorithm>

#include "resources/AssetBundleMgr.h"

namespace Brivok {

void AssetBundleMgrMonitor::Statistics() {
    list.clear();
    dict.clear();
    reflectionList.clear();
    for (const auto& entry : AssetBundleMgr::LoadedAssetBundles()) {
        list.push_back({entry->AbName(), entry->SharedRequesterList()});
        for (const std::string& holder : entry->GetRequestersName()) {
            // A linear search keeps holders in the order first met: bundles a held by [x, y] and b
            // held by [y] give x: [a], y: [a, b].
            auto it = std::find_if(dict.begin(), dict.end(),
                                   [&](const auto& pair) { return pair.first == holder; });
            if (it == dict.end()) {
                dict.emplace_back(holder, std::vector<std::string>{});
                it = std::prev(dict.end());
            }
            it->second.push_back(entry->AbName());
        }
    }
    for (const auto& [holder, abNames] : dict)
        reflectionList.push_back({holder, abNames});
}

}  // namespace Brivok
