// The message builder and reader: the bytes each field becomes, the bytes each read takes, and
// the errors of the wrong mode, of a closed buffer and of running out of data.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "net/ByteBuffer.h"

namespace {

using CustomDataStruct::ByteBuffer;
using CustomDataStruct::NewByteArray;
using Bytes = CustomDataStruct::ByteVector;

// Checks ByteBuffer with two tables, in which each case gets a fresh buffer, and with short
// sequences in which one call leaves the state that the next one checks. A default-constructed
// buffer writes and gives up its bytes through ToBytes, while one built on an array reads from it.
// Writes and reads have separate tables because the encodings are not symmetric: ints, floats and
// doubles are big-endian both ways, but shorts and longs are written big-endian and read
// little-endian. A round trip through one buffer and another therefore appears only for floats and
// doubles.
struct WriteCase {
    const char* what;
    std::function<void(ByteBuffer&)> write;
    Bytes expected;
};

// Multi-byte numbers go out high byte first and negatives as two's complement, so the short -2
// becomes FF FE. Strings are written as their bare UTF-8 bytes, which is why the empty string adds
// nothing.
TEST(ByteBufferTest, EachWriteAppendsTheFieldInItsWireEncoding) {
    const WriteCase cases[] = {
        {"WriteByte(0xAB)", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
        {"WriteShort(1)", [](ByteBuffer& b) { b.WriteShort(1); }, {0x00, 0x01}},
        {"WriteShort(-2)", [](ByteBuffer& b) { b.WriteShort(-2); }, {0xFF, 0xFE}},
        {"WriteInt(1)", [](ByteBuffer& b) { b.WriteInt(1); }, {0, 0, 0, 1}},
        {"WriteInt(-2)", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"WriteLong(1)", [](ByteBuffer& b) { b.WriteLong(1); }, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"WriteLong(0x0102030405060708)",
         [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"WriteFloat(1.0)", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"WriteDouble(1.0)",
         [](ByteBuffer& b) { b.WriteDouble(1.0); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"WriteString(abc)", [](ByteBuffer& b) { b.WriteString("abc"); }, {0x61, 0x62, 0x63}},
        {"WriteString(é)", [](ByteBuffer& b) { b.WriteString("\xC3\xA9"); }, {0xC3, 0xA9}},
        {"WriteString(empty)", [](ByteBuffer& b) { b.WriteString(""); }, {}},
        {"WriteBytes(01 02)",
         [](ByteBuffer& b) {
             b.WriteBytes(NewByteArray({1, 2}));
         },
         {1, 2}},
        {"WriteString(abc) then WriteInt(7)",
         [](ByteBuffer& b) {
             // Nothing marks where the string ends: the three letters are followed directly by the
             // four bytes of the int, 7 bytes in all. A length prefix or a terminator would show
             // up here.
             b.WriteString("abc");
             b.WriteInt(7);
         },
         {0x61, 0x62, 0x63, 0, 0, 0, 7}},
    };
    for (const auto& c : cases) {
        // A new buffer for each case keeps bytes from an earlier write out of the comparison.
        ByteBuffer buffer;
        c.write(buffer);
        EXPECT_EQ(*buffer.ToBytes(), c.expected) << c.what;
    }
}

// Each read returns its value as text, so that one table can hold integers, floating-point numbers
// and strings. The text also shows signedness: FF FF gives 65535 from an unsigned short and would
// give -1 from a signed one.
struct ReadCase {
    const char* what;
    Bytes bytes;
    std::function<std::string(ByteBuffer&)> read;
    std::string expected;
};

// The low-byte-first cases work out as 00 01 = 0 + 1 * 256 = 256 for the short, and a final 01 in
// eight bytes = 1 * 2^56 = 72057594037927936 for the long. std::to_string prints six decimals, so
// the float and double rows check only that much; exact values are left to the round-trip test.
TEST(ByteBufferTest, EachReadTakesTheFieldInItsWireEncoding) {
    const ReadCase cases[] = {
        {"ReadByte", {0xAB}, [](ByteBuffer& b) { return std::to_string(b.ReadByte()); }, "171"},
        // Little-endian and unsigned, unlike WriteShort.
        {"ReadShort 00 01",
         {0x00, 0x01},
         [](ByteBuffer& b) { return std::to_string(b.ReadShort()); },
         "256"},
        {"ReadShort FF FF",
         {0xFF, 0xFF},
         [](ByteBuffer& b) { return std::to_string(b.ReadShort()); },
         "65535"},
        {"ReadInt 00 00 00 01",
         {0, 0, 0, 1},
         [](ByteBuffer& b) { return std::to_string(b.ReadInt()); },
         "1"},
        {"ReadInt FF FF FF FE",
         {0xFF, 0xFF, 0xFF, 0xFE},
         [](ByteBuffer& b) { return std::to_string(b.ReadInt()); },
         "-2"},
        // Little-endian, unlike WriteLong.
        {"ReadLong 00 .. 01",
         {0, 0, 0, 0, 0, 0, 0, 1},
         [](ByteBuffer& b) { return std::to_string(b.ReadLong()); },
         "72057594037927936"},
        {"ReadLong FE FF .. FF",
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteBuffer& b) { return std::to_string(b.ReadLong()); },
         "-2"},
        {"ReadFloat 3F 80 00 00",
         {0x3F, 0x80, 0, 0},
         [](ByteBuffer& b) { return std::to_string(b.ReadFloat()); },
         "1.000000"},
        {"ReadDouble 3F F0 ..",
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         [](ByteBuffer& b) { return std::to_string(b.ReadDouble()); },
         "1.000000"},
        {"ReadDouble C0 09 21 FB 54 44 2D 18",
         {0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18},
         [](ByteBuffer& b) { return std::to_string(b.ReadDouble()); },
         "-3.141593"},
        {"ReadString valid UTF-8",
         {0x68, 0xC3, 0xA9},
         [](ByteBuffer& b) { return b.ReadString(); },
         "h\xC3\xA9"},
        // Invalid UTF-8: one U+FFFD per maximal invalid part, decoding goes on after it.
        {"ReadString stray byte",
         {0x68, 0xFF, 0x69},
         [](ByteBuffer& b) { return b.ReadString(); },
         "h\xEF\xBF\xBDi"},
        {"ReadString cut sequence",
         {0xE2, 0x82, 0x41},
         [](ByteBuffer& b) { return b.ReadString(); },
         "\xEF\xBF\xBD"
         "A"},
        {"ReadString cut at the end",
         {0x41, 0xF0, 0x9F, 0x98},
         [](ByteBuffer& b) { return b.ReadString(); },
         "A\xEF\xBF\xBD"},
        {"ReadString overlong",
         {0xC0, 0xAF},
         [](ByteBuffer& b) { return b.ReadString(); },
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"ReadString surrogate",
         {0xED, 0xA0, 0x80},
         [](ByteBuffer& b) { return b.ReadString(); },
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"ReadString four-byte",
         {0xF0, 0x9F, 0x98, 0x80},
         [](ByteBuffer& b) { return b.ReadString(); },
         "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        ByteBuffer buffer(NewByteArray(c.bytes));
        EXPECT_EQ(c.read(buffer), c.expected) << c.what;
    }
}

// Exact equality is right here although neither value has an exact binary form: both sides hold
// the same rounded number, and a round trip that keeps every bit must return it.
TEST(ByteBufferTest, FloatsAndDoublesComeBackAsWritten) {
    ByteBuffer writer;
    writer.WriteFloat(-1.5e-3f);
    writer.WriteDouble(6.02214076e23);
    // The reader gets 4 + 8 = 12 bytes with no type marks, so the reads must follow the order of
    // the writes.
    ByteBuffer reader(writer.ToBytes());
    EXPECT_EQ(reader.ReadFloat(), -1.5e-3f);
    EXPECT_EQ(reader.ReadDouble(), 6.02214076e23);
}

TEST(ByteBufferTest, StringAndBytesTakeTheRestAndAreEmptyAtTheEnd) {
    // The leading int is 5 while only two bytes follow it. ReadString still returns "hi", which
    // shows that it takes whatever is left and does not treat the int before it as a length.
    ByteBuffer buffer(NewByteArray({0, 0, 0, 5, 0x68, 0x69}));
    EXPECT_EQ(buffer.ReadInt(), 5);
    EXPECT_EQ(buffer.ReadString(), "hi");
    const auto rest = buffer.ReadBytes();
    // Stops the test before the dereference below if the result is null: at the end of the data an
    // empty array is expected, not a missing one.
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->empty());
    EXPECT_EQ(buffer.ReadString(), "");
}

TEST(ByteBufferTest, ReadBytesCopiesTheRest) {
    auto source = NewByteArray({9, 1, 2});
    ByteBuffer buffer(source);
    EXPECT_EQ(buffer.ReadByte(), 9);
    // One byte is already consumed, so the rest starts at index 1 of the source, the very element
    // that is changed below.
    const auto rest = buffer.ReadBytes();
    EXPECT_EQ(*rest, (Bytes{1, 2}));
    (*source)[1] = 7;
    EXPECT_EQ(*rest, (Bytes{1, 2})) << "a copy, not a view";
}

TEST(ByteBufferTest, ToBytesReturnsEverythingSoFarAndWritesGoOn) {
    ByteBuffer buffer;
    buffer.WriteInt(1);
    const auto first = buffer.ToBytes();
    buffer.WriteShort(2);
    // Flush adds no bytes of its own: the second result is just the int and the short, 4 + 2 = 6
    // bytes.
    buffer.Flush();
    const auto second = buffer.ToBytes();
    EXPECT_EQ(*first, (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(*second, (Bytes{0, 0, 0, 1, 0, 2}));
    // Compares the array handles, not their contents: each ToBytes call gives a separate array, so
    // the first keeps its four bytes while writing goes on.
    EXPECT_NE(first, second);
}

TEST(ByteBufferTest, AFixedWidthReadPastTheEndFailsAndConsumesNothing) {
    ByteBuffer buffer(NewByteArray({1, 2, 3}));
    EXPECT_THROW(buffer.ReadInt(), engine::IOException);
    EXPECT_THROW(buffer.ReadLong(), engine::IOException);
    EXPECT_THROW(buffer.ReadDouble(), engine::IOException);
    // All three bytes are still there after three failed reads, so a failed read leaves the
    // position where it was. Had ReadInt taken what it could before throwing, this would come back
    // short.
    EXPECT_EQ(*buffer.ReadBytes(), (Bytes{1, 2, 3}));
    EXPECT_THROW(buffer.ReadByte(), engine::IOException);
}

TEST(ByteBufferTest, TheModeDecidesWhichOperationsWork) {
    ByteBuffer reader(NewByteArray({1}));
    EXPECT_THROW(reader.WriteByte(1), engine::NullReferenceException);
    EXPECT_THROW(reader.WriteString("x"), engine::NullReferenceException);
    EXPECT_THROW(reader.ToBytes(), engine::NullReferenceException);
    EXPECT_THROW(reader.Flush(), engine::NullReferenceException);
    // The refused calls leave the reader usable, with its single byte unread.
    EXPECT_EQ(reader.ReadByte(), 1);

    ByteBuffer writer;
    EXPECT_THROW(writer.ReadByte(), engine::NullReferenceException);
    EXPECT_THROW(writer.ReadString(), engine::NullReferenceException);
    // The mode is right here, so the null array is reported as a bad argument and not as the
    // wrong-mode error of the two lines above.
    EXPECT_THROW(writer.WriteBytes(nullptr), engine::ArgumentException);

    ByteBuffer fromNothing(nullptr);
    fromNothing.WriteByte(4);
    EXPECT_EQ(*fromNothing.ToBytes(), (Bytes{4})) << "no array means write mode";
}

// Close is not repeatable: a second call throws the same exception as any other use after closing,
// in both modes. Code that may reach Close twice has to keep track of that itself.
TEST(ByteBufferTest, EveryCallAfterCloseFails) {
    ByteBuffer writer;
    writer.WriteInt(1);
    writer.Close();
    EXPECT_THROW(writer.WriteInt(1), engine::NullReferenceException);
    EXPECT_THROW(writer.ToBytes(), engine::NullReferenceException);
    EXPECT_THROW(writer.Flush(), engine::NullReferenceException);
    EXPECT_THROW(writer.Close(), engine::NullReferenceException);

    ByteBuffer reader(NewByteArray({1, 2}));
    reader.Close();
    EXPECT_THROW(reader.ReadByte(), engine::NullReferenceException);
    EXPECT_THROW(reader.ReadBytes(), engine::NullReferenceException);
    EXPECT_THROW(reader.Close(), engine::NullReferenceException);
}

}  // namespace
