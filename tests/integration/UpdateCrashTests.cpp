// A batch download killed at random moments must leave the device in a state the next run
// repairs: the local manifest parses, every file either matches its row or its row is queued
// again, and a run to the end reaches the remote version. And an update killed while it keeps
// the content it replaces, while it puts that content back after failed starts, or while it
// drops it after a good start, leaves one whole version once the next start has settled it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "UpdateFixture.h"
#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "update/ContentRollback.h"
#include "update/GloablVersionTool.h"
#include "update/InitDownLoadGame.h"
#include "update/UpdateManager.h"
#include "update/VersionInfo.h"

namespace update_flow {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 24;
constexpr int kKills = 200;

// Where a run leaves the bytes it received over the network.
fs::path ReceivedFile(const fs::path& root) {
    return root / "bytes-received";
}

// Runs checks and batches until a check finds nothing to fetch. The child's exit code.
int RunUpdateToTheEnd(const fs::path& root, const std::string& serverUrl) {
    engine::Debug::RemoveAllSinks();
    engine::Engine engine(testing_support::SettingsUnder(root));
    Brivok::UpdateManager& manager = Brivok::UpdateManager::Instance();
    manager.SetRemoteUrl(serverUrl);
    manager.channel = UpdateFlowTest::kChannel;
    manager.openLog = false;
    for (int round = 0; round < 3; ++round) {
        bool checked = false, need = false, ended = false, ok = false;
        manager.StartCheckUpdate(
            [&](bool n, const std::string&, std::uint64_t, Brivok::EUpdateError e) {
                checked = true;
                need = n && e == Brivok::EUpdateError::None;
            });
        if (!testing_support::StepUntil(engine, [&] { return checked; })) return 2;
        if (!need) {
            engine::files::WriteFileAtomic(
                ReceivedFile(root), std::to_string(engine::WebRequest::totalBytesReceived()));
            return 0;
        }
        manager.StartUpdate(
            nullptr, [&] { ended = ok = true; }, [&](Brivok::EUpdateError) { ended = true; });
        if (!testing_support::StepUntil(engine, [&] { return ended; })) return 3;
    }
    return 1;
}

pid_t Spawn(const fs::path& root, const std::string& serverUrl) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);  // a child that hangs ends anyway
        _exit(RunUpdateToTheEnd(root, serverUrl));
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::int64_t Microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

// Where an undisturbed run notes when its steps began and ended (steady clock, µs).
fs::path TimelineFile(const fs::path& root) {
    return root / "timeline";
}

