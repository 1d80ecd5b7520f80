/*
 * Turns JSON into trees of scene objects and clones such trees, in two passes: objects and
 * components are made first and component fields filled afterwards, because a field may refer to
 * something further down the tree. Reading goes through TemplateBuilder, which queues the field
 * record of each component it makes and then resolves references by path or asset lookup. Cloning
 * goes through CloneMap, which pairs originals with copies and redirects references between them.
 * Both classes act as the ReferenceResolver given to ApplyFields. A failed read destroys the roots
 * built so far, whereas a component whose fields cannot be cloned is logged and the others go on.
 */
#include "engine/assets/ObjectTemplate.h"

#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Strings.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// ---- JSON to field values -----------------------------------------------------------------

FieldValue ToFieldValue(const rapidjson::Value& v, int depth) {
    // Callers start at depth 0, so this counts the nesting inside one value and bounds the
    // recursion: a value at depth 64 still passes, one at 65 throws.
    if (depth > kMaxTemplateDepth) throw FormatException("values are nested too deeply");
    switch (v.GetType()) {
        case rapidjson::kNullType:
            return {};
        case rapidjson::kFalseType:
            return false;
        case rapidjson::kTrueType:
            return true;
        case rapidjson::kNumberType:
            // Whole numbers within the int64 range stay integers; the rest become doubles, so 5 is
            // kept as an integer while 5.0 is a double.
            if (v.IsInt64()) return v.GetInt64();
            return v.GetDouble();
        case rapidjson::kStringType:
            return std::string(v.GetString(), v.GetStringLength());
        case rapidjson::kArrayType: {
            FieldValue::List list;
            list.reserve(v.Size());
            for (const rapidjson::Value& element : v.GetArray())
                list.push_back(ToFieldValue(element, depth + 1));
            return list;
        }
        case rapidjson::kObjectType: {
            FieldValue::Record record;
            for (const auto& member : v.GetObject()) {
                // Members keep their JSON order, and a name given twice yields two entries.
                record.emplace_back(
                    std::string(member.name.GetString(), member.name.GetStringLength()),
                    ToFieldValue(member.value, depth + 1));
            }
            return record;
        }
    }
    return {};
}

using json::Member;

void ParseJson(rapidjson::Document& document, std::string_view json) {
    // An empty error text means success. The exception carries no source name yet; the Read
    // functions put it in front.
    if (const std::string error = engine::json::ParseFirstValue(document, json); !error.empty()) {
        throw FormatException("broken JSON (" + error + ")");
    }
}

// ---- transforms ---------------------------------------------------------------------------

// Reads `count` numbers of member `key` of a transform record into `out`; false when absent.
bool ReadNumbers(const FieldValue& record, const char* key, float* out, std::size_t count,
                 const std::string& where) {
    const FieldValue* value = record.Find(key);
    if (!value) return false;
    const FieldValue::List* list = value->AsList();
    // Always throws, so the code after each call to it may dereference `list` and `number` without
    // a further check.
    const auto fail = [&] {
        throw FormatException(where + "'" + key + "' must be a list of " + std::to_string(count) +
                              " numbers");
    };
    // The length must match exactly: a 'pivot' of [0, 0, 0] is refused because count is 2.
    if (!list || list->size() != count) fail();
    for (std::size_t i = 0; i < count; ++i) {
        auto number = (*list)[i].AsNumber();
        if (!number) fail();
        out[i] = static_cast<float>(*number);
    }
    return true;
}

