// The Lua environment manager over real script bundles built by the content tool.

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaStack.h"
#include "net/HjNetworkBase.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"
#include "scripting/LuaTimer.h"
#include "scripting/LuaVessel.h"
#include "scripting/XLuaManager.h"
#include "update/UpdateManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::XLuaManager;

// Exercises the Lua environment manager from opening script bundles through start, frame ticks,
// focus and quit to reset. The fixture writes a small source tree, has the content tool build it,
// and points the bundle loader at the output, so modules travel the same path as built content.
// This entry script logs each callback in the global calls, which tests read back as a joined
// string. The manager, its bundle dictionary and the timers are shared between tests and must be
// put back after each one.
constexpr const char* kGameMain = R"(
GameMain = {}
calls = {}
local function record(what) calls[#calls + 1] = what end
function GameMain.Start(param) GameMain.param = param record('start') end
function GameMain.OnApplicationFocus(focus) record('focus:' .. tostring(focus)) end
function GameMain.OnApplicationQuit() record('quit') end
)";

// The constructor only builds the data and sets the load path. A test must call StartGame or
// InitLuaEnv before it uses Eval, which reads through luaEnv.
class XLuaManagerTest : public testing_support::EngineTest {
protected:
    XLuaManagerTest() {
        // The description has no asset bundles or loose files, only the script directory, whose
        // Start and Games folders become the bundles luabytes/start and luabytes/games.
        Put("build.json", R"({"version": "1.0.0", "platform": "Android", "channels": [1],
            "bundles": [], "scripts": "lua", "files": []})");
        Put("lua/Start/Lua/GameMain.lua", kGameMain);
        Put("lua/Games/Slot/Main.lua", "return {name = 'slot'}\n");
        brivok::content::BuildOptions options;
        options.source = dir() / "src";
        options.output = dir() / "data";
        // The sources must all be written by now, since the build reads them from disk.
        brivok::content::BuildContent(options);
        Brivok::AssetBundleMgr::LoadABPath = (dir() / "data").string();
    }

    // The base class tears down first, then the static state is cleared. Without this, open
    // bundles, simulation mode or waiting timers could reach the next test.
    void TearDown() override {
        EngineTest::TearDown();
        XLuaManager::abDict.clear();
        Brivok::AssetBundleMgr::Shutdown();
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
        Brivok::LuaTimer::init();
    }

    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path path = dir() / "src" / relative;
        // The parent directories are created first, because the paths given here are several
        // levels deep.
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    }

    XLuaManager& manager() { return XLuaManager::Instance(); }

    // The value of a Lua expression in the manager's runtime, as tostring() gives it.
    std::string Eval(const std::string& expression) {
        lua_State* L = manager().luaEnv->state();
        lua::Value v = manager().luaEnv->DoString("return tostring(" + expression + ")").at(0);
        v.Push(L);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    bool Logged(std::string_view text) { return log().ContainsPart(text); }
    std::size_t Errors() { return log().Messages(engine::LogLevel::Error).size(); }

    // Counts in the engine's own list instead of abDict, so a bundle that was dropped from the
    // dictionary but left open still shows up.
    static int OpenCount(std::string_view bundleName) {
        const auto all = engine::AssetBundle::GetAllLoadedAssetBundles();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](engine::AssetBundle* b) {
            return b->name() == bundleName;
        }));
    }
};

