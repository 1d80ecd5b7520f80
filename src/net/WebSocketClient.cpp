/*
 * Runs one WebSocket connection, plain or TLS, on a worker thread and hands what happens to the
 * owner as queued events. Connect parses the URL, builds the session and starts the worker; Send
 * and Close post their work to the io_context, so the session's own fields need no lock. The
 * session resolves, connects and shakes hands, then reads in a loop and writes one message at a
 * time. Events wait in Shared until DispatchEvents runs the callbacks on its caller's thread. A
 * client connects once: a second Connect does nothing.
 */
#include "net/WebSocketClient.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>
#include <chrono>
#include <utility>

namespace Networks {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Event = WebSocketClient::Event;

namespace {

// How long a worker waits before it looks again for room in a full event queue.
constexpr auto kRoomWait = std::chrono::milliseconds(1);
// One deadline for the TCP connect and, with TLS, the TLS handshake after it, since it is not
// cleared until Handshake. Resolving the name comes before it and is not covered.
constexpr auto kConnectTimeout = std::chrono::seconds(30);

// A static inside a function is built on first use, so certificates can be added even while other
// files' statics are still being set up.
std::mutex& TrustMutex() {
    static std::mutex mutex;
    return mutex;
}
// Shared by all clients and guarded by TrustMutex. The list is read when a TLS connection starts,
// so a certificate added later counts for later connections only.
std::vector<std::string>& TrustedPems() {
    static std::vector<std::string> pems;
    return pems;
}

struct Url {
    bool tls = false;
    std::string host;  // without brackets
    std::string port;
    std::string hostHeader;
    std::string target;
};

// On false, `error` is set and `url` may be half filled, so the caller must not use it.
bool ParseUrl(const std::string& text, Url& url, std::string& error) {
    const auto scheme = text.find("://");
    std::string name = scheme == std::string::npos ? std::string() : text.substr(0, scheme);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name != "ws" && name != "wss") {
        error = "not a ws:// or wss:// url: " + text;
        return false;
    }
    url.tls = name == "wss";
    // scheme can't be npos here: without "://" the name stayed empty and was refused above.
    const std::size_t begin = scheme + 3;
    const std::size_t end = text.find_first_of("/?#", begin);
    const std::string authority = text.substr(begin, end == std::string::npos ? end : end - begin);
    url.target = end == std::string::npos ? "/" : text.substr(end);
    if (const auto hash = url.target.find('#'); hash != std::string::npos) url.target.resize(hash);
    if (url.target.empty() || url.target[0] != '/') url.target.insert(0, "/");
    if (authority.find('@') != std::string::npos) {
        error = "a websocket url with user information is refused: " + text;
        return false;
    }
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) {
            error = "bad host in websocket url: " + text;
            return false;
        }
        url.host = authority.substr(1, close - 1);
        // After the closing bracket there may be nothing or a colon with a port; "[::1]8080" is
        // refused.
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                error = "bad host in websocket url: " + text;
                return false;
            }
            portText = authority.substr(close + 2);
        }
    } else {
        // Splits at the first colon, so an IPv6 address needs brackets: "fe80::1" would leave ":1"
        // as the port, which fails the digit test below.
        const auto colon = authority.find(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (url.host.empty()) {
        error = "no host in websocket url: " + text;
        return false;
    }
    if (portText.empty()) portText = url.tls ? "443" : "80";
    // The order protects stoi, which throws on text without digits or on numbers too large: by
    // then there are one to five digits, at most 99999. 0 and 70000 are refused by the range
    // tests.
    if (portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(),
                     [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(portText) < 1 || std::stoi(portText) > 65535) {
        error = "bad port in websocket url: " + text;
        return false;
    }
    url.port = portText;
    url.hostHeader = authority;
    return true;
}

}  // namespace

// What the main thread and the worker share, and the session that lives on the worker.
struct WebSocketClient::Shared {
    struct Session;

    explicit Shared(const WebSocketLimits& limits_) : limits(limits_) {}

    // Tested before a read, not against the message about to arrive, so the queued bytes can pass
    // the limit by one message. Open, error and close events do not count.
    bool QueueFull() const {
        return queuedMessages >= limits.maxQueuedMessages || queuedBytes >= limits.maxQueuedBytes;
    }
    // The counters change under the same lock that DispatchEvents holds when it sets them to zero,
    // so they stay in step with the queue. The size is taken before the event is moved away.
    void Push(Event event) {
        std::lock_guard lock(mutex);
        if (event.kind == Event::Kind::Message) {
            ++queuedMessages;
            queuedBytes += event.bytes.size();
        }
        events.push_back(std::move(event));
        queuedEvents = events.size();
    }

    WebSocketLimits limits;
    asio::io_context io{1};
    // Declared after io, so it is destroyed before it; the session's socket, resolver and timer
    // all refer to io.
    std::unique_ptr<Session> session;  // worker only, once started
    std::atomic<WebSocketState> state{WebSocketState::Closed};
    // Set when no further event can come, after the worker's loop has ended or when Connect failed
    // before starting it.
    std::atomic<bool> ended{false};

    std::mutex mutex;  // guards events
    std::deque<Event> events;
    // Mirrors events.size() so that DispatchEvents and Finished can test for an empty queue
    // without the lock.
    std::atomic<std::size_t> queuedEvents{0};
    std::atomic<std::size_t> queuedMessages{0};
    std::atomic<std::size_t> queuedBytes{0};
};

// The connection: every member runs on the worker thread.
struct WebSocketClient::Shared::Session {
    using Plain = websocket::stream<beast::tcp_stream>;
    using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    Session(Shared& shared_, Url url_) : shared(shared_), url(std::move(url_)) {}
    virtual ~Session() = default;

    virtual void Start() = 0;
    virtual void Send(std::vector<std::uint8_t> bytes) = 0;
    virtual void Close() = 0;

    // Ends the connection with an error event (unless closing was asked for) and a close event.
    void Fail(const std::string& message) {
        // The first outcome wins. Shutdown makes pending operations finish with errors, and their
        // handlers must not report a second ending.
        if (reported) return;
        if (!closeRequested) shared.Push(Event{Event::Kind::Error, {}, 0, message, {}});
        Report(kWebSocketAbnormalClose, "");
    }
    void Report(std::uint16_t code, std::string reason) {
        if (reported) return;
        reported = true;
        // Set before the event is queued, so State() already says Closed when OnClose runs.
        shared.state = WebSocketState::Closed;
        shared.Push(Event{Event::Kind::Close, {}, code, std::move(reason), {}});
        Shutdown();
    }
    virtual void Shutdown() = 0;

    Shared& shared;
    Url url;
    bool reported = false;
    bool closeRequested = false;
};

namespace {

// One implementation for both stream types. Each step starts the next from its completion handler:
// resolve, connect, TLS if needed, handshake, then the read loop. Handlers capture a bare `this`,
// which holds because the client joins the worker before it destroys the session.
template <class Stream>
class BeastSession final : public WebSocketClient::Shared::Session {
public:
    BeastSession(WebSocketClient::Shared& shared_, Url url_, std::unique_ptr<Stream> ws_,
                 std::unique_ptr<ssl::context> tls_ = nullptr)
        : Session(shared_, std::move(url_)),
          tls(std::move(tls_)),
          ws(std::move(ws_)),
          resolver(shared_.io),
          roomTimer(shared_.io) {}

    void Start() override {
        resolver.async_resolve(url.host, url.port,
                               [this](beast::error_code ec, tcp::resolver::results_type results) {
                                   if (ec) return Fail("resolve " + url.host + ": " + ec.message());
                                   Connect(results);
                               });
    }

    void Send(std::vector<std::uint8_t> bytes) override {
        if (reported || closeRequested) return;
        // Counts the message being written too, since bytes are subtracted when a write completes.
        // With a limit of 100 and 80 waiting, 30 more make 110 and end the connection; no message
        // is silently skipped.
        queuedSendBytes += bytes.size();
        if (queuedSendBytes > shared.limits.maxQueuedSendBytes) {
            return Fail("websocket send queue overflow: " + std::to_string(queuedSendBytes) +
                        " bytes waiting");
        }
        sends.push_back(std::move(bytes));
        // Before the handshake is done messages just wait, and Handshake starts the first write.
        // While a write runs, its handler picks up the next message, because Beast allows one
        // write at a time.
        if (open && !writing) Write();
    }

    void Close() override {
        if (reported || closeRequested) return;
        closeRequested = true;
        shared.state = WebSocketState::Closing;
        // Without a finished handshake there is no peer to exchange close frames with, so the end
        // is reported at once.
        if (!open) return Report(kWebSocketAbnormalClose, "");
        // During a write nothing is started here: Write first empties the queue and then starts
        // the close, so messages sent before Close still go out.
        if (!writing) StartClose();
    }

    void Shutdown() override {
        beast::error_code ignored;
        resolver.cancel();
        roomTimer.cancel();
        // Closing the socket makes outstanding reads and writes complete with an error. The result
        // is ignored, as the socket may not be open any more.
        beast::get_lowest_layer(*ws).socket().close(ignored);
    }

private:
    void Connect(const tcp::resolver::results_type& results) {
        beast::get_lowest_layer(*ws).expires_after(kConnectTimeout);
        beast::get_lowest_layer(*ws).async_connect(
            results, [this](beast::error_code ec, const tcp::endpoint&) {
                if (reported) return;
                if (ec) return Fail("connect " + url.hostHeader + ": " + ec.message());
                // Decided at compile time, because the plain stream has no TLS layer and the other
                // branch would not compile for it.
                if constexpr (std::is_same_v<Stream, Plain>) {
                    Handshake();
                } else {
                    auto& stream = ws->next_layer();
                    // Sends the host name in the TLS greeting, so that a server with several names
                    // can choose the matching certificate. It has to be set before the handshake
                    // starts.
                    if (!SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) {
                        return Fail("tls: cannot set the server name");
                    }
                    // The handshake fails unless the certificate chain leads to a trusted
                    // authority and, through the callback, the certificate matches url.host.
                    stream.set_verify_mode(ssl::verify_peer);
                    stream.set_verify_callback(ssl::host_name_verification(url.host));
                    stream.async_handshake(ssl::stream_base::client, [this](beast::error_code e) {
                        if (reported) return;
                        if (e) return Fail("tls handshake: " + e.message());
                        Handshake();
                    });
                }
            });
    }

    void Handshake() {
        // Ends the connect deadline, which would otherwise cut off the running connection. The
        // WebSocket stream has timeouts of its own, set next.
        beast::get_lowest_layer(*ws).expires_never();
        ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A longer incoming message makes the read fail, and that ends the connection.
        ws->read_message_max(shared.limits.maxMessageBytes);
        ws->auto_fragment(false);
        ws->async_handshake(url.hostHeader, url.target, [this](beast::error_code ec) {
            if (reported) return;
            if (ec) return Fail("websocket handshake: " + ec.message());
            open = true;
            auto connecting = WebSocketState::Connecting;
            // Close may already have set Closing from the other thread, and a plain store would
            // overwrite it with Open. The exchange succeeds only from Connecting.
            shared.state.compare_exchange_strong(connecting, WebSocketState::Open);
            shared.Push(Event{Event::Kind::Open, {}, 0, {}, {}});
            Read();
            if (!sends.empty()) {
                Write();
            } else if (closeRequested) {
                StartClose();
            }
        });
    }

    void Read() {
        if (reported) return;
        // Stops reading while the owner is behind, so unread data backs up in TCP and slows the
        // sender. The timer looks again until DispatchEvents has cleared the counters; a cancelled
        // timer brings an error and ends the loop.
        if (shared.QueueFull()) {
            roomTimer.expires_after(kRoomWait);
            roomTimer.async_wait([this](beast::error_code ec) {
                if (!ec) Read();
            });
            return;
        }
        ws->async_read(buffer, [this](beast::error_code ec, std::size_t) {
            if (reported) return;
            // The peer finished the closing handshake, so its code and reason are passed on rather
            // than an error. After StartClose this read and the close can both complete, and
            // `reported` lets the first one speak.
            if (ec == websocket::error::closed) {
                const auto& reason = ws->reason();
                return Report(static_cast<std::uint16_t>(reason.code),
                              std::string(reason.reason.data(), reason.reason.size()));
            }
            if (ec) return Fail("websocket read: " + ec.message());
            // A flat_buffer keeps its bytes in one block, so a single pointer and size cover the
            // whole message.
            const auto data = buffer.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            shared.Push(
                Event{Event::Kind::Message,
                      ws->got_text() ? WebSocketMessageKind::Text : WebSocketMessageKind::Binary,
                      0,
                      {},
                      std::vector<std::uint8_t>(begin, begin + data.size())});
            // Without this the next message would be appended to the one just delivered.
            buffer.consume(buffer.size());
            Read();
        });
    }

    void Write() {
        writing = true;
        ws->binary(true);
        // The buffer only points at the bytes, so the message must stay at the front until the
        // write completes. Messages added meanwhile don't move it, because push_back on a deque
        // leaves existing elements in place.
        ws->async_write(asio::buffer(sends.front()), [this](beast::error_code ec, std::size_t) {
            if (reported) return;
            if (ec) return Fail("websocket write: " + ec.message());
            queuedSendBytes -= sends.front().size();
            sends.pop_front();
            if (!sends.empty()) return Write();
            writing = false;
            if (closeRequested) StartClose();
        });
    }

    void StartClose() {
        // Sends a close frame and waits for the peer's answer, whose code and reason are then
        // reported. Callers make sure that no write is running.
        ws->async_close(websocket::close_code::normal, [this](beast::error_code ec) {
            if (reported) return;
            if (ec) return Fail("websocket close: " + ec.message());
            const auto& reason = ws->reason();
            Report(static_cast<std::uint16_t>(reason.code),
                   std::string(reason.reason.data(), reason.reason.size()));
        });
    }

    std::unique_ptr<ssl::context> tls;  // outlives the stream that uses it
    std::unique_ptr<Stream> ws;
    tcp::resolver resolver;
    asio::steady_timer roomTimer;
    beast::flat_buffer buffer;
    std::deque<std::vector<std::uint8_t>> sends;
    std::size_t queuedSendBytes = 0;
    bool open = false;
    bool writing = false;
};

std::unique_ptr<ssl::context> MakeTlsContext() {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                         ssl::context::no_sslv3);
    // The system's certificate locations are used together with the added ones. The calls here
    // throw on failure, for example on text that is no certificate, and Connect turns that into an
    // error and a close event.
    context->set_default_verify_paths();
    std::lock_guard lock(TrustMutex());
    for (const auto& pem : TrustedPems()) {
        context->add_certificate_authority(asio::buffer(pem));
    }
    return context;
}

}  // namespace

