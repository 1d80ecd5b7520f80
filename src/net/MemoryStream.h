#pragma once

// A seekable in-memory stream over a fixed byte array, and the little-endian reader and writer
// made over it. They back StreamBuffer; the scripts reach them through its properties. None of
// them is thread-safe: one thread uses a stream at a time.

#include <cstdint>
#include <memory>
#include <span>

#include "net/ByteArray.h"

namespace CustomDataStruct {

// A stream over the whole of one array: it reads and writes in place and never grows. The
// position may be set past the end; reads there return nothing and writes there fail.
class MemoryStream {
public:
    // Throws engine::ArgumentException when `buffer` is missing.
    explicit MemoryStream(ByteArray buffer, bool writable = true);

    // Every member below throws engine::InvalidOperationException once the stream is closed.
    std::int64_t Position() const;
    // Throws engine::ArgumentException for a negative position.
    void SetPosition(std::int64_t position);
    // The length of the array: the stream never grows.
    std::int64_t Length() const;
    // Whether writes are allowed.
    bool CanWrite() const;

    // Copies up to dst.size() bytes from the position into `dst`, advances, and returns how
    // many were copied (0 at the end).
    int Read(std::span<std::uint8_t> dst);
    // The byte at the position (advancing), or -1 at the end.
    int ReadByte();
    // Writes all of `src` at the position and advances. Throws engine::InvalidOperationException
    // when the stream is read-only or the bytes would run past the end; nothing is written then.
    void Write(std::span<const std::uint8_t> src);
    // Writes one byte at the position and advances.
    void WriteByte(std::uint8_t value);

    // The backing array itself, no copy.
    const ByteArray& GetBuffer() const;

    // Ends the stream's life; a second Close does nothing.
    void Close();
    bool IsClosed() const { return closed_; }

private:
    void ThrowIfClosed() const;

    ByteArray buffer_;
    std::int64_t position_ = 0;
    bool writable_;
    bool closed_ = false;
};

// Reads little-endian fields from a stream. A fixed-width field that runs past the end throws
// engine::IOException and leaves the position where it was.
class BinaryReader {
public:
    // Throws engine::ArgumentException when `stream` is missing.
    explicit BinaryReader(std::shared_ptr<MemoryStream> stream);

    // All reads throw engine::InvalidOperationException after Close (or when the stream is
    // closed).
    std::uint8_t ReadByte();
    // Reads a signed byte.
    std::int8_t ReadSByte();
    // Reads one byte: true when it is not zero.
    bool ReadBoolean();
    // Reads a signed 16-bit integer.
    std::int16_t ReadInt16();
    // Reads an unsigned 16-bit integer.
    std::uint16_t ReadUInt16();
    // Reads a signed 32-bit integer.
    std::int32_t ReadInt32();
    // Reads an unsigned 32-bit integer.
    std::uint32_t ReadUInt32();
    // Reads a signed 64-bit integer.
    std::int64_t ReadInt64();
    // Reads an unsigned 64-bit integer.
    std::uint64_t ReadUInt64();
    // Reads a single-precision real.
    float ReadSingle();
    // Reads a double-precision real.
    double ReadDouble();
    // Up to `count` bytes (fewer at the end) in a new array. Throws engine::ArgumentException
    // for a negative count.
    ByteArray ReadBytes(int count);

    // The stream underneath.
    const std::shared_ptr<MemoryStream>& BaseStream() const { return stream_; }
    // Ends the reader's life; the stream stays open for its owner.
    void Close() { closed_ = true; }

private:
    template <class T>
    T ReadLittleEndian();
    MemoryStream& Stream();

    std::shared_ptr<MemoryStream> stream_;
    bool closed_ = false;
};

// Writes little-endian fields into a stream. A write past the end throws
// engine::InvalidOperationException and writes nothing.
class BinaryWriter {
public:
    // Throws engine::ArgumentException when `stream` is missing.
    explicit BinaryWriter(std::shared_ptr<MemoryStream> stream);

    // All writes throw engine::InvalidOperationException after Close (or when the stream is
    // closed).
    void WriteByte(std::uint8_t value);
    // Writes a signed byte.
    void WriteSByte(std::int8_t value);
    // Writes one byte: 1 for true, 0 for false.
    void WriteBoolean(bool value);
    // Writes a signed 16-bit integer.
    void WriteInt16(std::int16_t value);
    // Writes an unsigned 16-bit integer.
    void WriteUInt16(std::uint16_t value);
    // Writes a signed 32-bit integer.
    void WriteInt32(std::int32_t value);
    // Writes an unsigned 32-bit integer.
    void WriteUInt32(std::uint32_t value);
    // Writes a signed 64-bit integer.
    void WriteInt64(std::int64_t value);
    // Writes an unsigned 64-bit integer.
    void WriteUInt64(std::uint64_t value);
    // Writes a single-precision real.
    void WriteSingle(float value);
    // Writes a double-precision real.
    void WriteDouble(double value);
    // Writes the bytes as they are.
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // Writes go straight to the stream; kept for callers that flush by habit.
    void Flush();

    // The stream underneath.
    const std::shared_ptr<MemoryStream>& BaseStream() const { return stream_; }
    // Ends the writer's life; the stream stays open for its owner.
    void Close() { closed_ = true; }

private:
    template <class T>
    void WriteLittleEndian(T value);
    MemoryStream& Stream();

    std::shared_ptr<MemoryStream> stream_;
    bool closed_ = false;
};

}  // namespace CustomDataStruct
