// The locked queue between the network threads and the main thread, and the send thread's
// semaphore.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/HjTcpNetwork.h"
#include "net/MessageQueue.h"
#include "net/StreamBufferPool.h"

namespace {

using CustomDataStruct::ByteArray;
using CustomDataStruct::NewByteArray;
using Networks::HjSemaphore;
using Networks::MessageQueue;
using Pool = CustomDataStruct::StreamBufferPool;

// Runs MessageQueue first on one thread and then between a producer and a consumer, and
// HjSemaphore between two threads. MoveTo empties the queue into vectors owned by the caller,
// keeping codes and arrays at matching positions, while ByteCount adds up the array lengths, here
// 1 + 2 = 3. The threaded tests join the other thread before they check the final results.
TEST(MessageQueueTest, MoveToHandsOverEverythingInOrderWithCodesPaired) {
    MessageQueue queue(10);
    EXPECT_TRUE(queue.Empty());
    queue.Add(1, NewByteArray({0xA}));
    queue.Add(2, NewByteArray({0xB, 0xB}));
    EXPECT_FALSE(queue.Empty());
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.ByteCount(), 3u);

    std::vector<int> codes = {9};
    std::vector<ByteArray> arrays = {NewByteArray({9})};
    queue.MoveTo(codes, arrays);
    EXPECT_EQ(codes, (std::vector<int>{9, 1, 2})) << "appended, not replaced";
    ASSERT_EQ(arrays.size(), 3u);
    EXPECT_EQ(arrays[2]->size(), 2u);
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.ByteCount(), 0u);

    queue.Add(NewByteArray({1}));
    std::vector<ByteArray> only;
    queue.MoveTo(only);
    EXPECT_EQ(only.size(), 1u);
}

TEST(MessageQueueTest, DisposeRecyclesWhatIsQueuedOnceAndTheQueueKeepsWorking) {
    constexpr int kSize = 6043;  // a size of this test's own
    MessageQueue queue(10);
    queue.Add(1, Pool::GetBuffer(kSize));
    queue.Add(2, Pool::GetBuffer(kSize));
    // Taken after both GetBuffer calls, so the rise of two can come only from Dispose handing the
    // arrays back.
    const auto pooled = Pool::bufferCount();
    queue.Dispose();
    EXPECT_EQ(Pool::bufferCount(), pooled + 2);
    EXPECT_TRUE(queue.Empty());

    queue.Add(3, Pool::GetBuffer(kSize));
    queue.Dispose();
    EXPECT_FALSE(queue.Empty()) << "only the first Dispose recycles";
    // The entry left behind by the second Dispose is still intact and can be moved out as usual.
    std::vector<int> codes;
    std::vector<ByteArray> arrays;
    queue.MoveTo(codes, arrays);
    EXPECT_EQ(codes, (std::vector<int>{3}));
}

TEST(MessageQueueTest, AProducerAndAConsumerThreadLoseNothing) {
    MessageQueue queue(10);
    constexpr int kCount = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i)
            queue.Add(i, nullptr);
    });
    std::vector<int> codes;
    std::vector<ByteArray> arrays;
    // Polls without blocking: a MoveTo on an empty queue appends nothing, and the loop simply
    // tries again. Null arrays are queued like others, so both vectors end up the same length.
    while (codes.size() < static_cast<std::size_t>(kCount))
        queue.MoveTo(codes, arrays);
    producer.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(codes[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(arrays.size(), codes.size());
}

// Units may be produced before the waiter asks for them and must be kept until then. A lost one
// would leave the waiter blocked and the test stuck in join, so reaching the total of 1000 + 3 is
// itself part of the check.
TEST(HjSemaphoreTest, AWaiterTakesTheUnitsProducedForItAndNoWakeUpIsLost) {
    HjSemaphore semaphore;
    std::atomic<int> taken{0};
    std::thread waiter([&] {
        for (int i = 0; i < 1000; ++i) {
            semaphore.WaitResource();
            ++taken;
        }
        semaphore.WaitResource(3);
        taken += 3;
    });
    for (int i = 0; i < 1000; ++i)
        semaphore.ProduceResrouce();
    semaphore.ProduceResrouce(3);
    waiter.join();
    EXPECT_EQ(taken, 1003);
}

}  // namespace
