/*
 * Enters three component classes in the engine's component registry through one plain function,
 * with a templated Register call for each class.
 */
#include "net/NetComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "net/BrivokWebSocket.h"
#include "net/WebGLManager.h"

namespace Brivok {

void RegisterNetComponents() {
    using engine::ComponentTypes;
    ComponentTypes::Register<BrivokWebSocket>();
    ComponentTypes::Register<WebGLManager>();
    ComponentTypes::Register<WebGLReceiver>();
}

}  // namespace Brivok
