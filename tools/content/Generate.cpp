/*
 * Reads a template or scene file into live engine objects, lets one generator change them in
 * place, and writes the tree back as JSON. GenerateTemplate drives this: it checks the kind, reads
 * through the engine's template readers, calls Run on the roots, then hands the same roots to
 * TemplateWriter. StandInAssets links the two ends, since the reader gets placeholder assets from
 * it and the writer asks it which bundle and name each placeholder stood for. It must therefore
 * outlive both reading and writing. Errors are thrown, and text is returned only when the whole
 * tree has been written.
 */
#include "content/Generate.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <map>
#include <memory>
#include <stdexcept>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileSystem.h"
#include "games/GameComponents.h"
#include "games/Plinko.h"
#include "games/SlotReels.h"

namespace brivok::content {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// ---- numbers --------------------------------------------------------------------------------

// Authored floats are captured as doubles; written back at float precision they read as the
// author typed them ("0.04", not "0.03999999910593033").
std::string NumberText(double value) {
    char text[64];
    // A value that survives the trip through float came from a float field, so the shorter float
    // spelling loses nothing. A value such as 0.1 held as a true double changes in the trip and
    // takes the double branch, which keeps all its digits.
    const auto single = static_cast<float>(value);
    std::to_chars_result end{};
    if (static_cast<double>(single) == value) {
        end = std::to_chars(text, text + sizeof text, single);
    } else {
        end = std::to_chars(text, text + sizeof text, value);
    }
    // The error code needs no check: the shortest text of a double takes at most 24 characters,
    // well within the 64 here.
    std::string number(text, static_cast<std::size_t>(end.ptr - text));
    // NaN differs from itself and so comes through the double branch, infinities through the float
    // one. Both are caught here because RawValue puts the text in the output without checking that
    // it is JSON.
    if (number == "inf" || number == "-inf" || number == "nan" || number == "-nan")
        throw engine::FormatException("a field holds a value that JSON cannot write");
    return number;
}

// Goes through RawValue because the writer's own Double would print the widened value with all its
// digits, undoing the choice made in NumberText.
void WriteNumber(Writer& writer, double value) {
    const std::string number = NumberText(value);
    writer.RawValue(number.data(), number.size(), rapidjson::kNumberType);
}

// Vectors, colours and other short lists of numbers stay on one line.
void WriteNumberList(Writer& writer, const std::vector<double>& values) {
    // The list is built by hand and given to the writer as one raw value, since the pretty writer
    // would otherwise put each element on its own line. For example {0.5, 1} becomes "[0.5, 1]",
    // and no values give "[]".
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + NumberText(values[i]);
    text += "]";
    writer.RawValue(text.data(), text.size(), rapidjson::kArrayType);
}

// Widening a float to double is exact, so NumberText finds the same float again and prints its
// short form.
void WriteFloats(Writer& writer, std::initializer_list<float> values) {
    std::vector<double> numbers;
    for (float v : values)
        numbers.push_back(v);
    WriteNumberList(writer, numbers);
}

// The length is passed along because a string_view need not end in a null character.
void Key(Writer& writer, std::string_view name) {
    writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

void String(Writer& writer, std::string_view text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// ---- the tree -------------------------------------------------------------------------------

class TemplateWriter {
public:
    // One root: an object template, whose paths start below it. Several roots (a scene file):
    // paths start with a root's name.
    TemplateWriter(std::vector<engine::GameObject*> roots, bool scene, const AssetNamer& assets)
        : roots_(std::move(roots)), scene_(scene), assets_(assets) {}

    // Writes the first root and no other, so the list of roots must not be empty. The newline at
    // the end is added by hand, as the JSON writer stops at the closing brace.
    std::string WriteTemplate() {
        rapidjson::StringBuffer buffer;
        Writer writer(buffer);
        writer.SetIndent(' ', 2);
        WriteObject(writer, *roots_.front());
        return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    }

    std::string WriteScene(const std::string& name) {
        rapidjson::StringBuffer buffer;
        Writer writer(buffer);
        writer.SetIndent(' ', 2);
        writer.StartObject();
        Key(writer, "name");
        String(writer, name);
        Key(writer, "roots");
        writer.StartArray();
        for (engine::GameObject* root : roots_)
            WriteObject(writer, *root);
        writer.EndArray();
        writer.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    }

private:
    // Writes an object and, through recursion, everything below it, in the order the engine holds
    // components and children. That fixed order is part of what makes equal input give equal
    // bytes. Parts that match the default are left out: "active" appears only when false, and
    // empty lists do not appear.
    void WriteObject(Writer& writer, engine::GameObject& object) {
        writer.StartObject();
        Key(writer, "name");
        String(writer, object.name());
        if (!object.activeSelf()) {
            Key(writer, "active");
            writer.Bool(false);
        }
        WriteTransform(writer, *object.transform());
        // The count and the loop both start past index 0, which relies on the transform being the
        // first component. It has been written just above under its own key, so including it would
        // write it twice.
        const auto& components = object.components();
        if (components.size() > 1) {
            Key(writer, "components");
            writer.StartArray();
            for (std::size_t i = 1; i < components.size(); ++i)
                WriteComponent(writer, *components[i]);
            writer.EndArray();
        }
        if (!object.children().empty()) {
            Key(writer, "children");
            writer.StartArray();
            for (const auto& child : object.children())
                WriteObject(writer, *child);
            writer.EndArray();
        }
        writer.EndObject();
    }

    // The position is written even when zero, while rotation and scale appear only when they
    // differ from the identity. The key itself, "rectTransform" or "transform", tells the two
    // kinds of transform apart.
    void WriteTransform(Writer& writer, engine::Transform& transform) {
        auto* rect = dynamic_cast<engine::RectTransform*>(&transform);
        Key(writer, rect ? "rectTransform" : "transform");
        writer.StartObject();
        const engine::Vector3 p = transform.localPosition();
        Key(writer, "localPosition");
        WriteFloats(writer, {p.x, p.y, p.z});
        const engine::Quaternion q = transform.localRotation();
        // The identity is spelled here with its 1 first, but the file's order is x, y, z, w. Keep
        // the two orders apart when changing either.
        if (q != engine::Quaternion(1, 0, 0, 0)) {
            Key(writer, "localRotation");
            WriteFloats(writer, {q.x, q.y, q.z, q.w});
        }
        const engine::Vector3 s = transform.localScale();
        if (s != engine::Vector3(1, 1, 1)) {
            Key(writer, "localScale");
            WriteFloats(writer, {s.x, s.y, s.z});
        }
        if (rect) {
            const auto pair = [&](const char* name, engine::Vector2 v) {
                Key(writer, name);
                WriteFloats(writer, {v.x, v.y});
            };
            pair("anchorMin", rect->anchorMin());
            pair("anchorMax", rect->anchorMax());
            pair("pivot", rect->pivot());
            pair("sizeDelta", rect->sizeDelta());
            pair("anchoredPosition", rect->anchoredPosition());
        }
        writer.EndObject();
    }

    // Components are written under their registered type name, so one without a registered type
    // stops the build of the text instead of being dropped silently.
    void WriteComponent(Writer& writer, engine::Component& component) {
        const engine::ComponentType* type = component.componentType();
        if (!type) {
            throw engine::FormatException("a component of '" + component.gameObject()->name() +
                                          "' has no registered type");
        }
        writer.StartObject();
        Key(writer, "type");
        String(writer, type->name);
        if (!component.enabled()) {
            Key(writer, "enabled");
            writer.Bool(false);
        }
        const engine::FieldValue::Record fields = engine::CaptureFields(component);
        if (!fields.empty()) {
            Key(writer, "fields");
            // The label serves error messages only. For a component of type T on Grid/Cell it
            // starts as "Grid/Cell T", and WriteRecord adds ".field" at each level of nesting.
            // PathOf gets no `where` here, so duplicate names do not raise an error for a mere
            // label.
            WriteRecord(writer, fields, PathOf(*component.gameObject()) + " " + type->name);
        }
        writer.EndObject();
    }

    void WriteRecord(Writer& writer, const engine::FieldValue::Record& record,
                     const std::string& where) {
        writer.StartObject();
        for (const auto& [name, value] : record) {
            Key(writer, name);
            WriteValue(writer, value, where + "." + name);
        }
        writer.EndObject();
    }

    // The order of the tests matters: integers are tried before general numbers, so they are
    // written as integers and do not pass through double.
    void WriteValue(Writer& writer, const engine::FieldValue& value, const std::string& where) {
        if (value.isNull()) {
            writer.Null();
        } else if (const bool* b = value.AsBool()) {
            writer.Bool(*b);
        } else if (const std::int64_t* i = value.AsInteger()) {
            writer.Int64(*i);
        } else if (auto number = value.AsNumber()) {
            WriteNumber(writer, *number);
        } else if (const std::string* s = value.AsString()) {
            String(writer, *s);
        } else if (const auto* list = value.AsList()) {
            std::vector<double> numbers;
            // Only a list made wholly of non-integer-typed numbers goes on one line. One integer,
            // string or record among the elements leaves `numbers` shorter than the list, and the
            // list then takes the general path below, where integers keep their type. An empty
            // list takes that path too.
            for (const engine::FieldValue& element : *list) {
                if (auto n = element.AsNumber(); n && !element.AsInteger()) numbers.push_back(*n);
            }
            if (!list->empty() && numbers.size() == list->size()) {
                WriteNumberList(writer, numbers);
                return;
            }
            writer.StartArray();
            for (const engine::FieldValue& element : *list)
                WriteValue(writer, element, where);
            writer.EndArray();
        } else if (const auto* record = value.AsRecord()) {
            WriteRecord(writer, *record, where);
        } else if (const auto* object = value.AsObject()) {
            WriteReference(writer, object->get(), where);
        }
    }

    // Sorts the target into a tree object, a component of one, or an asset. `object` ends up null
    // only for the last, and that decides which keys are written. An exception thrown halfway
    // leaves an unfinished buffer, which is discarded with the writer.
    void WriteReference(Writer& writer, engine::Object* target, const std::string& where) {
        if (!target) {
            writer.Null();
            return;
        }
        engine::GameObject* object = dynamic_cast<engine::GameObject*>(target);
        std::string component;
        // Transforms are tested before other components and named directly, so they skip the
        // registry lookup that the next branch makes.
        if (auto* transform = dynamic_cast<engine::Transform*>(target)) {
            object = transform->gameObject();
            component =
                dynamic_cast<engine::RectTransform*>(transform) ? "RectTransform" : "Transform";
        } else if (auto* c = dynamic_cast<engine::Component*>(target)) {
            object = c->gameObject();
            if (!c->componentType())
                throw engine::FormatException(where + ": refers to a component of no known type");
            component = c->componentType()->name;
            const engine::ComponentType* registered = engine::ComponentTypes::Find(component);
            // A path and a type name lead to a single component, the one the type's `find`
            // returns. If an object has two components of type T, a reference to the one found is
            // written and a reference to the other throws, since reading it back would silently
            // pick the wrong one.
            if (!registered || registered->find(*object) != c) {
                throw engine::FormatException(where + ": refers to the second " + component +
                                              " of an object, which a template cannot name");
            }
        }
        writer.StartObject();
        if (object) {
            if (!Inside(*object))
                throw engine::FormatException(where + ": refers to an object outside the template");
            Key(writer, "object");
            String(writer, PathOf(*object, where));
            if (!component.empty()) {
                Key(writer, "component");
                String(writer, component);
            }
        } else {
            std::string bundle, name;
            if (!assets_ || !assets_(target, bundle, name))
                throw engine::FormatException(where + ": refers to an asset of no known bundle");
            // The bundle key is left out when empty, which marks an asset of the template's own
            // bundle.
            if (!bundle.empty()) {
                Key(writer, "bundle");
                String(writer, bundle);
            }
            Key(writer, "asset");
            String(writer, name);
        }
        writer.EndObject();
    }

    // With several roots, being under one of them is enough, so references from one scene root to
    // another are allowed.
    bool Inside(engine::GameObject& object) const {
        for (engine::GameObject* root : roots_) {
            if (object.transform()->IsChildOf(root->transform())) return true;
        }
        return false;
    }

    // The path of names from the root (a scene's paths include the root's name); with
    // `where`, a path that would find another object (an earlier sibling or root of the same
    // name) is an error.
    std::string PathOf(engine::GameObject& object, const std::string& where = {}) const {
        // Builds the path from the object upwards, putting each parent's name in front. For Cell
        // under Grid under the root Board, the loop gives "Cell", then "Grid/Cell", and stops at
        // Board because it has no parent. A template keeps "Grid/Cell", a scene adds the root for
        // "Board/Grid/Cell", and a template's root itself gives an empty path.
        std::string path;
        engine::GameObject* at = &object;
        // Captures `at` by reference, so each call tests the level the walk has reached. Siblings
        // are scanned only up to the object itself: with two children named Cell, the first passes
        // and the second throws. A later sibling of the same name does no harm.
        const auto check = [&](const auto& siblings) {
            if (where.empty()) return;
            for (const auto& sibling : siblings) {
                if (&*sibling == at) break;
                if (sibling->name() == at->name()) {
                    throw engine::FormatException(where + ": refers to '" + at->name() +
                                                  "', whose earlier sibling has its name");
                }
            }
        };
        for (; at && at->parent(); at = at->parent()) {
            check(at->parent()->children());
            path = path.empty() ? at->name() : at->name() + "/" + path;
        }
        if (scene_ && at) {
            check(roots_);
            path = path.empty() ? at->name() : at->name() + "/" + path;
        }
        return path;
    }

    std::vector<engine::GameObject*> roots_;
    bool scene_;
    // Held by reference, so the namer must outlive the writer. The writers made below are
    // temporaries used within a single expression, which meets this.
    const AssetNamer& assets_;
};

// ---- assets ---------------------------------------------------------------------------------

// The generators never look inside assets: a template's asset references are read as named
// stand-ins of the kind the field wants and written back under the same names.
class StandInAssets {
public:
    engine::Object* Lookup(std::string_view bundle, std::string_view asset,
                           const std::function<bool(const engine::Object*)>& accepts) {
        for (auto& make : makers_) {
            engine::Object* candidate = make(std::string(asset));
            if (accepts(candidate)) {
                names_[candidate] = {std::string(bundle), std::string(asset)};
                return candidate;
            }
        }
        return nullptr;
    }
    // Knows only objects handed out by Lookup. For another asset it returns false, which
    // WriteReference turns into an error.
    bool Name(const engine::Object* asset, std::string& bundle, std::string& name) const {
        auto it = names_.find(asset);
        if (it == names_.end()) return false;
        bundle = it->second.first;
        name = it->second.second;
        return true;
    }

private:
    template <class T, class... A>
    static T* Adopt(A&&... args) {
        return engine::Asset::Adopt(std::make_unique<T>(std::forward<A>(args)...));
    }
    // The order sets which kind wins in Lookup. To support a new kind of asset field, add a maker
    // here, or Lookup returns null for it.
    std::vector<std::function<engine::Object*(const std::string&)>> makers_ = {
        [](const std::string& n) -> engine::Object* {
            // A sprite is built on a texture, so a one-pixel one is made for it. That texture is
            // not recorded in names_, so only the sprite itself can be written back as a
            // reference.
            auto* texture = Adopt<engine::Texture2D>(1, 1);
            auto* sprite = engine::Sprite::Create(texture, {0, 0, 1, 1}, {0.5f, 0.5f});
            sprite->SetName(n);
            return sprite;
        },
        [](const std::string& n) -> engine::Object* {
            auto* texture = Adopt<engine::Texture2D>(1, 1);
            texture->SetName(n);
            return texture;
        },
        [](const std::string& n) -> engine::Object* { return Adopt<engine::TextAsset>(n, ""); },
        [](const std::string& n) -> engine::Object* {
            return Adopt<engine::AudioClip>(n, 1, 1, 44100);
        },
        [](const std::string& n) -> engine::Object* {
            return Adopt<engine::Material>(engine::Shader::FindOrCreate("UI/Default"), n);
        },
        [](const std::string& n) -> engine::Object* { return Adopt<engine::Font>(n, ""); },
    };
    std::map<const engine::Object*, std::pair<std::string, std::string>> names_;
};

// Stops at the first root that has the component, so in a scene with several generators of one
// kind only the first runs. The `true` makes the search include inactive objects.
template <class T>
T& Generator(const std::vector<engine::GameObject*>& roots, std::string_view kind) {
    T* found = nullptr;
    for (std::size_t i = 0; i < roots.size() && !found; ++i)
        found = roots[i]->GetComponentInChildren<T>(true);
    if (!found) {
        throw engine::ArgumentException("the template has no " +
                                        engine::detail::ShortComponentName(typeid(T)) +
                                        " for 'generate " + std::string(kind) + "'");
    }
    return *found;
}

// The names here must match GeneratorKinds. One missing from that list is refused before it gets
// here, and one missing here throws only after the template has been read. A generator works on
// the live tree, so its result is the changed objects and nothing is returned.
void Run(std::string_view kind, const std::vector<engine::GameObject*>& root) {
    if (kind == "slot-common") {
        Generator<Brivok::SlotCommonCreator>(root, kind).Create();
    } else if (kind == "slot-curves") {
        Generator<Brivok::SlotCommonCreator>(root, kind).CopyCurve();
    } else if (kind == "zivo") {
        Generator<Brivok::ZivoReelCreator>(root, kind).Create();
    } else if (kind == "plinko") {
        Generator<Brivok::PlinkoCreator>(root, kind).Create();
    } else if (kind == "plinko-clear") {
        Generator<Brivok::PlinkoCreator>(root, kind).Clear();
    } else {
        throw std::invalid_argument("unknown generator '" + std::string(kind) + "'");
    }
}

// A scene file is an object with a list "roots"; anything else is read as an object template.
bool IsSceneFile(std::string_view json) {
    // Broken JSON counts as "not a scene", which leaves the object template reader to report the
    // error. Iterative parsing keeps deeply nested input from using up the call stack, and parsing
    // stops after the first complete value, so text after it is not judged here.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(json.data(),
                                                                                       json.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto roots = document.FindMember("roots");
    return roots != document.MemberEnd() && roots->value.IsArray();
}

}  // namespace

// GenerateTemplate checks against this list as well, so a new generator needs both an entry here
// and a branch in Run.
std::vector<std::string> GeneratorKinds() {
    return {"slot-common", "slot-curves", "zivo", "plinko", "plinko-clear"};
}

std::string WriteObjectTemplate(engine::GameObject& root, const AssetNamer& assetName) {
    return TemplateWriter({&root}, false, assetName).WriteTemplate();
}

std::string GenerateTemplate(std::string_view kind, std::string_view json,
                             std::string_view source) {
    // The kind is checked before any setup, so a mistyped one fails without registering components
    // or reading the template.
    bool known = false;
    for (const std::string& k : GeneratorKinds())
        known = known || k == kind;
    if (!known) throw std::invalid_argument("unknown generator '" + std::string(kind) + "'");
    // Must come before reading and running, because the generators and their fields are found
    // through the registered component types.
    Brivok::RegisterGameComponents();
    // A fresh engine per run: nothing of one run (instance ids, stand-ins) reaches the next.
    std::unique_ptr<engine::Engine> own;
    // An engine is made only when none is current; otherwise the current one is used. `own` is
    // declared before `holder`, so the scene is destroyed while the engine still exists.
    if (!engine::Engine::TryCurrent()) own = std::make_unique<engine::Engine>();
    engine::Scene holder("generate", false, true);
    StandInAssets assets;
    // Both functions capture `assets` by reference and share its table: this one fills it during
    // reading, `names` looks it up during writing. Neither may be kept beyond this call.
    const engine::AssetLookup lookup =
        [&assets](std::string_view bundle, std::string_view asset,
                  const std::function<bool(const engine::Object*)>& accepts) {
            return assets.Lookup(bundle, asset, accepts);
        };
    const AssetNamer names = [&assets](const engine::Object* asset, std::string& bundle,
                                       std::string& name) {
        return assets.Name(asset, bundle, name);
    };
    if (IsSceneFile(json)) {
        engine::SceneTemplate scene =
            engine::ReadSceneTemplate(json, holder, source, lookup, "Scene");
        // The same list of roots is run and then written, so an object that a generator added as a
        // further root of the scene would not appear in the output.
        Run(kind, scene.roots);
        return TemplateWriter(scene.roots, true, names).WriteScene(scene.name);
    }
    engine::GameObject* root = engine::ReadObjectTemplate(json, holder, source, lookup);
    Run(kind, {root});
    return WriteObjectTemplate(*root, names);
}

void GenerateTemplateFile(std::string_view kind, const std::filesystem::path& in,
                          const std::filesystem::path& out) {
    // The input is read in full and the result finished before writing starts, which is why `out`
    // may be the same file as `in`. If generation throws, the write is never reached and `out`
    // keeps its old content.
    const std::string json = engine::files::ReadFile(in);
    engine::files::WriteFileAtomic(out, GenerateTemplate(kind, json, in.filename().string()));
}

}  // namespace brivok::content
