/*
 * Runs the game's Lua side, from building a runtime and finding module text to closing it again.
 * StartGame builds the runtime through InitLuaEnv, requires the entry module and calls its start
 * function; each require that reaches CustomLoader is answered from the source folder, the
 * simulated folder or an open bundle in abDict. Update then drives the runtime, the timers and the
 * TCP client. Operations that close or replace the runtime first pass through WhileScriptsRun, and
 * the closing itself goes through CloseRuntime, which lets go of timers and client before the
 * runtime they call into.
 */
#include "scripting/XLuaManager.h"

#include <algorithm>
#include <cctype>

#include "common/GameUtility.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaStack.h"
#include "net/HjNetworkBase.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"
#include "scripting/LuaTimer.h"
#include "scripting/LuaVessel.h"
#include "scripting/PbModule.h"
#include "scripting/RapidJsonModule.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace {

// Gives the keys of abDict one form, so that "Start" and "START" name the same bundle. The lambda
// takes unsigned char because std::tolower is undefined for negative values, which bytes above 127
// would be where char is signed.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool Simulating() {
    return AssetBundleMgr::SimulateAssetBundleInEditor;
}

// XORs the bytes with the key, repeated; an empty key leaves them as they are.
template <class Bytes>
void XorWithKey(Bytes& data, const std::string& key) {
    // Besides leaving the data alone, this return keeps the modulo below from dividing by zero.
    if (key.empty()) return;
    // With a key of 3 bytes, data of 5 bytes meets key bytes 0, 1, 2, 0, 1.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<typename Bytes::value_type>(data[i] ^ key[i % key.size()]);
}

}  // namespace

void XLuaManager::Init() {
    LuaTimer::init();
    // Object templates that scripts instantiate name their vessels.
    engine::ComponentTypes::Register<LuaVessel>();
    // The resources manager reaches the script bundles through these; they go with the
    // instance (OnDestroy), so that a later manager plugs in its own.
    ResourcesManager::loadLuaAssetBundle = [](std::string_view module) {
        // Looks the manager up when called instead of capturing `this`, so the hook holds no
        // pointer to a destroyed manager.
        Instance().LoadLuaAssetBundle(module);
    };
    ResourcesManager::unLoadLuaAssetBundle = [](std::string_view module) {
        Instance().UnLoadLuaAssetBundle(module);
    };
}

void XLuaManager::OnDestroy() {
    // If another manager is the live instance, the hooks are now its own and must stay. They are
    // cleared when this object is the instance or when there is none.
    if (mInstance.get() != this && mInstance) return;
    ResourcesManager::loadLuaAssetBundle = nullptr;
    ResourcesManager::unLoadLuaAssetBundle = nullptr;
}

XLuaManager::~XLuaManager() {
    // Destroyed from a script of its own runtime (DestroyImmediate of this object), the
    // runtime closes once that script has returned.
    CloseRuntime();
}

// Called first in each operation that would close or replace the runtime. False means no script
// runs and the caller goes on; true means the request is queued and the caller must return at
// once. At the safe point the same method is entered again and this check lets it through. The Ref
// turns the request into nothing if the manager is destroyed in between.
bool XLuaManager::WhileScriptsRun(void (XLuaManager::*request)(), std::string_view what) {
    if (!lua::Runtime::ScriptsRunning()) return false;
    lua::Runtime::OutsideScripts(this, what, [self = engine::Ref<XLuaManager>(this), request] {
        if (XLuaManager* manager = self.get()) (manager->*request)();
    });
    return true;
}

void XLuaManager::CloseRuntime() {
    // With no runtime, the client stays too: one passed to SetNetWork before the first StartGame
    // survives the CloseRuntime call inside InitLuaEnv.
    if (!luaEnv) return;
    // The timers and the TCP client call into the runtime that goes now; the scripts of the
    // next start make their own. Every other holder of its callbacks hears of the close.
    LuaTimer::init();
    LuaTimerAndScale::init();
    if (network) {
        network->Dispose();
        network.reset();
    }
    lua::Runtime::Close(std::move(luaEnv));
}

