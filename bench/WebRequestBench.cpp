// Web requests and MD5 against their baselines, in the same run:
//
//   * 10,000 files of 10 KiB from a loopback server, fetched through engine::WebRequest with 32
//     transfers in flight, by `curl --parallel --parallel-max 32` over the same URLs, and by a
//     minimal keep-alive HTTP/1.1 client of plain sockets over 32 connections, one request in
//     flight on each (what the transfers cost without any library);
//   * FileTool's MD5 against `openssl speed -evp md5` (16 KiB blocks, one digest per block on
//     both sides), and on large buffers.
//
// The server is nginx when installed, else the test server (bench/LoopbackServer.h). A
// summary with the ratios follows the benchmark table.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "LoopbackServer.h"
#include "TestData.h"
#include "common/FileTool.h"
#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"

namespace {

namespace fs = std::filesystem;

// The load shared by the fetch benchmarks: one pass moves 10,000 * 10,240 = 102,400,000 body
// bytes. The in-process clients also check each body against kFileSize, so the files on disk must
// have exactly that size.
constexpr int kFiles = 10'000;
constexpr std::size_t kFileSize = 10 * 1024;
constexpr int kInFlight = 32;

using bench_support::RunProgram;

// The files, the server and the URL list, made once for the whole run.
class Fixture {
public:
    // Built on the first call, which the benchmarks make ahead of their timed loops. The openssl
    // benchmark calls it for the folder and thereby starts the server too.
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }

    const std::vector<std::string>& urls() const { return urls_; }
    const std::vector<std::string>& paths() const { return paths_; }
    int port() const { return std::stoi(server_->url().substr(server_->url().rfind(':') + 1)); }
    const std::string& curlConfig() const { return curlConfig_; }
    const std::string& serverName() const { return server_->name(); }
    const fs::path& folder() const { return folder_; }

private:
    Fixture() {
        fs::create_directories(folder_ / "www" / "f");
        // The fixed seed gives the same bytes in each run. One generator runs on through the
        // files, so their contents differ.
        std::mt19937 random(42);
        std::string bytes(kFileSize, '\0');
        std::vector<std::string>& paths = paths_;
        for (int i = 0; i < kFiles; ++i) {
            for (char& c : bytes)
                c = static_cast<char>(random());
            // The slash at the front is needed in the URL but must be left off for the disk path:
            // joining a folder with "/f/00042.bin" would discard the folder, so the name is passed
            // from its second character.
            char name[32];
            std::snprintf(name, sizeof name, "/f/%05d.bin", i);
            std::ofstream(folder_ / "www" / &name[1], std::ios::binary) << bytes;
            paths.emplace_back(name);
        }
        // Started after the loop, when the files are written and their temporary streams closed.
        server_ = std::make_unique<bench_support::LoopbackServer>(folder_ / "www", folder_);
        const std::string& base = server_->url();
        std::ostringstream config;
        for (const std::string& path : paths) {
            urls_.push_back(base + path);
            // Each URL needs its own output line. Sending the bodies to /dev/null keeps disk
            // writes out of curl's time, as the other clients drop their bodies too.
            config << "url = \"" << urls_.back() << "\"\noutput = \"/dev/null\"\n";
        }
        curlConfig_ = (folder_ / "curl.conf").string();
        // The temporary stream closes at the end of this statement, so the config is complete
        // before curl is started with it.
        std::ofstream(curlConfig_) << config.str();
    }

    // The order of the members matters: folder_ is initialised from temp_, and server_ comes last
    // so that it is destroyed first, while its folder still exists.
    testing_support::TempDir temp_;
    const fs::path& folder_ = temp_.path();
    std::vector<std::string> urls_;
    std::vector<std::string> paths_;
    std::string curlConfig_;
    std::unique_ptr<bench_support::LoopbackServer> server_;
};

// Nanoseconds a thread of this process has spent on a CPU (the kernel's scheduler count):
// `task` is "thread-self" or a thread id. 0 when it cannot be read.
std::uint64_t ThreadRunNs(const std::string& task) {
    // "thread-self" gives /proc/thread-self/schedstat, an id such as 1234 gives
    // /proc/self/task/1234/schedstat. The first number in the file is the time on the CPU; the
    // rest is not read.
    std::ifstream in("/proc/" + (task == "thread-self" ? task : "self/task/" + task) +
                     "/schedstat");
    std::uint64_t ns = 0;
    in >> ns;
    return ns;
}

