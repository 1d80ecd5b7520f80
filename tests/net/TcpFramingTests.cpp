// Cutting the byte stream into packets: one table of streams, each split into reads, run
// through the framing step directly and then through a real loopback connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClientRecorder.h"
#include "EngineFixture.h"
#include "LoopbackPeer.h"
#include "net/HjTcpNetwork.h"
#include "net/StreamBufferPool.h"

namespace {

using namespace net_testing;
using Networks::HjTcpNetwork;
using Pool = CustomDataStruct::StreamBufferPool;

// A frame is a 4-byte length, a 2-byte code and a body, and the length counts code plus body. The
// largest body that fits this buffer is therefore 5120 - 6 = 5114 bytes. The loopback test also
// expects 5120 spelled out in the client's error text, so a new size has to be changed there too.
constexpr int kBufferSize = 5120;

// The bytes count upwards and wrap at 256: with variant 3, byte 0 is 3 and byte 253 is 0 again.
// Neighbouring bytes differ, so a body copied from a wrong offset fails the comparison.
Bytes Filled(std::size_t count, std::uint8_t variant) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(variant + i);
    return bytes;
}

// Expected log text for a header whose len is below 2. It is compared for equality, so spelling
// and spacing have to match the log exactly. bodyAt is the offset just past the bad header: 6 for
// the first header in a stream, 12 for a second one directly behind it.
std::string SkipLine(int code, int len, int bodyAt) {
    return "Tcp receive package catch-> err111  : op=" + std::to_string(code) +
           "|len=" + std::to_string(len) + " |" + std::to_string(bodyAt) +
           "  error = expectedSize must > 0!";
}

// packetsAfter and bufferedAfter run parallel to reads and need one entry for each read. The
// direct test checks them all; the loopback test uses just the last bufferedAfter, because TCP may
// join or split what was sent.
struct FramingCase {
    const char* name;
    std::vector<Bytes> reads;
    // After each read: how many packets have been cut so far, and how many bytes stay buffered.
    std::vector<std::size_t> packetsAfter;
    // The last entry also steers the loopback test: kBufferSize selects the path where the client
    // gives up, 1 to 5 makes the test complete a partial header, and 0 needs nothing more.
    std::vector<int> bufferedAfter;
    std::vector<Packet> packets;
    std::vector<std::string> errors;
};

std::vector<FramingCase> Cases() {
    const auto first = Frame(1, {0xAA, 0xBB});
    const auto second = Frame(2, {1, 2, 3, 4});
    // The second frame is 4 + 2 + 4 = 10 bytes. Its first 7 hold the length, the code and one body
    // byte, so the header is complete and the frame still has to wait for the other 3.
    const Bytes secondHead(second.begin(), second.begin() + 7);
    const Bytes secondTail(second.begin() + 7, second.end());
    // Two sizes on either side of the limit: 5114 body bytes make a frame of exactly 5120, and
    // 5115 make one of 5121, of which the last row sends the first 5120.
    const auto fullBody = Filled(kBufferSize - 6, 3);
    const auto overBody = Filled(kBufferSize - 5, 5);
    const auto over = Frame(12, overBody);
    // In the first row the big-endian length 5 covers the code bytes 0, 0x0A and three body bytes,
    // giving code 10. Codes are signed 16-bit values: 0x8001 is 32769 - 65536 = -32767.
    return {
        {"one frame in one read",
         {{0, 0, 0, 5, 0, 0x0A, 1, 2, 3}},
         {1},
         {0},
         {{10, {1, 2, 3}}},
         {}},
        {"one frame in two reads",
         {{0, 0}, {0, 5, 0, 0x0A, 1, 2, 3}},
         {0, 1},
         {2, 0},
         {{10, {1, 2, 3}}},
         {}},
        {"two frames, the second cut after 7 bytes",
         {Concat({first, secondHead}), secondTail},
         {1, 2},
         {7, 0},
         {{1, {0xAA, 0xBB}}, {2, {1, 2, 3, 4}}},
         {}},
        {"len 2 gives an empty body", {Frame(3, {})}, {1}, {0}, {{3, {}}}, {}},
        {"len 1 is logged and the next frame is sought 6 bytes on",
         {Concat({Header(1, 7), Frame(8, {9})})},
         {1},
         {0},
         {{8, {9}}},
         {SkipLine(7, 1, 6)}},
        {"len 0 and a negative len are skipped alike",
         {Concat({Header(0, 4), Header(-5, 5), Frame(6, {})})},
         {1},
         {0},
         {{6, {}}},
         {SkipLine(4, 0, 6), SkipLine(5, -5, 12)}},
        {"code 80 01 is negative",
         {{0, 0, 0, 3, 0x80, 0x01, 0x42}},
         {1},
         {0},
         {{-32767, {0x42}}},
         {}},
        {"a frame as large as the buffer", {Frame(11, fullBody)}, {1}, {0}, {{11, fullBody}}, {}},
        {"a short tail stays buffered", {{0, 0, 0}}, {0}, {3}, {}, {}},
        {"frames followed by part of a length",
         {Concat({Frame(1, {}), Frame(2, {}), {0, 0}})},
         {2},
         {2},
         {{1, {}}, {2, {}}},
         {}},
        {"a frame one byte larger than the buffer fills it",
         {Bytes(over.begin(), over.begin() + kBufferSize)},
         {0},
         {kBufferSize},
         {},
         {}},
    };
}

