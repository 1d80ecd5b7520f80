/*
 * Runs the file functions against real folders and checks both the result and what is left on
 * disk. The write tests compare the content and then list the folder, so a forgotten temporary
 * file fails them even if the content is right. Failures are provoked with missing folders,
 * folders in the way, a file size limit in a forked child and competing threads. Path resolution
 * is tested apart from this, through tables of names and expected paths that need no files.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"

namespace engine::files {
namespace {

namespace fs = std::filesystem;

class FileSystemTest : public testing::Test {
protected:
    // Lets a test write *this / "name" for a path in its own temporary folder.
    fs::path operator/(const std::string& name) const { return temp_ / name; }

    // Lists the top level only, with folders included. The names are sorted because
    // directory_iterator gives them in no fixed order.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDir temp_;
};

// Passes only if the action throws an IOException whose text contains the path. An exception of
// another type is not caught here and fails the test through GoogleTest.
void ExpectIOErrorNaming(const std::function<void()>& action, const fs::path& path) {
    try {
        action();
        ADD_FAILURE() << "no IOException for " << path;
    } catch (const IOException& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
}

TEST_F(FileSystemTest, AtomicWriteCreatesAndReplacesLeavingNoTemporary) {
    const auto target = *this / "save.bin";
    // One mebibyte, so the write is far larger than a usual buffer.
    std::string big(1 << 20, '\0');
    // The pattern repeats every 251 bytes, which does not divide a power of two. A block of such a
    // size that is lost or written twice would therefore shift the content and show.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);

    WriteFileAtomic(target, big);
    EXPECT_EQ(ReadFile(target), big);
    // The new content is much shorter than the old, so a write into the existing file without
    // cutting it would leave a tail.
    WriteFileAtomic(target, "short");
    EXPECT_EQ(ReadFile(target), "short");
    WriteFileAtomic(target, "");
    EXPECT_EQ(ReadFile(target), "");
    EXPECT_EQ(Listing(), std::vector<std::string>{"save.bin"});
}

TEST_F(FileSystemTest, AtomicWriteFailuresThrowAndLeaveNoTrace) {
    // The folder has something in it, so the target cannot simply be replaced by a file, and the
    // last line can check that its content survived.
    fs::create_directories(*this / "taken" / "inside");
    const fs::path cases[] = {
        *this / "missing-folder" / "save.bin",  // the folder is not created
        *this / "taken",                        // a folder is in the way
    };
    for (const auto& target : cases) {
        ExpectIOErrorNaming([&] { WriteFileAtomic(target, "data"); }, target);
    }
    // Neither the missing folder nor a temporary file may have appeared.
    EXPECT_EQ(Listing(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(*this / "taken" / "inside"));
}

// A write that fails half-way (here: the file size limit) must keep the old content.
TEST_F(FileSystemTest, AtomicWriteThatFailsMidWayKeepsTheOldFile) {
    const auto target = *this / "save.bin";
    WriteFileAtomic(target, "old content");

    // The limit and the ignored signal hold for a whole process, so they are set in a child and
    // the test process keeps its own. The child leaves through _exit on each path and never runs
    // on into GoogleTest.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write fail with an error, which is the case to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes hold the start of the new content but not its 1 MiB, so the failure comes in
        // the middle of the data.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileAtomic(target, std::string(1 << 20, 'x'));
            ::_exit(1);
        } catch (const IOException& e) {
            ::_exit(std::string(e.what()).find(target.string()) != std::string::npos ? 0 : 2);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: path not named, 3: other error";
    const auto content = ReadFile(target);
    // Compares inside EXPECT_TRUE so that a failure prints the size and the first 20 bytes, not up
    // to a mebibyte.
    EXPECT_TRUE(content == "old content") << content.size() << " bytes: " << content.substr(0, 20);
    EXPECT_EQ(Listing(), std::vector<std::string>{"save.bin"});
}

// Four threads replace the same file 20 times each. Which one comes last is open, so the test
// accepts any of the four contents, but only a complete one.
TEST_F(FileSystemTest, ConcurrentAtomicWritesLeaveOneCompleteVersion) {
    const auto target = *this / "shared.txt";
    constexpr int kThreads = 4;
    // Length and letter both follow from the thread number: thread 0 writes 10000 times 'a',
    // thread 3 writes 19000 times 'd'. A mix of two writes fits none of them.
    auto content = [](int thread) {
        return std::string(static_cast<std::size_t>(10000 + thread * 3000),
                           static_cast<char>('a' + thread));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number t is captured by value because the loop changes it while the threads run;
        // target and content are shared and only read.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                WriteFileAtomic(target, content(t));
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto final = ReadFile(target);
    // Stops here on an empty file, since the next line reads its first character.
    ASSERT_FALSE(final.empty());
    // The first letter tells which content to expect: 'c' means thread 2 and so 16000 letters.
    EXPECT_EQ(final, content(final[0] - 'a'));
    EXPECT_EQ(Listing(), std::vector<std::string>{"shared.txt"});
}

TEST_F(FileSystemTest, ReadFileTryReadFileAndReadFileIfExists) {
    const auto file = *this / "data";
    // The length is given because the text has a zero byte inside and would otherwise end after
    // the 'a'. Zero, newline and 0xFF must come back unchanged.
    const std::string bytes("a\0b\nc\xff", 6);
    WriteFileAtomic(file, bytes);
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(TryReadFile(file), bytes);

    fs::create_directory(*this / "folder");
    // ReadFile throws for a missing file and for a folder, and TryReadFile answers nullopt to
    // both.
    for (const auto& bad : {*this / "missing", *this / "folder"}) {
        ExpectIOErrorNaming([&] { ReadFile(bad); }, bad);
        EXPECT_EQ(TryReadFile(bad), std::nullopt) << bad;
    }

    // Only absence is an answer; a folder in the way of the read is an error.
    EXPECT_EQ(ReadFileIfExists(file), bytes);
    EXPECT_EQ(ReadFileIfExists(*this / "missing"), std::nullopt);
    // A path below a regular file cannot exist, so it counts as absent and not as an error.
    EXPECT_EQ(ReadFileIfExists(file / "below"), std::nullopt);
    ExpectIOErrorNaming([&] { ReadFileIfExists(*this / "folder"); }, *this / "folder");
}

// The expected results follow from the text of the names alone. A name may go up with ".." as long
// as it does not rise above the base at any step: "slots/../poker" goes down and back to the base,
// while "slots/../../x" goes one step further and is refused.
TEST(ResolveInsideTest, KeepsNamesInsideTheBase) {
    const fs::path base = "/data/games";
    // nullopt means refused. Names with a zero byte are built with an explicit length, as the
    // literal alone would end at that byte; they are refused even where the rest would stay
    // inside.
    const std::vector<std::pair<std::string, std::optional<fs::path>>> cases = {
        {"slots/reels.lua", "/data/games/slots/reels.lua"},
        {"slots/./reels.lua", "/data/games/slots/reels.lua"},
        {"slots//reels.lua", "/data/games/slots/reels.lua"},
        {"slots/../poker/deck.lua", "/data/games/poker/deck.lua"},
        {"slots/", "/data/games/slots/"},
        {"...", "/data/games/..."},
        {"..hidden", "/data/games/..hidden"},
        {"a..b/c", "/data/games/a..b/c"},
        {"", "/data/games"},
        {".", "/data/games"},
        {"slots/..", "/data/games"},
        {"..", std::nullopt},
        {"../games/x", std::nullopt},  // back in by name, but it left on the way
        {"../games-other/x", std::nullopt},
        {"slots/../../x", std::nullopt},
        {"a/b/../../../x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"//server/share", std::nullopt},
        {std::string("a\0/../../x", 10), std::nullopt},
        {std::string("ok\0", 3), std::nullopt},
    };
    for (const auto& [relative, expected] : cases) {
        EXPECT_EQ(ResolveInside(base, relative), expected) << '"' << relative << '"';
    }
}

// The base is reduced as well, "content/../assets/" to "assets". An empty base gives plain
// relative results, and even there ".." may not lead out.
TEST(ResolveInsideTest, NormalisesTheBaseToo) {
    EXPECT_EQ(ResolveInside("content/../assets/", "img/a.png"), fs::path("assets/img/a.png"));
    EXPECT_EQ(ResolveInside("", "a/../b"), fs::path("b"));
    EXPECT_EQ(ResolveInside("", "../b"), std::nullopt);
}

TEST_F(FileSystemTest, EnsureDirectory) {
    const auto nested = *this / "a" / "b" / "c";
    EnsureDirectory(nested);
    EXPECT_TRUE(fs::is_directory(nested));
    EnsureDirectory(nested);  // already there: fine

    WriteFileAtomic(*this / "file", "x");
    // In the first case the file itself is in the way, in the second a parent of the folder is a
    // file. The error must name the path that was asked for.
    for (const auto& blocked : {*this / "file", *this / "file" / "below"}) {
        ExpectIOErrorNaming([&] { EnsureDirectory(blocked); }, blocked);
    }
}

}  // namespace
}  // namespace engine::files
