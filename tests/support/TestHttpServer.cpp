// The installed server library is built with TLS and compression; its header must be seen the
// same way, or its types would differ in layout between it and us.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT

#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/Strings.h"
#include "engine/platform/FileSystem.h"

// The server library comes prebuilt, without ThreadSanitizer's instrumentation: the atomics
// with which its threads hand work to each other are invisible to the sanitizer, which then
// reports the library's own memory traffic between those threads as races. Our side of the
// exchange (handlers, rules, records) is instrumented and still checked.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif

namespace testing_support {

namespace http_detail {

// What Apply does with a request whose path has a rule. Respond is the default kind, which is why
// Respond() and Serve() leave the field unset.
enum class RuleKind {
    Respond,
    Stall,
    Trickle,
    Endless,
    // The body under a Content-Length of `declaredLength`, whether longer or shorter.
    SendDeclared,
    ResetAfterHeaders,
    Redirect,
    WrongBytes,
};

// Every member has an initializer, so that the setters can name only the fields they set.
struct Rule {
    RuleKind kind = RuleKind::Respond;
    // Uses left: TakeRule counts a positive number down to removal, while zero or a negative
    // number does not run out.
    int times = TestHttpServer::kAlways;
    int status = 200;
    std::string body{};
    std::string contentType = "text/plain";
    std::string location{};
    std::size_t chunkSize = 1;
    std::chrono::milliseconds interval{0};
    std::size_t declaredLength = 0;
    bool closeAfter = false;  // "Connection: close" with the answer
};

}  // namespace http_detail

using http_detail::Rule;
using http_detail::RuleKind;

namespace {

// The comparison is case-sensitive, so ".PNG" gets the fallback type.
std::string ContentTypeOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".txt" || extension == ".csv") return "text/plain";
    if (extension == ".json") return "application/json";
    if (extension == ".html") return "text/html";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg") return "image/jpeg";
    return "application/octet-stream";
}

// The server's end of the connection that the request came in on.
int FindServerSocket(int localPort, int remotePort) {
    // The content provider is not handed its socket, so this looks through the process's open
    // descriptors for the one whose two ports match; -1 when none does.
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return -1;
    int found = -1;
    while (dirent* entry = ::readdir(folder)) {
        // The "." and ".." entries parse as 0, so the next test drops them together with the
        // standard streams.
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2) continue;
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are not sockets fail here; a listening socket passes but has no peer
        // and fails the next call.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (local.sin_family != AF_INET || peer.sin_family != AF_INET) continue;
        // The order of the ports matters when the client lives in this process too: with the
        // server on 5000 and the client on 40000, the server's end is local 5000, peer 40000, and
        // the client's end is the reverse.
        if (ntohs(local.sin_port) == localPort && ntohs(peer.sin_port) == remotePort) {
            found = fd;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

// A self-signed certificate for 127.0.0.1 that no client trusts.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
        // Versions count from zero: 2 means X.509 v3, the first that may carry the extension added
        // below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago, which leaves room for small clock differences, until a day from
        // now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        // Clients match an IP address in the URL against the subject alternative name.
        // X509_add_ext stores a copy, so the extension is still ours to free.
        if (X509_EXTENSION* san =
                X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signing comes last because the signature covers the fields and extensions set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// The library listens with a backlog of 5: a burst of connections overflows it, and each
// dropped one retries only after a second. The socket is the base's to own; this only
// widens its queue.
template <class Base>
class WideBacklog final : public Base {
public:
    using Base::Base;
    // Calling listen again on a listening socket changes its backlog, up to the system's own
    // limit. The socket must exist already, so Start calls this after binding.
    void WidenBacklog() { ::listen(this->svr_sock_, 1024); }
};

}  // namespace

// Gives the first match in the map's order; an absent header and an empty one both give an empty
// string.
std::string TestHttpServer::Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (engine::strings::EqualsIgnoreCase(key, name)) return value;
    }
    return {};
}

