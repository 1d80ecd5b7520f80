// The TCP client's life: connecting (also late, refused, to names and IPv6 literals), the
// order in which packets and connection events reach the handlers, sending, closing,
// reconnecting, disposing, and handlers that throw.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientRecorder.h"
#include "EngineFixture.h"
#include "LoopbackPeer.h"
#include "engine/platform/Application.h"
#include "net/HjTcpNetwork.h"
#include "net/StreamBufferPool.h"

namespace {

using namespace net_testing;
using CustomDataStruct::NewByteArray;
using Networks::HjTcpNetwork;
using Pool = CustomDataStruct::StreamBufferPool;

// The whole message for a connect that gets no answer in time, and the prefix of the message for a
// refused one.
const std::string kServerNotOpen = "服务器没有开启";

class TcpClientTest : public testing_support::EngineTest {
protected:
    // Connects `client` to `listener` and returns the server's end of the connection.
    Peer ConnectTo(HjTcpNetwork& client, Listener& listener) {
        client.SetHostPort(listener.host(), listener.port());
        client.Connect();
        // Connect can run before Accept on one thread because the system completes the handshake
        // in the listener's backlog.
        return listener.Accept();
    }
};

TEST_F(TcpClientTest, ConnectingReportsSuccessAndPacketsArrive) {
    Listener listener;
    HjTcpNetwork client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    ASSERT_TRUE(peer.valid());
    // Waits for the connect event before the server sends anything, so the timeline can be
    // compared as a whole with no packet in it.
    ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.events.empty(); }));
    EXPECT_EQ(recorder.timeline, (std::vector<std::string>{"OnConnect 0 Connect successfully"}));
    EXPECT_TRUE(client.IsConnect());
    EXPECT_TRUE(client.ClientSocket());

    ASSERT_TRUE(peer.Send(Frame(42, {1, 2})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.packets.empty(); }));
    EXPECT_EQ(recorder.packets, (std::vector<Packet>{{42, {1, 2}}}));
    EXPECT_EQ(recorder.foreignSenders, 0) << "the sender is the client itself";
}

TEST_F(TcpClientTest, NamesAndIPv6LiteralsConnectToo) {
    for (const auto& [family, host] :
         {std::pair{AF_INET, "localhost"}, std::pair{AF_INET6, "::1"}}) {
        SCOPED_TRACE(host);
        // The listener uses the same address family as the host under test, so the client must
        // pick the matching one from the name or literal.
        Listener listener(family);
        HjTcpNetwork client;
        Recorder recorder(client);
        client.SetHostPort(host, listener.port());
        client.Connect();
        auto peer = listener.Accept();
        ASSERT_TRUE(peer.valid());
        ASSERT_TRUE(peer.Send(Frame(7, {7})));
        ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.packets.empty(); }));
        EXPECT_EQ(recorder.packets, (std::vector<Packet>{{7, {7}}}));
        EXPECT_TRUE(recorder.Has(0));
    }
}

TEST_F(TcpClientTest, IPTypeFollowsTheFirstAddress) {
    // Starts at the opposite value, so each call has to change `family` for its check to pass.
    auto family = Networks::AddressFamily::InterNetworkV6;
    Networks::IPv6SupportMidleware::getIPType("127.0.0.1", "80", family);
    EXPECT_EQ(family, Networks::AddressFamily::InterNetwork);
    Networks::IPv6SupportMidleware::getIPType("::1", "80", family);
    EXPECT_EQ(family, Networks::AddressFamily::InterNetworkV6);
    // The top-level name .invalid is reserved and never resolves, so the lookup fails on any
    // machine.
    EXPECT_THROW(Networks::IPv6SupportMidleware::getIPType("no-such-host.invalid", "", family),
                 Networks::SocketException);
}