// Members that are absent leave the transform's present value alone. The buffer `v` is shared by
// all the reads; its four slots fit the longest list, the rotation, and it is used only after
// ReadNumbers has returned true and so filled the slots in question.
void ApplyTransform(const FieldValue& record, Transform& transform, const std::string& where) {
    if (!record.AsRecord()) throw FormatException(where + "the transform must be an object");
    float v[4];
    auto* rect = dynamic_cast<RectTransform*>(&transform);
    if (ReadNumbers(record, "localPosition", v, 3, where))
        transform.SetLocalPosition({v[0], v[1], v[2]});
    if (ReadNumbers(record, "localRotation", v, 4, where)) {
        // The list's fourth number goes first into the constructor: [0, 0, 0, 1] becomes
        // Quaternion(1, 0, 0, 0). With a 'localRotation' present, 'localEulerAngles' is not read
        // at all, not even to check its form.
        transform.SetLocalRotation(Quaternion(v[3], v[0], v[1], v[2]));
    } else if (ReadNumbers(record, "localEulerAngles", v, 3, where)) {
        transform.SetLocalEulerAngles({v[0], v[1], v[2]});
    }
    if (ReadNumbers(record, "localScale", v, 3, where)) transform.SetLocalScale({v[0], v[1], v[2]});
    // On a plain Transform the layout members below are passed over without a message.
    if (!rect) return;
    // Same order as in CopyLocal, with the anchored position after anchors, pivot and size, so
    // that reading and cloning set up a RectTransform alike. Keep the two in step.
    if (ReadNumbers(record, "anchorMin", v, 2, where)) rect->SetAnchorMin({v[0], v[1]});
    if (ReadNumbers(record, "anchorMax", v, 2, where)) rect->SetAnchorMax({v[0], v[1]});
    if (ReadNumbers(record, "pivot", v, 2, where)) rect->SetPivot({v[0], v[1]});
    if (ReadNumbers(record, "sizeDelta", v, 2, where)) rect->SetSizeDelta({v[0], v[1]});
    if (ReadNumbers(record, "anchoredPosition", v, 2, where)) {
        rect->SetAnchoredPosition({v[0], v[1]});
    }
}

// Copies the local placement; a RectTransform's layout values last, so that they win.
void CopyLocal(const Transform& from, Transform& to) {
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    const auto* fromRect = dynamic_cast<const RectTransform*>(&from);
    auto* toRect = dynamic_cast<RectTransform*>(&to);
    // Layout values are copied only between two RectTransforms. The callers create the copy with
    // IsRect of the original, so both casts normally agree.
    if (!fromRect || !toRect) return;
    toRect->SetAnchorMin(fromRect->anchorMin());
    toRect->SetAnchorMax(fromRect->anchorMax());
    toRect->SetPivot(fromRect->pivot());
    toRect->SetSizeDelta(fromRect->sizeDelta());
    toRect->SetAnchoredPosition(fromRect->anchoredPosition());
}

// ---- reading templates --------------------------------------------------------------------

class TemplateBuilder final : public ReferenceResolver {
public:
    TemplateBuilder(Scene& holder, std::string_view source, const AssetLookup& assets,
                    bool pathsStartAtRoots)
        : holder_(holder),
          source_(source),
          assets_(assets),
          pathsStartAtRoots_(pathsStartAtRoots) {}

    // Runs on every way out of the Read functions. Without a Commit, that is when an exception
    // unwinds, it removes the unfinished trees from the holder scene; the roots are enough, since
    // each lower object hangs below one of them.
    ~TemplateBuilder() override {
        if (committed_) return;
        for (const Ref<GameObject>& root : roots_)
            Object::DestroyImmediate(root.get());
    }

    // Adds one root; a scene file calls this once for each of its roots. The empty path passed on
    // stands for the root itself, as paths in messages begin below it.
    GameObject* Build(const rapidjson::Value& json, std::string defaultName) {
        return BuildObject(json, nullptr, 0, "", std::move(defaultName));
    }