// What the test's thread and the server's threads share. Handlers and content providers hold plain
// references to it, so it has to outlive the listening thread, which the destructor ensures by
// joining first.
struct TestHttpServer::State {
    std::filesystem::path root;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};  // the server loop has returned
    int port = 0;
    bool tls = false;

    // One lock for rules, records and waits: handlers never take another while holding it.
    mutable std::mutex mutex;
    // Shared by stalled handlers, pausing trickles and WaitForRequests. Each waits with its own
    // predicate, so notifiers wake them all and those not concerned go back to sleep.
    mutable std::condition_variable changed;
    std::map<std::string, Rule, std::less<>> rules;
    std::vector<Request> requests;
    // Number of the last recorded request. ClearRequests does not reset it, so later records still
    // carry higher numbers than the cleared ones.
    std::uint64_t order = 0;
    // Raised by ReleaseStalls; a stalled handler waits for it to differ from the value it saw on
    // arrival.
    std::uint64_t stallGeneration = 0;
    bool stopping = false;

    void Handle(const httplib::Request& request, httplib::Response& response);
    void Record(const httplib::Request& request);
    std::optional<Rule> TakeRule(const std::string& path);
    void Apply(const Rule& rule, const httplib::Request& request, httplib::Response& response);
    void ServeFile(const std::string& path, httplib::Response& response, bool wrongBytes);
    // Waits `interval`, or less when the server stops. False when it stops.
    bool Pause(std::chrono::milliseconds interval);
    bool Stopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }
    // One rule per path: a new one replaces the old, along with whatever count that had left.
    void SetRule(std::string path, Rule rule) {
        std::lock_guard lock(mutex);
        rules[std::move(path)] = std::move(rule);
    }
};

// The record is filled before the lock is taken, so that copying a large body does not hold up
// other handlers.
void TestHttpServer::State::Record(const httplib::Request& request) {
    Request record;
    record.time = std::chrono::steady_clock::now();
    record.method = request.method;
    record.path = request.path;
    // The query is kept raw, as sent: "/a?x=1" gives "x=1". The library's parsed parameters go
    // into params.
    if (const auto mark = request.target.find('?'); mark != std::string::npos) {
        record.query = request.target.substr(mark + 1);
    }
    for (const auto& [key, value] : request.params)
        record.params.emplace(key, value);
    for (const auto& [key, value] : request.headers)
        record.headers.emplace(key, value);
    record.body = request.body;
    record.remotePort = request.remote_port;
    {
        // Numbering and appending under one lock keeps the list sorted by order even when handlers
        // run at the same time.
        std::lock_guard lock(mutex);
        record.order = ++order;
        requests.push_back(std::move(record));
    }
    changed.notify_all();
}

// Hands out a copy, so the handler can work without the lock while the test changes or clears the
// rules. With times = 2, the first request leaves 1, the second reaches 0 and removes the rule,
// and the third falls through to the files.
std::optional<Rule> TestHttpServer::State::TakeRule(const std::string& path) {
    std::lock_guard lock(mutex);
    const auto it = rules.find(path);
    if (it == rules.end()) return std::nullopt;
    Rule rule = it->second;
    if (it->second.times > 0 && --it->second.times == 0) rules.erase(it);
    return rule;
}

bool TestHttpServer::State::Pause(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value: true means the server is stopping, hence the
    // negation. A notification for a new request does not cut the pause short.
    return !changed.wait_for(lock, interval, [this] { return stopping; });
}

void TestHttpServer::State::Handle(const httplib::Request& request, httplib::Response& response) {
    // Recording comes before the rule, so a request is counted even if its answer is then held
    // back or broken off.
    Record(request);
    if (auto rule = TakeRule(request.path)) {
        Apply(*rule, request, response);
    } else {
        ServeFile(request.path, response, false);
    }
}

void TestHttpServer::State::ServeFile(const std::string& path, httplib::Response& response,
                                      bool wrongBytes) {
    std::optional<std::string> content;
    // A missing root, a path that does not resolve, or something other than a regular file leaves
    // content unset, and all end in the same 404. The leading slash is cut off to get a path
    // relative to the root.
    if (!root.empty() && path.starts_with('/')) {
        if (auto file = engine::files::ResolveInside(root, path.substr(1))) {
            std::error_code error;
            if (std::filesystem::is_regular_file(*file, error)) {
                content = engine::files::TryReadFile(*file);
            }
        }
    }
    if (!content) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
    }
    if (wrongBytes) {
        // An empty file has no byte to change, so it gains one. Otherwise the first byte is
        // altered and the length stays right: 'a' (0x61) becomes ';' (0x3b), which a check of the
        // size alone would not notice.
        if (content->empty()) {
            content->push_back('x');
        } else {
            (*content)[0] = static_cast<char>((*content)[0] ^ 0x5a);
        }
    }
    // The status is left to the library: 206 with the asked-for part for a range request.
    response.set_content(*content, ContentTypeOf(path));
}

