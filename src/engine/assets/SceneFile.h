#pragma once

// Internal to the engine layer: loading scene files out of the loaded bundles (what
// SceneManager::LoadScene does).

#include <string_view>

#include "engine/core/Scene.h"

namespace engine::detail {

Scene* LoadSceneFromBundles(std::string_view name, LoadSceneMode mode);

}  // namespace engine::detail
