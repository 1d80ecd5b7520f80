#pragma once

// A WebSocket client (RFC 6455) for ws:// and wss:// URLs, on Boost.Beast. The connection's I/O
// runs on a worker thread of its own; what happens there (open, message, close, error) is
// queued and handed to the subscribed handlers by DispatchEvents, which the owner calls from
// its frame tick on the main thread, so every handler runs on the main thread, in the order
// the events happened.
//
// wss:// verifies the server's certificate chain against the system's trusted certificates
// (and any added with AddTrustedCertificate) and its name against the URL's host.
//
// Bounds against a hostile server: a message above `maxMessageBytes` fails the connection
// (close 1009 to the server, then an error and a close event); while the undelivered messages
// exceed `maxQueuedMessages` or `maxQueuedBytes`, the worker stops reading, so the server is
// held back by the connection's flow control; more than `maxQueuedSendBytes` waiting to be sent
// fails the connection.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Networks {

// The connection state as scripts see it.
enum class WebSocketState : int { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

enum class WebSocketMessageKind { Binary, Text };

struct WebSocketLimits {
    std::size_t maxMessageBytes = 1024 * 1024;
    std::size_t maxQueuedMessages = 8192;
    std::size_t maxQueuedBytes = 8 * 1024 * 1024;
    std::size_t maxQueuedSendBytes = 16 * 1024 * 1024;
};

// The close status a close event carries when the connection ended without a close handshake.
inline constexpr std::uint16_t kWebSocketAbnormalClose = 1006;

class WebSocketClient {
public:
    using OpenHandler = std::function<void()>;
    using MessageHandler =
        std::function<void(WebSocketMessageKind kind, std::span<const std::uint8_t> bytes)>;
    using CloseHandler = std::function<void(std::uint16_t code, const std::string& reason)>;
    using ErrorHandler = std::function<void(const std::string& message)>;

    // The subscriptions; an empty handler is unsubscribed. Main thread; each event looks its
    // handler up when it is dispatched.
    OpenHandler OnOpen;
    MessageHandler OnMessage;
    CloseHandler OnClose;
    ErrorHandler OnError;

    explicit WebSocketClient(std::string url, WebSocketLimits limits = {});
    // Ends the connection at once, without a close handshake and without events.
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts connecting (the first call only). A URL that is not ws:// or wss:// with a host
    // fails with an error event, then a close event (1006).
    void Connect();
    // Starts the closing handshake; messages handed to Send before it are sent first. While
    // still connecting, the attempt is abandoned. The close event follows with the status the
    // server answered (1006 when there was no handshake). Nothing happens once closed.
    void Close();
    // Sends `bytes` as one binary message. While connecting the message waits for the open
    // connection; in the states Closing and Closed it is dropped.
    void Send(std::span<const std::uint8_t> bytes);
    WebSocketState State() const;

    // Hands every queued event to its handler, in order. Main thread. A handler may destroy
    // other clients, unsubscribe this one's handlers or close it; it must not destroy it.
    void DispatchEvents();
    // True when the connection has ended and every event has been dispatched.
    bool Finished() const;

    // Adds a PEM certificate (one or more) to those wss:// connections trust, for every client
    // created afterwards. For private deployments and tests.
    static void AddTrustedCertificate(const std::string& pem);

    struct Event {
        enum class Kind { Open, Message, Close, Error } kind;
        WebSocketMessageKind messageKind = WebSocketMessageKind::Binary;
        std::uint16_t code = 0;
        std::string text;  // the close reason or the error message
        std::vector<std::uint8_t> bytes;
    };
    struct Shared;

private:
    std::string url_;
    WebSocketLimits limits_;
    std::unique_ptr<Shared> shared_;
    std::thread worker_;
    bool started_ = false;
    std::deque<Event> dispatching_;
};

}  // namespace Networks
