/*
 * Checks a store of typed values by key, first in memory, then through its JSON file. Most file
 * tests save with one store and load with a second one built on the same path, so that the values
 * can only come from disk. The crash tests fork a child that saves, end it without cleanup or kill
 * it in the middle of a save, and load the file in the parent. The last tests write broken or
 * unfamiliar JSON by hand and check the state of the store, the log and the folder after loading.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/PlayerPrefsStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The order of the members matters: folder_ is taken from temp_ and file_ is built from folder_,
// and members are initialised in the order of their declaration.
class PlayerPrefsStoreTest : public testing::Test {
protected:
    testing_support::TempDir temp_;
    const fs::path& folder_ = temp_.path();
    const fs::path file_ = folder_ / "prefs.json";
};

// Comparing bits tells 0.0f from -0.0f, which are equal under ==.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// A store built without a path has no file. The test takes one key through int, string and float
// to show that a key holds one value of one type, and that setting another type drops the old
// value.
TEST(PlayerPrefsStoreMemoryTest, TypesDefaultsAndReplacement) {
    PlayerPrefsStore store;
    EXPECT_EQ(store.GetInt("coins"), 0);
    EXPECT_EQ(store.GetInt("coins", 7), 7);
    EXPECT_EQ(store.GetFloat("volume"), 0.0f);
    EXPECT_EQ(store.GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(store.GetString("name"), "");
    EXPECT_EQ(store.GetString("name", "guest"), "guest");
    EXPECT_FALSE(store.HasKey("coins"));

    store.SetInt("coins", 250);
    EXPECT_TRUE(store.HasKey("coins"));
    EXPECT_EQ(store.GetInt("coins", 7), 250);
    // Another type's getter sees no value of its type.
    EXPECT_EQ(store.GetFloat("coins", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("coins", "none"), "none");

    store.SetString("coins", "lots");  // replaces the int
    EXPECT_EQ(store.GetInt("coins", -1), -1);
    EXPECT_EQ(store.GetString("coins"), "lots");
    store.SetFloat("coins", 2.25f);
    EXPECT_EQ(store.GetString("coins", "none"), "none");
    EXPECT_EQ(store.GetFloat("coins"), 2.25f);

    store.SetInt("level", 3);
    store.DeleteKey("coins");
    // Deleting an unknown key is allowed and does nothing.
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_TRUE(store.HasKey("level"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("level"));

    // A store without a file still tracks changes, and Save must be harmless although it has
    // nowhere to write.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_NO_THROW(store.Save());  // memory only: nothing to write to
}

TEST_F(PlayerPrefsStoreTest, DirtyOnlyOnRealChangesAndSaveWritesOnlyWhenDirty) {
    PlayerPrefsStore store(file_);
    EXPECT_FALSE(store.IsDirty());
    // Deleting a missing key or clearing an empty store changes nothing, so neither may mark the
    // store dirty.
    store.DeleteKey("missing");
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty());

    store.SetFloat("volume", 0.0f);
    EXPECT_TRUE(store.IsDirty());
    store.Save();
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(fs::exists(file_));

    store.SetFloat("volume", 0.0f);
    EXPECT_FALSE(store.IsDirty()) << "same value";
    // With the file removed behind the store's back, a write by the next Save would show at once,
    // because the file would be there again.
    fs::remove(file_);
    store.Save();
    EXPECT_FALSE(fs::exists(file_)) << "a clean store must not write";

    store.SetFloat("volume", -0.0f);  // equal to 0 under ==, but a different value
    EXPECT_TRUE(store.IsDirty());
    // The value is now the one last saved, yet the store stays dirty: a change is judged against
    // the value before it, not against the file.
    store.SetFloat("volume", 0.0f);
    store.Save();
    EXPECT_TRUE(fs::exists(file_)) << "a change back still counts";
}

// Fills one store with extreme and awkward values, saves it, and compares them in a second store.
// The strings also serve to test the keys: one is empty, others have quotes, a line break or
// letters outside ASCII.
TEST_F(PlayerPrefsStoreTest, EveryValueRoundTripsThroughTheFile) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0},
        {"minus", -1},
        {"min", std::numeric_limits<int>::min()},
        {"max", std::numeric_limits<int>::max()},
    };
    // Chosen for what text loses easily: digits, the sign of zero, the smallest and largest
    // magnitudes, and infinities, for which JSON has no number. 16777215 is 2^24 - 1, the largest
    // odd integer a float can hold.
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"third", 1.0f / 3.0f},
        {"negative zero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"smallest normal", std::numeric_limits<float>::min()},
        {"max", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"odd", 16777215.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
    };
    std::string allBytes;
    // Starts at 1; the zero byte has its own case below. The counter is an int because a char
    // could not count up to 256.
    for (int c = 1; c < 256; ++c)
        allBytes.push_back(static_cast<char>(c));
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"quotes", R"(say "hi" and 'bye')"},
        {"lines", "one\ntwo\r\nthree\ttab"},
        {"backslash", R"(C:\path\u0041\n)"},
        {"unicode", "Glück ✓ 🎰 ставка"},
        {"json", R"({"int": {"x": 1}, "float": [1, 2]})"},
        {"all bytes", allBytes},  // control characters and invalid UTF-8 included
        {"nul inside", std::string("a\0b", 3)},
        {"long", std::string(100000, 'z')},
        {"", "empty key"},
        {"key \"with\" quotes\n", "ok"},
        {"ключ", "value"},
    };
    {
        PlayerPrefsStore store(file_);
        // The prefixes keep the types apart. "max" occurs among both the ints and the floats, and
        // under one key the float would replace the int.
        for (const auto& [key, value] : ints)
            store.SetInt("i:" + key, value);
        for (const auto& [key, value] : floats)
            store.SetFloat("f:" + key, value);
        // NaN is kept out of the table because it is checked with isnan, not bit by bit.
        store.SetFloat("f:nan", std::numeric_limits<float>::quiet_NaN());
        for (const auto& [key, value] : strings)
            store.SetString(key, value);
        store.Save();
    }
    PlayerPrefsStore loaded(file_);
    // Loading is not a change, so a store fresh from its file is clean.
    EXPECT_FALSE(loaded.IsDirty());
    // The default 42 is none of the expected values, so a lost key cannot pass as a match; with a
    // default of 0 the case "zero" could.
    for (const auto& [key, value] : ints)
        EXPECT_EQ(loaded.GetInt("i:" + key, 42), value) << key;
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(Bits(loaded.GetFloat("f:" + key, 42.0f)), Bits(value)) << key;
    }
    EXPECT_TRUE(std::isnan(loaded.GetFloat("f:nan")));
    for (const auto& [key, value] : strings) {
        EXPECT_EQ(loaded.GetString(key, "missing"), value) << key;
    }
}

TEST_F(PlayerPrefsStoreTest, EveryFloatBitPatternInASampleRoundTrips) {
    std::vector<float> values;
    // A spread over all exponents and mantissas, finite values only (NaN is checked above).
    for (std::uint32_t bits = 0; bits < 0xFFFFFFFFu - 0x10000u; bits += 0x10001u) {
        // The step 0x10001 raises the upper and the lower 16 bits together: 0x00000000,
        // 0x00010001, 0x00020002 and so on up to 0xFFFEFFFE. The loop ends there, before the
        // counter could wrap round to 0 and run on.
        const float value = std::bit_cast<float>(bits);
        // Patterns with a full exponent are infinities or NaN and are left out.
        if (std::isfinite(value)) values.push_back(value);
    }
    {
        PlayerPrefsStore store(file_);
        for (std::size_t i = 0; i < values.size(); ++i)
            store.SetFloat(std::to_string(i), values[i]);
        store.Save();
    }
    PlayerPrefsStore loaded(file_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Stops at the first mismatch, as a general fault would otherwise print tens of thousands
        // of lines.
        ASSERT_EQ(Bits(loaded.GetFloat(std::to_string(i))), Bits(values[i])) << values[i];
    }
}

// Two levels are missing, "profile" and "7". WriteFileAtomic does not create folders, so Save has
// to see to them.
TEST_F(PlayerPrefsStoreTest, SaveCreatesTheMissingFolder) {
    const auto nested = folder_ / "profile" / "7" / "prefs.json";
    PlayerPrefsStore store(nested);
    store.SetString("name", "Ann");
    store.Save();
    EXPECT_EQ(PlayerPrefsStore(nested).GetString("name"), "Ann");
}

TEST_F(PlayerPrefsStoreTest, AFileThatCannotBeReadIsAnError) {
    fs::create_directory(file_);  // a folder where the file should be
    // A failed read must not look like an empty store, whose next Save would go over the user's
    // data. It is not treated as corrupt content either: the folder stays where it is.
    EXPECT_THROW(PlayerPrefsStore store(file_), IOException);
    EXPECT_TRUE(fs::is_directory(file_));
}

// The child saves and leaves at once, and the parent loads. What it finds must have been handed to
// the system by Save itself, not by a destructor.
TEST_F(PlayerPrefsStoreTest, SurvivesARestartOfTheProcess) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An exception must not leave this block, or the child would run on as a second copy of
        // the test program. Exit code 1 tells the parent of it.
        try {
            PlayerPrefsStore store(file_);
            store.SetInt("coins", 1250);
            store.SetFloat("volume", 0.35f);
            store.SetString("last game", "Lucky \"7\" Reels\n");
            store.Save();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);  // no destructors, no flushing: like a process that is gone
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    PlayerPrefsStore store(file_);
    EXPECT_EQ(store.GetInt("coins"), 1250);
    EXPECT_EQ(store.GetFloat("volume"), 0.35f);
    EXPECT_EQ(store.GetString("last game"), "Lucky \"7\" Reels\n");
}

// One complete version of the preferences, numbered `n`. Odd and even versions differ in
// size, so a file cut short or mixed from two saves would show.
std::string Blob(int n) {
    // Version 1 is 1,200,000 times 'b', version 2 is 300,000 times 'c'. The letter repeats after
    // 26 versions.
    return std::string(n % 2 == 0 ? 300'000 : 1'200'000, static_cast<char>('a' + n % 26));
}
// Derived from n, so a ratio from another version would show. Sevenths mostly have no short
// decimal form, so they also test the digits in the file.
float Ratio(int n) {
    return static_cast<float>(n) / 7.0f;
}

// Sets the three values before the one Save, so a complete file has a number, a blob and a ratio
// that belong together.
void SaveVersion(PlayerPrefsStore& store, int n) {
    store.SetInt("n", n);
    store.SetString("blob", Blob(n));
    store.SetFloat("ratio", Ratio(n));
    store.Save();
}

// Saves versions n+1, n+2, ... until killed, or until the test process is gone.
[[noreturn]] void SaveUntilKilled(const fs::path& file, pid_t parent) {
    try {
        PlayerPrefsStore store(file);
        // Goes on from the version in the file, or from 0 if there is none, so the numbers keep
        // rising from one child to the next.
        const int start = store.GetInt("n");
        // When the parent dies the child gets another parent and getppid changes, which ends the
        // loop. The count is a second bound for a child that nobody kills.
        for (int n = start + 1; n < start + 100'000 && ::getppid() == parent; ++n) {
            SaveVersion(store, n);
        }
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

// Events of one folder, through inotify.
class FolderWatch {
public:
    // Does not throw on failure: the descriptor is closed and set to -1, and ok() reports it.
    // Events are collected by the system from here on, even before Next is called.
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0 &&
            ::inotify_add_watch(fd_, folder.c_str(),
                                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool ok() const { return fd_ >= 0; }

    // The mask of the next event and the name of its file; nullopt after 10 s of quiet.
    std::optional<std::uint32_t> Next(std::string& name) {
        // One read can bring several events. They are handed out one per call, and the system is
        // asked again only when the buffer is used up.
        if (offset_ >= size_) {
            pollfd ready{fd_, POLLIN, 0};
            // poll gives 1 when the descriptor is ready, 0 after the 10 seconds and -1 on an
            // error; the last two both end in nullopt.
            if (::poll(&ready, 1, 10'000) != 1) return std::nullopt;
            const auto got = ::read(fd_, buffer_, sizeof buffer_);
            if (got <= 0) return std::nullopt;
            size_ = static_cast<std::size_t>(got);
            offset_ = 0;
        }
        inotify_event event;
        std::memcpy(&event, buffer_ + offset_, sizeof event);
        const char* text = buffer_ + offset_ + sizeof event;
        // The name is padded with zero bytes and event.len counts the padding, so strnlen finds
        // its real end. An event without a name has length 0 and gives an empty string.
        name.assign(text, ::strnlen(text, event.len));
        // The full length with the padding leads to the next event.
        offset_ += sizeof event + event.len;
        return event.mask;
    }

private:
    int fd_;
    // Aligned for inotify_event, since the system writes such records into it.
    alignas(inotify_event) char buffer_[64 * 1024];
    // size_ is the number of bytes from the last read and offset_ how many of them are used up.
    // Both at 0 mean that there is nothing left, so the first call reads.
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
};

// A child saves in a tight loop and is killed with SIGKILL at a chosen step of some save (the
// folder is watched, so the moment is picked without timing): when a file is created, written,
// closed, or renamed into place. Every time the file must load as one complete version, and
// no finished save may be missing.
TEST_F(PlayerPrefsStoreTest, KilledWhileSavingLeavesACompleteVersion) {
    // A leftover of some earlier crash beside the file, half a JSON document.
    files::WriteFileAtomic(folder_ / "prefs.json.tmp.1.0", R"({"int": {"n": 99)");
    {
        // Saved before there is a watch, so the events of version 0 are not counted, and the first
        // child finds a file to replace.
        PlayerPrefsStore first(file_);
        SaveVersion(first, 0);
    }

    struct KillPoint {
        const char* step;
        std::uint32_t event;
        // Counts events of this kind in the folder, not saves: one save may write in several
        // pieces and raise IN_MODIFY more than once.
        int occurrence;
    };
    const KillPoint killPoints[] = {
        {"created", IN_CREATE, 1},   {"written", IN_MODIFY, 1},     {"closed", IN_CLOSE_WRITE, 1},
        {"renamed", IN_MOVED_TO, 1}, {"created", IN_CREATE, 3},     {"written", IN_MODIFY, 2},
        {"written", IN_MODIFY, 5},   {"closed", IN_CLOSE_WRITE, 4}, {"renamed", IN_MOVED_TO, 3},
    };
    // Taken before the fork. A child that asked for its parent itself could already get the wrong
    // one if the test process had just died.
    const pid_t parent = ::getpid();
    // The version loaded after the previous kill; the file may never fall behind it.
    int last = 0;
    for (const auto& [step, killOn, occurrence] : killPoints) {
        SCOPED_TRACE(std::string("killed when a file was ") + step + " for the " +
                     std::to_string(occurrence) + ". time");
        // Must exist before the fork, or the first events of the child could be missed. A new
        // watch for each round also starts with no events left from the round before.
        FolderWatch watch(folder_);
        ASSERT_TRUE(watch.ok());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveUntilKilled(file_, parent);

        int seen = 0;
        int finishedSaves = 0;
        std::string name;
        // Bounded: a save that never makes the awaited event must not keep the test waiting.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen < occurrence && std::chrono::steady_clock::now() < deadline) {
            const auto mask = watch.Next(name);
            if (!mask) break;
            // A rename onto prefs.json is the moment when a save is in place. Renames to other
            // names do not count.
            if ((*mask & IN_MOVED_TO) != 0 && name == "prefs.json") ++finishedSaves;
            if ((*mask & killOn) != 0) ++seen;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing writes to the file while it is loaded.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(seen, occurrence) << "the awaited step never came";
        // A child that ended by itself ran into an exception or ran out of versions, and then no
        // save was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        // Opened before the store, because a corrupt file is reported while the store is being
        // built. An empty log therefore means that the file was accepted.
        ScopedLogCapture log;
        PlayerPrefsStore store(file_);
        ASSERT_TRUE(log->Entries().empty()) << log->Messages().front();
        const int n = store.GetInt("n");
        // The child may finish more saves between the last event read and the kill, so this is a
        // lower bound. If the last version was 4 and two renames were seen, 6 or more must be in
        // the file.
        EXPECT_GE(n, last + finishedSaves) << "a finished save was lost";
        EXPECT_EQ(store.GetString("blob").size(), Blob(n).size()) << "version " << n;
        // The size was compared above; this compares the letters without printing up to 1.2
        // million of them on failure.
        EXPECT_TRUE(store.GetString("blob") == Blob(n)) << "version " << n;
        EXPECT_EQ(store.GetFloat("ratio"), Ratio(n)) << "version " << n;
        last = n;
    }
    // Without this, children that never finished a save would pass, with version 0 loaded in each
    // round.
    EXPECT_GT(last, 0);
    EXPECT_FALSE(fs::exists(folder_ / "prefs.json.corrupt"));
}

// Each content is rejected as a whole: the file is renamed, one error is logged, and the store
// starts empty and usable.
TEST_F(PlayerPrefsStoreTest, CorruptFileIsMovedAsideWithOneErrorLine) {
    const std::vector<std::string> corrupt = {
        "{\"int\": {\"coins\": 12",            // cut short
        "",                                    // emptied
        "{\"int\": {}} {\"int\": {}}",         // two documents
        "[1, 2, 3]",                           // not an object
        "{\"int\": {\"coins\": \"12\"}}",      // wrong type
        "{\"int\": {\"coins\": 1.5}}",         // not an int
        "{\"int\": {\"coins\": 9999999999}}",  // out of range
        "{\"string\": [\"a\"]}",               // section not an object
        std::string("\xff\xfe{", 3),
        "{\"int\": " + std::string(300000, '['),  // nested past any stack
    };
    const auto aside = folder_ / "prefs.json.corrupt";
    for (const auto& content : corrupt) {
        SCOPED_TRACE(content);
        // An older file is already there under that name, so the test also shows that it is
        // replaced and does not block the move.
        files::WriteFileAtomic(aside, "an older corrupt file");
        files::WriteFileAtomic(file_, content);

        ScopedLogCapture log;
        PlayerPrefsStore store(file_);
        const auto entries = log->Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::Error);
        // The message must name the file, so that a reader of the log can find it.
        EXPECT_NE(entries[0].message.find(file_.string()), std::string::npos) << entries[0].message;

        // Nothing is taken over from a broken file, not even a key that stood before the fault.
        EXPECT_FALSE(store.HasKey("coins"));
        // Starting empty after a corrupt file is not a change, so the store is clean until the
        // first Set.
        EXPECT_FALSE(store.IsDirty());
        EXPECT_FALSE(fs::exists(file_));
        EXPECT_EQ(files::ReadFile(aside), content) << "the corrupt file must be kept";

        // The store works on from scratch.
        store.SetInt("coins", 5);
        // Writes a new file at the old path, which is free again after the move.
        store.Save();
        EXPECT_EQ(PlayerPrefsStore(file_).GetInt("coins"), 5);
    }
}

// Sections that the store does not know are skipped without a log line, and the known ones beside
// them still load.
TEST_F(PlayerPrefsStoreTest, UnknownTopLevelMembersAreIgnored) {
    files::WriteFileAtomic(file_, R"({"int": {"coins": 3}, "bool": {"sound": true}})");
    ScopedLogCapture log;
    PlayerPrefsStore store(file_);
    EXPECT_TRUE(log->Entries().empty());
    EXPECT_EQ(store.GetInt("coins"), 3);
    EXPECT_FALSE(store.HasKey("sound"));
}

}  // namespace
}  // namespace engine
