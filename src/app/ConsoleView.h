#pragma once

// The player's live console: on a terminal, the loading screen is drawn as one status block
// under the scrolling log lines (status line, progress bar with the screen's own label plus
// the transfer speed and the time left, the waiting indicator, the dialog with its buttons),
// and Enter and Esc answer the dialog by tapping its buttons through the event system, as a
// finger would.
//
// The parts are separate so that each can be checked on its own: reading the screen
// (ReadLoadingScreen), measuring the transfer (TransferMeter), laying out the block
// (RenderStatusBlock), decoding keys (DecodeKeys), drawing on the terminal (LiveConsole, a log
// sink), and the component that ties them to the frame loop (PlayerConsole).

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "launch/UIInitLoading.h"

namespace Brivok {
class GameLaunch;
}

namespace brivok {

// What the loading screen shows at the moment, read off its UI elements.
struct LoadingScreenView {
    bool shown = false;  // the loading screen is up
    std::string status;
    bool barShown = false;
    float barValue = 0;    // 0 … 1
    std::string barLabel;  // the screen's own label: "50%(0.85KB/1.70KB)"
    std::optional<Brivok::UIInitLoading::ByteProgress> bytes;
    bool waiting = false;
    bool dialogShown = false;
    std::string message;
    std::string confirmLabel;
    bool cancelShown = false;
    std::string cancelLabel;
    // Set when the launch stopped for good; the block then shows only this.
    std::string stopReason;
};

// The loading screen as it stands; nothing shown without one. The stop reason is the
// launcher's to add.
LoadingScreenView ReadLoadingScreen(const Brivok::UIInitLoading* screen);

// The speed of a byte counter over the last few seconds (the bytes the web requests have
// received, say). A counter that goes back starts a new measurement.
class TransferMeter {
public:
    void Add(double seconds, std::uint64_t count);
    void Reset() { samples_.clear(); }
    // Bytes per second; none until a quarter of a second has been seen.
    std::optional<double> bytesPerSecond() const;

private:
    struct Sample {
        double seconds;
        std::uint64_t count;
    };
    std::deque<Sample> samples_;
};

// What the block adds to a byte progress: the speed and the time left at that speed.
struct TransferFigures {
    std::optional<double> bytesPerSecond;
    std::optional<double> secondsLeft;
    // Bytes received since the screen's byte progress last moved: what is on its way for the
    // files not yet finished. The bar counts them, so it moves as the bytes arrive.
    std::uint64_t onTheWay = 0;
};

// "512 B/s", "1.5 KB/s", "3.2 MB/s".
std::string FormatSpeed(double bytesPerSecond);
// "0:07", "12:34", "1:02:03" (rounded up to the second).
std::string FormatDuration(double seconds);

// The lines of the status block, none of them wider than `width` terminal columns; empty
// when the loading screen is not up and the launch has not stopped. `spinnerStep` turns the
// waiting indicator.
std::vector<std::string> RenderStatusBlock(const LoadingScreenView& view,
                                           const TransferFigures& transfer, int width,
                                           std::int64_t spinnerStep);

// The terminal columns a UTF-8 text takes (wide East Asian characters count two).
int DisplayWidth(std::string_view text);
// The longest start of `text` that fits in `width` columns, cut at a character boundary.
std::string FitToWidth(std::string_view text, int width);

enum class ConsoleKey { Confirm, Cancel };

// Enter (CR or LF) confirms; a lone Esc cancels; escape sequences (arrow keys and the like)
// and every other byte are ignored.
std::vector<ConsoleKey> DecodeKeys(std::string_view bytes);

// A log sink for a terminal that keeps the status block below the log lines: each line is
// written above the block, which is then drawn again. Thread-safe, like every sink; the
// block itself is changed from the main thread.
class LiveConsole final : public engine::LogSink {
public:
    // `fd` is a terminal (the player's standard output).
    LiveConsole(int fd, engine::LogLevel minimum);
    // Erases the block, leaving the log lines.
    ~LiveConsole() override;
    LiveConsole(const LiveConsole&) = delete;
    LiveConsole& operator=(const LiveConsole&) = delete;

    void Write(engine::LogLevel level, std::string_view message) override;
    // Replaces the block; nothing is written when it is unchanged.
    void Show(std::vector<std::string> lines);
    // The terminal's width in columns (80 when it cannot be asked).
    int width() const;

private:
    void WriteLocked(std::string text);
    std::string EraseBlock() const;
    std::string DrawBlock() const;

    const int fd_;
    mutable std::mutex mutex_;
    std::vector<std::string> block_;
};

// Key presses from the terminal on standard input, read without waiting; the terminal is
// set to hand over single keys without echo for the reader's life and restored afterwards.
// Nothing is read when standard input is not a terminal or the player runs in the
// background. One reader at a time.
class KeyReader {
public:
    explicit KeyReader(int fd);
    ~KeyReader();
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    std::vector<ConsoleKey> Poll();

    // Hands the terminal back as the reader found it; safe in a signal handler, for a stop
    // whose shutdown may itself be cut short.
    static void RestoreTerminalFromSignal() noexcept;

private:
    int fd_ = -1;
    bool restore_ = false;
    termios saved_{};
};

// Presses the dialog's button for `key` the way a finger does: a tap at its centre through
// the current event system. False when no dialog is up, the button is hidden or not
// interactable, or there is no event system.
bool PressDialogButton(const Brivok::UIInitLoading* screen, ConsoleKey key);

// Ties the live console to the frame loop: keys are turned into taps at each Update, and the
// block is drawn from the loading screen after the frame's logic (at most twenty times a
// second). The loading screen's byte progress moves as whole files arrive; the speed and the
// time left come from the bytes the web requests receive meanwhile. Lives in the first scene and
// across scene changes.
class PlayerConsole : public engine::Component {
public:
    // Both outlive the engine; `keys` may be null (no keyboard).
    LiveConsole* console = nullptr;
    KeyReader* keys = nullptr;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Brivok::GameLaunch* Launcher();

    engine::Ref<Brivok::GameLaunch> launch_;
    TransferFigures Measure(const LoadingScreenView& view, double now);

    TransferMeter meter_;
    // The byte progress last seen and the network's count when it was seen: what arrived
    // since belongs to the files still on their way.
    std::optional<Brivok::UIInitLoading::ByteProgress> progress_;
    std::uint64_t receivedAtProgress_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
    LoadingScreenView drawn_;
};

}  // namespace brivok
