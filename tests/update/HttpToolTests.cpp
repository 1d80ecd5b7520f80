/*
 * Runs HttpTool against a local test server and checks which callback receives each answer and
 * what is logged. A test sets the server's reply for a path, starts a request, and steps the
 * engine until a callback or a log line shows that it has ended. GET requests return an id and
 * carry their own pair of callbacks, while POST requests report through the callbacks shared on
 * the tool. The URL encoding test at the end needs neither server nor engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "update/HttpTool.h"

namespace Brivok {
namespace {

using testing_support::StepUntil;
using testing_support::TestHttpServer;

// The defaulted comparison lets whole vectors be compared, so one check covers the number of
// calls, their order, ids and texts.
struct Call {
    int id;
    std::string text;
    friend bool operator==(const Call&, const Call&) = default;
};

class HttpToolTest : public testing_support::EngineTest {
protected:
    HttpTool& tool() { return HttpTool::Instance(); }
    bool StepUntilDone(const std::function<bool()>& done) { return StepUntil(engine(), done); }

    // Callbacks that record what they are given.
    HttpTool::IdTextCallback Into(std::vector<Call>& calls) {
        // The callback holds the vector by reference, so the vector has to outlive the request.
        // The tests keep theirs as locals until the request has ended.
        return [&calls](int id, const std::string& text) { calls.push_back({id, text}); };
    }

    TestHttpServer server_;
};

TEST_F(HttpToolTest, TwoGetsInOneFrameGetConsecutiveIdsAndReachOnlyTheirOwnCallbacks) {
    // The first answer comes last.
    server_.Trickle("/first", 4, std::chrono::milliseconds(30), "first body");
    server_.Serve("/second", "second body", "text/plain");
    std::vector<Call> firstOk, firstError, secondOk, secondError, order;

    const int first = tool().HttpGet(server_.Url("/first"), Into(firstOk), Into(firstError));
    const int second = tool().HttpGet(
        server_.Url("/second"),
        [&](int id, const std::string& text) {
            secondOk.push_back({id, text});
            order.push_back({id, ""});
        },
        Into(secondError));
    // Ids come back from the call itself, before any frame has run, and start at 1.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, first + 1);

    ASSERT_TRUE(StepUntilDone([&] { return !firstOk.empty() && !secondOk.empty(); }));
    EXPECT_EQ(firstOk, (std::vector<Call>{{first, "first body"}}));
    EXPECT_EQ(secondOk, (std::vector<Call>{{second, "second body"}}));
    EXPECT_TRUE(firstError.empty());
    EXPECT_TRUE(secondError.empty());
    // Both callbacks may be null, and such a request still takes the next id, here 3.
    EXPECT_EQ(tool().HttpGet(server_.Url("/second"), nullptr, nullptr), second + 1);
}

TEST_F(HttpToolTest, A404ReachesTheFailureCallbackWithTheErrorText) {
    server_.Respond("/version.txt", 404, "no such version");
    std::vector<Call> ok, failed;

    const int id = tool().HttpGet(server_.Url("/version.txt"), Into(ok), Into(failed));

    ASSERT_TRUE(StepUntilDone([&] { return !failed.empty(); }));
    // The failure text is the status line; the body "no such version" is not passed on.
    EXPECT_EQ(failed, (std::vector<Call>{{id, "HTTP/1.1 404 Not Found"}}));
    // A few more frames would reveal a late success or a second failure call.
    Step(3);
    EXPECT_TRUE(ok.empty());
    EXPECT_EQ(failed.size(), 1u);
}

TEST_F(HttpToolTest, AGetSlowerThanTheTimeoutEndsInTheFailureCallback) {
    server_.Stall("/slow");
    // The limit is set before the request starts, and the server holds its answer back for longer
    // than that.
    tool().timeOut = 1;
    std::vector<Call> ok, failed;

    const int id = tool().HttpGet(server_.Url("/slow"), Into(ok), Into(failed));

    ASSERT_TRUE(StepUntilDone([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, (std::vector<Call>{{id, "Request timeout"}}));
    EXPECT_TRUE(ok.empty());
    // The answer is released only after the checks, so the timeout alone can have ended the
    // request.
    server_.ReleaseStalls();
}

TEST_F(HttpToolTest, AnEndedRequestLetsGoOfBothItsCallbacks) {
    server_.Serve("/a", "a");
    server_.Respond("/b", 500);
    // The token's use count shows how many copies of the callback are alive, because every copy of
    // keep holds one reference.
    auto token = std::make_shared<int>(0);
    int calls = 0;
    const auto keep = [token, &calls](int, const std::string&) { ++calls; };

    tool().HttpGet(server_.Url("/a"), keep, keep);
    tool().HttpGet(server_.Url("/b"), keep, keep);
    EXPECT_EQ(token.use_count(), 6);  // this test, `keep`, and two callbacks of each request

    // One request succeeds and the other fails, and each calls just one of its two callbacks. The
    // count falls from 6 to 2, so the callbacks that were not called have been released too.
    ASSERT_TRUE(StepUntilDone([&] { return calls == 2; }));
    EXPECT_EQ(token.use_count(), 2);
}

TEST_F(HttpToolTest, AFailingCallbackEndsOnlyItsOwnRequest) {
    server_.Serve("/a", "a");
    std::vector<Call> later;
    // The exception has to end up in the log rather than stop the engine. The second request then
    // shows that the tool still works.
    tool().HttpGet(
        server_.Url("/a"), [](int, const std::string&) { throw std::runtime_error("script bug"); },
        nullptr);
    ASSERT_TRUE(StepUntilDone([&] { return log().ContainsPart("script bug"); }));

    tool().HttpGet(server_.Url("/a"), Into(later), nullptr);
    ASSERT_TRUE(StepUntilDone([&] { return !later.empty(); }));
    EXPECT_EQ(later[0].text, "a");
}

TEST_F(HttpToolTest, AJsonPostSendsTheBodyAndHandsTheAnswerToTheSharedCallback) {
    server_.Serve("/login", "{\"ok\":1}", "application/json");
    std::vector<std::string> answers, errors;
    tool().netHttpPostContent = [&](const std::string& text) { answers.push_back(text); };
    tool().httpError = [&](const std::string& text) { errors.push_back(text); };
    const std::string url = server_.Url("/login");

    tool().HttpPost(url, std::string("{\"user\":\"a b\"}"));

    // The request is logged as soon as it is made, so this check needs no frame to pass.
    EXPECT_TRUE(log().Contains("HttpPost url:" + url + " jsonData = {\"user\":\"a b\"}"));
    ASSERT_TRUE(StepUntilDone([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<std::string>{"{\"ok\":1}"}));
    EXPECT_TRUE(log().Contains("downloadHandler text:{\"ok\":1}"));
    const auto seen = server_.RequestsFor("/login");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "{\"user\":\"a b\"}");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_TRUE(errors.empty());
}

TEST_F(HttpToolTest, AFailedJsonPostOnlyWarns) {
    server_.Respond("/login", 500, "down for maintenance");
    int answers = 0, errors = 0;
    tool().netHttpPostContent = [&](const std::string&) { ++answers; };
    tool().httpError = [&](const std::string&) { ++errors; };

    tool().HttpPost(server_.Url("/login"), std::string("{}"));

    // No callback reports this failure, so the log is the only sign that the request has ended.
    ASSERT_TRUE(StepUntilDone([&] {
        return log().Contains("HTTP/1.1 500 Internal Server Error\ndown for maintenance");
    }));
    // The warning joins the status line and the server's body with a line break, and it must be
    // the only one.
    EXPECT_EQ(
        log().Messages(engine::LogLevel::Warning),
        (std::vector<std::string>{"HTTP/1.1 500 Internal Server Error\ndown for maintenance"}));
    // httpError stays silent for a failed JSON post, unlike for a failed form post.
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(errors, 0);
}

TEST_F(HttpToolTest, AFormPostIsFormEncodedButLabelledJson) {
    server_.Serve("/report", "thanks");
    std::vector<std::string> answers;
    tool().netHttpPostContent = [&](const std::string& text) { answers.push_back(text); };

    tool().HttpPost(server_.Url("/report"),
                    std::map<std::string, std::string>{{"uid", "42"}, {"msg", "a b&c=d"}});

    ASSERT_TRUE(StepUntilDone([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<std::string>{"thanks"}));
    const auto seen = server_.RequestsFor("/report");
    ASSERT_EQ(seen.size(), 1u);
    // The fields follow the sorted order of the map, so msg comes before uid. In the value, the
    // space becomes +, & becomes %26 and = becomes %3D, which keeps it from being split into
    // further fields.
    EXPECT_EQ(seen[0].body, "msg=a+b%26c%3Dd&uid=42");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    // Unlike the JSON post, a form post does not log its address and data.
    EXPECT_FALSE(log().ContainsPart("HttpPost url:"));
}

TEST_F(HttpToolTest, AFailedFormPostReachesHttpErrorAndWarns) {
    server_.Respond("/report", 403, "forbidden");
    std::vector<std::string> answers, errors;
    tool().netHttpPostContent = [&](const std::string& text) { answers.push_back(text); };
    tool().httpError = [&](const std::string& text) { errors.push_back(text); };

    tool().HttpPost(server_.Url("/report"), std::map<std::string, std::string>{{"a", "1"}});

    ASSERT_TRUE(StepUntilDone([&] { return !errors.empty(); }));
    // The callback gets only the status line, while the log also gets the body.
    EXPECT_EQ(errors, (std::vector<std::string>{"HTTP/1.1 403 Forbidden"}));
    EXPECT_TRUE(log().Contains("HTTP/1.1 403 Forbidden\nforbidden"));
    EXPECT_TRUE(answers.empty());
}

TEST(HttpToolUrlEncode, EncodesTheUtf8BytesAsTheServersExpect) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Letters, digits and -_.!*() pass unchanged, a space becomes +, and every other byte becomes
    // % with two upper-case hex digits. Encoding goes byte by byte over UTF-8, so é gives two
    // groups and 中 gives three. Note that ~ and the apostrophe are encoded as well.
    for (const Case& c : {Case{"a b&c", "a+b%26c"}, Case{"", ""}, Case{"AZaz09", "AZaz09"},
                          Case{"-_.!*()", "-_.!*()"}, Case{"~'/?=#%+", "%7E%27%2F%3F%3D%23%25%2B"},
                          Case{"é中", "%C3%A9%E4%B8%AD"}, Case{"\n\t", "%0A%09"}}) {
        EXPECT_EQ(HttpTool::UrlEncode(c.text), c.encoded) << c.text;
    }
    // No text stays no text, which is distinct from the empty string that encodes to an empty
    // string.
    EXPECT_EQ(HttpTool::UrlEncode(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace Brivok