    // Must follow the last Build, since a reference may name any object of any root. Records are
    // applied in the order the components were made: an object's own before those of its children.
    // For each link, control comes back to Resolve through `*this`.
    void ApplyFields() {
        for (const Pending& pending : pending_) {
            const std::string& where = pending.where;
            Component* component = pending.component.get();
            // The Ref gives null when the component was destroyed after it was queued; its fields
            // are then dropped.
            if (!component) continue;
            std::vector<std::string> unused;
            try {
                // The engine:: prefix is needed because this method's own name hides the free
                // function.
                unused = engine::ApplyFields(*component, pending.fields, *this);
            } catch (const Exception& e) {
                // `where` already ends in the component type and a space, which gives messages
                // like "object 'A/B': Slider field ...".
                throw FormatException(where + "field " + e.what());
            }
            for (const std::string& name : unused) {
                // The source is added here because a warning does not pass through the catch
                // blocks of the Read functions, which add it to exceptions.
                Debug::LogWarning(std::string(source_) + ": " + where + "has no field '" + name +
                                  "'");
            }
        }
    }

    // Hands the trees over to the holder scene. It has to be the last step, as a throw after it
    // would leave the objects in place.
    void Commit() { committed_ = true; }
    const std::vector<Ref<GameObject>>& roots() const { return roots_; }

    // Turns one link into the object, component or asset it names, and throws when there is none
    // instead of giving null. A link with an 'object' member is taken as a path even if it also
    // has an 'asset'. Needs the complete trees, so it is of use only during ApplyFields.
    Object* Resolve(const FieldValue::Record& link, const ReferenceField& field) override {
        FieldValue linkValue(link);
        if (const FieldValue* path = linkValue.Find("object")) {
            if (!path->AsString()) throw FormatException("'object' must be a path string");
            GameObject* object = FindPath(*path->AsString());
            if (!object) {
                throw FormatException("no object at the path '" + *path->AsString() + "'");
            }
            const FieldValue* component = linkValue.Find("component");
            if (!component) return object;
            if (!component->AsString()) throw FormatException("'component' must be a type name");
            const std::string& type = *component->AsString();
            // Either name yields whichever transform the object has, without asking the component
            // registry.
            if (type == "Transform" || type == "RectTransform") return object->transform();
            const ComponentType* registered = ComponentTypes::Find(type);
            if (!registered) throw FormatException("unknown component type '" + type + "'");
            Component* found = registered->find(*object);
            if (!found) {
                throw FormatException("the object at '" + *path->AsString() + "' has no " + type);
            }
            return found;
        }
        if (const FieldValue* asset = linkValue.Find("asset")) {
            const FieldValue* bundle = linkValue.Find("bundle");
            if (!asset->AsString() || (bundle && !bundle->AsString())) {
                throw FormatException("'bundle' and 'asset' must be strings");
            }
            const std::string bundleName = bundle ? *bundle->AsString() : std::string();
            // An empty AssetLookup counts as finding nothing, so templates without asset
            // references can be read with one. The predicate lets the lookup reject an asset of
            // the wrong type; it captures `field` by reference and is valid only during this call.
            Object* found = assets_
                                ? assets_(bundleName, *asset->AsString(),
                                          [&field](const Object* o) { return field.Accepts(o); })
                                : nullptr;
            if (!found) {
                throw FormatException("no asset '" + *asset->AsString() + "' of type " +
                                      detail::ShortComponentName(field.targetType()) +
                                      (bundleName.empty() ? " in the template's bundle"
                                                          : " in the bundle '" + bundleName + "'"));
            }
            return found;
        }
        throw FormatException("a reference names an 'object' or an 'asset'");
    }

private:
    // Field values waiting for ApplyFields. The component is held by Ref because it may be gone by
    // then, and `where` is the finished start of an error message, as the JSON position is no
    // longer known at that point.
    struct Pending {
        Ref<Component> component;
        FieldValue::Record fields;
        std::string where;
    };

