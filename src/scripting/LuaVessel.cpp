/*
 * Writes name and object pairs into a Lua table in index order, rejecting a dead table first; the
 * length check sits inside the loop, so surplus names are ignored.
 */
#include "scripting/LuaVessel.h"

#include "engine/core/Exceptions.h"
#include "lua/LuaStack.h"

namespace Brivok {

void LuaVessel::Inject(const lua::Table& vessel) const {
    if (!vessel) throw engine::NullReferenceException("LuaVessel.Inject needs a table");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i >= names.size())
            throw engine::IndexOutOfRangeException(
                "LuaVessel " + name() + " has " + std::to_string(values.size()) +
                " values but only " + std::to_string(names.size()) + " names");
        vessel.Assign(names[i], values[i].get());
    }
}

}  // namespace Brivok
