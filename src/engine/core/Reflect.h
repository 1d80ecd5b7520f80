#pragma once

// Authored fields: the values content authors set on components in templates and scenes.
//
// A component lists its fields once, in its Reflect override:
//
//     struct LanguageEntry {
//         std::string key;
//         std::vector<std::string> contentList;
//         void Reflect(engine::FieldVisitor& v) {
//             v.Field("key", key);
//             v.Field("contentList", contentList);
//         }
//     };
//     class StartLanguage : public engine::Component {
//     public:
//         std::vector<LanguageEntry> config;
//         void Reflect(engine::FieldVisitor& v) override {
//             Component::Reflect(v);
//             v.Field("config", config);
//         }
//     };
//
// Field kinds: bool; every integer and enum type (held as 64-bit signed: unsigned 64-bit
// values above its range cannot be authored); float and double; std::string; Vector2/3/4,
// Quaternion, Color, Rect; AnimationCurve; Ref<T> to scene objects, components and assets;
// std::vector and std::array of any kind; and plain records with a Reflect member.
//
// The same list drives template loading (ApplyFields from the template's values), cloning
// (CaptureFields from the original, ApplyFields into the clone, with references remapped) and
// script access (a visitor of the script bridge's own).

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class FieldVisitor;

// A reference field, whatever its target type.
class ReferenceField {
public:
    virtual ~ReferenceField() = default;
    virtual Object* Get() const = 0;
    // Whether Set would take `object`: it is of the target type, or a scene object that
    // carries a component of the target type, or a component whose scene object is wanted.
    virtual bool Accepts(const Object* object) const = 0;
    // Stores `object` (null clears the field). Returns false, leaving the field unchanged,
    // when it is not accepted.
    virtual bool Set(Object* object) = 0;
    virtual const std::type_info& targetType() const = 0;
};

// A list or fixed-length array field.
class ListField {
public:
    virtual ~ListField() = default;
    virtual std::size_t size() const = 0;
    // Returns false for a fixed-length array asked to take another length.
    virtual bool Resize(std::size_t size) = 0;
    // Visits element `index` as a field named "".
    virtual void VisitElement(FieldVisitor& visitor, std::size_t index) = 0;
};

// A nested plain record.
class RecordField {
public:
    virtual ~RecordField() = default;
    virtual void VisitFields(FieldVisitor& visitor) = 0;
};

// Integer and enum fields, as 64-bit signed values.
class IntegerField {
public:
    virtual ~IntegerField() = default;
    virtual std::int64_t Get() const = 0;
    // Returns false, leaving the field unchanged, when `value` does not fit the field's type.
    virtual bool Set(std::int64_t value) = 0;
    virtual bool isEnum() const = 0;
};

// Fixed groups of floats; the count of each kind is FloatCount(kind).
enum class FloatTuple { Vec2, Vec3, Vec4, Quat, Rgba, Rectangle };
std::size_t FloatCount(FloatTuple kind);
// Member names of each kind, for records that spell the values out ({"x": 1, "y": 2}).
const char* const* FloatNames(FloatTuple kind);

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // Visits one field of any supported kind; unsupported kinds do not compile.
    template <class T>
    void Field(std::string_view name, T& value);

    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, IntegerField& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    // `values` holds FloatCount(kind) floats, in the order of FloatNames(kind).
    virtual void Visit(std::string_view name, FloatTuple kind, float* values) = 0;
    virtual void Visit(std::string_view name, AnimationCurve& value) = 0;
    virtual void Visit(std::string_view name, ReferenceField& value) = 0;
    virtual void Visit(std::string_view name, ListField& value) = 0;
    virtual void Visit(std::string_view name, RecordField& value) = 0;
};

// A field's value apart from its C++ type: what templates hold and what cloning carries.
// Vectors, colours and rectangles are lists of numbers; curves are records ("keys",
// "preWrapMode", "postWrapMode"); references are objects, or records that name one
// ({"object": "path"}, {"bundle": "b", "asset": "a"}) until a resolver looks them up.
class FieldValue {
public:
    using List = std::vector<FieldValue>;
    using Record = std::vector<std::pair<std::string, FieldValue>>;

