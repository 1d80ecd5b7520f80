// The device services over their stand-ins: push tokens from a worker thread reaching the
// script handler on the main thread, push messages reaching GameMain as one string value,
// sharing, notifications, the web view against a real HTTP server, and the gallery.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "engine/core/GameObject.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/XLuaManager.h"
#include "services/DeviceServices.h"
#include "update/UpdateManager.h"

namespace {

using Brivok::FireBaseMgr;
using Brivok::PushServiceStandIn;
using testing_support::StepUntil;

class DeviceServicesTest : public testing_support::EngineTest {
protected:
    // These fields are static and outlive the fixture. Without the reset, a token or a
    // switched-off service would carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        PushServiceStandIn::token.clear();
        PushServiceStandIn::available = true;
        Brivok::UpdateManager::deviceNotificationsEnabled = true;
    }
    // A script host with a GameMain that keeps the last message it received.
    lua::Runtime& ScriptHost() {
        // The component owns the runtime, so the returned reference is good only while this host
        // keeps its luaEnv.
        auto* host = engine::GameObject::Create("XLuaManager")->AddComponent<Brivok::XLuaManager>();
        host->luaEnv = std::make_unique<lua::Runtime>();
        host->luaEnv->DoString(
            "GameMain = {}; received = nil; count = 0\n"
            "function GameMain.OnReceivedMessage(text) received = text; count = count + 1 end\n"
            "function Received() return received end\n"
            "function Count() return count end");
        return *host->luaEnv;
    }

    testing_support::TestHttpServer server;
};

TEST_F(DeviceServicesTest, APushMessageReachesTheScriptsAsOneStringValue) {
    FireBaseMgr& push = FireBaseMgr::Instance();
    // The message is dropped, not queued: the count of 1 below would be 2 if it were delivered
    // later.
    push.OnReceivedMessage("before the runtime");  // nothing happens
    lua::Runtime& lua = ScriptHost();
    // The quotes, `end`, comment opener, closing brackets and newline would each break out of a
    // Lua literal if the message were pasted into source text. Getting it back unchanged shows
    // that it travels as a value.
    const std::string hostile = "he said \"hi\") end; os.exit() --]]\n[[second line]] ')";
    push.OnReceivedMessage(hostile);
    EXPECT_EQ(lua.GetFunction("Received").Call<std::string>(), hostile);
    EXPECT_EQ(lua.GetFunction("Count").Call<int>(), 1);
}

TEST_F(DeviceServicesTest, ThePlayersPushMessageIsDeliveredOnceTheScriptsRun) {
    engine::GameObject::Create("PushMessage")->AddComponent<Brivok::PushMessageStandIn>()->message =
        "a \"b\" ]]";
    Step(2);  // no scripts yet: it waits
    lua::Runtime& lua = ScriptHost();
    // More than one frame runs after the scripts appear, so the count of 1 also shows that the
    // waiting message is not sent again on later frames.
    Step(3);
    EXPECT_EQ(lua.GetFunction("Received").Call<std::string>(), "a \"b\" ]]");
    EXPECT_EQ(lua.GetFunction("Count").Call<int>(), 1);
    EXPECT_TRUE(log().Contains("[device] push message delivered"));
}

// THREADED: the token arrives on the push service's own thread.
TEST_F(DeviceServicesTest, ATokenFromTheServiceThreadReachesTheHandlerOnTheMainThread) {
    PushServiceStandIn::token = "tok-123";
    FireBaseMgr& push = FireBaseMgr::Instance();
    // No frame has been stepped yet, so the token must still read as empty, however quickly the
    // service thread answers.
    EXPECT_EQ(push.GetToken(), "");
    std::vector<std::string> got;
    const auto mainThread = std::this_thread::get_id();
    bool onMain = true;
    // The handler copies the view into a string to keep it beyond the call. `onMain` is and-ed, so
    // a single call on another thread leaves it false. Neither variable has a lock, because the
    // handler is expected on the thread that steps the engine and tests the condition.
    push.onGetToken = [&](std::string_view token) {
        got.emplace_back(token);
        onMain = onMain && std::this_thread::get_id() == mainThread;
    };
    ASSERT_TRUE(StepUntil(engine(), [&] { return !got.empty(); }));
    // Comparing the whole vector also proves that the handler ran exactly once.
    EXPECT_EQ(got, std::vector<std::string>{"tok-123"});
    EXPECT_TRUE(onMain);
    EXPECT_EQ(push.GetToken(), "tok-123");
    EXPECT_TRUE(log().Contains("fireBase dependencyStatus == Firebase.DependencyStatus.Available"));
    EXPECT_TRUE(log().Contains("GetTokenAsync"));
    EXPECT_TRUE(log().Contains("firebase token ="));
    EXPECT_FALSE(log().ContainsPart("tok-123"));  // the token is never logged
}

