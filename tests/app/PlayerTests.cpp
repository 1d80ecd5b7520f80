/*
 * Runs the player inside the test process, from its command line to its exit status, and checks
 * the traces it leaves: status, folders, log lines, console text and image files. Arguments go
 * through Options, which parses them as a command line, and the result goes to RunPlayer, which
 * returns when a limit, a stopped launch, an error or a signal ends the run. The fixture redirects
 * the default folders and starts capturing the log before a test body runs, so the checks
 * afterwards read that capture and the temporary folder. Runs mostly use --fps 0, which draws
 * frames back to back and keeps them short.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "app/Player.h"
#include "content/ContentBuilder.h"
#include "engine/core/Debug.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Copies the bytes as they are, white space included, so it serves for images as well as text. A
// file that can't be opened gives an empty string, which then fails the caller's size or search
// check.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every test keeps the user's data folder inside its own temporary folder, so that default
// folders never land in the real home.
class PlayerTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so dir_ already exists here. The last argument
    // of setenv replaces a value that the environment already has.
    PlayerTest() {
        xdg_ = (dir_ / "xdg").string();
        ::setenv("XDG_DATA_HOME", xdg_.c_str(), 1);
    }

    // Turns a list of arguments into parsed options through the same parser the command line uses,
    // so a test also covers the spelling of its flags.
    brivok::PlayerOptions Options(std::vector<std::string> args) {
        // The parser gets a usual argv, where the first entry is the program's name and not an
        // option.
        args.insert(args.begin(), "brivok");
        std::vector<const char*> argv;
        // The pointers lead into the strings of args, so args must not change between this loop
        // and the parse.
        for (const auto& arg : args)
            argv.push_back(arg.c_str());
        auto parsed = brivok::ParsePlayerOptions(static_cast<int>(argv.size()), argv.data());
        // The parser answers either with options or with a request to exit and its text. An exit
        // here means the test's own arguments were refused, so it is recorded as a failure and the
        // caller goes on with default options.
        if (const auto* exit = std::get_if<brivok::PlayerExit>(&parsed)) {
            ADD_FAILURE() << exit->text;
            return {};
        }
        return std::get<brivok::PlayerOptions>(parsed);
    }

    // Only joins the names; nothing is created, so it also serves for files that must not exist
    // yet.
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // The sample content, built into a data folder, with an update server that refuses every
    // connection: the launch goes on (the check fails and waits for the user), never stops.
    std::string SampleContent() {
        const fs::path source = dir_ / "content";
        // The build works from a copy because the configuration is rewritten below, and the source
        // tree must stay as it is. Call this once per test and keep the result: copying again onto
        // files that exist would throw.
        fs::copy(fs::path(BRIVOK_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
        // The stream is a temporary that closes at the end of this statement, so the new
        // configuration is on disk before the build reads it.
        std::ofstream(source / "config.bytes", std::ios::trunc)
            << R"({"channel": 2019999, "version": "1.0.0", "gameParam": "all",
                  "updateUrls": [], "updateUrl": "http://127.0.0.1:1"})";
        brivok::content::BuildOptions options;
        options.source = source;
        options.output = dir_ / "data";
        options.version = "1.0.0";
        brivok::content::BuildContent(options);
        return Path("data");
    }

    // Declared first, so the folder exists before the constructor uses it and is removed only
    // after the log capture has ended.
    TempDir dir_;
    std::string xdg_;
    engine::ScopedLogCapture log_;
};

TEST_F(PlayerTest, RunsTheFramesAskedForAndCreatesTheDefaultFolders) {
    EXPECT_EQ(
        brivok::RunPlayer(Options({"--data", SampleContent(), "--frames", "3", "--fps", "0"})), 0);

    EXPECT_TRUE(fs::is_directory(dir_ / "xdg/brivok/persistent"));
    EXPECT_FALSE(fs::exists(dir_ / "xdg/brivok/data")) << "a given data folder replaces it";
    // The next checks depend on order: the start line must be the first info line and the stop
    // line the last.
    const auto info = log_->Messages(engine::LogLevel::Info);
    // Stops the test when there are too few lines, since front and back may not be called on an
    // empty list.
    ASSERT_GE(info.size(), 2u) << ::testing::PrintToString(info);
    // Platform and screen size are not among the arguments, so this line also pins their defaults.
    EXPECT_EQ(info.front(), "Player starting: data folder '" + Path("data") +
                                "', persistent folder '" + xdg_ +
                                "/brivok/persistent', platform Android, screen 1080x1920, fps 0 "
                                "(frames back to back)");
    EXPECT_EQ(info.back(), "Player stopped after 3 frames");
    EXPECT_TRUE(log_->Messages(engine::LogLevel::Error).empty());
}

// A process id that no process has now: a child that has ended and been waited for.
pid_t DeadProcessId() {
    const pid_t child = ::fork();
    // The child leaves with _exit, which skips exit handlers and buffered output; a plain exit
    // would run the test program's own clean-up a second time.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child stays in the process table and its id still counts as
    // in use.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(PlayerTest, StartRemovesTemporariesThatACrashedWriteLeftBehind) {
    const std::string dead = std::to_string(DeadProcessId());
    // The parent is a process that is certainly not this one and is still running, so its
    // temporary stands for a write in progress elsewhere.
    const std::string alive = std::to_string(::getppid());
    const fs::path persistent = dir_ / "persistent";
    const fs::path prefs = dir_ / "prefs";
    // Makes missing parent folders first, because opening a file for writing does not create them.
    const auto touch = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "partial";
    };
    // The names follow the pattern target, ".tmp.", process id, ".", number. With a dead id they
    // must go, whether at the top of the persistent folder, deeper inside it, or next to the
    // preference file.
    const std::vector<fs::path> gone = {persistent / ("a.bin.tmp." + dead + ".0"),
                                        persistent / "game/sub" / ("b.bundle.tmp." + dead + ".7"),
                                        prefs / ("prefs.json.tmp." + dead + ".3")};
    // Four near misses: a writer that still lives, a name with no id after ".tmp.", an id that is
    // not a number, and a dead writer's temporary in the preference folder that belongs to another
    // file than prefs.json. The preference folder may hold files of other programs, so only the
    // preference file's own leftovers are removed there.
    const std::vector<fs::path> kept = {persistent / ("c.bin.tmp." + alive + ".1"),
                                        persistent / "notes.tmp.txt", persistent / "d.tmp.x.1",
                                        prefs / ("other.json.tmp." + dead + ".2")};
    for (const auto& path : gone)
        touch(path);
    for (const auto& path : kept)
        touch(path);
    EXPECT_EQ(brivok::RunPlayer(
                  Options({"--persistent", persistent.string(), "--prefs",
                           (prefs / "prefs.json").string(), "--frames", "1", "--fps", "0"})),
              0);
    for (const auto& path : gone)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(PlayerTest, FirstRunCreatesTheDefaultDataFolder) {
    // Neither folder is given, so both must be made below the XDG_DATA_HOME that the fixture set.
    EXPECT_EQ(brivok::RunPlayer(Options({"--frames", "1", "--fps", "0"})), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg/brivok/data"));
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg/brivok/persistent"));
    // A single frame is written in the singular, unlike "3 frames".
    EXPECT_TRUE(log_->Contains("Player stopped after 1 frame"));
}

TEST_F(PlayerTest, AStoppedLaunchEndsAPlainRunAtOnceWithStatusOne) {
    // An empty data folder has no loading screen: the launch stops there, naming the bundle.
    fs::create_directories(dir_ / "data");
    // The frame limit is far away on purpose: status 1 and the reason in the last line show that
    // the stopped launch ended the run, not the count.
    EXPECT_EQ(brivok::RunPlayer(Options({"--data", Path("data"), "--console", "plain", "--frames",
                                         "100000", "--fps", "0"})),
              1);
    // Only a part is compared, because the place that could not be read follows it.
    EXPECT_TRUE(
        log_->ContainsPart("Launch stopped: the loading screen 'uiinitloading' could not "
                           "be read from "));
    const auto info = log_->Messages(engine::LogLevel::Info);
    ASSERT_FALSE(info.empty());
    EXPECT_TRUE(info.back().ends_with(" (the launch stopped)")) << info.back();
}

TEST_F(PlayerTest, StrictEndsTheRunAtTheFirstErrorLine) {
    fs::create_directories(dir_ / "data");
    // The folder is as empty as in the test above, but --strict changes the reason: the run ends
    // for the error line itself and reports that, not the stopped launch.
    EXPECT_EQ(brivok::RunPlayer(Options({"--data", Path("data"), "--console", "plain", "--strict",
                                         "--frames", "100000", "--fps", "0"})),
              1);
    const auto info = log_->Messages(engine::LogLevel::Info);
    ASSERT_FALSE(info.empty());
    EXPECT_TRUE(info.back().ends_with(" (an error line, with --strict)")) << info.back();
}

TEST_F(PlayerTest, TheFirstLimitReachedEndsTheRun) {
    const std::string data = SampleContent();
    // Four frames back to back are done long before 600 seconds, so the frame limit wins.
    EXPECT_EQ(brivok::RunPlayer(
                  Options({"--data", data, "--frames", "4", "--seconds", "600", "--fps", "0"})),
              0);
    EXPECT_TRUE(log_->Contains("Player stopped after 4 frames"));

    // Without this, the first run's stop line would satisfy the search for the second one.
    log_->Clear();
    // Now time wins: 0.2 seconds at 50 frames a second is about 10 frames, far from a million. The
    // exact count depends on the machine, so the checks below don't name it.
    EXPECT_EQ(brivok::RunPlayer(Options(
                  {"--data", data, "--frames", "1000000", "--seconds", "0.2", "--fps", "50"})),
              0);
    EXPECT_FALSE(log_->ContainsPart("after 1000000 frames"));
    EXPECT_TRUE(log_->ContainsPart("Player stopped after "));
}

TEST_F(PlayerTest, LogFileGetsEveryLineWhateverTheConsoleLevel) {
    const std::string data = SampleContent();
    ::testing::internal::CaptureStderr();
    // The console level is error while the file has no level of its own, so info lines must appear
    // in the file alone.
    const int code =
        brivok::RunPlayer(Options({"--data", data, "--frames", "2", "--fps", "0", "--log-level",
                                   "error", "--log-file", Path("run.log")}));
    // Fetching the text also ends the capture. The checks come after it, so that their own failure
    // messages are not swallowed.
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    std::istringstream lines(console);
    // The level letter stands between spaces in a line, " E " for errors and " I " for info. An
    // empty console passes too.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(" E "), std::string::npos) << "only errors reach the console: " << line;
    }
    const std::string file = ReadAll(dir_ / "run.log");
    EXPECT_NE(file.find(" I Player starting: data folder '"), std::string::npos) << file;
    EXPECT_NE(file.find(" I Player stopped after 2 frames\n"), std::string::npos) << file;
}

TEST_F(PlayerTest, QuietPrintsOnlyErrorsAndNoStatusBlock) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Live asked for, but --quiet holds: nothing but errors, on stderr. The empty data folder
    // stops the launch, which ends the run (plain output) with status 1.
    const int code = brivok::RunPlayer(
        Options({"--frames", "100000", "--fps", "0", "--quiet", "--console", "live"}));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The live display would draw on stdout, so nothing at all may appear there.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("Launch stopped: "), std::string::npos) << errors;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(" E "), std::string::npos) << line;
    }
    EXPECT_TRUE(log_->ContainsPart("Player stopped after ")) << "the log itself is whole";
}

// One row of the table: what to set up, what to pass, and the exact complaint to expect.
struct FatalCase {
    const char* name;
    // May be null when the case needs no set-up; the test checks before calling it.
    std::function<void(const fs::path&)> prepare;
    std::vector<std::string> args;  // "@" stands for the temporary folder
    std::string reason;             // the line on stderr, "@" again for the folder
};

std::string Expand(std::string text, const std::string& dir) {
    // The search goes on behind the inserted text, so an "@" in the folder's own name is not
    // replaced again and the loop ends. With the folder "/tmp/t", "@/file" becomes "/tmp/t/file"
    // and the next search starts at index 6.
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size())) {
        text.replace(at, 1, dir);
    }
    return text;
}

// GoogleTest finds this by the argument's namespace and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FatalCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds the table's parameter to the player fixture, so the cases get the same temporary folder and
// log capture.
class PlayerFatal : public PlayerTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(PlayerFatal, ExitsWithOneAndOneLineOnStderr) {
    const auto& c = GetParam();
    const std::string dir = dir_.path().string();
    // Runs before the player starts, so the obstacle is already in place when the folders are
    // checked.
    if (c.prepare) c.prepare(dir_.path());
    // The one-frame limit keeps the test short even if a case fails to stop the player.
    std::vector<std::string> args = {"--frames", "1", "--fps", "0"};
    for (const auto& arg : c.args)
        args.push_back(Expand(arg, dir));

    ::testing::internal::CaptureStderr();
    const int code = brivok::RunPlayer(Options(args));
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    // Compares the whole output, so a second line or a missing prefix fails as well.
    EXPECT_EQ(console, "brivok: " + Expand(c.reason, dir) + "\n");
    EXPECT_FALSE(log_->ContainsPart("Player starting")) << "the engine must not have run";
}

// The content does not matter, only that a regular file stands where a folder is expected.
void MakeFile(const fs::path& path) {
    std::ofstream(path) << "x";
}

// "Not a directory" and "Is a directory" are the system's own error texts. The log file case
// passes the temporary folder itself as the file, so it needs no set-up. The last argument turns
// each case's name into the test's name, which must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerFatal,
    ::testing::Values(
        FatalCase{"MissingDataFolder",
                  nullptr,
                  {"--data", "@/missing"},
                  "data folder '@/missing' does not exist or is not a folder"},
        FatalCase{"DataFolderIsAFile",
                  [](const fs::path& d) { MakeFile(d / "file"); },
                  {"--data", "@/file"},
                  "data folder '@/file' does not exist or is not a folder"},
        FatalCase{"PersistentFolderUnderAFile",
                  [](const fs::path& d) { MakeFile(d / "file"); },
                  {"--persistent", "@/file/persistent"},
                  "persistent folder: cannot create folder '@/file/persistent': Not a directory"},
        FatalCase{"PrefsFileIsAFolder",
                  [](const fs::path& d) { fs::create_directories(d / "prefs.json"); },
                  {"--prefs", "@/prefs.json"},
                  "preference file '@/prefs.json' is not a file"},
        FatalCase{"LogFileIsAFolder",
                  nullptr,
                  {"--log-file", "@"},
                  "cannot open log file '@': Is a directory"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PlayerTest, ScreenshotsAreWrittenAtTheirFramesAndAtTheEnd) {
    // The run has three frames: one picture falls inside it, "end" falls on frame 3, and frame 7
    // is never reached. The folder "shots" does not exist beforehand, so the player has to create
    // it.
    const int code = brivok::RunPlayer(
        Options({"--data", SampleContent(), "--frames", "3", "--fps", "0", "--screen", "90x160",
                 "--screenshot", "2:" + Path("shots/two.png"), "--screenshot",
                 "end:" + Path("end.png"), "--screenshot", "7:" + Path("never.png")}));
    EXPECT_EQ(code, 0);
    for (const char* name : {"shots/two.png", "end.png"}) {
        const std::string png = ReadAll(dir_ / name);
        // A PNG starts with 8 signature bytes, then 4 for the chunk length, 4 for its type and 4
        // each for width and height, 24 in all. The check makes the index 23 below valid.
        ASSERT_GT(png.size(), 24u) << name;
        // The first signature byte is not a letter, so the readable part starts at index 1.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // The header's width and height, big-endian.
        EXPECT_EQ(static_cast<unsigned char>(png[19]), 90u);
        // Width takes bytes 16 to 19 and height 20 to 23. Both sizes fit into the last byte; the
        // cast is needed because 160 would be negative in a signed char.
        EXPECT_EQ(static_cast<unsigned char>(png[23]), 160u);
    }
    EXPECT_TRUE(log_->ContainsPart("Screenshot of frame 2 written to '" + Path("shots/two.png")));
    EXPECT_TRUE(log_->ContainsPart("Screenshot of frame 3 written to '" + Path("end.png")));
    EXPECT_FALSE(fs::exists(dir_ / "never.png"));
    EXPECT_TRUE(log_->ContainsPart("Screenshot of frame 7 not written to '" + Path("never.png") +
                                   "': the player stopped after frame 3"));
}

TEST_F(PlayerTest, AWindowWithoutADisplayIsAClearError) {
    // The environment belongs to the whole process, so the values are kept here and put back for
    // the tests that follow.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // The value is copied into a string before the variable is removed, since the pointer from
        // getenv need not stay valid after that. A variable that was not set is not saved and so
        // stays unset.
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        ::unsetenv(name);
    }
    ::testing::internal::CaptureStderr();
    const int code = brivok::RunPlayer(Options({"--window", "--frames", "1", "--fps", "0"}));
    const std::string console = ::testing::internal::GetCapturedStderr();
    // Restored before the checks, whatever they find.
    for (const auto& [name, value] : saved)
        ::setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console,
              "brivok: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is "
              "set); run without --window to draw headless\n");
    EXPECT_FALSE(log_->ContainsPart("Player starting"));
}

TEST_F(PlayerTest, StopSignalEndsAnUnlimitedRunCleanly) {
    // The signal is sent once the run has started (the start line is logged after the
    // handlers are in place); --seconds only bounds the test if it never arrives.
    std::thread sender([this] {
        // The sender gives up by itself after 30 seconds, so the join below returns even if the
        // start line never comes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Only while the player's handler is installed: the default action ends the test.
            if (log_->ContainsPart("Player starting")) {
                ::kill(::getpid(), SIGTERM);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // No frame limit is given, so only the signal or the 60 seconds can be the planned end.
    const int code = brivok::RunPlayer(Options({"--fps", "100", "--seconds", "60"}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The thread reads log_ through this, so it must have ended before the fixture is destroyed.
    sender.join();
    EXPECT_EQ(code, 0);
    // 45 seconds lies between the sender's 30 and the run's 60, so a shorter run cannot have ended
    // at its time limit.
    EXPECT_LT(elapsed, std::chrono::seconds(45)) << "the run went on to its backstop limit";
    EXPECT_TRUE(log_->ContainsPart("(stop signal)"));
}

}  // namespace
