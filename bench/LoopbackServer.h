/*
 * Runs external programs through posix_spawn and puts a folder behind an HTTP address on
 * 127.0.0.1. The server's constructor returns once a base URL is set: it spawns nginx and polls
 * the port until a connection succeeds, or falls back to an in-process test server. Callers append
 * paths to url(), and the destructor stops a spawned nginx, so the object must outlive the
 * downloads. ExecArgs serves both spawning routes, but RunProgram waits for its child while the
 * server keeps its own running.
 */
#pragma once

// What the benchmarks that download share: a loopback HTTP server over a folder (nginx when
// it is installed, as bench/nginx.conf.in configures it, else the test server;
// BRIVOK_BENCH_SERVER=test forces the latter), and running a program with its time and peak
// memory.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestData.h"
#include "TestHttpServer.h"

// POSIX leaves this declaration to the program; passing it on gives children the environment of
// this process.
extern char** environ;

namespace bench_support {

namespace fs = std::filesystem;

// Tells whether something listens on the loopback port by opening a connection and closing it at
// once, without sending a request.
inline bool Accepts(int port) {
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
inline std::vector<char*> ExecArgs(const std::vector<std::string>& argv) {
    // The pointers stay valid only while `argv` lives unchanged, so callers keep the vector until
    // the spawn has returned. The const_cast is there because the exec family takes char* without
    // const.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

struct ProgramRun {
    int status = -1;  // exit status; -1 when it could not start or did not exit
    double seconds = 0;
    long peakKilobytes = 0;  // its peak resident set
};

// Runs a program to its end, its standard output into `output`.
inline ProgramRun RunProgram(const std::vector<std::string>& argv,
                             const std::string& output = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The mode O_TRUNC drops an earlier run's output, so a report file reused over several rounds
    // holds the last one alone.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = ExecArgs(argv);
    pid_t pid = 0;
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    // The name is looked up in PATH, so "curl" works as well as a full path; `argv` must hold at
    // least the program name.
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn keeps the defaults: status -1, zero seconds and zero memory.
    if (spawned != 0) return run;
    int status = 0;
    // wait4 reports the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
    // largest peak among the children waited for so far.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An exit code of 3 gives 3, while a child ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

class LoopbackServer {
public:
    // Serves `root`; nginx keeps its files in `scratch`.
    LoopbackServer(fs::path root, fs::path scratch, int testServerThreads = 64)
        : root_(std::move(root)), scratch_(std::move(scratch)) {
        const char* forced = std::getenv("BRIVOK_BENCH_SERVER");
        const bool useNginx =
            !(forced && std::string(forced) == "test") && fs::exists("/usr/sbin/nginx");
        if (useNginx) {
            if (auto base = StartNginx()) {
                url_ = *base;
                return;
            }
            std::fprintf(stderr, "bench: nginx did not start, using the test server\n");
        }
        // Reached when nginx is absent, ruled out by the variable or failed to start;
        // `testServerThreads` matters only here.
        testServer_ = std::make_unique<testing_support::TestHttpServer>(
            root_,
            testing_support::TestHttpServer::Options{.tls = false, .threads = testServerThreads});
        name_ = "test server (cpp-httplib)";
        url_ = testServer_->Url();
    }
    ~LoopbackServer() {
        // Also covers an nginx that was spawned but missed the deadline, since its pid is kept;
        // waitpid then reaps it so that no zombie remains.
        if (nginx_ > 0) {
            ::kill(nginx_, SIGTERM);
            ::waitpid(nginx_, nullptr, 0);
        }
    }
    // A copy would hold the same pid and stop the server a second time.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    const std::string& url() const { return url_; }
    const std::string& name() const { return name_; }

private:
    std::optional<std::string> StartNginx() {
        // Workers of a server started by root run as another user; they must be able to read.
        for (fs::path folder = root_; !folder.empty() && folder != folder.parent_path();
             folder = folder.parent_path()) {
            // Errors are dropped because folders further up may belong to another user. For a root
            // of /tmp/a/server the walk changes server, a and /tmp, then stops at the temporary
            // folder.
            std::error_code ignored;
            fs::permissions(folder, fs::perms::others_exec | fs::perms::others_read,
                            fs::perm_options::add, ignored);
            if (folder == fs::temp_directory_path()) break;
        }
        const fs::path prefix = scratch_ / "nginx";
        fs::create_directories(prefix);
        const int port = testing_support::UnusedLoopbackPort();
        // The template is found beside this header through __FILE__, so the source tree must be
        // there at run time.
        std::ifstream in(fs::path(__FILE__).parent_path() / "nginx.conf.in");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        const auto fill = [&](const std::string& key, const std::string& value) {
            // Searches from the start after each replacement, so a value must not contain its own
            // key or the loop would not end.
            for (auto at = config.find(key); at != std::string::npos; at = config.find(key))
                config.replace(at, key.size(), value);
        };
        fill("@PREFIX@", prefix.string());
        fill("@ROOT@", root_.string());
        fill("@PORT@", std::to_string(port));
        const std::string configFile = (prefix / "nginx.conf").string();
        // The temporary stream closes at the end of the statement, so the configuration is fully
        // written before nginx reads it.
        std::ofstream(configFile) << config;

        const std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", prefix.string(), "-c",
                                               configFile};
        std::vector<char*> args = ExecArgs(argv);
        if (::posix_spawn(&nginx_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            // The pid is unspecified after a failed spawn; zero keeps the destructor from
            // signalling it.
            nginx_ = 0;
            return std::nullopt;
        }
        // Spawning returns before nginx listens, so the port is tried every 10 ms for up to about
        // 10 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Accepts(port)) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        name_ = "nginx";
        return "http://127.0.0.1:" + std::to_string(port);
    }

    fs::path root_;
    fs::path scratch_;
    std::string url_;
    std::string name_;
    // Zero means there is no process to stop.
    pid_t nginx_ = 0;
    std::unique_ptr<testing_support::TestHttpServer> testServer_;
};

}  // namespace bench_support
