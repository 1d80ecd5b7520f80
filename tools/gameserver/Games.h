#pragma once

// The demo game server's games: the messages it knows, a player's state, and the reply to one
// packet. Shared by the TCP and the WebSocket front ends.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <string>

namespace gameserver {

constexpr std::int16_t kLogin = 1;
constexpr std::int16_t kSpin = 2;
constexpr std::uint32_t kMaxFrame = 64 * 1024;
constexpr std::int32_t kStartingBalance = 1000;

inline void PutInt32(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

inline std::int32_t GetInt32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return static_cast<std::int32_t>(v);
}

inline std::string Frame(std::int16_t code, const std::string& body) {
    std::string out;
    PutInt32(out, static_cast<std::int32_t>(2 + body.size()));
    out.push_back(static_cast<char>((code >> 8) & 0xFF));
    out.push_back(static_cast<char>(code & 0xFF));
    return out + body;
}

struct Player {
    std::string pending;  // bytes received and not yet framed
    std::string name;
    std::int32_t balance = kStartingBalance;
    int spins = 0;
};

// The result of a player's n-th spin: a repeating pattern of losses and wins.
inline std::int32_t WinOf(int spin, std::int32_t bet) {
    static constexpr int kMultipliers[] = {0, 2, 0, 5, 1};
    return bet * kMultipliers[spin % 5];
}

// One line on standard output; the front ends run on threads of their own.
inline void Say(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cout << line << "\n" << std::flush;
}

// The framed reply to one packet, or empty for a message the server does not know.
inline std::string Reply(Player& player, std::int16_t code, const std::string& body) {
    if (code == kLogin) {
        player.name = body;
        std::string out;
        PutInt32(out, player.balance);
        Say("login " + player.name);
        return Frame(kLogin, out + player.name);
    }
    if (code == kSpin && body.size() >= 4) {
        const std::int32_t bet = std::min(GetInt32(body, 0), player.balance);
        const std::int32_t win = WinOf(player.spins++, bet);
        player.balance += win - bet;
        std::string out;
        PutInt32(out, win);
        PutInt32(out, player.balance);
        Say("spin " + player.name + " bet " + std::to_string(bet) + " win " + std::to_string(win) +
            " balance " + std::to_string(player.balance));
        return Frame(kSpin, out);
    }
    return {};
}

// Serves the games over WebSocket on 127.0.0.1:`port` (one binary message per packet) on a
// thread of its own until `stop` is set; false when it cannot listen.
bool ServeWebSocket(int port, const std::atomic<bool>& stop);

}  // namespace gameserver