WebSocketClient::WebSocketClient(std::string url, WebSocketLimits limits)
    : url_(std::move(url)), limits_(limits), shared_(std::make_unique<Shared>(limits_)) {}

WebSocketClient::~WebSocketClient() {
    // The order matters: stop makes run() return without waiting for pending operations, join
    // waits for a handler still running, and only then may the session they use go. No closing
    // handshake takes place and undelivered events are lost.
    shared_->io.stop();
    if (worker_.joinable()) worker_.join();
    shared_->session.reset();
}

void WebSocketClient::AddTrustedCertificate(const std::string& pem) {
    std::lock_guard lock(TrustMutex());
    TrustedPems().push_back(pem);
}

void WebSocketClient::Connect() {
    if (started_) return;
    started_ = true;
    Url url;
    std::string error;
    if (!ParseUrl(url_, url, error)) {
        // Failures travel as events like the rest, so no callback runs inside Connect. Setting
        // `ended` lets Finished turn true once they have been dispatched.
        shared_->Push(Event{Event::Kind::Error, {}, 0, error, {}});
        shared_->Push(Event{Event::Kind::Close, {}, kWebSocketAbnormalClose, {}, {}});
        shared_->ended = true;
        return;
    }
    shared_->state = WebSocketState::Connecting;
    try {
        if (url.tls) {
            auto tls = MakeTlsContext();
            auto ws = std::make_unique<Shared::Session::Secure>(shared_->io, *tls);
            // The stream refers to the context object itself. Moving the unique_ptr into the
            // session leaves that object where it is, so the reference stays good.
            shared_->session = std::make_unique<BeastSession<Shared::Session::Secure>>(
                *shared_, std::move(url), std::move(ws), std::move(tls));
        } else {
            auto ws = std::make_unique<Shared::Session::Plain>(shared_->io);
            shared_->session = std::make_unique<BeastSession<Shared::Session::Plain>>(
                *shared_, std::move(url), std::move(ws));
        }
    } catch (const std::exception& e) {
        shared_->state = WebSocketState::Closed;
        shared_->Push(Event{Event::Kind::Error, {}, 0, std::string("websocket: ") + e.what(), {}});
        shared_->Push(Event{Event::Kind::Close, {}, kWebSocketAbnormalClose, {}, {}});
        shared_->ended = true;
        return;
    }
    Shared* shared = shared_.get();
    // Posted before the thread starts: run() returns at once when it finds no work.
    asio::post(shared->io, [shared] { shared->session->Start(); });
    worker_ = std::thread([shared] {
        try {
            shared->io.run();
        } catch (const std::exception& e) {
            // An exception from a handler leaves run() and is reported as a failed connection; the
            // loop is not entered again.
            if (shared->session) shared->session->Fail(std::string("websocket: ") + e.what());
        }
        shared->state = WebSocketState::Closed;
        // Set last, after every event has been queued, so a reader that sees it also sees those
        // events in queuedEvents.
        shared->ended = true;
    });
}

