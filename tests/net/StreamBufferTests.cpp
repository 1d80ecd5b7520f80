// The fixed-size stream buffer and the process-wide pools: exact-size reuse, zeroing, the cap
// on pooled arrays, the size errors, overlap-safe copies and the flags that decide what a
// buffer hands out.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/Exceptions.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"

namespace {

using CustomDataStruct::ByteArray;
using CustomDataStruct::NewByteArray;
using CustomDataStruct::StreamBuffer;
using Pool = CustomDataStruct::StreamBufferPool;
using Bytes = CustomDataStruct::ByteVector;

// Sizes no other test of this program pools, so counts and identities are this test's own.
constexpr int kOddSize = 7919;

bool AllZero(const ByteArray& array) {
    return std::all_of(array->begin(), array->end(), [](std::uint8_t b) { return b == 0; });
}

// Passes only if `call` throws ArgumentException with exactly this text. Returning normally is a
// failure, and an exception of another type leaves the helper and fails the test.
void ExpectSizeError(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "expectedSize must > 0!");
    }
}

TEST(StreamBufferPoolTest, ARecycledArrayComesBackZeroedForItsOwnLengthOnly) {
    auto array = Pool::GetBuffer(kOddSize);
    ASSERT_EQ(array->size(), static_cast<std::size_t>(kOddSize));
    EXPECT_TRUE(AllZero(array));
    // The non-zero fill makes the later zero check meaningful: without clearing, the 0x5A bytes
    // would still be there.
    std::fill(array->begin(), array->end(), std::uint8_t{0x5A});
    const auto* identity = array.get();
    Pool::RecycleBuffer(array);

    // One byte longer than the pooled array. A pool that matched by nearest size could mix the two
    // up; this one must leave the 7919-byte array for the next request of that length.
    const auto other = Pool::GetBuffer(kOddSize + 1);
    EXPECT_NE(other.get(), identity);
    const auto again = Pool::GetBuffer(kOddSize);
    EXPECT_EQ(again.get(), identity);
    EXPECT_TRUE(AllZero(again));
}

TEST(StreamBufferPoolTest, AnyArrayMayBeRecycledAndIsHandedOutByLength) {
    constexpr int kSize = kOddSize + 3;
    auto foreign = NewByteArray(kSize);
    std::fill(foreign->begin(), foreign->end(), std::uint8_t{0xC3});
    const auto* identity = foreign.get();
    // The count goes up by one on recycling and returns to this value once the array is taken out
    // again, although the pool did not create the array.
    const auto before = Pool::bufferCount();
    Pool::RecycleBuffer(foreign);
    EXPECT_EQ(Pool::bufferCount(), before + 1);
    const auto back = Pool::GetBuffer(kSize);
    EXPECT_EQ(back.get(), identity);
    EXPECT_TRUE(AllZero(back));
    EXPECT_EQ(Pool::bufferCount(), before);
}

TEST(StreamBufferPoolTest, MoreThanFiveHundredPooledArraysDropTheNextOne) {
    constexpr int kSize = kOddSize + 2;
    const int before = Pool::bufferCount();
    // The fill below only works from at most 500 arrays. With 3 already pooled, for example, toAdd
    // is 500 + 1 - 3 = 498, and 3 + 498 = 501.
    ASSERT_LE(before, Pool::BUFFER_POOL_SIZE);
    // Fill the pool to 501 arrays: the cap test is "more than 500", so the 501st still goes in.
    const int toAdd = Pool::BUFFER_POOL_SIZE + 1 - before;
    for (int i = 0; i < toAdd; ++i)
        Pool::RecycleBuffer(NewByteArray(kSize));
    EXPECT_EQ(Pool::bufferCount(), 501);

    auto dropped = NewByteArray(kSize);
    const auto* identity = dropped.get();
    Pool::RecycleBuffer(dropped);
    EXPECT_EQ(Pool::bufferCount(), 501);

    // Take this test's arrays out again; the dropped one is not among them.
    for (int i = 0; i < toAdd; ++i)
        EXPECT_NE(Pool::GetBuffer(kSize).get(), identity);
    EXPECT_EQ(Pool::bufferCount(), before);
}

