#pragma once

// What the networking tests talk to: a listening socket on the loopback interface, the
// connections it accepts (driven by the test, byte for byte), frame builders, and a pump that
// runs a client's per-frame step until a condition holds. Every wait is bounded by a generous
// real-time limit, so a broken client fails the test instead of hanging it; no test depends on
// how long anything takes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/HjNetworkBase.h"

namespace net_testing {

using Bytes = CustomDataStruct::ByteVector;
using namespace std::chrono_literals;

// Far longer than anything here takes on a loaded machine under a sanitizer.
constexpr auto kBound = 20s;

// A frame header with any len, true or not.
inline Bytes Header(std::int32_t len, std::int16_t code) {
    const auto bits = static_cast<std::uint32_t>(len);
    return {static_cast<std::uint8_t>(bits >> 24),
            static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(static_cast<std::uint16_t>(code) >> 8),
            static_cast<std::uint8_t>(code)};
}

// len (big-endian, counting code and body) | code | body.
inline Bytes Frame(std::int16_t code, const Bytes& body) {
    Bytes frame = Header(static_cast<std::int32_t>(body.size() + 2), code);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Waits for `done` without stepping anything (for state that worker threads change); false if
// the bound passed first.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs `client`'s per-frame step until `done` holds after it; false if the bound passed first.
inline bool PumpUntil(Networks::HjNetworkBase& client, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = kBound) {
    return WaitUntil(
        [&] {
            client.UpdateNetwork();
            return done();
        },
        bound);
}

inline std::string LoopbackLiteral(int family) {
    return family == AF_INET6 ? "::1" : "127.0.0.1";
}

// One end of a loopback connection, in blocking mode.
class Peer {
public:
    Peer() = default;
    explicit Peer(int fd) : fd_(fd) {
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    Peer(Peer&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Peer& operator=(Peer&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Peer() { Close(); }

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Returns false if the connection failed (the client went away).
    bool Send(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // One send per byte.
    bool SendBytewise(std::span<const std::uint8_t> bytes) {
        for (const auto byte : bytes) {
            if (!Send(std::span(&byte, 1))) return false;
        }
        return true;
    }

    // Exactly `count` bytes, or fewer if the connection ended or the bound passed.
    Bytes Read(std::size_t count, std::chrono::milliseconds bound = kBound) {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
            std::uint8_t chunk[65536];
            const auto want = std::min(sizeof chunk, count - bytes.size());
            const auto got = ::recv(fd_, chunk, want, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }

    // True once the other side has closed (a read returns 0 or fails), within the bound.
    bool WaitClosed(std::chrono::milliseconds bound = kBound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
            std::uint8_t chunk[4096];
            const auto got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got == 0 || (got < 0 && errno != EINTR)) return true;
        }
    }

    // Ends the connection with a reset instead of an orderly close.
    void Reset() {
        if (fd_ < 0) return;
        const linger abort{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        Close();
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A listening socket on 127.0.0.1 or ::1, on a port the system picks.
class Listener {
public:
    explicit Listener(int family = AF_INET, int backlog = 16) : family_(family) {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
        sockaddr_storage address{};
        socklen_t length;
        if (family == AF_INET6) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            length = sizeof v6;
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(address);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof v4;
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("listen: " + std::string(std::strerror(errno)));
        }
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                         : reinterpret_cast<sockaddr_in&>(address).sin_port);
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return port_; }
    std::string host() const { return LoopbackLiteral(family_); }

    // The next connection, or an invalid peer if none came within the bound.
    Peer Accept(std::chrono::milliseconds bound = kBound) {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(bound.count())) <= 0) return Peer();
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return fd < 0 ? Peer() : Peer(fd);
    }

    // A plain blocking client connection to this listener (to fill its backlog).
    Peer ConnectRaw() const {
        const int fd = ::socket(family_, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            ::close(fd);
            return Peer();
        }
        return Peer(fd);
    }

private:
    int fd_ = -1;
    int family_;
    int port_ = 0;
};

}  // namespace net_testing