void XLuaManager::InitLuaEnv() {
    if (WhileScriptsRun(&XLuaManager::InitLuaEnv, "InitLuaEnv")) return;
    // The entry module "Start.Lua.GameMain" becomes "Start/Lua/GameMain.lua", whose first part in
    // lower case names the "start" bundle, so that bundle must be open before the require.
    if (!Simulating() && sourceFolder.empty()) LoadLuaAssetBundle("start");
    auto runtime = std::make_unique<lua::Runtime>();
    runtime->AddLoader(&XLuaManager::CustomLoader);
    RapidJsonModule::Register(*runtime);
    PbModule::Register(*runtime);
    runtime->InstallRegistered();
    // The old runtime goes only when the new one is complete, so an exception in the steps above
    // leaves the old one in place.
    CloseRuntime();
    luaEnv = std::move(runtime);
}

void XLuaManager::StartGame() {
    if (WhileScriptsRun(&XLuaManager::StartGame, "StartGame")) return;
    // A restart ends here too: the new runtime gets focus and quit again.
    reset = false;
    entryModuleError_.clear();
    InitLuaEnv();
    // The start call is tried even when the require failed, and both errors are logged. The stored
    // text prefers the require error, since a failed start call is often just its consequence.
    const std::string error = RunLogged("require('" + std::string(gameMainScriptName) + "')");
    const std::string startError = CallStart();
    entryModuleError_ = !error.empty()        ? "require: " + error
                        : !startError.empty() ? "GameMain.Start: " + startError
                                              : std::string();
}

std::string XLuaManager::CallStart() {
    // The parameter comes from the configuration file: it goes in as a value, never as text
    // of a chunk, so that whatever it holds cannot change what runs.
    const std::optional<std::string>& gameParam = UpdateManager::Instance().GetGameParam();
    // Script errors are logged with their stack trace, other exceptions through DescribeException.
    // Both come back as text instead of leaving StartGame.
    try {
        lua::Function start = luaEnv->GetFunction("GameMain.Start");
        start.Call<void>(gameParam.value_or(std::string()));
    } catch (const lua::LuaException& e) {
        LogScriptError(e);
        return e.message();
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::DescribeException(e));
        return engine::DescribeException(e);
    }
    return {};
}

// Gives no result back and logs a failure; Require is the variant that returns the module's table.
void XLuaManager::LoadScript(std::string_view scriptName) {
    SafeDoString("require('" + std::string(scriptName) + "')");
}

void XLuaManager::LogScriptError(const lua::LuaException& e) {
    engine::Debug::LogError(e.message() + "\n" + e.traceback());
}

void XLuaManager::SafeDoString(std::string_view scriptContent) {
    RunLogged(scriptContent);
}

// The missing runtime is reported only in the returned text, not in the log, so SafeDoString
// without a runtime does nothing visible.
std::string XLuaManager::RunLogged(std::string_view scriptContent) {
    if (!luaEnv) return "no Lua runtime";
    try {
        luaEnv->DoString(scriptContent, "chunk");
    } catch (const lua::LuaException& e) {
        LogScriptError(e);
        return e.message();
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::DescribeException(e));
        return engine::DescribeException(e);
    }
    return {};
}

lua::Table XLuaManager::DoFile(std::string luaPath) {
    if (!luaEnv) throw engine::InvalidOperationException("DoFile needs a Lua runtime");
    // CustomLoader rewrites luaPath even when it finds nothing, so the name as asked is kept for
    // the error message.
    const std::string requested = luaPath;
    std::optional<std::string> bytes = CustomLoader(luaPath);
    if (!bytes) throw engine::IOException("no Lua module found for " + requested);
    // Runs the file's text directly instead of through require, so each call executes the module
    // again. The "@" tells Lua that the chunk name is a file name, and error messages then start
    // like "A/B.lua:12:".
    std::vector<lua::Value> results = luaEnv->DoString(*bytes, "@" + luaPath);
    if (results.empty())
        throw engine::InvalidOperationException("the Lua module " + luaPath + " returned nothing");
    if (results.front().type() != LUA_TTABLE) return {};
    return lua::Table(results.front());
}