TEST(StreamBufferPoolTest, SizesBelowOneAreRefused) {
    ExpectSizeError([] { Pool::GetBuffer(0); });
    ExpectSizeError([] { Pool::GetBuffer(-3); });
    ExpectSizeError([] { Pool::GetStream(0, true, true); });
    ExpectSizeError([] { StreamBuffer(0, true, true); });
    StreamBuffer buffer(16, true, true);
    // Offset 4 lies inside the 16 bytes, so it is the length of 0 that is refused, with the same
    // text as a bad size.
    ExpectSizeError([&] { buffer.ToArray(4, 0); });
    ExpectSizeError([&] { Pool::GetBuffer(buffer, 4, 0); });
}

TEST(StreamBufferPoolTest, MissingAndEmptyArraysChangeNothing) {
    const auto arrays = Pool::bufferCount();
    const auto streams = Pool::streamCount();
    Pool::RecycleBuffer(nullptr);
    // An empty array is not pooled, which fits GetBuffer: it refuses length 0, so such an array
    // could never be handed out.
    Pool::RecycleBuffer(NewByteArray(0));
    Pool::RecycleStream(nullptr);
    EXPECT_EQ(Pool::bufferCount(), arrays);
    EXPECT_EQ(Pool::streamCount(), streams);
}

TEST(StreamBufferPoolTest, DeepCopyCopiesIntoAPooledArray) {
    EXPECT_EQ(Pool::DeepCopy(nullptr), nullptr);
    const auto empty = NewByteArray(0);
    const auto emptyCopy = Pool::DeepCopy(empty);
    ASSERT_TRUE(emptyCopy);
    EXPECT_TRUE(emptyCopy->empty());
    // Compares the pointers, not the contents: even an empty copy is a separate array.
    EXPECT_NE(emptyCopy, empty);

    // Puts a three-byte array in the pool first, so that its address can show below that DeepCopy
    // draws from the pool.
    auto pooled = Pool::GetBuffer(3);
    const auto* identity = pooled.get();
    Pool::RecycleBuffer(pooled);
    const auto copy = Pool::DeepCopy(NewByteArray({7, 8, 9}));
    EXPECT_EQ(*copy, (Bytes{7, 8, 9}));
    EXPECT_EQ(copy.get(), identity);
}

TEST(StreamBufferPoolTest, ARecycledStreamComesBackZeroedRewoundAndWithTheNewFlags) {
    auto stream = Pool::GetStream(kOddSize, true, true);
    // Leaves both non-zero bytes and a position of 4 behind, so the zeroing and the rewinding each
    // have something to undo.
    stream->binaryWriter()->WriteInt32(0x01020304);
    EXPECT_EQ(stream->Position(), 4);
    const auto* identity = stream.get();
    const auto streams = Pool::streamCount();
    Pool::RecycleStream(stream);
    EXPECT_EQ(Pool::streamCount(), streams + 1);

    const auto again = Pool::GetStream(kOddSize, false, true);
    EXPECT_EQ(again.get(), identity);
    EXPECT_EQ(Pool::streamCount(), streams);
    EXPECT_TRUE(AllZero(again->GetBuffer()));
    EXPECT_EQ(again->Position(), 0);
    EXPECT_FALSE(again->canWrite());
    EXPECT_TRUE(again->canRead());
    // `again` still holds the first stream, so a request of the same size must get another one.
    EXPECT_NE(Pool::GetStream(kOddSize, true, true).get(), identity) << "taken";
}

