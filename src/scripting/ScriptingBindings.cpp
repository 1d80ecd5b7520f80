// What scripts reach of the script host: the Lua environment manager, the timer wheels, the
// vessels and the frame-task host.

#include "common/FrameTaskUtil.h"
#include "lua/LuaRegistry.h"
#include "net/HjNetworkBase.h"
#include "scripting/LuaTimer.h"
#include "scripting/LuaVessel.h"
#include "scripting/PbModule.h"
#include "scripting/RapidJsonModule.h"
#include "scripting/XLuaManager.h"

namespace {

using Brivok::XLuaManager;

// Binds the same static functions for either timer class, so both look alike to scripts. The
// `template` keyword is needed because the type of the chain depends on Timer; without it the `<`
// after Static would be read as less-than. XLuaManager::CloseRuntime calls init on both classes,
// so timers a script added do not outlive its runtime.
template <class Timer>
void BindTimer(lua::Registry& registry, std::string_view name) {
    registry.Class<Timer>("Brivok", name)
        .template Static<&Timer::init>("init")
        .template Static<&Timer::tick>("tick", {"deltaTime"})
        .template Static<&Timer::Add>("Add", {"delay", "cycle", "handler(sn)"})
        .template Static<&Timer::AddDelay>("AddDelay", {"delay", "handler(sn)"})
        .template Static<&Timer::Delete>("Delete", {"sn"})
        .template Static<&Timer::now>("now");
}

// Scripts see the runtime as its global table: that is all of it a script can use.
lua::Table GetLuaEnv(XLuaManager& self) {
    // Without a runtime the answer is an empty Table, where a plain dereference of luaEnv would
    // crash.
    return self.luaEnv ? self.luaEnv->Globals() : lua::Table();
}
// The manager shares ownership of the client from here on and drives it each frame. When the
// runtime closes, CloseRuntime disposes the client and drops it, so the next scripts must set
// their own.
void SetNetWork(XLuaManager& self, std::shared_ptr<Networks::HjNetworkBase> net) {
    self.SetNetWork(std::move(net));
}
// XLuaManager::GetGlobalFunction is overloaded, so its bare address does not say which version is
// meant. This function and GetFunction each have one signature, and both are bound under the one
// script name, told apart by two arguments or one.
lua::Function GetTableFunction(XLuaManager& self, std::string_view luaName,
                               std::string_view funcName) {
    return self.GetGlobalFunction(luaName, funcName);
}
lua::Function GetFunction(XLuaManager& self, std::string_view funcName) {
    return self.GetGlobalFunction(funcName);
}
// Byte arrays cross as copies, so the script gets the result instead of a changed argument.
std::string Decrypt(std::string data) {
    // `data` is this function's own copy, so the XOR in place leaves the caller's bytes alone.
    // Passing the result through once more gives the input back.
    XLuaManager::Decrypt(data);
    return data;
}
// Takes the path by value because the loader rewrites its argument: for "A.B" the local copy
// becomes "A/B.lua", which the script does not see. The result is the module's bytes, or nothing
// when no module is found.
std::optional<std::string> CustomLoader(std::string filepath) {
    return XLuaManager::CustomLoader(filepath);
}
// Only this getter is bound for the flag; its value changes through Reset, which sets it, and
// StartGame, which clears it.
bool IsReset(const XLuaManager& self) {
    return self.reset;
}

XLuaManager& Instance() {
    return XLuaManager::Instance();
}

// Holds signatures and text only, no functions: those enter a runtime through
// RapidJsonModule::Register in XLuaManager::InitLuaEnv. A change to the codec's functions or
// options therefore has to be repeated here by hand.
lua::ModuleDoc JsonModule() {
    using Entry = lua::ModuleDoc::Entry;
    lua::ModuleDoc doc;
    doc.name = Brivok::RapidJsonModule::kName;
    doc.description =
        "The scripts' JSON codec: `local json = require(\"rapidjson\")`. Integers stay "
        "integers both ways; nesting deeper than 1000 levels is an error.";
    // Shared by encode and dump so that their option lists cannot drift apart. It ends in a line
    // break because more annotation lines are appended right after it.
    const std::string options =
        "---@param options? {pretty: boolean?, sort_keys: boolean?, empty_table_as_array: "
        "boolean?}\n";
    // The fields go by position. A function entry fills the second field with its signature and
    // leaves the third empty; the null entry, being a value, leaves the second empty and gives its
    // type in the third.
    doc.entries = {
        Entry{"encode", "(value: any, options?: table): string", "", "(value, options)",
              "---@param value any\n" + options + "---@return string\n",
              "The JSON text of a value; raises an error for what JSON cannot hold (options: "
              "pretty, sort_keys, empty_table_as_array)."},
        Entry{"decode", "(text: string): any, string?", "", "(text)",
              "---@param text string\n---@return any value\n---@return string? message\n",
              "The value of a JSON text, or nil and the error message."},
        Entry{"load", "(file: string): any, string?", "", "(file)",
              "---@param file string\n---@return any value\n---@return string? message\n",
              "The value of a JSON file, or nil and the error message."},
        Entry{"dump", "(value: any, file: string, options?: table): boolean, string?", "",
              "(value, file, options)",
              "---@param value any\n---@param file string\n" + options +
                  "---@return boolean ok\n---@return string? message\n",
              "Writes the JSON text of a value to a file: true, or false and the error message."},
        Entry{"object", "(t: table): table", "", "(t)", "---@param t table\n---@return table\n",
              "Marks a table to encode as an object."},
        Entry{"array", "(t: table): table", "", "(t)", "---@param t table\n---@return table\n",
              "Marks a table to encode as an array."},
        Entry{"null", "", "lightuserdata", "", "", "JSON null: decode gives it, encode takes it."},
    };
    return doc;
}

}  // namespace

