/*
 * Keeps the table of component types and moves component fields to and from generic FieldValue
 * records. Types are interned once per type_index, then given names under which they can be looked
 * up; one mutex guards both maps. Capturing and applying both run through Component::Reflect():
 * CaptureVisitor writes each visited field into a record, and ApplyVisitor looks up each visited
 * field by name in a record and converts it. Both start new visitors for nested lists and records.
 * Values that do not fit raise FormatException with the path of the field.
 */
#include "engine/core/Reflect.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Exceptions.h"

namespace engine {

// ---- component types ----------------------------------------------------------------------

namespace {
// byType owns the descriptors and byName only points at them. Nothing is removed from either map,
// so those pointers stay valid as long as the tables do. std::less<> lets byName be searched with
// a string_view without building a string.
struct TypeTables {
    std::mutex mutex;
    std::map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::map<std::string, const ComponentType*, std::less<>> byName;
};

TypeTables& Tables() {
    // Built on first call, so a registration that runs during static initialisation still finds
    // constructed tables.
    static TypeTables tables;
    return tables;
}
}  // namespace

namespace detail {

namespace {
// Keeps what follows the last "::" outside angle brackets: "engine::Box<game::Item>" becomes
// "Box<game::Item>", because the inner "::" is met at depth 1. A name without a namespace is
// returned whole.
std::string ShortNameOf(const char* mangled) {
    const std::string name = Demangle(mangled);
    // Cut the namespaces, but not inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
        }
    }
    return name.substr(start);
}
}  // namespace

std::string ShortComponentName(const std::type_info& type) {
    return ShortNameOf(type.name());
}

// Returns the one descriptor for a type, creating it on the first call. Later calls ignore their
// create and find arguments. The reference may be used after the lock is gone because the
// descriptor lives on the heap behind a unique_ptr, and its address serves as the type's identity
// in RegisterType() and NameOf().
const ComponentType& InternComponentType(std::type_index type, Component* (*create)(GameObject&),
                                         Component* (*find)(const GameObject&)) {
    TypeTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto& slot = tables.byType[type];
    if (!slot) {
        slot = std::unique_ptr<ComponentType>(
            new ComponentType{type, ShortNameOf(type.name()), create, find});
    }
    return *slot;
}

}  // namespace detail

// An empty name means the type's short name. Registering the same type under the same name again
// does nothing, while a name held by another type throws. One type may hold several names.
void ComponentTypes::RegisterType(const ComponentType& type, std::string_view name) {
    TypeTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    const std::string key = name.empty() ? type.name : std::string(name);
    auto it = tables.byName.find(key);
    if (it != tables.byName.end()) {
        if (it->second == &type) return;
        throw DuplicateKeyException("The component name '" + key +
                                    "' is registered for another type already");
    }
    tables.byName.emplace(key, &type);
}

const ComponentType* ComponentTypes::Find(std::string_view name) {
    TypeTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : it->second;
}

// Searches by descriptor address, since byName is keyed the other way. A type with several names
// gets the first in sort order, and an unregistered one falls back to its short name.
std::string ComponentTypes::NameOf(const ComponentType& type) {
    TypeTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    for (const auto& [name, registered] : tables.byName) {
        if (registered == &type) return name;
    }
    return type.name;
}

std::vector<std::string> ComponentTypes::RegisteredNames() {
    TypeTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    std::vector<std::string> names;
    // The map's order makes the result sorted.
    for (const auto& entry : tables.byName)
        names.push_back(entry.first);
    return names;
}

// ---- field values -------------------------------------------------------------------------

std::size_t FloatCount(FloatTuple kind) {
    switch (kind) {
        case FloatTuple::Vec2:
            return 2;
        case FloatTuple::Vec3:
            return 3;
        // Four floats is the default, which Rgba and Rectangle rely on.
        default:
            return 4;
    }
}