// The id of this process's thread of that name, empty when there is none.
std::string ThreadNamed(const std::string& name) {
    // With an error code the iterator comes out empty instead of throwing when the folder cannot
    // be read.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/task", error)) {
        std::string comm;
        // A thread that ends during the walk leaves comm empty, so it does not match. The kernel
        // keeps at most 15 characters of a name, so a longer one would not be found here.
        std::getline(std::ifstream(entry.path() / "comm"), comm);
        if (comm == name) return entry.path().filename().string();
    }
    return {};
}

// CPU time per file of the calling thread (and of the web worker, when named) over the timed
// rounds of a benchmark.
class CpuPerFile {
public:
    explicit CpuPerFile(std::string worker = {}) : worker_(std::move(worker)) {}
    // Start subtracts the counter and Stop adds it, which sums the rounds without storing a start
    // value. The unsigned wrap cancels out: 0 - 500 + 800 is 300, and a second round of - 900 +
    // 1300 makes it 700. Between Start and Stop the totals mean nothing, so the calls must come in
    // pairs.
    void Start() {
        main_ -= ThreadRunNs("thread-self");
        if (!worker_.empty()) workerNs_ -= ThreadRunNs(worker_);
    }
    void Stop(int files) {
        main_ += ThreadRunNs("thread-self");
        if (!worker_.empty()) workerNs_ += ThreadRunNs(worker_);
        files_ += files;
    }
    // Nanoseconds to microseconds, then per file: 600,000,000 ns over 30,000 files is 20 us.
    // Without a completed round the result is 0 rather than a division by zero.
    double mainMicros() const { return files_ ? static_cast<double>(main_) / 1e3 / files_ : 0; }
    double workerMicros() const {
        return files_ ? static_cast<double>(workerNs_) / 1e3 / files_ : 0;
    }

private:
    std::string worker_;
    std::uint64_t main_ = 0;
    std::uint64_t workerNs_ = 0;
    int files_ = 0;
};

// Filled in by the benchmarks and read by PrintSummary after the run. A 0 stands for a benchmark
// that was filtered out or gave no figure.
struct Figures {
    double oursFilesPerSecond = 0;
    std::uint64_t oursConnections = 0;  // opened by the warm-up and every round together
    double curlFilesPerSecond = 0;
    double keepAliveFilesPerSecond = 0;
    double bareCurlFilesPerSecond = 0;
    double bareCurlTwoThreadsFilesPerSecond = 0;
    // CPU microseconds per file: the main thread and the web worker for engine::WebRequest,
    // the one thread of the other clients.
    double oursMainCpu = 0;
    double oursWorkerCpu = 0;
    double keepAliveCpu = 0;
    double bareCurlCpu = 0;
    double oursMd5Block = 0;  // bytes per second
    double oursMd5Large = 0;
    double opensslMd5Block = 0;
    std::string server;
} figures;

// Fetches every URL with `inFlight` requests running at once; false when one failed.
bool FetchAll(engine::Engine& engine, const std::vector<std::string>& urls) {
    std::vector<std::shared_ptr<engine::WebRequest>> slots(kInFlight);
    std::size_t next = 0;
    std::size_t finished = 0;
    bool ok = true;
    // Puts the next URL into a slot, or leaves the slot as it is once the list is used up. Since
    // next moves on with each request, no URL is fetched twice in a pass.
    const auto refill = [&](std::shared_ptr<engine::WebRequest>& slot) {
        if (next >= urls.size()) return;
        slot = engine::WebRequest::Get(urls[next++]);
        slot->SendWebRequest();
    };
    for (auto& slot : slots)
        refill(slot);
    while (finished < urls.size()) {
        // Requests move forward while frames are stepped; the zero delta lets no game time pass.
        engine.Step(0.0);
        for (auto& slot : slots) {
            if (!slot || !slot->isDone()) continue;
            // One bad result keeps ok false for the rest of the pass, and a response of the wrong
            // length counts as bad.
            ok = ok && slot->result() == engine::WebRequest::Result::Success &&
                 slot->downloadedBytes() == kFileSize;
            // Failed requests count as finished too, otherwise the loop would wait for them
            // forever. The slot is emptied before the refill, so once the URLs run out it stays
            // null and is skipped above.
            ++finished;
            slot.reset();
            refill(slot);
        }
    }
    return ok;
}

