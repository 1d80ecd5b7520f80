/*
 * Checks logging by installing sinks with Debug::AddSink, logging lines, and comparing what each
 * sink received. The list of sinks is shared by the whole process, so the tests take out the sinks
 * they put in. LogOneOfEach supplies one line per level, while LinePattern and SplitLines check
 * the text written by the console and file sinks. Another group throws or wraps exceptions and
 * checks the wording DescribeException gives them, which Debug::LogException uses too. The last
 * two tests log from several threads while lines are taken or sinks change, and look for lost,
 * repeated or reordered lines.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"

namespace brivok_test {
// Named (not anonymous) so that its demangled name is predictable.
struct CustomError : std::logic_error {
    using std::logic_error::logic_error;
};
}  // namespace brivok_test

namespace engine {
namespace {

// Logs one line of each level.
void LogOneOfEach() {
    // The lines go out from the lowest level to the highest, and the expected lists in the tests
    // below depend on this order.
    Debug::Log("info line");
    Debug::LogWarning("warning line");
    Debug::LogError("error line");
    Debug::LogException(std::runtime_error("boom"));
}

// The four sinks are installed together and see the same four lines. A sink admits its minimum
// level and those above it, so the lists shrink from four lines to one.
TEST(DebugTest, EachSinkGetsTheLevelsItsMinimumAdmits) {
    const std::vector<std::pair<LogLevel, std::vector<std::string>>> cases = {
        {LogLevel::Info, {"info line", "warning line", "error line", "std::runtime_error: boom"}},
        {LogLevel::Warning, {"warning line", "error line", "std::runtime_error: boom"}},
        {LogLevel::Error, {"error line", "std::runtime_error: boom"}},
        {LogLevel::Exception, {"std::runtime_error: boom"}},
    };
    std::vector<std::shared_ptr<CaptureSink>> sinks;
    for (const auto& [minimum, expected] : cases) {
        sinks.push_back(std::make_shared<CaptureSink>(minimum));
        Debug::AddSink(sinks.back());
    }
    LogOneOfEach();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Debug::RemoveSink(sinks[i]);
        EXPECT_EQ(sinks[i]->Messages(), cases[i].second)
            << "minimum " << LogLevelName(cases[i].first);
    }
}

TEST(DebugTest, CaptureKeepsLevelsAndAnswersQueries) {
    ScopedLogCapture capture;
    LogOneOfEach();
    const auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
    EXPECT_EQ(entries[2].level, LogLevel::Error);
    EXPECT_EQ(entries[3].level, LogLevel::Exception);
    EXPECT_EQ(capture->Messages(LogLevel::Error), std::vector<std::string>{"error line"});
    // Contains wants the whole message, while ContainsPart accepts a piece of it, so "warning"
    // alone satisfies just the second.
    EXPECT_TRUE(capture->Contains("warning line"));
    EXPECT_FALSE(capture->Contains("warning"));
    EXPECT_TRUE(capture->ContainsPart("warning"));
    EXPECT_FALSE(capture->ContainsPart("debug"));
    capture->Clear();
    EXPECT_TRUE(capture->Entries().empty());
}

TEST(DebugTest, AddingTwiceDeliversOnceAndRemovedSinkGetsNothing) {
    auto sink = std::make_shared<CaptureSink>();
    Debug::AddSink(sink);
    // A sink already in the list is not added again, so the line below arrives once. A null sink
    // is refused with an exception.
    Debug::AddSink(sink);
    Debug::Log("while installed");
    Debug::RemoveSink(sink);
    Debug::Log("after removal");
    Debug::RemoveSink(sink);  // not installed any more: nothing happens
    EXPECT_EQ(sink->Messages(), std::vector<std::string>{"while installed"});
    EXPECT_THROW(Debug::AddSink(nullptr), ArgumentException);
}

TEST(DebugTest, ParseLogLevel) {
    // Case does not matter, but the rest must match exactly: blanks and line ends are not trimmed
    // and short forms are not taken. "exception" gives no value although LogLevel::Exception
    // exists, so it cannot be chosen by name.
    const std::vector<std::pair<std::string, std::optional<LogLevel>>> cases = {
        {"info", LogLevel::Info},   {"INFO", LogLevel::Info},    {"Warning", LogLevel::Warning},
        {"error", LogLevel::Error}, {"ErRoR", LogLevel::Error},  {"", std::nullopt},
        {"warn", std::nullopt},     {"exception", std::nullopt}, {" info", std::nullopt},
        {"info\n", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseLogLevel(text), expected) << '"' << text << '"';
    }
}

TEST(DescribeExceptionTest, NamesTheDynamicType) {
    // The engine's own exceptions are named without their namespace, and others with their full
    // one. Each row throws from a function, so that the catch below sees the real type behind a
    // std::exception reference.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { throw IOException("disk full"); }, "IOException: disk full"},
        {[] { throw Exception("plain"); }, "Exception: plain"},
        {[] { throw KeyNotFoundException("no 'x'"); }, "KeyNotFoundException: no 'x'"},
        {[] { throw std::runtime_error("boom"); }, "std::runtime_error: boom"},
        {[] { throw std::out_of_range("index 3"); }, "std::out_of_range: index 3"},
        {[] { throw brivok_test::CustomError("custom"); }, "brivok_test::CustomError: custom"},
        {[] {
             // The text after the type name is worded by the standard library and the system, so
             // this row depends on the platform's wording.
             throw std::filesystem::filesystem_error(
                 "copy", std::make_error_code(std::errc::no_such_file_or_directory));
         },
         "std::filesystem::filesystem_error: filesystem error: copy: No such file or directory"},
    };
    for (const auto& [raise, expected] : cases) {
        try {
            raise();
            FAIL() << "did not throw";
        } catch (const std::exception& e) {
            // Through the base reference and through exception_ptr: same text.
            EXPECT_EQ(DescribeException(e), expected);
            // std::current_exception gives the exception being handled, so this check has to stay
            // inside the catch block.
            EXPECT_EQ(DescribeException(std::current_exception()), expected);
        }
    }
}

TEST(DescribeExceptionTest, NonStandardAndNullExceptionPointers) {
    // A thrown value that is not a std::exception has no text to show, and a null pointer holds
    // nothing at all. Both get the same fallback text instead of an error.
    EXPECT_EQ(DescribeException(std::make_exception_ptr(42)), "unknown exception");
    EXPECT_EQ(DescribeException(std::exception_ptr{}), "unknown exception");

    ScopedLogCapture capture;
    // Even an exception without a description is logged, and at the Exception level.
    Debug::LogException(std::make_exception_ptr(std::string("not an exception")));
    Debug::LogException(std::make_exception_ptr(InvalidOperationException("late")));
    const auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LogLevel::Exception);
    EXPECT_EQ(entries[0].message, "unknown exception");
    EXPECT_EQ(entries[1].message, "InvalidOperationException: late");
}

// A time such as 12:34:56.789 takes 12 characters, which is why the tests cut lines at substr(12)
// to compare the rest. The letters are I, W, E and X for the four levels. The pattern is compiled
// once, on the first call.
const std::regex& LinePattern() {
    static const std::regex pattern(R"(^\d\d:\d\d:\d\d\.\d\d\d [IWEX] .*$)");
    return pattern;
}

// Takes in only lines that end in a newline: "a\nb\n" gives a and b and leaves start at the text's
// size. For "a\nb" the b is left out and the check at the end fails.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "last line not terminated";
    return lines;
}

TEST(DebugTest, ConsoleSinkWritesTimestampLevelAndMessage) {
    auto console = std::make_shared<ConsoleSink>(LogLevel::Warning);
    Debug::AddSink(console);
    // The capture has to begin before the lines are logged and is ended before anything is
    // compared. With a minimum of Warning, three of the four lines are expected.
    testing::internal::CaptureStderr();
    LogOneOfEach();
    const std::string output = testing::internal::GetCapturedStderr();
    Debug::RemoveSink(console);

    const auto lines = SplitLines(output);
    ASSERT_EQ(lines.size(), 3u) << output;
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, LinePattern())) << line;
    EXPECT_EQ(lines[0].substr(12), " W warning line");
    EXPECT_EQ(lines[1].substr(12), " E error line");
    EXPECT_EQ(lines[2].substr(12), " X std::runtime_error: boom");
}

TEST(DebugTest, FileSinkAppendsLinesAndReportsAnUnopenableFile) {
    const testing_support::TempDir temp;
    const auto& folder = temp.path();
    const auto file = folder / "player.log";
    for (const char* message : {"first run", "second run"}) {
        // A second sink on the same path must add to the file rather than empty it, so both
        // messages are found at the end.
        auto sink = std::make_shared<FileSink>(file);
        Debug::AddSink(sink);
        Debug::Log(message);
        // The list gives up its reference here and the local one ends with the loop body, so the
        // first sink is gone before the file is opened again and read.
        Debug::RemoveSink(sink);
    }
    const auto lines = SplitLines(files::ReadFile(file));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], LinePattern())) << lines[0];
    EXPECT_EQ(lines[0].substr(12), " I first run");
    EXPECT_EQ(lines[1].substr(12), " I second run");

    // The sink does not create missing folders. Its constructor throws, with the full path in the
    // message.
    const auto missing = folder / "no-such-folder" / "player.log";
    try {
        FileSink sink(missing);
        ADD_FAILURE() << "opened a file in a missing folder";
    } catch (const IOException& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
}

// A reader that takes the lines while a writer logs gets each line once, in order.
TEST(DebugTest, TakingTheCapturedLinesWhileAThreadLogsLosesNone) {
    constexpr int kLines = 5000;
    auto sink = std::make_shared<CaptureSink>();
    Debug::AddSink(sink);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kLines; ++i)
            Debug::Log(std::to_string(i));
        // Set after the last line is logged, so a reader that sees true knows that the lines are
        // all in the sink.
        done = true;
    });
    std::vector<LogEntry> taken;
    for (bool last = false; !last;) {
        // The flag is read before taking, not after. Otherwise lines logged between the last Take
        // and the read of the flag would be left behind. Once it is true, one more Take gets the
        // rest.
        last = done.load();
        for (LogEntry& entry : sink->Take())
            taken.push_back(std::move(entry));
    }
    writer.join();
    Debug::RemoveSink(sink);
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(taken[static_cast<std::size_t>(i)].message, std::to_string(i));
    EXPECT_TRUE(sink->Entries().empty());
}

// Writers on several threads while another thread keeps installing and removing sinks: the
// sink that stays installed must get every line exactly once, in each thread's order.
TEST(DebugTest, ConcurrentLoggingWhileSinksChangeLosesNoLine) {
    constexpr int kWriters = 8;
    constexpr int kLinesEach = 2000;
    auto steady = std::make_shared<CaptureSink>();
    Debug::AddSink(steady);

    // Counts down as writers finish, and the thread that changes sinks runs until it reaches 0.
    std::atomic<int> writersRunning{kWriters};
    std::thread churn([&] {
        std::shared_ptr<CaptureSink> previous;
        int churns = 0;
        // A new sink is installed before the previous one is removed, so the list changes at both
        // ends of each round. The body runs at least once, which means previous is set when it is
        // removed after the loop.
        do {
            auto transient = std::make_shared<CaptureSink>(static_cast<LogLevel>(churns % 4));
            Debug::AddSink(transient);
            // Removed while writers may still hold it in their snapshot; the last of them
            // to finish destroys it.
            if (previous) Debug::RemoveSink(previous);
            previous = std::move(transient);
            ++churns;
        } while (writersRunning.load() > 0);
        Debug::RemoveSink(previous);
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLinesEach; ++i) {
                // The level cycles through all four, and the text carries writer and line number,
                // such as "3:17", so that the order can be checked per writer afterwards.
                Debug::Write(static_cast<LogLevel>(i % 4),
                             std::to_string(t) + ":" + std::to_string(i));
            }
            --writersRunning;
        });
    }
    for (auto& writer : writers)
        writer.join();
    churn.join();
    // Removed once all threads are joined, so no line can still be on its way to it.
    Debug::RemoveSink(steady);

    std::map<int, int> next;
    int total = 0;
    for (const auto& message : steady->Messages()) {
        const auto colon = message.find(':');
        ASSERT_NE(colon, std::string::npos) << message;
        const int thread = std::stoi(message.substr(0, colon));
        const int line = std::stoi(message.substr(colon + 1));
        // The map starts each writer at 0. A lost line shows as a number that is too high and a
        // repeated one as a number that is too low. Lines of different writers may mix freely.
        ASSERT_EQ(line, next[thread]) << "thread " << thread;
        ++next[thread];
        ++total;
    }
    // Lines lost at the end of a writer leave no gap in the numbers, so the total of 16000 is
    // needed to notice them.
    EXPECT_EQ(total, kWriters * kLinesEach);
}

}  // namespace
}  // namespace engine
