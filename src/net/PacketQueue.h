#pragma once

// Received packets on their way from a network thread to the main thread, in blocks: the
// producer copies the bodies of one read back to back into one block and indexes them (code,
// offset, length); a whole block is queued in one locked step and handed back in one. Blocks
// are kept for reuse, so once the queue has been as full as it gets nothing is allocated.
//
// One producer thread (Add, Flush, WaitForRoom) and one consumer thread (MoveTo, GiveBack,
// Recycle); Empty, Count and ByteCount may be read from anywhere. PacketBodies turns the
// indexed bodies back into one byte array per packet on the consumer's side.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "net/ByteArray.h"
#include "net/SpinThenBlockMutex.h"

namespace Networks {

using CustomDataStruct::ByteArray;

// Where one packet's body lies in its block.
struct PacketIndex {
    std::int32_t code;
    std::uint32_t offset;
    std::uint32_t length;
};

// The packets of one read: their bodies back to back, and the index.
struct PacketBlock {
    std::vector<std::uint8_t> bytes;  // never shrinks; `used` of it hold bodies
    std::size_t used = 0;
    std::vector<PacketIndex> index;

    std::span<const std::uint8_t> Body(const PacketIndex& packet) const {
        return {bytes.data() + packet.offset, packet.length};
    }
};

using PacketBlockPtr = std::unique_ptr<PacketBlock>;

class PacketQueue {
public:
    // At most `maxBlocks` blocks exist at once (queued, being filled or being delivered); it
    // is also how many the queue keeps for reuse.
    explicit PacketQueue(std::size_t maxBlocks);
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Producer: appends a packet to the block being filled (taking a block first if there is
    // none). Bodies of the same block stay together until Flush.
    void Add(std::int32_t code, std::span<const std::uint8_t> body);
    // Producer: appends `bytes` in one copy, and the packets whose bodies lie in them (their
    // offsets counted from the start of `bytes`): the frames of a read, headers and all.
    void AddSpan(std::span<const std::uint8_t> bytes, std::span<const PacketIndex> packets);
    // Producer: queues the block being filled, if it holds any packet.
    void Flush();
    // Producer: waits until fewer than `maxPackets` packets and `maxBytes` body bytes are
    // queued and a block is free to fill, or `timeout` passed; true when there is room.
    bool WaitForRoom(std::size_t maxPackets, std::size_t maxBytes,
                     std::chrono::milliseconds timeout);

    // Lock-free reads of counts kept under the lock.
    bool Empty() const { return count_.load(std::memory_order_relaxed) == 0; }
    std::size_t Count() const { return count_.load(std::memory_order_relaxed); }
    std::size_t ByteCount() const { return byteCount_.load(std::memory_order_relaxed); }
    // How many blocks exist (at most maxBlocks) and how many of them wait for reuse.
    std::size_t BlockCount() const;
    std::size_t FreeBlockCount() const;

    // Consumer: appends every queued block, in order, to `blocks` and empties the queue.
    void MoveTo(std::vector<PacketBlockPtr>& blocks);
    // Consumer: takes delivered blocks back for reuse and leaves `blocks` empty.
    void GiveBack(std::vector<PacketBlockPtr>& blocks);
    // Drops every queued packet (their blocks wait for reuse). The producer must not be
    // adding meanwhile: its open block is dropped too.
    void Recycle();

private:
    static constexpr std::size_t kRotation = 16;

    void CountAvailable();  // under the lock
    void TakeBlock();       // producer: a block to fill, reused or new
    bool TakeFreeBlock();   // under the lock: false when a new block is to be made

    const std::size_t maxBlocks_;
    // Producer only.
    alignas(64) PacketBlockPtr filling_;
    // Shared, under mutex_.
    alignas(64) mutable CustomDataStruct::SpinThenBlockMutex mutex_;
    std::condition_variable_any roomMade_;
    std::vector<PacketBlockPtr> queued_;
    std::vector<PacketBlockPtr> free_;  // a ring of maxBlocks_ slots, oldest first
    std::size_t freeHead_ = 0;
    std::size_t freeCount_ = 0;
    std::size_t blocks_ = 0;
    // Mirrors of what queued_ holds, written under mutex_, read by anyone (the consumer polls
    // count_ every frame).
    alignas(64) std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> byteCount_{0};
    // Blocks the producer may still take: free ones and ones not made yet. Written when blocks
    // change hands, on a line of its own so as not to disturb the polling.
    alignas(64) std::atomic<std::size_t> available_{0};
};

// Consumer side: a byte array per packet, holding a copy of its body, taken from arrays kept
// for reuse. An array is reused for the next packet of its length only if the handler did not
// keep it; a kept one goes back to the pool at EndBatch, as every body always has. Empty bodies
// share one empty array. Main thread only.
class PacketBodies {
public:
    PacketBodies() = default;
    PacketBodies(const PacketBodies&) = delete;
    PacketBodies& operator=(const PacketBodies&) = delete;
    ~PacketBodies();

    // An array of exactly body.size() bytes holding `body`, valid until the next call.
    const ByteArray& Copy(std::span<const std::uint8_t> body);
    // After the batch's handlers ran: clears the arrays kept for reuse and recycles the ones
    // that handlers held on to.
    void EndBatch();

private:
    static constexpr std::size_t kKept = 8;  // distinct lengths kept ready

    ByteArray& ArrayFor(std::size_t length);

    ByteArray empty_;
    std::vector<ByteArray> kept_;  // at most kKept, distinct lengths
    std::size_t nextEvicted_ = 0;
    std::size_t lastHit_ = 0;
    std::vector<ByteArray> released_;  // held by handlers: recycled at EndBatch
};

}  // namespace Networks