TEST_F(DeviceServicesTest, WithoutThePushServiceNoTokenIsEverSet) {
    PushServiceStandIn::available = false;
    // A token is on offer, so an empty result can come only from the service being unavailable.
    PushServiceStandIn::token = "never";
    FireBaseMgr& push = FireBaseMgr::Instance();
    Step(5);
    EXPECT_EQ(push.GetToken(), "");
    EXPECT_TRUE(log().Contains("Could not resolve all Firebase dependencies: UnavailableOther"));
}

TEST_F(DeviceServicesTest, SharingSaysWhatWouldBeShared) {
    Brivok::Share& share = Brivok::Share::Instance();
    share.ShareText("join me");
    // The prefix is kept as given and only the text is escaped: the space becomes %20 and the
    // ampersand %26, so the text cannot start a new query parameter.
    share.ShareTextWithWhatsApp("https://wa.me/?text=", "a b&c");
    // An empty body still opens the composer, with nothing after `sms_body=`.
    share.SendSmsMessage("+5511", "");
    EXPECT_TRUE(log().Contains("[device] share sheet: join me"));
    EXPECT_TRUE(log().Contains("[device] open URL: https://wa.me/?text=a%20b%26c"));
    EXPECT_TRUE(log().Contains("[device] SMS composer: smsto:+5511 sms_body="));
    // Escaping works on UTF-8 bytes, so é gives two escapes, C3 and A9, while ~ - _ . are
    // unreserved and stay as they are.
    EXPECT_EQ(Brivok::EscapeUriComponent("é~-_."), "%C3%A9~-_.");
}

TEST_F(DeviceServicesTest, ScriptsShareThroughTheSingleInstanceAndTheClass) {
    lua::Runtime lua;
    lua.InstallRegistered();
    // The last call uses a dot and passes no instance, and it comes after Dispose, so sharing must
    // work both without an object and after the instance was disposed. 'P' is joined directly to
    // the escaped text, which gives `Pa%20b%26c`.
    lua.DoString(
        "local Share = Shell.Brivok.Share\n"
        "assert(Share.Instance == Share.Instance)\n"
        "Share.Instance:ShareText('from the instance')\n"
        "Share.Instance:ShareTextWithWhatsApp('P', 'a b&c')\n"
        "Share.Instance:SendSmsMessage('+5511', 'hi')\n"
        "Share.Instance:Dispose()\n"
        "Share.ShareText('from the class')");
    EXPECT_TRUE(log().Contains("[device] share sheet: from the instance"));
    EXPECT_TRUE(log().Contains("[device] open URL: Pa%20b%26c"));
    EXPECT_TRUE(log().Contains("[device] SMS composer: smsto:+5511 sms_body=hi"));
    EXPECT_TRUE(log().Contains("[device] share sheet: from the class"));
}

TEST_F(DeviceServicesTest, ScriptsReadAndSetTheTokenAndHandOverMessageEvents) {
    PushServiceStandIn::available = false;  // no token of the service's own
    lua::Runtime lua;
    lua.InstallRegistered();
    lua.DoString(
        "local push = Shell.Brivok.FireBaseMgr.Instance\n"
        "assert(push.token == '')\n"
        "push.token = 'set by script'\n"
        "assert(push:GetToken() == 'set by script')\n"
        "push:OnMessageReceived(nil, 'sender-1', {title = 'Hi \"you\"', count = 3, [1] = 'x'})");
    EXPECT_EQ(FireBaseMgr::Instance().GetToken(), "set by script");
    // `count` is logged before `title` although the script wrote them the other way round, the
    // number 3 turns into text, and the entry with the integer key 1 gives no line. The comparison
    // covers the full list of warnings, so an extra one fails the test.
    const std::vector<std::string> expected = {
        "fireBase OnMessageReceived from: sender-1",
        "fireBase OnMessageReceived key: count   value:3",
        "fireBase OnMessageReceived key: title   value:Hi \"you\""};
    EXPECT_EQ(log().Messages(engine::LogLevel::Warning), expected);
}

