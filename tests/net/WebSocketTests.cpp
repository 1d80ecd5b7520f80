// The WebSocket client against a real local server (ws:// and wss://): packets cut from binary
// messages, the order and thread of the events, reconnecting, closing, sending, failures, and
// servers that try to exhaust it.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "WebSocketServer.h"
#include "engine/platform/Application.h"
#include "net/BrivokWebSocket.h"
#include "net/WebSocketFraming.h"

namespace {

using Brivok::BrivokWebSocket;
using Bytes = std::vector<std::uint8_t>;
using testing_support::StepUntil;
using ws_testing::Server;

// Two upper-case digits for each byte with nothing between, so AA BB becomes AABB. An empty body
// gives no digits, which is why some expected lines end in a blank, as in "packet -32768 ".
std::string Hex(const CustomDataStruct::ByteArray& body) {
    std::string text;
    for (auto b : *body)
        text += fmt::format("{:02X}", b);
    return text;
}

class WebSocketTest : public testing_support::EngineTest {
protected:
    // The client is a shared instance, so the handlers are set on it here and write to this
    // fixture. Each event becomes a line on one timeline, which lets a test compare the order
    // across all four handlers at once.
    WebSocketTest() : main_(std::this_thread::get_id()), ws_(BrivokWebSocket::Instance()) {
        ws_.ReceivePkgHandle = [this](int code, const CustomDataStruct::ByteArray& body) {
            Note(fmt::format("packet {} {}", code, Hex(body)));
        };
        ws_.OnConnect = [this] { Note("open"); };
        ws_.OnClosed = [this](std::uint16_t code, const std::string& reason) {
            Note(fmt::format("closed {} {}", code, reason));
        };
        // The message is left out because its wording depends on the failure; a test that needs it
        // sets its own handler.
        ws_.OnError = [this](const std::string&) { Note("error"); };
    }

    void Note(std::string line) {
        // The timeline has no lock. A call from another thread is counted here so that a test can
        // require zero.
        if (std::this_thread::get_id() != main_) ++foreignThreadCalls_;
        timeline_.push_back(std::move(line));
    }
    // count is the total number of lines since the last clear, not the number of new ones. More
    // lines also end the wait, so tests compare the whole timeline afterwards.
    bool StepUntilLines(std::size_t count) {
        return StepUntil(engine(), [&] { return timeline_.size() >= count; });
    }
    // Connects to `server` and returns the server's end once the client saw the open.
    std::unique_ptr<ws_testing::Peer> Open(Server& server) {
        ws_.StartConnect(server.url());
        auto peer = server.Accept();
        EXPECT_TRUE(peer);
        // Accept waits for the server's side of the handshake without stepping the engine. The
        // target is computed before stepping, so the next line to arrive, normally the open, ends
        // the wait. The checks here do not stop the test, so callers assert on the returned peer.
        EXPECT_TRUE(StepUntilLines(timeline_.size() + 1));
        return peer;
    }

    std::thread::id main_;
    BrivokWebSocket& ws_;
    std::vector<std::string> timeline_;
    int foreignThreadCalls_ = 0;
};

using Timeline = std::vector<std::string>;

TEST(WebSocketFraming, CutsOnePacketPerMessage) {
    struct Case {
        Bytes message;
        bool ok;
        int code;
        Bytes body;
    };
    // The length is big-endian and signed, and counts the two code bytes. 7F FF FF FF is
    // 2147483647, and adding the 4 length bytes to it would overflow an int, so the bounds check
    // must not wrap. FF FF FF FF is -1 and fails like the other lengths below 2. 0x8000 is the
    // lowest code, -32768.
    const std::vector<Case> cases = {
        {{0, 0, 0, 4, 0, 7, 0xAA, 0xBB}, true, 7, {0xAA, 0xBB}},
        {{0, 0, 0, 2, 0x80, 0}, true, -32768, {}},
        {{0, 0, 0, 3, 0, 1, 9, 8, 7}, true, 1, {9}},  // bytes after the body are ignored
        {{0, 0, 0, 5, 0, 1, 9}, false, 0, {}},        // shorter than len claims
        {{0x7F, 0xFF, 0xFF, 0xFF, 0, 1}, false, 0, {}},
        {{0, 0, 0, 1, 0, 1}, false, 0, {}},  // len below 2
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 1}, false, 0, {}},
        {{0, 0, 0}, false, 0, {}},
    };
    for (const auto& c : cases) {
        Networks::WebSocketPacket packet;
        std::string error;
        ASSERT_EQ(Networks::CutWebSocketPacket(c.message, packet, error), c.ok) << error;
        if (!c.ok) {
            // A refused message has to say why, since this text is the one explanation the caller
            // gets.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(packet.code, c.code);
        EXPECT_EQ(Bytes(packet.body->begin(), packet.body->end()), c.body);
    }
}

