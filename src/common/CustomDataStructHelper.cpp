/*
 * Empties the toolkit's pools after each scene load: Init subscribes Helper::Cleanup to
 * sceneLoaded, and OnDestroy unsubscribes with the id that Init stored.
 */
#include "common/CustomDataStructHelper.h"

#include <vector>

#include "common/BetterDelegate.h"
#include "common/BetterStringBuilder.h"
#include "common/ObjPool.h"
#include "common/ValueObject.h"
#include "engine/core/Scene.h"

namespace CustomDataStruct {

void Helper::Startup() {
    CustomDataStructHelper::Instance().Startup();
}

void Helper::Cleanup() {
    BetterDelegate::Cleanup();
    BetterStringBuilder::Cleanup();
    ValueObject::Cleanup();
    ObjPoolBase::Cleanup();
}

// Splits at commas and joins the kept pieces without them: "A[[B, mscorlib, PublicKeyToken=x]]"
// gives "A[[B]]". An empty name gives an empty result.
std::string Helper::HandleTypeFullName(std::string_view name) {
    std::string result;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t comma = name.find(',', start);
        const std::string_view piece = name.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const auto has = [&](std::string_view part) {
            return piece.find(part) != std::string_view::npos;
        };
        if (has("PublicKeyToken")) {
            // The key piece can carry the brackets that close a type argument. They are kept, from
            // the first "]" on, or the brackets opened earlier would stay unbalanced.
            const std::size_t bracket = piece.find(']');
            if (bracket != std::string_view::npos) result += piece.substr(bracket);
        } else if (!has("Assembly") && !has("mscorlib") && !has("Version") && !has("Culture")) {
            result += piece;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return result;
}

void CustomDataStructHelper::Init() {
    listener_ = engine::SceneManager::sceneLoaded().AddListener(
        [](engine::Scene*, engine::LoadSceneMode) { Helper::Cleanup(); });
}

void CustomDataStructHelper::OnDestroy() {
    engine::SceneManager::sceneLoaded().RemoveListener(listener_);
}

}  // namespace CustomDataStruct
