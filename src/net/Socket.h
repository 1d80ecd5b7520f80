#pragma once

// The TCP socket under the network clients: a descriptor owned by one shared object, so that a
// worker thread in the middle of a call keeps the descriptor valid (and its number unused by
// anything else) until that call returns, however the main thread closes the connection.
//
// Failures come in two kinds, which the clients report differently: the use of a socket that
// we closed ourselves (SocketReleasedException: Release was called, or the descriptor is gone)
// and everything else (SocketException, with the system's error text).

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "net/ByteArray.h"

namespace Networks {

using CustomDataStruct::ByteArray;

// A socket failure other than the use of a released socket. what() is the system's text,
// such as "Connection refused".
class SocketException : public engine::IOException {
public:
    SocketException(int errorCode, const std::string& message)
        : engine::IOException(message), errorCode_(errorCode) {}
    // errno, or 0 when the failure has no system error number (name resolution).
    int errorCode() const { return errorCode_; }
    const char* TypeName() const noexcept override { return "SocketException"; }

private:
    int errorCode_;
};

// The use of a socket after it was released.
class SocketReleasedException : public engine::InvalidOperationException {
public:
    using engine::InvalidOperationException::InvalidOperationException;
    const char* TypeName() const noexcept override { return "SocketReleasedException"; }
};

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family() const { return storage.ss_family; }
};

// The addresses of `host` (a name or an IPv4 or IPv6 literal) for a TCP connection to `port`,
// in the resolver's order. Blocks while the name is resolved. Throws engine::ArgumentException
// for a port outside 0..65535 and SocketException when the host has no address.
std::vector<SocketAddress> ResolveHost(const std::string& host, int port);

class Socket {
public:
    // A new non-blocking TCP socket of `family` (AF_INET or AF_INET6). Throws SocketException.
    explicit Socket(int family);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int family() const { return family_; }

    // Connecting is done by one thread: BeginConnect, then WaitConnected until it says yes.
    // BeginConnect returns true when the connection was made at once.
    bool BeginConnect(const SocketAddress& address);
    // Waits up to `timeoutMs` (forever when negative) for the connect to finish. True when the
    // connection stands (the socket is then blocking and Connected), false when the time ran
    // out. Throws SocketException when the connect failed and SocketReleasedException when the
    // socket was released meanwhile.
    bool WaitConnected(int timeoutMs);

    // Blocking receive of up to dst.size() bytes; 0 when the peer closed the connection.
    int Receive(std::span<std::uint8_t> dst);
    // Blocking send of all of `messages`, back to back and in order, gathered into as few
    // system calls as the socket takes. Missing arrays count as empty.
    void SendAll(std::span<const ByteArray> messages);

    // True once connected, until a receive or send fails or the socket is released.
    bool Connected() const { return connected_; }
    bool Released() const { return released_; }
    // Any thread. Shuts the connection down, which makes blocked receives and sends on other
    // threads return, and wakes a pending connect. Later calls fail as released. The
    // descriptor itself is closed when the last holder lets go of the object.
    void Release();

private:
    [[noreturn]] void ThrowFailure(int error, const char* operation);

    int fd_ = -1;
    int wakeFd_ = -1;
    int family_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> released_{false};
};

}  // namespace Networks