TEST_F(WebSocketTest, PacketsArriveInOrderOnTheMainThreadOverWsAndWss) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        timeline_.clear();
        Server server(tls);
        // Each Server makes a new certificate, so it has to be made known to the client before
        // Open starts the TLS handshake.
        if (tls) Networks::WebSocketClient::AddTrustedCertificate(server.certificate().certificate);
        auto peer = Open(server);
        ASSERT_TRUE(peer);
        EXPECT_EQ(server.lastTarget(), "/game");
        ASSERT_TRUE(peer->SendBinary({0, 0, 0, 4, 0, 7, 0xAA, 0xBB}));
        ASSERT_TRUE(peer->SendText("ignored"));
        ASSERT_TRUE(peer->SendBinary({0, 0, 0, 2, 0x80, 0}));
        ASSERT_TRUE(peer->SendBinary({0, 0, 0, 9, 0, 1}));  // too short: dropped, logged
        ASSERT_TRUE(peer->SendBinary({0, 0, 0, 3, 0, 2, 5, 6, 7}));
        ASSERT_TRUE(peer->Close(4001, "bye"));
        // Five lines from five messages and a close: the open, three packets and the close. The
        // text message and the short one add nothing. The last packet has length 3, so its body is
        // the single byte 5, and 6 and 7 are dropped.
        ASSERT_TRUE(StepUntilLines(5));
        EXPECT_EQ(timeline_, (Timeline{"open", "packet 7 AABB", "packet -32768 ", "packet 2 05",
                                       "closed 4001 bye"}));
        EXPECT_EQ(foreignThreadCalls_, 0);
        // The short message claimed length 9 but held just the two code bytes after the length.
        EXPECT_TRUE(log().ContainsPart("shorter than its packet length 9"));
        EXPECT_FALSE(ws_.IsConnect());
    }
}

TEST_F(WebSocketTest, TheFrameTickBeforeAnyConnectionDoesNothing) {
    Step(3);
    EXPECT_TRUE(timeline_.empty());
    EXPECT_FALSE(ws_.IsConnect());
    // Nothing has been connected yet, so sending has to be harmless, and closing logs that there
    // was no connection.
    ws_.SendMessage(CustomDataStruct::NewByteArray({1}));
    ws_.CloseConnect();
    EXPECT_TRUE(log().Contains("CloseConnect  false"));
}

TEST_F(WebSocketTest, ASecondStartConnectReplacesTheFirstSilently) {
    Server server;
    auto first = Open(server);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->SendBinary({0, 0, 0, 2, 0, 1}));  // may arrive: dropped with the queue
    ws_.StartConnect(server.url("/second"));
    auto second = server.Accept();
    ASSERT_TRUE(second);
    // The replaced connection is closed properly with 1000, the normal closure code, although the
    // client's handlers hear nothing of it.
    EXPECT_EQ(first->ReadClose(), std::optional<std::uint16_t>(1000));
    ASSERT_TRUE(second->SendBinary({0, 0, 0, 2, 0, 2}));
    // Two opens and a packet: there is no close line between them, and packet 1 of the first
    // connection does not show up even if it had arrived.
    ASSERT_TRUE(StepUntilLines(3));
    EXPECT_EQ(timeline_, (Timeline{"open", "open", "packet 2 "}));
    EXPECT_EQ(ws_.address, server.url("/second"));
}

