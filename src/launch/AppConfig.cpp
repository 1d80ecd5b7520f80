/*
 * Reflects the singleton base's fields first, then the game configuration's ipType.
 */
#include "launch/AppConfig.h"

#include "engine/Reflect.h"

namespace Brivok {

void GameConfig::Reflect(engine::FieldVisitor& visitor) {
    MonoSingleton<GameConfig>::Reflect(visitor);
    visitor.Field("ipType", ipType);
}

}  // namespace Brivok
