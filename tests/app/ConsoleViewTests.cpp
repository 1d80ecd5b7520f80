// The player's live console: the block's layout, the transfer meter, keys, the terminal
// output, the loading screen read and answered through the event system, and the real player
// on a pseudo-terminal answering the update-error dialog with Enter.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "app/ConsoleView.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "launch/GameLaunch.h"
#include "launch/UIInitLoading.h"

namespace {

namespace fs = std::filesystem;
using brivok::ConsoleKey;
using brivok::LoadingScreenView;
using brivok::RenderStatusBlock;
using brivok::TransferMeter;
using Lines = std::vector<std::string>;

// Table test of RenderStatusBlock: each case pairs a screen view with transfer figures and a
// width. The views build on one another by copying, so a change to `copying` also reaches
// `downloading`, and a change to `error` reaches `prompt`.
TEST(ConsoleView, TheBlockShowsWhatTheLoadingScreenShows) {
    const brivok::TransferFigures idle;
    const brivok::TransferFigures measured{1024.0, 3.0};
    // No speed or time left is known here, but 2048 bytes are on their way. Added to the 1024 of
    // 4096 already counted they make 3072, or 0.75, so 22.5 of 30 cells round up to 23. The label
    // keeps the screen's own 25%.
    const brivok::TransferFigures arriving{std::nullopt, std::nullopt, 2048};

    LoadingScreenView copying;
    copying.shown = true;
    copying.status = "Inisialisasi sumber daya";
    copying.barShown = true;
    copying.barValue = 0.5f;
    copying.barLabel = "50%";

    LoadingScreenView downloading = copying;
    downloading.barValue = 0.25f;
    downloading.barLabel = "25%(1.00KB/4.00KB)";
    downloading.bytes = Brivok::UIInitLoading::ByteProgress{1024, 4096};

    LoadingScreenView checking;
    checking.shown = true;
    checking.waiting = true;

    LoadingScreenView error;
    error.shown = true;
    error.dialogShown = true;
    error.message = "Jaringan bermasalah, silakan coba lagi";
    error.confirmLabel = "Konfirmasi";

    LoadingScreenView prompt = error;
    prompt.cancelShown = true;
    prompt.cancelLabel = "Cancel";

    LoadingScreenView stopped;
    stopped.stopReason = "Launch stopped: the loading screen 'uiinitloading' could not be read";

    const struct {
        const char* name;
        LoadingScreenView view;
        const brivok::TransferFigures* transfer;
        int width;
        Lines lines;
    } cases[] = {
        {"nothing up", LoadingScreenView{}, &idle, 80, {}},
        {"fractional progress",
         copying,
         &idle,
         40,
         {"Inisialisasi sumber daya", "[###############...............] 50%"}},
        {"bytes with speed and time left",
         downloading,
         &measured,
         60,
         {"Inisialisasi sumber daya",
          "[#####.............] 25%(1.00KB/4.00KB)  1.0 KB/s  0:03 left"}},
        {"bytes before any speed",
         downloading,
         &idle,
         60,
         {"Inisialisasi sumber daya", "[########......................] 25%(1.00KB/4.00KB)"}},
        {"bytes on their way move the bar",
         downloading,
         &arriving,
         60,
         {"Inisialisasi sumber daya", "[#######################.......] 25%(1.00KB/4.00KB)"}},
        {"waiting", checking, &idle, 80, {"- please wait"}},
        {"error dialog",
         error,
         &idle,
         80,
         {"> Jaringan bermasalah, silakan coba lagi", "  [Enter] Konfirmasi"}},
        {"prompt with cancel",
         prompt,
         &idle,
         80,
         {"> Jaringan bermasalah, silakan coba lagi", "  [Enter] Konfirmasi   [Esc] Cancel"}},
        {"narrow terminal", error, &idle, 20, {"> Jaringan bermasala", "  [Enter] Konfirmasi"}},
        {"stopped",
         stopped,
         &idle,
         80,
         {"! Launch stopped: the loading screen 'uiinitloading' could not be read",
          "  (Ctrl-C quits)"}},
    };
    for (const auto& c : cases) {
        // The last argument stays at 2 throughout, so the waiting case can expect a fixed leading
        // '-'. In the 20-column case both lines come out exactly 20 wide: the message is cut, the
        // key hint just fits.
        EXPECT_EQ(RenderStatusBlock(c.view, *c.transfer, c.width, 2), c.lines) << c.name;
    }
}

// Add takes a time in seconds and a running byte count, not the bytes since the last call. The
// speed is the growth of the count over the time between the oldest sample kept and the newest.
TEST(ConsoleView, TheMeterMeasuresTheLastSecondsAndStartsAgainWhenTheCountGoesBack) {
    TransferMeter meter;
    meter.Add(0.0, 0);
    meter.Add(0.1, 100);
    // Two samples 0.1 s apart give no speed yet; with the sample at 1.0 s the meter reports (1000
    // - 0) / 1.0 = 1000.
    EXPECT_FALSE(meter.bytesPerSecond()) << "too short to tell";
    meter.Add(1.0, 1000);
    ASSERT_TRUE(meter.bytesPerSecond());
    EXPECT_DOUBLE_EQ(*meter.bytesPerSecond(), 1000.0);

    // The window moves on: a slow start stops counting after three seconds.
    const std::pair<double, std::uint64_t> samples[] = {{2, 2000}, {3, 3000},  {4, 6000},
                                                        {5, 9000}, {6, 12000}, {7, 15000}};
    // At 7 s the window reaches back to the sample at 4 s, so the speed is (15000 - 6000) / 3 =
    // 3000. Measured from the start it would be 15000 / 7, about 2143.
    for (const auto& [seconds, count] : samples)
        meter.Add(seconds, count);
    EXPECT_DOUBLE_EQ(*meter.bytesPerSecond(), 3000.0);

    // The count drops from 15000 to 10, as when a new download starts. Keeping the old samples
    // would give a negative rate, so the meter has to forget them and wait for a new pair.
    meter.Add(8.0, 10);
    EXPECT_FALSE(meter.bytesPerSecond()) << "a counter that went back starts again";
}

// Checks the small text helpers behind the block: the units step by 1024, and widths are counted
// in terminal columns, not bytes.
TEST(ConsoleView, SpeedsDurationsAndWidths) {
    EXPECT_EQ(brivok::FormatSpeed(512), "512 B/s");
    EXPECT_EQ(brivok::FormatSpeed(1536), "1.5 KB/s");
    // 3.25 has an exact binary value and lies halfway between two results; rounding half to even
    // gives 3.2, not 3.3.
    EXPECT_EQ(brivok::FormatSpeed(3.25 * 1024 * 1024), "3.2 MB/s");
    // Part of a second counts as a whole one, so 6.2 shows as 0:07 and a wait that is still
    // running does not read as finished early. A negative time is shown as zero.
    EXPECT_EQ(brivok::FormatDuration(6.2), "0:07");
    EXPECT_EQ(brivok::FormatDuration(754), "12:34");
    EXPECT_EQ(brivok::FormatDuration(3723), "1:02:03");
    EXPECT_EQ(brivok::FormatDuration(-1), "0:00");

    EXPECT_EQ(brivok::DisplayWidth("abc"), 3);
    // These characters take two columns each, so three of them make 6, while the accented letters
    // of the next line take two bytes but one column.
    EXPECT_EQ(brivok::DisplayWidth("不需要"), 6);
    EXPECT_EQ(brivok::DisplayWidth("coração"), 7);
    // The first character fills two columns and the second would need a fourth, so the cut comes
    // at 2 of the 3 columns. A character is left out whole, not split.
    EXPECT_EQ(brivok::FitToWidth("不需要abc", 3), "不");
    EXPECT_EQ(brivok::FitToWidth("coração", 5), "coraç");
    EXPECT_EQ(brivok::FitToWidth("\xff\xfe", 1), "\xff") << "stray bytes are one column each";
}

// An escape byte can be the Esc key or the start of a longer sequence. DecodeKeys has to tell them
// apart by what follows in the same input, or an arrow key would cancel a dialog.
TEST(ConsoleView, KeysAreEnterAndALoneEscape) {
    using Keys = std::vector<ConsoleKey>;
    EXPECT_EQ(brivok::DecodeKeys("\r"), Keys{ConsoleKey::Confirm});
    EXPECT_EQ(brivok::DecodeKeys("\n"), Keys{ConsoleKey::Confirm});
    EXPECT_EQ(brivok::DecodeKeys("\x1b"), Keys{ConsoleKey::Cancel});
    // An escape followed by another escape is two presses of Esc, not the start of a sequence.
    EXPECT_EQ(brivok::DecodeKeys("\x1b\x1b"), (Keys{ConsoleKey::Cancel, ConsoleKey::Cancel}));
    EXPECT_EQ(brivok::DecodeKeys("\x1b[A\x1bOB\x1b[1;5C"), Keys{}) << "arrow keys";
    // The literal is split because a hex escape takes in as many hex digits as follow: written in
    // one piece, the final b would become part of the escape's number.
    EXPECT_EQ(brivok::DecodeKeys("xy\x1b"
                                 "b"),
              Keys{})
        << "letters and Alt+b";
    // The arrow key is skipped as a unit and the Enter after it still counts, so decoding goes on
    // behind a sequence it ignores.
    EXPECT_EQ(brivok::DecodeKeys("\x1b[A\r"), Keys{ConsoleKey::Confirm});
}

// Everything the console writes, read back from a pipe.
class Pipe {
public:
    // Nothing reads while the console writes, so the text of a test has to fit in the pipe's
    // buffer; a larger one would block the writer.
    Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
    ~Pipe() {
        ::close(fds_[0]);
        // ReadAll leaves -1 here once it has closed the write end, which keeps the descriptor from
        // being closed twice.
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    int writeEnd() const { return fds_[1]; }
    // Closes the write end first, since read reports the end of the data only when no writer is
    // left; otherwise the loop would wait forever. Call it when the writing is over.
    std::string ReadAll() {
        ::close(fds_[1]);
        fds_[1] = -1;
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = ::read(fds_[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

// The log text without its time of day.
std::string WithoutTimes(std::string text) {
    // " I " is the mark of an Info line and the 12 characters before it are the time of day. They
    // are cut so the expected text does not depend on the clock.
    for (auto at = text.find(" I "); at != std::string::npos; at = text.find(" I ", at + 1)) {
        // A mark nearer to the start than 12 characters has no full time before it, and at - 12
        // would wrap around as an unsigned number.
        if (at >= 12) text.erase(at - 12, 12);
    }
    return text;
}

// Pins the exact bytes. ESC[K clears the rest of a line, ESC[nA goes up n lines and ESC[J clears
// from there down. A log line therefore erases the two-line block, prints itself, and draws the
// block again below.
TEST(ConsoleView, LogLinesScrollAboveTheBlockWhichIsErasedAtTheEnd) {
    Pipe out;
    {
        // The inner scope ends the console before the pipe is read, because its destructor writes
        // the final erase.
        brivok::LiveConsole console(out.writeEnd(), engine::LogLevel::Info);
        EXPECT_EQ(console.width(), 80) << "a pipe has no width";
        console.Show({"status", "[##..] 50%"});
        console.Show({"status", "[##..] 50%"});  // unchanged: nothing written
        console.Write(engine::LogLevel::Info, "a log line");
        console.Show({"done"});
    }
    EXPECT_EQ(WithoutTimes(out.ReadAll()),
              "status\x1b[K\n[##..] 50%\x1b[K\n"
              "\x1b[2A\x1b[J"
              " I a log line\n"
              "status\x1b[K\n[##..] 50%\x1b[K\n"
              "\x1b[2A\x1b[J"
              "done\x1b[K\n"
              "\x1b[1A\x1b[J");
}

// The sample content's loading screen, on a canvas with an event system.
class LoadingScreenTest : public testing_support::EngineTest {
protected:
    // Builds the sample content into the test's folder, then sets up what a tap needs: a screen
    // size, an event system and a canvas with the loading screen under it. Component types are
    // registered before the content is built and instantiated.
    LoadingScreenTest() {
        Brivok::RegisterLaunchComponents();
        brivok::content::BuildOptions options;
        options.source = fs::path(BRIVOK_SOURCE_DIR) / "content";
        options.output = dir() / "data";
        options.version = "1.0.0";
        brivok::content::BuildContent(options);

        engine::Screen::SetResolution(1080, 1920);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* canvas = engine::GameObject::CreateUI("UIRoot");
        canvas->AddComponent<engine::Canvas>();
        engine::AssetBundle* bundle =
            engine::AssetBundle::LoadFromFile(dir() / "data" / "uiinitloading");
        EXPECT_NE(bundle, nullptr);
        engine::GameObject* screenObject =
            engine::Instantiate(bundle->LoadAsset<engine::GameObject>("uiinitloading"));
        screenObject->transform()->SetParent(canvas->transform(), false);
        screen = screenObject->GetComponent<Brivok::UIInitLoading>();
        // The bundle goes once the screen has been instantiated from it; the tests use the screen
        // after this.
        bundle->Unload(false);
        Step(1, 0.02);
    }

    // Set by the constructor and not deleted by the fixture. The screen belongs to the object
    // instantiated under the canvas.
    Brivok::UIInitLoading* screen = nullptr;
};

// Takes one screen through progress, error dialog, optional update and closing. The view is a
// snapshot, so it is read again after each change.
TEST_F(LoadingScreenTest, TheViewReadsTheScreenAndKeysTapItsButtons) {
    screen->UpdateProgress(std::uint64_t{512}, std::uint64_t{2048});
    // The tab, the escape byte and the line break each become one space. An escape sequence passed
    // through from a status text could otherwise clear the player's terminal or upset the count of
    // block lines.
    screen->SetStatus("Memperbarui\tsumber daya\x1b[2J\ngame");
    LoadingScreenView view = brivok::ReadLoadingScreen(screen);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.status, "Memperbarui sumber daya [2J game") << "one line, no control codes";
    EXPECT_TRUE(view.barShown);
    // 512 of 2048 bytes is 0.25, and the label shows the same bytes in KB: 0.50 and 2.00.
    EXPECT_FLOAT_EQ(view.barValue, 0.25f);
    EXPECT_EQ(view.barLabel, "25%(0.50KB/2.00KB)");
    ASSERT_TRUE(view.bytes);
    EXPECT_EQ(view.bytes->total, 2048u);
    EXPECT_FALSE(view.dialogShown);
    EXPECT_FALSE(brivok::PressDialogButton(screen, ConsoleKey::Confirm)) << "no dialog up";

    int retries = 0;
    screen->UpdateError(Brivok::EUpdateError::HttpUrlError, [&] { ++retries; });
    view = brivok::ReadLoadingScreen(screen);
    EXPECT_TRUE(view.dialogShown);
    EXPECT_EQ(view.message, "Jaringan bermasalah, silakan coba lagi");
    EXPECT_EQ(view.confirmLabel, "Konfirmasi");
    EXPECT_FALSE(view.cancelShown) << "the error dialog offers no cancel";
    // With no cancel button shown, Esc is refused and the dialog stays up, as the Confirm that
    // follows still finds it. That tap runs the callback before PressDialogButton returns, so
    // `retries` can be checked at once.
    EXPECT_FALSE(brivok::PressDialogButton(screen, ConsoleKey::Cancel));
    EXPECT_TRUE(brivok::PressDialogButton(screen, ConsoleKey::Confirm));
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(brivok::ReadLoadingScreen(screen).dialogShown);

    int updates = 0, laters = 0;
    Brivok::AppVersionConfig config;
    // An update that is not forced adds the cancel button. Esc then has to reach the second
    // callback and leave the first alone.
    config.forceUpdate = false;
    screen->UpdateAppVersion(
        config, [&] { ++updates; }, [&] { ++laters; });
    view = brivok::ReadLoadingScreen(screen);
    EXPECT_EQ(view.confirmLabel, "Perbarui");
    EXPECT_TRUE(view.cancelShown);
    EXPECT_TRUE(brivok::PressDialogButton(screen, ConsoleKey::Cancel));
    EXPECT_EQ(laters, 1);
    EXPECT_EQ(updates, 0);

    screen->Close();
    EXPECT_FALSE(brivok::ReadLoadingScreen(screen).shown);
}

// ---- the real player on a pseudo-terminal --------------------------------------------------

class PlayerOnATerminal : public testing_support::EngineTest {
protected:
    // Cleans up when a failed ASSERT leaves a test before Stop. SIGKILL cannot be caught, so the
    // wait that reaps the child does not depend on the player's own shutdown.
    ~PlayerOnATerminal() override {
        // Stop sets `child_` back to -1, so a child that was already reaped is not signalled
        // again; its process number might belong to another process by then.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    // Starts the player on a new pseudo-terminal. The test holds the master side: what it writes
    // there arrives as typed keys, and what it reads is the player's screen output.
    void Start(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        std::string program = BRIVOK_PLAYER;
        argv.push_back(program.data());
        // execv wants writable char pointers, so the constant arguments are copied. The pointers
        // are taken once the vector is complete and stay valid until the exec.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        winsize size{};
        // A fixed size gives the player a known width, wide enough that the texts the tests wait
        // for are not cut.
        size.ws_col = 100;
        size.ws_row = 40;
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        ASSERT_GE(child_, 0);
        // In the child, execv returns only on failure. _exit then ends it at once, so the copied
        // test process does not run on into the remaining tests or its exit handlers.
        if (child_ == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }

    // Reads the terminal until `text` has appeared `count` times in all of the output.
    bool WaitFor(const std::string& text, int count = 1,
                 std::chrono::milliseconds within = std::chrono::seconds(60)) {
        // The steady clock keeps the limit right when the system time is changed during a run.
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            // Counts again from the start of `output_` on each pass, which also finds text split
            // over two reads. Text that arrived before the call counts too, so waiting for a
            // repeat needs a `count` of 2.
            int seen = 0;
            for (auto at = output_.find(text); at != std::string::npos;
                 at = output_.find(text, at + 1))
                ++seen;
            if (seen >= count) return true;
            // Waits at most 100 ms at a time, so a silent player cannot hold the loop far past its
            // deadline.
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t got = ::read(master_, buffer, sizeof buffer);
                // On Linux, reading the master fails once the last process has closed the other
                // side, so an error is as much the end of the player as a zero is.
                if (got <= 0) return false;  // the player is gone
                output_.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return false;
    }

    // Asks the player to stop and returns its exit code, or -1 if a signal ended it. The drain
    // loop waits for text that is not expected, so it ends when WaitFor finds the player gone or
    // its time runs out.
    int Stop() {
        ::kill(child_, SIGTERM);
        // Drain the terminal so that the player never blocks on a full one.
        while (WaitFor("\x01never\x01")) {
        }
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int master_ = -1;
    pid_t child_ = -1;
    // All output since Start. WaitFor is what fills it, so checks on it see only what has been
    // read so far.
    std::string output_;
};

// Runs the whole path: a failed update check raises the dialog, Enter retries it, the retry fails
// too, and SIGTERM ends the run with 0.
TEST_F(PlayerOnATerminal, EnterAnswersTheUpdateErrorDialogAndTheTerminalIsRestored) {
    // The sample content with an update server that refuses every connection.
    const fs::path source = dir() / "content";
    fs::copy(fs::path(BRIVOK_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
    engine::files::WriteFileAtomic(
        source / "config.bytes",
        R"({"channel": 2019999, "version": "1.0.0", "gameParam": "all", "openLog": true,
            "updateUrls": [], "updateUrl": "http://127.0.0.1:1"})");
    brivok::content::BuildOptions options;
    options.source = source;
    options.output = dir() / "data";
    options.version = "1.0.0";
    brivok::content::BuildContent(options);

    termios before{};
    Start({"--data", (dir() / "data").string(), "--persistent", (dir() / "persistent").string(),
           "--prefs", (dir() / "prefs.json").string()});
    ASSERT_TRUE(WaitFor("[Enter] Konfirmasi")) << output_;
    // Read through the master, which on Linux reports the settings of the terminal the player
    // uses. The dialog has been drawn by now, so the player has already switched the echo off.
    ASSERT_EQ(::tcgetattr(master_, &before), 0);
    EXPECT_EQ(before.c_lflag & ECHO, 0u) << "keys are read without echo while it runs";
    // The clear-to-end code after the text tells a line of the block from a log line with the same
    // words.
    EXPECT_NE(output_.find("Memperbarui sumber daya game\x1b[K"), std::string::npos)
        << "the status line is drawn in the block";

    // Counts the update checks logged so far. The number is taken before Enter is sent, so the
    // comparison below shows that a further request was made and not just that the dialog was
    // drawn again.
    const auto checks = [&] {
        int seen = 0;
        for (auto at = output_.find("RemoteVersion URL:"); at != std::string::npos;
             at = output_.find("RemoteVersion URL:", at + 1))
            ++seen;
        return seen;
    };
    const int checksBefore = checks();
    ASSERT_EQ(::write(master_, "\r", 1), 1);
    ASSERT_TRUE(WaitFor("[Enter] Konfirmasi", 2)) << "the retry fails and asks again";
    EXPECT_GT(checks(), checksBefore) << "confirming ran a new check";

    EXPECT_EQ(Stop(), 0);
    // The master is still open after the player has ended, so the settings it left behind can be
    // read.
    termios after{};
    ASSERT_EQ(::tcgetattr(master_, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "the terminal is handed back as it was";
    EXPECT_NE(output_.find("Player stopped after "), std::string::npos);
}

// Covers a launch that cannot go on: the player keeps its message up instead of exiting, and
// reports the failure in its exit code once it is told to stop.
TEST_F(PlayerOnATerminal, AStoppedLaunchStaysOnScreenUntilTheUserQuitsThenEndsWithOne) {
    // An empty data folder: no loading screen, so the launch stops for good.
    engine::files::EnsureDirectory(dir() / "data");
    Start({"--data", (dir() / "data").string(), "--persistent", (dir() / "persistent").string(),
           "--prefs", (dir() / "prefs.json").string()});
    ASSERT_TRUE(WaitFor("(Ctrl-C quits)")) << output_;
    EXPECT_NE(output_.find("! Launch stopped: the loading screen 'uiinitloading'"),
              std::string::npos)
        << output_;
    // Here the wait is meant to time out. Half a second without the closing line shows that the
    // player has not ended its run by itself.
    EXPECT_FALSE(WaitFor("Player stopped after ", 1, std::chrono::milliseconds(500)))
        << "a live console waits for the user";
    // The same signal gives 0 in the test above; the 1 comes from the stopped launch.
    EXPECT_EQ(Stop(), 1);
    EXPECT_NE(output_.find("(stop signal, after the launch stopped)"), std::string::npos)
        << output_;
}

}  // namespace
