#pragma once

// Base of everything the engine owns, and the handle that shell code keeps across frames.
//
// A Ref never keeps its object alive: once the object is destroyed the ref reads as null
// (`if (ref)` is false, `ref == nullptr` is true). Objects and refs belong to the main
// thread; copying a ref on another thread is a data race.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
// Shared between an object and its refs. Lives until both the object and the last ref are gone.
struct ObjectCell {
    std::uint32_t refs = 0;
    bool alive = true;
};
// Frees a cell whose object and refs are all gone (out of line: refs drop cells rarely).
void FreeCell(ObjectCell* cell) noexcept;
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the life of the process; never reused.
    std::int64_t GetInstanceID() const { return instanceId_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // True once Destroy() was called on it; the object is still there until the end of the
    // frame, but lookups no longer find it.
    bool IsPendingDestroy() const { return pendingDestroy_; }
    // True once the destruction has been carried out (the memory may still be held by an
    // owner that frees it later, as bundles do with their assets).
    bool IsDestroyed() const { return destroyed_; }

    // Destroys at the end of the frame (or after `delaySeconds` of scaled time).
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    // Destroys now: callbacks run, then every ref to it reads null.
    static void DestroyImmediate(Object* object);

protected:
    explicit Object(std::string name = {});
    // Carries out the destruction. The default only marks the object destroyed (its refs read
    // null) and leaves the memory to its owner; scene objects, components and assets override
    // it to run their callbacks and leave their owner, which frees them.
    virtual void DestroyNow();
    // Every ref to this object reads null from now on.
    void MarkDestroyed();

private:
    template <class T>
    friend class Ref;
    friend class Engine;

    detail::ObjectCell* Cell();

    std::int64_t instanceId_;
    std::string name_;
    detail::ObjectCell* cell_ = nullptr;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    Ref(const Ref& other) : object_(other.object_), cell_(other.cell_) { Retain(); }
    Ref(Ref&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)),
          cell_(std::exchange(other.cell_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Release();
            object_ = other.object_;
            cell_ = other.cell_;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            object_ = std::exchange(other.object_, nullptr);
            cell_ = std::exchange(other.cell_, nullptr);
        }
        return *this;
    }
    Ref& operator=(T* object) {
        Release();
        Reset(object);
        return *this;
    }

    // The object, or nullptr once it has been destroyed.
    T* get() const { return cell_ && cell_->alive ? object_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    void Reset(T* object) {
        object_ = object;
        cell_ = object ? static_cast<Object*>(object)->Cell() : nullptr;
        Retain();
    }
    void Retain() {
        if (cell_) ++cell_->refs;
    }
    void Release() {
        detail::ObjectCell* cell = std::exchange(cell_, nullptr);
        object_ = nullptr;
        if (cell && --cell->refs == 0 && !cell->alive) detail::FreeCell(cell);
    }

    T* object_ = nullptr;
    detail::ObjectCell* cell_ = nullptr;
};

}  // namespace engine
