/*
 * Draws the loading screen as text under a terminal's log lines and turns key presses into taps on
 * its dialog. Each frame, PlayerConsole polls KeyReader in Update; in LateUpdate it reads the
 * screen into a LoadingScreenView, measures the transfer, renders the lines and hands them to
 * LiveConsole. LiveConsole remembers the drawn lines under a mutex, because erasing them before a
 * log line or a new block depends on knowing what is on the terminal. The terminal settings are
 * also kept in file-level variables, where a signal handler can reach them.
 */
#include "app/ConsoleView.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Strings.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/web/WebRequest.h"
#include "launch/GameLaunch.h"

namespace brivok {

namespace {

// Looks at the whole hierarchy, so an element under an inactive parent counts as hidden.
bool Shown(const engine::GameObject* object) {
    return object != nullptr && object->activeInHierarchy();
}

// Goes by the component's object alone; an empty reference counts as hidden.
template <class T>
bool Shown(const engine::Ref<T>& component) {
    return component && Shown(component->gameObject());
}

std::string TextOf(const engine::Ref<engine::Text>& label) {
    return Shown(label) ? label->text() : std::string();
}

// One line of a label that may hold several: line breaks, tabs and every other control
// character become spaces, so that the block keeps its rows and columns.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
        // be negative there, and would be turned into spaces.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
    }
    return text;
}

// Goes by ranges of code points: U+4E2D lies between 0x2E80 and 0xA4CF and takes two columns,
// while anything outside the ranges takes one.
int ColumnsOf(char32_t code) {
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1FAFF) ||
                      (code >= 0x20000 && code <= 0x3FFFD);
    return wide ? 2 : 1;
}

// Loops because write may take only part of the text; an interrupted call is tried again.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a closed terminal: the log file still has the lines
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

constexpr double kMeterWindowSeconds = 3.0;
constexpr double kMeterMinimumSeconds = 0.25;
// Limits redraws for the moving parts to twenty a second.
constexpr auto kDrawInterval = std::chrono::milliseconds(50);

// Whether two views differ at most in what moves by itself: the bar and its label.
bool SameShape(const LoadingScreenView& a, const LoadingScreenView& b) {
    // Leaves out barValue, barLabel and bytes. A new field must be added here if a change to it
    // should be drawn without delay.
    return a.shown == b.shown && a.status == b.status && a.barShown == b.barShown &&
           a.waiting == b.waiting && a.dialogShown == b.dialogShown && a.message == b.message &&
           a.confirmLabel == b.confirmLabel && a.cancelShown == b.cancelShown &&
           a.cancelLabel == b.cancelLabel && a.stopReason == b.stopReason;
}

}  // namespace

// Fields of hidden elements keep their defaults. The byte progress is read only while the bar is
// shown, so hiding the bar also makes Measure start afresh.
LoadingScreenView ReadLoadingScreen(const Brivok::UIInitLoading* screen) {
    LoadingScreenView view;
    if (!screen || !Shown(screen->gameObject())) return view;
    view.shown = true;
    view.status = OneLine(TextOf(screen->status));
    if (Shown(screen->slider)) {
        view.barShown = true;
        view.barValue = screen->slider->normalizedValue();
        view.barLabel = OneLine(TextOf(screen->textSliderValueShow));
        view.bytes = screen->byteProgress();
    }
    view.waiting = Shown(screen->waiting.get());
    if (Shown(screen->tipsPanel.get())) {
        view.dialogShown = true;
        view.message = OneLine(TextOf(screen->panelTips));
        view.confirmLabel = OneLine(TextOf(screen->BtnConfirmText));
        // An empty label would leave the key hint without a word beside it.
        if (view.confirmLabel.empty()) view.confirmLabel = "Confirm";
        if (Shown(screen->cancel)) {
            view.cancelShown = true;
            const auto* label =
                screen->cancel->gameObject()->GetComponentInChildren<engine::Text>();
            view.cancelLabel = label ? OneLine(label->text()) : std::string();
            if (view.cancelLabel.empty()) view.cancelLabel = "Cancel";
        }
    }
    return view;
}

// Keeps the samples in order of time with counts that never fall, which bytesPerSecond relies on
// for its unsigned subtraction.
void TransferMeter::Add(double seconds, std::uint64_t count) {
    if (!samples_.empty() && count < samples_.back().count) samples_.clear();
    // A second sample at the same time replaces the first, so the newest count stands for that
    // moment.
    if (!samples_.empty() && samples_.back().seconds == seconds) samples_.pop_back();
    samples_.push_back({seconds, count});
    // Keep one sample older than the window, so that the window is always spanned.
    while (samples_.size() > 2 && seconds - samples_[1].seconds >= kMeterWindowSeconds) {
        // With samples at 0, 1, 2 and 3 seconds, adding one at 4 drops the one at 0, since 4 - 1
        // reaches the window of 3. The one at 1 stays, as 4 - 2 does not.
        samples_.pop_front();
    }
}

