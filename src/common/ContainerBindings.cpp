// The container toolkit's helper as scripts reach it: its single instance only (the pools it
// empties have no script-facing side).

#include "common/CustomDataStructHelper.h"
#include "lua/LuaRegistry.h"

BRIVOK_LUA_BINDINGS(Containers) {
    registry
        .Class<CustomDataStruct::CustomDataStructHelper, engine::Component>(
            "CustomDataStruct", "CustomDataStructHelper")
        .SingleInstance();
}
