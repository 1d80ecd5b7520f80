/*
 * Serialises values into a growing byte vector, or reads them from a shared array. A buffer is in
 * write, read or closed mode, fixed at construction until Close. Writes go through Writer and
 * reads through Take, which check the mode and throw when it does not fit; Take also checks bounds
 * and advances position_. ReadString and ReadBytes consume whatever is left, so they belong after
 * the other reads.
 */
#include "net/ByteBuffer.h"

#include "engine/core/Exceptions.h"
#include "net/ByteOrder.h"

namespace CustomDataStruct {

namespace {

// U+FFFD encoded in UTF-8, three bytes.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts and the range its second byte must lie in
// (later bytes are always 80..BF). Length 0: the byte cannot start a sequence.
struct Lead {
    int length;
    std::uint8_t low;
    std::uint8_t high;
};

// The narrowed second-byte ranges after E0 and F0 reject overlong forms, which spell a small code
// point with too many bytes. C0 and C1 could start nothing but overlong forms, so they fall
// through to length 0, as do stray continuation bytes and F5 and above.
Lead LeadOf(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

}  // namespace

std::string DecodeUtf8(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    // A starting size, not a limit: one bad byte grows to the three bytes of the replacement.
    text.reserve(count);
    std::size_t i = 0;
    while (i < count) {
        const auto b = bytes[i];
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const auto lead = LeadOf(b);
        // How many bytes form a valid prefix; an invalid sequence is replaced by one U+FFFD
        // for its longest valid prefix, and decoding resumes right after that prefix.
        std::size_t valid = lead.length == 0 ? 0 : 1;
        if (valid == 1) {
            // Stops at the first byte out of range or at the end of the input, so a truncated
            // sequence also leaves valid below the lead's length. For E2 82 41, 82 fits and 41
            // does not: valid ends at 2 of 3, one replacement is written, and decoding resumes at
            // 41, giving "A".
            for (; valid < static_cast<std::size_t>(lead.length) && i + valid < count; ++valid) {
                const auto next = bytes[i + valid];
                const auto low = valid == 1 ? lead.low : std::uint8_t{0x80};
                const auto high = valid == 1 ? lead.high : std::uint8_t{0xBF};
                if (next < low || next > high) break;
            }
        }
        if (lead.length != 0 && valid == static_cast<std::size_t>(lead.length)) {
            text.append(reinterpret_cast<const char*>(bytes + i), valid);
            i += valid;
        } else {
            text.append(kReplacement);
            // A byte that cannot start a sequence has valid 0; stepping over it by 1 keeps the
            // loop moving.
            i += valid == 0 ? 1 : valid;
        }
    }
    return text;
}

ByteBuffer::ByteBuffer() : mode_(Mode::Write) {}

// A null array gives an empty write buffer rather than a read buffer, so data_ is non-null
// whenever the mode is Read.
ByteBuffer::ByteBuffer(ByteArray data) : mode_(data ? Mode::Read : Mode::Write) {
    data_ = std::move(data);
}

std::vector<std::uint8_t>& ByteBuffer::Writer() {
    if (mode_ != Mode::Write) {
        throw engine::NullReferenceException(mode_ == Mode::Closed
                                                 ? "ByteBuffer: the buffer is closed"
                                                 : "ByteBuffer: a read buffer has no writer");
    }
    return written_;
}

void ByteBuffer::Append(const std::uint8_t* bytes, std::size_t count) {
    auto& writer = Writer();
    writer.insert(writer.end(), bytes, bytes + count);
}

// Returns a pointer into the shared array, not a copy, so it must be used before the array is
// released. On failure position_ stays where it was.
const std::uint8_t* ByteBuffer::Take(std::size_t count) {
    if (mode_ != Mode::Read) {
        throw engine::NullReferenceException(mode_ == Mode::Closed
                                                 ? "ByteBuffer: the buffer is closed"
                                                 : "ByteBuffer: a write buffer has no reader");
    }
    // position_ never exceeds the size, so the subtraction cannot wrap, whereas position_ + count
    // could for a huge count. With 10 bytes and position_ 8, asking for 4 compares 2 < 4 and
    // throws.
    if (data_->size() - position_ < count) {
        throw engine::IOException("Unable to read beyond the end of the stream.");
    }
    const auto* bytes = data_->data() + position_;
    position_ += count;
    return bytes;
}

template <class T>
void ByteBuffer::WriteBigEndian(T value) {
    std::uint8_t bytes[sizeof(T)];
    byte_order::StoreBigEndian(value, bytes);
    Append(bytes, sizeof(T));
}

template <class T>
T ByteBuffer::ReadBigEndian() {
    return byte_order::LoadBigEndian<T>(Take(sizeof(T)));
}

template <class T>
T ByteBuffer::ReadLittleEndian() {
    return byte_order::LoadLittleEndian<T>(Take(sizeof(T)));
}

void ByteBuffer::WriteByte(std::uint8_t value) {
    Append(&value, 1);
}

void ByteBuffer::WriteShort(std::int16_t value) {
    WriteBigEndian(value);
}

void ByteBuffer::WriteInt(std::int32_t value) {
    WriteBigEndian(value);
}

void ByteBuffer::WriteLong(std::int64_t value) {
    WriteBigEndian(value);
}

void ByteBuffer::WriteFloat(float value) {
    WriteBigEndian(value);
}

void ByteBuffer::WriteDouble(double value) {
    WriteBigEndian(value);
}

// Writes the bare bytes, with no length prefix or terminator, so the reader cannot tell where the
// text ends if more data follows.
void ByteBuffer::WriteString(std::string_view value) {
    Append(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
}

void ByteBuffer::WriteBytes(const ByteArray& value) {
    // Called for its mode check, so a buffer in the wrong mode is reported ahead of a missing
    // array.
    Writer();
    if (!value) throw engine::ArgumentException("ByteBuffer.WriteBytes: the array is missing");
    Append(value->data(), value->size());
}

std::uint8_t ByteBuffer::ReadByte() {
    return *Take(1);
}

std::uint16_t ByteBuffer::ReadShort() {
    return ReadLittleEndian<std::uint16_t>();
}

std::int32_t ByteBuffer::ReadInt() {
    return ReadBigEndian<std::int32_t>();
}

std::int64_t ByteBuffer::ReadLong() {
    return ReadLittleEndian<std::int64_t>();
}

float ByteBuffer::ReadFloat() {
    return ReadBigEndian<float>();
}

double ByteBuffer::ReadDouble() {
    return ReadBigEndian<double>();
}

std::string ByteBuffer::ReadString() {
    // Take(0) consumes nothing but throws unless the buffer is in read mode; it runs before data_
    // is dereferenced, which is null in the other modes.
    const auto count = (Take(0), data_->size() - position_);
    return DecodeUtf8(Take(count), count);
}

ByteArray ByteBuffer::ReadBytes() {
    const auto count = (Take(0), data_->size() - position_);
    const auto* bytes = Take(count);
    // Copies the rest, so the result does not share storage with the source. With nothing left it
    // is an empty array, not null.
    return NewByteArray(std::span<const std::uint8_t>(bytes, count));
}

ByteArray ByteBuffer::ToBytes() {
    // Copies what has been written so far; the buffer stays open and later writes do not alter the
    // returned array.
    return NewByteArray(std::span<const std::uint8_t>(Writer()));
}

void ByteBuffer::Flush() {
    // Nothing is buffered elsewhere, so the mode check is the whole effect.
    Writer();
}

void ByteBuffer::Close() {
    // A second Close throws instead of being ignored.
    if (mode_ == Mode::Closed)
        throw engine::NullReferenceException("ByteBuffer: the buffer is closed");
    mode_ = Mode::Closed;
    written_ = {};
    data_.reset();
    position_ = 0;
}

}  // namespace CustomDataStruct