// The arrays have no terminator, so callers must stop at FloatCount(kind): a Vec2 uses only the
// first two entries of kXyzw.
const char* const* FloatNames(FloatTuple kind) {
    static const char* const kXyzw[] = {"x", "y", "z", "w"};
    static const char* const kRgba[] = {"r", "g", "b", "a"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    switch (kind) {
        case FloatTuple::Rgba:
            return kRgba;
        case FloatTuple::Rectangle:
            return kRect;
        default:
            return kXyzw;
    }
}

// Integers widen to double, which is exact up to 2^53 and rounds beyond. Booleans and strings are
// not numbers and give nullopt.
std::optional<double> FieldValue::AsNumber() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    return std::nullopt;
}

// Null means either that this is not a record or that the key is absent. With duplicate keys the
// first wins. The pointer refers into this value and lives no longer than it.
const FieldValue* FieldValue::Find(std::string_view key) const {
    const Record* record = AsRecord();
    if (!record) return nullptr;
    for (const auto& [name, value] : *record) {
        if (name == key) return &value;
    }
    return nullptr;
}

const char* FieldValue::KindName() const {
    // Indexed by the variant's active alternative, so the order here must match the order of types
    // in value_.
    static const char* const kNames[] = {"null",   "bool", "integer", "number",
                                         "string", "list", "record",  "object"};
    return kNames[value_.index()];
}

// The base resolver has no way to look up links, so it throws; ApplyVisitor adds the field's path
// to the message. A caller whose records hold links needs an override.
Object* ReferenceResolver::Resolve(const FieldValue::Record& /*link*/,
                                   const ReferenceField& /*field*/) {
    throw FormatException("references by name cannot be resolved here");
}

// ---- capture ------------------------------------------------------------------------------

namespace {

// Writes the curve in the shape ReadCurve() reads back, so the member names must agree in both
// places. Wrap modes are stored as their integer values.
FieldValue CurveToValue(const AnimationCurve& curve) {
    FieldValue::List keys;
    for (const Keyframe& k : curve.keys()) {
        keys.emplace_back(FieldValue::Record{{"time", double{k.time}},
                                             {"value", double{k.value}},
                                             {"inTangent", double{k.inTangent}},
                                             {"outTangent", double{k.outTangent}}});
    }
    return FieldValue::Record{
        {"keys", std::move(keys)},
        {"preWrapMode", static_cast<std::int64_t>(curve.preWrapMode())},
        {"postWrapMode", static_cast<std::int64_t>(curve.postWrapMode())},
    };
}

// Builds a record of every field it visits; lists and records nest.
class CaptureVisitor final : public FieldVisitor {
public:
    // Moves the record out, so it is to be called once, after the visiting is finished.
    FieldValue::Record TakeRecord() { return std::move(record_); }

    void Visit(std::string_view name, bool& value) override { Put(name, value); }
    void Visit(std::string_view name, IntegerField& value) override { Put(name, value.Get()); }
    void Visit(std::string_view name, float& value) override { Put(name, double{value}); }
    void Visit(std::string_view name, double& value) override { Put(name, value); }
    void Visit(std::string_view name, std::string& value) override { Put(name, value); }
    void Visit(std::string_view name, FloatTuple kind, float* values) override {
        FieldValue::List list;
        for (std::size_t i = 0; i < FloatCount(kind); ++i)
            list.emplace_back(double{values[i]});
        Put(name, std::move(list));
    }
    void Visit(std::string_view name, AnimationCurve& value) override {
        Put(name, CurveToValue(value));
    }
    void Visit(std::string_view name, ReferenceField& value) override {
        Object* object = value.Get();
        // An empty reference is stored as a null value. A live one is held through a Ref, so if
        // the object is destroyed before the record is applied, the reference reads as null
        // instead of dangling.
        Put(name, object ? FieldValue(Ref<Object>(object)) : FieldValue());
    }
    void Visit(std::string_view name, ListField& value) override {
        // Elements go through a scratch visitor, which handles whatever type they have. Its
        // entries are in visiting order, and their names are dropped below because a list has
        // none. Each element should make exactly one visit, or the list's length would differ from
        // the field's.
        CaptureVisitor elements;
        for (std::size_t i = 0; i < value.size(); ++i)
            value.VisitElement(elements, i);
        FieldValue::List list;
        for (auto& [unused, element] : elements.record_)
            list.push_back(std::move(element));
        Put(name, std::move(list));
    }
    void Visit(std::string_view name, RecordField& value) override {
        CaptureVisitor fields;
        value.VisitFields(fields);
        Put(name, fields.TakeRecord());
    }

private:
    void Put(std::string_view name, FieldValue value) {
        record_.emplace_back(std::string(name), std::move(value));
    }
    FieldValue::Record record_;
};

}  // namespace