TEST_F(TcpClientTest, PacketsOfAFrameReachTheHandlerBeforeItsConnectionEvents) {
    Listener listener;
    ProbedClient client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    // Both frames go out in one send and have empty bodies, so only their codes and their place in
    // the timeline matter.
    ASSERT_TRUE(peer.Send(Concat({Frame(1, {}), Frame(2, {})})));
    // Both packets and the connect event wait for the same UpdateNetwork.
    ASSERT_TRUE(WaitUntil([&] { return client.QueuedPackets() == 2; }));
    client.UpdateNetwork();
    // The connection came first in time, yet its event comes last: one pass delivers the queued
    // packets before the events.
    EXPECT_EQ(recorder.timeline, (std::vector<std::string>{"packet 1", "packet 2",
                                                           "OnConnect 0 Connect successfully"}));
}

TEST_F(TcpClientTest, ReconnectingReportsTheCloseBeforeTheNewConnection) {
    Listener listener;
    HjTcpNetwork client;
    Recorder recorder(client);
    auto first = ConnectTo(client, listener);
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.Has(0); }));
    // Connecting again without Close: the client closes the open connection itself, which reports
    // -5 with the reason "Connect".
    client.Connect();
    auto second = listener.Accept();
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(first.WaitClosed()) << "the old connection was closed";
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.events.size() == 3; }));
    EXPECT_EQ(recorder.timeline,
              (std::vector<std::string>{"OnConnect 0 Connect successfully", "OnClosed -5 Connect",
                                        "OnConnect 0 Connect successfully"}));
    // A packet over the second connection shows that receiving works again after the old
    // connection was torn down.
    ASSERT_TRUE(second.Send(Frame(5, {})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.packets.empty(); }));
}

TEST_F(TcpClientTest, NothingOfAClosedConnectionReachesTheNextOneOrTheHandlers) {
    Listener listener;
    ProbedClient client;
    Recorder recorder(client);
    const auto big = NewByteArray(65536);
    std::vector<Peer> servers;  // they never read, so messages pile up in the send queue
    for (int connection = 0; connection < 3; ++connection) {
        SCOPED_TRACE(connection);
        // Keeping the server ends in the vector leaves the earlier connections open on that side,
        // so only the client ends them.
        servers.push_back(ConnectTo(client, listener));
        ASSERT_TRUE(servers.back().valid());
        ASSERT_TRUE(servers.back().Send(Frame(9, {9})));
        // Waits without calling UpdateNetwork, so a received packet is still undelivered when
        // Close runs below.
        ASSERT_TRUE(WaitUntil([&] { return client.QueuedPackets() == 1; }));
        // The system's socket buffers absorb the first messages, so the loop goes on until 1 MiB
        // is really queued in the client. The limit of 2000 messages of 64 KiB, 125 MiB in all,
        // keeps it from running forever.
        for (int i = 0; i < 2000 && client.QueuedSendBytes() < (1u << 20); ++i)
            client.SendMessage(big);
        ASSERT_GE(client.QueuedSendBytes(), 1u << 20);
        client.Close("next");
    }
    auto last = ConnectTo(client, listener);
    client.SendMessage(NewByteArray({1, 2, 3}));
    // The messages left over from the earlier connections are all zeros, so any of them sent here
    // would show up ahead of 1, 2, 3.
    EXPECT_EQ(last.Read(3), (Bytes{1, 2, 3})) << "the new server gets only what was sent to it";
    ASSERT_TRUE(last.Send(Frame(3, {3})));
    ASSERT_TRUE(PumpUntil(client, [&] { return !recorder.packets.empty(); }));
    EXPECT_EQ(recorder.packets, (std::vector<Packet>{{3, {3}}}))
        << "packets of the closed connections are dropped with them";
}

TEST_F(TcpClientTest, AConnectUnansweredFor300MsReportsThenSucceedsLate) {
    // A listener with a full backlog leaves new connects unanswered until it accepts.
    Listener listener(AF_INET, 0);
    // This raw connection occupies the backlog and is not accepted yet, so the client's connect
    // below stays unanswered.
    auto filler = listener.ConnectRaw();
    ASSERT_TRUE(filler.valid());
    HjTcpNetwork client;
    Recorder recorder(client);
    client.SetHostPort(listener.host(), listener.port());
    client.Connect();  // waits its 300 ms of real time
    client.UpdateNetwork();
    // The report does not give up the attempt: it uses OnClosed with -3 and the bare message, and
    // the same attempt can still succeed below without another call to Connect.
    ASSERT_EQ(recorder.timeline, (std::vector<std::string>{"OnClosed -3 " + kServerNotOpen}));
    EXPECT_FALSE(client.IsConnect());

    auto acceptedFiller = listener.Accept();  // makes room; the client's retried connect gets in
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.Has(0); }));
    EXPECT_EQ(recorder.timeline, (std::vector<std::string>{"OnClosed -3 " + kServerNotOpen,
                                                           "OnConnect 0 Connect successfully"}));
    EXPECT_TRUE(client.IsConnect());
}

