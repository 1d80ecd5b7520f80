#pragma once

// The byte array that networking code, the pools and the scripts pass around: a fixed-length
// block of bytes shared by reference. A null ByteArray is a missing array, which is not the
// same as an empty one. Whoever holds a reference may read and write the bytes; nobody resizes
// a pooled array (the pool files arrays by their length).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace CustomDataStruct {

// Gives each array's bytes whole cache lines of their own. Packet bodies are filled on the
// receive thread and read and cleared on the main thread; sharing a line with the bookkeeping
// of a neighbouring array would make the two threads fight over it on every packet.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::size_t kLine = 64;

    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const auto bytes = (count * sizeof(T) + kLine - 1) / kLine * kLine;
        return static_cast<T*>(::operator new (bytes, std::align_val_t{kLine}));
    }
    void deallocate(T* p, std::size_t) { ::operator delete (p, std::align_val_t{kLine}); }
    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

using ByteVector = std::vector<std::uint8_t, CacheLineAllocator<std::uint8_t>>;
using ByteArray = std::shared_ptr<ByteVector>;

// A new array of `length` zero bytes (not from the pool).
inline ByteArray NewByteArray(std::size_t length) {
    return std::make_shared<ByteVector>(length);
}

// A new array holding a copy of `bytes` (not from the pool).
inline ByteArray NewByteArray(std::span<const std::uint8_t> bytes) {
    return std::make_shared<ByteVector>(bytes.begin(), bytes.end());
}

inline ByteArray NewByteArray(std::initializer_list<std::uint8_t> bytes) {
    return std::make_shared<ByteVector>(bytes);
}

// What an array holds of memory beyond its bytes: the shared block with the vector and its
// counts, the allocators' headers and alignment, and its slot in a queue's list (which grows by
// doubling). With small messages this outweighs the bytes themselves.
inline constexpr std::size_t kArrayOverhead = 160;

// The memory an array takes: its bytes in whole cache lines plus kArrayOverhead; a missing
// array takes none.
inline std::size_t FootprintOf(const ByteArray& array) {
    if (!array) return 0;
    constexpr std::size_t kLine = CacheLineAllocator<std::uint8_t>::kLine;
    return (array->size() + kLine - 1) / kLine * kLine + kArrayOverhead;
}

// Length of an array; a missing array counts as empty.
inline std::size_t LengthOf(const ByteArray& array) {
    return array ? array->size() : 0;
}

}  // namespace CustomDataStruct
