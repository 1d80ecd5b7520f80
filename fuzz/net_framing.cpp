// The TCP client's framing step over arbitrary bytes arriving in arbitrary reads. Every input
// must give exactly the packets that a plain front-to-back reading of the same bytes gives,
// leave exactly the unread rest in the buffer, and never touch memory it does not own.
//
// Input layout: byte 0 picks the receive buffer size (bits 0-1: 8, 64, 512 or 5120 bytes) and
// how many read-size bytes follow (bits 2-4: 1 to 8); each read-size byte b allows a read of
// b + 1 bytes, used in turn. The rest is the stream the server sends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "net/HjTcpNetwork.h"
#include "net/StreamBufferPool.h"

namespace {

struct Packet {
    int code;
    CustomDataStruct::ByteVector body;
    bool operator==(const Packet&) const = default;
};

struct Reading {
    std::vector<Packet> packets;
    std::size_t consumed = 0;  // where the first frame that is not complete yet starts
};

// The frame rules read straight off the whole stream.
Reading ReadFrames(std::span<const std::uint8_t> stream) {
    Reading reading;
    std::size_t at = 0;
    while (at + 6 <= stream.size()) {
        const auto* p = stream.data() + at;
        const auto len =
            static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                      (std::uint32_t{p[2]} << 8) | p[3]);
        const auto code = static_cast<std::int16_t>((p[4] << 8) | p[5]);
        const std::int64_t bodyLength = std::int64_t{len} - 2;
        if (bodyLength < 0) {
            at += 6;  // logged and skipped
            continue;
        }
        if (at + 6 + static_cast<std::uint64_t>(bodyLength) > stream.size()) break;
        reading.packets.push_back({code, {p + 6, p + 6 + bodyLength}});
        at += 6 + static_cast<std::size_t>(bodyLength);
    }
    reading.consumed = at;
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static constexpr int kBufferSizes[] = {8, 64, 512, 5120};
    const int bufferSize = kBufferSizes[data[0] & 3];
    const std::size_t readSizeCount = ((data[0] >> 2) & 7) + 1;
    if (size < 1 + readSizeCount) return 0;
    const std::span<const std::uint8_t> readSizes(data + 1, readSizeCount);
    const auto stream = CustomDataStruct::NewByteArray(
        std::span<const std::uint8_t>(data + 1 + readSizeCount, size - 1 - readSizeCount));

    Networks::HjTcpNetwork client;
    std::vector<Packet> delivered;
    client.ReceivePkgHandle = [&](int code, const CustomDataStruct::ByteArray& body) {
        delivered.push_back({code, *body});
    };
    auto buffer = CustomDataStruct::StreamBufferPool::GetStream(bufferSize, true, true);
    int cur = 0;
    std::size_t fed = 0;
    for (std::size_t read = 0; fed < stream->size(); ++read) {
        const auto allowed = static_cast<std::size_t>(readSizes[read % readSizeCount]) + 1;
        const auto count =
            std::min({allowed, stream->size() - fed, static_cast<std::size_t>(bufferSize - cur)});
        buffer->CopyFrom(stream, static_cast<int>(fed), cur, static_cast<int>(count));
        cur += static_cast<int>(count);
        fed += count;
        client.DoReceive(*buffer, cur);
        client.UpdateNetwork();
        if (cur == bufferSize) break;  // the receive loop gives up on a full buffer
    }

    const auto expected = ReadFrames(std::span<const std::uint8_t>(stream->data(), fed));
    if (delivered != expected.packets) std::abort();
    if (static_cast<std::size_t>(cur) != fed - expected.consumed) std::abort();
    if (cur > 0 && std::memcmp(buffer->GetBuffer()->data(), stream->data() + expected.consumed,
                               static_cast<std::size_t>(cur)) != 0) {
        std::abort();
    }
    CustomDataStruct::StreamBufferPool::RecycleStream(buffer);
    return 0;
}
