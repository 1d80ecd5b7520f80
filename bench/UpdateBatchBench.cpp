// The batch download of 2,000 files of 10 KB from a loopback server, frames run back to back
// (one new file is started per frame, as the batch does), against curl --parallel
// --parallel-max 32 fetching the same files in the same run; with the slowest frame of the
// batch and the connections each side opened.
//
//     update_batch_bench [--files 2000] [--size 10240] [--rounds 3]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestHttpServer.h"
#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileSystem.h"
#include "update/Csv.h"
#include "update/GloablVersionTool.h"
#include "update/InitDownLoadGame.h"
#include "update/UpdateManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The numbers of one run, which main overwrites from the flags: LayOut uses files and size,
// RunCurl takes files to name the same URLs, and rounds is read in main.
struct Setup {
    int files = 2000;
    std::size_t size = 10240;
    int rounds = 3;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Lays out version 1.0.1 with `files` files on the server, and a device holding version 1.0.0
// with none of them.
void LayOut(const fs::path& root, const Setup& setup) {
    const fs::path folder = root / "server/version/Android/1.0.1";
    fs::create_directories(folder / "files");
    // The first record holds just the version; each file then adds its path, MD5, byte count and
    // version, so 2,000 files give 2,001 records.
    std::vector<Brivok::Csv::Record> records{{"1.0.1"}};
    for (int i = 0; i < setup.files; ++i) {
        // The index written over the start keeps files of the same letter apart: file 27 is "27"
        // followed by b's. The index may be longer than a tiny body and lengthen it, so the
        // manifest row takes body.size(), not setup.size.
        std::string body(setup.size, static_cast<char>('a' + i % 26));
        body.replace(0, std::to_string(i).size(), std::to_string(i));
        const std::string path = "files/f" + std::to_string(i) + ".bin";
        engine::files::WriteFileAtomic(folder / path, body);
        records.push_back(
            {path, Brivok::FileTool::GetMD5Hash(body), std::to_string(body.size()), "1.0.1"});
    }
    engine::files::WriteFileAtomic(folder / "versions.csv", Brivok::Csv::Write(records));
    // The channel number must match the one RunShell gives the manager.
    engine::files::WriteFileAtomic(root / "server/version/Android/version.txt",
                                   R"([{"channel": 9, "version": "1.0.1"}])");
}

// Removing the whole device folder drops what the previous round downloaded, so each round starts
// from a manifest with a version line and no file rows.
void FreshDevice(const fs::path& root) {
    fs::remove_all(root / "device");
    fs::create_directories(root / "device/persistent");
    fs::create_directories(root / "device/data");
    engine::files::WriteFileAtomic(root / "device/persistent/versions.csv", "1.0.0\n");
}

// One side's result for one round. RunCurl leaves frames and slowestFrame at 0, as it runs no
// frames.
struct Run {
    double seconds = 0;
    int frames = 0;
    double slowestFrame = 0;
    std::size_t connections = 0;
};

// Connections the server saw since the last ClearRequests (one client port per connection).
std::size_t Connections(const testing_support::TestHttpServer& server) {
    // Requests over one keep-alive connection share the client port, and the set folds them
    // together: ports 50001, 50001 and 50002 count as 2.
    std::set<int> ports;
    for (const auto& request : server.Requests())
        ports.insert(request.remotePort);
    return ports.size();
}

// Check and batch through the update manager.
Run RunShell(const fs::path& root, testing_support::TestHttpServer& server) {
    const std::string url = server.Url();
    FreshDevice(root);
    // These statics outlive a round's engine; without the reset the second round would start with
    // the manifests of the first.
    Brivok::GloablVersionTool::localVersionInfo = nullptr;
    Brivok::GloablVersionTool::remoteVersionInfo = nullptr;
    engine::Engine engine(testing_support::SettingsUnder(root / "device"));
    Brivok::UpdateManager& manager = Brivok::UpdateManager::Instance();
    manager.SetRemoteUrl(url);
    manager.channel = 9;
    manager.openLog = false;
    bool checked = false, ended = false, ok = false;
    manager.StartCheckUpdate(
        [&](bool, const std::string&, std::uint64_t, Brivok::EUpdateError) { checked = true; });
    // The check is stepped to its callback before the clock starts, so its time is not part of the
    // batch.
    while (!checked)
        engine.Step(1.0 / 60);
    // Drops the check's requests from the log. A connection opened by the check still counts if
    // the batch sends a request over it, because the count goes by request.
    server.ClearRequests();
    Run run;
    const auto start = Clock::now();
    // Both endings set ended, so the loop below stops on failure too; ok tells them apart. The
    // lambdas refer to locals, which live until that loop is done.
    manager.StartUpdate(
        nullptr, [&] { ended = ok = true; }, [&](Brivok::EUpdateError) { ended = true; });
    while (!ended) {
        // Times the engine step by itself, leaving out the bookkeeping of this loop.
        const auto frameStart = Clock::now();
        engine.Step(1.0 / 60);
        run.slowestFrame = std::max(run.slowestFrame, Seconds(Clock::now() - frameStart));
        ++run.frames;
    }
    // Taken before the connections are counted, so that walking the request log is not timed.
    run.seconds = Seconds(Clock::now() - start);
    run.connections = Connections(server);
    if (!ok) std::cerr << "the batch failed\n";
    return run;
}

Run RunCurl(const fs::path& root, testing_support::TestHttpServer& server, const Setup& setup) {
    const std::string url = server.Url();
    const fs::path out = root / "curl";
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path config = root / "curl.cfg";
    {
        // The inner block closes the stream, so the config is fully written before curl reads it.
        // Each url line is followed by the output line that belongs to it.
        std::ofstream cfg(config);
        for (int i = 0; i < setup.files; ++i) {
            cfg << "url = \"" << url << "/version/Android/1.0.1/files/f" << i << ".bin\"\n";
            cfg << "output = \"" << (out / ("f" + std::to_string(i) + ".bin")).string() << "\"\n";
        }
    }
    // With --fail an HTTP error gives a nonzero exit status instead of a saved error page. The
    // quotes keep a path with spaces in one argument.
    std::string command = "curl --silent --fail --parallel --parallel-max 32 --config '";
    command += config.string();
    command += "'";
    server.ClearRequests();
    Run run;
    // The measured time includes starting the shell and curl and reading the config.
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    run.seconds = Seconds(Clock::now() - start);
    run.connections = Connections(server);
    // This is the raw status of std::system, not the exit code: on Linux an exit code of 22 shows
    // as 5632, which is 22 * 256.
    if (status != 0) std::cerr << "curl failed: " << status << "\n";
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    Setup setup;
    // Flags are read in pairs. A last flag without a value is ignored, and an unknown flag is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--files") setup.files = std::atoi(argv[i + 1]);
        if (flag == "--size") setup.size = static_cast<std::size_t>(std::atoll(argv[i + 1]));
        if (flag == "--rounds") setup.rounds = std::atoi(argv[i + 1]);
    }
    engine::Debug::RemoveAllSinks();
    testing_support::TempDir dir;
    LayOut(dir.path(), setup);
    // Every open keep-alive connection holds a server thread; the batch opens one per file in
    // flight, so the server gets enough threads not to be the bottleneck.
    testing_support::TestHttpServer::Options options;
    options.threads = 2100;
    testing_support::TestHttpServer server(dir.path() / "server", options);

    std::printf("batch of %d files of %zu bytes, loopback\n", setup.files, setup.size);
    // Starts far above a real time, so the first round replaces it; after 1.2, 1.0 and 1.1 s the
    // best is 1.0.
    double bestShell = 1e9, bestCurl = 1e9;
    for (int round = 0; round < setup.rounds; ++round) {
        const Run shell = RunShell(dir.path(), server);
        const Run curl = RunCurl(dir.path(), server, setup);
        bestShell = std::min(bestShell, shell.seconds);
        bestCurl = std::min(bestCurl, curl.seconds);
        std::printf(
            "round %d: shell %.3f s (%d frames, slowest %.1f ms, %zu connections), "
            "curl --parallel-max 32 %.3f s (%zu connections)\n",
            round + 1, shell.seconds, shell.frames, shell.slowestFrame * 1000, shell.connections,
            curl.seconds, curl.connections);
    }
    // Below 1 the shell was faster: 0.9 s against 1.2 s prints 0.75. The two best times may come
    // from different rounds.
    std::printf("best: shell %.3f s, curl %.3f s, ratio %.2f\n", bestShell, bestCurl,
                bestShell / bestCurl);
    return 0;
}