std::optional<double> TransferMeter::bytesPerSecond() const {
    if (samples_.size() < 2) return std::nullopt;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const double elapsed = last.seconds - first.seconds;
    // Over a very short span a single burst of bytes would give a wild speed.
    if (elapsed < kMeterMinimumSeconds) return std::nullopt;
    return static_cast<double>(last.count - first.count) / elapsed;
}

// Picks the unit before rounding, in steps of 1024: 1536 gives "1.5 KB/s".
std::string FormatSpeed(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond < 1024) {
        std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
    } else if (bytesPerSecond < 1024.0 * 1024.0) {
        std::snprintf(text, sizeof text, "%.1f KB/s", bytesPerSecond / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
    }
    return text;
}

std::string FormatDuration(double seconds) {
    // Rounding up keeps the display from reaching 0:00 while time is left: 6.2 becomes 7. Negative
    // input counts as zero.
    const auto whole = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
    char text[32];
    if (whole >= 3600) {
        // For 3723 seconds: 3723 / 3600 is 1, 3723 / 60 % 60 is 2 and 3723 % 60 is 3, giving
        // "1:02:03".
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

int DisplayWidth(std::string_view text) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const engine::strings::CodePoint code = engine::strings::NextCodePoint(text, i);
        columns += ColumnsOf(code.value);
        i += code.length;
    }
    return columns;
}

// Stops before the character that would cross the limit, so two wide characters in a width of 3
// give only the first, and the result is 2 columns wide.
std::string FitToWidth(std::string_view text, int width) {
    int columns = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const engine::strings::CodePoint code = engine::strings::NextCodePoint(text, end);
        columns += ColumnsOf(code.value);
        if (columns > width) break;
        end += code.length;
    }
    return std::string(text.substr(0, end));
}

// A stop reason replaces everything else, even when the loading screen is hidden. Otherwise the
// order is status, bar, waiting line, dialog, each present only if shown.
std::vector<std::string> RenderStatusBlock(const LoadingScreenView& view,
                                           const TransferFigures& transfer, int width,
                                           std::int64_t spinnerStep) {
    std::vector<std::string> lines;
    // Narrower widths are laid out as 20 columns.
    width = std::max(width, 20);
    auto add = [&](std::string line) { lines.push_back(FitToWidth(line, width)); };

    if (!view.stopReason.empty()) {
        add("! " + view.stopReason);
        add("  (Ctrl-C quits)");
        return lines;
    }
    if (!view.shown) return lines;

    if (!view.status.empty()) add(view.status);
    if (view.barShown) {
        std::string tail = view.barLabel;
        if (view.bytes) {
            if (const auto speed = transfer.bytesPerSecond) {
                tail += "  " + FormatSpeed(*speed);
                if (const auto left = transfer.secondsLeft)
                    tail += "  " + FormatDuration(*left) + " left";
            }
        }
        // The 3 stands for the two brackets and the space after them. With 60 columns and a tail
        // of 30 the bar gets 27 cells; a long tail still leaves it 10, and add then cuts the end
        // of the line.
        const int cells = std::clamp(width - DisplayWidth(tail) - 3, 10, 30);
        float value = view.barValue;
        if (view.bytes && view.bytes->total > 0) {
            const std::uint64_t total = view.bytes->total;
            // Both caps keep the sum within the total. With 400 of 1000 bytes finished and 200 on
            // the way, the bar stands at 0.6, which fills 18 of 30 cells.
            const std::uint64_t arrived =
                std::min(total, std::min(view.bytes->current, total) + transfer.onTheWay);
            value = static_cast<float>(static_cast<double>(arrived) / static_cast<double>(total));
        }
        // Keeps filled between 0 and cells; outside that range the string lengths below would wrap
        // to huge sizes.
        value = std::clamp(value, 0.0f, 1.0f);
        const int filled = static_cast<int>(std::lround(value * static_cast<float>(cells)));
        add("[" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(cells - filled), '.') + "] " + tail);
    }
    if (view.waiting) {
        static constexpr char kSpinner[] = {'|', '/', '-', '\\'};
        add(std::string(1, kSpinner[static_cast<std::size_t>(spinnerStep % 4)]) + " please wait");
    }
    if (view.dialogShown) {
        add("> " + view.message);
        std::string buttons = "  [Enter] " + view.confirmLabel;
        if (view.cancelShown) buttons += "   [Esc] " + view.cancelLabel;
        add(buttons);
    }
    return lines;
}

