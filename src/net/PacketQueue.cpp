#include "net/PacketQueue.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::StreamBufferPool;

PacketQueue::PacketQueue(std::size_t maxBlocks) : maxBlocks_(std::max<std::size_t>(maxBlocks, 1)) {
    queued_.reserve(maxBlocks_);
    free_.resize(maxBlocks_);
    available_ = maxBlocks_;
}

void PacketQueue::Add(std::int32_t code, std::span<const std::uint8_t> body) {
    const PacketIndex packet{code, 0, static_cast<std::uint32_t>(body.size())};
    AddSpan(body, std::span(&packet, 1));
}

void PacketQueue::AddSpan(std::span<const std::uint8_t> bytes,
                          std::span<const PacketIndex> packets) {
    if (!filling_) TakeBlock();
    auto& block = *filling_;
    const std::size_t at = block.used;
    if (block.bytes.size() < at + bytes.size()) block.bytes.resize(at + bytes.size());
    // One copy for all of them, not one per packet: many short copies into lines the consumer
    // has just read were the receive thread's largest cost.
    if (!bytes.empty()) std::memcpy(block.bytes.data() + at, bytes.data(), bytes.size());
    block.used = at + bytes.size();
    for (const auto& packet : packets) {
        block.index.push_back(
            {packet.code, static_cast<std::uint32_t>(at + packet.offset), packet.length});
    }
}

void PacketQueue::TakeBlock() {
    bool make;
    {
        std::lock_guard lock(mutex_);
        make = !TakeFreeBlock();
    }
    if (make) filling_ = std::make_unique<PacketBlock>();
}

bool PacketQueue::TakeFreeBlock() {
    // A few blocks go round before any is reused, oldest first: the consumer read the newest
    // ones last, and refilling lines that sit in its cache costs a transfer each.
    const bool reuse = freeCount_ > 0 && blocks_ >= std::min<std::size_t>(maxBlocks_, kRotation);
    if (reuse) {
        filling_ = std::move(free_[freeHead_]);
        freeHead_ = (freeHead_ + 1) % free_.size();
        --freeCount_;
    } else {
        // Past maxBlocks only when the producer did not wait for room; the extra block is
        // dropped when it comes back.
        ++blocks_;
    }
    CountAvailable();
    return reuse;
}

void PacketQueue::Flush() {
    if (!filling_ || filling_->index.empty()) return;
    const std::size_t packets = filling_->index.size();
    const std::size_t bytes = filling_->used;
    bool make = false;
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(filling_));
        count_.store(count_.load(std::memory_order_relaxed) + packets, std::memory_order_relaxed);
        byteCount_.store(byteCount_.load(std::memory_order_relaxed) + bytes,
                         std::memory_order_relaxed);
        // The next block is taken in the same step: one lock per read, not two. With none free
        // the next Add makes or waits for one.
        if (freeCount_ > 0) make = !TakeFreeBlock();
    }
    if (make) filling_ = std::make_unique<PacketBlock>();
}

void PacketQueue::CountAvailable() {
    const std::size_t unmade = blocks_ < maxBlocks_ ? maxBlocks_ - blocks_ : 0;
    available_.store(freeCount_ + unmade, std::memory_order_relaxed);
}

bool PacketQueue::WaitForRoom(std::size_t maxPackets, std::size_t maxBytes,
                              std::chrono::milliseconds timeout) {
    auto room = [&] {
        return Count() < maxPackets && ByteCount() < maxBytes &&
               (filling_ || available_.load(std::memory_order_relaxed) > 0);
    };
    // Mostly there is room, which the producer sees without the lock.
    if (room()) return true;
    std::unique_lock lock(mutex_);
    return roomMade_.wait_for(lock, timeout, room);
}

std::size_t PacketQueue::BlockCount() const {
    std::lock_guard lock(mutex_);
    return blocks_;
}

std::size_t PacketQueue::FreeBlockCount() const {
    std::lock_guard lock(mutex_);
    return freeCount_;
}

void PacketQueue::MoveTo(std::vector<PacketBlockPtr>& blocks) {
    {
        std::lock_guard lock(mutex_);
        if (blocks.empty()) {
            blocks.swap(queued_);
        } else {
            blocks.insert(blocks.end(), std::make_move_iterator(queued_.begin()),
                          std::make_move_iterator(queued_.end()));
            queued_.clear();
        }
        count_.store(0, std::memory_order_relaxed);
        byteCount_.store(0, std::memory_order_relaxed);
    }
    roomMade_.notify_all();
}

void PacketQueue::GiveBack(std::vector<PacketBlockPtr>& blocks) {
    for (auto& block : blocks) {
        block->used = 0;
        block->index.clear();
    }
    std::vector<PacketBlockPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto& block : blocks) {
            if (blocks_ > maxBlocks_) {
                --blocks_;
                dropped.push_back(std::move(block));
            } else {
                free_[(freeHead_ + freeCount_) % free_.size()] = std::move(block);
                ++freeCount_;
            }
        }
        CountAvailable();
    }
    blocks.clear();
    roomMade_.notify_all();
}

void PacketQueue::Recycle() {
    std::vector<PacketBlockPtr> unread;
    MoveTo(unread);
    if (filling_) unread.push_back(std::move(filling_));
    GiveBack(unread);
}

PacketBodies::~PacketBodies() {
    StreamBufferPool::RecycleBuffers(kept_);
    StreamBufferPool::RecycleBuffers(released_);
}

const ByteArray& PacketBodies::Copy(std::span<const std::uint8_t> body) {
    if (body.empty()) {
        // Shared by every empty body; a handler that grew it gets it no more.
        if (!empty_ || !empty_->empty()) empty_ = CustomDataStruct::NewByteArray(0);
        return empty_;
    }
    ByteArray& array = ArrayFor(body.size());
    std::memcpy(array->data(), body.data(), body.size());
    return array;
}

ByteArray& PacketBodies::ArrayFor(std::size_t length) {
    const auto size = static_cast<int>(length);
    std::size_t at = lastHit_;
    if (at >= kept_.size() || kept_[at]->size() != length) {
        at = 0;
        while (at < kept_.size() && kept_[at]->size() != length)
            ++at;
        if (at == kept_.size()) {
            if (kept_.size() < kKept) {
                kept_.reserve(kKept);
                kept_.push_back(StreamBufferPool::GetBuffer(size));
            } else {
                at = nextEvicted_;
                nextEvicted_ = (nextEvicted_ + 1) % kKept;
                released_.push_back(std::exchange(kept_[at], StreamBufferPool::GetBuffer(size)));
            }
        }
        lastHit_ = at;
    }
    ByteArray& array = kept_[at];
    if (array.use_count() != 1) {
        // The last handler kept it: it is theirs until the batch ends, and this packet gets
        // another array.
        released_.push_back(std::exchange(array, StreamBufferPool::GetBuffer(size)));
    }
    return array;
}

void PacketBodies::EndBatch() {
    for (auto& array : kept_) {
        if (array.use_count() == 1) {
            std::memset(array->data(), 0, array->size());
        } else {
            released_.push_back(
                std::exchange(array, StreamBufferPool::GetBuffer(static_cast<int>(array->size()))));
        }
    }
    if (!released_.empty()) StreamBufferPool::RecycleBuffers(released_);
}

}  // namespace Networks
