#pragma once

// Fixed-width values to and from bytes in a stated byte order, whatever the machine's own: the
// message builder, the stream reader and writer and the TCP framing all go through these.
// Each function touches exactly sizeof(T) bytes at `bytes`; the caller checks that they are
// there. The bytes are copied whole and swapped when the order differs, which compiles to a
// load or store and at most one byte-swap instruction (the TCP framing reads a header per
// packet).

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace CustomDataStruct::byte_order {

static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// The unsigned integer type of T's width, which carries T's bits.
template <class T>
using UnsignedOf = std::conditional_t<
    sizeof(T) == 1, std::uint8_t,
    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

template <class U>
U Reversed(U bits) {
    if constexpr (sizeof(U) == 1) {
        return bits;
    } else if constexpr (sizeof(U) == 2) {
        return __builtin_bswap16(bits);
    } else if constexpr (sizeof(U) == 4) {
        return __builtin_bswap32(bits);
    } else {
        return __builtin_bswap64(bits);
    }
}

template <std::endian Order, class T>
void Store(T value, std::uint8_t* bytes) {
    auto bits = std::bit_cast<UnsignedOf<T>>(value);
    if constexpr (Order != std::endian::native) bits = Reversed(bits);
    std::memcpy(bytes, &bits, sizeof bits);
}

template <std::endian Order, class T>
T Load(const std::uint8_t* bytes) {
    UnsignedOf<T> bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (Order != std::endian::native) bits = Reversed(bits);
    return std::bit_cast<T>(bits);
}

template <class T>
void StoreBigEndian(T value, std::uint8_t* bytes) {
    Store<std::endian::big>(value, bytes);
}
template <class T>
void StoreLittleEndian(T value, std::uint8_t* bytes) {
    Store<std::endian::little>(value, bytes);
}
template <class T>
T LoadBigEndian(const std::uint8_t* bytes) {
    return Load<std::endian::big, T>(bytes);
}
template <class T>
T LoadLittleEndian(const std::uint8_t* bytes) {
    return Load<std::endian::little, T>(bytes);
}

}  // namespace CustomDataStruct::byte_order