// An Esc cancels only at the end of the input or before another Esc, so the caller should pass
// everything that has arrived in one piece. The bytes Esc, '[', 'A' give no key, while two Escs
// give two cancels.
std::vector<ConsoleKey> DecodeKeys(std::string_view bytes) {
    std::vector<ConsoleKey> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            keys.push_back(ConsoleKey::Confirm);
        } else if (c == '\x1b') {
            if (i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
                // A sequence: its introducer, parameters, then one final byte from '@' to '~'.
                i += 2;
                // Stops on the final byte, which the outer loop then steps over; a sequence
                // without one swallows the rest of the input.
                while (i < bytes.size() && (bytes[i] < '@' || bytes[i] > '~'))
                    ++i;
            } else if (i + 1 == bytes.size() || bytes[i + 1] == '\x1b') {
                keys.push_back(ConsoleKey::Cancel);
            } else {
                // Skips the key as well, so that Alt with Enter does not confirm.
                ++i;  // Alt with a key
            }
        }
    }
    return keys;
}

LiveConsole::LiveConsole(int fd, engine::LogLevel minimum) : LogSink(minimum), fd_(fd) {}

LiveConsole::~LiveConsole() {
    std::lock_guard lock(mutex_);
    WriteAll(fd_, EraseBlock());
    block_.clear();
}

// Asks the terminal on each call, so a resize is noticed. It must not lock mutex_, because
// EraseBlock calls it with the lock held.
int LiveConsole::width() const {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// The caller holds mutex_. Returns the control text without writing it, so that it can go out
// together with what follows.
std::string LiveConsole::EraseBlock() const {
    // The cursor stands at the start of the line below the block. A terminal made narrower
    // since the block was drawn has wrapped its longer lines onto more rows.
    if (block_.empty()) return {};
    const int columns = width();
    std::size_t rows = 0;
    for (const std::string& line : block_) {
        // Rounds up to whole rows: a line of 100 columns on a terminal of 40 takes (100 + 39) / 40
        // = 3. An empty line still takes one.
        rows += static_cast<std::size_t>(std::max(1, (DisplayWidth(line) + columns - 1) / columns));
    }
    return "\x1b[" + std::to_string(rows) + "A\x1b[J";
}

// The caller holds mutex_. Each line clears the rest of its row and ends with a line break, which
// leaves the cursor below the block, where EraseBlock expects it.
std::string LiveConsole::DrawBlock() const {
    std::string text;
    for (const std::string& line : block_) {
        text += line;
        text += "\x1b[K\n";
    }
    return text;
}

void LiveConsole::Write(engine::LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    // Joined into one text under the lock, so that lines from other threads cannot land between
    // the erasing and the redrawing.
    WriteAll(fd_, EraseBlock() + engine::FormatLogLine(level, message) + DrawBlock());
}

void LiveConsole::Show(std::vector<std::string> lines) {
    std::lock_guard lock(mutex_);
    if (lines == block_) return;
    // Must come before block_ is replaced, since it counts the rows of the old block.
    std::string text = EraseBlock();
    block_ = std::move(lines);
    WriteAll(fd_, text + DrawBlock());
}

// The settings to hand back when the process is told to stop: the reader's destructor may
// never run if a second signal ends the process during the shutdown.
namespace {
termios savedForSignal{};
// Holds -1 while there is nothing to restore.
std::atomic<int> savedForSignalFd{-1};
}  // namespace

// On any early return fd_ stays -1 and restore_ false, so Poll gives no keys and the destructor
// leaves the terminal alone.
KeyReader::KeyReader(int fd) {
    // A player started in the background leaves the terminal to the foreground job: changing
    // it, or reading from it, would stop the player (SIGTTOU, SIGTTIN).
    if (!::isatty(fd) || ::tcgetpgrp(fd) != ::getpgrp() || ::tcgetattr(fd, &saved_) != 0) return;
    termios raw = saved_;
    // Single keys without echo; Ctrl-C still stops the player.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at zero, a read returns at once even when no key is waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // The settings are stored before the descriptor, and both before the terminal changes, so a
    // signal that sees a valid descriptor also finds complete settings.
    savedForSignal = saved_;
    savedForSignalFd.store(fd);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        savedForSignalFd.store(-1);
        return;
    }
    fd_ = fd;
    restore_ = true;
}

KeyReader::~KeyReader() {
    if (!restore_) return;
    savedForSignalFd.store(-1);
    ::tcsetattr(fd_, TCSANOW, &saved_);
}

