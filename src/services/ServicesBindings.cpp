// What scripts reach of the attribution services: reporting events and deposits.

#include "lua/LuaRegistry.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"

// Only reporting calls are bound here; neither class gets a property or field, so scripts can't
// read or change service state through this block.
BRIVOK_LUA_BINDINGS(Services) {
    registry.Class<Brivok::ADJustMgr, engine::Component>("Brivok", "ADJustMgr")
        .SingleInstance()
        .Method<&Brivok::ADJustMgr::AddEvent>("AddEvent", {"eventName"})
        .Method<&Brivok::ADJustMgr::AddDeposit>("AddDeposit", {"eventName", "amount", "currency"})
        .Method<&Brivok::ADJustMgr::AddEventWithParameter>("AddEventWithParameter",
                                                           {"eventName", "key", "value"});
    // Takes the same kind of event as above, but key and value are part of its one AddEvent.
    registry.Class<Brivok::AppsFlyerMgr, engine::Component>("Brivok", "AppsFlyerMgr")
        .SingleInstance()
        .Method<&Brivok::AppsFlyerMgr::AddEvent>("AddEvent", {"eventName", "_key", "_value"});
}
