#pragma once

// An inspection component: a snapshot of which requester holds which bundle, rebuilt from the
// bundle manager's live map on demand (the editor command labelled "监视", or the player when
// asked to print it). Nothing here changes the manager.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace Brivok {

// One loaded bundle and its holders. `holderNames` is the manager's live list for the bundle
// (shared, not copied), so it shows later changes until the bundle is released.
struct MonitorTemplate {
    std::string abName;
    std::shared_ptr<std::vector<std::string>> holderNames =
        std::make_shared<std::vector<std::string>>();

    void Reflect(engine::FieldVisitor& v) {
        v.Field("abName", abName);
        v.Field("holderNames", *holderNames);
    }
};

// One requester and the bundles it holds.
struct MonitorReflectionTemplate {
    std::string holderName;
    std::vector<std::string> abNames;

    void Reflect(engine::FieldVisitor& v) {
        v.Field("holderName", holderName);
        v.Field("abNames", abNames);
    }
};

class AssetBundleMgrMonitor : public engine::Component {
public:
    static constexpr const char* kStatisticsLabel = "监视";

    // One entry per loaded bundle, in map order.
    std::vector<MonitorTemplate> list;
    // Requester → the bundles it holds, in map order; requesters in the order first met.
    std::vector<std::pair<std::string, std::vector<std::string>>> dict;
    // `dict` again, as records that field reflection can show.
    std::vector<MonitorReflectionTemplate> reflectionList;

    // Rebuilds the three fields from the bundle manager's map.
    void Statistics();

    // `dict` is left out: it is the same content as `reflectionList`.
    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v.Field("list", list);
        v.Field("reflectionList", reflectionList);
    }
};

}  // namespace Brivok
