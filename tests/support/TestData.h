#pragma once

// Small things tests and benchmarks make up: bytes that do not compress or repeat, and a
// loopback port to point a client or a server at.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <random>
#include <string>

namespace testing_support {

// `size` pseudo-random bytes, the same for the same `variant`.
inline std::string RandomBytes(std::size_t size, unsigned variant) {
    std::mt19937 random(variant);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// A loopback port that nothing listens on at the moment (the system's pick for a socket that
// is closed at once): free for a server to take, refused to a client.
inline int UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