FieldValue::Record CaptureFields(Component& component) {
    CaptureVisitor visitor;
    component.Reflect(visitor);
    return visitor.TakeRecord();
}

// ---- apply --------------------------------------------------------------------------------

namespace {

// Reads values for the fields it visits from a record; a field's value of the wrong kind
// throws FormatException with the field's path.
class ApplyVisitor final : public FieldVisitor {
public:
    // The record and the resolver are held by address and must outlive the visitor. Exactly one of
    // record_ and single_ is set, and Take() and PathOf() choose their behaviour by it.
    ApplyVisitor(const FieldValue::Record& record, ReferenceResolver& resolver, std::string path)
        : record_(&record), resolver_(resolver), path_(std::move(path)) {}
    // For list elements: every visit takes `single`.
    ApplyVisitor(const FieldValue& single, ReferenceResolver& resolver, std::string path)
        : single_(&single), resolver_(resolver), path_(std::move(path)) {}

    // Compares the record's keys with the names asked for so far, so it is meaningful only after
    // the visiting is done. A list element has no keys of its own and reports none.
    std::vector<std::string> UnusedNames() const {
        std::vector<std::string> unused;
        if (!record_) return unused;
        for (const auto& [name, value] : *record_) {
            bool seen = false;
            for (const std::string& used : used_)
                seen = seen || used == name;
            if (!seen) unused.push_back(name);
        }
        return unused;
    }

