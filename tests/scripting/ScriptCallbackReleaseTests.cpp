// Callbacks that the scripts hand to the shell go with the runtime that made them: after a
// reset or a start that replaces the runtime, no holder keeps or calls them, and the next
// runtime starts clean.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "engine/ui/Selectable.h"
#include "lua/LuaStack.h"
#include "net/HjTcpNetwork.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/LuaTimer.h"
#include "scripting/XLuaManager.h"
#include "update/HttpTool.h"
#include "update/UpdateManager.h"

namespace {

using Brivok::XLuaManager;

// One callback in every holder the scripts reach; each logs "<tag>:<holder>" when called.
constexpr const char* kRegisterEverywhere = R"(
local tag = ...
local function say(what) return function() Shell.Engine.Debug.Log(tag .. ':' .. what) return true end end
local B = Shell.Brivok
B.UpdateManager.Instance:AddFixedUpdateCallBack(say('fixed'))
B.UpdateManager.Instance.OnInLobbyUpdate = say('lobby')
B.LuaTimer.Add(0, 20, say('timer'))
B.LuaTimerAndScale.Add(0, 20, say('scaled timer'))
local http = B.HttpTool.Instance
http.netHttpGetContent = say('http get')
http.netHttpPostContent = say('http post')
http.httpError = say('http error')
http.openGm = say('gm')
http:HttpGet(url, say('get result'), say('get error'))
B.FrameTaskUtil.Instance:Invoke('later', 0.1, say('delayed'))
local button = Shell.Engine.GameObject.Find('button'):GetComponent(Shell.Engine.Button)
button.onClick:AddListener(say('click'))
client = Shell.Networks.HjTcpNetwork()
client.OnConnect = say('connect')
client.OnClosed = say('closed')
client.ReceivePkgHandle = say('receive')
return client
)";

struct Restart {
    const char* name;
    bool reset;  // Reset before the new start; otherwise the start replaces the runtime
};

class ScriptCallbackReleaseTest : public testing_support::EngineTest,
                                  public ::testing::WithParamInterface<Restart> {
protected:
    ScriptCallbackReleaseTest() { Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true; }
    void TearDown() override {
        EngineTest::TearDown();
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    }
    std::shared_ptr<Networks::HjTcpNetwork> RegisterEverywhere(const std::string& tag) {
        lua::Runtime& runtime = *XLuaManager::Instance().luaEnv;
        engine::files::WriteFileAtomic(dir() / "answer.txt", "answer");
        runtime.Globals().Assign("url", "file://" + (dir() / "answer.txt").string());
        lua::Function chunk(
            runtime.DoString("return function(...) " + std::string(kRegisterEverywhere) + " end")
                .at(0));
        lua::Value client = chunk.Call<lua::Value>(tag);
        lua_State* L = runtime.state();
        client.Push(L);
        auto shared = lua::StackOf<std::shared_ptr<Networks::HjTcpNetwork>>::Check(L, -1);
        lua_pop(L, 1);
        return shared;
    }
    std::size_t CallsOf(const std::string& tag) {
        std::size_t calls = 0;
        for (const std::string& line : log().Messages())
            calls += line.starts_with(tag + ":") ? 1 : 0;
        return calls;
    }
};

TEST_P(ScriptCallbackReleaseTest, NoHolderKeepsTheCallbacksOfAClosedRuntime) {
    XLuaManager& manager = XLuaManager::Instance();
    manager.InitLuaEnv();
    auto* button = engine::GameObject::Create("button")->AddComponent<engine::Button>();
    // Held from here too, as a TCP client the shell kept would be.
    const std::shared_ptr<Networks::HjTcpNetwork> oldClient = RegisterEverywhere("old");
    if (GetParam().reset) manager.Reset();
    manager.InitLuaEnv();

    Step(30);
    Brivok::LuaTimerAndScale::tick(1.0f);
    oldClient->UpdateNetwork();
    button->onClick.Invoke();
    EXPECT_EQ(CallsOf("old"), 0u);
    for (engine::LogLevel level :
         {engine::LogLevel::Warning, engine::LogLevel::Error, engine::LogLevel::Exception})
        EXPECT_EQ(log().Messages(level), std::vector<std::string>{});
    EXPECT_FALSE(oldClient->OnConnect || oldClient->OnClosed || oldClient->ReceivePkgHandle);
    const Brivok::HttpTool& http = Brivok::HttpTool::Instance();
    EXPECT_FALSE(http.netHttpGetContent || http.netHttpPostContent || http.httpError ||
                 http.openGm);
    EXPECT_FALSE(Brivok::UpdateManager::Instance().OnInLobbyUpdate);
    EXPECT_EQ(Brivok::LuaTimer::wheel().liveCount(), 0u);
    EXPECT_EQ(Brivok::LuaTimerAndScale::wheel().liveCount(), 0u);

    // The new runtime's callbacks work as ever; the old GET, asked first, has ended too by
    // the time the new one does, and reached nobody.
    const auto newClient = RegisterEverywhere("new");
    ASSERT_TRUE(
        testing_support::StepUntil(engine(), [&] { return log().Contains("new:get result"); }));
    Step(30);
    Brivok::LuaTimerAndScale::tick(1.0f);
    button->onClick.Invoke();
    EXPECT_EQ(CallsOf("old"), 0u);
    EXPECT_EQ(log().Messages(engine::LogLevel::Exception), std::vector<std::string>{});
    for (const char* holder : {"fixed", "timer", "scaled timer", "get result", "delayed", "click"})
        EXPECT_TRUE(log().Contains(std::string("new:") + holder)) << holder;
    EXPECT_TRUE(newClient->OnClosed);
}

INSTANTIATE_TEST_SUITE_P(AfterARestart, ScriptCallbackReleaseTest,
                         ::testing::Values(Restart{"Reset", true},
                                           Restart{"ReplacingStart", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
