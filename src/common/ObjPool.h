#pragma once

// Allocation-saving pools for the script-side toolkit: a FIFO of idle objects with a fixed
// initial capacity, and per-type object pools that every pool registry empties on cleanup.
// Everything runs on the main thread, but the pools are locked all the same; no lock is held
// while another is taken.

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace CustomDataStruct {

// A first-in first-out queue in a ring buffer that starts at `initialCapacity` and doubles
// when full. Not locked.
template <class T>
class Fifo {
public:
    explicit Fifo(std::size_t initialCapacity = 32)
        : ring_(initialCapacity ? initialCapacity : 1) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return ring_.size(); }

    void Enqueue(T value) {
        if (size_ == ring_.size()) Grow();
        ring_[(head_ + size_) % ring_.size()] = std::move(value);
        ++size_;
    }
    // The oldest element; the queue must not be empty.
    T Dequeue() {
        T value = std::move(ring_[head_]);
        ring_[head_] = T();
        head_ = (head_ + 1) % ring_.size();
        --size_;
        return value;
    }
    void Clear() {
        for (auto& slot : ring_)
            slot = T();
        head_ = size_ = 0;
    }

private:
    void Grow() {
        std::vector<T> bigger(ring_.size() * 2);
        for (std::size_t i = 0; i < size_; ++i)
            bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
        ring_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

// Every per-type pool, for cleanup.
class ObjPoolBase {
public:
    virtual ~ObjPoolBase() = default;
    // Drops the pool's idle objects and detaches it from its type: the next Get makes a new one.
    virtual void Dispose() = 0;

    // Disposes every registered pool and empties the registry.
    static void Cleanup();
    static std::size_t RegisteredCount();

protected:
    static void Register(std::shared_ptr<ObjPoolBase> pool);

private:
    static inline std::mutex registryLock;
    static inline std::vector<std::shared_ptr<ObjPoolBase>> instanceList;
};

inline void ObjPoolBase::Register(std::shared_ptr<ObjPoolBase> pool) {
    std::lock_guard lock(registryLock);
    instanceList.push_back(std::move(pool));
}

inline std::size_t ObjPoolBase::RegisteredCount() {
    std::lock_guard lock(registryLock);
    return instanceList.size();
}

inline void ObjPoolBase::Cleanup() {
    std::vector<std::shared_ptr<ObjPoolBase>> pools;
    {
        std::lock_guard lock(registryLock);
        pools.swap(instanceList);
    }
    // Outside the registry's lock: disposing takes each pool's own.
    for (const auto& pool : pools)
        pool->Dispose();
}

// Idle objects of one type, handed out and taken back. Objects keep their state: the caller
// resets what it needs.
template <class T>
class ObjPool final : public ObjPoolBase {
public:
    static constexpr std::size_t POOL_SIZE_LIMIT = 1000;

    // An idle object, or a new one. Creates and registers the type's pool on first use.
    static std::unique_ptr<T> Get() { return Pool()->Take(); }
    // Keeps the object for reuse while the pool holds fewer than POOL_SIZE_LIMIT; otherwise
    // it is dropped.
    static void Release(std::unique_ptr<T> object) {
        if (object) Pool()->Give(std::move(object));
    }
    // Idle objects of the type's current pool (0 when it has none).
    static std::size_t IdleCount() {
        std::shared_ptr<ObjPool> pool;
        {
            std::lock_guard lock(instanceLock);
            pool = instance;
        }
        if (!pool) return 0;
        std::lock_guard lock(pool->lock_);
        return pool->pool_.size();
    }

    void Dispose() override {
        {
            std::lock_guard lock(instanceLock);
            if (instance.get() == this) instance.reset();
        }
        std::lock_guard lock(lock_);
        pool_.Clear();
    }

private:
    static std::shared_ptr<ObjPool> Pool() {
        std::shared_ptr<ObjPool> pool;
        {
            std::lock_guard lock(instanceLock);
            if (!instance) {
                instance = std::shared_ptr<ObjPool>(new ObjPool());
                pool = instance;
            } else {
                return instance;
            }
        }
        Register(pool);
        return pool;
    }
    std::unique_ptr<T> Take() {
        {
            std::lock_guard lock(lock_);
            if (!pool_.empty()) return pool_.Dequeue();
        }
        return std::make_unique<T>();
    }
    void Give(std::unique_ptr<T> object) {
        std::lock_guard lock(lock_);
        if (pool_.size() < POOL_SIZE_LIMIT) pool_.Enqueue(std::move(object));
    }

    static inline std::mutex instanceLock;
    static inline std::shared_ptr<ObjPool> instance;
    std::mutex lock_;
    Fifo<std::unique_ptr<T>> pool_{32};
};

}  // namespace CustomDataStruct