    void Visit(std::string_view name, bool& value) override {
        const FieldValue* v = Take(name);
        // A field missing from the record keeps its current value; the other Visit overloads do
        // the same.
        if (!v) return;
        const bool* b = v->AsBool();
        if (!b) Fail(name, "expected true or false", *v);
        value = *b;
    }
    void Visit(std::string_view name, IntegerField& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        std::int64_t integer = 0;
        // Whole doubles are accepted too: 3.0 is stored as 3, while 3.5 fails. The 9e18 limit
        // stays below the int64 maximum of about 9.22e18, which keeps the cast defined. NaN fails
        // the trunc comparison and infinity fails the limit.
        if (const std::int64_t* i = v->AsInteger()) {
            integer = *i;
        } else if (auto d = v->AsNumber(); d && std::trunc(*d) == *d && std::abs(*d) < 9e18) {
            integer = static_cast<std::int64_t>(*d);
        } else {
            Fail(name, "expected a whole number", *v);
        }
        // Set() refuses a value that the field's own integer type cannot hold.
        if (!value.Set(integer)) {
            throw FormatException(PathOf(name) + ": " + std::to_string(integer) +
                                  " is out of range");
        }
    }
    void Visit(std::string_view name, float& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        value = static_cast<float>(NumberOf(name, *v));
    }
    void Visit(std::string_view name, double& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        value = NumberOf(name, *v);
    }
    void Visit(std::string_view name, std::string& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        const std::string* s = v->AsString();
        if (!s) Fail(name, "expected a string", *v);
        value = *s;
    }
    void Visit(std::string_view name, FloatTuple kind, float* values) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        ReadFloats(name, *v, kind, values);
    }
    void Visit(std::string_view name, AnimationCurve& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        value = ReadCurve(name, *v);
    }
    void Visit(std::string_view name, ReferenceField& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        Object* target = nullptr;
        if (v->isNull()) {
            target = nullptr;
        } else if (const Ref<Object>* object = v->AsObject()) {
            // A captured object that has since been destroyed becomes null. A live one goes
            // through Remap(), which lets the resolver put another object in its place.
            target = object->get() ? resolver_.Remap(object->get()) : nullptr;
        } else if (const FieldValue::Record* link = v->AsRecord()) {
            // The resolver does not know which field it is working for, so its message is rethrown
            // with the path in front.
            try {
                target = resolver_.Resolve(*link, value);
            } catch (const Exception& e) {
                throw FormatException(PathOf(name) + ": " + e.what());
            }
        } else {
            Fail(name, "expected a reference", *v);
        }
        if (!value.Set(target)) {
            throw FormatException(PathOf(name) + ": '" + target->name() +
                                  "' is not of the field's type " +
                                  detail::ShortComponentName(value.targetType()));
        }
    }
    void Visit(std::string_view name, ListField& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        const FieldValue::List* list = v->AsList();
        if (!list) Fail(name, "expected a list", *v);
        // Resizing comes first so that every index visited below exists. A refusal means the list
        // cannot take that length, and value.size() still gives the length it needs.
        if (!value.Resize(list->size())) {
            throw FormatException(PathOf(name) + ": expected exactly " +
                                  std::to_string(value.size()) + " elements, got " +
                                  std::to_string(list->size()));
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            // The element visitor carries a finished path, such as "points[2]", and hands the same
            // value to whatever visit the element makes.
            ApplyVisitor element((*list)[i], resolver_,
                                 PathOf(name) + "[" + std::to_string(i) + "]");
            value.VisitElement(element, i);
            for (std::string& unused : element.AllUnused())
                nestedUnused_.push_back(std::move(unused));
        }
    }
    void Visit(std::string_view name, RecordField& value) override {
        const FieldValue* v = Take(name);
        if (!v) return;
        const FieldValue::Record* record = v->AsRecord();
        if (!record) Fail(name, "expected a record", *v);
        // Nested fields are matched by name as at the top level, so a partial record changes only
        // the fields it mentions.
        ApplyVisitor fields(*record, resolver_, PathOf(name));
        value.VisitFields(fields);
        for (const std::string& unused : fields.UnusedNames())
            nestedUnused_.push_back(PathOf(name) + "." + unused);
    }

    std::vector<std::string> AllUnused() const {
        std::vector<std::string> all = UnusedNames();
        all.insert(all.end(), nestedUnused_.begin(), nestedUnused_.end());
        return all;
    }

private:
    // Finds the value for a field and marks the name as used. An element visitor ignores the name
    // and returns its single value. With duplicate keys the first one is taken.
    const FieldValue* Take(std::string_view name) {
        if (single_) return single_;
        used_.emplace_back(name);
        for (const auto& [key, value] : *record_) {
            if (key == name) return &value;
        }
        return nullptr;
    }

    // Joins nested names with dots, as in "body.mass". For an element the path is already
    // complete, so the name passed by the visit is left out.
    std::string PathOf(std::string_view name) const {
        if (single_) return path_;
        return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
    }

    // Being noreturn, it lets callers use the checked pointer right after the test without an else
    // branch.
    [[noreturn]] void Fail(std::string_view name, const char* expected,
                           const FieldValue& got) const {
        throw FormatException(PathOf(name) + ": " + expected + ", got " + got.KindName());
    }

    double NumberOf(std::string_view name, const FieldValue& v) const {
        auto number = v.AsNumber();
        if (!number) Fail(name, "expected a number", v);
        return *number;
    }

