#pragma once

// The owner of the one Lua runtime in which the games and the lobby run: it serves script
// modules out of per-module script bundles, starts the entry module, forwards focus and quit
// to it, and drives the script timers and the TCP client's main-thread update every frame.
//
// Script bundles: the top-level module name M (lower case) lives in the bundle file
// AssetBundleMgr::LoadABPath + "/luabytes/" + M; module A/B/C.lua is its text asset
// "assets/luabytes/A/B/C.lua.bytes", served as stored. They are opened here, not through the
// bundle manager, and are not reference counted. With AssetBundleMgr::SimulateAssetBundleInEditor
// on, modules are plain files under Application::dataPath()/AssetPackage instead.
//
// Errors: text run through SafeDoString (the entry module, the start call, the quit call) is
// caught and logged; a script error in the focus function, or its absence, leaves
// OnApplicationFocus as a LuaException / NullReferenceException for the engine to log.
//
// Nothing here closes, resets or replaces the runtime while Lua code is on the stack: asked
// from a script, InitLuaEnv, StartGame, Reset, DisposeLuaEnv and Dispose are carried out once
// at the frame's safe point (lua::Runtime::OutsideScripts), and a manager destroyed under a
// running script closes its runtime there.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MonoSingleton.h"
#include "engine/assets/AssetBundle.h"
#include "lua/LuaRuntime.h"

namespace Networks {
class HjNetworkBase;
}

namespace Brivok {

class XLuaManager : public MonoSingleton<XLuaManager> {
public:
    ~XLuaManager() override;

    static constexpr const char* luaScriptsFolder = "AssetPackage";
    static constexpr const char* gameMainScriptName = "Start.Lua.GameMain";
    // The key of Decrypt: a setting, the same wherever data is produced for it.
    static inline std::string secretKey = "BrivokShellKey";
    // Modules whose names the custom loader leaves to other loaders: the binding layer's own
    // prefix and the socket library.
    static constexpr const char* bindingModulePrefix = "shell";

    // The runtime, or null before StartGame and after Reset.
    std::unique_ptr<lua::Runtime> luaEnv;
    // The TCP client whose UpdateNetwork the frame tick drives, or null.
    std::shared_ptr<Networks::HjNetworkBase> network;
    // Set by Reset, cleared by StartGame: while set, focus and quit do not reach the scripts.
    bool reset = false;
    // When set: modules are read from this folder first (module A.B.C is A/B/C.lua in it), and
    // the "start" bundle is not needed (the script watcher of content development).
    static inline std::filesystem::path sourceFolder;
    // The open script bundles by lower-case module name.
    static inline std::map<std::string, engine::Ref<engine::AssetBundle>, std::less<>> abDict;

    // Opens the "start" script bundle (unless simulating), then replaces the runtime by a new
    // one with the custom loader, the native modules and every registered binding set.
    // Throws as LoadLuaAssetBundle does when the "start" bundle does not open.
    void InitLuaEnv();
    // The runtime, or null.
    lua::Runtime* GetLuaEnv() const { return luaEnv.get(); }
    void SetNetWork(std::shared_ptr<Networks::HjNetworkBase> net) { network = std::move(net); }

    // Clears `reset`, creates the runtime, requires the entry module and calls
    // GameMain.Start with the update manager's GameParam as a string value (an unset
    // parameter is the empty string). Errors of the require and of the start call are logged.
    void StartGame();
    // Why the last StartGame did not start the entry module ("require: " or
    // "GameMain.Start: " and the error); empty when both ran without error.
    const std::string& entryModuleError() const { return entryModuleError_; }
    // SafeDoString("require('" + scriptName + "')").
    void LoadScript(std::string_view scriptName);
    // Runs `scriptContent` as a chunk named "chunk" when a runtime exists; a script error is
    // logged (its message, then its stack trace on the next line) and swallowed.
    void SafeDoString(std::string_view scriptContent);
    // Runs a module file read through CustomLoader (which rewrites `luaPath`) as a chunk named
    // after the rewritten path. Returns its first result when that is a table, else an empty
    // Table. Throws InvalidOperationException without a runtime, IOException when no module
    // is found, InvalidOperationException when the chunk returns nothing, LuaException for
    // script errors.
    lua::Table DoFile(std::string luaPath);
    // The runtime's require(luaPath): the module's table, or an empty Table when it returned
    // something else, when there is no runtime, or when require failed (the message is logged
    // as an error).
    lua::Table Require(std::string_view luaPath);
    // The function at the dotted path `funcName` inside the table at the dotted path
    // `luaName` of the globals (empty when either is missing or there is no runtime).
    lua::Function GetGlobalFunction(std::string_view luaName, std::string_view funcName) const;
    lua::Function GetGlobalFunction(std::string_view funcName) const;

    // Opens the script bundle of `module` (any letter case) unless it is open already or the
    // simulation switch is on. A module name that leaves the bundle folder throws
    // ArgumentException; a bundle file that does not open logs
    // "------模块加载失败----- loadPath = " + path and throws IOException.
    void LoadLuaAssetBundle(std::string_view module);
    // Closes the script bundle of `module` (any letter case) with every asset loaded from it;
    // nothing when it is not open or the simulation switch is on.
    void UnLoadLuaAssetBundle(std::string_view module);

    // Closes every script bundle, sets `reset` and disposes the runtime.
    void Reset();
    // Disposes the runtime; an error while doing so is logged.
    void DisposeLuaEnv();
    // The single-instance release: disposes the runtime.
    void Dispose() override;

    // The module loader: rewrites "A.B.C" to "A/B/C.lua" and returns the module's bytes, or
    // nothing (with a log line when the module's bundle is not open, or reading it failed).
    static std::optional<std::string> CustomLoader(std::string& filepath);
    static std::string GetLuaFileName(std::string_view filepath);
    static std::string GetModuleName(std::string_view filepath);
    // XORs `data` in place with the repeating secretKey; applying it twice restores the input.
    // An empty key leaves the data as it is.
    static void Decrypt(std::vector<std::uint8_t>& data);
    static void Decrypt(std::string& data);

    // Per frame, with a runtime: the runtime's Tick, LuaTimer::tick with the unscaled frame
    // time, then the TCP client's UpdateNetwork.
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

protected:
    // Builds the timer wheel and plugs the script-bundle loads into the resources manager.
    void Init() override;

private:
    // True when Lua code runs: `request` is then carried out at the safe point instead.
    bool WhileScriptsRun(void (XLuaManager::*request)(), std::string_view what);
    // Lets go of the runtime (closed now, or at the safe point) with the timers and the TCP
    // client that call into it.
    void CloseRuntime();
    static std::optional<std::string> ReadSimulatedModule(const std::string& filepath);
    static std::optional<std::string> ReadBundledModule(const std::string& filepath);
    // The error text of the start call (logged), or empty.
    std::string CallStart();
    // SafeDoString that answers the error text (empty when the chunk ran).
    std::string RunLogged(std::string_view scriptContent);
    std::string entryModuleError_;
    static void LogScriptError(const lua::LuaException& e);
};

}  // namespace Brivok
