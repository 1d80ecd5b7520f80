/*
 * Copies bytes in and out of one fixed array at a cursor, and puts little-endian numbers on top of
 * that. A typed read or write goes through one template, which converts between the value and a
 * small local array and lets MemoryStream::Read or Write copy and advance. A reader and a writer
 * made over the same stream share its one position. Stream, reader and writer each have their own
 * closed flag: closing a wrapper leaves the stream usable, while closing the stream makes reads
 * and writes through the wrappers throw.
 */
#include "net/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Exceptions.h"
#include "net/ByteOrder.h"

namespace CustomDataStruct {

MemoryStream::MemoryStream(ByteArray buffer, bool writable)
    : buffer_(std::move(buffer)), writable_(writable) {
    // Tests the member, since the parameter has already been moved from.
    if (!buffer_) throw engine::ArgumentException("MemoryStream: the buffer is missing");
}

void MemoryStream::ThrowIfClosed() const {
    if (closed_) throw engine::InvalidOperationException("Cannot access a closed Stream.");
}

std::int64_t MemoryStream::Position() const {
    ThrowIfClosed();
    return position_;
}

void MemoryStream::SetPosition(std::int64_t position) {
    ThrowIfClosed();
    if (position < 0) {
        throw engine::ArgumentException("MemoryStream: the position must not be negative");
    }
    position_ = position;
}

std::int64_t MemoryStream::Length() const {
    ThrowIfClosed();
    return static_cast<std::int64_t>(buffer_->size());
}

// Answers false after Close instead of throwing.
bool MemoryStream::CanWrite() const {
    return !closed_ && writable_;
}

int MemoryStream::Read(std::span<std::uint8_t> dst) {
    // Length() also does the closed check, which is why no ThrowIfClosed stands here.
    const auto length = Length();
    if (position_ >= length) return 0;
    const auto count = std::min<std::int64_t>(length - position_, std::ssize(dst));
    std::memcpy(dst.data(), buffer_->data() + position_, static_cast<std::size_t>(count));
    position_ += count;
    return static_cast<int>(count);
}

// The result is an int so that the byte 0xFF (255) differs from the -1 that marks the end.
int MemoryStream::ReadByte() {
    const auto length = Length();
    if (position_ >= length) return -1;
    return (*buffer_)[static_cast<std::size_t>(position_++)];
}

void MemoryStream::Write(std::span<const std::uint8_t> src) {
    ThrowIfClosed();
    if (!writable_) throw engine::InvalidOperationException("Stream does not support writing.");
    const auto length = static_cast<std::int64_t>(buffer_->size());
    // The whole write is checked before a byte moves. With 10 bytes and the position at 8, 2 bytes
    // fit and 3 throw; an empty write passes at position 10 but throws at 11.
    if (position_ > length || std::ssize(src) > length - position_) {
        throw engine::InvalidOperationException("Memory stream is not expandable.");
    }
    // An empty span may carry a null pointer, which memmove must not be given even for zero bytes.
    // memmove allows the source to overlap the target, as it can when it lies in the array that
    // GetBuffer hands out.
    if (!src.empty()) {
        std::memmove(buffer_->data() + position_, src.data(), src.size());
    }
    position_ += std::ssize(src);
}

void MemoryStream::WriteByte(std::uint8_t value) {
    Write(std::span<const std::uint8_t>(&value, 1));
}

const ByteArray& MemoryStream::GetBuffer() const {
    ThrowIfClosed();
    return buffer_;
}

void MemoryStream::Close() {
    closed_ = true;
}

BinaryReader::BinaryReader(std::shared_ptr<MemoryStream> stream) : stream_(std::move(stream)) {
    if (!stream_) throw engine::ArgumentException("BinaryReader: the stream is missing");
}

MemoryStream& BinaryReader::Stream() {
    if (closed_) throw engine::InvalidOperationException("Cannot read from a closed BinaryReader.");
    return *stream_;
}

template <class T>
T BinaryReader::ReadLittleEndian() {
    auto& stream = Stream();
    std::uint8_t bytes[sizeof(T)];
    // A short read has already advanced the position, so it is put back before the throw: at 8 of
    // 10 bytes ReadInt32 gets 2, the position goes to 10 and returns to 8.
    const auto start = stream.Position();
    if (stream.Read(bytes) != static_cast<int>(sizeof(T))) {
        stream.SetPosition(start);
        throw engine::IOException("Unable to read beyond the end of the stream.");
    }
    return byte_order::LoadLittleEndian<T>(bytes);
}

std::uint8_t BinaryReader::ReadByte() {
    return ReadLittleEndian<std::uint8_t>();
}
std::int8_t BinaryReader::ReadSByte() {
    return ReadLittleEndian<std::int8_t>();
}
bool BinaryReader::ReadBoolean() {
    return ReadLittleEndian<std::uint8_t>() != 0;
}
std::int16_t BinaryReader::ReadInt16() {
    return ReadLittleEndian<std::int16_t>();
}
std::uint16_t BinaryReader::ReadUInt16() {
    return ReadLittleEndian<std::uint16_t>();
}
std::int32_t BinaryReader::ReadInt32() {
    return ReadLittleEndian<std::int32_t>();
}
std::uint32_t BinaryReader::ReadUInt32() {
    return ReadLittleEndian<std::uint32_t>();
}
std::int64_t BinaryReader::ReadInt64() {
    return ReadLittleEndian<std::int64_t>();
}
std::uint64_t BinaryReader::ReadUInt64() {
    return ReadLittleEndian<std::uint64_t>();
}
float BinaryReader::ReadSingle() {
    return ReadLittleEndian<float>();
}
double BinaryReader::ReadDouble() {
    return ReadLittleEndian<double>();
}

ByteArray BinaryReader::ReadBytes(int count) {
    auto& stream = Stream();
    if (count < 0) throw engine::ArgumentException("BinaryReader: the count must not be negative");
    // The position may lie past the end; without the floor of 0 the negative difference would
    // become a huge size. Of 10 bytes, ReadBytes(5) gives 2 at position 8 and none at 12.
    const auto available = std::max<std::int64_t>(0, stream.Length() - stream.Position());
    auto bytes = NewByteArray(static_cast<std::size_t>(std::min<std::int64_t>(count, available)));
    stream.Read(*bytes);
    return bytes;
}

BinaryWriter::BinaryWriter(std::shared_ptr<MemoryStream> stream) : stream_(std::move(stream)) {
    if (!stream_) throw engine::ArgumentException("BinaryWriter: the stream is missing");
}

MemoryStream& BinaryWriter::Stream() {
    if (closed_) throw engine::InvalidOperationException("Cannot write to a closed BinaryWriter.");
    return *stream_;
}

template <class T>
void BinaryWriter::WriteLittleEndian(T value) {
    std::uint8_t bytes[sizeof(T)];
    byte_order::StoreLittleEndian(value, bytes);
    // Stream() throws if the writer is closed, and Write throws before copying if the field does
    // not fit, so a field is never half written.
    Stream().Write(bytes);
}

void BinaryWriter::WriteByte(std::uint8_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteSByte(std::int8_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteBoolean(bool value) {
    WriteLittleEndian<std::uint8_t>(value ? 1 : 0);
}
void BinaryWriter::WriteInt16(std::int16_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteUInt16(std::uint16_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteInt32(std::int32_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteUInt32(std::uint32_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteInt64(std::int64_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteUInt64(std::uint64_t value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteSingle(float value) {
    WriteLittleEndian(value);
}
void BinaryWriter::WriteDouble(double value) {
    WriteLittleEndian(value);
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    Stream().Write(bytes);
}

void BinaryWriter::Flush() {
    // Called for its closed check alone.
    Stream();
}

}  // namespace CustomDataStruct
