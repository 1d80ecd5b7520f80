// The WebSocket client's receive throughput over loopback.
//
// A local Beast server sends 100,000 binary messages of 64 bytes (one packet each: the 6-byte
// header and a 58-byte body). We count the packets that reach a C++ ReceivePkgHandle of the
// shell's WebSocket component through the engine's frame loop, and beside it a bare Beast
// client that reads the same stream in one thread and reads each packet's code: the most a
// client on the same library could do on this machine.

#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "net/BrivokWebSocket.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Both benchmarks start a fresh Server, stop the clock at the last message received and report
// messages per second from that manual time. The component run needs engine.Step to be called over
// and over for packets to arrive, while the bare run blocks in read. In both, the client must
// close its connection before the Server goes out of scope, because the Server's destructor waits
// for its thread.
constexpr int kMessages = 100000;
constexpr std::size_t kMessageBytes = 64;

// Accepts one connection, sends the messages, then waits for the client's close.
class Server {
public:
    // Port 0 lets the system pick a free port, which url() and port() read back. The acceptor is
    // already listening when the thread starts, so a client may connect before Serve reaches
    // accept.
    Server() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] { Serve(); });
    }
    // Blocks until Serve returns, which takes a client that has connected and then closed or
    // dropped the connection.
    ~Server() { thread_.join(); }
    std::string url() const {
        return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/";
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    void Serve() {
        try {
            tcp::socket socket(io_);
            acceptor_.accept(socket);
            websocket::stream<tcp::socket> ws(std::move(socket));
            ws.accept();
            ws.binary(true);
            std::vector<std::uint8_t> message(kMessageBytes, 0x5A);
            // The length field does not count its own 4 bytes: 64 - 4 = 60, that is 2 code bytes
            // plus 58 body bytes, sent big-endian as 0, 0, 0, 60.
            const auto len = static_cast<std::uint32_t>(kMessageBytes - 4);
            message[0] = static_cast<std::uint8_t>(len >> 24);
            message[1] = static_cast<std::uint8_t>(len >> 16);
            message[2] = static_cast<std::uint8_t>(len >> 8);
            message[3] = static_cast<std::uint8_t>(len);
            for (int i = 0; i < kMessages; ++i) {
                // The code is the low 16 bits of i, high byte first: 300 goes out as 1, 44, and
                // 65536 wraps to 0.
                message[4] = static_cast<std::uint8_t>(i >> 8);
                message[5] = static_cast<std::uint8_t>(i);
                ws.write(asio::buffer(message));
            }
            beast::flat_buffer buffer;
            beast::error_code ec;
            // Reading is what answers the client's close frame; the read then fails with an error
            // and ends the loop.
            while (!ec)
                ws.read(buffer, ec);
        } catch (const std::exception&) {
        }
    }

    // Declared before acceptor_, which is constructed from it.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

void BM_ReceiveThroughComponent(benchmark::State& state) {
    for (auto _ : state) {
        engine::Engine engine;
        auto& ws = Brivok::BrivokWebSocket::Instance();
        std::int64_t received = 0;
        std::uint64_t codes = 0;
        ws.ReceivePkgHandle = [&](int code, const CustomDataStruct::ByteArray& body) {
            ++received;
            codes += static_cast<std::uint64_t>(code) + body->size();
        };
        Server server;
        const auto start = Clock::now();
        ws.StartConnect(server.url());
        while (received < kMessages) {
            engine.Step(1.0 / 60.0, 1);
            // Without this exit, a connection lost midway would leave the loop waiting for
            // messages that cannot come.
            if (ws.socket->State() == Networks::WebSocketState::Closed) break;
        }
        // Taken before the close, so the time covers connecting and receiving but not the closing
        // handshake.
        const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ws.CloseConnect();
        // The close also needs frames to complete, and Server's destructor would block this
        // thread, leaving nothing to step the engine.
        while (ws.socket->State() != Networks::WebSocketState::Closed)
            engine.Step(1.0 / 60.0, 1);
        if (received < kMessages) state.SkipWithError("the stream ended early");
        state.SetIterationTime(seconds);
        state.counters["messages_per_s"] = static_cast<double>(received) / seconds;
        benchmark::DoNotOptimize(codes);
        engine.Shutdown();
    }
}

void BM_ReceiveBareBeast(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        const auto start = Clock::now();
        asio::io_context io;
        websocket::stream<tcp::socket> ws(io);
        ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.port()});
        ws.handshake("127.0.0.1", "/");
        beast::flat_buffer buffer;
        std::int64_t received = 0;
        std::uint64_t codes = 0;
        while (received < kMessages) {
            ws.read(buffer);
            const auto* p = static_cast<const std::uint8_t*>(buffer.cdata().data());
            codes += static_cast<std::uint64_t>((p[4] << 8) | p[5]);
            // read appends to the buffer, so without this p would keep pointing at the first
            // message.
            buffer.consume(buffer.size());
            ++received;
        }
        const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Ends the server's read loop, so its destructor can join.
        ws.close(websocket::close_code::normal);
        state.SetIterationTime(seconds);
        state.counters["messages_per_s"] = static_cast<double>(received) / seconds;
        benchmark::DoNotOptimize(codes);
    }
}

// One iteration is already a full stream of kMessages; the three repetitions show the spread
// between runs.
BENCHMARK(BM_ReceiveThroughComponent)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveBareBeast)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
