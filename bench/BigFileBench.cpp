// One large file through the batch download from a loopback server, against `curl -o` of the
// same file in the same run: wall time, and the peak memory of both. The shell side runs in a
// process of its own (this program, started again with --shell), so that its figures hold the
// download alone; it reports its resident set before the batch starts (idle) and its peak.
//
//     big_file_bench [--megabytes 200] [--rounds 3]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LoopbackServer.h"
#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileSystem.h"
#include "update/Csv.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPath = "big/content.bin";

// Kilobytes of the named line of /proc/self/status ("VmRSS", "VmHWM").
long StatusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return 0;
}

double Megabytes(long kilobytes) {
    return static_cast<double>(kilobytes) / 1024.0;
}

// Version 1.0.1 on the server: one file of `megabytes` MB of pseudo-random bytes.
void LayOut(const fs::path& root, long megabytes) {
    const fs::path folder = root / "server/version/Android/1.0.1";
    fs::create_directories(folder / "big");
    {
        std::ofstream out(folder / kPath, std::ios::binary);
        std::mt19937_64 random(7);
        std::vector<std::uint64_t> block(1 << 17);  // 1 MB
        for (long i = 0; i < megabytes; ++i) {
            for (auto& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * sizeof block[0]));
        }
    }
    const std::string md5 = Brivok::FileTool::GetFileMd5((folder / kPath).string());
    const std::vector<Brivok::Csv::Record> records{
        {"1.0.1"}, {kPath, md5, std::to_string(fs::file_size(folder / kPath)), "1.0.1"}};
    engine::files::WriteFileAtomic(folder / "versions.csv", Brivok::Csv::Write(records));
    engine::files::WriteFileAtomic(root / "server/version/Android/version.txt",
                                   R"([{"channel": 9, "version": "1.0.1"}])");
}

// The shell's side, in its own process: the check, then the batch; prints
// "<seconds> <idle KB> <peak KB> <ok>".
int RunShell(const fs::path& root, const std::string& url) {
    engine::Debug::RemoveAllSinks();
    fs::remove_all(root / "device");
    fs::create_directories(root / "device/persistent");
    fs::create_directories(root / "device/data");
    engine::files::WriteFileAtomic(root / "device/persistent/versions.csv", "1.0.0\n");
    engine::Engine engine(testing_support::SettingsUnder(root / "device"));
    Brivok::UpdateManager& manager = Brivok::UpdateManager::Instance();
    manager.SetRemoteUrl(url);
    manager.channel = 9;
    manager.openLog = false;
    bool checked = false, ended = false, ok = false;
    manager.StartCheckUpdate(
        [&](bool, const std::string&, std::uint64_t, Brivok::EUpdateError) { checked = true; });
    while (!checked)
        engine.Step(1.0 / 60);
    const long idle = StatusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    manager.StartUpdate(
        nullptr, [&] { ended = ok = true; }, [&](Brivok::EUpdateError) { ended = true; });
    while (!ended)
        engine.Step(1.0 / 60);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code error;
    ok = ok && fs::file_size(root / "device/persistent" / kPath, error) ==
                   fs::file_size(root / "server/version/Android/1.0.1" / kPath, error);
    std::printf("%.3f %ld %ld %d\n", seconds, idle, StatusKilobytes("VmHWM"), ok ? 1 : 0);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--shell") return RunShell(argv[2], argv[3]);
    long megabytes = 200;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--megabytes") megabytes = std::atol(argv[i + 1]);
        if (flag == "--rounds") rounds = std::atoi(argv[i + 1]);
    }
    testing_support::TempDir dir;
    LayOut(dir.path(), megabytes);
    const bench_support::LoopbackServer server(dir.path() / "server", dir.path());
    const std::string fileUrl = server.url() + "/version/Android/1.0.1/" + kPath;
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    std::printf("one file of %ld MB through the batch download, loopback %s\n", megabytes,
                server.name().c_str());
    for (int round = 1; round <= rounds; ++round) {
        const std::string report = (dir.path() / "shell.out").string();
        const bench_support::ProgramRun shell =
            bench_support::RunProgram({self, "--shell", dir.path().string(), server.url()}, report);
        double seconds = 0;
        long idle = 0, peak = 0;
        int ok = 0;
        std::istringstream(engine::files::TryReadFile(report).value_or("")) >> seconds >> idle >>
            peak >> ok;
        const bench_support::ProgramRun curl = bench_support::RunProgram(
            {"curl", "--silent", "--fail", "-o", (dir.path() / "curl.bin").string(), fileUrl});
        const bool shellOk = shell.status == 0 && ok == 1;
        std::printf(
            "round %d: shell %.3f s%s, idle RSS %.1f MB, peak RSS %.1f MB (+%.1f MB); "
            "curl -o %.3f s%s, peak RSS %.1f MB\n",
            round, seconds, shellOk ? "" : " (FAILED)", Megabytes(idle), Megabytes(peak),
            Megabytes(peak - idle), curl.seconds, curl.status == 0 ? "" : " (FAILED)",
            Megabytes(curl.peakKilobytes));
    }
    return 0;
}
