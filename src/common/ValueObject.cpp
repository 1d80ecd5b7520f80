/*
 * Boxes plain values into reusable objects and takes them out again. Get finds the exact type held
 * in a std::any, then Box copies the value into a typed holder and puts that holder in a box from
 * the shared pool. ToObject copies the value out and Release sends both parts back to their pools.
 * poolLock guards the box pool alone, not the contents of a box.
 */
#include "common/ValueObject.h"

#include <string>

#include "engine/core/Exceptions.h"

namespace CustomDataStruct {

namespace {

// Calls fn(value) with the held value when `object` holds one of the boxable types.
template <class Fn>
bool VisitValue(const std::any& object, Fn&& fn) {
    // Types must match exactly, with no conversion. char, std::int8_t and std::uint8_t are three
    // distinct types, so each needs its own test below. An empty object reports void and matches
    // none.
    const std::type_info& type = object.type();
    auto as = [&]<class T>(T*) {
        if (type != typeid(T)) return false;
        fn(std::any_cast<const T&>(object));
        return true;
    };
    return as(static_cast<bool*>(nullptr)) || as(static_cast<char*>(nullptr)) ||
           as(static_cast<std::int8_t*>(nullptr)) || as(static_cast<std::uint8_t*>(nullptr)) ||
           as(static_cast<std::int16_t*>(nullptr)) || as(static_cast<std::uint16_t*>(nullptr)) ||
           as(static_cast<std::int32_t*>(nullptr)) || as(static_cast<std::uint32_t*>(nullptr)) ||
           as(static_cast<std::int64_t*>(nullptr)) || as(static_cast<std::uint64_t*>(nullptr)) ||
           as(static_cast<float*>(nullptr)) || as(static_cast<double*>(nullptr)) ||
           as(static_cast<TimeSpan*>(nullptr)) || as(static_cast<Guid*>(nullptr));
}

}  // namespace

ValueObject::Boxed ValueObject::TakeBox() {
    {
        std::lock_guard lock(poolLock);
        if (!mValueObjPool.empty()) return mValueObjPool.Dequeue();
    }
    // Made outside the lock, so other threads do not wait for the allocation.
    return std::make_shared<ValueObject>();
}

template <class T>
ValueObject::Boxed ValueObject::Box(const T& value) {
    std::unique_ptr<TypeObj<T>> holder = ObjPool<TypeObj<T>>::Get();
    holder->value = value;
    Boxed box = TakeBox();
    box->mTypeObj = std::move(holder);
    // The lambda captures nothing, so it fits a plain function pointer, yet it still knows T. That
    // makes the downcast valid and picks the pool the holder came from.
    box->mTypeObjHolder = [](std::unique_ptr<ITypeObj> typed) {
        ObjPool<TypeObj<T>>::Release(
            std::unique_ptr<TypeObj<T>>(static_cast<TypeObj<T>*>(typed.release())));
    };
    box->mObjType = &typeid(T);
    return box;
}

ValueObject::Boxed ValueObject::Get(const std::any& object) {
    Boxed box;
    const bool boxed = VisitValue(object, [&](const auto& value) { box = Box(value); });
    if (!boxed) {
        throw engine::ArgumentException(
            "ValueObject: cannot box a " +
            (object.has_value() ? ReadableTypeName(object.type()) : std::string("null object")));
    }
    return box;
}

bool ValueObject::IsValueType(const std::any& object) {
    return VisitValue(object, [](const auto&) {});
}

std::any ValueObject::TryGet(const std::any& object) {
    if (!IsValueType(object)) return object;
    return Get(object);
}

std::any ValueObject::ToObject(const std::any& object) {
    // A null box, like an object of another type, is returned as it came.
    const auto* box = std::any_cast<Boxed>(&object);
    if (!box || !*box) return object;
    // The value is copied out first because Release gives the holder away.
    std::any value = (*box)->ToObject();
    (*box)->Release();
    return value;
}

std::any ValueObject::ToObject() const {
    return mTypeObj ? mTypeObj->Value() : std::any();
}

void ValueObject::Release() {
    if (!mTypeObj) return;  // already released
    mTypeObjHolder(std::move(mTypeObj));
    mTypeObj.reset();
    mTypeObjHolder = nullptr;
    mObjType = nullptr;
    // The box is emptied before it is queued, so a pooled box holds no value. Once queued it can
    // be handed out by TakeBox, so the releasing caller must stop using it.
    std::lock_guard lock(poolLock);
    mValueObjPool.Enqueue(shared_from_this());
}

// Affects idle boxes only: those still in use stay alive through their own pointers and join the
// pool when released.
void ValueObject::Cleanup() {
    std::lock_guard lock(poolLock);
    mValueObjPool.Clear();
}

std::size_t ValueObject::IdleCount() {
    std::lock_guard lock(poolLock);
    return mValueObjPool.size();
}

}  // namespace CustomDataStruct
