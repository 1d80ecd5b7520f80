#pragma once

// A real HTTP server on loopback for tests: it serves a folder, answers given paths with given
// content, breaks given paths in chosen ways, and records every request it receives.
//
//     TestHttpServer server(dir / "www");
//     server.Respond("/version.txt", 404);
//     server.Stall("/slow.bin");
//     ... requests to server.Url("/version.txt") ...
//     EXPECT_EQ(server.CountOf("/version.txt"), 1u);
//
// It binds 127.0.0.1 on a free port and accepts connections from the moment the constructor
// returns until the destructor, which first lets every stalled or trickling answer go. A rule
// set for a path applies to every method and takes the place of the folder's file; `times`
// limits a rule to that many requests, after which the path is served as if it had no rule
// (the way to script "fails twice, then works"). Paths are compared without their query.
// All members may be called from any thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TestHttpServer {
public:
    static constexpr int kAlways = -1;

    struct Options {
        // Serve over TLS with a freshly made self-signed certificate for 127.0.0.1 (no client
        // trusts it). Url() then starts with "https://".
        bool tls = false;
        // Threads answering requests; each open keep-alive connection holds one.
        int threads = 48;
    };

    struct Request {
        std::uint64_t order = 0;  // 1 for the first request the server received
        std::chrono::steady_clock::time_point time;
        std::string method;
        std::string path;                                // decoded, without the query
        std::string query;                               // as sent, without "?"
        std::multimap<std::string, std::string> params;  // decoded query (and form) fields
        std::multimap<std::string, std::string> headers;
        std::string body;
        int remotePort = 0;  // the client's end of the connection: equal ports, one connection

        std::string Header(std::string_view name) const;  // "" when missing
    };

    // `root` may be empty: then only paths with a rule are answered, every other one with 404.
    explicit TestHttpServer(std::filesystem::path root = {});
    TestHttpServer(std::filesystem::path root, Options options);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" + path (https:// with tls).
    std::string Url(std::string_view path = "") const;
    const std::filesystem::path& root() const { return root_; }

    // ---- rules by path ----------------------------------------------------------------
    // Answers with this status and body.
    void Respond(std::string path, int status, std::string body = {}, int times = kAlways);
    // Answers 200 with this content instead of a file.
    void Serve(std::string path, std::string body,
               std::string contentType = "application/octet-stream", int times = kAlways);
    // Never answers, until the server is destroyed or ReleaseStalls() is called; then the
    // connection is closed without an answer.
    void Stall(std::string path, int times = kAlways);
    void ReleaseStalls();
    // Sends the content (of `body`, or of the folder's file when `body` is empty) in chunks of
    // `chunkSize` bytes with `interval` between them; Content-Length is the full size.
    void Trickle(std::string path, std::size_t chunkSize, std::chrono::milliseconds interval,
                 std::string body = {}, int times = kAlways);
    // Answers 200 with a chunked body (no Content-Length) that never ends: `body` (or "x")
    // repeated until the client goes away.
    void Endless(std::string path, std::string body = {}, int times = kAlways);
    // Declares the whole body's length, sends only its first `sentBytes`, closes.
    void Truncate(std::string path, std::string body, std::size_t sentBytes, int times = kAlways);
    // Sends the whole body under a Content-Length of `declaredLength`: a longer one makes the
    // answer end early from the client's point of view; a shorter one cuts the body there.
    void WrongContentLength(std::string path, std::string body, std::size_t declaredLength,
                            int times = kAlways);
    // Sends the headers (Content-Length 1024), then resets the connection.
    void ResetAfterHeaders(std::string path, int times = kAlways);
    // Answers with a redirect to `location` (a path of this server or a full URL).
    void Redirect(std::string path, std::string location, int status = 302, int times = kAlways);
    // Serves the folder's file with its first byte changed (same length, other content).
    void ServeWrongBytes(std::string path, int times = kAlways);
    // Drops the rule of one path, or of every path.
    void ClearRule(const std::string& path);
    void ClearRules();

    // ---- what was received ------------------------------------------------------------
    std::vector<Request> Requests() const;
    std::vector<Request> RequestsFor(std::string_view path) const;
    std::size_t CountOf(std::string_view path) const;
    std::size_t RequestCount() const;
    // Blocks until the server has received `count` requests in all, or `timeout` passed;
    // true when it has.
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void ClearRequests();

private:
    struct State;
    void Start(const Options& options);

    std::filesystem::path root_;
    std::shared_ptr<State> state_;
};

}  // namespace testing_support
