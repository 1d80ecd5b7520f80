/*
 * Resolves host names and drives a TCP connection from connect to shutdown over one descriptor. An
 * address from ResolveHost goes to BeginConnect, then WaitConnected polls until the connect
 * settles and switches the descriptor to blocking mode, which Receive and SendAll rely on. Release
 * may cut in from another thread: it sets released_, which the other calls test before each system
 * call, and signals an eventfd that the poll watches. Failures of a constructed socket pass
 * through ThrowFailure, which picks the exception type.
 */
#include "net/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Networks {

namespace {

std::string ErrorText(int error) {
    char text[256];
    // The GNU variant may return a static string instead of filling the buffer.
    return ::strerror_r(error, text, sizeof text);
}

}  // namespace

std::vector<SocketAddress> ResolveHost(const std::string& host, int port) {
    if (port < 0 || port > 65535) {
        throw engine::ArgumentException("port " + std::to_string(port) + " lies outside 0..65535");
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const auto service = std::to_string(port);
    const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        // Only EAI_SYSTEM leaves its reason in errno; the other statuses are resolver codes, so
        // they report 0 with the resolver's own text.
        const auto error = status == EAI_SYSTEM ? errno : 0;
        throw SocketException(
            error, status == EAI_SYSTEM ? ErrorText(error) : std::string(::gai_strerror(status)));
    }
    std::vector<SocketAddress> addresses;
    for (auto* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (addresses.empty()) throw SocketException(0, "No address is known for " + host);
    return addresses;
}

Socket::Socket(int family) : family_(family) {
    fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) {
        const int error = errno;
        throw SocketException(error, ErrorText(error));
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        // errno is saved before close can overwrite it. The destructor does not run when a
        // constructor throws, so fd_ is closed by hand.
        const int error = errno;
        ::close(fd_);
        throw SocketException(error, ErrorText(error));
    }
}

Socket::~Socket() {
    ::close(fd_);
    ::close(wakeFd_);
}

void Socket::ThrowFailure(int error, const char* operation) {
    connected_ = false;
    // released_ is tested before the error code: a call broken off by Release may fail with an
    // ordinary error such as EPIPE, yet counts as use of a released socket.
    if (released_ || error == EBADF || error == ENOTSOCK) {
        throw SocketReleasedException(std::string("Cannot ") + operation + " on a closed socket");
    }
    throw SocketException(error, ErrorText(error));
}

bool Socket::BeginConnect(const SocketAddress& address) {
    if (released_) ThrowFailure(EBADF, "connect");
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
        return WaitConnected(0);
    }
    // An interrupted connect carries on in the background just like one in progress, so both are
    // left to WaitConnected.
    if (errno == EINPROGRESS || errno == EINTR) return false;
    ThrowFailure(errno, "connect");
}

bool Socket::WaitConnected(int timeoutMs) {
    pollfd watched[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (released_) ThrowFailure(EBADF, "connect");
        const int ready = ::poll(watched, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) ThrowFailure(errno, "connect");
        // Tested again because Release may have ended the poll; without this, a shutdown would
        // pass for the outcome of the connect.
        if (released_) ThrowFailure(EBADF, "connect");
        if (ready == 0) return false;
        if (watched[0].revents != 0) break;
    }
    // poll also reports a failed connect as an event, so SO_ERROR decides between success and
    // failure.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) ThrowFailure(error, "connect");
    // The worker threads block in their calls; only the connect itself waits in poll.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) ThrowFailure(errno, "connect");
    connected_ = true;
    return true;
}

int Socket::Receive(std::span<std::uint8_t> dst) {
    for (;;) {
        if (released_) ThrowFailure(EBADF, "receive");
        const auto count = ::recv(fd_, dst.data(), dst.size(), 0);
        // A receive that Release interrupts can return 0 here, like a close by the peer; the next
        // call throws.
        if (count >= 0) return static_cast<int>(count);
        if (errno != EINTR) ThrowFailure(errno, "receive");
    }
}

void Socket::SendAll(std::span<const ByteArray> messages) {
    constexpr std::size_t kMaxPieces = 64;
    iovec pieces[kMaxPieces];
    std::size_t index = 0;   // the first message not sent completely
    std::size_t offset = 0;  // how much of it is sent
    auto sizeOf = [&](std::size_t i) { return messages[i] ? messages[i]->size() : 0; };
    while (index < messages.size()) {
        if (released_) ThrowFailure(EBADF, "send");
        std::size_t count = 0;
        for (std::size_t i = index, skip = offset; i < messages.size() && count < kMaxPieces;
             ++i, skip = 0) {
            if (sizeOf(i) > skip) pieces[count++] = {messages[i]->data() + skip, sizeOf(i) - skip};
        }
        if (count == 0) return;  // only empty messages are left
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE,
        // which by default ends the process.
        const auto sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            ThrowFailure(errno, "send");
        }
        // Steps past what was sent. With sizes 5, 0 and 10 and 8 bytes sent, the first takes 5,
        // the empty one 0, and offset becomes 3 in the third; the next round sends its last 7.
        auto left = static_cast<std::size_t>(sent);
        while (index < messages.size()) {
            const auto rest = sizeOf(index) - offset;
            if (left < rest) {
                offset += left;
                break;
            }
            left -= rest;
            ++index;
            offset = 0;
        }
    }
}

void Socket::Release() {
    // The flag is set before the shutdown so that a thread woken by it already sees released_; the
    // exchange lets only the first caller go on.
    if (released_.exchange(true)) return;
    connected_ = false;
    ::shutdown(fd_, SHUT_RDWR);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace Networks