TEST_F(DeviceServicesTest, AScriptsTokenHandlerIsLetGoWhenItsRuntimeCloses) {
    PushServiceStandIn::available = false;
    FireBaseMgr& push = FireBaseMgr::Instance();
    // Held by pointer so that the runtime can be closed while the push instance lives on.
    auto lua = std::make_unique<lua::Runtime>();
    lua->InstallRegistered();
    lua->DoString("Shell.Brivok.FireBaseMgr.Instance.onGetToken = function(token) end");
    EXPECT_TRUE(push.onGetToken);
    // The handler wraps a function inside this runtime. If it stayed set, the next token would
    // call into a closed Lua state.
    lua.reset();
    EXPECT_FALSE(push.onGetToken);
}

TEST_F(DeviceServicesTest, NotificationsFollowTheDevice) {
    Brivok::UpdateManager& update = Brivok::UpdateManager::Instance();
    Brivok::UpdateManager::deviceNotificationsEnabled = true;
    EXPECT_TRUE(update.IsNotificationEnabled());
    Brivok::UpdateManager::deviceNotificationsEnabled = false;
    EXPECT_FALSE(update.IsNotificationEnabled());
    EXPECT_TRUE(log().Contains("开启了推送"));
    EXPECT_TRUE(log().Contains("关闭了推送"));
    update.GotoNotificationSetting();
    EXPECT_TRUE(log().Contains("[device] openNotificationSettings"));
    // An empty value is a third state beside on and off: the device cannot answer. It reads as
    // disabled and logs an error, and opening the settings then logs a failure as well.
    Brivok::UpdateManager::deviceNotificationsEnabled.reset();
    EXPECT_FALSE(update.IsNotificationEnabled());
    EXPECT_TRUE(log().ContainsPart("IsNotificationEnabled error"));
    update.GotoNotificationSetting();
    EXPECT_TRUE(log().Contains("GotoNotificationSetting  失败"));
}

TEST_F(DeviceServicesTest, TheWebViewShowsAPageOnceItHasLoadedOrLogsTheFailure) {
    server.Serve("/page.html", "<html>hi</html>", "text/html");
    server.Respond("/gone.html", 404);
    auto* view = engine::GameObject::Create("WebView")->AddComponent<Brivok::WebViewTool>();
    int inits = 0;
    view->LoadUrl(server.Url("/page.html"), [&] { ++inits; });
    ASSERT_TRUE(StepUntil(engine(), [&] { return inits == 1; }));
    EXPECT_EQ(view->shownUrl(), server.Url("/page.html"));
    view->LoadUrl(server.Url("/page.html"), nullptr);  // no callback: still loads
    // Started without stepping after the previous load, so both are requested before either is
    // awaited. The failing one must not cancel the other.
    view->LoadUrl(server.Url("/gone.html"), [&] { ++inits; });
    // Counts successful loads from the log. The first load gave one line and the load without a
    // callback makes two; the 404 page adds none.
    const auto loaded = [&] {
        int count = 0;
        for (const std::string& line : log().Messages())
            count += line.starts_with("[device] web view: loaded");
        return count;
    };
    ASSERT_TRUE(StepUntil(
        engine(), [&] { return log().ContainsPart("web view cannot load") && loaded() == 2; }));
    // Still 1 from the first page: a failed load does not run its callback.
    EXPECT_EQ(inits, 1);
}

TEST_F(DeviceServicesTest, TheGalleryStoresNothingAndSaysSo) {
    auto* gallery =
        engine::GameObject::Create("Gallery")->AddComponent<Brivok::NativeGalleryHelper>();
    // `success` starts as true so that the false checked below must have come from the callback.
    bool answered = false, success = true;
    gallery->SaveImage(nullptr, "Album", "shot.png", [&](bool ok, std::string_view) {
        answered = true;
        success = ok;
    });
    // No frame is stepped in between, so the answer has to arrive inside SaveImage itself.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(success);
}

}  // namespace
