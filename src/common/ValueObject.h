#pragma once

// Pooled boxes for values: a value of a primitive type, a time span or a GUID is held in a
// typed holder from that type's object pool, inside a ValueObject from a pool of its own.
// "Objects" here are std::any; a boxed value crosses as a std::shared_ptr<ValueObject>.

#include <any>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "common/BetterDelegate.h"
#include "common/ObjPool.h"

namespace CustomDataStruct {

using TimeSpan = std::chrono::nanoseconds;
struct Guid {
    std::array<std::uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

class ValueObject final : public IRelease, public std::enable_shared_from_this<ValueObject> {
public:
    using Boxed = std::shared_ptr<ValueObject>;

    // The value's typed holder.
    class ITypeObj {
    public:
        virtual ~ITypeObj() = default;
        virtual std::any Value() const = 0;
        virtual const std::type_info& Type() const = 0;
    };
    template <class T>
    class TypeObj final : public ITypeObj {
    public:
        T value{};
        std::any Value() const override { return value; }
        const std::type_info& Type() const override { return typeid(T); }
    };

    // Boxes a value (bool, char, the integer types, float, double, TimeSpan, Guid). Throws
    // ArgumentException for anything else (an empty object included).
    static Boxed Get(const std::any& object);
    // Boxes value types; other objects come back unchanged.
    static std::any TryGet(const std::any& object);
    // A boxed value comes back as the plain value, and its box is released; other objects
    // come back unchanged.
    static std::any ToObject(const std::any& object);
    // Whether `object` holds one of the boxable value types.
    static bool IsValueType(const std::any& object);

    // The value as a plain object (empty once released).
    std::any ToObject() const;
    const std::type_info& ValueType() const { return mObjType ? *mObjType : typeid(void); }
    // Returns the holder to its pool and the box to the box pool. Once per use.
    void Release() override;

    // Empties the box pool.
    static void Cleanup();
    static std::size_t IdleCount();

private:
    template <class T>
    static Boxed Box(const T& value);
    static Boxed TakeBox();

    std::unique_ptr<ITypeObj> mTypeObj;
    // Gives the holder back to the pool it came from.
    void (*mTypeObjHolder)(std::unique_ptr<ITypeObj>) = nullptr;
    const std::type_info* mObjType = nullptr;

    static inline std::mutex poolLock;
    static inline Fifo<Boxed> mValueObjPool{32};
};

}  // namespace CustomDataStruct