void TestHttpServer::State::Apply(const Rule& rule, const httplib::Request& request,
                                  httplib::Response& response) {
    // The library calls content providers after this function has returned, when the rule is gone.
    // They therefore capture shared pointers or plain values, not the rule itself.
    switch (rule.kind) {
        // A scripted 200 becomes 206 when the client asked for a range; another status, such as
        // 404, goes out as it was set.
        case RuleKind::Respond:
            // The library sends only the asked-for part of a range request.
            response.status = rule.status == 200 && !request.ranges.empty() ? 206 : rule.status;
            response.set_content(rule.body, rule.contentType);
            return;
        case RuleKind::Stall: {
            std::unique_lock lock(mutex);
            // Remembering the number on arrival lets one release free those already waiting and no
            // later ones: a handler that saw 3 leaves at 4, while one arriving afterwards sees 4
            // and waits for 5. Stopping the server frees both.
            const std::uint64_t generation = stallGeneration;
            changed.wait(lock, [&] { return stopping || stallGeneration != generation; });
            response.status = 503;
            response.set_content("Service Unavailable", "text/plain");
            return;
        }
        case RuleKind::Trickle: {
            auto body = std::make_shared<std::string>(rule.body);
            // An empty body means the file under the root is trickled instead. It is loaded into a
            // response of its own, which is passed on whole only when it is a 404.
            if (body->empty()) {
                httplib::Response file;
                ServeFile(request.path, file, false);
                if (file.status == 404) {
                    response = file;
                    return;
                }
                *body = file.body;
            }
            // A chunk of zero would write nothing and the offset would not advance.
            const std::size_t chunk = std::max<std::size_t>(rule.chunkSize, 1);
            const auto interval = rule.interval;
            // The library sends only the asked-for part of a range request.
            response.status = request.ranges.empty() ? 200 : 206;
            response.set_content_provider(
                body->size(), "application/octet-stream",
                [this, body, chunk, interval](std::size_t offset, std::size_t length,
                                              httplib::DataSink& sink) {
                    // The library calls again with a higher offset until the length is sent. Ten
                    // bytes in chunks of 4 go out as 4, 4 and 2 with two pauses, none before the
                    // first. A range starting past zero pauses before its first piece as well.
                    // Returning false breaks off the answer when the server stops.
                    if (offset > 0 && !Pause(interval)) return false;
                    return sink.write(body->data() + offset, std::min(chunk, length));
                });
            return;
        }
        case RuleKind::Endless: {
            auto piece = std::make_shared<std::string>();
            // Whole units are joined until the piece holds at least 64 KiB, so the pattern runs on
            // unbroken from one piece to the next: "abc" gives 65538 bytes, not 65536.
            const std::string unit = rule.body.empty() ? std::string("x") : rule.body;
            while (piece->size() < 64 * 1024)
                *piece += unit;
            response.status = 200;
            // Chunked encoding needs no length up front. The stream ends when a write fails, as
            // when the client has left, or when the server stops; without that second check the
            // destructor's join would wait for as long as the client kept reading.
            response.set_chunked_content_provider(
                "application/octet-stream", [this, piece](std::size_t, httplib::DataSink& sink) {
                    return !Stopping() && sink.write(piece->data(), piece->size());
                });
            return;
        }
        case RuleKind::SendDeclared: {
            auto body = std::make_shared<std::string>(rule.body);
            response.status = 200;
            // On a connection kept open, surplus bytes would be read as the start of the next
            // answer.
            if (rule.closeAfter) response.set_header("Connection", "close");
            response.set_content_provider(
                rule.declaredLength, "application/octet-stream",
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Declared 10 with a body of 4: the first call sends 4, the second finds
                    // nothing left and returns false, and the library drops the connection 6 bytes
                    // short. Declared 4 with a body of 10: the first call writes all 10, ignoring
                    // the length it was asked for, and the library counts the answer as done.
                    if (offset >= body->size()) return false;
                    sink.write(body->data() + offset, body->size() - offset);
                    return true;
                });
            return;
        }
        case RuleKind::ResetAfterHeaders: {
            const int localPort = request.local_port;
            const int remotePort = request.remote_port;
            response.status = 200;
            // The headers promise 1024 bytes and are sent before the provider is first called. It
            // writes none of them and returns false, which makes the library close the connection.
            response.set_content_provider(
                1024, "application/octet-stream",
                [localPort, remotePort](std::size_t, std::size_t, httplib::DataSink&) {
                    // With a zero linger time, the close that follows sends a reset.
                    if (const int fd = FindServerSocket(localPort, remotePort); fd >= 0) {
                        linger abort{1, 0};
                        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    }
                    return false;
                });
            return;
        }
        case RuleKind::Redirect:
            response.set_redirect(rule.location, rule.status);
            return;
        case RuleKind::WrongBytes:
            ServeFile(request.path, response, true);
            return;
    }
}