    // Makes the object, places it, adds its components and then recurses into its children, so
    // parents exist before what hangs below them. `depth` is the number of objects above this one.
    // `path` only serves messages; FindPath compares the names of the finished objects.
    GameObject* BuildObject(const rapidjson::Value& json, GameObject* parent, int depth,
                            const std::string& path, std::string defaultName) {
        const std::string where = "object '" + (path.empty() ? std::string("/") : path) + "': ";
        if (depth > kMaxTemplateDepth) throw FormatException(where + "the tree is too deep");
        if (!json.IsObject()) throw FormatException(where + "an object must be a JSON object");
        std::string name = std::move(defaultName);
        // A name in the JSON wins over the default handed in, even when it is empty.
        if (const rapidjson::Value* n = Member(json, "name")) {
            if (!n->IsString()) throw FormatException(where + "'name' must be a string");
            name.assign(n->GetString(), n->GetStringLength());
        }
        bool active = true;
        if (const rapidjson::Value* a = Member(json, "active")) {
            if (!a->IsBool()) throw FormatException(where + "'active' must be true or false");
            active = a->GetBool();
        }
        const rapidjson::Value* transform = Member(json, "transform");
        const rapidjson::Value* rect = Member(json, "rectTransform");
        // An object has a single transform, and the choice of its kind is made once, at creation
        // below.
        if (transform && rect) {
            throw FormatException(where + "has both a 'transform' and a 'rectTransform'");
        }
        GameObject* object =
            GameObject::CreateInScene(holder_, parent, name, rect != nullptr, active);
        // Recorded before anything further can throw: if, say, the placement below is malformed,
        // the destructor already knows this root. Children need no entry, as they go with their
        // root.
        if (!parent) roots_.emplace_back(object);
        if (const rapidjson::Value* placement = rect ? rect : transform) {
            ApplyTransform(ToFieldValue(*placement, 0), *object->transform(), where);
        }
        if (const rapidjson::Value* components = Member(json, "components")) {
            if (!components->IsArray())
                throw FormatException(where + "'components' must be a list");
            for (const rapidjson::Value& component : components->GetArray())
                AddComponent(*object, component, where);
        }
        if (const rapidjson::Value* children = Member(json, "children")) {
            if (!children->IsArray()) throw FormatException(where + "'children' must be a list");
            for (const rapidjson::Value& child : children->GetArray()) {
                // The name is read ahead only to build the path for messages. A child that is no
                // object or has a name of the wrong kind is not reported here but by the recursive
                // call, under the path name "GameObject". For example, "Handle" below the root
                // gets the path "Handle", and its child "Knob" gets "Handle/Knob".
                std::string childName = "GameObject";
                if (child.IsObject()) {
                    if (const rapidjson::Value* n = Member(child, "name"); n && n->IsString())
                        childName.assign(n->GetString(), n->GetStringLength());
                }
                const std::string childPath = path.empty() ? childName : path + "/" + childName;
                BuildObject(child, object, depth + 1, childPath, "GameObject");
            }
        }
        return object;
    }

    // Makes the component at once but only queues its fields, because objects they refer to may
    // not exist yet. Type, 'enabled' and the form of 'fields' are checked right away; the field
    // values are matched to the component later, in ApplyFields.
    void AddComponent(GameObject& object, const rapidjson::Value& json, const std::string& where) {
        if (!json.IsObject()) throw FormatException(where + "a component must be a JSON object");
        const rapidjson::Value* type = Member(json, "type");
        if (!type || !type->IsString()) throw FormatException(where + "a component needs a 'type'");
        const std::string typeName(type->GetString(), type->GetStringLength());
        const ComponentType* registered = ComponentTypes::Find(typeName);
        if (!registered) {
            throw FormatException(where + "unknown component type '" + typeName + "'" +
                                  (typeName == "Transform" || typeName == "RectTransform"
                                       ? " (describe it as the object's 'transform' instead)"
                                       : ""));
        }
        // A registered type may lack a create function; it can still be the target of a reference
        // through `find`, but a template cannot make one.
        Component* component = registered->create ? registered->create(object) : nullptr;
        if (!component) {
            throw FormatException(where + "the component type '" + typeName +
                                  "' cannot be made from a template");
        }
        if (const rapidjson::Value* enabled = Member(json, "enabled")) {
            if (!enabled->IsBool())
                throw FormatException(where + "'enabled' must be true or false");
            component->SetEnabled(enabled->GetBool());
        }
        // Queued even without a 'fields' member, with an empty record.
        Pending pending{component, {}, where + typeName + " "};
        if (const rapidjson::Value* fields = Member(json, "fields")) {
            if (!fields->IsObject()) throw FormatException(where + "'fields' must be an object");
            FieldValue value = ToFieldValue(*fields, 0);
            // AsRecord cannot be null here, since IsObject was checked and ToFieldValue turns a
            // JSON object into a record.
            pending.fields = *value.AsRecord();
        }
        pending_.push_back(std::move(pending));
    }

