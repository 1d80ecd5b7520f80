/*
 * Runs the server side of WebSocket connections so that a test can play the other end. The Server
 * constructor binds a free port and starts a thread, which accepts a connection, does the TLS and
 * upgrade handshakes and puts a Peer into a queue. Accept moves the Peer out to the test in
 * handshake order; from then on the thread no longer touches that connection, and the test drives
 * it without a lock. Handshakes run one after another, so a stalled client holds up those behind
 * it. The mutex covers the queue and the last request path, and the destructor stops and joins the
 * thread.
 */
#pragma once

// A real WebSocket server on the loopback interface for the client's tests, on Boost.Beast:
// ws://, or wss:// with a throwaway self-signed certificate for "localhost" made here. The
// server thread accepts connections; the test takes them with Accept and speaks on them
// directly (blocking calls, each bounded by a receive timeout).

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace ws_testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// A self-signed certificate for "localhost" and 127.0.0.1, and its key, as PEM.
struct Certificate {
    std::string certificate;
    std::string key;

    // Subject and issuer are the same name and the certificate is signed with its own key. Key,
    // names, dates and extensions have to be set before signing, because the signature covers
    // them.
    static Certificate Make() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* x = X509_new();
        // The version field counts from zero, so 2 means X.509 v3, the version that allows
        // extensions.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        // Valid from one hour ago until 24 hours from now, so a slightly slow clock does not see
        // it as not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
        X509_set_pubkey(x, key);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // Clients match the host they connect to against the alternative names, so both the name
        // and the loopback address are listed. CA:TRUE lets a client that trusts this certificate
        // accept it as its own issuer.
        for (const auto& [nid, value] :
             {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(x, key, EVP_sha256());
        Certificate made;
        made.certificate = Pem([&](BIO* bio) { PEM_write_bio_X509(bio, x); });
        made.key = Pem([&](BIO* bio) {
            PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        });
        // The certificate holds its own reference to the key, so both are freed here. The PEM
        // texts are copies and stay valid.
        X509_free(x);
        EVP_PKEY_free(key);
        return made;
    }

private:
    template <class Write>
    static std::string Pem(Write write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        // The pointer leads into the BIO's own memory, which is not zero-terminated. The text is
        // therefore copied by size, and before BIO_free.
        const long size = BIO_get_mem_data(bio, &data);
        std::string text(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return text;
    }
};

// The server's end of one connection.
class Peer {
public:
    using Plain = websocket::stream<tcp::socket>;
    using Secure = websocket::stream<ssl::stream<tcp::socket>>;

    explicit Peer(std::unique_ptr<Plain> ws) : ws_(std::move(ws)) {}
    explicit Peer(std::unique_ptr<Secure> ws) : ws_(std::move(ws)) {}

    // True means the message was written without an error, not that the client has read it.
    bool SendBinary(const std::vector<std::uint8_t>& bytes) {
        return Visit([&](auto& ws) {
            ws.binary(true);
            ws.write(asio::buffer(bytes));
        });
    }
    bool SendText(const std::string& text) {
        return Visit([&](auto& ws) {
            ws.text(true);
            ws.write(asio::buffer(text));
        });
    }
    // The next message the client sent, or none (closed, or nothing within the timeout).
    std::optional<std::vector<std::uint8_t>> Read() {
        beast::flat_buffer buffer;
        // One read gathers a whole message, even if it came in several frames. A close, an error
        // and a timeout all make it throw, and Visit turns that into false.
        if (!Visit([&](auto& ws) { ws.read(buffer); })) return std::nullopt;
        const auto* begin = static_cast<const std::uint8_t*>(buffer.cdata().data());
        return std::vector<std::uint8_t>(begin, begin + buffer.size());
    }
    // Reads until the client's close frame arrives; its status, or none.
    std::optional<std::uint16_t> ReadClose() {
        beast::flat_buffer buffer;
        for (;;) {
            beast::error_code ec;
            // Uses the error-code form of read instead of Visit, because a close has to be told
            // apart from other failures.
            std::visit([&](auto& ws) { ws->read(buffer, ec); }, ws_);
            if (ec == websocket::error::closed) {
                return std::visit(
                    [](auto& ws) { return static_cast<std::uint16_t>(ws->reason().code); }, ws_);
            }
            if (ec) return std::nullopt;
            // Messages ahead of the close frame are dropped, and emptying the buffer keeps them
            // from piling up.
            buffer.consume(buffer.size());
        }
    }
    bool Close(std::uint16_t code, const std::string& reason) {
        return Visit([&](auto& ws) {
            // The call sends the close frame and then reads until the client's close frame
            // arrives, discarding messages that come in between.
            ws.close(websocket::close_reason(static_cast<websocket::close_code>(code), reason));
        });
    }
    // Bytes written straight to the connection, under the WebSocket layer.
    bool SendRaw(const std::vector<std::uint8_t>& bytes) {
        // No frame header is added, so the bytes must bring their own. On a wss connection the
        // next layer is the TLS stream, so they are still encrypted.
        return Visit([&](auto& ws) { asio::write(ws.next_layer(), asio::buffer(bytes)); });
    }
    // Ends the TCP connection without a close handshake.
    void Drop() {
        std::visit(
            [](auto& ws) {
                beast::error_code ignored;
                // Closes the socket under all layers, so the client sees the connection end with
                // neither a WebSocket close frame nor a TLS shutdown. An already closed socket is
                // no problem, as the error is ignored.
                beast::get_lowest_layer(*ws).close(ignored);
            },
            ws_);
    }

private:
    // Calls f with whichever stream the variant holds, so f has to compile for both types. A
    // standard exception becomes false, which lets tests assert on the result.
    template <class F>
    bool Visit(F f) {
        try {
            std::visit([&](auto& ws) { f(*ws); }, ws_);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::variant<std::unique_ptr<Plain>, std::unique_ptr<Secure>> ws_;
};

class Server {
public:
    explicit Server(bool tls = false)
        : tls_(tls), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        // Port 0 in the initializer lets the system choose a free port. The certificate has to be
        // loaded before the thread starts, because the thread uses the context for its first
        // handshake.
        if (tls_) {
            certificate_ = Certificate::Make();
            context_.use_certificate_chain(asio::buffer(certificate_.certificate));
            context_.use_private_key(asio::buffer(certificate_.key), ssl::context::pem);
        }
        // Started in the body, when all members exist. In the initializer list it would run before
        // the mutex, the condition variable and the queue, which are declared after it.
        thread_ = std::thread([this] { AcceptLoop(); });
    }
    ~Server() {
        // The flag is set before the wake-up connection, so the loop sees it when accept returns
        // and drops that connection. The join then keeps the members alive until the thread is
        // done with them.
        stopping_ = true;
        beast::error_code ignored;
        // Wakes the blocked accept.
        tcp::socket poke(io_);
        poke.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }

    int port() const { return acceptor_.local_endpoint().port(); }
    // The wss form uses the name in the certificate; the plain form uses the address and needs no
    // name lookup.
    std::string url(const std::string& path = "/game") const {
        return (tls_ ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(port()) + path;
    }
    const Certificate& certificate() const { return certificate_; }

    // The next connection whose handshake completed, or null within `bound`.
    std::unique_ptr<Peer> Accept(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        // The predicate is tested first, so a connection that is already queued is returned
        // without waiting, and a spurious wake-up does not end the wait.
        if (!ready_.wait_for(lock, bound, [&] { return !peers_.empty(); })) return nullptr;
        auto peer = std::move(peers_.front());
        peers_.pop_front();
        return peer;
    }
    // The path of the last handshake.
    std::string lastTarget() {
        std::lock_guard lock(mutex_);
        return lastTarget_;
    }

private:
    void AcceptLoop() {
        while (!stopping_) {
            tcp::socket socket(io_);
            beast::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) continue;
            timeval timeout{10, 0};
            setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            try {
                beast::http::request<beast::http::empty_body> request;
                beast::flat_buffer buffer;
                std::unique_ptr<Peer> peer;
                if (tls_) {
                    auto ws = std::make_unique<Peer::Secure>(std::move(socket), context_);
                    ws->next_layer().handshake(ssl::stream_base::server);
                    // The upgrade request is read here and passed to accept, instead of letting
                    // accept read it, so that its path is at hand for lastTarget_. The TLS
                    // handshake has to come first because the request travels encrypted.
                    beast::http::read(ws->next_layer(), buffer, request);
                    ws->accept(request);
                    peer = std::make_unique<Peer>(std::move(ws));
                } else {
                    auto ws = std::make_unique<Peer::Plain>(std::move(socket));
                    beast::http::read(ws->next_layer(), buffer, request);
                    ws->accept(request);
                    peer = std::make_unique<Peer>(std::move(ws));
                }
                // Locked after the handshake, so a slow client does not block Accept or
                // lastTarget. The path is stored under the same lock as the push, so once Accept
                // returns a Peer, lastTarget gives its path or that of a later handshake.
                std::lock_guard lock(mutex_);
                lastTarget_ = std::string(request.target());
                peers_.push_back(std::move(peer));
                ready_.notify_all();
            } catch (const std::exception&) {
                // a client that gave up during the handshake
            }
        }
    }

    bool tls_;
    // The sockets belong to this context, so it is declared before the acceptor and the queue and
    // is destroyed after them. A Peer taken out with Accept has to be destroyed before its Server
    // for the same reason.
    asio::io_context io_;
    ssl::context context_{ssl::context::tls_server};
    Certificate certificate_;
    tcp::acceptor acceptor_;
    // Written by the destructor's thread and read by the accept thread without the mutex, hence
    // atomic.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<Peer>> peers_;
    std::string lastTarget_;
};

}  // namespace ws_testing
