// Servers that leave the moment they accept: they close, reset, or send a frame larger than the
// receive buffer while the client is still starting its worker threads. Whatever comes first,
// the client must end up closed, with the event that way of leaving raises. Each case is
// repeated: the window is a few microseconds wide, and only repetition (and the thread
// sanitizer's slower threads) makes it show.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ClientRecorder.h"
#include "EngineFixture.h"
#include "LoopbackPeer.h"
#include "net/HjTcpNetwork.h"

namespace {

using namespace net_testing;
using Networks::HjTcpNetwork;

constexpr int kRounds = 300;
// A broken client never leaves CONNECTED; this is how long a round waits before it says so.
constexpr auto kRoundBound = std::chrono::milliseconds(3000);

enum class Leaving { Closes, Resets, Overflows };

struct LeavingCase {
    const char* name;
    Leaving how;
    // What the handlers see after the connect event: nothing for a clean close.
    std::vector<std::string> after;
};

void PrintTo(const LeavingCase& leaving, std::ostream* out) {
    *out << leaving.name;
}

void Leave(Peer& peer, Leaving how) {
    switch (how) {
        case Leaving::Closes:
            peer.Close();
            break;
        case Leaving::Resets:
            peer.Reset();
            break;
        case Leaving::Overflows:
            // One frame of 5121 bytes: it can never fit the 5120-byte buffer. The connection
            // stays open, so nothing but the overflow ends it.
            peer.Send(Concat({Header(5117, 1), Bytes(5115, 0xAB)}));
            break;
    }
}

class StartupRaceTest : public testing_support::EngineTest,
                        public testing::WithParamInterface<LeavingCase> {};

TEST_P(StartupRaceTest, AServerLeavingDuringTheAcceptLeavesTheClientClosed) {
    const auto& leaving = GetParam();
    Listener listener;
    std::vector<Peer> kept;  // the overflowing server keeps its connections open
    kept.reserve(kRounds);
    std::thread server([&] {
        for (int i = 0; i < kRounds; ++i) {
            auto peer = listener.Accept();
            if (!peer.valid()) return;
            Leave(peer, leaving.how);
            kept.push_back(std::move(peer));
        }
    });

    int stuck = 0, wrongEvents = 0, rounds = 0;
    for (; rounds < kRounds; ++rounds) {
        const int round = rounds;
        ProbedClient client;
        Recorder recorder(client);
        client.SetHostPort(listener.host(), listener.port());
        client.Connect();
        // A reset can beat the connect itself; then the connect fails instead (-3, no 0).
        auto connectFailed = [&] { return recorder.Has(-3) && !recorder.Has(0); };
        const bool closed = PumpUntil(
            client,
            [&] {
                return !client.IsConnect() &&
                       (recorder.events.size() >= 1 + leaving.after.size() || connectFailed());
            },
            kRoundBound);
        client.UpdateNetwork();
        if (!closed) {
            ++stuck;
            ADD_FAILURE() << "round " << round << ": still connected, " << recorder.events.size()
                          << " events";
            ++rounds;
            break;  // one stuck round is proof enough, and each costs the whole bound
        }
        if (leaving.how == Leaving::Resets && connectFailed()) continue;
        std::vector<std::string> expected{"OnConnect 0 Connect successfully"};
        expected.insert(expected.end(), leaving.after.begin(), leaving.after.end());
        if (recorder.timeline != expected) {
            ++wrongEvents;
            ADD_FAILURE() << "round " << round << ": " << testing::PrintToString(recorder.timeline);
        }
    }
    // Unblocks a server still waiting for rounds that did not come.
    std::vector<Peer> fillers;
    for (int i = rounds; i < kRounds; ++i)
        fillers.push_back(listener.ConnectRaw());
    server.join();
    EXPECT_EQ(stuck, 0);
    EXPECT_EQ(wrongEvents, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, StartupRaceTest,
    testing::Values(LeavingCase{"Closes", Leaving::Closes, {}},
                    LeavingCase{
                        "Resets", Leaving::Resets, {"OnClosed -4 Connection reset by peer"}},
                    LeavingCase{"Overflows",
                                Leaving::Overflows,
                                {"OnClosed -4 Receive from sever no enough buff size:5120"}}),
    [](const testing::TestParamInfo<LeavingCase>& param) { return param.param.name; });

}  // namespace