// Only script errors become an empty Table; another kind of exception goes on to the caller.
lua::Table XLuaManager::Require(std::string_view luaPath) {
    if (!luaEnv) return {};
    try {
        lua::Function require = luaEnv->GetFunction("require");
        lua::Value module = require.Call<lua::Value>(std::string(luaPath));
        if (module.type() != LUA_TTABLE) return {};
        return lua::Table(module);
    } catch (const lua::LuaException& e) {
        engine::Debug::LogError(e.message());
        return {};
    }
}

lua::Function XLuaManager::GetGlobalFunction(std::string_view luaName,
                                             std::string_view funcName) const {
    if (!luaEnv) return {};
    lua::Table table = luaEnv->GetTable(luaName);
    if (!table) return {};
    return luaEnv->GetFunction(table, funcName);
}

lua::Function XLuaManager::GetGlobalFunction(std::string_view funcName) const {
    if (!luaEnv) return {};
    return luaEnv->GetFunction(funcName);
}

void XLuaManager::LoadLuaAssetBundle(std::string_view module) {
    if (Simulating()) return;
    const std::string name = Lower(module);
    // An entry whose bundle was unloaded elsewhere (every bundle goes on a full unload) is
    // opened again rather than left dead.
    if (auto it = abDict.find(name); it != abDict.end()) {
        // An entry can outlive its bundle, so being in the map is not enough: the Ref itself must
        // still hold.
        if (it->second) return;
        abDict.erase(it);
    }
    // Module names come from scripts: the file must stay inside the bundle folder.
    if (name.empty() ||
        !engine::files::ResolveInside(AssetBundleMgr::LoadABPath + "/luabytes", name))
        throw engine::ArgumentException("the Lua module name '" + std::string(module) +
                                        "' does not name a script bundle");
    const std::string path = AssetBundleMgr::LoadABPath + "/luabytes/" + name;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) {
        engine::Debug::LogError("------模块加载失败----- loadPath = " + path);
        throw engine::IOException("the script bundle " + path + " does not open");
    }
    // Stored only after the bundle has opened, so a failed load leaves no entry and a later call
    // tries again.
    abDict.emplace(name, bundle);
}

void XLuaManager::UnLoadLuaAssetBundle(std::string_view module) {
    if (Simulating()) return;
    auto it = abDict.find(Lower(module));
    if (it == abDict.end()) return;
    // The Ref is copied out before the erase, which destroys the map's own. The entry is gone
    // before Unload runs, so no lookup meets a bundle that is being closed.
    engine::Ref<engine::AssetBundle> bundle = it->second;
    abDict.erase(it);
    if (bundle) bundle->Unload(true);
}

// abDict is static, so this closes the script bundles whichever manager opened them. StartGame
// afterwards reopens just "start"; other modules need LoadLuaAssetBundle again.
void XLuaManager::Reset() {
    if (WhileScriptsRun(&XLuaManager::Reset, "Reset")) return;
    for (auto& [name, bundle] : abDict) {
        if (bundle) bundle->Unload(true);
    }
    abDict.clear();
    reset = true;
    DisposeLuaEnv();
}

// Differs from Dispose in that an exception while closing is logged here, whereas Dispose lets it
// through.
void XLuaManager::DisposeLuaEnv() {
    if (WhileScriptsRun(&XLuaManager::DisposeLuaEnv, "DisposeLuaEnv")) return;
    try {
        CloseRuntime();
    } catch (const std::exception& e) {
        engine::Debug::LogError(engine::DescribeException(e));
    }
}

void XLuaManager::Dispose() {
    if (WhileScriptsRun(&XLuaManager::Dispose, "Dispose")) return;
    CloseRuntime();
}

std::string XLuaManager::GetLuaFileName(std::string_view filepath) {
    return "assets/luabytes/" + std::string(filepath);
}

