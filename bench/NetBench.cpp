// The TCP client's throughput over loopback.
//
// Receive: a server streams 1,000,000 frames with 64-byte bodies; we count the frames that
// reach a C++ ReceivePkgHandle through UpdateNetwork, and beside it run a bare loop that
// recvs the same stream into a buffer of the same size and cuts the frames in one thread: the
// most any client could do on this machine. The client also reports the heap allocations per
// frame between 10% and 90% of the stream (counted by the operator new below; every thread's
// allocations count). The same stream once more with the main thread taking packets only once
// a millisecond, as a frame loop does: bursts of thousands of packets between two updates.
//
// Send: 1,000,000 messages of 64 bytes through SendMessage to a sink that reads everything,
// beside a bare loop that sends each message with one send call.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "net/HjTcpNetwork.h"

namespace {
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

// Kept out of line: inlined into callers, GCC would pair each free with its new expression and
// warn about a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Byte arrays take whole cache lines: the aligned forms count as much as the plain ones.
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto alignment = static_cast<std::size_t>(align);
    const auto rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc(alignment, rounded)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr std::int64_t kFrames = 1'000'000;
constexpr std::size_t kBody = 64;
constexpr std::size_t kFrameSize = kBody + 6;
constexpr int kReceiveBuffer = 5120;  // the client's default

using Clock = std::chrono::steady_clock;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A loopback listener that serves one connection on its own thread.
class Server {
public:
    Server() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Check(fd_ >= 0, "socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        Check(::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0, "bind");
        Check(::listen(fd_, 4) == 0, "listen");
        Check(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0, "name");
        port_ = ntohs(address.sin_port);
    }
    ~Server() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

    // Accepts one connection and runs `serve` on it.
    template <class Serve>
    void Start(Serve serve) {
        thread_ = std::thread([this, serve] {
            const int peer = ::accept(fd_, nullptr, nullptr);
            if (peer < 0) return;
            serve(peer);
            ::close(peer);
        });
    }

