#pragma once

// Scripts ask every engine object whether it is gone through this.

#include "engine/core/Object.h"

namespace Brivok {

class EngineObjectExtention {
public:
    // True for a null pointer and for an object that has been destroyed.
    static bool IsNull(const engine::Object* object);
    template <class T>
    static bool IsNull(const engine::Ref<T>& ref) {
        return !ref;
    }
};

}  // namespace Brivok