void BM_FetchWebRequest(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    engine::Engine engine;
    // The counter covers the whole process, so the value from before the warm-up is subtracted at
    // the end.
    const std::uint64_t connectionsBefore = engine::WebRequest::totalConnectionsOpened();
    FetchAll(engine, {fixture.urls().begin(), fixture.urls().begin() + 100});  // warm up
    // Looked up after the warm-up, when requests have already run and the worker can be found. If
    // no thread has the name, the worker's CPU time is reported as 0.
    CpuPerFile cpu(ThreadNamed("brivok-web"));
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu.Start();
        if (!FetchAll(engine, fixture.urls())) state.SkipWithError("a request failed");
        cpu.Stop(kFiles);

        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The best round is kept so that a disturbed one does not decide the result: 10,000 files
        // in 0.5 s are 20,000 files/s.
        best = std::max(best, kFiles / seconds);
    }
    figures.oursFilesPerSecond = best;
    figures.oursMainCpu = cpu.mainMicros();
    figures.oursWorkerCpu = cpu.workerMicros();
    figures.oursConnections = engine::WebRequest::totalConnectionsOpened() - connectionsBefore;
    figures.server = fixture.serverName();
    // The library multiplies this by the iterations and divides by the total time, so the table
    // shows the average of the rounds while the summary shows the best.
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(fixture.serverName());
}

void BM_FetchCurlParallel(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    const std::vector<std::string> command = {
        "curl", "--parallel", "--parallel-max",    std::to_string(kInFlight),
        "-s",   "-K",         fixture.curlConfig()};
    double best = 0;
    for (auto _ : state) {
        // The time includes starting the process and reading 10,000 URL entries. Each round is a
        // new curl that opens its own connections, while the in-process clients keep theirs from
        // the warm-up.
        const auto start = std::chrono::steady_clock::now();
        if (RunProgram(command).status != 0) state.SkipWithError("curl failed or is missing");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFiles / seconds);
    }
    figures.curlFilesPerSecond = best;
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(fixture.serverName());
}

// The keep-alive client: `connections` sockets to 127.0.0.1:`port`, one GET in flight on each,
// every body read to its Content-Length and dropped. False when a request failed.
class KeepAliveClient {
public:
    // Stores the numbers without connecting; the first FetchAll opens the sockets and later calls
    // reuse them.
    KeepAliveClient(int port, int connections) : port_(port), connections_(connections) {}
    ~KeepAliveClient() {
        for (Connection& c : open_)
            if (c.fd >= 0) ::close(c.fd);
    }