void WebSocketClient::Close() {
    if (!started_ || !shared_->session) return;
    const auto state = shared_->state.load();
    if (state == WebSocketState::Closed || state == WebSocketState::Closing) return;
    // Set here and not just on the worker, so that a Send right after Close is dropped. A Send
    // made before Close was posted first and is handled first.
    shared_->state = WebSocketState::Closing;
    Shared* shared = shared_.get();
    asio::post(shared->io, [shared] { shared->session->Close(); });
}

void WebSocketClient::Send(std::span<const std::uint8_t> bytes) {
    const auto state = shared_->state.load();
    if (!shared_->session || (state != WebSocketState::Open && state != WebSocketState::Connecting))
        return;
    Shared* shared = shared_.get();
    // The bytes are copied, since the caller's span need not outlive this call. In other states
    // than Open and Connecting the message was dropped above without an event.
    asio::post(shared->io,
               [shared, message = std::vector<std::uint8_t>(bytes.begin(), bytes.end())]() mutable {
                   shared->session->Send(std::move(message));
               });
}

WebSocketState WebSocketClient::State() const {
    return shared_->state.load();
}

bool WebSocketClient::Finished() const {
    // `ended` is read before the queue: in the other order an event queued between the two reads
    // could be missed.
    return (shared_->ended || !started_) && shared_->queuedEvents == 0 && dispatching_.empty();
}