// The body receives `registry` and only describes what scripts may reach. A runtime gets the
// registered sets when XLuaManager::InitLuaEnv calls InstallRegistered on it.
BRIVOK_LUA_BINDINGS(Scripting) {
    registry.Module(JsonModule());
    registry.Module(Brivok::PbModule::Doc());
    registry.Module(Brivok::PbModule::CompilerDoc());
    BindTimer<Brivok::LuaTimer>(registry, "LuaTimer");
    BindTimer<Brivok::LuaTimerAndScale>(registry, "LuaTimerAndScale");

    // A persistent component that hosts the scripts' own frame tasks (StartFrameTask, from
    // the engine's Component) and the ones registered by name.
    registry.Class<Brivok::FrameTaskUtil, engine::Component>("Brivok", "FrameTaskUtil")
        .SingleInstance()
        .Method<&Brivok::FrameTaskUtil::StartFrameTask1>("StartFrameTask1", {"methodName"});

    // StartGame, Reset, DisposeLuaEnv and Dispose can be bound directly although they close the
    // runtime that calls them: each puts itself off to the safe point while scripts run. A script
    // calling one of them therefore goes on in the old runtime until then.
    registry.Class<XLuaManager, engine::Component>("Brivok", "XLuaManager")
        .StaticProperty<&Instance>("Instance")
        .Method<&XLuaManager::Startup>("Startup")
        .Method<&XLuaManager::DestroySelf>("DestroySelf")
        .Method<&XLuaManager::Dispose>("Dispose")
        .Method<&GetLuaEnv>("GetLuaEnv")
        .Method<&SetNetWork>("SetNetWork", {"net"})
        .Static<&CustomLoader>("CustomLoader", {"filepath"})
        .Method<&XLuaManager::StartGame>("StartGame")
        .Method<&XLuaManager::LoadScript>("LoadScript", {"scriptName"})
        .Method<&XLuaManager::SafeDoString>("SafeDoString", {"scriptContent"})
        .Method<&XLuaManager::DoFile>("DoFile", {"luaPath"})
        .Method<&XLuaManager::Require>("Require", {"luaPath"})
        .Method<&XLuaManager::Reset>("Reset")
        .Method<&XLuaManager::DisposeLuaEnv>("DisposeLuaEnv")
        .Method<&GetTableFunction>("GetGlobalFunction", {"luaName", "funcName"})
        .Method<&GetFunction>("GetGlobalFunction", {"funcName"})
        .Static<&Decrypt>("Decrypt", {"data"})
        .Method<&XLuaManager::LoadLuaAssetBundle>("LoadLuaAssetBundle", {"module"})
        .Method<&XLuaManager::UnLoadLuaAssetBundle>("UnLoadLuaAssetBundle", {"module"})
        .Static<&XLuaManager::GetLuaFileName>("GetLuaFileName", {"filepath"})
        .Static<&XLuaManager::GetModuleName>("GetModuleName", {"filepath"})
        .Property<&IsReset>("reset");

    // This covers calls on a vessel from scripts. Object templates find the component type by
    // another way, the ComponentTypes registration in XLuaManager::Init.
    registry.Class<Brivok::LuaVessel, engine::Component>("Brivok", "LuaVessel")
        .Method<&Brivok::LuaVessel::Inject>("Inject", {"vessel"});
}
