// Fuzzes the object template reader: any text must end in a tree or a FormatException, and a
// tree must clone. Templates may use a component with fields of every kind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {

// Used as a list element inside Everything, so that one template can hold a list of structures
// that each hold a list of their own.
struct Entry {
    std::string key;
    std::vector<float> values;
    void Reflect(engine::FieldVisitor& v) {
        v.Field("key", key);
        v.Field("values", values);
    }
};

// Mixes plain values, engine structures, a fixed array, lists and references. A reference can
// point to an object, to another Everything or, through a list, to transforms.
class Everything : public engine::Component {
public:
    bool flag = false;
    std::int16_t small = 0;
    std::uint32_t count = 0;
    double number = 0;
    std::string text;
    engine::Vector3 position{0, 0, 0};
    engine::Color color;
    engine::Rect rect;
    engine::AnimationCurve curve;
    std::array<int, 3> fixed{};
    std::vector<Entry> entries;
    engine::Ref<engine::GameObject> object;
    engine::Ref<Everything> other;
    std::vector<engine::Ref<engine::Transform>> transforms;

    void Reflect(engine::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("small", small);
        v.Field("count", count);
        v.Field("number", number);
        v.Field("text", text);
        v.Field("position", position);
        v.Field("color", color);
        v.Field("rect", rect);
        v.Field("curve", curve);
        v.Field("fixed", fixed);
        v.Field("entries", entries);
        v.Field("object", object);
        v.Field("other", other);
        v.Field("transforms", transforms);
    }
};

// Sets up once per process, on the first call, and returns the same engine to every later input.
// The engine is never deleted, so it has no destructor run at exit.
engine::Engine& TheEngine() {
    static engine::Engine* engine = [] {
        engine::Debug::RemoveAllSinks();  // warnings about unknown fields would flood the output
        engine::ComponentTypes::Register<Everything>();
        return new engine::Engine();
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TheEngine();
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    engine::Scene holder("fuzz", false, true);
    // Finds no asset, whatever is asked for, so an input cannot reach anything outside its own
    // text.
    const engine::AssetLookup noAssets = [](std::string_view, std::string_view,
                                            const std::function<bool(const engine::Object*)>&) {
        return static_cast<engine::Object*>(nullptr);
    };
    try {
        engine::GameObject* root =
            engine::ReadObjectTemplate(json, holder, "fuzz.prefab", noAssets);
        // The clone goes at once, while the root it was made from stays until the holder is
        // emptied.
        engine::GameObject* clone = engine::Instantiate(root);
        engine::Object::DestroyImmediate(clone);
    } catch (const engine::FormatException&) {
    }
    // A separate try block, so that text refused as an object template is still read as a scene.
    try {
        engine::ReadSceneTemplate(json, holder, "fuzz.scene", noAssets, "Fuzz");
    } catch (const engine::FormatException&) {
    }
    // Runs after a refused input too, so objects left by a half-finished read do not reach the
    // next input.
    holder.DestroyAllObjects();
    return 0;
}