// ---- the server ---------------------------------------------------------------------------

TestHttpServer::TestHttpServer(std::filesystem::path root)
    : TestHttpServer(std::move(root), Options{}) {}

// On return the port is known and the socket listens, so Url() can be used at once. The checks in
// Start throw before its thread begins, so a failed construction leaves no thread to join.
TestHttpServer::TestHttpServer(std::filesystem::path root, Options options)
    : root_(std::move(root)), state_(std::make_shared<State>()) {
    state_->root = root_;
    Start(options);
}

void TestHttpServer::Start(const Options& options) {
    State& state = *state_;
    state.tls = options.tls;
    // Bound to the concrete type here, because state.server is a plain httplib::Server pointer and
    // does not know WidenBacklog.
    std::function<void()> widenBacklog;
    if (options.tls) {
        // Needed only while the server is built: its TLS context takes its own references to the
        // certificate and key, so both may be released at the end of this block.
        SelfSigned identity;
        auto server =
            std::make_unique<WideBacklog<httplib::SSLServer>>(identity.cert, identity.key);
        widenBacklog = [raw = server.get()] { raw->WidenBacklog(); };
        state.server = std::move(server);
    } else {
        auto server = std::make_unique<WideBacklog<httplib::Server>>();
        widenBacklog = [raw = server.get()] { raw->WidenBacklog(); };
        state.server = std::move(server);
    }
    httplib::Server& server = *state.server;
    if (!server.is_valid()) throw std::runtime_error("the test HTTP server cannot start");
    // A connection occupies one pool thread for as long as it is open, also while its request
    // stalls. With a single thread, one stalled request would block the rest.
    const auto threads = static_cast<std::size_t>(std::max(options.threads, 2));
    // The library takes ownership of the queue and deletes it when its loop ends.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Headers and body go out in separate writes: without this, every answer waits for the
    // client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // Generous limits, so that a connection a test means to reuse is not closed by the server
    // after a few requests or a short idle time.
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(30);
    const auto handler = [&state](const httplib::Request& request, httplib::Response& response) {
        state.Handle(request, response);
    };
    // One handler for all paths and methods, since Handle looks up the rule itself. The library
    // also sends HEAD requests to the Get handlers.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    server.Options(".*", handler);

    // The system picks a free port, so servers of tests running side by side do not collide.
    state.port = server.bind_to_any_port("127.0.0.1");
    if (state.port <= 0) throw std::runtime_error("the test HTTP server cannot bind to loopback");
    widenBacklog();
    // The socket listens from here on: connections wait in its backlog until the loop runs.
    state.thread = std::thread([&state, &server] {
        server.listen_after_bind();
        // Also set when the loop ends early by itself, so the destructor does not go on waiting
        // for a server that will not be running again.
        state.listenEnded = true;
    });
}

TestHttpServer::~TestHttpServer() {
    {
        // Set under the lock, so that a handler which has just tested the flag and is about to
        // sleep cannot miss the notification that follows.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    // The server's stop() does nothing until its loop runs, and a loop that starts after it
    // would run for ever: a test that ends at once must wait for the loop to be up first.
    while (!state_->server->is_running() && !state_->listenEnded.load())
        std::this_thread::yield();
    state_->server->stop();
    // The loop finishes its pool's handlers before it returns, so the stalled and pausing ones had
    // to be woken first. The server is destroyed only after its thread is done with it.
    state_->thread.join();
    state_->server.reset();
}

int TestHttpServer::port() const {
    return state_->port;
}

// The path is appended as it stands and so needs its leading slash. The address is the one the
// test certificate names.
std::string TestHttpServer::Url(std::string_view path) const {
    std::string url = state_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:";
    url += std::to_string(state_->port);
    url += path;
    return url;
}

// ---- rules --------------------------------------------------------------------------------

void TestHttpServer::Respond(std::string path, int status, std::string body, int times) {
    state_->SetRule(std::move(path), {.times = times, .status = status, .body = std::move(body)});
}

void TestHttpServer::Serve(std::string path, std::string body, std::string contentType, int times) {
    state_->SetRule(
        std::move(path),
        {.times = times, .body = std::move(body), .contentType = std::move(contentType)});
}

void TestHttpServer::Stall(std::string path, int times) {
    state_->SetRule(std::move(path), {.kind = RuleKind::Stall, .times = times});
}

// Leaves the Stall rule in place: the waiting requests are answered with 503, while new ones stall
// again as long as the rule has uses left.
void TestHttpServer::ReleaseStalls() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->stallGeneration;
    }
    state_->changed.notify_all();
}

