/*
 * Tells whether an engine object is gone, testing the pointer before using it.
 */
#include "common/EngineObjectExtention.h"

namespace Brivok {

bool EngineObjectExtention::IsNull(const engine::Object* object) {
    return object == nullptr || object->IsDestroyed();
}

}  // namespace Brivok