    FieldValue() = default;
    FieldValue(std::nullptr_t) {}
    FieldValue(bool v) : value_(v) {}
    FieldValue(std::int64_t v) : value_(v) {}
    FieldValue(int v) : value_(std::int64_t{v}) {}
    FieldValue(double v) : value_(v) {}
    FieldValue(std::string v) : value_(std::move(v)) {}
    FieldValue(const char* v) : value_(std::string(v)) {}
    FieldValue(List v) : value_(std::move(v)) {}
    FieldValue(Record v) : value_(std::move(v)) {}
    FieldValue(Ref<Object> v) : value_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const bool* AsBool() const { return std::get_if<bool>(&value_); }
    const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&value_); }
    // Integers and floating-point values alike.
    std::optional<double> AsNumber() const;
    const std::string* AsString() const { return std::get_if<std::string>(&value_); }
    const List* AsList() const { return std::get_if<List>(&value_); }
    const Record* AsRecord() const { return std::get_if<Record>(&value_); }
    const Ref<Object>* AsObject() const { return std::get_if<Ref<Object>>(&value_); }
    // The member of a record, or null (also when this is not a record).
    const FieldValue* Find(std::string_view key) const;
    // "null", "bool", "integer", "number", "string", "list", "record" or "object".
    const char* KindName() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Record, Ref<Object>>
        value_;
};

// Looks up what references in applied values name.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object a captured reference stands for (a clone maps originals to their copies).
    virtual Object* Remap(Object* original) { return original; }
    // The object a naming record stands for, acceptable to `field`. Throws FormatException
    // (or another engine exception) with the reason when there is none.
    virtual Object* Resolve(const FieldValue::Record& link, const ReferenceField& field);
};

// The fields of `component` (or of any object with a Reflect member) as a record.
FieldValue::Record CaptureFields(Component& component);

// Writes the members of `values` into the fields they name. Fields without a member keep
// their value. Throws FormatException naming the field ("config[2].key: expected a string,
// got a number") on a value of the wrong kind or range, or a reference that cannot be
// resolved; fields before the bad one have been written by then. Members that name no field
// are returned, by name, for the caller to report.
std::vector<std::string> ApplyFields(Component& component, const FieldValue::Record& values,
                                     ReferenceResolver& resolver);

// ---- field kinds --------------------------------------------------------------------------

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
    using Element = T;
};
template <class T>
concept HasReflect = requires(T& t, FieldVisitor& v) {
    t.Reflect(v);
};

template <class T>
class IntegerFieldOf final : public IntegerField {
public:
    explicit IntegerFieldOf(T& value) : value_(value) {}
    std::int64_t Get() const override { return static_cast<std::int64_t>(value_); }
    bool Set(std::int64_t value) override {
        using Stored = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                   std::type_identity<T>>::type;
        if constexpr (std::is_signed_v<Stored>) {
            if (value < static_cast<std::int64_t>(std::numeric_limits<Stored>::min()) ||
                value > static_cast<std::int64_t>(std::numeric_limits<Stored>::max())) {
                return false;
            }
        } else {
            if (value < 0 ||
                static_cast<std::uint64_t>(value) > std::numeric_limits<Stored>::max()) {
                return false;
            }
        }
        value_ = static_cast<T>(static_cast<Stored>(value));
        return true;
    }
    bool isEnum() const override { return std::is_enum_v<T>; }

private:
    T& value_;
};