// Uses only an atomic load and tcsetattr, which POSIX allows in a signal handler; it takes no lock
// and allocates nothing.
void KeyReader::RestoreTerminalFromSignal() noexcept {
    const int fd = savedForSignalFd.load();
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &savedForSignal);
}

// Collects all waiting bytes before decoding, so an escape sequence split between two reads of the
// buffer is still seen whole.
std::vector<ConsoleKey> KeyReader::Poll() {
    if (fd_ < 0) return {};
    std::string bytes;
    pollfd ready{fd_, POLLIN, 0};
    while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        char buffer[64];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        // At end of input poll keeps reporting the descriptor as readable, so without this the
        // loop would not end.
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return DecodeKeys(bytes);
}

// True means that a tap was sent, not that the dialog has closed.
bool PressDialogButton(const Brivok::UIInitLoading* screen, ConsoleKey key) {
    if (!screen || !Shown(screen->tipsPanel.get())) return false;
    const engine::Ref<engine::Button>& button =
        key == ConsoleKey::Confirm ? screen->confirm : screen->cancel;
    if (!Shown(button) || !button->IsInteractable()) return false;
    auto* rect = dynamic_cast<engine::RectTransform*>(button->transform());
    engine::EventSystem* events = engine::EventSystem::current();
    if (!rect || !events) return false;
    events->Tap(engine::ScreenCenterOf(*rect));
    return true;
}

void PlayerConsole::Awake() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

// Searches the scene only while the reference is empty, then keeps what it found.
Brivok::GameLaunch* PlayerConsole::Launcher() {
    if (!launch_) launch_ = engine::GameObject::FindObjectOfType<Brivok::GameLaunch>();
    return launch_.get();
}

void PlayerConsole::Update() {
    if (!keys) return;
    // Keys are taken from the terminal even when no dialog is up, so an early Enter is dropped and
    // does not answer a later dialog.
    for (ConsoleKey key : keys->Poll()) {
        const Brivok::GameLaunch* launch = Launcher();
        PressDialogButton(launch ? launch->uiLoading.get() : nullptr, key);
    }
}

void PlayerConsole::LateUpdate() {
    if (!console) return;
    const Brivok::GameLaunch* launch = Launcher();
    LoadingScreenView view = ReadLoadingScreen(launch ? launch->uiLoading.get() : nullptr);
    if (launch) view.stopReason = launch->stopReason();
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    // Comes before the early return below, so that the meter gets a sample in every frame and not
    // only when the block is drawn.
    const TransferFigures transfer = Measure(view, now);
    // The bar and the spinner change every frame; they are drawn a few times a second. Any
    // other change (a status, the bar or the dialog coming or going) is drawn at once.
    const auto clock = std::chrono::steady_clock::now();
    // Compares with the view last drawn, not the last one read, so a change held back by the
    // interval is drawn later.
    if (SameShape(view, drawn_) && clock - lastDraw_ < kDrawInterval) return;
    lastDraw_ = clock;
    // Eight steps a second turn the four-part spinner twice.
    const auto spinnerStep = static_cast<std::int64_t>(now * 8.0);
    console->Show(RenderStatusBlock(view, transfer, console->width(), spinnerStep));
    drawn_ = std::move(view);
}

// Without a byte progress it forgets the old measurement, so the next download starts with no
// speed.
TransferFigures PlayerConsole::Measure(const LoadingScreenView& view, double now) {
    if (!view.bytes) {
        meter_.Reset();
        progress_.reset();
        return {};
    }
    const std::uint64_t received = engine::WebRequest::totalBytesReceived();
    meter_.Add(now, received);
    // When the screen's progress moves, the baseline moves too. Bytes of a finished file are then
    // part of current and must not be counted again as on the way.
    if (!progress_ || progress_->current != view.bytes->current ||
        progress_->total != view.bytes->total) {
        progress_ = view.bytes;
        receivedAtProgress_ = received;
    }
    TransferFigures figures;
    const std::uint64_t total = view.bytes->total;
    const std::uint64_t current = std::min(view.bytes->current, total);
    // The cap keeps the unsigned subtraction for the time left from wrapping. With 400 of 1000
    // bytes finished, 200 on the way and 100 bytes a second, 4 seconds are left.
    figures.onTheWay = std::min(received - receivedAtProgress_, total - current);
    figures.bytesPerSecond = meter_.bytesPerSecond();
    if (figures.bytesPerSecond && *figures.bytesPerSecond > 0) {
        figures.secondsLeft =
            static_cast<double>(total - current - figures.onTheWay) / *figures.bytesPerSecond;
    }
    return figures;
}

void PlayerConsole::OnDestroy() {
    // The console outlives this component, so the block would otherwise stay on the terminal.
    if (console) console->Show({});
}

}  // namespace brivok
