// Attribution: the Adjust mapping file, event reporting, AppsFlyer events, and credentials
// kept out of the log.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "engine/platform/FileSystem.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/AttributionSdk.h"
#include "update/UpdateManager.h"

namespace {

using Brivok::ADJustMgr;
using Brivok::AppsFlyerMgr;

// Follows attribution events from the managers to recording SDK objects that the fixture installs,
// so tests can inspect what would have been sent. For Adjust, the mapping file is loaded over
// several frames after Launch, and an event goes out only if its name is in the loaded table.
// AppsFlyer needs no mapping but ignores events before Launch. Both credentials are distinctive
// strings, so a search of the log shows whether one leaked into it.
constexpr const char* kAppToken = "s3cr3tT0k3n1";
constexpr const char* kDevKey = "AFdevKEY-9x8y7z";

class AttributionTest : public testing_support::EngineTest {
protected:
    AttributionTest() {
        // The fixture and the SDK slot share each recorder, so tests can read it after the
        // managers have used it.
        adjust = std::make_shared<Brivok::HeadlessAdjustSdk>();
        appsFlyer = std::make_shared<Brivok::HeadlessAppsFlyerSdk>();
        Brivok::AdjustSdk::Install(adjust);
        Brivok::AppsFlyerSdk::Install(appsFlyer);
        // The optional event lines are written only with this switch on, and several tests look
        // for them.
        Brivok::UpdateManager::Instance().openLog = true;
    }
    ~AttributionTest() override {
        // The slots are static, so the recorders are taken out before the next test.
        Brivok::AdjustSdk::Install(nullptr);
        Brivok::AppsFlyerSdk::Install(nullptr);
    }
    void WriteMapping(const std::string& text) {
        engine::files::EnsureDirectory(dir() / "data" / "adjust");
        // The file is looked up by the app token, so its name must match the token given to
        // Launch.
        engine::files::WriteFileAtomic(
            dir() / "data" / "adjust" / (std::string(kAppToken) + ".txt"), text);
    }
    // Launches Adjust and waits until the mapping file has been read (or found missing).
    ADJustMgr& LaunchAdjust(bool sandbox = true) {
        ADJustMgr& manager = ADJustMgr::Instance();
        manager.Launch(kAppToken, sandbox);
        // Two outcomes end the wait: entries in the table, or the message for a missing file. A
        // file whose first entry is malformed would meet neither and make the wait fail.
        EXPECT_TRUE(testing_support::StepUntil(engine(), [&] {
            return !manager.eventNameToToken.empty() || log().Contains("adjust config == null");
        }));
        return manager;
    }
    void ExpectNoCredentialInTheLog() {
        // The messages of all levels are searched, so tests call this last, when their actions
        // have been logged.
        for (const auto& line : log().Messages()) {
            EXPECT_EQ(line.find(kAppToken), std::string::npos) << line;
            EXPECT_EQ(line.find(kDevKey), std::string::npos) << line;
        }
    }

    std::shared_ptr<Brivok::HeadlessAdjustSdk> adjust;
    std::shared_ptr<Brivok::HeadlessAppsFlyerSdk> appsFlyer;
};

TEST(AdjustMappingTest, EntriesAreSplitAtCarriageReturnLineFeedOrBar) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ADJustMgr::ParseMapping("login:abc\r\ndeposit:def\r\nshare:ghi\r\n"),
              (Entries{{"login", "abc"}, {"deposit", "def"}, {"share", "ghi"}}));
    EXPECT_EQ(ADJustMgr::ParseMapping("a:1|b:2:extra|broken|c:3"),
              (Entries{{"a", "1"}, {"b", "2"}}))
        << "further parts are ignored; an entry without ':' ends the load";
    // Without a separator the text is one entry. Splitting it at ':' gives "a", "1\nb" and "2\n",
    // and the third part is ignored.
    EXPECT_EQ(ADJustMgr::ParseMapping("a:1\nb:2\n"), (Entries{{"a", "1\nb"}}))
        << "a lone line feed separates nothing";
    // Entries read before the repeated name are kept with their first value, and b after it is not
    // read.
    EXPECT_EQ(ADJustMgr::ParseMapping("a:1|a:2|b:3"), (Entries{{"a", "1"}}))
        << "a name seen before ends the load";
    EXPECT_TRUE(ADJustMgr::ParseMapping("").empty());
}

TEST_F(AttributionTest, LaunchStartsTheSdkAndLoadsTheMapping) {
    WriteMapping("login:abc\r\ndeposit:def\r\nshare:ghi\r\n");
    ADJustMgr& manager = LaunchAdjust();
    ASSERT_EQ(adjust->starts().size(), 1u);
    EXPECT_EQ(adjust->starts()[0].appToken, kAppToken);
    EXPECT_EQ(adjust->starts()[0].environment, Brivok::AdjustEnvironment::Sandbox);
    EXPECT_EQ(adjust->starts()[0].logLevel, "Info");
    EXPECT_EQ(adjust->starts()[0].urlStrategy, "india");
    EXPECT_EQ(manager.eventNameToToken.size(), 3u);
    EXPECT_TRUE(log().Contains("adjust -------------- key = deposit  value = def"));
    // The start message names the environment, while the check below makes sure that it does not
    // name the token.
    EXPECT_TRUE(log().ContainsPart("[Adjust] started: environment sandbox"));
    ExpectNoCredentialInTheLog();
}