TEST_F(XLuaManagerTest, StartingRequiresTheEntryModuleFromTheStartBundleAndPassesAll) {
    manager().StartGame();
    ASSERT_NE(manager().GetLuaEnv(), nullptr);
    EXPECT_EQ(Eval("GameMain.param"), "all");
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "start");
    // The module came through the custom loader, named by its rewritten path.
    EXPECT_EQ(Eval("package.loaded['Start.Lua.GameMain']"), "true");
    ASSERT_TRUE(XLuaManager::abDict.contains("start"));
    // Three spellings are in play: the dictionary key is the short lower-case name, the bundle's
    // name adds the luabytes prefix, and the asset path keeps the module's letter case.
    EXPECT_EQ(XLuaManager::abDict.at("start")->name(), "luabytes/start");
    EXPECT_TRUE(
        XLuaManager::abDict.at("start")->Contains("assets/luabytes/Start/Lua/GameMain.lua.bytes"));
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(XLuaManagerTest, TheGameParameterArrivesAsTheStringItIs) {
    // Quotes, a closing long bracket, a line feed and a backslash would each end or alter a Lua
    // literal if the parameter were pasted into source text. The empty string must arrive as a
    // string too, not as nil.
    const std::string params[] = {
        R"(he said "hi"); os.exit() --)",
        "a]]..'b'\n\"c\"\\",
        "",
    };
    for (const std::string& param : params) {
        Brivok::UpdateManager::Instance().SetGameParam(param);
        manager().StartGame();
        // The type is checked apart from the text, because tostring in Eval would hide a value
        // that is not a string.
        EXPECT_EQ(manager().luaEnv->GetTable("GameMain").Get("param").type(), LUA_TSTRING);
        EXPECT_EQ(Eval("GameMain.param"), param);
        // Resetting in each round makes the next StartGame work with a new runtime, so a param
        // left from the round before cannot satisfy the check.
        manager().Reset();
    }
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(XLuaManagerTest, AModuleWithoutItsBundleIsLoggedAndItsRequireFails) {
    manager().StartGame();
    // The failure comes back as an empty table instead of an exception, and two messages explain
    // it: one from the loader and one from require. The loader names the bundle in lower case but
    // keeps the case of the file path.
    EXPECT_FALSE(manager().Require("Games.Slot.Main"));
    EXPECT_TRUE(Logged("not find moduleName = games  filePath = Games/Slot/Main.lua"));
    EXPECT_TRUE(Logged("module 'Games.Slot.Main' not found"));

    manager().LoadLuaAssetBundle("Games");
    // A failed require leaves nothing in package.loaded, so the same name can succeed once its
    // bundle is open.
    lua::Table slot = manager().Require("Games.Slot.Main");
    ASSERT_TRUE(slot);
    EXPECT_EQ(Eval("require('Games.Slot.Main').name"), "slot");
}

TEST_F(XLuaManagerTest, ScriptBundlesOpenOnceAndCloseByAnyLetterCase) {
    manager().LoadLuaAssetBundle("Games");
    // The second call must find the open bundle and neither open it again nor log an error.
    manager().LoadLuaAssetBundle("Games");
    EXPECT_EQ(OpenCount("luabytes/games"), 1);
    EXPECT_EQ(Errors(), 0u);
    // The asset is held through a Ref so that the test can see it become null when its bundle is
    // unloaded.
    engine::Ref<engine::TextAsset> main =
        XLuaManager::abDict.at("games")->LoadAsset<engine::TextAsset>("Main.lua.bytes");
    ASSERT_TRUE(main);

    // Names are lowered before the lookup, so "GAMES" closes what "Games" opened.
    manager().UnLoadLuaAssetBundle("GAMES");
    EXPECT_EQ(OpenCount("luabytes/games"), 0);
    EXPECT_FALSE(main) << "the bundle's assets go with it";
    EXPECT_FALSE(XLuaManager::abDict.contains("games"));

    // The resources manager reaches the same bundles.
    Brivok::ResourcesManager::Instance().LoadLuaModule("GAMES");
    EXPECT_EQ(OpenCount("luabytes/games"), 1);
    Brivok::ResourcesManager::Instance().UnLoadLuaModule("games");
    EXPECT_EQ(OpenCount("luabytes/games"), 0);
}

TEST_F(XLuaManagerTest, AMissingOrEscapingScriptBundleIsAnErrorToTheCaller) {
    // The failure is both logged and thrown, and no empty entry may stay in abDict, where it would
    // look like an open bundle.
    EXPECT_THROW(manager().LoadLuaAssetBundle("Lobby"), engine::IOException);
    EXPECT_TRUE(Logged("------模块加载失败----- loadPath = " + Brivok::AssetBundleMgr::LoadABPath +
                       "/luabytes/lobby"));
    EXPECT_FALSE(XLuaManager::abDict.contains("lobby"));
    // The different exception type shows that the name itself is refused, not that a file was
    // missing.
    EXPECT_THROW(manager().LoadLuaAssetBundle("../data/luabytes/start"), engine::ArgumentException);
}

// The loader declines these names without logging, unlike an ordinary module whose bundle is not
// open.
TEST_F(XLuaManagerTest, TheLoaderLeavesSocketAndTheBindingModulesToOthers) {
    for (const char* module : {"socket.core", "Shell.anything", "libpdebug"}) {
        // CustomLoader takes the path by reference and rewrites it, so it needs a string of its
        // own.
        std::string path = module;
        EXPECT_FALSE(XLuaManager::CustomLoader(path)) << module;
    }
    std::string path = "socket.core";
    XLuaManager::CustomLoader(path);
    // The rewrite turns dots into slashes and adds .lua, even when the loader then declines the
    // module.
    EXPECT_EQ(path, "socket/core.lua");
    EXPECT_FALSE(Logged("not find moduleName"));
}

TEST_F(XLuaManagerTest, DecryptRepeatsTheKeyAndUndoesItself) {
    // Twenty bytes are more than the 14 of the key, so bytes 14 to 19 use key bytes 0 to 5 again
    // and the wrap is tested.
    std::vector<std::uint8_t> data(20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    // Decrypt works in place, so the original bytes are copied first for comparison.
    const std::vector<std::uint8_t> plain = data;
    const std::string& key = XLuaManager::secretKey;
    ASSERT_EQ(key.size(), 14u);
    XLuaManager::Decrypt(data);
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data[i], plain[i] ^ static_cast<std::uint8_t>(key[i % 14])) << i;
    XLuaManager::Decrypt(data);
    EXPECT_EQ(data, plain);
}

// Records UpdateNetwork calls; never connects.
class RecordingClient : public Networks::HjNetworkBase {
public:
    RecordingClient() : HjNetworkBase(1024, 1024) {}
    void DoConnect() override {}
    void DoReceive(Networks::StreamBuffer&, int&) override {}
    // Its list also takes entries from a timer handler in one of the tests, which puts both kinds
    // of work in one sequence.
    void UpdateNetwork() override { order.push_back("network"); }
    std::vector<std::string> order;
};

TEST_F(XLuaManagerTest, EachFrameTicksTheTimersThenTheNetwork) {
    manager().StartGame();
    auto client = std::make_shared<RecordingClient>();
    manager().SetNetWork(client);
    // The handler writes to the client's list, so the order of timers and network within a frame
    // can be compared.
    Brivok::LuaTimer::AddDelay(0, [&](std::int32_t) { client->order.push_back("timer"); });
    Step(1, 0.05);
    Step(1, 0.05);
    // The first frame runs the timer and then the network. The delay fires only once, so the
    // second frame adds just the network entry.
    EXPECT_EQ(client->order, (std::vector<std::string>{"timer", "network", "network"}));
}

TEST_F(XLuaManagerTest, AfterResetNoFrameWorkRunsAndFocusStaysAwayUntilTheNextStart) {
    manager().StartGame();
    auto client = std::make_shared<RecordingClient>();
    manager().SetNetWork(client);
    // Reset drops the runtime, the open bundles and the network client together, which the next
    // three checks and the empty order list below confirm.
    manager().Reset();
    EXPECT_EQ(manager().GetLuaEnv(), nullptr);
    EXPECT_TRUE(XLuaManager::abDict.empty());
    EXPECT_EQ(OpenCount("luabytes/start"), 0);

    bool fired = false;
    // With a delay of 0 this would fire on the first tick, so five frames without it show that the
    // wheel is not ticked after a reset.
    Brivok::LuaTimer::AddDelay(0, [&](std::int32_t) { fired = true; });
    Step(5, 0.05);
    // No runtime exists here, so the focus change must pass without reaching for one.
    engine().SetApplicationFocus(false);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(client->order.empty());

    // A runtime made without StartGame still does not hear focus or quit while reset is set.
    manager().InitLuaEnv();
    // LoadScript runs the module, which defines GameMain and an empty calls, but does not call
    // Start. The list must therefore still be empty after the focus and quit calls.
    manager().LoadScript(XLuaManager::gameMainScriptName);
    engine().SetApplicationFocus(true);
    manager().OnApplicationQuit();
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "");

    // StartGame lets callbacks through again. Those held back earlier are not replayed, so the
    // list begins with start.
    manager().StartGame();
    engine().SetApplicationFocus(false);
    manager().OnApplicationQuit();
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "start,focus:false,quit");
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(XLuaManagerTest, ScriptErrorsOfStartAreLoggedButAFocusFunctionIsRequired) {
    manager().StartGame();
    // The assignment takes effect before the error is raised, so the chunk both removes the focus
    // function and tests the logging of a failed chunk with its traceback.
    manager().SafeDoString("GameMain.OnApplicationFocus = nil error('broken chunk')");
    EXPECT_TRUE(Logged("[string \"chunk\"]:1: broken chunk\nstack traceback:"));
    // A missing focus function throws to the caller, as does one that raises an error; neither is
    // merely logged.
    EXPECT_THROW(manager().OnApplicationFocus(true), engine::NullReferenceException);
    manager().SafeDoString("function GameMain.OnApplicationFocus() error('focus broke') end");
    EXPECT_THROW(manager().OnApplicationFocus(true), lua::LuaException);
}