TEST(StreamBufferPoolTest, ThreadsSharingThePoolAlwaysGetZeroedArraysOfTheirSize) {
    std::atomic<int> dirty{0};
    auto work = [&](std::uint8_t mark) {
        for (int i = 0; i < 2000; ++i) {
            // Only four sizes, 16 to 19, so the three threads keep exchanging the same arrays.
            // Their marks are all non-zero, so a body that was not cleared is noticed whichever
            // thread wrote it.
            const int size = 16 + (i % 4);
            auto array = Pool::GetBuffer(size);
            if (array->size() != static_cast<std::size_t>(size) || !AllZero(array)) ++dirty;
            std::fill(array->begin(), array->end(), mark);
            // Moving the pointer gives up this thread's share, as another thread may receive the
            // array at once.
            Pool::RecycleBuffer(std::move(array));
        }
    };
    std::thread a(work, std::uint8_t{1});
    std::thread b(work, std::uint8_t{2});
    // The test's own thread is the third worker. `dirty` is read only after both joins.
    work(3);
    a.join();
    b.join();
    EXPECT_EQ(dirty, 0);
}

TEST(StreamBufferTest, ToArrayCopiesIntoPooledArrays) {
    StreamBuffer buffer(8, true, true);
    buffer.CopyFrom(NewByteArray({1, 2, 3, 4, 5, 6, 7, 8}), 0, 0, 8);
    EXPECT_EQ(*buffer.ToArray(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // The arguments are offset and length, so (2, 3) yields the bytes at 2, 3 and 4.
    EXPECT_EQ(*buffer.ToArray(2, 3), (Bytes{3, 4, 5}));
    EXPECT_EQ(*Pool::GetBuffer(buffer), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(*Pool::GetBuffer(buffer, 6, 2), (Bytes{7, 8}));
    // The range is checked by its end: 6 + 3 = 9 exceeds 8, while (6, 2) above ends exactly at 8
    // and passes.
    EXPECT_THROW(buffer.ToArray(6, 3), engine::ArgumentException);
    EXPECT_THROW(buffer.ToArray(-1, 2), engine::ArgumentException);
}

TEST(StreamBufferTest, CopiesWithinTheOwnArrayAreMemoryMoves) {
    StreamBuffer buffer(12, true, true);
    buffer.CopyFrom(NewByteArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 0, 0, 12);
    // Takes six bytes from offset 4 to offset 0, so the ranges share bytes 4 and 5.
    buffer.CopyFrom(buffer.GetBuffer(), 4, 0, 6);
    EXPECT_EQ(*buffer.GetBuffer(), (Bytes{4, 5, 6, 7, 8, 9, 6, 7, 8, 9, 10, 11}));
    // The reverse direction, from offset 0 to offset 2. A plain front-to-back byte loop would read
    // bytes it had just written and repeat 4, 5 all through the target range; the expected result
    // needs a memmove.
    buffer.CopyTo(buffer.GetBuffer(), 0, 2, 6);
    EXPECT_EQ(*buffer.GetBuffer(), (Bytes{4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11}));
}

TEST(StreamBufferTest, CopiesOutsideEitherArrayFailAndCopyNothing) {
    StreamBuffer buffer(4, true, true);
    const auto source = NewByteArray({1, 2, 3, 4, 5, 6});
    // Five bytes overrun the four-byte buffer although the source has six. The next call fits the
    // buffer but overruns the source, 3 + 4 = 7 against 6.
    EXPECT_THROW(buffer.CopyFrom(source, 0, 0, 5), engine::ArgumentException);
    EXPECT_THROW(buffer.CopyFrom(source, 3, 0, 4), engine::ArgumentException);
    EXPECT_THROW(buffer.CopyFrom(source, -1, 0, 2), engine::ArgumentException);
    EXPECT_THROW(buffer.CopyFrom(source, 0, 0, -1), engine::ArgumentException);
    EXPECT_THROW(buffer.CopyFrom(nullptr, 0, 0, 1), engine::ArgumentException);
    EXPECT_TRUE(AllZero(buffer.GetBuffer()));

    auto target = NewByteArray(2);
    // Here the target is too short, 1 + 2 = 3 against 2; in the next call the buffer's own range
    // is, 3 + 2 = 5 against 4.
    EXPECT_THROW(buffer.CopyTo(target, 0, 1, 2), engine::ArgumentException);
    EXPECT_THROW(buffer.CopyTo(target, 3, 0, 2), engine::ArgumentException);
    EXPECT_TRUE(AllZero(target));
}

TEST(StreamBufferTest, TheFlagsDecideWhatIsHandedOut) {
    StreamBuffer readOnly(8, false, true);
    try {
        readOnly.binaryWriter();
        ADD_FAILURE() << "a writer was handed out";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "The stream buffer can not write!");
    }
    EXPECT_TRUE(readOnly.binaryReader());
    // One of the two flags is enough for the raw stream; it is refused only when both are off.
    EXPECT_TRUE(readOnly.memStream());

    StreamBuffer writeOnly(8, true, false);
    try {
        writeOnly.binaryReader();
        ADD_FAILURE() << "a reader was handed out";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "The stream buffer can not read!");
    }

    StreamBuffer neither(8, false, false);
    try {
        neither.memStream();
        ADD_FAILURE() << "a stream was handed out";
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "The stream buffer can not read and can not write!");
    }
    // The flags may change during a buffer's life, and the next request follows the new ones.
    neither.SetOperate(true, false);
    EXPECT_TRUE(neither.binaryWriter());
}

