// Cutting packets from received WebSocket messages. The input is a run of messages, each a
// 16-bit big-endian size followed by that many bytes (a short last one takes what is left).
// Every message must give exactly the packet a plain reading of its header gives, or be
// refused with a reason when the header does not fit the message, never reading past it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "net/WebSocketFraming.h"

namespace {

void CheckMessage(std::span<const std::uint8_t> message) {
    // A copy of exactly the message's size, so that a read past it is caught.
    const std::vector<std::uint8_t> bytes(message.begin(), message.end());
    Networks::WebSocketPacket packet;
    std::string error;
    const bool ok = Networks::CutWebSocketPacket(bytes, packet, error);

    bool expected = bytes.size() >= 6;
    std::int64_t len = 0;
    if (expected) {
        len = static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) |
                                        (std::uint32_t{bytes[1]} << 16) |
                                        (std::uint32_t{bytes[2]} << 8) | bytes[3]);
        expected = len >= 2 && len - 2 <= static_cast<std::int64_t>(bytes.size() - 6);
    }
    if (ok != expected) std::abort();
    if (!ok) {
        if (error.empty()) std::abort();
        return;
    }
    const auto code = static_cast<std::int16_t>((bytes[4] << 8) | bytes[5]);
    if (packet.code != code || !packet.body) std::abort();
    if (packet.body->size() != static_cast<std::size_t>(len - 2)) std::abort();
    if (!packet.body->empty() &&
        std::memcmp(packet.body->data(), bytes.data() + 6, packet.body->size()) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        at += 2;
        const std::size_t take = std::min(length, size - at);
        CheckMessage({data + at, take});
        at += take;
    }
    return 0;
}
