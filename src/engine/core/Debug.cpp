/*
 * Formats log messages and hands them to the installed sinks whose minimum level admits them. The
 * Debug logging calls all end in Debug::Write, which walks a snapshot of the sink list, while
 * adding or removing a sink replaces the list with a changed copy. The console and file sinks
 * build their line with FormatLogLine and write it under their own mutex; the capture sink stores
 * the level and the bare text instead. ScopedLogCapture ties one capture sink's installation to a
 * scope.
 */
#include "engine/core/Debug.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"

namespace engine {

namespace {

using SinkList = std::vector<std::shared_ptr<LogSink>>;

// The installed sinks, as an immutable list that is swapped whole. A writer copies the
// pointer under the mutex and writes after releasing it, so no code path holds this lock
// and a sink's lock at the same time.
struct SinkRegistry {
    std::mutex mutex;
    // Starts as an empty list rather than null, so readers and ChangeSinks can dereference it
    // unchecked.
    std::shared_ptr<const SinkList> sinks = std::make_shared<const SinkList>();
};

// Built by whichever caller comes first, so static initializers may already log.
SinkRegistry& Registry() {
    // Never destroyed: other threads and static destructors may still log during shutdown.
    static auto* registry = new SinkRegistry;
    return *registry;
}

// The lock covers only the pointer copy. The returned reference keeps that list and its sinks
// alive for as long as the caller walks it.
std::shared_ptr<const SinkList> CurrentSinks() {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.sinks;
}

// Swaps in the list that `change` makes from the current one. The old list is released after
// the lock is dropped: if it held the last reference to a sink, that sink's destructor runs
// with no engine lock held (and may log).
template <class Change>
void ChangeSinks(Change&& change) {
    auto& registry = Registry();
    std::shared_ptr<const SinkList> previous;
    {
        std::lock_guard lock(registry.mutex);
        // Works on a copy because other threads may be walking the current list. If `change`
        // throws, the installed list is still the old one.
        auto next = std::make_shared<SinkList>(*registry.sinks);
        change(*next);
        // Leaves registry.sinks null until the next line, which no reader can see while the mutex
        // is held.
        previous = std::move(registry.sinks);
        registry.sinks = std::move(next);
    }
}

char LevelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warning:
            return 'W';
        case LogLevel::Error:
            return 'E';
        case LogLevel::Exception:
            return 'X';
    }
    // Reached only by a value outside the enumerators.
    return '?';
}

}  // namespace

std::string FormatLogLine(LogLevel level, std::string_view message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same `now` as the seconds: 1700000000123 ms since the epoch leaves 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // localtime_r fills this local struct, where localtime would share one buffer between threads.
    std::tm local{};
    localtime_r(&seconds, &local);
    // A normal prefix such as "09:05:03.007 W " has 15 characters, so it fits with its terminator.
    char prefix[32];
    const int length =
        std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d.%03d %c ", local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(millis), LevelLetter(level));
    std::string line;
    line.reserve(static_cast<std::size_t>(length) + message.size() + 1);
    line.append(prefix, static_cast<std::size_t>(length));
    line.append(message);
    line.push_back('\n');
    return line;
}

// "exception" gives nullopt as well, although LogLevelName produces it, so a level parsed from
// text is at most Error.
std::optional<LogLevel> ParseLogLevel(std::string_view text) {
    const std::string lower = strings::ToLower(text);
    if (lower == "info") return LogLevel::Info;
    if (lower == "warning") return LogLevel::Warning;
    if (lower == "error") return LogLevel::Error;
    return std::nullopt;
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "unknown";
}

void ConsoleSink::Write(LogLevel level, std::string_view message) {
    const std::string line = FormatLogLine(level, message);
    // Taken after formatting, so threads wait only for the output itself. Lines stay whole, but
    // one stamped slightly earlier may come out second.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

FileSink::FileSink(const std::filesystem::path& path, LogLevel minimum) : LogSink(minimum) {
    // "e": close-on-exec, so a child process does not inherit the log.
    file_ = std::fopen(path.c_str(), "ae");
    // Throwing here means that no FileSink exists without an open file, which is why Write uses
    // file_ unchecked.
    if (file_ == nullptr) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        throw IOException("cannot open log file '" + path.string() +
                          "': " + std::generic_category().message(error));
    }
}

FileSink::~FileSink() {
    if (file_ != nullptr) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view message) {
    const std::string line = FormatLogLine(level, message);
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed per line so that the log of a process that dies ends with its last words.
    std::fflush(file_);
}

void CaptureSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    // Copies the text, because the view is only good for the duration of the call.
    entries_.push_back(LogEntry{level, std::string(message)});
}

std::vector<LogEntry> CaptureSink::Entries() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so the caller can walk it while other threads
    // log.
    return entries_;
}

std::vector<std::string> CaptureSink::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> messages;
    messages.reserve(entries_.size());
    for (const auto& entry : entries_)
        messages.push_back(entry.message);
    return messages;
}

std::vector<std::string> CaptureSink::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> messages;
    for (const auto& entry : entries_) {
        // Matches this level exactly: asking for Warning leaves errors out.
        if (entry.level == level) messages.push_back(entry.message);
    }
    return messages;
}

bool CaptureSink::Contains(std::string_view message) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& entry) { return entry.message == message; });
}

bool CaptureSink::ContainsPart(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& entry) {
        // An empty `part` is found in every entry, so the result is then true unless nothing was
        // logged.
        return entry.message.find(part) != std::string::npos;
    });
}

std::vector<LogEntry> CaptureSink::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Debug::Log(std::string_view message) {
    Write(LogLevel::Info, message);
}

void Debug::LogWarning(std::string_view message) {
    Write(LogLevel::Warning, message);
}

void Debug::LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Debug::LogException(const std::exception& e) {
    // Exception is the highest level, so this line passes every sink's minimum.
    Write(LogLevel::Exception, DescribeException(e));
}

void Debug::LogException(std::exception_ptr e) {
    Write(LogLevel::Exception, DescribeException(std::move(e)));
}

void Debug::Write(LogLevel level, std::string_view message) {
    // With no registry lock held during the writes, a sink may itself add or remove sinks; the
    // change applies from the next message.
    const auto sinks = CurrentSinks();
    for (const auto& sink : *sinks) {
        // Relies on the numeric order of LogLevel: a minimum of Warning (1) admits Error (2) and
        // rejects Info (0).
        if (level >= sink->minimum()) sink->Write(level, message);
    }
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    // Keeps null out of the list, so Write can call each entry without a check.
    if (!sink) throw ArgumentException("Debug::AddSink: the sink is null");
    ChangeSinks([&](SinkList& sinks) {
        // Compares pointers, so two separate sinks for the same file both count as new.
        if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) {
            sinks.push_back(std::move(sink));
        }
    });
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    ChangeSinks([&](SinkList& sinks) { std::erase(sinks, sink); });
}

void Debug::RemoveAllSinks() {
    ChangeSinks([](SinkList& sinks) { sinks.clear(); });
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>(LogLevel::Info)) {
    Debug::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() {
    // Removes only this scope's sink, so nested captures and other sinks carry on.
    Debug::RemoveSink(sink_);
}

}  // namespace engine