    bool FetchAll(const std::vector<std::string>& paths) {
        if (open_.empty()) {
            open_.resize(static_cast<std::size_t>(connections_));
            for (Connection& c : open_)
                if (!Connect(c)) return false;
        }
        std::size_t next = 0;
        std::size_t finished = 0;
        // Gives each connection its first request. With fewer paths than connections the others
        // stay idle.
        for (Connection& c : open_)
            if (next < paths.size() && !Send(c, paths[next++])) return false;
        std::vector<pollfd> polls(open_.size());
        // Large enough for a whole response in one recv, and shared by the connections because
        // body bytes are counted, not kept.
        std::vector<char> buffer(256 * 1024);
        while (finished < paths.size()) {
            // poll skips a negative descriptor and clears its revents, so a connection that has
            // run out of work is passed over without being removed from the array.
            for (std::size_t i = 0; i < open_.size(); ++i)
                polls[i] = {open_[i].busy ? open_[i].fd : -1, POLLIN, 0};
            // Ten seconds without any data return 0 and, like an error, end the pass as failed.
            if (::poll(polls.data(), polls.size(), 10'000) <= 0) return false;
            for (std::size_t i = 0; i < open_.size(); ++i) {
                // Errors and hang-ups are passed to recv as well, where they show up as a result
                // of 0 or less.
                if (!(polls[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
                Connection& c = open_[i];
                const ssize_t got = ::recv(c.fd, buffer.data(), buffer.size(), 0);
                if (got <= 0) return false;  // the server keeps its connections open
                // Take has three answers: nothing for a bad response, false while bytes are still
                // missing, true when the body is complete.
                const auto done = Take(c, buffer.data(), static_cast<std::size_t>(got));
                if (!done) return false;
                if (!*done) continue;
                ++finished;
                c.busy = false;
                // The next request goes out once the previous body has been read in full, so there
                // is no pipelining and each response belongs to the latest request.
                if (next < paths.size() && !Send(c, paths[next++])) return false;
            }
        }
        return true;
    }

private:
    // busy means a response is awaited, inBody that its header is over. head collects the header,
    // perhaps with the first body bytes behind it, and bodyLeft counts down from 10,240 to 0.
    struct Connection {
        int fd = -1;
        bool busy = false;
        bool inBody = false;
        std::size_t bodyLeft = 0;
        std::string head;
    };

    bool Connect(Connection& c) {
        // A failed socket call leaves -1 here; connect then fails on it and the function returns
        // false.
        c.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Turns off Nagle's algorithm, so a small request is sent at once instead of waiting for
        // earlier data to be acknowledged.
        const int one = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ::connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    static bool Send(Connection& c, const std::string& path) {
        // HTTP/1.1 keeps a connection open by default, so no Connection header is needed. The
        // empty line ends the request.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        c.busy = true;
        c.inBody = false;
        // The old header must go, or Take would find its end again and misread the new response.
        c.head.clear();
        // A request is short, so a partial send is treated as failure rather than continued.
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        return ::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(request.size());
    }

    // Takes received bytes; true once the response is whole, nothing when it is not a 200 of
    // the file's size.
    static std::optional<bool> Take(Connection& c, const char* bytes, std::size_t size) {
        if (!c.inBody) {
            // A header may arrive in pieces, so it is collected until the empty line is found.
            c.head.append(bytes, size);
            const auto end = c.head.find("\r\n\r\n");
            // Without the empty line more bytes are awaited, up to 16,384; a longer header is
            // refused.
            if (end == std::string::npos)
                return c.head.size() < 16384 ? std::optional(false) : std::nullopt;
            if (c.head.compare(0, 12, "HTTP/1.1 200") != 0) return std::nullopt;
            std::string lower = c.head.substr(0, end);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            // The line break in the pattern ties it to the start of a line, so a name that merely
            // ends in content-length does not match. It is 17 characters long, hence the offset
            // below; strtoull skips the space and stops at the line end. A response without the
            // field, such as a chunked one, is refused.
            const auto length = lower.find("\r\ncontent-length:");
            if (length == std::string::npos) return std::nullopt;
            c.bodyLeft = std::strtoull(lower.c_str() + length + 17, nullptr, 10);
            if (c.bodyLeft != kFileSize) return std::nullopt;
            c.inBody = true;
            // What follows the header is already body. With the empty line at 236 and 1,460 bytes
            // collected, 1,460 - 240 = 1,220 are body, and 9,020 of the 10,240 are left.
            size = c.head.size() - (end + 4);
        }
        if (size > c.bodyLeft) return std::nullopt;  // nothing was asked for after the body
        c.bodyLeft -= size;
        return c.bodyLeft == 0;
    }

    int port_;
    int connections_;
    std::vector<Connection> open_;
};

void BM_FetchKeepAliveClient(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    KeepAliveClient client(fixture.port(), kInFlight);
    // This first call also opens the sockets, so the timed rounds start on live connections.
    client.FetchAll({fixture.paths().begin(), fixture.paths().begin() + 100});  // warm up
    // No worker is named because the client does its work on the calling thread.
    CpuPerFile cpu;
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu.Start();
        if (!client.FetchAll(fixture.paths())) state.SkipWithError("a request failed");
        cpu.Stop(kFiles);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFiles / seconds);
    }
    figures.keepAliveFilesPerSecond = best;
    figures.keepAliveCpu = cpu.mainMicros();
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(fixture.serverName());
}

// libcurl alone, driven the way the web worker drives it (the socket interface, one epoll
// set, easy handles reused with their options), on one thread with no hand-off: what the
// library itself costs per transfer here.
class BareCurlClient {
public:
    // Sets up the socket interface: libcurl reports through OnSocket what to watch and through
    // OnTimer when to be called again, and FetchAll acts on both. libcurl holds the address of
    // this object, so it must stay in place.
    explicit BareCurlClient(int inFlight = kInFlight) : slots_(static_cast<std::size_t>(inFlight)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &OnSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &OnTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        // Room in the connection cache for one connection per slot, so that finished transfers
        // leave theirs open for the next.
        curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(slots_.size()));
        // libcurl keeps pointers to the slots for the body callback and for finding the owner of a
        // finished transfer, so slots_ must not be resized after this loop.
        for (auto& slot : slots_) {
            slot.easy = curl_easy_init();
            // Keeps libcurl from using signals, which matters because one benchmark runs two
            // clients on two threads.
            curl_easy_setopt(slot.easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(slot.easy, CURLOPT_WRITEFUNCTION, &OnBody);
            curl_easy_setopt(slot.easy, CURLOPT_WRITEDATA, &slot);
            curl_easy_setopt(slot.easy, CURLOPT_PRIVATE, &slot);
        }
    }
    ~BareCurlClient() {
        for (auto& slot : slots_) {
            curl_multi_remove_handle(multi_, slot.easy);
            curl_easy_cleanup(slot.easy);
        }
        // The easy handles have to leave the multi handle first. The epoll set is closed last
        // because this cleanup closes connections and may still call OnSocket.
        curl_multi_cleanup(multi_);
        ::close(epoll_);
    }

    bool FetchAll(const std::vector<std::string>& urls) {
        std::size_t next = 0;
        std::size_t finished = 0;
        bool ok = true;
        for (auto& slot : slots_)
            if (next < urls.size()) Start(slot, urls[next++]);
        std::array<epoll_event, 64> events{};
        while (finished < urls.size()) {
            int running = 0;
            // 0 means a timer is due, which is also how newly added transfers get going. The value
            // is cleared before the call, because the call may run OnTimer and its new value must
            // not be overwritten.
            if (timeoutMs_ == 0) {
                timeoutMs_ = -1;
                curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
            }
            int left = 0;
            // Several transfers can finish in one action, so the messages are read until none is
            // left.
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                Slot* slot = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
                long status = 0;
                curl_easy_getinfo(slot->easy, CURLINFO_RESPONSE_CODE, &status);
                // Checked before the handle is removed, since removing it makes the message
                // invalid. A handle must also leave the multi handle before Start can add it
                // again.
                ok = ok && message->data.result == CURLE_OK && status == 200 &&
                     slot->received == kFileSize;
                curl_multi_remove_handle(multi_, slot->easy);
                ++finished;
                // The slot goes straight on to the next URL; its easy handle keeps the options set
                // in the constructor.
                if (next < urls.size()) Start(*slot, urls[next++]);
            }
            // Leaves before the wait below, which could otherwise block for up to a second with no
            // transfer left.
            if (finished >= urls.size()) break;
            // Waits until the timer at the latest, or one second when none is set. If Start has
            // just set the timer to 0, this returns at once and the next pass runs it.
            const int ready = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()),
                                           timeoutMs_ < 0 ? 1000 : static_cast<int>(timeoutMs_));
            // The wait ran out without events, so the timer is due: after a full wait of 200 ms it
            // becomes 0, and the next pass reports the timeout to libcurl.
            if (ready == 0 && timeoutMs_ > 0) timeoutMs_ = 0;
            for (int i = 0; i < ready; ++i) {
                const epoll_event& event = events[static_cast<std::size_t>(i)];
                // Translates epoll's bits into libcurl's; a hang-up is passed on as an error.
                int bits = 0;
                if (event.events & EPOLLIN) bits |= CURL_CSELECT_IN;
                if (event.events & EPOLLOUT) bits |= CURL_CSELECT_OUT;
                if (event.events & (EPOLLERR | EPOLLHUP)) bits |= CURL_CSELECT_ERR;
                curl_multi_socket_action(multi_, event.data.fd, bits, &running);
            }
        }
        return ok;
    }

private:
    struct Slot {
        CURL* easy = nullptr;
        std::size_t received = 0;
    };

    void Start(Slot& slot, const std::string& url) {
        // Reset for each file, because the completion check compares this count with the size of
        // one file.
        slot.received = 0;
        // libcurl copies the string, so the URL need not outlive the call.
        curl_easy_setopt(slot.easy, CURLOPT_URL, url.c_str());
        curl_multi_add_handle(multi_, slot.easy);
    }

    static std::size_t OnBody(char*, std::size_t size, std::size_t count, void* user) {
        static_cast<Slot*>(user)->received += size * count;
        // Returning fewer bytes than were offered would make libcurl abort the transfer with a
        // write error.
        return size * count;
    }
    static int OnTimer(CURLM*, long milliseconds, void* user) {
        // libcurl passes -1 to cancel the timer, 0 to be called right away, or a delay in
        // milliseconds.
        static_cast<BareCurlClient*>(user)->timeoutMs_ = milliseconds;
        return 0;
    }
    static int OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
        auto& client = *static_cast<BareCurlClient*>(user);
        if (what == CURL_POLL_REMOVE) {
            ::epoll_ctl(client.epoll_, EPOLL_CTL_DEL, socket, nullptr);
            return 0;
        }
        epoll_event event{};
        event.events =
            ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
        event.data.fd = socket;
        // Changing the entry fails for a socket that is not in the set yet, and then it is added.
        // This way no list of known sockets is needed.
        if (::epoll_ctl(client.epoll_, EPOLL_CTL_MOD, socket, &event) != 0)
            ::epoll_ctl(client.epoll_, EPOLL_CTL_ADD, socket, &event);
        return 0;
    }

