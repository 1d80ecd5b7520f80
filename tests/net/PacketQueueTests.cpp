// The receive queue on its own: packets keep their order and bodies across blocks, blocks come
// back for reuse, the producer is held back at the block cap, and the consumer's arrays.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/PacketQueue.h"

namespace {

using CustomDataStruct::ByteVector;
using Networks::PacketBlockPtr;
using Networks::PacketBodies;
using Networks::PacketIndex;
using Networks::PacketQueue;
using namespace std::chrono_literals;

struct Taken {
    int code;
    ByteVector body;
    bool operator==(const Taken&) const = default;
};

// Drains the queue as a consumer does: MoveTo hands over the blocks, each body is copied out while
// its block is still held, and only then do the blocks go back. The results own their bytes, so
// they outlive EndBatch and GiveBack.
std::vector<Taken> TakeAll(PacketQueue& queue, PacketBodies& bodies) {
    std::vector<PacketBlockPtr> blocks;
    queue.MoveTo(blocks);
    std::vector<Taken> taken;
    for (const auto& block : blocks) {
        for (const auto& packet : block->index) {
            const auto& array = bodies.Copy(block->Body(packet));
            taken.push_back({packet.code, *array});
        }
    }
    bodies.EndBatch();
    queue.GiveBack(blocks);
    return taken;
}

TEST(PacketQueueTest, PacketsArriveInOrderWithTheirBodiesAcrossBlocks) {
    PacketQueue queue(4);
    PacketBodies bodies;
    const std::uint8_t frames[] = {9, 9, 1, 2, 9, 3};  // bodies at 2 (two bytes) and 5 (one)
    // Each entry is code, offset and length into `frames`: {7, 2, 2} covers frames[2..3], which is
    // {1, 2}, and the 9s belong to no body.
    const PacketIndex index[] = {{7, 2, 2}, {8, 5, 1}, {-1, 0, 0}};
    queue.Add(1, std::vector<std::uint8_t>{0xAA});
    queue.Flush();
    queue.AddSpan(frames, index);
    queue.Add(2, {});
    queue.Flush();
    EXPECT_EQ(queue.Count(), 5u);
    // The whole span counts, with the bytes no body refers to: 1 + 6 = 7.
    EXPECT_EQ(queue.ByteCount(), 1u + sizeof frames);
    EXPECT_EQ(TakeAll(queue, bodies),
              (std::vector<Taken>{{1, {0xAA}}, {7, {1, 2}}, {8, {3}}, {-1, {}}, {2, {}}}));
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.FreeBlockCount(), queue.BlockCount()) << "every block came back";
}

TEST(PacketQueueTest, TheProducerWaitsAtTheBlockCapUntilBlocksComeBack) {
    PacketQueue queue(2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(queue.WaitForRoom(100, 1000, 0ms));
        queue.Add(i, {});
        queue.Flush();
    }
    // Two packets without bodies are far below the caps of 100 packets and 1000 bytes, so only the
    // block cap can refuse here.
    EXPECT_FALSE(queue.WaitForRoom(100, 1000, 1ms)) << "both blocks are queued";
    PacketBodies bodies;
    EXPECT_EQ(TakeAll(queue, bodies).size(), 2u);
    EXPECT_TRUE(queue.WaitForRoom(100, 1000, 0ms));
    queue.Add(5, std::vector<std::uint8_t>(600, 1));
    queue.Flush();
    // Reaching a cap already refuses: 600 queued bytes against 600, and below, one packet against
    // one.
    EXPECT_FALSE(queue.WaitForRoom(100, 600, 0ms)) << "the byte cap holds too";
    EXPECT_FALSE(queue.WaitForRoom(1, 1000, 0ms)) << "and the packet cap";
    queue.Recycle();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.FreeBlockCount(), 2u);
    EXPECT_LE(queue.BlockCount(), 2u);
}

TEST(PacketQueueTest, BodyArraysAreReusedUnlessAHandlerKeepsThem) {
    PacketBodies bodies;
    const std::uint8_t a[] = {1, 2}, b[] = {3, 4};
    // Only the raw address is kept, so this test holds no share of the array.
    const auto* first = bodies.Copy(a).get();
    EXPECT_EQ(bodies.Copy(b).get(), first) << "nobody held the first: reused";
    // `auto` copies the pointer and so holds the array, while the reference `next` below adds no
    // holder.
    auto kept = bodies.Copy(a);
    const auto& next = bodies.Copy(b);
    EXPECT_NE(next.get(), kept.get());
    EXPECT_EQ(*kept, (ByteVector{1, 2}));
    EXPECT_EQ(*next, (ByteVector{3, 4}));
    bodies.EndBatch();
    EXPECT_EQ(*kept, (ByteVector{0, 0})) << "a kept array goes back to the pool, cleared";
}

}  // namespace
