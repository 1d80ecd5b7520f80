/*
 * Gives engine objects unique ids, a shared liveness cell and the ways to destroy them. Refs get
 * the cell through Cell(), which makes it on first demand, and destruction clears its alive flag.
 * Deferred requests go to the current Engine's queue, immediate ones straight to DestroyNow().
 */
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Engine.h"

namespace engine {

namespace {
std::atomic<std::int64_t> g_nextInstanceId{1};
}

void detail::FreeCell(ObjectCell* cell) noexcept {
    delete cell;
}

Object::Object(std::string name) : instanceId_(g_nextInstanceId++), name_(std::move(name)) {}

Object::~Object() {
    MarkDestroyed();
}

detail::ObjectCell* Object::Cell() {
    // A ref made to an object that is already gone gets a dead cell of its own.
    if (destroyed_) return new detail::ObjectCell{0, false};
    if (!cell_) cell_ = new detail::ObjectCell;
    return cell_;
}

void Object::MarkDestroyed() {
    destroyed_ = true;
    if (!cell_) return;
    cell_->alive = false;
    // With refs left, the last Ref to release the dead cell frees it.
    if (cell_->refs == 0) delete cell_;
    cell_ = nullptr;
}

void Object::DestroyNow() {
    MarkDestroyed();
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object || object->destroyed_ || object->pendingDestroy_) return;
    Engine& engine = Engine::Current();
    // A delayed request leaves pendingDestroy_ unset here.
    if (delaySeconds > 0) {
        engine.QueueDestroy(*object, delaySeconds);
        return;
    }
    object->pendingDestroy_ = true;
    engine.QueueDestroy(*object);
}

void Object::DestroyImmediate(Object* object) {
    if (!object || object->destroyed_) return;
    object->DestroyNow();
}

}  // namespace engine
