// Web requests and MD5 against their baselines, in the same run:
//
//   * 10,000 files of 10 KiB from a loopback server, fetched through engine::WebRequest with 32
//     transfers in flight, and by `curl --parallel --parallel-max 32` over the same URLs;
//   * FileTool's MD5 against `openssl speed -evp md5` (16 KiB blocks, one digest per block on
//     both sides), and on large buffers.
//
// The server is nginx when it is installed (config: bench/nginx.conf.in), else the test
// server; BRIVOK_BENCH_SERVER=test forces the latter. A summary with the ratios follows the
// benchmark table.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "TestData.h"
#include "TestHttpServer.h"
#include "common/FileTool.h"
#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10'000;
constexpr std::size_t kFileSize = 10 * 1024;
constexpr int kInFlight = 32;

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The argument vector of the exec family for `argv`: pointers into it, null-terminated.
std::vector<char*> ExecArgs(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

// Runs a program to its end; its exit status, or -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = ExecArgs(argv);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SourceDir() {
    return fs::path(__FILE__).parent_path().string();
}

// The files, the server and the URL list, made once for the whole run.
class Fixture {
public:
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }

    const std::vector<std::string>& urls() const { return urls_; }
    const std::string& curlConfig() const { return curlConfig_; }
    const std::string& serverName() const { return serverName_; }
    const fs::path& folder() const { return folder_; }

    ~Fixture() {
        if (nginx_ > 0) {
            ::kill(nginx_, SIGTERM);
            ::waitpid(nginx_, nullptr, 0);
        }
        testServer_.reset();
    }

private:
    Fixture() {
        fs::create_directories(folder_ / "www" / "f");
        // Workers of a server started by root run as another user; they must be able to read.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        std::mt19937 random(42);
        std::string bytes(kFileSize, '\0');
        std::vector<std::string> paths;
        for (int i = 0; i < kFiles; ++i) {
            for (char& c : bytes)
                c = static_cast<char>(random());
            char name[32];
            std::snprintf(name, sizeof name, "/f/%05d.bin", i);
            std::ofstream(folder_ / "www" / &name[1], std::ios::binary) << bytes;
            paths.emplace_back(name);
        }
        const std::string base = StartServer();
        std::ostringstream config;
        for (const std::string& path : paths) {
            urls_.push_back(base + path);
            config << "url = \"" << urls_.back() << "\"\noutput = \"/dev/null\"\n";
        }
        curlConfig_ = (folder_ / "curl.conf").string();
        std::ofstream(curlConfig_) << config.str();
    }

    std::string StartServer() {
        const char* forced = std::getenv("BRIVOK_BENCH_SERVER");
        const bool useNginx =
            !(forced && std::string(forced) == "test") && fs::exists("/usr/sbin/nginx");
        if (useNginx) {
            if (auto base = StartNginx()) return *base;
            std::fprintf(stderr, "web bench: nginx did not start, using the test server\n");
        }
        testServer_ = std::make_unique<testing_support::TestHttpServer>(
            folder_ / "www", testing_support::TestHttpServer::Options{.tls = false, .threads = 64});
        serverName_ = "test server (cpp-httplib)";
        return testServer_->Url();
    }

    std::optional<std::string> StartNginx() {
        const fs::path prefix = folder_ / "nginx";
        fs::create_directories(prefix);
        const int port = testing_support::UnusedLoopbackPort();
        std::ifstream in(SourceDir() + "/nginx.conf.in");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        const auto fill = [&](const std::string& key, const std::string& value) {
            for (auto at = config.find(key); at != std::string::npos; at = config.find(key))
                config.replace(at, key.size(), value);
        };
        fill("@PREFIX@", prefix.string());
        fill("@ROOT@", (folder_ / "www").string());
        fill("@PORT@", std::to_string(port));
        const std::string configFile = (prefix / "nginx.conf").string();
        std::ofstream(configFile) << config;

        const std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", prefix.string(), "-c",
                                               configFile};
        std::vector<char*> args = ExecArgs(argv);
        if (::posix_spawn(&nginx_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            nginx_ = 0;
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Accepts(port)) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        serverName_ = "nginx";
        return "http://127.0.0.1:" + std::to_string(port);
    }

    testing_support::TempDir temp_;
    const fs::path& folder_ = temp_.path();
    std::vector<std::string> urls_;
    std::string curlConfig_;
    std::string serverName_;
    pid_t nginx_ = 0;
    std::unique_ptr<testing_support::TestHttpServer> testServer_;
};