    CURLM* multi_ = nullptr;
    int epoll_ = -1;
    // -1 when no timer is set, 0 when it is due, otherwise the milliseconds to wait.
    long timeoutMs_ = -1;
    std::vector<Slot> slots_;
};

void BM_FetchBareCurl(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    BareCurlClient client;
    client.FetchAll({fixture.urls().begin(), fixture.urls().begin() + 100});  // warm up
    CpuPerFile cpu;
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cpu.Start();
        if (!client.FetchAll(fixture.urls())) state.SkipWithError("a request failed");
        cpu.Stop(kFiles);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFiles / seconds);
    }
    figures.bareCurlFilesPerSecond = best;
    figures.bareCurlCpu = cpu.mainMicros();
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(fixture.serverName());
}

// The same on two threads, 16 transfers each, over the two halves of the files: what a
// second worker thread would give.
void BM_FetchBareCurlTwoThreads(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    const auto& urls = fixture.urls();
    // Splits the list into two halves of 5,000 files.
    const auto half = urls.begin() + kFiles / 2;
    const std::vector<std::string> first(urls.begin(), half);
    const std::vector<std::string> second(half, urls.end());
    // 16 slots each, so 32 transfers run in total as in the other benchmarks. Each client has its
    // own multi handle and epoll set, and is used by one thread at a time.
    BareCurlClient a(kInFlight / 2);
    BareCurlClient b(kInFlight / 2);
    a.FetchAll({urls.begin(), urls.begin() + 50});  // warm up
    b.FetchAll({urls.begin() + 50, urls.begin() + 100});
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool okB = true;
        // okB is written on the other thread and read after the join, so the two do not race. This
        // thread fetches the first half itself, and the round lasts until the slower half is done.
        std::thread other([&] { okB = b.FetchAll(second); });
        const bool okA = a.FetchAll(first);
        other.join();
        if (!okA || !okB) state.SkipWithError("a request failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFiles / seconds);
    }
    figures.bareCurlTwoThreadsFilesPerSecond = best;
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(fixture.serverName());
}