    // Walks down by name, taking the first match among siblings, and returns null as soon as a
    // segment has none. In a scene file "Canvas/Panel" first picks the root "Canvas" and then its
    // child "Panel"; in a single template the walk starts at the root, so the same path means a
    // child "Canvas" with a child "Panel".
    GameObject* FindPath(std::string_view path) const {
        if (roots_.empty()) return nullptr;
        GameObject* current = nullptr;
        if (pathsStartAtRoots_) {
            const std::string_view first = strings::TakeSegment(path);
            for (const Ref<GameObject>& root : roots_) {
                if (root && root->name() == first) {
                    current = root.get();
                    break;
                }
            }
            if (!current) return nullptr;
        } else {
            current = roots_.front().get();
        }
        while (current && !path.empty()) {
            const std::string_view segment = strings::TakeSegment(path);
            GameObject* next = nullptr;
            for (const auto& child : current->children()) {
                if (child->name() == segment) {
                    next = child.get();
                    break;
                }
            }
            // Null when no child matched, which ends the loop and becomes the result.
            current = next;
        }
        return current;
    }

    Scene& holder_;
    std::string_view source_;
    // Held by reference, and the source above as a view, so both must outlive the builder. That
    // holds in the Read functions, where the builder is a local and these are parameters.
    const AssetLookup& assets_;
    // True for scene files, whose paths begin with a root's name; false for single templates,
    // whose paths begin below the only root.
    bool pathsStartAtRoots_;
    std::vector<Ref<GameObject>> roots_;
    std::vector<Pending> pending_;
    bool committed_ = false;
};

}  // namespace

GameObject* ReadObjectTemplate(std::string_view json, Scene& holder, std::string_view source,
                               const AssetLookup& assets, std::string rootName) {
    try {
        rapidjson::Document document;
        ParseJson(document, json);
        // Declared inside the try block, so that when something throws, its destructor has emptied
        // the holder of this tree before the catch block builds the new message.
        TemplateBuilder builder(holder, source, assets, false);
        GameObject* root =
            builder.Build(document, rootName.empty() ? std::string("GameObject") : rootName);
        builder.ApplyFields();
        builder.Commit();
        return root;
    } catch (const Exception& e) {
        throw FormatException(std::string(source) + ": " + e.what());
    }
}