TEST_F(TcpClientTest, ClosingWhileAConnectIsPendingEndsItQuietly) {
    Listener listener(AF_INET, 0);
    auto filler = listener.ConnectRaw();
    ASSERT_TRUE(filler.valid());
    HjTcpNetwork client;
    Recorder recorder(client);
    client.SetHostPort(listener.host(), listener.port());
    client.Connect();
    // Close finds a socket although nothing is connected yet, so it reports its reason with -5.
    client.Close("give up");
    EXPECT_TRUE(log().ContainsPart("on a closed socket")) << "logged, not reported";
    // Makes room in the backlog after the close. If the attempt were still alive it could get
    // through now, and the timeline would gain an OnConnect entry.
    auto acceptedFiller = listener.Accept();
    client.UpdateNetwork();
    EXPECT_EQ(recorder.timeline,
              (std::vector<std::string>{"OnClosed -3 " + kServerNotOpen, "OnClosed -5 give up"}));
    EXPECT_FALSE(client.IsConnect());
}

TEST_F(TcpClientTest, ARefusedConnectReportsTheError) {
    int port;
    {
        // Binds a port and releases it at the end of the scope, which leaves a port number on
        // which this test no longer listens.
        Listener closed;
        port = closed.port();
    }
    HjTcpNetwork client;
    Recorder recorder(client);
    client.SetHostPort("127.0.0.1", port);
    client.Connect();
    ASSERT_TRUE(PumpUntil(client, [&] { return recorder.Has(-3); }));
    // The system's error text follows the client's own message directly, without a separator.
    EXPECT_EQ(recorder.Find(-3)->msg, kServerNotOpen + "Connection refused");
    EXPECT_FALSE(client.IsConnect());
}

TEST_F(TcpClientTest, AnUnresolvableHostIsReportedOnlyWhenBothHandlersAreSet) {
    HjTcpNetwork client;
    Recorder recorder(client);
    client.SetHostPort("no-such-host.invalid", 80);
    client.Connect();
    client.UpdateNetwork();
    ASSERT_EQ(recorder.events.size(), 1u);
    // A failed name lookup reports -4, not the -3 of a failed connect. The text is only checked
    // for being non-empty, since it differs between systems.
    EXPECT_EQ(recorder.events[0].result, -4);
    EXPECT_FALSE(recorder.events[0].msg.empty());

    // The recorder's OnClosed stays set, so this shows that one missing handler is enough to
    // silence the report.
    client.OnConnect = nullptr;
    client.Connect();
    // 70000 is above 65535, the highest port, so this Connect fails for another reason than the
    // name lookup and must stay just as silent.
    client.SetHostPort("127.0.0.1", 70000);
    client.Connect();
    client.UpdateNetwork();
    EXPECT_EQ(recorder.events.size(), 1u) << "without OnConnect nothing is reported";
    EXPECT_FALSE(client.IsConnect());
}

TEST_F(TcpClientTest, SendingWithoutAConnectionReportsNetDisconnect) {
    HjTcpNetwork client;
    Recorder recorder(client);
    // Connect was never called. The failed send is queued as an event with -1 and reaches the
    // handler in the next UpdateNetwork.
    client.SendMessage(NewByteArray({1}));
    client.UpdateNetwork();
    EXPECT_EQ(recorder.timeline, (std::vector<std::string>{"OnClosed -1 net disconnect"}));
    EXPECT_FALSE(client.IsConnect());
    EXPECT_TRUE(log().Contains("HjTcpNetwork send msg"));
    // A null message is a caller's error and throws at once instead of becoming an event.
    EXPECT_THROW(client.SendMessage(nullptr), engine::ArgumentException);
}

