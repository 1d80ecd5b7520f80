#pragma once

// The packet inside one binary WebSocket message: the game server's TCP framing,
//     len (32-bit, big-endian: the bytes after this field) | code (16-bit, big-endian, signed)
//     | body (len - 2 bytes)
// with exactly one packet per message. Bytes after the body are ignored.

#include <cstdint>
#include <span>
#include <string>

#include "net/ByteArray.h"

namespace Networks {

struct WebSocketPacket {
    int code = 0;
    CustomDataStruct::ByteArray body;  // a new array (not pooled), empty for len == 2
};

// Cuts the packet out of `message`. False (with `error` set) when the message is shorter than
// the 6-byte header, when len is below 2, or when the message is shorter than len claims.
bool CutWebSocketPacket(std::span<const std::uint8_t> message, WebSocketPacket& packet,
                        std::string& error);

}  // namespace Networks