// A launch on the way to the scripts, as far as the kept content goes: settles what a killed run
// left, updates to the end, then starts the scripts: `broken` content fails each start until the
// previous content is back; good content starts and the kept content is dropped.
// `steps` (when not -1) hears 'k' as the batch begins and 'e' as the last start begins.
int RunUpdateAndStarts(const fs::path& root, const std::string& serverUrl, bool broken,
                       int steps = -1) {
    const auto tell = [steps](char step) {
        if (steps >= 0 && write(steps, &step, 1) != 1) _exit(4);
    };
    engine::Debug::RemoveAllSinks();
    engine::Engine engine(testing_support::SettingsUnder(root));
    using Brivok::ContentRollback;
    ContentRollback::Recover();
    Brivok::UpdateManager& manager = Brivok::UpdateManager::Instance();
    manager.SetRemoteUrl(serverUrl);
    manager.channel = UpdateFlowTest::kChannel;
    manager.openLog = false;
    std::int64_t keepStarted = 0, keepEnded = 0;
    for (int round = 0;; ++round) {
        if (round == 3) return 1;
        bool checked = false, need = false, ended = false;
        manager.StartCheckUpdate(
            [&](bool n, const std::string&, std::uint64_t, Brivok::EUpdateError e) {
                checked = true;
                need = n && e == Brivok::EUpdateError::None;
            });
        if (!testing_support::StepUntil(engine, [&] { return checked; })) return 2;
        if (!need) break;
        if (round == 0) {
            tell('k');
            keepStarted = Microseconds();
        }
        manager.StartUpdate(
            nullptr, [&] { ended = true; }, [&](Brivok::EUpdateError) { ended = true; });
        const auto kept = [&] {
            if (keepEnded == 0 &&
                ContentRollback::ReadJournal().state == ContentRollback::State::Updating)
                keepEnded = Microseconds();
            return ended;
        };
        if (!testing_support::StepUntil(engine, kept)) return 3;
    }
    ContentRollback::ResolveBeforeScripts();
    // The last start puts the previous content back, or drops it.
    std::int64_t startsBegan = 0;
    const auto lastStep = [&] {
        tell('e');
        startsBegan = Microseconds();
    };
    if (broken) {
        for (int start = 1; start <= ContentRollback::failedStartsToRestore; ++start) {
            ContentRollback::StartAttempted();
            if (start == ContentRollback::failedStartsToRestore) lastStep();
            ContentRollback::StartFailed("the entry module throws");
        }
    } else {
        const std::uint64_t attempt = ContentRollback::StartAttempted();
        lastStep();
        ContentRollback::StartSucceeded(attempt);
    }
    const std::int64_t startsEnded = Microseconds();
    engine::files::WriteFileAtomic(
        TimelineFile(root), std::to_string(keepStarted) + " " + std::to_string(keepEnded) + " " +
                                std::to_string(startsBegan) + " " + std::to_string(startsEnded));
    return 0;
}

// The next start up to the scripts when its check does not take the update up again.
int SettleAsTheNextStart(const fs::path& root) {
    engine::Debug::RemoveAllSinks();
    engine::Engine engine(testing_support::SettingsUnder(root));
    using Brivok::ContentRollback;
    ContentRollback::Recover();
    Brivok::UpdateManager::Instance().localVersionInfo =
        Brivok::GloablVersionTool::ReadLocalVersion(engine::Application::persistentDataPath());
    ContentRollback::ResolveBeforeScripts();
    return 0;
}

template <class Run>
pid_t SpawnRun(Run run) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        _exit(run());
    }
    return pid;
}