TEST_F(XLuaManagerTest, DoFileRunsAModuleAndRefusesWhatItCannotFind) {
    manager().StartGame();
    manager().LoadLuaAssetBundle("games");
    lua::Table slot = manager().DoFile("Games.Slot.Main");
    ASSERT_TRUE(slot);
    // A function can be named by table and field, or by one dotted path as on the next line.
    EXPECT_EQ(manager().GetGlobalFunction("GameMain", "Start").type(), LUA_TFUNCTION);
    EXPECT_EQ(manager().GetGlobalFunction("GameMain.OnApplicationQuit").type(), LUA_TFUNCTION);
    // A module that is not in the open bundle gives an IOException. The entry module below is
    // found but returns no value, and that is refused with a different exception.
    EXPECT_THROW(manager().DoFile("Games.Slot.Missing"), engine::IOException);
    EXPECT_THROW(manager().DoFile("Start.Lua.GameMain"), engine::InvalidOperationException);
}

TEST_F(XLuaManagerTest, SimulationReadsPlainFilesAndOpensNoBundles) {
    Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    // Simulation reads the plain file under AssetPackage, with the same relative path the module
    // name gives and without the .bytes ending used in bundles.
    const fs::path file =
        fs::path(engine::Application::dataPath()) / "AssetPackage/Start/Lua/GameMain.lua";
    engine::files::EnsureDirectory(file.parent_path());
    engine::files::WriteFileAtomic(file, kGameMain);
    manager().StartGame();
    EXPECT_EQ(Eval("GameMain.param"), "all");
    EXPECT_TRUE(XLuaManager::abDict.empty());
    // Dots become slashes, so this name would turn into a path that starts with slashes. The
    // loader must refuse it instead of reading outside the package.
    std::string escaping = "..Start.Lua.GameMain";
    EXPECT_FALSE(XLuaManager::CustomLoader(escaping));
}

TEST_F(XLuaManagerTest, AVesselHandsItsNamedObjectsToAScriptTable) {
    manager().StartGame();
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    auto* vessel = holder->AddComponent<Brivok::LuaVessel>();
    // names and values are matched by index: the object at position i goes into the table under
    // the name at position i.
    vessel->names = {"button", "label"};
    vessel->values = {engine::GameObject::Create("Button"), engine::GameObject::Create("Label")};
    manager().luaEnv->Globals().Assign("vesselHolder", holder);
    manager().luaEnv->DoString(
        "view = {}\n"
        "vesselHolder:GetComponent('LuaVessel'):Inject(view)");
    EXPECT_EQ(Eval("view.button.name .. ',' .. view.label.name"), "Button,Label");

    // One name now faces two values. The first pair is stored before the second index fails, so
    // the exception leaves "only" in the table; Inject does not undo what it has written.
    vessel->names = {"only"};
    lua::Table view(manager().luaEnv->DoString("return {}").at(0));
    EXPECT_THROW(vessel->Inject(view), engine::IndexOutOfRangeException);
    EXPECT_EQ(view.Get("only").type(), LUA_TUSERDATA);
}

}  // namespace