// "Start/Lua/GameMain.lua" gives "Start". A path without a slash comes back whole, extension
// included.
std::string XLuaManager::GetModuleName(std::string_view filepath) {
    const std::size_t slash = filepath.find('/');
    return std::string(slash == std::string_view::npos ? filepath : filepath.substr(0, slash));
}

// The dots are replaced before the extension is added, so the name must come without ".lua":
// "A.lua" would turn into "A/lua.lua". A module missing from sourceFolder, or whose path leaves
// it, falls through to the usual place.
std::optional<std::string> XLuaManager::CustomLoader(std::string& filepath) {
    std::replace(filepath.begin(), filepath.end(), '.', '/');
    filepath += ".lua";
    if (!sourceFolder.empty()) {
        if (auto file = engine::files::ResolveInside(sourceFolder, filepath)) {
            if (auto text = engine::files::ReadFileIfExists(*file)) return text;
        }
    }
    return Simulating() ? ReadSimulatedModule(filepath) : ReadBundledModule(filepath);
}

// A path that leaves the folder and a file that cannot be read give the same answer as a missing
// module.
std::optional<std::string> XLuaManager::ReadSimulatedModule(const std::string& filepath) {
    const std::filesystem::path folder =
        std::filesystem::path(engine::Application::dataPath()) / luaScriptsFolder;
    std::optional<std::filesystem::path> file = engine::files::ResolveInside(folder, filepath);
    if (!file) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = GameUtility::SafeReadAllBytes(file->string());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> XLuaManager::ReadBundledModule(const std::string& filepath) {
    try {
        // Only the bundle key is lowered; the asset name keeps its letter case.
        // "Start/Lua/GameMain.lua" is looked up as "assets/luabytes/Start/Lua/GameMain.lua.bytes"
        // in bundle "start".
        const std::string assetName = GetLuaFileName(filepath) + ".bytes";
        const std::string moduleName = Lower(GetModuleName(filepath));
        // Returns before the lookup, so these names, which belong to other loaders, do not fill
        // the log with "not find" lines.
        if (filepath == "libpdebug.lua" || moduleName == bindingModulePrefix ||
            moduleName == "socket")
            return std::nullopt;
        auto it = abDict.find(moduleName);
        if (it == abDict.end()) {
            engine::Debug::Log("not find moduleName = " + moduleName + "  filePath = " + filepath);
            return std::nullopt;
        }
        // A bundle unloaded elsewhere counts as not found until LoadLuaAssetBundle opens it again.
        if (!it->second) return std::nullopt;
        const engine::TextAsset* asset = it->second->LoadAsset<engine::TextAsset>(assetName);
        if (!asset) return std::nullopt;
        return asset->bytes();
    } catch (const std::exception&) {
        engine::Debug::LogError("加载lua文件失败 filePath = " + filepath);
        return std::nullopt;
    }
}

void XLuaManager::Decrypt(std::vector<std::uint8_t>& data) {
    XorWithKey(data, secretKey);
}

void XLuaManager::Decrypt(std::string& data) {
    XorWithKey(data, secretKey);
}

void XLuaManager::Update() {
    if (!luaEnv) return;
    // A timer handler may destroy this manager's object at once.
    const engine::Ref<XLuaManager> self(this);
    luaEnv->Tick();
    LuaTimer::tick(engine::Time::unscaledDeltaTime());
    // `self` is tested first because `network` is a member: if a handler above destroyed the
    // manager, reading it would touch freed memory. LuaTimer::tick is static and needs no such
    // check.
    if (self && network) network->UpdateNetwork();
}

void XLuaManager::OnApplicationFocus(bool hasFocus) {
    // The function is called directly, not through SafeDoString, so these checks are what keeps
    // focus events quiet before the first start and after a Reset.
    if (reset || !luaEnv) return;
    lua::Function focus = GetGlobalFunction("GameMain", "OnApplicationFocus");
    focus.Call<void>(hasFocus);
}

void XLuaManager::OnApplicationQuit() {
    if (reset || !luaEnv) return;
    // Goes through SafeDoString so that a script error is logged and does not interrupt quitting.
    SafeDoString("GameMain.OnApplicationQuit()");
}

}  // namespace Brivok
