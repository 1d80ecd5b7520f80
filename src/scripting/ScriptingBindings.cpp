// What scripts reach of the script host: the timer wheels, and the frame-task host.

#include "common/FrameTaskUtil.h"
#include "lua/LuaRegistry.h"
#include "scripting/LuaTimer.h"

namespace {

template <class Timer>
void BindTimer(lua::Registry& registry, std::string_view name) {
    registry.Class<Timer>("Brivok", name)
        .template Static<&Timer::init>("init")
        .template Static<&Timer::tick>("tick", {"deltaTime"})
        .template Static<&Timer::Add>("Add", {"delay", "cycle", "handler"})
        .template Static<&Timer::AddDelay>("AddDelay", {"delay", "handler"})
        .template Static<&Timer::Delete>("Delete", {"sn"})
        .template Static<&Timer::now>("now");
}

}  // namespace

BRIVOK_LUA_BINDINGS(Scripting) {
    BindTimer<Brivok::LuaTimer>(registry, "LuaTimer");
    BindTimer<Brivok::LuaTimerAndScale>(registry, "LuaTimerAndScale");

    // A persistent component that hosts the scripts' own frame tasks (StartFrameTask, from
    // the engine's Component) and the ones registered by name.
    registry.Class<Brivok::FrameTaskUtil, engine::Component>("Brivok", "FrameTaskUtil")
        .SingleInstance()
        .Method<&Brivok::FrameTaskUtil::StartFrameTask1>("StartFrameTask1", {"methodName"});
}
