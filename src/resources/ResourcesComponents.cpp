/*
 * Hands five resource component classes to the engine's ComponentTypes registry, one call per
 * class; a further component that content is to place needs its own line in
 * RegisterResourcesComponents.
 */
#include "resources/ResourcesComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "resources/ImageLoader.h"
#include "resources/LoadImageTool.h"
#include "resources/ResourceBinders.h"
#include "resources/ResourcesManager.h"

namespace Brivok {

void RegisterResourcesComponents() {
    using engine::ComponentTypes;
    ComponentTypes::Register<ResourcesManager>();
    ComponentTypes::Register<ImageLoader>();
    ComponentTypes::Register<LoadImageTool>();
    ComponentTypes::Register<UITemplateConfig>();
    ComponentTypes::Register<UIRawImage>();
}

}  // namespace Brivok
