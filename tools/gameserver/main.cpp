// brivok-gameserver: the demo game server. Listens on 127.0.0.1, speaks the client's packet
// framing (32-bit big-endian length counting code and body, 16-bit big-endian code, body) and
// knows two messages:
//   1 login:  body = the player's name     → reply 1: balance (int32), then the name
//   2 spin:   body = the bet (int32)        → reply 2: win (int32), balance (int32)
// The server decides each spin's result from a fixed sequence, so runs are repeatable.
//
// The same games are served over WebSocket too, one binary message per packet with the same
// framing, on a port of their own.
//
//   brivok-gameserver [--port 9000] [--ws-port 9001]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Games.h"

namespace {

using namespace gameserver;

std::atomic<bool> g_stop{false};  // lock-free, so a signal handler may set it
void Stop(int) {
    g_stop = true;
}

// Answers every complete frame in `player.pending`; false when the client broke the framing.
bool Answer(int fd, Player& player) {
    while (player.pending.size() >= 6) {
        const auto length = static_cast<std::uint32_t>(GetInt32(player.pending, 0));
        if (length < 2 || length > kMaxFrame) return false;
        if (player.pending.size() < 4 + length) break;
        const auto code =
            static_cast<std::int16_t>((static_cast<unsigned char>(player.pending[4]) << 8) |
                                      static_cast<unsigned char>(player.pending[5]));
        const std::string body = player.pending.substr(6, length - 2);
        player.pending.erase(0, 4 + length);

        const std::string reply = Reply(player, code, body);
        if (reply.empty()) continue;  // unknown messages are ignored
        if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The demo game server: logins and spins over the client's packet framing"};
    int port = 9000;
    int wsPort = 9001;
    app.add_option("--port", port, "The port on 127.0.0.1")->check(CLI::Range(1, 65535));
    app.add_option("--ws-port", wsPort, "The WebSocket port on 127.0.0.1; 0: none")
        ->check(CLI::Range(0, 65535));
    if (int code = 0;
        !brivok::tools::ParseCommandLine(app, argc, argv, "brivok-gameserver", code)) {
        return code;
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0) {
        std::cerr << "brivok-gameserver: cannot listen on 127.0.0.1:" << port << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    if (wsPort != 0 && !ServeWebSocket(wsPort, g_stop)) return 1;
    Say("serving games on 127.0.0.1:" + std::to_string(port));

    std::map<int, Player> players;
    while (!g_stop) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const auto& [fd, player] : players)
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) players.emplace(client, Player{});
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int fd = fds[i].fd;
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            Player& player = players[fd];
            if (got > 0) player.pending.append(buffer, static_cast<std::size_t>(got));
            if (got <= 0 || !Answer(fd, player)) {
                ::close(fd);
                players.erase(fd);
            }
        }
    }
    for (const auto& [fd, player] : players)
        ::close(fd);
    ::close(listener);
    return 0;
}