void BM_Md5FileTool(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 random(1);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    // A separate clock, because the summary needs the rate as a number. It starts after the buffer
    // is filled.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Brivok::FileTool::GetMD5Hash(bytes));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 16,384 bytes hashed 100,000 times in 2 s are 819,200,000 bytes/s. The library may call this
    // function repeatedly while it looks for an iteration count; the last call's rate stays in
    // figures.
    const double rate =
        static_cast<double>(size) * static_cast<double>(state.iterations()) / seconds;
    (size <= 16384 ? figures.oursMd5Block : figures.oursMd5Large) = rate;
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

// `openssl speed` prints its figure in thousands of bytes per second, "942659.23k".
void BM_Md5OpensslSpeed(benchmark::State& state) {
    const std::string output = (Fixture::Get().folder() / "openssl-speed.txt").string();
    for (auto _ : state) {
        // The block size matches the smaller FileTool case, so the two rates can be compared. On
        // failure the figure stays 0.
        if (RunProgram({"openssl", "speed", "-evp", "md5", "-bytes", "16384", "-seconds", "3"},
                       output)
                .status != 0) {
            state.SkipWithError("openssl speed failed or is missing");
            return;
        }
    }
    std::ifstream in(output);
    std::string line, last;
    while (std::getline(in, line)) {
        // The last matching line is kept, so an earlier line that starts the same way does no
        // harm.
        if (line.starts_with("md5")) last = line;
    }
    // The figure follows the last space. If no line matched, last is empty and this finds nothing
    // either.
    const auto at = last.find_last_of(' ');
    if (at == std::string::npos) {
        state.SkipWithError("cannot read the openssl figure");
        return;
    }
    // std::stod stops at the k, so "942659.23k" becomes 942,659,230 bytes per second.
    figures.opensslMd5Block = std::stod(last.substr(at + 1)) * 1000.0;
    state.counters["bytes/s"] = figures.opensslMd5Block;
}

// Real time is used because much of the work happens in other threads and processes, which this
// thread's CPU time would miss.
BENCHMARK(BM_FetchWebRequest)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchCurlParallel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchKeepAliveClient)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchBareCurl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchBareCurlTwoThreads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// The larger size is 64 << 20 = 67,108,864 bytes, or 64 MiB.
BENCHMARK(BM_Md5FileTool)->Arg(16384)->Arg(64 << 20)->MinTime(2.0);
// One iteration is enough, as the command measures for three seconds by itself.
BENCHMARK(BM_Md5OpensslSpeed)->Iterations(1)->Unit(benchmark::kSecond);