TEST_F(TcpClientTest, MessagesGoOutExactlyAsGivenAndInOrder) {
    Listener listener;
    HjTcpNetwork client;
    auto peer = ConnectTo(client, listener);
    ASSERT_TRUE(client.IsConnect());
    auto message = NewByteArray({1, 2, 3});
    client.SendMessage(message);
    (*message)[0] = 9;  // the client sends a copy
    client.SendMessage(NewByteArray({4}));
    // An empty message adds no bytes and does not disturb the order: 3 + 1 + 0 + 2 gives the six
    // bytes read below.
    client.SendMessage(NewByteArray({}));
    client.SendMessage(NewByteArray({5, 6}));
    EXPECT_EQ(peer.Read(6), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(TcpClientTest, CloseReportsItsReasonAndEndsTheConnection) {
    Listener listener;
    ProbedClient client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    client.Close("bye");
    // These checks run directly after Close with no UpdateNetwork between them: the socket and the
    // threads are gone when Close returns, and only the events wait.
    EXPECT_FALSE(client.IsConnect());
    EXPECT_FALSE(client.ClientSocket());
    EXPECT_FALSE(client.HasWorkerThreads());
    EXPECT_TRUE(peer.WaitClosed());
    client.UpdateNetwork();
    // The connect event was still queued when Close ran, and it is delivered ahead of the close
    // event.
    EXPECT_EQ(recorder.timeline,
              (std::vector<std::string>{"OnConnect 0 Connect successfully", "OnClosed -5 bye"}));
    client.Close("again");
    client.UpdateNetwork();
    EXPECT_EQ(recorder.events.size(), 2u) << "no socket, nothing to close";
}

TEST_F(TcpClientTest, StoppingTheThreadsOfAnOpenConnectionDoesNotWaitForTheServer) {
    Listener listener;
    ProbedClient client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    ASSERT_TRUE(client.HasWorkerThreads());
    // The server neither sends nor closes, so the stop has to end the blocked read itself or this
    // call would hang.
    client.StopAllThread();  // the receive thread was blocked in a read
    EXPECT_FALSE(client.HasWorkerThreads());
    EXPECT_FALSE(client.IsConnect());
    client.SendMessage(NewByteArray({1}));
    // StopAllThread reports nothing and leaves the socket in place, so Connect first closes it.
    // That is why the timeline has "OnClosed -5 Connect" after the -1 of the failed send.
    client.Connect();
    auto second = listener.Accept();
    ASSERT_TRUE(second.valid());
    client.UpdateNetwork();
    EXPECT_EQ(
        recorder.timeline,
        (std::vector<std::string>{"OnConnect 0 Connect successfully", "OnClosed -1 net disconnect",
                                  "OnClosed -5 Connect", "OnConnect 0 Connect successfully"}));
}

TEST_F(TcpClientTest, AServerThatClosesRaisesNoEvent) {
    Listener listener;
    HjTcpNetwork client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    ASSERT_TRUE(peer.Send(Frame(3, {3})));
    // Closes right behind the frame, so the client has to deliver data that arrived before the end
    // of the connection.
    peer.Close();
    ASSERT_TRUE(PumpUntil(client, [&] { return !client.IsConnect(); }));
    // PumpUntil may stop as soon as the client is disconnected, so one more pass delivers whatever
    // was queued by then.
    client.UpdateNetwork();
    EXPECT_EQ(recorder.packets, (std::vector<Packet>{{3, {3}}}));
    ASSERT_EQ(recorder.events.size(), 1u);
    // The one event is the connect itself; a clean close by the server adds none.
    EXPECT_EQ(recorder.events[0].result, 0);
}

TEST_F(TcpClientTest, LosingTheNetworkClosesTheConnection) {
    Listener listener;
    HjTcpNetwork client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    // With the network reachable, the check leaves the connection alone; only the second call,
    // after the change, closes it.
    client.UpdateNetState();
    EXPECT_TRUE(client.IsConnect());
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    client.UpdateNetState();
    EXPECT_FALSE(client.IsConnect());
    client.UpdateNetwork();
    EXPECT_EQ(recorder.timeline, (std::vector<std::string>{"OnConnect 0 Connect successfully",
                                                           "OnClosed -5 network unreachable"}));
}

TEST_F(TcpClientTest, DisposeWhileConnectedReportsNothingNewAndRecyclesTheQueue) {
    // A frame is the body plus a 6-byte header, 4105 bytes here. One fits the 5120-byte receive
    // buffer but two do not, so the three frames cannot arrive in a single read.
    constexpr int kBody = 4099;  // a size of this test's own
    Listener listener;
    ProbedClient client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    const Bytes body(kBody, 0x11);
    ASSERT_TRUE(peer.Send(Concat({Frame(1, body), Frame(2, body), Frame(3, body)})));
    // Waits without pumping, so all three packets are still in the queue when Dispose runs.
    ASSERT_TRUE(WaitUntil([&] { return client.QueuedPackets() == 3; }));
    ASSERT_GT(client.PacketBlocksInUse(), 0u);

    client.Dispose();
    EXPECT_FALSE(client.HasWorkerThreads());
    EXPECT_FALSE(client.IsConnect());
    EXPECT_EQ(client.QueuedPackets(), 0u);
    EXPECT_EQ(client.PacketBlocksInUse(), 0u) << "the unread packets went back for reuse";
    EXPECT_TRUE(peer.WaitClosed());

    // UpdateNetwork may still be called after Dispose and then delivers the connect event that was
    // already waiting.
    client.UpdateNetwork();
    EXPECT_EQ(recorder.timeline, (std::vector<std::string>{"OnConnect 0 Connect successfully"}))
        << "what was queued before still reaches its handler, the close reaches none";
    EXPECT_TRUE(recorder.packets.empty());
}

TEST_F(TcpClientTest, AThrowingPacketHandlerDropsTheRestOfTheBatchButRecyclesEveryBody) {
    // With the 6-byte header a frame takes 1027 bytes, so three take 3081 of the 5120.
    constexpr int kBody = 1021;  // three frames fit the buffer
    ProbedClient client;
    std::vector<int> seen;
    client.ReceivePkgHandle = [&](int code, const CustomDataStruct::ByteArray&) {
        seen.push_back(code);
        if (code == 2) throw engine::InvalidOperationException("boom");
    };
    auto buffer = Pool::GetStream(5120, true, true);
    const Bytes body(kBody, 0x22);
    const auto stream = Concat({Frame(1, body), Frame(2, body), Frame(3, body)});
    buffer->CopyFrom(NewByteArray(stream), 0, 0, static_cast<int>(stream.size()));
    int cur = static_cast<int>(stream.size());
    // Feeds the parser directly, with no connection or worker threads, so all three packets are
    // certain to be in the queue for one UpdateNetwork. `cur` is the number of bytes in the buffer
    // that hold data.
    client.DoReceive(*buffer, cur);
    client.UpdateNetwork();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The exception does not leave UpdateNetwork; it ends up in the log.
    EXPECT_TRUE(log().Contains("Got the an exception :boom"));
    EXPECT_EQ(client.PacketBlocksInUse(), 0u);
    client.UpdateNetwork();
    EXPECT_EQ(seen, (std::vector<int>{1, 2})) << "the rest of that batch is gone";
    Pool::RecycleStream(buffer);
}

TEST_F(TcpClientTest, AHandlerThatKeepsABodyArrayKeepsItsOwnBytesUntilTheBatchEnds) {
    ProbedClient client;
    std::vector<CustomDataStruct::ByteArray> kept;
    std::vector<Bytes> seenWhenNext;
    // Before it keeps a new body, the handler records what the previous one holds at that moment.
    // Packets 2, 3 and 4 therefore record the bodies of 1, 2 and 3: {1, 1}, {2, 2} and an empty
    // one.
    client.ReceivePkgHandle = [&](int, const CustomDataStruct::ByteArray& body) {
        if (!kept.empty()) seenWhenNext.push_back(*kept.back());
        kept.push_back(body);
    };
    auto buffer = Pool::GetStream(5120, true, true);
    const auto stream = Concat({Frame(1, {1, 1}), Frame(2, {2, 2}), Frame(3, {}), Frame(4, {})});
    buffer->CopyFrom(NewByteArray(stream), 0, 0, static_cast<int>(stream.size()));
    int cur = static_cast<int>(stream.size());
    client.DoReceive(*buffer, cur);
    client.UpdateNetwork();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(seenWhenNext, (std::vector<Bytes>{{1, 1}, {2, 2}, {}}))
        << "a body is not overwritten by the next packet while its handler holds it";
    EXPECT_EQ(kept[2], kept[3]) << "empty bodies share one array";
    // The handler's pointer stays valid after the batch but its contents do not, so a handler that
    // needs the bytes later must copy them.
    EXPECT_EQ(*kept[0], (Bytes{0, 0})) << "as every body, it went back to the pool, zeroed";
    EXPECT_EQ(client.PacketBlocksInUse(), 0u);
    // Drops the test's own pointers, then takes the two 2-byte arrays out of the pool so that they
    // do not stay there for later tests.
    kept.clear();
    Pool::GetBuffer(2);
    Pool::GetBuffer(2);
    Pool::RecycleStream(buffer);
}

TEST_F(TcpClientTest, APacketHandlerMayDisposeTheClient) {
    Listener listener;
    ProbedClient client;
    auto peer = ConnectTo(client, listener);
    std::vector<int> seen;
    std::string kept = "the handler's own state";
    // `kept` is captured by value and so lives inside the handler. If Dispose destroyed the
    // handler while it runs, the comparison after it would read a dead string.
    client.ReceivePkgHandle = [&, kept](int code, const CustomDataStruct::ByteArray&) {
        seen.push_back(code);
        client.Dispose();
        EXPECT_EQ(kept, "the handler's own state") << "the running handler is still alive";
    };
    ASSERT_TRUE(peer.Send(Concat({Frame(1, {}), Frame(2, {})})));
    // Both packets must be queued before the pass starts; otherwise the second might be absent
    // because it was late, not because Dispose dropped it.
    ASSERT_TRUE(WaitUntil([&] { return client.QueuedPackets() == 2; }));
    client.UpdateNetwork();
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_FALSE(client.HasWorkerThreads());
}

TEST_F(TcpClientTest, AThrowingEventHandlerDiscardsTheRemainingEvents) {
    HjTcpNetwork client;
    int calls = 0;
    client.OnClosed = [&](Networks::HjNetworkBase*, int, const std::string&) {
        ++calls;
        throw engine::InvalidOperationException("handler failed");
    };
    // Each send without a connection queues one OnClosed event, so the pass below starts with two
    // and the first one throws.
    client.SendMessage(NewByteArray({1}));
    client.SendMessage(NewByteArray({2}));
    client.UpdateNetwork();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log().Contains("Got the an exception :handler failed"));
    // A second pass shows that the other event was dropped, not put off.
    client.UpdateNetwork();
    EXPECT_EQ(calls, 1);
}

TEST_F(TcpClientTest, AHandlerMayCloseTheClientAndItsEventsFollowInTheSamePass) {
    Listener listener;
    HjTcpNetwork client;
    Recorder recorder(client);
    auto peer = ConnectTo(client, listener);
    client.OnConnect = [&](Networks::HjNetworkBase* sender, int, const std::string&) {
        sender->Close("from a handler");
    };
    // The connect event was queued with the recorder's handler; the next one with ours.
    client.Connect();
    auto second = listener.Accept();
    // One pass runs the whole chain: the recorder gets the first connect and the close, then the
    // new handler gets the second connect and calls Close. That queues another event, which this
    // same pass still delivers. The second connect is missing from the timeline because the new
    // handler records nothing.
    client.UpdateNetwork();
    EXPECT_EQ(recorder.timeline,
              (std::vector<std::string>{"OnConnect 0 Connect successfully", "OnClosed -5 Connect",
                                        "OnClosed -5 from a handler"}));
    EXPECT_FALSE(client.IsConnect());
}

}  // namespace