// Keeps the error lines of the receive step in logged order and passes over other errors. The log
// has to be cleared before each case, or lines of the previous row would be counted again.
std::vector<std::string> FramingErrors(const engine::CaptureSink& log) {
    std::vector<std::string> errors;
    for (const auto& line : log.Messages(engine::LogLevel::Error)) {
        if (line.starts_with("Tcp receive")) errors.push_back(line);
    }
    return errors;
}

class TcpFramingTest : public testing_support::EngineTest {};

TEST_F(TcpFramingTest, TheFramingStepCutsEachStreamAsTheTableSays) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        log().Clear();
        HjTcpNetwork client;
        Recorder recorder(client);
        auto buffer = Pool::GetStream(kBufferSize, true, true);
        Bytes stream;
        int cur = 0;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const auto& read = c.reads[i];
            // cur is both the number of bytes held and the offset for the next read, so new bytes
            // land behind the leftover. In the two-read row, cur is 2 after the first read, the
            // next 7 bytes go in at offset 2, and cur becomes 9 before the cut.
            buffer->CopyFrom(CustomDataStruct::NewByteArray(read), 0, cur,
                             static_cast<int>(read.size()));
            cur += static_cast<int>(read.size());
            stream.insert(stream.end(), read.begin(), read.end());
            // DoReceive takes cur by reference and lowers it to the count of bytes not yet
            // consumed. UpdateNetwork has to run before the recorder is looked at.
            client.DoReceive(*buffer, cur);
            client.UpdateNetwork();
            EXPECT_EQ(recorder.packets.size(), c.packetsAfter[i]) << "after read " << i;
            // This stops the test at once, because cur is the offset of the next copy and the
            // length of the comparison below; with a wrong value the later checks would mean
            // nothing.
            ASSERT_EQ(cur, c.bufferedAfter[i]) << "after read " << i;
            // What stays buffered is the unconsumed end of the stream, moved to the front.
            const auto& bytes = *buffer->GetBuffer();
            // For the row cut after 7 bytes, the stream is 8 + 7 = 15 bytes after the first read,
            // and the buffer's first 7 must equal stream bytes 8 to 14. With cur 0 both ranges are
            // empty and compare equal.
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + cur, stream.end() - cur));
        }
        EXPECT_EQ(recorder.packets, c.packets);
        EXPECT_EQ(FramingErrors(log()), c.errors);
        Pool::RecycleStream(buffer);
    }
}