SceneTemplate ReadSceneTemplate(std::string_view json, Scene& holder, std::string_view source,
                                const AssetLookup& assets, std::string defaultName) {
    try {
        rapidjson::Document document;
        ParseJson(document, json);
        // Checked before the Member lookups below, which need an object.
        if (!document.IsObject()) throw FormatException("a scene file must be a JSON object");
        SceneTemplate scene;
        scene.name = std::move(defaultName);
        if (const rapidjson::Value* name = Member(document, "name")) {
            if (!name->IsString() || name->GetStringLength() == 0)
                throw FormatException("'name' must be a non-empty string");
            scene.name.assign(name->GetString(), name->GetStringLength());
        }
        const rapidjson::Value* roots = Member(document, "roots");
        // A missing 'roots' is allowed and gives a scene without objects.
        if (roots && !roots->IsArray()) throw FormatException("'roots' must be a list");
        // One builder for all roots lets references cross from one root to another, and a fault in
        // the third root also removes the first two.
        TemplateBuilder builder(holder, source, assets, true);
        if (roots) {
            for (const rapidjson::Value& root : roots->GetArray())
                scene.roots.push_back(builder.Build(root, "GameObject"));
        }
        builder.ApplyFields();
        builder.Commit();
        return scene;
    } catch (const Exception& e) {
        throw FormatException(std::string(source) + ": " + e.what());
    }
}

// ---- cloning ------------------------------------------------------------------------------

namespace {

// Records which copy stands for which original. CloneBelow fills it, and ApplyFields then asks it
// about the references in the captured fields, so it must be complete before CopyFields runs.
class CloneMap final : public ReferenceResolver {
public:
    Object* Remap(Object* original) override {
        auto it = map_.find(original);
        // Whatever has no entry lies outside the cloned tree, or is null, and is returned as it
        // is.
        return it == map_.end() ? original : it->second;
    }
    void Add(Object* original, Object* clone) { map_[original] = clone; }
    // Unlike Remap, tells a missing copy apart by returning null.
    Object* Find(Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // Source and copy in the order they were made. Kept beside the map, which has no order and
    // also holds objects and transforms, for CopyFields to go through.
    std::vector<std::pair<Component*, Component*>> components;

private:
    std::unordered_map<Object*, Object*> map_;
};

bool IsRect(const GameObject& object) {
    return dynamic_cast<const RectTransform*>(object.transform()) != nullptr;
}

// Builds the copy of `original`'s children and components under `clone`; nothing is active.
void CloneBelow(const GameObject& original, GameObject& clone, CloneMap& map) {
    // The cast only serves the map's key type; the original is not changed through it.
    map.Add(const_cast<GameObject*>(&original), &clone);
    map.Add(original.transform(), clone.transform());
    const auto& components = original.components();
    // Starts at 1 because the first component is the transform, which the copy got at creation and
    // which is mapped above.
    for (std::size_t i = 1; i < components.size(); ++i) {
        Component* source = components[i].get();
        const ComponentType* type = source->componentType();
        Component* copy = type && type->create ? type->create(clone) : nullptr;
        if (!copy) {
            Debug::LogError("Instantiate: a component of '" + original.name() +
                            "' cannot be cloned (its type has no default constructor)");
            // Without a map entry, references to this component from within the tree stay on the
            // original.
            continue;
        }
        copy->SetEnabled(source->enabled());
        map.Add(source, copy);
        map.components.emplace_back(source, copy);
    }
    std::vector<GameObject*> children;
    for (const auto& child : original.children())
        children.push_back(child.get());
    for (GameObject* child : children) {
        // The child keeps its own active flag, yet stays inactive in effect while the clone's root
        // is inactive.
        GameObject* copy = GameObject::CreateInScene(*clone.scene(), &clone, child->name(),
                                                     IsRect(*child), child->activeSelf());
        CopyLocal(*child->transform(), *copy->transform());
        CloneBelow(*child, *copy, map);
    }
}

// Runs once the whole tree is mapped: a component at the top may refer to one far below, whose
// copy must be known by then. The try block sits inside the loop so that one failing component
// does not keep the others from their fields.
void CopyFields(CloneMap& map) {
    for (auto& [source, copy] : map.components) {
        try {
            ApplyFields(*copy, CaptureFields(*source), map);
        } catch (const Exception& e) {
            Debug::LogError("Instantiate: fields of '" + source->gameObject()->name() +
                            "' could not be copied: " + e.what());
        }
    }
}

// The copy's root, fields and all, placed as Instantiate describes, inactive until activated.
// It is built as a root and moved under `parent` last, so that cloning an object into itself
// terminates.
GameObject* CloneTree(GameObject& original, Transform* parent, bool worldPositionStays,
                      CloneMap& map) {
    Scene& scene = parent ? *parent->gameObject()->scene() : *Engine::Current().activeScene();
    // Made inactive so that no component wakes before its fields are set; the callers activate it
    // at the end.
    GameObject* clone = GameObject::CreateInScene(scene, nullptr, original.name() + "(Clone)",
                                                  IsRect(original), false);
    Transform& from = *original.transform();
    Transform& to = *clone->transform();
    CopyLocal(from, to);
    // The clone is still a root, so local values given here are world values. Take an original at
    // local (1, 0, 0) below an unrotated, unscaled parent at (10, 0, 0): here the clone gets (11,
    // 0, 0), which SetParent then preserves if worldPositionStays is set. With a parent and
    // without that flag, (1, 0, 0) is kept and counts relative to the new parent.
    if (!parent || worldPositionStays) {
        to.SetLocalPosition(from.position());
        to.SetLocalRotation(from.rotation());
        to.SetLocalScale(from.lossyScale());
    }
    CloneBelow(original, *clone, map);
    if (parent) to.SetParent(parent, worldPositionStays);
    CopyFields(map);
    return clone;
}

// Reduces what may be instantiated to the object to clone: a component stands for the object that
// owns it. Other kinds of Object, such as assets, are refused.
GameObject* CheckedOriginal(Object* original) {
    if (!original) throw ArgumentException("The object to instantiate is null");
    if (auto* object = dynamic_cast<GameObject*>(original)) return object;
    if (auto* component = dynamic_cast<Component*>(original)) return component->gameObject();
    throw ArgumentException("Only scene objects and components can be instantiated");
}

}  // namespace

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    GameObject* source = CheckedOriginal(original);
    CloneMap map;
    GameObject* clone = CloneTree(*source, parent, worldPositionStays, map);
    // Last step, as activation may run component code that expects its fields. It takes the
    // original's own flag, so a clone of an active object below an inactive parent is itself set
    // active.
    clone->SetActive(source->activeSelf());
    return clone;
}

