// Servers that misbehave, each a real loopback connection: impossible lengths, bytes dribbled
// one at a time, floods, resets in the middle of a frame, and a server that never reads. The
// client must keep its memory bounded, report what went wrong and close without hanging.

#include <gtest/gtest.h>
#include <malloc.h>

#include <climits>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own allocator replaces malloc's; this is its count of bytes in use.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "ClientRecorder.h"
#include "EngineFixture.h"
#include "LoopbackPeer.h"
#include "net/HjTcpNetwork.h"
#include "net/StreamBufferPool.h"

namespace {

using namespace net_testing;
using CustomDataStruct::NewByteArray;
using Networks::HjTcpNetwork;
using Pool = CustomDataStruct::StreamBufferPool;

// Takes the pooled arrays of `size` out again, leaving the pool as the other tests of this
// program expect it.
void DrainPool(int size) {
    for (;;) {
        const auto before = Pool::bufferCount();
        Pool::GetBuffer(size);
        if (Pool::bufferCount() >= before) break;
    }
}

class HostileServerTest : public testing_support::EngineTest {
protected:
    HostileServerTest() : recorder(client) {
        client.SetHostPort(listener.host(), listener.port());
        client.Connect();
        peer = listener.Accept();
    }

    Listener listener;
    ProbedClient client;
    Recorder recorder;
    Peer peer;
};

TEST_F(HostileServerTest, AHugeLengthFillsTheBufferAndEndsTheConnection) {
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(peer.Send(Concat({Header(INT_MAX, 1), Bytes(5114, 0xEE)})));
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.Has(-4); }));
    EXPECT_EQ(recorder.Find(-4)->msg, "Receive from sever no enough buff size:5120");
    EXPECT_FALSE(client.IsConnect());
    EXPECT_TRUE(recorder.packets.empty());
    client.Close("done");
    EXPECT_FALSE(client.HasWorkerThreads());
}

TEST_F(HostileServerTest, AFrameThatNeverCompletesDoesNotHoldUpClose) {
    ASSERT_TRUE(peer.Send(Header(1000, 1)));
    ASSERT_TRUE(peer.Send(Bytes(10, 1)));
    client.Close("done");
    EXPECT_FALSE(client.HasWorkerThreads());
    EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(HostileServerTest, NegativeLengthsAreSkippedAndTheStreamGoesOn) {
    ASSERT_TRUE(peer.Send(Concat({Header(INT_MIN, 1), Header(-1, 2), Frame(3, {3})})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.packets.empty(); }));
    EXPECT_EQ(recorder.packets, (std::vector<Packet>{{3, {3}}}));
    EXPECT_TRUE(log().Contains(
        "Tcp receive package catch-> err111  : op=1|len=-2147483648 |6  error = expectedSize "
        "must > 0!"));
    EXPECT_TRUE(log().Contains(
        "Tcp receive package catch-> err111  : op=2|len=-1 |12  error = expectedSize must > 0!"));
    EXPECT_TRUE(client.IsConnect());
}

TEST_F(HostileServerTest, BytesArrivingOneAtATimeMakeTheSamePackets) {
    std::vector<Packet> sent;
    Bytes stream;
    for (int i = 0; i < 24; ++i) {
        Bytes body(static_cast<std::size_t>(i), static_cast<std::uint8_t>(i));
        sent.push_back({i, body});
        const auto frame = Frame(static_cast<std::int16_t>(i), body);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(peer.SendBytewise(stream));
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.packets.size() == sent.size(); }));
    EXPECT_EQ(recorder.packets, sent);
}