void TestHttpServer::Endless(std::string path, std::string body, int times) {
    state_->SetRule(std::move(path),
                    {.kind = RuleKind::Endless, .times = times, .body = std::move(body)});
}

// With an empty body, the file at that path is sent in pieces instead.
void TestHttpServer::Trickle(std::string path, std::size_t chunkSize,
                             std::chrono::milliseconds interval, std::string body, int times) {
    state_->SetRule(std::move(path), {.kind = RuleKind::Trickle,
                                      .times = times,
                                      .body = std::move(body),
                                      .chunkSize = chunkSize,
                                      .interval = interval});
}

void TestHttpServer::Truncate(std::string path, std::string body, std::size_t sentBytes,
                              int times) {
    // The full length is noted before the cut: "abcdef" with sentBytes = 2 declares 6 and sends
    // "ab". A sentBytes beyond the body is capped, and the answer is then complete.
    const std::size_t declaredLength = body.size();
    body.resize(std::min(sentBytes, declaredLength));
    state_->SetRule(std::move(path), {.kind = RuleKind::SendDeclared,
                                      .times = times,
                                      .body = std::move(body),
                                      .declaredLength = declaredLength});
}

// Unlike Truncate, this keeps the body whole and may declare less than it sends, hence the closing
// of the connection.
void TestHttpServer::WrongContentLength(std::string path, std::string body,
                                        std::size_t declaredLength, int times) {
    state_->SetRule(std::move(path), {.kind = RuleKind::SendDeclared,
                                      .times = times,
                                      .body = std::move(body),
                                      .declaredLength = declaredLength,
                                      .closeAfter = true});
}

void TestHttpServer::ResetAfterHeaders(std::string path, int times) {
    state_->SetRule(std::move(path), {.kind = RuleKind::ResetAfterHeaders, .times = times});
}

void TestHttpServer::Redirect(std::string path, std::string location, int status, int times) {
    state_->SetRule(std::move(path), {.kind = RuleKind::Redirect,
                                      .times = times,
                                      .status = status,
                                      .location = std::move(location)});
}

void TestHttpServer::ServeWrongBytes(std::string path, int times) {
    state_->SetRule(std::move(path), {.kind = RuleKind::WrongBytes, .times = times});
}

// The path goes back to being served from the root. A request that has already taken its copy of
// the rule carries on with it.
void TestHttpServer::ClearRule(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->rules.erase(path);
}

void TestHttpServer::ClearRules() {
    std::lock_guard lock(state_->mutex);
    state_->rules.clear();
}

// ---- records ------------------------------------------------------------------------------

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
    // Returns a copy, because handlers may append to the list as soon as the lock is released.
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<TestHttpServer::Request> TestHttpServer::RequestsFor(std::string_view path) const {
    std::vector<Request> found;
    std::lock_guard lock(state_->mutex);
    for (const Request& request : state_->requests) {
        // The path is compared without its query, so "/a" also finds a request for "/a?x=1".
        if (request.path == path) found.push_back(request);
    }
    return found;
}

std::size_t TestHttpServer::CountOf(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<std::size_t>(
        std::count_if(state_->requests.begin(), state_->requests.end(),
                      [&](const Request& request) { return request.path == path; }));
}

std::size_t TestHttpServer::RequestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    // Counts requests for any path since the last ClearRequests, and returns at once if there are
    // enough already. False means that the timeout passed first.
    return state_->changed.wait_for(lock, timeout,
                                    [&] { return state_->requests.size() >= count; });
}

void TestHttpServer::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

}  // namespace testing_support
