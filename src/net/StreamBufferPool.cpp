#include "net/StreamBufferPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "net/SpinThenBlockMutex.h"

namespace CustomDataStruct {

namespace {

// A first-in first-out queue on one growing ring. Unlike a deque it stops allocating once it
// has been as long as it ever gets, which is what keeps the pooled receive path free of
// allocations. The ring's size is a power of two, so wrapping is a mask.
template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }

    void push(T value) {
        if (count_ == slots_.size()) Grow();
        slots_[(head_ + count_) & (slots_.size() - 1)] = std::move(value);
        ++count_;
    }

    T pop() {
        T value = std::move(slots_[head_]);
        head_ = (head_ + 1) & (slots_.size() - 1);
        --count_;
        return value;
    }

    // Asks for the slots the next `count` pushes touch. They were last written by the other
    // thread, and waiting for them one by one is what would make the lock expensive.
    void PrefetchBack(std::size_t count) const {
        if (slots_.empty()) return;
        for (std::size_t i = 0; i < std::min(count, slots_.size() - count_); i += kSlotsPerLine) {
            __builtin_prefetch(&slots_[(head_ + count_ + i) & (slots_.size() - 1)], 1);
        }
    }

private:
    static constexpr std::size_t kSlotsPerLine = 64 / sizeof(T) > 0 ? 64 / sizeof(T) : 1;

    void Grow() {
        std::vector<T> bigger(slots_.empty() ? 8 : slots_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) {
            bigger[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
        }
        slots_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

template <class T>
struct Pool {
    SpinThenBlockMutex mutex;
    std::unordered_map<int, RingQueue<T>> queues;
    std::atomic<int> count{0};
};

// Never destroyed: worker threads may still recycle while static destructors run.
Pool<std::shared_ptr<StreamBuffer>>& Streams() {
    static auto* pool = new Pool<std::shared_ptr<StreamBuffer>>;
    return *pool;
}

Pool<ByteArray>& Buffers() {
    static auto* pool = new Pool<ByteArray>;
    return *pool;
}

void CheckExpectedSize(int expectedSize) {
    if (expectedSize < 1) throw engine::ArgumentException("expectedSize must > 0!");
}

}  // namespace

std::shared_ptr<StreamBuffer> StreamBufferPool::GetStream(int expectedSize, bool canWrite,
                                                          bool canRead) {
    CheckExpectedSize(expectedSize);
    auto& pool = Streams();
    std::shared_ptr<StreamBuffer> stream;
    {
        std::lock_guard lock(pool.mutex);
        auto& queue = pool.queues[expectedSize];
        if (!queue.empty()) {
            stream = queue.pop();
            --pool.count;
            stream->SetOperate(canWrite, canRead);
        }
    }
    if (!stream) stream = std::make_shared<StreamBuffer>(expectedSize, canWrite, canRead);
    return stream;
}

void StreamBufferPool::RecycleStream(const std::shared_ptr<StreamBuffer>& stream) {
    if (!stream || stream->size() == 0) return;
    auto& pool = Streams();
    std::lock_guard lock(pool.mutex);
    auto& queue = pool.queues[stream->size()];
    stream->ClearBuffer();
    stream->ResetStream();
    ++pool.count;
    queue.push(stream);
}

ByteArray StreamBufferPool::GetBuffer(int expectedSize) {
    CheckExpectedSize(expectedSize);
    auto& pool = Buffers();
    {
        std::lock_guard lock(pool.mutex);
        auto& queue = pool.queues[expectedSize];
        if (!queue.empty()) {
            --pool.count;
            return queue.pop();
        }
    }
    return NewByteArray(static_cast<std::size_t>(expectedSize));
}

void StreamBufferPool::RecycleBuffers(std::vector<ByteArray>& buffers) {
    auto& pool = Buffers();
    for (auto& buffer : buffers) {
        if (buffer && !buffer->empty()) std::memset(buffer->data(), 0, buffer->size());
    }
    {
        std::lock_guard lock(pool.mutex);
        std::size_t lastSize = 0;
        int count = pool.count;
        RingQueue<ByteArray>* queue = nullptr;
        for (auto& buffer : buffers) {
            if (!buffer || buffer->empty()) continue;
            if (buffer->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
                continue;
            if (count > BUFFER_POOL_SIZE) break;
            if (buffer->size() != lastSize) {
                lastSize = buffer->size();
                queue = &pool.queues[static_cast<int>(lastSize)];
                queue->PrefetchBack(buffers.size());
            }
            ++count;
            queue->push(std::move(buffer));
        }
        pool.count = count;
    }
    // What the pool did not take is freed here, outside the lock.
    buffers.clear();
}

ByteArray StreamBufferPool::GetBuffer(StreamBuffer& streamBuffer) {
    return streamBuffer.ToArray();
}

ByteArray StreamBufferPool::GetBuffer(StreamBuffer& streamBuffer, int start, int length) {
    return streamBuffer.ToArray(start, length);
}

ByteArray StreamBufferPool::DeepCopy(const ByteArray& bytes) {
    if (!bytes) return nullptr;
    if (bytes->empty()) return NewByteArray(0);
    auto copy = GetBuffer(static_cast<int>(bytes->size()));
    std::memcpy(copy->data(), bytes->data(), bytes->size());
    return copy;
}

void StreamBufferPool::RecycleBuffer(ByteArray buffer) {
    if (!buffer || buffer->empty()) return;
    if (buffer->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    auto& pool = Buffers();
    if (pool.count > BUFFER_POOL_SIZE) return;
    // Zeroed before the lock: the array is nobody else's yet, and the clear is the costly part.
    std::memset(buffer->data(), 0, buffer->size());
    const auto length = static_cast<int>(buffer->size());
    std::lock_guard lock(pool.mutex);
    auto& queue = pool.queues[length];
    ++pool.count;
    queue.push(std::move(buffer));
}

int StreamBufferPool::streamCount() {
    return Streams().count;
}

int StreamBufferPool::bufferCount() {
    return Buffers().count;
}

}  // namespace CustomDataStruct