struct Figures {
    double oursFilesPerSecond = 0;
    double curlFilesPerSecond = 0;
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
    const auto refill = [&](std::shared_ptr<engine::WebRequest>& slot) {
        if (next >= urls.size()) return;
        slot = engine::WebRequest::Get(urls[next++]);
        slot->SendWebRequest();
    };
    for (auto& slot : slots)
        refill(slot);
    while (finished < urls.size()) {
        engine.Step(0.0);
        for (auto& slot : slots) {
            if (!slot || !slot->isDone()) continue;
            ok = ok && slot->result() == engine::WebRequest::Result::Success &&
                 slot->downloadedBytes() == kFileSize;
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
    FetchAll(engine, {fixture.urls().begin(), fixture.urls().begin() + 100});  // warm up
    double best = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!FetchAll(engine, fixture.urls())) state.SkipWithError("a request failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFiles / seconds);
    }
    figures.oursFilesPerSecond = best;
    figures.server = fixture.serverName();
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
        const auto start = std::chrono::steady_clock::now();
        if (RunProgram(command) != 0) state.SkipWithError("curl failed or is missing");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, kFiles / seconds);
    }
    figures.curlFilesPerSecond = best;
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
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Brivok::FileTool::GetMD5Hash(bytes));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate =
        static_cast<double>(size) * static_cast<double>(state.iterations()) / seconds;
    (size <= 16384 ? figures.oursMd5Block : figures.oursMd5Large) = rate;
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

// `openssl speed` prints its figure in thousands of bytes per second, "942659.23k".
void BM_Md5OpensslSpeed(benchmark::State& state) {
    const std::string output = (Fixture::Get().folder() / "openssl-speed.txt").string();
    for (auto _ : state) {
        if (RunProgram({"openssl", "speed", "-evp", "md5", "-bytes", "16384", "-seconds", "3"},
                       output) != 0) {
            state.SkipWithError("openssl speed failed or is missing");
            return;
        }
    }
    std::ifstream in(output);
    std::string line, last;
    while (std::getline(in, line)) {
        if (line.starts_with("md5")) last = line;
    }
    const auto at = last.find_last_of(' ');
    if (at == std::string::npos) {
        state.SkipWithError("cannot read the openssl figure");
        return;
    }
    figures.opensslMd5Block = std::stod(last.substr(at + 1)) * 1000.0;
    state.counters["bytes/s"] = figures.opensslMd5Block;
}

BENCHMARK(BM_FetchWebRequest)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchCurlParallel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Md5FileTool)->Arg(16384)->Arg(64 << 20)->MinTime(2.0);
BENCHMARK(BM_Md5OpensslSpeed)->Iterations(1)->Unit(benchmark::kSecond);

void PrintSummary() {
    const auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
    if (figures.oursFilesPerSecond > 0 || figures.curlFilesPerSecond > 0) {
        std::printf("\nweb requests (%d files of %zu bytes, %d in flight, server: %s)\n", kFiles,
                    kFileSize, kInFlight, figures.server.c_str());
        std::printf("  engine::WebRequest  %10.0f files/s\n", figures.oursFilesPerSecond);
        std::printf(
            "  curl --parallel     %10.0f files/s   (curl --parallel --parallel-max 32 -s "
            "-K <url and output lines>)\n",
            figures.curlFilesPerSecond);
        std::printf("  ratio               %10.2f   (goal >= 1.0)\n",
                    ratio(figures.oursFilesPerSecond, figures.curlFilesPerSecond));
    }
    if (figures.oursMd5Block > 0 || figures.opensslMd5Block > 0) {
        std::printf("\nmd5\n");
        std::printf("  FileTool, 16 KiB blocks   %8.1f MB/s\n", figures.oursMd5Block / 1e6);
        std::printf("  FileTool, 64 MiB buffer   %8.1f MB/s\n", figures.oursMd5Large / 1e6);
        std::printf("  openssl speed, 16 KiB     %8.1f MB/s\n", figures.opensslMd5Block / 1e6);
        std::printf("  ratio (16 KiB blocks)     %8.3f   (goal >= 0.95)\n",
                    ratio(figures.oursMd5Block, figures.opensslMd5Block));
        std::printf("  ratio (64 MiB buffer)     %8.3f\n",
                    ratio(figures.oursMd5Large, figures.opensslMd5Block));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
