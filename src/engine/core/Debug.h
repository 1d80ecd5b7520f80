#pragma once

// The log. Thread-safe: any thread may log. Lines go to every installed sink whose level
// admits them; tests install a CaptureSink and assert the exact texts.

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

// "info", "warning", "error" (case-insensitive) → level; anything else → nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view text);
std::string_view LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
};

class LogSink {
public:
    explicit LogSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
    virtual ~LogSink() = default;
    LogLevel minimum() const { return minimum_; }
    // Called without any engine lock held; a sink that keeps state locks it itself.
    virtual void Write(LogLevel level, std::string_view message) = 0;

private:
    LogLevel minimum_;
};

// "HH:MM:SS.mmm L message\n" in local time, L the level's letter (I, W, E, X): the line the
// console and file sinks write.
std::string FormatLogLine(LogLevel level, std::string_view message);

// Writes "HH:MM:SS.mmm L message" to stderr.
class ConsoleSink final : public LogSink {
public:
    using LogSink::LogSink;
    void Write(LogLevel level, std::string_view message) override;

private:
    std::mutex mutex_;
};

// Appends the same lines as the console to a file. Throws IOException if it cannot be opened.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::filesystem::path& path, LogLevel minimum = LogLevel::Info);
    ~FileSink() override;
    void Write(LogLevel level, std::string_view message) override;

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

// Keeps every line in memory, for tests and for the in-app log viewer.
class CaptureSink final : public LogSink {
public:
    using LogSink::LogSink;
    void Write(LogLevel level, std::string_view message) override;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view message) const;
    // True when some line contains `part`.
    bool ContainsPart(std::string_view part) const;
    void Clear();
    // The lines so far, which the sink then forgets, in one step: a line logged meanwhile on
    // another thread is either taken or kept for the next call.
    std::vector<LogEntry> Take();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // Writes "TypeName: message" at exception level.
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
    static void Write(LogLevel level, std::string_view message);

    // Adding a sink that is already installed does nothing; a null sink throws
    // ArgumentException. A line that another thread is writing while a sink is removed may
    // still reach that sink once; the sink stays alive until that write returns.
    static void AddSink(std::shared_ptr<LogSink> sink);
    // Removing a sink that is not installed does nothing.
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void RemoveAllSinks();
};

// Installs a CaptureSink for the lifetime of the scope.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureSink& operator*() const { return *sink_; }
    CaptureSink* operator->() const { return sink_.get(); }

private:
    std::shared_ptr<CaptureSink> sink_;
};

}  // namespace engine