Component* InstantiateComponent(Component* original, Transform* parent, bool worldPositionStays) {
    GameObject* source = CheckedOriginal(original);
    CloneMap map;
    GameObject* clone = CloneTree(*source, parent, worldPositionStays, map);
    // Held by Ref because activation can run code that destroys the component; the result is then
    // null, not a dangling pointer. It is also null if the component could not be cloned. The cast
    // holds since the map pairs a component with a component.
    Ref<Component> counterpart = static_cast<Component*>(map.Find(original));
    clone->SetActive(source->activeSelf());
    return counterpart.get();
}

namespace detail {

// Works in three rounds over all roots: build, copy fields, activate. The shared map must know
// every root before fields are copied, so that a reference from the first tree into the second
// finds its copy.
std::vector<GameObject*> CloneRootsInto(const std::vector<GameObject*>& originals, Scene& scene) {
    CloneMap map;
    std::vector<GameObject*> clones;
    for (GameObject* original : originals) {
        GameObject* clone =
            GameObject::CreateInScene(scene, nullptr, original->name(), IsRect(*original), false);
        CopyLocal(*original->transform(), *clone->transform());
        CloneBelow(*original, *clone, map);
        clones.push_back(clone);
    }
    CopyFields(map);
    // Activating one clone may destroy another, so the loop asks the Refs and skips those that are
    // gone.
    std::vector<Ref<GameObject>> alive(clones.begin(), clones.end());
    for (std::size_t i = 0; i < clones.size(); ++i) {
        if (GameObject* clone = alive[i].get()) clone->SetActive(originals[i]->activeSelf());
    }
    return clones;
}

}  // namespace detail

}  // namespace engine
