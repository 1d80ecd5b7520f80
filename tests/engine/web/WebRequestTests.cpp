/*
 * Runs web requests end to end, against a test server owned by the fixture and against local
 * files. A test prepares routes or files, configures a request, sends it and then steps engine
 * frames until the request is done. Only then does it check the result, the error text and what
 * the download handler holds. The server records what reached it, so headers, bodies, order and
 * connection reuse are checked from the receiving side as well. Tests that stall a route release
 * it again before they end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestData.h"
#include "TestHttpServer.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"

namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
using Result = engine::WebRequest::Result;
using testing_support::RandomBytes;
using testing_support::StepUntil;
using testing_support::TestHttpServer;
using testing_support::UnusedLoopbackPort;

// Returns the path it has created, so that a folder can be made inside an initialiser, before the
// next member needs it.
fs::path MadeFolder(const fs::path& path) {
    fs::create_directories(path);
    return path;
}

// Gives each test its own served folder and server on top of the engine. Files are served from
// www_, while special answers are registered on server_ by path.
class WebRequestTest : public testing_support::EngineTest {
protected:
    // Creates the parent folders, so names may contain slashes. Binary mode keeps the bytes as
    // given, and the temporary stream closes at the end of its statement, so the file is complete
    // before a request can ask for it.
    void Write(const std::string& name, const std::string& content) {
        fs::create_directories((www_ / name).parent_path());
        std::ofstream(www_ / name, std::ios::binary) << content;
    }

    // Sends the request and steps frames until it is done.
    std::shared_ptr<WebRequest> Fetch(std::shared_ptr<WebRequest> request) {
        auto operation = request->SendWebRequest();
        // A non-fatal check, since the fatal form cannot be used in a function that returns a
        // value. After a failure here the caller still gets the request, unfinished.
        EXPECT_TRUE(StepUntil(engine(), [&] { return operation->IsDone(); }))
            << request->url() << " did not finish";
        return request;
    }
    std::shared_ptr<WebRequest> Fetch(const std::string& url) {
        return Fetch(WebRequest::Get(url));
    }

    // Must stay declared before server_: members are initialised in this order, and the server is
    // given this folder when it is built.
    fs::path www_ = MadeFolder(dir() / "www");
    TestHttpServer server_{www_};
};

TEST_F(WebRequestTest, GetDeliversTheFileAsTextAndBytes) {
    const std::string content = "line one\nline two\n";
    Write("docs/readme.txt", content);

    auto request = Fetch(server_.Url("/docs/readme.txt"));

    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->downloadHandler()->text(), content);
    EXPECT_EQ(request->downloadHandler()->data().size(), content.size());
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), content.size());
    EXPECT_EQ(request->GetResponseHeader("content-type"), "text/plain");
    ASSERT_EQ(server_.CountOf("/docs/readme.txt"), 1u);
    EXPECT_EQ(server_.RequestsFor("/docs/readme.txt")[0].method, "GET");
}

// A handler that refuses whatever it is given, as a texture handler does with bytes that are
// not an image.
class RefusingHandler final : public engine::DownloadHandler {
public:
    // Tells a test whether ProcessData was reached at all.
    int calls = 0;

protected:
    // The exception does not leave the request. Its text becomes the handler's error(), the
    // request ends as DataProcessingError, and the body remains readable through text().
    void ProcessData(std::string& body) override {
        ++calls;
        throw engine::FormatException("not an image: " + std::to_string(body.size()) + " bytes");
    }
};

TEST_F(WebRequestTest, EveryWayOfFailingEndsInItsResultAndErrorText) {
    // A separate server whose certificate the client has no reason to trust, so the handshake must
    // fail before any request is sent.
    TestHttpServer tlsServer({}, {.tls = true});
    tlsServer.Serve("/secure.txt", "secret");
    server_.Respond("/boom", 500, "it broke");
    server_.Stall("/stall");
    server_.Endless("/endless");
    // The body breaks off after 1000 of its 4000 bytes. The route below instead announces 10 bytes
    // for a body of three. Both must end as a failed receive and not as a short success.
    server_.Truncate("/truncated", RandomBytes(4000, 1), 1000);
    server_.WrongContentLength("/short", "abc", 10);
    server_.ResetAfterHeaders("/reset");
    // The route points to itself, so nothing but the redirect limit can end this request.
    server_.Redirect("/loop", "/loop");
    // File addresses work when a caller passes them directly, but a server must not be able to
    // lead a request to one.
    server_.Redirect("/to-file", "file:///etc/hostname");
    Write("picture.png", "not a picture");

    // One way of failing and what the request must report for it. The trailing fields have
    // defaults, so a row lists them only if it needs a limit or the refusing handler.
    struct Case {
        std::string name;
        std::string url;
        Result result;
        std::string error;
        int timeout = 0;
        bool refusingHandler = false;
        int stallSeconds = 0;
    };
    // The order matters at the end of the test: rows 0 and 1 are checked by index for their status
    // codes, and the last row must be the one with the refusing handler.
    const std::vector<Case> cases = {
        {"missing page", server_.Url("/missing.txt"), Result::ProtocolError,
         "HTTP/1.1 404 Not Found"},
        {"server error", server_.Url("/boom"), Result::ProtocolError,
         "HTTP/1.1 500 Internal Server Error"},
        {"unknown host", "http://nonexistent.invalid/x", Result::ConnectionError,
         "Cannot resolve destination host"},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/x",
         Result::ConnectionError, "Cannot connect to destination host"},
        {"stalled past the timeout", server_.Url("/stall"), Result::ConnectionError,
         "Request timeout", 1},
        {"truncated body", server_.Url("/truncated"), Result::ConnectionError,
         "Failed to receive data"},
        {"Content-Length beyond the body", server_.Url("/short"), Result::ConnectionError,
         "Failed to receive data"},
        {"reset after the headers", server_.Url("/reset"), Result::ConnectionError,
         "Failed to receive data"},
        {"redirect loop", server_.Url("/loop"), Result::ConnectionError, "Redirect limit exceeded"},
        {"redirect to a local file", server_.Url("/to-file"), Result::ConnectionError,
         "Unsupported Protocol"},
        {"other scheme", "ftp://127.0.0.1/x", Result::ConnectionError, "Unsupported Protocol"},
        {"malformed address", "http://[::1/x", Result::ConnectionError, "Malformed URL"},
        {"untrusted certificate", tlsServer.Url("/secure.txt"), Result::ConnectionError,
         "Destination host has an erroneous SSL certificate"},
        {"missing file", "file://" + (dir() / "nothing.txt").string(), Result::ConnectionError,
         "Cannot read " + (dir() / "nothing.txt").string() + ": No such file or directory"},
        {"folder read as a file", dir().path().string(), Result::ConnectionError,
         "Cannot read " + dir().path().string() + ": Is a directory"},
        {"endless body", server_.Url("/endless"), Result::ConnectionError,
         "Response exceeds the size limit"},
        {"stalled past the stall limit", server_.Url("/stall"), Result::ConnectionError,
         "Request timeout", 0, false, 1},
        {"handler refuses the body", server_.Url("/picture.png"), Result::DataProcessingError,
         "Data Processing Error, see Download Handler error", 0, true},
    };

    // All at once: the failures must not get in each other's way either.
    std::vector<std::shared_ptr<WebRequest>> requests;
    // The vector holds on to each request, because a request that loses its last owner while
    // running is cancelled.
    for (const Case& c : cases) {
        auto request = WebRequest::Get(c.url);
        request->SetTimeout(c.timeout);
        request->SetStallLimit(c.stallSeconds);
        // The request takes ownership of the handler. The test later gets it back as a plain
        // pointer, which is good only as long as the request keeps it.
        if (c.refusingHandler) request->SetDownloadHandler(std::make_unique<RefusingHandler>());
        request->SendWebRequest();
        requests.push_back(request);
    }
    // Fatal on failure, since the checks below mean nothing for a request that is still running.
    ASSERT_TRUE(StepUntil(engine(), [&] {
        return std::all_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r->isDone(); });
    }));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(requests[i]->result(), cases[i].result);
        EXPECT_EQ(requests[i]->error(), cases[i].error);
        // An error status counts as failed to fetch, just as a broken connection does. When the
        // handler refuses the body, the fetch itself has succeeded.
        EXPECT_EQ(requests[i]->failedToFetch(), cases[i].result != Result::DataProcessingError);
    }
    EXPECT_EQ(requests[0]->responseCode(), 404);
    EXPECT_EQ(requests[1]->responseCode(), 500);
    // The body of an error page stays available to the caller.
    EXPECT_EQ(requests[1]->downloadHandler()->text(), "it broke");
    // The cast holds because the last row asked for a RefusingHandler.
    auto* refusing = static_cast<RefusingHandler*>(requests.back()->downloadHandler());
    EXPECT_EQ(refusing->calls, 1);
    // The handler was given the whole body: "not a picture" has 13 characters.
    EXPECT_EQ(refusing->error(), "not an image: 13 bytes");
    EXPECT_EQ(refusing->text(), "not a picture");
    EXPECT_EQ(tlsServer.RequestCount(), 0u) << "no request may pass an unverified handshake";
    server_.ReleaseStalls();
}

TEST_F(WebRequestTest, AFileHandlerResumesWithARangeAndStartsOverWhenTheWholeBodyComes) {
    Write("abcdef.txt", "abcdef");
    // A body made of "y" alone can never contain "abc", which lets the last case prove that the
    // old content is gone.
    server_.Endless("/endless", "y");
    struct Case {
        const char* name;
        std::string url;
        std::string held;   // in the file before
        std::string range;  // the request's Range header
        std::string after;  // the file after; "" for a failed transfer
    };
    // Each case claims that 3 bytes are already there. With "abc" held, the range starts at 3 and
    // the server adds "def". With only "ab" held, the claim is wrong, so no range is sent and the
    // file is fetched whole. The endless route ignores the range and sends its body from the
    // start, so the file must be begun again.
    const std::vector<Case> cases = {
        {"continued", server_.Url("/abcdef.txt"), "abc", "bytes=3-", "abcdef"},
        {"file shorter than said: fetched whole", server_.Url("/abcdef.txt"), "ab", "", "abcdef"},
        {"whole body instead of the range", server_.Url("/endless"), "abc", "bytes=3-", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Forgets the requests of earlier cases, so that the count of one and index 0 below refer
        // to this case.
        server_.ClearRequests();
        const fs::path target = dir() / ("resumed" + std::to_string(i));
        engine::files::WriteFileAtomic(target, c.held);
        // The limit of 64 bytes leaves room for the six-byte file and is what ends the endless
        // body.
        auto handler = std::make_unique<engine::DownloadHandlerFile>(target, 64);
        // Has to be set before the handler is moved into the request, and the request sent, since
        // the offset decides about the Range header.
        handler->SetResumeFrom(3);
        auto request = WebRequest::Get(c.url);
        request->SetDownloadHandler(std::move(handler));
        Fetch(request);
        ASSERT_EQ(server_.RequestCount(), 1u);
        // An empty string here means that the header was not sent.
        EXPECT_EQ(server_.Requests()[0].Header("Range"), c.range);
        const auto* file = static_cast<engine::DownloadHandlerFile*>(request->downloadHandler());
        if (c.after.empty()) {
            EXPECT_EQ(request->result(), Result::ConnectionError);
            // Written from the start: nothing of what the file held is left before the body.
            EXPECT_EQ(engine::files::ReadFile(target).find("abc"), std::string::npos);
            continue;
        }
        EXPECT_EQ(engine::files::ReadFile(target), c.after);
        // The count and the digest cover the whole file, including the 3 bytes that were there
        // before. That is why the resumed and the fully fetched case expect the same values.
        EXPECT_EQ(file->writtenBytes(), 6u);
        EXPECT_EQ(file->md5(), "e80b5017098950fc58aad83c8c14978e");
    }
}

TEST_F(WebRequestTest, AFileHandlerStreamsTheBodyToDiskWithItsDigest) {
    // Large enough to arrive in many pieces, so the handler has to append and not just write once.
    // The fixed seed keeps the content the same in each run.
    const std::string big = RandomBytes(3'000'000, 5);
    Write("big.bin", big);
    Write("abc.txt", "abc");
    struct Case {
        std::string name;
        std::string url;
        std::uint64_t limit;
        std::string body;  // what the file holds afterwards; empty for a failed request
        std::string error;
    };
    // The limit is inclusive: a body of exactly big.size() bytes passes, and with one byte less
    // allowed it fails. Local files are held to the same rule as downloads.
    const std::vector<Case> cases = {
        {"digest", server_.Url("/abc.txt"), engine::DownloadHandler::kNoLimit, "abc", ""},
        {"big body", server_.Url("/big.bin"), big.size(), big, ""},
        {"local file", (www_ / "big.bin").string(), big.size(), big, ""},
        {"past the limit", server_.Url("/big.bin"), big.size() - 1, "",
         "Response exceeds the size limit"},
        {"endless", server_.Url("/endless"), 100'000, "", "Response exceeds the size limit"},
        {"local file past the limit", (www_ / "big.bin").string(), 10, "",
         "Response exceeds the size limit"},
    };
    // Registering the route after the table is enough, because the table only builds addresses and
    // no request has been sent yet.
    server_.Endless("/endless");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path target = dir() / ("out" + std::to_string(i));
        auto request = WebRequest::Get(c.url);
        request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerFile>(target, c.limit));
        Fetch(request);
        auto* handler = static_cast<engine::DownloadHandlerFile*>(request->downloadHandler());
        EXPECT_EQ(request->error(), c.error);
        // The body went to disk, so the handler keeps no copy in memory, whether the transfer
        // worked or not.
        EXPECT_TRUE(handler->text().empty());
        if (!c.error.empty()) {
            // A failed transfer may leave a partial file behind, but never one larger than the
            // limit.
            EXPECT_LE(engine::files::ReadFile(target).size(), c.limit);
            continue;
        }
        EXPECT_EQ(engine::files::ReadFile(target), c.body);
        EXPECT_EQ(handler->writtenBytes(), c.body.size());
        EXPECT_EQ(request->downloadedBytes(), c.body.size());
    }
    auto request = WebRequest::Get(server_.Url("/abc.txt"));
    // No limit is passed here, so the constructor's default applies.
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerFile>(dir() / "abc"));
    Fetch(request);
    // The well-known MD5 value of "abc", which ties the digest to the standard and not just to
    // itself.
    EXPECT_EQ(static_cast<engine::DownloadHandlerFile*>(request->downloadHandler())->md5(),
              "900150983cd24fb0d6963f7d28e17f72");

    // A full disk: the transfer stops and says so.
    request = WebRequest::Get(server_.Url("/big.bin"));
    // On Linux this device accepts being opened but answers writes with ENOSPC, which imitates a
    // full disk without filling one. The error code must reach writeError() as well as the error
    // text.
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerFile>("/dev/full"));
    Fetch(request);
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "Cannot write /dev/full: No space left on device");
    EXPECT_EQ(static_cast<engine::DownloadHandlerFile*>(request->downloadHandler())->writeError(),
              ENOSPC);
}

// With status 404 the result is ProtocolError, and ProcessData must not run: RefusingHandler would
// throw and count the call. The page is still kept as text.
TEST_F(WebRequestTest, AHandlerIsNotAskedToProcessAnErrorPage) {
    server_.Respond("/gone", 404, "<html>gone</html>");
    auto request = WebRequest::Get(server_.Url("/gone"));
    request->SetDownloadHandler(std::make_unique<RefusingHandler>());

    Fetch(request);

    EXPECT_EQ(request->result(), Result::ProtocolError);
    auto* handler = static_cast<RefusingHandler*>(request->downloadHandler());
    EXPECT_EQ(handler->calls, 0);
    EXPECT_EQ(handler->text(), "<html>gone</html>");
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndTheServerSeesThemInOrder) {
    Write("new/place.txt", "moved here");
    // Two hops with different status codes, so one fetch makes three requests in all.
    server_.Redirect("/old", "/older", 301);
    server_.Redirect("/older", "/new/place.txt", 302);

    auto request = Fetch(server_.Url("/old?from=test"));

    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->downloadHandler()->text(), "moved here");
    // The headers are the final response's alone.
    EXPECT_EQ(request->GetResponseHeader("Location"), std::nullopt);
    // The length of "moved here", the last body in the chain.
    EXPECT_EQ(request->GetResponseHeader("content-length"), "10");
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/old");
    // The server splits the query off the path, which is why the path above compares without it.
    EXPECT_EQ(seen[0].query, "from=test");
    EXPECT_EQ(seen[1].path, "/older");
    EXPECT_EQ(seen[2].path, "/new/place.txt");
    // The order number must rise strictly, while two timestamps may be equal when the requests
    // follow each other closely.
    EXPECT_LT(seen[0].order, seen[1].order);
    EXPECT_LE(seen[0].time, seen[2].time);
}

TEST_F(WebRequestTest, PostSendsTheBodyAsItIsWithItsLabelAndHeaders) {
    server_.Serve("/api", "{\"ok\":true}", "application/json");
    // The zero byte is appended as a single character, because a string built from a plain literal
    // would end at it. It shows that the body is sent by its length and not up to the first zero.
    const std::string body = std::string("{\"name\":\"a b\",\"bin\":\"") + '\0' + "\x01\"}";
    auto request = WebRequest::Post(server_.Url("/api"), body, "application/json");
    request->SetRequestHeader("X-Token", "abc");
    // Header names are compared without regard to case, so this replaces the value set above.
    request->SetRequestHeader("x-token", "replaced");

    Fetch(request);

    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_EQ(request->downloadHandler()->text(), "{\"ok\":true}");
    const auto seen = server_.RequestsFor("/api");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].Header("X-Token"), "replaced");
    // Counts both spellings together: one header must have gone out, not the old and the new one
    // side by side.
    EXPECT_EQ(seen[0].headers.count("X-Token") + seen[0].headers.count("x-token"), 1u);
}

// An empty content type means no label at all. The request must not add a default one on its own.
TEST_F(WebRequestTest, AnUnlabelledBodyGoesWithoutContentType) {
    server_.Serve("/raw", "ok");
    Fetch(WebRequest::Post(server_.Url("/raw"), "payload", ""));
    const auto seen = server_.RequestsFor("/raw");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "payload");
    EXPECT_EQ(seen[0].Header("Content-Type"), "");
}

TEST_F(WebRequestTest, AFormPostIsFormUrlEncodedInFieldOrder) {
    server_.Serve("/form", "thanks");
    engine::WebForm form;
    form.AddField("user name", "a&b=c");
    form.AddField("city", "Zürich");
    form.AddField("keep", "-_.*~");
    // A space becomes "+", "&" and "=" are escaped so that they cannot split the field, and "ü" is
    // escaped as its two UTF-8 bytes, C3 BC. The marks "-", "_", "." and "*" stay as they are, but
    // "~" is escaped.
    EXPECT_EQ(form.Encode(), "user+name=a%26b%3Dc&city=Z%C3%BCrich&keep=-_.*%7E");

    auto request = Fetch(WebRequest::Post(server_.Url("/form"), form));

    EXPECT_EQ(request->result(), Result::Success);
    const auto seen = server_.RequestsFor("/form");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, form.Encode());
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // Decoded by the server, the value must come out as it was entered, which checks the encoding
    // from the other end.
    const auto city = seen[0].params.find("city");
    ASSERT_NE(city, seen[0].params.end());
    EXPECT_EQ(city->second, "Zürich");
}

TEST_F(WebRequestTest, LocalFilesAreReadFromFileUrlsAndPlainPaths) {
    // The space and the "#" are characters with a special role in addresses. Read as an ordinary
    // URL, the name would be cut off at the "#".
    const fs::path file = MadeFolder(dir() / "my data") / "a#b.bin";
    const std::string bytes = RandomBytes(300'000, 7);
    engine::files::WriteFileAtomic(file, bytes);
    // The same path with the space written as %20 and the "#" as %23.
    const std::string escaped = (dir() / "my%20data" / "a%23b.bin").string();

    // Four spellings of one file: a file address with the raw path, one with the escaped path, one
    // that names localhost as host, and the bare path without a scheme.
    for (const std::string& url : {"file://" + file.string(), "file://" + escaped,
                                   "file://localhost" + file.string(), file.string()}) {
        SCOPED_TRACE(url);
        auto request = Fetch(url);
        EXPECT_EQ(request->result(), Result::Success);
        // There is no server behind a local file, but success is reported with the same code, so
        // callers need not tell the two apart.
        EXPECT_EQ(request->responseCode(), 200);
        EXPECT_EQ(request->downloadHandler()->text(), bytes);
        EXPECT_EQ(request->downloadProgress(), 1.0f);
    }
}

// Records the frame in which its Update, and its waiting task, first see the request done.
class Watcher final : public engine::Component {
public:
    std::shared_ptr<WebRequest> request;
    // Frame numbers, with -1 for "not seen yet".
    std::int64_t seenByUpdate = -1;
    std::int64_t seenByTask = -1;

    void Update() override {
        // Keeps only the first frame in which the request is done. The null check covers frames
        // before the test has assigned a request.
        if (seenByUpdate < 0 && request && request->isDone()) {
            seenByUpdate = engine::Time::frameCount();
        }
    }
    // Sends the request and sleeps until it is done, then notes the frame in which it was resumed.
    // `request` must be set before this starts.
    engine::FrameTask Await() {
        co_await request->SendWebRequest();
        seenByTask = engine::Time::frameCount();
    }
};

TEST_F(WebRequestTest, AFinishedTransferIsSeenByUpdateAndTheWaitingTaskInTheSameFrame) {
    Write("a.txt", "a");
    auto* watcher = engine::GameObject::Create("watcher")->AddComponent<Watcher>();
    watcher->request = WebRequest::Get(server_.Url("/a.txt"));
    watcher->StartFrameTask(watcher->Await());

    // Waits for the task alone. If Update lagged a frame behind, seenByUpdate would still be -1
    // when the loop stops, and the comparison below would fail.
    ASSERT_TRUE(StepUntil(engine(), [&] { return watcher->seenByTask >= 0; }));
    EXPECT_EQ(watcher->seenByUpdate, watcher->seenByTask);
    EXPECT_EQ(watcher->request->result(), Result::Success);
}

TEST_F(WebRequestTest, ProgressRisesWhileTheBodyTrickles) {
    const std::string body = RandomBytes(16 * 512, 3);
    // Sixteen pieces of 512 bytes, 25 ms apart, take about 400 ms. That spreads the transfer over
    // many frames, so values between 0 and 1 can be observed.
    server_.Trickle("/slow.bin", 512, std::chrono::milliseconds(25), body);
    // The counter is shared by the whole process and includes earlier traffic, so only the
    // difference is compared.
    const std::uint64_t receivedBefore = WebRequest::totalBytesReceived();
    auto request = WebRequest::Get(server_.Url("/slow.bin"));
    auto operation = request->SendWebRequest();
    EXPECT_EQ(request->downloadProgress(), 0.0f);

    std::vector<float> seen;
    // The condition runs once for each look at the operation and samples the progress before it
    // asks whether the operation is done. The last sample is therefore the finished state, 1.0.
    ASSERT_TRUE(StepUntil(engine(), [&] {
        seen.push_back(operation->progress());
        return operation->IsDone();
    }));

    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }));
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(request->downloadHandler()->text(), body);
    EXPECT_EQ(WebRequest::totalBytesReceived() - receivedBefore, body.size())
        << "the process-wide count follows the network";
}

TEST_F(WebRequestTest, AbortEndsARunningRequestAtOnceAndForGood) {
    server_.Stall("/stall");
    auto request = WebRequest::Get(server_.Url("/stall"));
    request->SendWebRequest();
    // Makes sure that the request has reached the server, so that Abort meets a running transfer
    // and not one that is still waiting to start.
    ASSERT_TRUE(server_.WaitForRequests(1));

    request->Abort();

    // No frame has been stepped since Abort: the request is done as soon as the call returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    server_.ReleaseStalls();
    // The stalled answer is now free to arrive. Five frames give it the chance to do so, and it
    // must not overwrite the aborted state.
    Step(5);
    EXPECT_EQ(request->error(), "Request aborted");
    request->Abort();  // done: nothing more happens
    EXPECT_EQ(request->result(), Result::ConnectionError);
}

// Awaits a request that never ends, until its component goes.
class Waiter final : public engine::Component {
public:
    std::string url;
    // Points to a flag owned by the test, so it can still be read after the component is gone.
    bool* resumed = nullptr;
    // The request is a local of the coroutine, so it lives and dies with the task. Ending the task
    // drops the request while it is running.
    engine::FrameTask Wait() {
        auto request = WebRequest::Get(url);
        co_await request->SendWebRequest();
        *resumed = true;
    }
};

TEST_F(WebRequestTest, RequestsDroppedWhileRunningAreCancelledAndOthersGoOn) {
    server_.Stall("/stall");
    server_.Stall("/stall-for-task");
    Write("after.txt", "still working");
    {
        // Has no owner besides this block, so leaving the block drops the request without any call
        // to abort it.
        auto dropped = WebRequest::Get(server_.Url("/stall"));
        dropped->SendWebRequest();
        auto disposed = WebRequest::Get(server_.Url("/stall"));
        disposed->SendWebRequest();
        // Disposing ends the request at once, as Abort does, but also gives up the handler and
        // makes sending it again an error.
        disposed->Dispose();
        EXPECT_EQ(disposed->error(), "Request aborted");
        EXPECT_EQ(disposed->downloadHandler(), nullptr);
        EXPECT_THROW(disposed->SendWebRequest(), engine::InvalidOperationException);
    }
    auto* waiter = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    bool resumed = false;
    waiter->url = server_.Url("/stall-for-task");
    waiter->resumed = &resumed;
    waiter->StartFrameTask(waiter->Wait());
    // The task's request must be in flight before its owner is destroyed, or the test would only
    // cover a request that never started.
    ASSERT_TRUE(StepUntil(engine(), [&] { return server_.CountOf("/stall-for-task") == 1; }));
    // Destroying the object ends its task, so the line after the co_await must not run, neither
    // now nor when the answer is released.
    engine::Object::Destroy(waiter->gameObject());
    Step();
    EXPECT_FALSE(resumed);

    // Requests cancelled in three ways must leave the transfer worker able to serve a new one.
    auto after = Fetch(server_.Url("/after.txt"));
    EXPECT_EQ(after->downloadHandler()->text(), "still working");
    server_.ReleaseStalls();
    // A few more frames, so that anything arriving late for the dropped requests would show itself
    // while the test is still running.
    Step(3);
}

TEST_F(WebRequestTest, TheBlockingWaitIsBoundedAndCompletesWithoutAFrame) {
    server_.Stall("/stall");
    Write("ready.txt", "ready");
    auto stalled = WebRequest::Get(server_.Url("/stall"));
    stalled->SendWebRequest();
    // Running out of time is no failure of the request: the wait returns false, and the request
    // goes on.
    EXPECT_FALSE(stalled->WaitForCompletion(0.2));
    EXPECT_FALSE(stalled->isDone());

    auto ready = WebRequest::Get(server_.Url("/ready.txt"));
    ready->SendWebRequest();
    // The frame count is taken before the wait and compared after it, to show that completion did
    // not depend on the engine stepping a frame.
    const auto frame = engine::Time::frameCount();
    ASSERT_TRUE(ready->WaitForCompletion(30));
    EXPECT_EQ(engine::Time::frameCount(), frame);
    EXPECT_EQ(ready->downloadHandler()->text(), "ready");
    server_.ReleaseStalls();
}

TEST_F(WebRequestTest, RequestsOneAfterAnotherShareOneConnection) {
    Write("a.txt", "a");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Fetch(server_.Url("/a.txt"))->result(), Result::Success);
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 4u);
    // The client's port identifies the connection: a new connection would normally come from
    // another port.
    for (const auto& request : seen)
        EXPECT_EQ(request.remotePort, seen[0].remotePort);
}

// Requests one after another run on the same transfer handle: nothing of one may reach the
// next (headers, a body, a method, a limit).
TEST_F(WebRequestTest, NothingOfOneRequestCarriesOverToTheNext) {
    Write("a.txt", "a");
    server_.Serve("/api", "posted");

    // Sets everything that might stick to the handle: a header, a timeout and a stall limit. The
    // requests after it set none of these.
    auto first = WebRequest::Get(server_.Url("/a.txt"));
    first->SetRequestHeader("X-Token", "abc");
    first->SetTimeout(30);
    first->SetStallLimit(30, 1000);
    EXPECT_EQ(Fetch(first)->result(), Result::Success);
    EXPECT_EQ(Fetch(server_.Url("/a.txt"))->result(), Result::Success);
    EXPECT_EQ(Fetch(WebRequest::Post(server_.Url("/api"), "payload", "text/plain"))->result(),
              Result::Success);
    // A HEAD request expects no body. If that setting stayed on the handle, the GET after it would
    // come back empty, which is why the last request checks its text.
    EXPECT_EQ(Fetch(WebRequest::Create(server_.Url("/a.txt"), "HEAD"))->result(), Result::Success);
    auto last = Fetch(server_.Url("/a.txt"));
    EXPECT_EQ(last->result(), Result::Success);
    EXPECT_EQ(last->downloadHandler()->text(), "a");

    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].Header("X-Token"), "abc");
    EXPECT_EQ(seen[1].Header("X-Token"), "");
    EXPECT_EQ(seen[2].method, "POST");
    EXPECT_EQ(seen[2].body, "payload");
    EXPECT_EQ(seen[2].Header("X-Token"), "");
    EXPECT_EQ(seen[3].method, "HEAD");
    EXPECT_EQ(seen[4].method, "GET");
    EXPECT_EQ(seen[4].body, "");
    EXPECT_EQ(seen[4].Header("Content-Type"), "");
    // One port for all five shows that they shared a connection. Otherwise the checks above would
    // say little about reuse.
    for (const auto& request : seen)
        EXPECT_EQ(request.remotePort, seen[0].remotePort);
}

TEST_F(WebRequestTest, ManyRequestsAtOnceEachGetTheirOwnBody) {
    std::vector<std::string> bodies;
    for (int i = 0; i < 40; ++i) {
        bodies.push_back(
            RandomBytes(static_cast<std::size_t>(i) * 5000 + 1, static_cast<unsigned>(i)));
        Write("files/" + std::to_string(i) + ".bin", bodies.back());
    }
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 40; ++i) {
        requests.push_back(WebRequest::Get(server_.Url("/files/" + std::to_string(i) + ".bin")));
        // All forty are sent before the first frame is stepped, so they overlap and are not run
        // one by one.
        requests.back()->SendWebRequest();
    }
    ASSERT_TRUE(StepUntil(engine(), [&] {
        return std::all_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r->isDone(); });
    }));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(requests[static_cast<std::size_t>(i)]->result(), Result::Success);
        EXPECT_EQ(requests[static_cast<std::size_t>(i)]->downloadHandler()->text(),
                  bodies[static_cast<std::size_t>(i)]);
    }
}

TEST_F(WebRequestTest, TheWorkerGoesWithTheEngineEvenWithARequestInFlight) {
    server_.Stall("/stall");
    Write("a.txt", "after the restart");
    auto inFlight = WebRequest::Get(server_.Url("/stall"));
    inFlight->SendWebRequest();
    // Without this the restart might come before the request has left, and nothing would be in
    // flight.
    ASSERT_TRUE(server_.WaitForRequests(1));

    Restart();  // must not wait for the stalled answer

    // The request object outlives the engine it was sent from. The restart does not finish it, so
    // it stays undone.
    EXPECT_FALSE(inFlight->isDone());
    EXPECT_EQ(Fetch(server_.Url("/a.txt"))->downloadHandler()->text(), "after the restart");
    // Lets go of the old request after its worker is gone, which must not disturb the engine that
    // is running now.
    inFlight.reset();
    server_.ReleaseStalls();
}

TEST_F(WebRequestTest, MisuseIsRefusedWithTheEnginesExceptions) {
    auto request = WebRequest::Get(server_.Url("/x"));
    // A line break inside the value would end this header and begin another one, so it is refused.
    EXPECT_THROW(request->SetRequestHeader("X-Evil", "a\r\nInjected: 1"),
                 engine::ArgumentException);
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), engine::ArgumentException);
    EXPECT_THROW(request->SetRequestHeader("", "v"), engine::ArgumentException);
    EXPECT_THROW(request->SetTimeout(-1), engine::ArgumentException);
    // Nothing has been sent yet, so there is nothing to wait for.
    EXPECT_THROW(request->WaitForCompletion(1), engine::InvalidOperationException);
    // The method is written into the request line, where a space would begin the next part.
    EXPECT_THROW(WebRequest::Create(server_.Url("/x"), "GET /y"), engine::ArgumentException);

    request->SendWebRequest();
    // A request can be sent only once, and its headers are fixed from then on.
    EXPECT_THROW(request->SendWebRequest(), engine::InvalidOperationException);
    EXPECT_THROW(request->SetRequestHeader("X-Late", "v"), engine::InvalidOperationException);
    EXPECT_THROW(request->WaitForCompletion(0), engine::ArgumentException);
    // The refused calls must leave the running request alone. It ends normally with the 404 that
    // the server gives for a path it does not know.
    ASSERT_TRUE(StepUntil(engine(), [&] { return request->isDone(); }));
    EXPECT_EQ(request->result(), Result::ProtocolError);
}

// A 2 × 3 red PNG.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00"
    "\x00\x00\x03\x08\x06\x00\x00\x00\xb9\xea\xde\x81\x00\x00\x00\x11\x49\x44\x41\x54\x78"
    "\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x19\x30\x18\x00\xa1\x79\x0b\xf5\x4d\xc4\x9a\x07\x00"
    "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

TEST_F(WebRequestTest, TextureRequestsDecodeTheImageOrRefuseIt) {
    // The image contains zero bytes. kPng is built with an explicit length, and Write puts out the
    // whole string, so they all reach the file.
    Write("red.png", kPng);
    Write("broken.png", "not an image");

    auto good = Fetch(WebRequest::GetTexture(server_.Url("/red.png")));
    auto bad = Fetch(WebRequest::GetTexture(server_.Url("/broken.png")));

    ASSERT_EQ(good->result(), Result::Success);
    auto* texture =
        static_cast<engine::DownloadHandlerTexture*>(good->downloadHandler())->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 3);
    // The far corner of a 2 x 3 image, counted from 0. Reading it shows that the whole picture was
    // decoded and not only its first row.
    EXPECT_EQ(texture->GetPixel32(1, 2).r, 255);
    EXPECT_EQ(bad->result(), Result::DataProcessingError);
    // The download itself worked, but the handler has no texture to offer when the bytes do not
    // decode.
    EXPECT_EQ(static_cast<engine::DownloadHandlerTexture*>(bad->downloadHandler())->texture(),
              nullptr);
}

TEST_F(WebRequestTest, BundleRequestsOpenTheBundleOrRefuseIt) {
    // The asset is stored under its full path, while the check below finds it by the bare name
    // "hello".
    asset_files::WriteBundle(www_ / "greetings", "greetings",
                             {{"assets/text/hello.txt", engine::AssetKind::Text, "hello"}});
    Write("junk", "not a bundle");

    auto good = Fetch(WebRequest::GetAssetBundle(server_.Url("/greetings")));
    auto bad = Fetch(WebRequest::GetAssetBundle(server_.Url("/junk")));

    ASSERT_EQ(good->result(), Result::Success);
    EXPECT_GT(good->downloadedBytes(), 0u);
    auto* bundle =
        static_cast<engine::DownloadHandlerAssetBundle*>(good->downloadHandler())->assetBundle();
    ASSERT_NE(bundle, nullptr);
    // Opening through a request also registers the bundle under its name, as the lookup returns
    // the same object.
    EXPECT_EQ(engine::AssetBundle::GetLoadedAssetBundle("greetings"), bundle);
    EXPECT_TRUE(bundle->Contains("hello"));
    EXPECT_EQ(bad->result(), Result::DataProcessingError);
    EXPECT_EQ(bad->error(), "Data Processing Error, see Download Handler error");
    const auto errors = log().Messages(engine::LogLevel::Error);
    // Only the refused bundle logs an error, and the message names the address, so that the
    // failing download can be found.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(server_.Url("/junk")), std::string::npos) << errors[0];
    // The bundle is unloaded here so that it does not stay registered under its name after the
    // test.
    bundle->Unload(true);
}

// Needs neither engine nor server, hence no fixture. A code without a known phrase gives an empty
// string.
TEST(HttpReasonPhrase, KnowsTheCommonStatuses) {
    EXPECT_EQ(engine::HttpReasonPhrase(404), "Not Found");
    EXPECT_EQ(engine::HttpReasonPhrase(503), "Service Unavailable");
    EXPECT_EQ(engine::HttpReasonPhrase(299), "");
}

}  // namespace