template <class T>
class ReferenceFieldOf final : public ReferenceField {
public:
    explicit ReferenceFieldOf(Ref<T>& ref) : ref_(ref) {}
    Object* Get() const override { return ref_.get(); }
    bool Accepts(const Object* object) const override {
        return object == nullptr || Convert(const_cast<Object*>(object)) != nullptr;
    }
    bool Set(Object* object) override {
        if (!object) {
            ref_ = nullptr;
            return true;
        }
        T* converted = Convert(object);
        if (!converted) return false;
        ref_ = converted;
        return true;
    }
    const std::type_info& targetType() const override { return typeid(T); }

private:
    static T* Convert(Object* object) {
        if (T* direct = dynamic_cast<T*>(object)) return direct;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* go = dynamic_cast<GameObject*>(object)) return go->GetComponent<T>();
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* component = dynamic_cast<Component*>(object)) return component->gameObject();
        }
        return nullptr;
    }
    Ref<T>& ref_;
};

template <class Container>
class ListFieldOf final : public ListField {
public:
    explicit ListFieldOf(Container& list) : list_(list) {}
    std::size_t size() const override { return list_.size(); }
    bool Resize(std::size_t size) override {
        if constexpr (IsVector<Container>::value) {
            list_.resize(size);
            return true;
        } else {
            return size == list_.size();
        }
    }
    void VisitElement(FieldVisitor& visitor, std::size_t index) override {
        visitor.Field("", list_[index]);
    }

private:
    Container& list_;
};

template <class T>
class RecordFieldOf final : public RecordField {
public:
    explicit RecordFieldOf(T& record) : record_(record) {}
    void VisitFields(FieldVisitor& visitor) override { record_.Reflect(visitor); }

private:
    T& record_;
};

template <class>
inline constexpr bool kUnsupportedField = false;

}  // namespace detail

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        Visit(name, value);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        detail::IntegerFieldOf<T> field(value);
        Visit(name, static_cast<IntegerField&>(field));
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double> ||
                         std::is_same_v<T, std::string> || std::is_same_v<T, AnimationCurve>) {
        Visit(name, value);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        float v[2] = {value.x, value.y};
        Visit(name, FloatTuple::Vec2, v);
        value = {v[0], v[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        float v[3] = {value.x, value.y, value.z};
        Visit(name, FloatTuple::Vec3, v);
        value = {v[0], v[1], v[2]};
    } else if constexpr (std::is_same_v<T, Vector4>) {
        float v[4] = {value.x, value.y, value.z, value.w};
        Visit(name, FloatTuple::Vec4, v);
        value = {v[0], v[1], v[2], v[3]};
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        float v[4] = {value.x, value.y, value.z, value.w};
        Visit(name, FloatTuple::Quat, v);
        value = Quaternion(v[3], v[0], v[1], v[2]);
    } else if constexpr (std::is_same_v<T, Color>) {
        float v[4] = {value.r, value.g, value.b, value.a};
        Visit(name, FloatTuple::Rgba, v);
        value = {v[0], v[1], v[2], v[3]};
    } else if constexpr (std::is_same_v<T, Rect>) {
        float v[4] = {value.x, value.y, value.width, value.height};
        Visit(name, FloatTuple::Rectangle, v);
        value = {v[0], v[1], v[2], v[3]};
    } else if constexpr (detail::IsRef<T>::value) {
        static_assert(std::is_base_of_v<Object, typename detail::IsRef<T>::Target>);
        detail::ReferenceFieldOf<typename detail::IsRef<T>::Target> field(value);
        Visit(name, static_cast<ReferenceField&>(field));
    } else if constexpr (detail::IsVector<T>::value || detail::IsArray<T>::value) {
        static_assert(!std::is_same_v<T, std::vector<bool>>,
                      "std::vector<bool> has no element references; use std::vector<char>");
        detail::ListFieldOf<T> field(value);
        Visit(name, static_cast<ListField&>(field));
    } else if constexpr (detail::HasReflect<T>) {
        detail::RecordFieldOf<T> field(value);
        Visit(name, static_cast<RecordField&>(field));
    } else {
        static_assert(detail::kUnsupportedField<T>, "this type cannot be an authored field");
    }
}

}  // namespace engine