void PrintSummary() {
    // Gives 0 when the baseline has no figure, instead of dividing by zero.
    const auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
    // Each section is printed when one of its figures was set, so a run filtered to MD5 does not
    // show a table of empty web results.
    if (figures.oursFilesPerSecond > 0 || figures.curlFilesPerSecond > 0 ||
        figures.keepAliveFilesPerSecond > 0 || figures.bareCurlFilesPerSecond > 0) {
        std::printf("\nweb requests (%d files of %zu bytes, %d in flight, server: %s)\n", kFiles,
                    kFileSize, kInFlight, figures.server.c_str());
        std::printf(
            "  engine::WebRequest  %10.0f files/s   (%llu connections opened in all rounds)\n",
            figures.oursFilesPerSecond, static_cast<unsigned long long>(figures.oursConnections));
        std::printf(
            "                      %10.1f us CPU per file in the web worker, %.1f in the "
            "main thread\n",
            figures.oursWorkerCpu, figures.oursMainCpu);
        std::printf(
            "  curl --parallel     %10.0f files/s   (curl --parallel --parallel-max 32 -s "
            "-K <url and output lines>)\n",
            figures.curlFilesPerSecond);
        std::printf(
            "  keep-alive client   %10.0f files/s   (plain sockets, %d connections, one request "
            "in flight on each; %.1f us CPU per file)\n",
            figures.keepAliveFilesPerSecond, kInFlight, figures.keepAliveCpu);
        std::printf(
            "  libcurl alone       %10.0f files/s   (one thread driving libcurl as the worker "
            "does, no hand-off; %.1f us CPU per file)\n",
            figures.bareCurlFilesPerSecond, figures.bareCurlCpu);
        std::printf(
            "  libcurl alone, x2   %10.0f files/s   (the same on two threads, 16 "
            "transfers each)\n",
            figures.bareCurlTwoThreadsFilesPerSecond);
        std::printf("  ratio to curl       %10.2f   (goal >= 1.0)\n",
                    ratio(figures.oursFilesPerSecond, figures.curlFilesPerSecond));
        std::printf("  ratio to keep-alive %10.2f   (goal >= 0.5)\n",
                    ratio(figures.oursFilesPerSecond, figures.keepAliveFilesPerSecond));
    }
    if (figures.oursMd5Block > 0 || figures.opensslMd5Block > 0) {
        std::printf("\nmd5\n");
        std::printf("  FileTool, 16 KiB blocks   %8.1f MB/s\n", figures.oursMd5Block / 1e6);
        std::printf("  FileTool, 64 MiB buffer   %8.1f MB/s\n", figures.oursMd5Large / 1e6);
        std::printf("  openssl speed, 16 KiB     %8.1f MB/s\n", figures.opensslMd5Block / 1e6);
        std::printf("  ratio (16 KiB blocks)     %8.3f   (goal >= 0.95)\n",
                    ratio(figures.oursMd5Block, figures.opensslMd5Block));
        // The openssl figure comes from 16 KiB blocks here too, the one size it was run with.
        std::printf("  ratio (64 MiB buffer)     %8.3f\n",
                    ratio(figures.oursMd5Large, figures.opensslMd5Block));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; what is left over ends the program before the files
    // and the server are made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the benchmarks because it reads what they stored in figures.
    PrintSummary();
    return 0;
}
