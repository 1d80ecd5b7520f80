#pragma once

// Named scene objects for a script: content authors list names and objects on a scene object
// (usually inside an object template), and the script that drives it receives them as fields
// of one of its tables.
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "lua/LuaRuntime.h"

namespace Brivok {

// The base of components that hand authored objects to scripts.
class Vessel : public engine::Component {};

class LuaVessel : public Vessel {
public:
    // Authored fields: names[i] is the key under which values[i] is handed over; names must
    // be at least as long as values.
    std::vector<std::string> names;
    std::vector<engine::Ref<engine::Object>> values;

    void Reflect(engine::FieldVisitor& v) override {
        v.Field("names", names);
        v.Field("values", values);
    }

    // vessel[names[i]] = values[i] for every value (a destroyed object goes in as nil).
    // Throws IndexOutOfRangeException, after setting the named ones, when names is shorter
    // than values; NullReferenceException when `vessel` is not a live table.
    void Inject(const lua::Table& vessel) const;
};

}  // namespace Brivok
