#pragma once

// The scripts' message builder and reader. A buffer is made either empty, to be written field
// by field and turned into bytes, or over a byte array, to be read field by field; it keeps
// that mode for its whole life. Fields carry no lengths of their own: a string or byte block
// can be read back only as the last field, or after a length the writer put in front of it.
//
// Byte order: WriteShort, WriteInt/ReadInt, WriteLong, WriteFloat/ReadFloat and
// WriteDouble/ReadDouble are big-endian. ReadShort and ReadLong are little-endian (ReadShort
// unsigned), which is what the messages of our game servers rely on.
//
// Errors: a write, Flush or ToBytes on a read-mode buffer, a read on a write-mode buffer and
// any call after Close (a second Close included) throw engine::NullReferenceException. A
// fixed-width read past the end throws engine::IOException and consumes nothing. Not
// thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/ByteArray.h"

namespace CustomDataStruct {

class ByteBuffer {
public:
    // Write mode, empty.
    ByteBuffer();
    // Read mode over `data` (no copy; the bytes are read where they are). A missing array
    // gives write mode, as the constructor without arguments.
    explicit ByteBuffer(ByteArray data);

    // Appends one byte.
    void WriteByte(std::uint8_t value);
    // Appends a 16-bit integer, big-endian.
    void WriteShort(std::int16_t value);
    // Appends a 32-bit integer, big-endian.
    void WriteInt(std::int32_t value);
    // Appends a 64-bit integer, big-endian.
    void WriteLong(std::int64_t value);
    // Appends a single-precision real, big-endian.
    void WriteFloat(float value);
    // Appends a double-precision real, big-endian.
    void WriteDouble(double value);
    // The bytes of `value` as they are (UTF-8 text), no length, no terminator.
    void WriteString(std::string_view value);
    // The bytes as they are, no length. A missing array throws engine::ArgumentException.
    void WriteBytes(const ByteArray& value);

    // Reads one byte.
    std::uint8_t ReadByte();
    // Reads an unsigned 16-bit integer, little-endian.
    std::uint16_t ReadShort();
    // Reads a 32-bit integer, big-endian.
    std::int32_t ReadInt();
    // Reads a 64-bit integer, little-endian.
    std::int64_t ReadLong();
    // Reads a single-precision real, big-endian.
    float ReadFloat();
    // Reads a double-precision real, big-endian.
    double ReadDouble();
    // Every byte left, decoded as UTF-8; an invalid sequence becomes U+FFFD. Empty at the end.
    std::string ReadString();
    // Every byte left, in a new array. Empty at the end.
    ByteArray ReadBytes();

    // A new array with everything written so far; later writes append to the same message.
    ByteArray ToBytes();
    // Writes go straight to the message; kept for callers that flush before ToBytes.
    void Flush();
    // Ends the buffer's life.
    void Close();

private:
    enum class Mode { Write, Read, Closed };

    std::vector<std::uint8_t>& Writer();
    void Append(const std::uint8_t* bytes, std::size_t count);
    // The next `count` bytes, consumed; throws when fewer are left.
    const std::uint8_t* Take(std::size_t count);
    template <class T>
    void WriteBigEndian(T value);
    template <class T>
    T ReadBigEndian();
    template <class T>
    T ReadLittleEndian();

    Mode mode_;
    std::vector<std::uint8_t> written_;
    ByteArray data_;
    std::size_t position_ = 0;
};

// `bytes` as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string DecodeUtf8(const std::uint8_t* bytes, std::size_t count);

}  // namespace CustomDataStruct