TEST(StreamBufferTest, ReaderAndWriterAreLittleEndianAndNeverGrowTheBuffer) {
    StreamBuffer buffer(6, true, true);
    auto writer = buffer.binaryWriter();
    writer->WriteInt32(0x01020304);
    EXPECT_EQ(*buffer.ToArray(0, 4), (Bytes{4, 3, 2, 1}));
    // Four of the six bytes are used, so another Int32 does not fit. Because the failed write
    // leaves the position at 4, the Int16 that follows still fits and fills the buffer.
    EXPECT_THROW(writer->WriteInt32(5), engine::InvalidOperationException);
    EXPECT_EQ(buffer.Position(), 4) << "a write that does not fit writes nothing";
    writer->WriteInt16(-2);

    // Reader and writer share one position, which now stands at 6, so it must be rewound before
    // reading.
    buffer.SetPosition(0);
    auto reader = buffer.binaryReader();
    EXPECT_EQ(reader->ReadInt32(), 0x01020304);
    EXPECT_EQ(reader->ReadInt16(), -2);
    // Reading past the end raises IOException, unlike writing past it, which raises
    // InvalidOperationException.
    EXPECT_THROW(reader->ReadByte(), engine::IOException);
}

TEST(StreamBufferTest, PositionNeedsTheStreamAndADisposedBufferRefusesEverything) {
    StreamBuffer buffer(4, true, true);
    // A new buffer has no stream yet, so there is no position to read or set until ResetStream has
    // run.
    EXPECT_THROW(buffer.Position(), engine::NullReferenceException);
    EXPECT_THROW(buffer.SetPosition(1), engine::NullReferenceException);
    buffer.ResetStream();
    EXPECT_EQ(buffer.Position(), 0);

    // Taken before Dispose because memStream() itself throws afterwards; the held stream shows
    // that Dispose closes it too.
    const auto stream = buffer.memStream();
    buffer.Dispose();
    EXPECT_THROW(buffer.size(), engine::NullReferenceException);
    EXPECT_THROW(buffer.GetBuffer(), engine::NullReferenceException);
    EXPECT_THROW(buffer.memStream(), engine::NullReferenceException);
    EXPECT_THROW(buffer.ToArray(), engine::NullReferenceException);
    EXPECT_THROW(stream->Position(), engine::InvalidOperationException) << "the stream is closed";
}

}  // namespace