TEST_F(AttributionTest, EventsAreSentOnlyForMappedNames) {
    WriteMapping("login:abc\r\ndeposit:def\r\n");
    ADJustMgr& manager = ADJustMgr::Instance();
    manager.Launch(kAppToken, false);
    // Launch returns before the file is read, so the table is still empty. The event is not kept
    // for later either, as the count of three below shows.
    manager.AddEvent("login");  // before the file is read: dropped
    EXPECT_TRUE(adjust->events().empty());
    EXPECT_TRUE(log().Contains("Error 未找到 上报事件 eventName = login"));
    ASSERT_TRUE(
        testing_support::StepUntil(engine(), [&] { return manager.eventNameToToken.size() == 2; }));

    manager.AddEvent("login");
    manager.AddDeposit("deposit", 9.99, "USD");
    manager.AddEventWithParameter("login", "level", "7");
    manager.AddEventWithParameter("unknown", "level", "7");
    manager.AddEvent("unknown");
    // The three are the plain login, the deposit and the login with a parameter. The two calls
    // with "unknown" add nothing.
    ASSERT_EQ(adjust->events().size(), 3u);
    EXPECT_EQ(adjust->events()[0].eventToken, "abc");
    EXPECT_EQ(adjust->events()[1].revenue, std::make_pair(9.99, std::string("USD")));
    EXPECT_EQ(adjust->events()[2].partnerParameters,
              (std::vector<std::pair<std::string, std::string>>{{"level", "7"}}));
    EXPECT_TRUE(log().Contains("上报事件 eventName = login eventToken = abc"));
    // The amount and the currency label follow each other without a space, and the expected text
    // matches that.
    EXPECT_TRUE(log().Contains(
        "上报事件 eventName = deposit eventToken = def amount = 9.99currency = USD"));
    EXPECT_TRUE(log().Contains("Error 未找到 上报事件 eventName = unknown"));
    // Passing false for sandbox to Launch selects the production environment.
    EXPECT_EQ(adjust->starts()[0].environment, Brivok::AdjustEnvironment::Production);
    ExpectNoCredentialInTheLog();
}

TEST_F(AttributionTest, AMissingMappingFileWarnsAndDropsEveryEvent) {
    // The wait ends through the missing-file message here, and Launch itself still succeeds.
    ADJustMgr& manager = LaunchAdjust();
    EXPECT_TRUE(manager.eventNameToToken.empty());
    manager.AddEvent("login");
    EXPECT_TRUE(adjust->events().empty());
    ExpectNoCredentialInTheLog();
}

TEST_F(AttributionTest, WithLoggingOffTheOptionalLinesAreSilent) {
    WriteMapping("login:abc\r\n");
    // This overrides the fixture's setting and must come before the launch and the events it is
    // meant to silence.
    Brivok::UpdateManager::Instance().openLog = false;
    ADJustMgr& manager = LaunchAdjust();
    manager.AddEvent("login");
    manager.AddEvent("unknown");
    // The switch affects only the log: the mapped event is still sent.
    EXPECT_EQ(adjust->events().size(), 1u);
    EXPECT_FALSE(log().ContainsPart("上报事件"));
    EXPECT_TRUE(log().Contains("adjust -------------- key = login  value = abc"))
        << "the mapping lines are written whatever the switch";
}

TEST_F(AttributionTest, AppsFlyerSendsOneParameterAfterLaunchOnly) {
    AppsFlyerMgr& manager = AppsFlyerMgr::Instance();
    // This call is dropped, not queued, so exactly one event is recorded after Launch.
    manager.AddEvent("purchase", "amount", "5");
    EXPECT_TRUE(appsFlyer->events().empty()) << "nothing before Launch";
    manager.Launch(kDevKey);
    ASSERT_EQ(appsFlyer->inits().size(), 1u);
    // The SDK receives the application's identifier along with the key.
    EXPECT_EQ(appsFlyer->inits()[0],
              std::make_pair(std::string(kDevKey), engine::Application::identifier()));
    EXPECT_EQ(appsFlyer->startCount(), 1);
    manager.AddEvent("purchase", "amount", "5");
    ASSERT_EQ(appsFlyer->events().size(), 1u);
    EXPECT_EQ(appsFlyer->events()[0].values, (std::map<std::string, std::string>{{"amount", "5"}}));
    EXPECT_TRUE(log().Contains("appsFlyer eventName = purchase  key = amount  value = 5"));
    ExpectNoCredentialInTheLog();
}

}  // namespace
