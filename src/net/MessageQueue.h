#pragma once

// A locked list of (code, byte array) pairs between a network thread and the main thread. The
// producer adds; the consumer moves everything out in one locked step, so codes and arrays stay
// paired by index. Every operation is thread-safe.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "net/ByteArray.h"
#include "net/SpinThenBlockMutex.h"

namespace Networks {

using CustomDataStruct::ByteArray;

class IMessageQueue {
public:
    virtual ~IMessageQueue() = default;
    // Appends an array without a code (for queues that carry arrays only).
    virtual void Add(ByteArray o) = 0;
    virtual void Add(int code, ByteArray o) = 0;
    // Appends every queued array to `bytesList` and empties the queue.
    virtual void MoveTo(std::vector<ByteArray>& bytesList) = 0;
    // Appends every queued code and array to the two lists and empties the queue.
    virtual void MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) = 0;
    // True when no array is queued.
    virtual bool Empty() = 0;
    virtual void Dispose() = 0;
};

class MessageQueue final : public IMessageQueue {
public:
    explicit MessageQueue(int capacity);

    void Add(ByteArray o) override;
    void Add(int code, ByteArray o) override;
    void MoveTo(std::vector<ByteArray>& bytesList) override;
    void MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) override;
    // Read without the lock (from a count kept under it), so that a consumer polling every
    // frame does not contend with the producer.
    bool Empty() override;

    // How many arrays are queued, and their bytes in total: what the producers consult to stop
    // a queue from growing without bound. Lock-free reads like Empty.
    std::size_t Count() const { return count_; }
    std::size_t ByteCount() const { return byteCount_; }
    // The memory the queued arrays take (FootprintOf each): what bounds a queue of many small
    // arrays, whose bookkeeping outweighs their bytes.
    std::size_t Footprint() const { return footprint_; }
    // The first call gives every queued array back to the pool and empties the queue; later
    // calls do nothing. The queue keeps working afterwards.
    void Dispose() override;
    // Gives every queued array back to the pool and empties the queue, every time: what a
    // connection left behind must not be taken for the next connection's.
    void Recycle();

private:
    CustomDataStruct::SpinThenBlockMutex mMutex;
    std::vector<int> mCodeList;
    std::vector<ByteArray> mMessageList;
    // Mirrors of the lists' size and bytes, written under mMutex.
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> byteCount_{0};
    std::atomic<std::size_t> footprint_{0};
    bool disposedValue = false;
};

}  // namespace Networks
