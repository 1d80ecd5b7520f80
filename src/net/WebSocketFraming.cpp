/*
 * Checks one packet against the size of the message carrying it and copies its body out.
 */
#include "net/WebSocketFraming.h"

#include "net/ByteOrder.h"

namespace Networks {

bool CutWebSocketPacket(std::span<const std::uint8_t> message, WebSocketPacket& packet,
                        std::string& error) {
    constexpr std::size_t kHeader = 6;
    if (message.size() < kHeader) {
        error =
            "websocket message shorter than a packet header: " + std::to_string(message.size()) +
            " bytes";
        return false;
    }
    using CustomDataStruct::byte_order::LoadBigEndian;
    const std::int64_t len = LoadBigEndian<std::int32_t>(message.data());
    if (len < 2) {
        error = "websocket packet length below 2: " + std::to_string(len);
        return false;
    }
    // The length counts the two code bytes: a 10-byte message with length 6 has a 4-byte body, and
    // length 7 is refused. The header check above keeps the subtraction below from wrapping.
    const auto bodySize = static_cast<std::uint64_t>(len - 2);
    if (bodySize > message.size() - kHeader) {
        error = "websocket message shorter than its packet length " + std::to_string(len) + ": " +
                std::to_string(message.size()) + " bytes";
        return false;
    }
    // The packet is written only after the checks, so a refused message leaves it unchanged.
    packet.code = LoadBigEndian<std::int16_t>(message.data() + 4);
    packet.body = CustomDataStruct::NewByteArray(
        message.subspan(kHeader, static_cast<std::size_t>(bodySize)));
    return true;
}

}  // namespace Networks
