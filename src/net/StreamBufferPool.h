#pragma once

// The process-wide pools of StreamBuffers and of plain byte arrays, both keyed by exact size.
// The TCP client takes its receive buffer, its outgoing message copies and the arrays it hands
// the packet handler from here and gives them back, so nothing is allocated once the sizes it
// sees have been pooled.
// Thread-safe: the receive thread, the send thread and the main thread all use it. Each pool
// has its own lock and no operation holds both.

#include <memory>
#include <vector>

#include "net/ByteArray.h"
#include "net/StreamBuffer.h"

namespace CustomDataStruct {

class StreamBufferPool {
public:
    // Above this many pooled arrays (over all sizes) a recycled array is dropped instead.
    static constexpr int BUFFER_POOL_SIZE = 500;

    StreamBufferPool() = delete;

    // A buffer of exactly `expectedSize` bytes, recycled (zeroed, stream at 0, the given flags)
    // or new. Throws engine::ArgumentException "expectedSize must > 0!" below 1.
    static std::shared_ptr<StreamBuffer> GetStream(int expectedSize, bool canWrite, bool canRead);
    // Takes a buffer back: zeroes it and rewinds its stream. A missing buffer is ignored; the
    // stream pool has no cap. The caller must not use the buffer afterwards.
    static void RecycleStream(const std::shared_ptr<StreamBuffer>& stream);

    // A zero-filled array of exactly `expectedSize` bytes, recycled or new. Throws
    // engine::ArgumentException "expectedSize must > 0!" below 1.
    static ByteArray GetBuffer(int expectedSize);
    // The same as streamBuffer.ToArray() and streamBuffer.ToArray(start, length).
    static ByteArray GetBuffer(StreamBuffer& streamBuffer);
    static ByteArray GetBuffer(StreamBuffer& streamBuffer, int start, int length);
    // A copy of `bytes` in a pooled array; a missing array gives a missing result and an
    // empty one a new empty array.
    static ByteArray DeepCopy(const ByteArray& bytes);
    // Takes any array back, pooled or not: it is zeroed and handed out again by a GetBuffer of
    // its length. Missing and empty arrays are ignored; when more than BUFFER_POOL_SIZE arrays
    // are pooled the array is dropped (the count is read before the lock, so under concurrent
    // recycling this is a soft bound). The caller must not use the array afterwards.
    static void RecycleBuffer(ByteArray buffer);

    // The same as RecycleBuffer for each of `buffers` (left empty), under one lock: a frame's
    // worth of arrays goes back at a time.
    static void RecycleBuffers(std::vector<ByteArray>& buffers);

    // How many buffers and arrays sit in the pools now, over all sizes.
    static int streamCount();
    static int bufferCount();
};

}  // namespace CustomDataStruct