    int ConnectRaw() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        Check(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "connect");
        return fd;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Sends kFrames frames, a block of prepared frames at a time.
void StreamFrames(int peer) {
    constexpr std::int64_t kPerBlock = 1000;
    std::vector<std::uint8_t> block(kPerBlock * kFrameSize);
    for (std::int64_t i = 0; i < kPerBlock; ++i) {
        auto* frame = block.data() + i * kFrameSize;
        const std::uint32_t len = kBody + 2;
        frame[0] = 0, frame[1] = 0, frame[2] = static_cast<std::uint8_t>(len >> 8);
        frame[3] = static_cast<std::uint8_t>(len);
        frame[4] = 0x10, frame[5] = static_cast<std::uint8_t>(i);
        std::memset(frame + 6, static_cast<int>(i), kBody);
    }
    for (std::int64_t sent = 0; sent < kFrames; sent += kPerBlock) {
        const std::uint8_t* p = block.data();
        std::size_t left = block.size();
        while (left > 0) {
            const auto n = ::send(peer, p, left, MSG_NOSIGNAL);
            if (n <= 0) return;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // Stay until the reader is done, so the stream ends with the reader, not with a reset.
    std::uint8_t byte;
    while (::recv(peer, &byte, 1, 0) > 0) {
    }
}

// One pass of the stream through the client. With `frame` zero the main thread calls
// UpdateNetwork back to back; otherwise once per `frame`, as a frame loop does, so that
// thousands of packets pile up between two updates, far more than any pool keeps.
struct ClientPass {
    bool connected = false;
    double seconds = 0;
    double allocationsPerFrame = 0;  // between 10% and 90% of the stream
    std::int64_t updates = 0;
};

ClientPass ReceiveThroughClient(std::chrono::microseconds frame) {
    Server server;
    server.Start(StreamFrames);
    Networks::HjTcpNetwork client;
    std::int64_t received = 0;
    std::uint64_t bodyBytes = 0;
    client.ReceivePkgHandle = [&](int, const CustomDataStruct::ByteArray& body) {
        ++received;
        bodyBytes += body->size();
    };
    client.SetHostPort("127.0.0.1", server.port());
    ClientPass pass;
    const auto start = Clock::now();
    client.Connect();
    if (!client.IsConnect()) return pass;
    pass.connected = true;
    std::uint64_t allocationsAt10 = 0, allocationsAt90 = 0;
    std::int64_t framesAt10 = 0, framesAt90 = 0;
    while (received < kFrames) {
        if (frame.count() > 0) std::this_thread::sleep_for(frame);
        client.UpdateNetwork();
        ++pass.updates;
        if (framesAt10 == 0 && received >= kFrames / 10) {
            framesAt10 = received;
            allocationsAt10 = gAllocations.load();
        }
        if (framesAt90 == 0 && received >= kFrames * 9 / 10) {
            framesAt90 = received;
            allocationsAt90 = gAllocations.load();
        }
    }
    pass.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    client.Close("done");
    pass.allocationsPerFrame = static_cast<double>(allocationsAt90 - allocationsAt10) /
                               static_cast<double>(framesAt90 - framesAt10);
    benchmark::DoNotOptimize(bodyBytes);
    return pass;
}

// The same stream recv'd into a buffer of the client's size and cut into frames in one thread:
// the most any client could do on this machine. Returns the seconds it took.
double ReceiveBare() {
    Server server;
    server.Start(StreamFrames);
    const auto start = Clock::now();
    const int fd = server.ConnectRaw();
    std::vector<std::uint8_t> buffer(kReceiveBuffer);
    std::size_t cur = 0;
    std::int64_t received = 0;
    std::uint64_t codes = 0;
    while (received < kFrames) {
        const auto n = ::recv(fd, buffer.data() + cur, buffer.size() - cur, 0);
        if (n <= 0) break;
        cur += static_cast<std::size_t>(n);
        std::size_t at = 0;
        while (at + 6 <= cur) {
            const auto* p = buffer.data() + at;
            const std::size_t len = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) |
                                    (std::size_t{p[2]} << 8) | p[3];
            if (at + 4 + len > cur) break;
            codes += static_cast<std::uint64_t>((p[4] << 8) | p[5]);
            ++received;
            at += 4 + len;
        }
        std::memmove(buffer.data(), buffer.data() + at, cur - at);
        cur -= at;
    }
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    benchmark::DoNotOptimize(codes);
    return received == kFrames ? seconds : 0;
}

void BM_ReceiveThroughClient(benchmark::State& state) {
    for (auto _ : state) {
        const auto pass = ReceiveThroughClient(std::chrono::microseconds(0));
        if (!pass.connected) {
            state.SkipWithError("could not connect");
            return;
        }
        state.SetIterationTime(pass.seconds);
        state.counters["frames_per_s"] = static_cast<double>(kFrames) / pass.seconds;
        state.counters["allocs_per_frame"] = pass.allocationsPerFrame;
    }
}

void BM_ReceiveInFrames(benchmark::State& state) {
    for (auto _ : state) {
        const auto pass = ReceiveThroughClient(std::chrono::milliseconds(1));
        if (!pass.connected) {
            state.SkipWithError("could not connect");
            return;
        }
        state.SetIterationTime(pass.seconds);
        state.counters["frames_per_s"] = static_cast<double>(kFrames) / pass.seconds;
        state.counters["packets_per_update"] =
            static_cast<double>(kFrames) / static_cast<double>(pass.updates);
        state.counters["allocs_per_frame"] = pass.allocationsPerFrame;
    }
}

void BM_ReceiveBareLoop(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = ReceiveBare();
        if (seconds <= 0) {
            state.SkipWithError("the stream ended early");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["frames_per_s"] = static_cast<double>(kFrames) / seconds;
    }
}

// The client and the bare loop in turns, so that both see the same load on a shared machine:
// client_to_bare is the median over the pairs of the client's speed over the bare loop's.
void BM_ReceiveClientToBare(benchmark::State& state) {
    constexpr int kPairs = 7;
    for (auto _ : state) {
        std::vector<double> ratios;
        double clientSeconds = 0;
        for (int i = 0; i < kPairs; ++i) {
            const double bare = ReceiveBare();
            const auto pass = ReceiveThroughClient(std::chrono::microseconds(0));
            if (bare <= 0 || !pass.connected) {
                state.SkipWithError("a stream failed");
                return;
            }
            ratios.push_back(bare / pass.seconds);
            clientSeconds += pass.seconds;
        }
        std::sort(ratios.begin(), ratios.end());
        state.SetIterationTime(clientSeconds / kPairs);
        state.counters["client_to_bare"] = ratios[kPairs / 2];
        state.counters["worst_pair"] = ratios.front();
    }
}

// Reads everything and reports how many bytes came.
void Sink(int peer, std::atomic<std::uint64_t>& bytes) {
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const auto n = ::recv(peer, buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        bytes += static_cast<std::uint64_t>(n);
    }
}

constexpr std::uint64_t kSendTotal = static_cast<std::uint64_t>(kFrames) * kBody;

void BM_SendThroughClient(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        std::atomic<std::uint64_t> sunk{0};
        server.Start([&](int peer) { Sink(peer, sunk); });
        Networks::HjTcpNetwork client;
        client.SetHostPort("127.0.0.1", server.port());
        client.Connect();
        if (!client.IsConnect()) {
            state.SkipWithError("could not connect");
            return;
        }
        const auto message = CustomDataStruct::NewByteArray(kBody);
        const auto start = Clock::now();
        for (std::int64_t i = 0; i < kFrames; ++i)
            client.SendMessage(message);
        while (sunk < kSendTotal && client.IsConnect())
            std::this_thread::yield();
        if (sunk < kSendTotal) {
            state.SkipWithError("the client gave up on the connection");
            return;
        }
        const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
        client.Close("done");
        state.SetIterationTime(seconds);
        state.counters["messages_per_s"] = static_cast<double>(kFrames) / seconds;
    }
}

void BM_SendBareLoop(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        std::atomic<std::uint64_t> sunk{0};
        server.Start([&](int peer) { Sink(peer, sunk); });
        const int fd = server.ConnectRaw();
        std::uint8_t message[kBody] = {};
        const auto start = Clock::now();
        for (std::int64_t i = 0; i < kFrames; ++i) {
            if (::send(fd, message, kBody, MSG_NOSIGNAL) != static_cast<ssize_t>(kBody)) break;
        }
        while (sunk < kSendTotal)
            std::this_thread::yield();
        const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ::close(fd);
        state.SetIterationTime(seconds);
        state.counters["messages_per_s"] = static_cast<double>(kFrames) / seconds;
    }
}

BENCHMARK(BM_ReceiveThroughClient)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveInFrames)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveBareLoop)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveClientToBare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendThroughClient)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendBareLoop)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