TEST_F(HostileServerTest, AFloodOfTinyFramesIsHeldBackNotHoarded) {
    constexpr int kFrames = 40000;
    Bytes stream;
    stream.reserve(kFrames * 6);
    for (int i = 0; i < kFrames; ++i) {
        const auto frame = Frame(static_cast<std::int16_t>(i % 30000), {});
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::thread server([&] { peer.Send(stream); });

    // Without UpdateNetwork nobody takes the packets: the client stops reading at its cap.
    ASSERT_TRUE(
        WaitUntil([&] { return client.QueuedPackets() >= HjTcpNetwork::kMaxQueuedPackets; }));
    EXPECT_LE(client.QueuedPackets(), HjTcpNetwork::kMaxQueuedPackets + 5120 / 6);

    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.packets.size() == kFrames; }));
    server.join();
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(recorder.packets[static_cast<std::size_t>(i)].code, i % 30000) << "frame " << i;
    }
    EXPECT_TRUE(client.IsConnect());
}

TEST_F(HostileServerTest, AResetInTheMiddleOfAFrameIsReported) {
    ASSERT_TRUE(peer.Send(Concat({Frame(1, {1}), Header(10, 2), Bytes{1, 2, 3}})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.packets.empty(); }));
    peer.Reset();
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.Has(-4); }));
    EXPECT_EQ(recorder.Find(-4)->msg, "Connection reset by peer");
    EXPECT_FALSE(client.IsConnect());
    EXPECT_EQ(recorder.packets, (std::vector<Packet>{{1, {1}}}));
    client.Close("done");
    client.UpdateNetwork();
    EXPECT_EQ(recorder.events.back().msg, "done");
    EXPECT_FALSE(client.HasWorkerThreads());
}

TEST_F(HostileServerTest, AServerThatNeverReadsCannotMakeTheSendQueueGrowWithoutBound) {
    constexpr int kMessage = 65536;
    const auto message = NewByteArray(kMessage);
    std::size_t mostQueued = 0;
    for (int i = 0; i < 4000 && !recorder.Has(-2); ++i) {
        client.SendMessage(message);
        mostQueued = std::max(mostQueued, client.QueuedSendBytes());
        client.UpdateNetwork();
    }
    ASSERT_TRUE(recorder.Has(-2));
    EXPECT_TRUE(recorder.Find(-2)->msg.starts_with("Send queue overflow: "));
    EXPECT_LE(mostQueued, HjTcpNetwork::kMaxQueuedSendBytes);
    EXPECT_FALSE(client.IsConnect());

    client.SendMessage(message);
    client.UpdateNetwork();
    EXPECT_EQ(recorder.events.back().msg, "net disconnect");

    client.Close("done");  // the send thread is blocked in the socket: closing must free it
    EXPECT_FALSE(client.HasWorkerThreads());
    DrainPool(kMessage);
}

// The heap in use by the whole program, in bytes.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Without the engine's log capture: every SendMessage logs a line, and keeping them would
// weigh more than the queue.
TEST(SendQueueMemoryTest, AFloodOfSmallMessagesStaysWithinTheLimitInMemoryNotJustInBytes) {
    Listener listener;
    HjTcpNetwork client;
    bool overflowed = false;
    client.OnClosed = [&](Networks::HjNetworkBase*, int result, const std::string&) {
        overflowed = overflowed || result == -2;
    };
    client.SetHostPort(listener.host(), listener.port());
    client.Connect();
    auto peer = listener.Accept();  // never reads
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(client.IsConnect());

    const auto message = NewByteArray(64);
    const auto before = HeapInUse();
    std::size_t most = 0;
    for (int i = 0; i < 1'000'000 && !overflowed; ++i) {
        client.SendMessage(message);
        if (i % 1024 == 0) {
            most = std::max(most, HeapInUse() - std::min(before, HeapInUse()));
            client.UpdateNetwork();
        }
    }
    most = std::max(most, HeapInUse() - std::min(before, HeapInUse()));
    ASSERT_TRUE(overflowed);
    EXPECT_LE(most, HjTcpNetwork::kMaxQueuedSendBytes);
    client.Close("done");
    DrainPool(64);
}

}  // namespace