    // Accepts a list or a record. A list must have the full count, apart from the colour case,
    // whereas a record may name only some members and leaves the others as they are: {"y": 2}
    // changes y alone. Floats are written as they are read, so a bad entry throws after the
    // earlier ones have changed.
    void ReadFloats(std::string_view name, const FieldValue& v, FloatTuple kind,
                    float* values) const {
        const std::size_t count = FloatCount(kind);
        if (const FieldValue::List* list = v.AsList()) {
            // A colour may leave out its alpha.
            const bool alphaOmitted = kind == FloatTuple::Rgba && list->size() == 3;
            if (list->size() != count && !alphaOmitted) {
                throw FormatException(PathOf(name) + ": expected " + std::to_string(count) +
                                      " numbers, got " + std::to_string(list->size()));
            }
            for (std::size_t i = 0; i < list->size(); ++i)
                values[i] = static_cast<float>(NumberOf(name, (*list)[i]));
            // The list [1, 0.5, 0] gives an opaque colour whatever alpha was there before.
            if (alphaOmitted) values[3] = 1;
            return;
        }
        if (v.AsRecord()) {
            const char* const* names = FloatNames(kind);
            for (std::size_t i = 0; i < count; ++i) {
                if (const FieldValue* member = v.Find(names[i])) {
                    values[i] = static_cast<float>(NumberOf(name, *member));
                }
            }
            return;
        }
        Fail(name, "expected a list of numbers", v);
    }

    // Builds a new curve instead of editing the old one, so members left out do not keep their
    // earlier values: no "keys" means no keys, and a missing wrap mode means ClampForever. The
    // field is assigned only after the whole curve has been read, so a failure leaves it as it
    // was.
    AnimationCurve ReadCurve(std::string_view name, const FieldValue& v) const {
        if (!v.AsRecord()) Fail(name, "expected a curve record", v);
        AnimationCurve curve;
        std::vector<Keyframe> keys;
        if (const FieldValue* list = v.Find("keys")) {
            if (!list->AsList()) Fail(name, "expected a list of keys", *list);
            for (const FieldValue& key : *list->AsList()) {
                if (!key.AsRecord()) Fail(name, "expected a key record", key);
                Keyframe k;
                // A member absent from the key record keeps the default of Keyframe.
                auto read = [&](const char* member, float& out) {
                    if (const FieldValue* m = key.Find(member))
                        out = static_cast<float>(NumberOf(name, *m));
                };
                read("time", k.time);
                read("value", k.value);
                read("inTangent", k.inTangent);
                read("outTangent", k.outTangent);
                keys.push_back(k);
            }
        }
        curve.SetKeys(std::move(keys));
        auto mode = [&](const char* member) -> WrapMode {
            const FieldValue* m = v.Find(member);
            if (!m) return WrapMode::ClampForever;
            const std::int64_t* i = m->AsInteger();
            // The value is checked against the accepted set before the cast, so no other number
            // becomes a WrapMode. Only an integer value passes; a double such as 4.0 is refused
            // here, unlike in integer fields.
            if (!i || (*i != 0 && *i != 1 && *i != 2 && *i != 4 && *i != 8)) {
                throw FormatException(PathOf(name) + ": " + member + " must be 0, 1, 2, 4 or 8");
            }
            return static_cast<WrapMode>(*i);
        };
        curve.SetPreWrapMode(mode("preWrapMode"));
        curve.SetPostWrapMode(mode("postWrapMode"));
        return curve;
    }

    const FieldValue::Record* record_ = nullptr;
    const FieldValue* single_ = nullptr;
    ReferenceResolver& resolver_;
    std::string path_;
    std::vector<std::string> used_;
    std::vector<std::string> nestedUnused_;
};

}  // namespace

// Applies fields in the order Reflect() visits them. There is no rollback: if one throws, those
// before it keep their new values. Unknown names do not throw; they are collected and returned for
// the caller to handle.
std::vector<std::string> ApplyFields(Component& component, const FieldValue::Record& values,
                                     ReferenceResolver& resolver) {
    // With an empty path, error messages begin with the bare name of the top-level field.
    ApplyVisitor visitor(values, resolver, "");
    component.Reflect(visitor);
    return visitor.AllUnused();
}

}  // namespace engine
