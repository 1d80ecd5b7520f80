#pragma once

// The single-instance base for managers that are components: they need frame ticks, frame
// tasks and a place in the scene graph. Main thread only.

#include "common/TypeName.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Brivok {

template <class T>
class MonoSingleton : public engine::Component {
public:
    // The one instance. Never null: looks for a loaded, active one first, and otherwise
    // creates it on a new object named after the class, under the persistent "Boot" object.
    static T& Instance();

    // Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen
    // moment.
    void Startup() {}

    // Disposes the manager, forgets it and destroys its object (at the end of the frame). The
    // next Instance() makes a fresh one.
    void DestroySelf();

    // The manager's release of its resources; called by DestroySelf only.
    virtual void Dispose() {}

    // The creation step: the first live instance becomes the instance; every instance makes
    // its object persistent (while it is still a root) and runs Init. Managers put their
    // set-up in Init, not here.
    void Awake() final;

protected:
    // One-time set-up of the concrete manager; called when the component is created.
    virtual void Init() {}

    static inline engine::Ref<T> mInstance;
};

template <class T>
T& MonoSingleton<T>::Instance() {
    if (T* alive = mInstance.get()) return *alive;
    mInstance = engine::GameObject::FindObjectOfType<T>();
    if (T* found = mInstance.get()) return *found;

    engine::GameObject* object = engine::GameObject::Create(ShortTypeName<T>());
    mInstance = object->AddComponent<T>();  // Init has run when this returns
    engine::GameObject* boot = engine::GameObject::Find("Boot");
    if (!boot) {
        boot = engine::GameObject::Create("Boot");
        engine::GameObject::DontDestroyOnLoad(boot);
    }
    object->transform()->SetParent(boot->transform());
    return *mInstance;
}

template <class T>
void MonoSingleton<T>::DestroySelf() {
    Dispose();
    mInstance = nullptr;
    engine::Object::Destroy(gameObject());
}

template <class T>
void MonoSingleton<T>::Awake() {
    if (!mInstance) mInstance = static_cast<T*>(this);
    // Only a root can be made persistent; a manager placed below another object lives as
    // long as that object does.
    if (!transform()->parent()) engine::GameObject::DontDestroyOnLoad(gameObject());
    Init();
}

}  // namespace Brivok
