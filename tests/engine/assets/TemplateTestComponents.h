/*
 * Supplies components whose fields a template can fill in and whose callbacks a test can observe.
 * Each Reflect passes its fields to a visitor under the names the JSON uses, and nested structs
 * are walked the same way. RegisterTypes must run before a template that names these types is
 * read. Holder's callbacks append to one shared list, which a test clears before it compares the
 * order.
 */
#pragma once

// Components with authored fields of every kind, for the template, cloning and bundle tests.

#include <array>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace template_test {

// The values have a gap, so a stored 3 must be taken as the value and not as a position.
enum class Mood : int { Calm = 0, Angry = 3 };

// Not a component, just a record inside Holder's list. Its own Reflect lets messages name a path
// such as named[0].name.
struct Named {
    std::string name;
    engine::Ref<engine::GameObject> target;
    void Reflect(engine::FieldVisitor& v) {
        v.Field("name", name);
        v.Field("target", target);
    }
};

// Records Awake and OnEnable, with what its references held at Awake.
inline std::vector<std::string>& Calls() {
    // One list for the whole program, created on first use and kept between tests.
    static std::vector<std::string> calls;
    return calls;
}

class Holder : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    // Holds 0 to 255, so a template's 300 must be refused, not wrapped round to 44.
    std::uint8_t small = 0;
    Mood mood = Mood::Calm;
    float speed = 0;
    double precise = 0;
    std::string label;
    engine::Vector2 v2{0, 0};
    engine::Vector3 v3{0, 0, 0};
    engine::Vector4 v4{0, 0, 0, 0};
    // The identity rotation, with w first.
    engine::Quaternion q{1, 0, 0, 0};
    engine::Color color;
    engine::Rect rect;
    engine::AnimationCurve curve;
    std::vector<int> numbers;
    // A list of any length but two is an error for this field, unlike for 'numbers'.
    std::array<float, 2> fixed{};
    std::vector<Named> named;
    engine::Ref<engine::GameObject> object;
    engine::Ref<Holder> other;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<engine::Sprite> sprite;
    engine::Ref<engine::TextAsset> text;
    std::vector<engine::Ref<engine::GameObject>> objects;

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        // These strings are what templates must spell: renaming one makes existing JSON log an
        // unknown field and leaves the member at its default.
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("small", small);
        v.Field("mood", mood);
        v.Field("speed", speed);
        v.Field("precise", precise);
        v.Field("label", label);
        v.Field("v2", v2);
        v.Field("v3", v3);
        v.Field("v4", v4);
        v.Field("q", q);
        v.Field("color", color);
        v.Field("rect", rect);
        v.Field("curve", curve);
        v.Field("numbers", numbers);
        v.Field("fixed", fixed);
        v.Field("named", named);
        v.Field("object", object);
        v.Field("other", other);
        v.Field("anchor", anchor);
        v.Field("sprite", sprite);
        v.Field("text", text);
        v.Field("objects", objects);
    }

    void Awake() override {
        // The reference may be unset, so it is tested before its object's name is read.
        Calls().push_back("Awake " + gameObject()->name() + " label=" + label +
                          " other=" + (other ? other->gameObject()->name() : "null"));
    }
    void OnEnable() override { Calls().push_back("OnEnable " + gameObject()->name()); }
};

// A second type, so that references can pick a component by type.
class Marker : public engine::Component {
public:
    int id = 0;
    void Reflect(engine::FieldVisitor& v) override { v.Field("id", id); }
};

inline void RegisterTypes() {
    // A type left out here is reported as an unknown component type when a template is read.
    engine::ComponentTypes::Register<Holder>();
    engine::ComponentTypes::Register<Marker>();
}

}  // namespace template_test