// The loopback server in a process of its own. The test process forks a device run for every
// kill; a fork copies only the forking thread, and a lock that one of the server's threads held
// at that moment (the allocator's, say) would stay locked forever in the child. So the test
// process keeps no threads of its own: the server lives here.
class ServerProcess {
public:
    explicit ServerProcess(const fs::path& root) {
        int portPipe[2], stopPipe[2];
        if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            close(portPipe[0]);
            close(stopPipe[1]);
            {
                testing_support::TestHttpServer server(root);
                const int port = server.port();
                if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
                char byte;
                while (read(stopPipe[0], &byte, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(portPipe[1]);
        close(stopPipe[0]);
        stop_ = stopPipe[1];
        if (read(portPipe[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        close(portPipe[0]);
    }
    ~ServerProcess() {
        close(stop_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int port_ = 0;
};

class UpdateCrashTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(kFiles, 2048); }

    // Versions 1.0.0 (shipped) and 1.0.1 (on the server) of `files` files, each at least
    // `size` bytes, that all change between them; 1.0.1 adds one more.
    void Prepare(int files, int size) {
        Files v1, v2;
        for (int i = 0; i < files; ++i) {
            const std::string path =
                (i % 3 ? "luabytes/" : "") + ("f" + std::to_string(i) + ".bin");
            v1[path] = std::string(static_cast<std::size_t>(size + i * 97),
                                   static_cast<char>('a' + i % 26));
            v2[path] = std::string(static_cast<std::size_t>(size + 1024 + i * 131),
                                   static_cast<char>('A' + i % 26));
        }
        v2["added.bin"] = "a file only the new version has";
        fs::create_directories(work_ / "server");
        BuildContentVersion(work_.path(), "1.0.0", v1, Shipped(), work_ / "server");
        BuildContentVersion(work_.path(), "1.0.1", v2, work_ / "out-1.0.1", work_ / "server");
        remote_ = Brivok::VersionInfo::Parse(
            engine::files::ReadFile(work_ / "server/version/Android/1.0.1/versions.csv"), false);
        shipped_ =
            Brivok::VersionInfo::Parse(engine::files::ReadFile(Shipped() / "versions.csv"), true);
        server_ = std::make_unique<ServerProcess>(work_ / "server");
    }

    fs::path Root() const { return work_ / "device"; }
    fs::path Shipped() const { return Root() / "data"; }
    fs::path Persistent() const { return Root() / "persistent"; }

    void FreshDevice() {
        fs::remove_all(Persistent());
        fs::create_directories(Persistent());
        fs::copy(Shipped(), Persistent(), fs::copy_options::recursive);
    }

    // Every row of the local manifest either describes the file on disk, or differs from the
    // remote row so that the next check fetches it again. Answers whether the kill caught the
    // batch half-way (new files on disk whose rows still hold the old digest).
    bool ExpectRepairable(int run, std::uint64_t& notWhole) {
        const auto text = engine::files::TryReadFile(Persistent() / "versions.csv");
        EXPECT_TRUE(text) << "run " << run;
        if (!text) return false;
        std::shared_ptr<Brivok::VersionInfo> local;
        EXPECT_NO_THROW(local = Brivok::VersionInfo::Parse(*text, true)) << "run " << run;
        if (!local) return false;
        bool someNew = false;
        for (const auto& row : local->infoList) {
            const std::string onDisk =
                Brivok::FileTool::GetFileMd5((Persistent() / row->path.view()).string());
            const auto wanted = remote_->GetVersionFileInfo(row->path);
            const bool queuedAgain = wanted && wanted->md5 != row->md5;
            EXPECT_TRUE(onDisk == row->md5 || queuedAgain) << "run " << run << ": " << row->path;
            someNew = someNew || (wanted && onDisk == wanted->md5 && queuedAgain);
        }
        for (const auto& row : remote_->infoList) {
            if (Brivok::FileTool::GetFileMd5((Persistent() / row->path.view()).string()) !=
                row->md5)
                notWhole += row->size;
        }
        return someNew;
    }

    void ExpectConverged(int run) {
        const auto local = Brivok::VersionInfo::Parse(
            engine::files::ReadFile(Persistent() / "versions.csv"), true);
        EXPECT_EQ(local->version, "1.0.1") << "run " << run;
        for (const auto& row : remote_->infoList) {
            EXPECT_EQ(Brivok::FileTool::GetFileMd5((Persistent() / row->path.view()).string()),
                      row->md5)
                << "run " << run << ": " << row->path;
        }
    }

    // The local manifest names 1.0.0 or 1.0.1, and the device holds that version whole: every
    // file of it as its manifest lists it, nothing that only the other version has, and
    // nothing kept unless the update still waits for its first start. Answers the version.
    std::string ExpectOneWholeVersion(int run) {
        const auto local = Brivok::VersionInfo::Parse(
            engine::files::ReadFile(Persistent() / "versions.csv"), true);
        const bool updated = local->version == "1.0.1";
        EXPECT_TRUE(updated || local->version == "1.0.0")
            << "run " << run << ": " << local->version;
        Brivok::VersionInfo& whole = updated ? *remote_ : *shipped_;
        Brivok::VersionInfo& other = updated ? *shipped_ : *remote_;
        for (const auto& row : whole.infoList) {
            EXPECT_EQ(Brivok::FileTool::GetFileMd5((Persistent() / row->path.view()).string()),
                      row->md5)
                << "run " << run << " (" << local->version << "): " << row->path;
            const auto listed = local->GetVersionFileInfo(row->path);
            EXPECT_TRUE(listed && listed->md5 == row->md5) << "run " << run << ": " << row->path;
        }
        for (const auto& row : other.infoList) {
            if (!whole.GetVersionFileInfo(row->path)) {
                EXPECT_FALSE(fs::exists(Persistent() / row->path.view()))
                    << "run " << run << ": " << row->path;
            }
        }
        const auto journal = Journal();
        EXPECT_TRUE(journal.state == Brivok::ContentRollback::State::Idle ||
                    (updated && journal.state == Brivok::ContentRollback::State::Pending))
            << "run " << run << ": " << Brivok::ContentRollback::StateName(journal.state);
        if (journal.state == Brivok::ContentRollback::State::Idle) {
            EXPECT_FALSE(fs::exists(Persistent() / ".rollback/files")) << "run " << run;
        }
        return local->version;
    }

    // The journal of the device, read as the shell reads it.
    Brivok::ContentRollback::Journal Journal() {
        engine::Debug::RemoveAllSinks();
        engine::Engine engine(testing_support::SettingsUnder(Root()));
        return Brivok::ContentRollback::ReadJournal();
    }

    testing_support::TempDir work_;
    std::shared_ptr<Brivok::VersionInfo> remote_;
    std::shared_ptr<Brivok::VersionInfo> shipped_;
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(UpdateCrashTest, AKilledBatchAlwaysLeavesARepairableDevice) {
    // How long an undisturbed run takes: the kill moments are spread over it.
    FreshDevice();
    const auto started = Clock::now();
    ASSERT_EQ(Wait(Spawn(Root(), server_->Url())), 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    ExpectConverged(-1);
    const auto received = [&] {
        return static_cast<std::uint64_t>(
            std::stoull(engine::files::ReadFile(ReceivedFile(Root()))));
    };
    std::uint64_t batchBytes = 0;
    for (const auto& row : remote_->infoList)
        batchBytes += row->size;
    // What a run fetches besides the files: the version list, the manifest, the config.
    const std::uint64_t listBytes = received() - batchBytes;

    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::int64_t> moment(0, span.count());
    int halfWay = 0;
    std::uint64_t fetchedAgain = 0, notWhole = 0;
    for (int run = 0; run < kKills && !HasFailure(); ++run) {
        FreshDevice();
        const pid_t child = Spawn(Root(), server_->Url());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        Wait(child);
        std::uint64_t missing = 0;
        const bool inside = ExpectRepairable(run, missing);
        ASSERT_EQ(Wait(Spawn(Root(), server_->Url())), 0) << "run " << run;
        ExpectConverged(run);
        if (inside) {
            ++halfWay;
            notWhole += missing;
            fetchedAgain += received() - std::min(received(), listBytes);
        }
    }
    // How many kills fell inside the batch, and what the runs after them fetched again besides
    // the lists; reported, not asserted (it depends on the machine). Files that were whole are
    // not fetched again, and parts cut off continue, so the second stays under the first.
    RecordProperty("killsInsideTheBatch", halfWay);
    std::printf("%d of %d kills fell inside the batch\n", halfWay, kKills);
    std::printf(
        "after them, %llu bytes of files were not whole (of %llu a batch fetches each time); "
        "the next runs fetched %llu bytes of files\n",
        static_cast<unsigned long long>(notWhole),
        static_cast<unsigned long long>(batchBytes) * static_cast<unsigned long long>(halfWay),
        static_cast<unsigned long long>(fetchedAgain));
    EXPECT_LE(fetchedAgain, notWhole);
}

// Many small files: putting them back or dropping them takes long enough for kills to land
// between the renames.
class UpdateKeepCrashTest : public UpdateCrashTest {
protected:
    void SetUp() override { Prepare(120, 64); }
};

TEST_F(UpdateKeepCrashTest, AnUpdateKilledWhileItKeepsRestoresOrDropsLeavesOneWholeVersion) {
    using Brivok::ContentRollback;
    // Undisturbed runs, broken and good, give the moments and lengths of their steps: a third
    // of the kills falls anywhere in a run, a third while the batch keeps what it replaces, a
    // third while the last failed start puts it back or the good one drops it (counted from the
    // moment the run says the step begins, so that a slow start of the process does not move
    // them out of the step).
    struct Moments {
        std::int64_t span = 0, keep0 = 0, keep1 = 0, starts0 = 0, starts1 = 0;
    } moments[2];
    // The first run of a process tree is slower than the rest (caches): a warm-up goes first.
    for (const bool broken : {true, true, false}) {
        FreshDevice();
        const std::int64_t began = Microseconds();
        ASSERT_EQ(
            Wait(SpawnRun([&] { return RunUpdateAndStarts(Root(), server_->Url(), broken); })), 0);
        Moments& m = moments[broken];
        m.span = Microseconds() - began;
        std::istringstream timeline(engine::files::ReadFile(TimelineFile(Root())));
        timeline >> m.keep0 >> m.keep1 >> m.starts0 >> m.starts1;
        for (std::int64_t* t : {&m.keep0, &m.keep1, &m.starts0, &m.starts1})
            *t -= began;
        EXPECT_EQ(ExpectOneWholeVersion(-1), broken ? "1.0.0" : "1.0.1");
        EXPECT_EQ(Journal().state, ContentRollback::State::Idle);
    }

    std::mt19937 random(20261225);
    std::map<std::string, int> leftIn;  // the journal's state right after the kill
    std::map<std::string, int> settledOn;
    constexpr int kRuns = 60;
    for (int run = 0; run < kRuns && !HasFailure(); ++run) {
        const bool broken = run % 2 == 0;
        const Moments& m = moments[broken];
        const std::int64_t slack = 1000;
        std::int64_t length = m.span;
        char step = 0;
        if (run % 3 == 1) step = 'k', length = m.keep1 - m.keep0 + slack;
        if (run % 3 == 2) step = 'e', length = m.starts1 - m.starts0 + slack;
        std::uniform_int_distribution<std::int64_t> moment(0, std::max<std::int64_t>(length, 1));
        FreshDevice();
        int steps[2];
        ASSERT_EQ(pipe(steps), 0);
        const pid_t child = SpawnRun([&] {
            close(steps[0]);
            return RunUpdateAndStarts(Root(), server_->Url(), broken, steps[1]);
        });
        close(steps[1]);
        for (char heard = 0; step != 0 && heard != step;) {
            if (read(steps[0], &heard, 1) != 1) break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        Wait(child);
        close(steps[0]);
        const bool begun = fs::exists(Persistent() / ".rollback/journal.json");
        ++leftIn[(begun ? std::string(ContentRollback::StateName(Journal().state))
                        : std::string("no update yet")) +
                 (broken ? " (broken)" : " (good)")];
        ASSERT_EQ(Wait(SpawnRun([&] { return SettleAsTheNextStart(Root()); })), 0) << "run " << run;
        ++settledOn[ExpectOneWholeVersion(run)];
    }
    std::string states, versions;
    for (const auto& [state, count] : leftIn)
        states += " " + state + ": " + std::to_string(count) + ";";
    for (const auto& [version, count] : settledOn)
        versions += " " + version + ": " + std::to_string(count) + ";";
    std::printf("%d kills; the journal right after them:%s\n", kRuns, states.c_str());
    std::printf("the next start settled on:%s\n", versions.c_str());
    const auto ms = [](std::int64_t us) { return static_cast<double>(us) / 1e3; };
    std::printf(
        "undisturbed (ms): broken run %.1f, keeping %.1f-%.1f, restoring %.1f-%.1f; good run "
        "%.1f, keeping %.1f-%.1f, dropping %.1f-%.1f\n",
        ms(moments[1].span), ms(moments[1].keep0), ms(moments[1].keep1), ms(moments[1].starts0),
        ms(moments[1].starts1), ms(moments[0].span), ms(moments[0].keep0), ms(moments[0].keep1),
        ms(moments[0].starts0), ms(moments[0].starts1));
    RecordProperty("killStates", states);
}

}  // namespace
}  // namespace update_flow