TEST_F(TcpFramingTest, AnEmptyBodyIsNotPooled) {
    HjTcpNetwork client;
    Recorder recorder(client);
    auto buffer = Pool::GetStream(64, true, true);
    const auto frame = Frame(3, {});
    buffer->CopyFrom(CustomDataStruct::NewByteArray(frame), 0, 0, 6);
    int cur = 6;
    client.DoReceive(*buffer, cur);
    // The count is taken between cutting and delivery, so a change seen at the end can come only
    // from delivering the packet. An equal count shows that its empty body was not put into the
    // pool.
    const auto pooled = Pool::bufferCount();
    client.UpdateNetwork();
    ASSERT_EQ(recorder.packets.size(), 1u);
    EXPECT_EQ(Pool::bufferCount(), pooled);
}

TEST_F(TcpFramingTest, ABufferedLengthThatDoesNotFitIsLoggedAndLeftAlone) {
    HjTcpNetwork client;
    auto buffer = Pool::GetStream(16, true, true);
    // One more than the 16 bytes asked for. The call has to report this through the log and leave
    // cur as it was.
    int cur = 17;
    client.DoReceive(*buffer, cur);
    EXPECT_EQ(cur, 17);
    EXPECT_TRUE(log().ContainsPart("Tcp receive package err : "));
}

// Each row gets a new client on the same listener. The boundaries between reads are not kept by
// TCP, so this test compares the final packets and errors and not the state after each read.
TEST_F(TcpFramingTest, ALoopbackConnectionDeliversEachStreamAsTheTableSays) {
    Listener listener;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        log().Clear();
        HjTcpNetwork client;
        Recorder recorder(client);
        client.SetHostPort(listener.host(), listener.port());
        client.Connect();
        auto peer = listener.Accept();
        ASSERT_TRUE(peer.valid());
        for (const auto& read : c.reads)
            ASSERT_TRUE(peer.Send(read));

        // In this row 5120 bytes of a 5121-byte frame have arrived: the buffer is full and no
        // frame is complete. The connection ends here, so the marker below could not be delivered
        // and the row stops early.
        if (c.bufferedAfter.back() == kBufferSize) {
            // The receive loop cannot take a frame larger than its buffer: it gives up.
            ASSERT_TRUE(PumpUntil(client, [&] { return recorder.Has(-4); }));
            EXPECT_EQ(recorder.Find(-4)->msg, "Receive from sever no enough buff size:5120");
            EXPECT_FALSE(client.IsConnect());
            EXPECT_TRUE(recorder.packets.empty());
            continue;
        }
        // A last frame of our own marks the end: once it is there, everything before it is.
        const Bytes marker = Frame(999, {});
        const auto tail = c.bufferedAfter.back();
        if (tail > 0) {
            // Complete the buffered rest into a frame that swallows the marker's bytes.
            const Bytes filler = {0, 0, 0, 2, 0, 0};
            // The bytes already buffered serve as the start of the filler, so sending begins at
            // offset tail. With tail 3, the held 0 0 0 is followed by 2 0 0, which makes len 2,
            // code 0 and no body. This works because these rows end in zero bytes and hold fewer
            // than 6; a row with another tail needs another filler.
            ASSERT_TRUE(peer.Send(Bytes(filler.begin() + tail, filler.end())));
        }
        ASSERT_TRUE(peer.Send(marker));
        // No row uses code 999. Packets keep their stream order, so once it is the last one
        // recorded, the packets of the row are all there.
        ASSERT_TRUE(PumpUntil(client, [&] {
            return !recorder.packets.empty() && recorder.packets.back().code == 999;
        }));
        recorder.packets.pop_back();
        // The completed filler arrived as a packet too, just before the marker, and is not part of
        // the row's expectation.
        if (tail > 0) recorder.packets.pop_back();
        EXPECT_EQ(recorder.packets, c.packets);
        EXPECT_EQ(FramingErrors(log()), c.errors);
        EXPECT_TRUE(client.IsConnect());
    }
}

}  // namespace