TEST_F(WebSocketTest, CloseConnectCallsNoHandler) {
    Server server;
    auto peer = Open(server);
    ASSERT_TRUE(peer);
    ws_.CloseConnect();
    EXPECT_FALSE(ws_.IsConnect());
    EXPECT_EQ(peer->ReadClose(), std::optional<std::uint16_t>(1000));
    // Waiting for the Closed state and then stepping three more frames gives a late OnClosed the
    // chance to appear, so its absence means something.
    ASSERT_TRUE(StepUntil(engine(),
                          [&] { return ws_.socket->State() == Networks::WebSocketState::Closed; }));
    Step(3);
    EXPECT_EQ(timeline_, (Timeline{"open"}));
    // Closing again is allowed and logs false, as with a client that was not connected.
    ws_.CloseConnect();
    EXPECT_TRUE(log().Contains("CloseConnect  false"));
}

TEST_F(WebSocketTest, DisposeClosesAndOnClosedStillFollows) {
    Server server;
    auto peer = Open(server);
    ASSERT_TRUE(peer);
    ws_.Dispose();
    EXPECT_EQ(peer->ReadClose(), std::optional<std::uint16_t>(1000));
    // Unlike CloseConnect, Dispose leaves OnClosed in effect: the second line carries code 1000
    // and an empty reason.
    ASSERT_TRUE(StepUntilLines(2));
    EXPECT_EQ(timeline_, (Timeline{"open", "closed 1000 "}));
}

TEST_F(WebSocketTest, MessagesSentWhileConnectingGoOutOnceOpenEachAsOneMessage) {
    Server server;
    ws_.StartConnect(server.url());
    EXPECT_EQ(ws_.socket->State(), Networks::WebSocketState::Connecting);
    // IsConnect is already true while the handshake is running, and the two sends below are kept
    // until the connection is open.
    EXPECT_TRUE(ws_.IsConnect());
    ws_.SendMessage(CustomDataStruct::NewByteArray({1, 2, 3}));
    ws_.SendMessage(CustomDataStruct::NewByteArray({4}));
    auto peer = server.Accept();
    ASSERT_TRUE(peer);
    // Two reads give the two arrays separately and in order, so waiting messages are not joined
    // into one.
    EXPECT_EQ(peer->Read(), std::optional<Bytes>(Bytes{1, 2, 3}));
    EXPECT_EQ(peer->Read(), std::optional<Bytes>(Bytes{4}));
}