void WebSocketClient::DispatchEvents() {
    if (shared_->queuedEvents == 0) return;
    {
        std::lock_guard lock(shared_->mutex);
        // Appended and not swapped in, because events may be left from a callback that threw, or
        // from an outer call when a callback dispatches again. Moving them out keeps the lock free
        // while callbacks run.
        for (auto& event : shared_->events)
            dispatching_.push_back(std::move(event));
        shared_->events.clear();
        shared_->queuedEvents = 0;
        // Clearing these counters is what lets a paused Read go on.
        shared_->queuedMessages = 0;
        shared_->queuedBytes = 0;
    }
    while (!dispatching_.empty()) {
        Event event = std::move(dispatching_.front());
        // Removed before its callback runs, so an exception or a nested DispatchEvents can't
        // deliver it twice. A callback must not destroy the client, as the loop goes on to use
        // dispatching_. An event whose callback is not set is dropped.
        dispatching_.pop_front();
        switch (event.kind) {
            case Event::Kind::Open:
                if (OnOpen) OnOpen();
                break;
            case Event::Kind::Message:
                if (OnMessage) OnMessage(event.messageKind, event.bytes);
                break;
            case Event::Kind::Close:
                if (OnClose) OnClose(event.code, event.text);
                break;
            case Event::Kind::Error:
                if (OnError) OnError(event.text);
                break;
        }
    }
}

}  // namespace Networks