TEST_F(WebSocketTest, NoNetworkMeansNotConnected) {
    Server server;
    auto peer = Open(server);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(ws_.IsConnect());
    // Nothing closes the socket here; IsConnect turns false because of the network state alone.
    // The setting is static, so it is put back at the end.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_FALSE(ws_.IsConnect());
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(WebSocketTest, UnreachableServersAndBadUrlsReportAnErrorThenTheClose) {
    int port = 0;
    {
        // The server is destroyed at the end of this block, which leaves a port number that was
        // free a moment ago and has no listener.
        Server gone;
        port = gone.port();
    }
    // A refused connection, a scheme that is not WebSocket, and a URL without a host. All three
    // report through the handlers, and 1006 is the code for a connection that ended without a
    // close frame.
    for (const std::string& url : {fmt::format("ws://127.0.0.1:{}/", port),
                                   std::string("http://x/"), std::string("ws://:80/")}) {
        SCOPED_TRACE(url);
        timeline_.clear();
        ws_.StartConnect(url);
        ASSERT_TRUE(StepUntilLines(2));
        EXPECT_EQ(timeline_, (Timeline{"error", "closed 1006 "}));
        EXPECT_FALSE(ws_.IsConnect());
    }
}

TEST_F(WebSocketTest, AnUntrustedCertificateIsRefused) {
    // Trust is added through a static call, so another test may have added a certificate for the
    // same name. This server has a new key, so that one does not vouch for it.
    Server server(true);  // its certificate is never added to the trusted ones
    ws_.OnError = [this](const std::string& message) { Note("error " + message); };
    ws_.StartConnect(server.url());
    ASSERT_TRUE(StepUntilLines(2));
    EXPECT_NE(timeline_[0].find("tls handshake"), std::string::npos) << timeline_[0];
}

TEST_F(WebSocketTest, AHandlerThatThrowsEndsThatFramesPackets) {
    Server server;
    auto peer = Open(server);
    ASSERT_TRUE(peer);
    // The line is noted before the throw, so packet 1 is on the timeline even though its handler
    // fails.
    ws_.ReceivePkgHandle = [this](int code, const CustomDataStruct::ByteArray&) {
        Note(fmt::format("packet {}", code));
        if (code == 1) throw std::runtime_error("script failed");
    };
    ASSERT_TRUE(peer->SendBinary({0, 0, 0, 2, 0, 1}));
    ASSERT_TRUE(peer->SendBinary({0, 0, 0, 2, 0, 2}));
    ASSERT_TRUE(peer->Close(1000, ""));
    // The close has to get through in spite of the exception. Packet 2 is not checked, because
    // whether it shares a frame with packet 1 depends on when it arrives. Open has left a line, so
    // back() has something to read.
    ASSERT_TRUE(StepUntil(engine(), [&] { return timeline_.back().starts_with("closed"); }));
    EXPECT_TRUE(log().ContainsPart("Got the an exception :script failed"));
    EXPECT_EQ(timeline_.front(), "open");
}

// Hostile servers: a message far above the cap (claimed in the frame header, or a packet
// length the message does not hold) and a flood. The client stays bounded and says why.
TEST_F(WebSocketTest, HostileServersCannotExhaustTheClient) {
    Server server;
    struct Case {
        const char* name;
        Bytes raw;
    };
    // 0x82 is a final binary frame, and 127 says that an 8-byte length follows. 0x06400000 is
    // 104857600, which is 100 times 1024 times 1024. The second row has the largest length whose
    // top bit is clear and sends no payload, so the client has to decide from the header alone.
    const std::vector<Case> cases = {
        // FIN + binary, 64-bit length: 100 MB, then the first bytes of it.
        {"100 MB", {0x82, 127, 0, 0, 0, 0, 0x06, 0x40, 0, 0, 0, 0, 0, 4, 0, 1}},
        {"huge frame length", {0x82, 127, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timeline_.clear();
        auto peer = Open(server);
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer->SendRaw(c.raw));
        // The two ends see different codes: the client sends 1009 to the server, while its own
        // OnClosed gets 1006, since no close frame came from the server.
        EXPECT_EQ(peer->ReadClose(), std::optional<std::uint16_t>(1009)) << "message too big";
        ASSERT_TRUE(StepUntilLines(3));
        EXPECT_EQ(timeline_, (Timeline{"open", "error", "closed 1006 "}));
    }

    // A packet whose len claims 2 GB in a small message is dropped and logged.
    timeline_.clear();
    auto peer = Open(server);
    ASSERT_TRUE(peer->SendBinary({0x7F, 0xFF, 0xFF, 0xFF, 0, 1, 2}));
    ASSERT_TRUE(peer->SendBinary({0, 0, 0, 2, 0, 3}));
    // Packet 3 arrives on the same connection, so a bad length inside a well-formed message costs
    // that message and not the connection.
    ASSERT_TRUE(StepUntilLines(2));
    EXPECT_EQ(timeline_, (Timeline{"open", "packet 3 "}));
    EXPECT_TRUE(log().ContainsPart("shorter than its packet length 2147483647"));
}

TEST_F(WebSocketTest, AFloodIsHeldBackByTheQueueCap) {
    Server server;
    // Set before Open, so the limit is in place when the connection starts.
    ws_.limits.maxQueuedMessages = 64;
    auto peer = Open(server);
    ASSERT_TRUE(peer);
    constexpr int kMessages = 20000;
    // The writes block once the client stops reading and the socket buffers fill up, so they need
    // their own thread while this one steps the engine. A failed send ends the loop, which lets
    // the join below return.
    std::thread flood([&] {
        const Bytes packet{0, 0, 0, 3, 0, 1, 0xEE};
        for (int i = 0; i < kMessages; ++i) {
            if (!peer->SendBinary(packet)) return;
        }
    });
    int received = 0;
    int before = 0;
    std::size_t mostInOneFrame = 0;
    ws_.ReceivePkgHandle = [&](int, const CustomDataStruct::ByteArray&) { ++received; };
    const bool all = StepUntil(engine(), [&] {
        // The difference since the last check is what the handler received in between. With a
        // queue of at most 64 messages, no single frame should deliver more than 64.
        mostInOneFrame = std::max(mostInOneFrame, static_cast<std::size_t>(received - before));
        before = received;
        return received == kMessages;
    });
    // Joined before the checks, because the thread refers to local variables of this test.
    flood.join();
    // All 20000 have to arrive: the cap slows the sender down and drops nothing.
    EXPECT_TRUE(all) << received;
    EXPECT_LE(mostInOneFrame, 64u);
}

}  // namespace
