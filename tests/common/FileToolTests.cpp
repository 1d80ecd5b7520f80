/*
 * Exercises FileTool on real files: hashing, saving and reading, listing, copying, renaming and
 * clearing. A test builds its tree with Put, hands FileTool string paths made by Path, then checks
 * the disk through Read and Exists, so the outcome is judged by a route other than the method
 * under test. File hashes are also compared with the system's md5sum program. Several tests run in
 * steps over one tree, so a later assertion can depend on what an earlier call left behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestData.h"
#include "common/FileTool.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"

namespace Brivok {
namespace {

namespace fs = std::filesystem;
using testing_support::RandomBytes;
using testing_support::TempDir;

// Gives a reference digest from outside the program. md5sum prints the 32 hex digits before the
// file name, so the first 32 bytes are all that is needed. The quotes keep a path with spaces as
// one shell argument. When popen fails, the returned text cannot equal a digest, so the comparison
// fails instead of passing unnoticed.
std::string Md5sumOf(const fs::path& file) {
    const std::string command = "md5sum '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char digest[33] = {};
    const std::size_t got = std::fread(digest, 1, 32, pipe);
    ::pclose(pipe);
    // Built from the count actually read, so a short read gives a shorter string and a mismatch.
    return std::string(digest, got);
}

// The braces hold two iterators, which cannot convert to bytes, so the range constructor runs and
// copies one byte per char.
std::vector<std::uint8_t> AsBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// gtest builds a new fixture object for each TEST_F, so the tests do not share a directory object.
class FileToolTest : public testing::Test {
protected:
    // Keeps a trailing "/" of the argument, and Path("") ends in one too. That matters for
    // SaveFile, which joins its two parts without adding a separator.
    std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }
    // Creates the parent folders first, because ofstream does not. Binary mode writes "\r\n" and a
    // byte order mark unchanged, and an existing file is replaced.
    void Put(const std::string& relative, const std::string& content = "x") const {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) const {
        return engine::files::ReadFile(dir_ / relative);
    }
    bool Exists(const std::string& relative) const { return fs::exists(dir_ / relative); }

    TempDir dir_;
};

TEST_F(FileToolTest, Md5IsThe32DigitLowercaseDigestOfTheBytes) {
    // A default string_view has a null data pointer, so this covers null with length zero as well
    // as empty input.
    EXPECT_EQ(FileTool::GetMD5Hash(std::string_view()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileTool::GetMD5Hash(AsBytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(FileTool::GetMD5Hash("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST_F(FileToolTest, FileMd5AgreesWithMd5sumOnRandomFiles) {
    // The small sizes sit at the edges of MD5's 64-byte blocks: 55 bytes plus one marker byte and
    // an 8-byte length fill exactly one block, while 64 bytes need a second one for the padding.
    // The large sizes make the file too big for a small read buffer.
    const std::size_t sizes[] = {0, 1, 55, 64, 4095, 65536, (1u << 20) + 3, 3u << 20};
    unsigned variant = 1;
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string name = "random-" + std::to_string(size) + ".bin";
        const std::string bytes = RandomBytes(size, variant++);
        Put(name, bytes);
        const std::string digest = FileTool::GetFileMd5(Path(name));
        EXPECT_EQ(digest, Md5sumOf(dir_ / name));
        EXPECT_EQ(FileTool::GetMD5Hash(bytes), digest);
    }
}

TEST_F(FileToolTest, FileMd5OfWhatIsNotAFileIsEmptyAndAReadFailureIsWrapped) {
    // A missing path and a folder both give an empty string without throwing; an exception is kept
    // for a file whose reading fails.
    EXPECT_EQ(FileTool::GetFileMd5(Path("missing.bin")), "");
    EXPECT_EQ(FileTool::GetFileMd5(dir_.path().string()), "");
    // A file that exists but cannot be read, even by root.
    try {
        // On Linux this file opens, but reading from offset zero hits an unmapped address and
        // fails.
        FileTool::GetFileMd5("/proc/self/mem");
        ADD_FAILURE() << "no exception";
    } catch (const engine::Exception& e) {
        // The prefix carries a different method name from the one called, and the test pins that
        // text. What follows it is left open.
        EXPECT_TRUE(std::string(e.what()).starts_with("GetMD5HashFromFile() fail,error:"))
            << e.what();
    }
}

TEST_F(FileToolTest, SaveFileCreatesTheFoldersAndJoinsThePartsAsTheyAre) {
    const std::string base = Path("persistent/");
    FileTool::SaveFile(AsBytes("bundle"), base, "game_a/ui/main.bundle");
    EXPECT_EQ(Read("persistent/game_a/ui/main.bundle"), "bundle");

    // The new text is one byte shorter than the old, so a file that was overwritten but not
    // truncated would read "againe".
    FileTool::SaveFile(AsBytes("again"), base, "game_a/ui/main.bundle");
    EXPECT_EQ(Read("persistent/game_a/ui/main.bundle"), "again");

    // Without a trailing "/", nothing is inserted between the parts.
    FileTool::SaveFile(AsBytes("joined"), Path("root/base"), "x/y.bin");
    // "root/base" plus "x/y.bin" gives "root/basex/y.bin". The folder passed as the base is
    // created as well, although the file lands beside it.
    EXPECT_TRUE(fs::is_directory(dir_ / "root/base"));
    EXPECT_EQ(Read("root/basex/y.bin"), "joined");

    FileTool::SaveFile(AsBytes("top"), base, "plain.txt");
    EXPECT_EQ(Read("persistent/plain.txt"), "top");
}

TEST_F(FileToolTest, SaveFileRefusesANameThatLeadsOutOfItsFolder) {
    const std::string base = Path("persistent/");
    // The second name enters a folder before climbing out, so a check of the leading characters
    // alone would miss it.
    for (const std::string name : {"../escaped.txt", "a/../../escaped.txt", "../../etc/x"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(FileTool::SaveFile(AsBytes("evil"), base, name), engine::IOException);
    }
    EXPECT_FALSE(Exists("escaped.txt"));
    // ".." is accepted as long as the result stays inside: "a/.." cancels out and leaves
    // "inside.txt".
    FileTool::SaveFile(AsBytes("fine"), base, "a/../inside.txt");
    EXPECT_EQ(Read("persistent/inside.txt"), "fine");
}

TEST_F(FileToolTest, SaveFileFailuresPropagate) {
    Put("blocker", "a file where a folder should be");
    EXPECT_THROW(FileTool::SaveFile(AsBytes("x"), Path("blocker/"), "a.bin"), engine::IOException);
    // The text overload does not create a missing folder, unlike the byte overload used in the
    // tests above.
    EXPECT_THROW(FileTool::SaveFile(std::string_view("x"), Path("nowhere/"), "a.txt"),
                 engine::IOException);
}

TEST_F(FileToolTest, TextAndLinesRoundTrip) {
    FileTool::SaveFile(std::string_view("héllo"), Path(""), "text.txt");
    EXPECT_EQ(FileTool::FileRead(Path("text.txt")), "héllo");

    FileTool::SaveFile(Path("lines.txt"), {"one", "", "three"});
    // Each line is written with "\n" after it, the last one included, and an empty line is kept.
    EXPECT_EQ(Read("lines.txt"), "one\n\nthree\n");
    EXPECT_EQ(FileTool::ReadFile(Path("lines.txt")),
              (std::vector<std::string>{"one", "", "three"}));

    // The literal is split after the byte order mark because "a" is a hex digit and would
    // otherwise be read as part of the "\xBF" escape.
    Put("windows.txt",
        "\xEF\xBB\xBF"
        "a\r\nb\rc\nlast");
    // "\r\n", a lone "\r" and "\n" each end one line, the mark is dropped, and a last line without
    // a line end still counts.
    EXPECT_EQ(FileTool::ReadFile(Path("windows.txt")),
              (std::vector<std::string>{"a", "b", "c", "last"}));
    // Reading as one text drops the mark too but leaves the line ends as they are.
    EXPECT_EQ(FileTool::FileRead(Path("windows.txt")), "a\r\nb\rc\nlast");

    EXPECT_EQ(FileTool::GetFileSize(Path("lines.txt")), 11u);
    EXPECT_THROW(FileTool::GetFileSize(Path("missing")), engine::IOException);
    EXPECT_THROW(FileTool::ReadFile(Path("missing")), engine::IOException);
    EXPECT_THROW(FileTool::FileRead(Path("missing")), engine::IOException);
}

TEST_F(FileToolTest, ClearFolderEmptiesReadOnlyContentButKeepsTheFolderAndLinkTargets) {
    Put("cache/a.txt");
    Put("cache/sub/deeper/b.txt");
    Put("cache/locked/c.txt");
    Put("outside/keep.txt", "keep");
    fs::permissions(dir_ / "cache/a.txt", fs::perms::owner_read);
    fs::permissions(dir_ / "cache/locked/c.txt", fs::perms::owner_read);
    // Without write permission on the folder, an ordinary user cannot remove c.txt until the
    // permission is restored. The folder is locked last, since Put could no longer create files in
    // it. Root is not held back by these bits.
    fs::permissions(dir_ / "cache/locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Clearing has to remove the link itself; following it would delete keep.txt, which is checked
    // below.
    fs::create_directory_symlink(dir_ / "outside", dir_ / "cache/link");

    FileTool::ClearFolder(Path("cache"));

    EXPECT_TRUE(fs::is_directory(dir_ / "cache"));
    EXPECT_TRUE(fs::is_empty(dir_ / "cache"));
    EXPECT_EQ(Read("outside/keep.txt"), "keep");
    FileTool::ClearFolder(Path("missing"));  // nothing to do
    EXPECT_FALSE(Exists("missing"));
}

TEST_F(FileToolTest, CollectionFileListsFilesBeforeSubFoldersWithFilters) {
    Put("lua/b.lua");
    Put("lua/a.lua");
    Put("lua/a.lua.meta");
    Put("lua/notes.txt");
    Put("lua/sub/c.lua");
    Put("lua/sub/c.bytes.lua");
    const std::string root = Path("lua");

    std::vector<std::string> all;
    // An empty extension matches all files. Names are sorted within a folder, so "c.bytes.lua"
    // precedes "c.lua", and a folder's own files precede those of its sub folders.
    FileTool::CollectionFile(root, "", all);
    EXPECT_EQ(all, (std::vector<std::string>{root + "/a.lua", root + "/a.lua.meta", root + "/b.lua",
                                             root + "/notes.txt", root + "/sub/c.bytes.lua",
                                             root + "/sub/c.lua"}));

    std::vector<std::string> lua;
    // The last argument leaves out names with that ending, which drops c.bytes.lua although it
    // also ends in ".lua". a.lua.meta merely contains the extension and does not match.
    FileTool::CollectionFile(root, ".lua", lua, "bytes.lua");
    EXPECT_EQ(lua,
              (std::vector<std::string>{root + "/a.lua", root + "/b.lua", root + "/sub/c.lua"}));

    // Works through sub folders as well and has no exclusion, so c.bytes.lua goes this time.
    FileTool::DeleteAllFileByExtension(root, ".lua");
    EXPECT_FALSE(Exists("lua/a.lua"));
    EXPECT_FALSE(Exists("lua/sub/c.bytes.lua"));
    EXPECT_TRUE(Exists("lua/a.lua.meta"));
    EXPECT_TRUE(Exists("lua/notes.txt"));

    std::vector<std::string> none;
    EXPECT_THROW(FileTool::CollectionFile(Path("missing"), "", none), engine::IOException);
}

TEST_F(FileToolTest, ScriptFoldersAreCollectedByName) {
    for (const char* folder : {"src/Start/Common/Util", "src/Start/.vscode", "src/Lobby",
                               "src/Game_Slots", "src/Tools", "src/.vscode"}) {
        fs::create_directories(dir_ / folder);
    }
    const std::string src = Path("src");

    std::vector<std::string> bare;
    FileTool::CollectionFolder(src, false, bare);
    // Both .vscode folders and Tools are left out, and parents precede their children. Start sorts
    // last among its siblings, so this list would look the same for a depth-first and a
    // level-by-level walk.
    EXPECT_EQ(bare, (std::vector<std::string>{"Game_Slots", "Lobby", "Start", "Common", "Util"}));

    std::vector<std::string> full;
    // The flag set to true yields full paths instead of bare names; the folders chosen and their
    // order are the same.
    FileTool::CollectionBuildLuadFolder(src, true, full);
    EXPECT_EQ(full, (std::vector<std::string>{src + "/Game_Slots", src + "/Lobby", src + "/Start",
                                              src + "/Start/Common", src + "/Start/Common/Util"}));
}

TEST_F(FileToolTest, CopyDirectoryOverwritesAndLeavesOutTheExceptions) {
    Put("from/a.lua", "new a");
    Put("from/skip.meta");
    Put("from/top.zip", "top zip");
    Put("from/sub/b.lua", "b");
    Put("from/sub/pack.zip");
    Put("to/a.lua", "old a");

    // With a single exception string, top.zip is copied but the zip in the sub folder is not; the
    // assertions below pin that difference.
    FileTool::CopyDirectory(Path("from"), Path("to"), ".meta");

    EXPECT_EQ(Read("to/a.lua"), "new a");
    EXPECT_FALSE(Exists("to/skip.meta"));
    EXPECT_EQ(Read("to/top.zip"), "top zip");
    EXPECT_EQ(Read("to/sub/b.lua"), "b");
    EXPECT_FALSE(Exists("to/sub/pack.zip"));

    // The list overload applies its endings at both levels, so top.zip is now left out too.
    FileTool::CopyDirectory(Path("from"), Path("to2"), std::vector<std::string>{".zip", ".meta"});
    EXPECT_TRUE(Exists("to2/a.lua"));
    EXPECT_TRUE(Exists("to2/sub/b.lua"));
    EXPECT_FALSE(Exists("to2/top.zip"));
    EXPECT_FALSE(Exists("to2/sub/pack.zip"));
    EXPECT_FALSE(Exists("to2/skip.meta"));
}

TEST_F(FileToolTest, CopyDirectoryAllKeepsWhatIsThereAndCopyLuaRenames) {
    Put("from/a.lua", "new a");
    Put("from/a.lua.meta");
    Put("from/sub/b.txt", "b");
    Put("to/a.lua", "old a");
    FileTool::CopyDirectoryAll(Path("from"), Path("to"));
    // A file already at the destination wins here, the opposite of CopyDirectory.
    EXPECT_EQ(Read("to/a.lua"), "old a");
    EXPECT_FALSE(Exists("to/a.lua.meta"));
    EXPECT_EQ(Read("to/sub/b.txt"), "b");

    Put("out/main.bytes", "old");
    // The first run finds no main.lua and leaves main.bytes alone. The second, after main.lua is
    // added, must replace the old content.
    FileTool::CopyLua(Path("from"), Path("out"), ".lua", ".bytes");
    Put("from/main.lua", "main");
    FileTool::CopyLua(Path("from"), Path("out"), ".lua", ".bytes");
    EXPECT_EQ(Read("out/a.bytes"), "new a");
    EXPECT_EQ(Read("out/main.bytes"), "main");
    EXPECT_FALSE(Exists("out/a.lua.meta"));
    // from/sub holds only a .txt file, so this shows that no empty folder is made for it.
    EXPECT_FALSE(Exists("out/sub"));
}

TEST_F(FileToolTest, NamesAndRelativePaths) {
    EXPECT_EQ(FileTool::GetFolderName("Assets/Lua/Game_A"), "Game_A");
    EXPECT_EQ(FileTool::GetFolderName("Game_A"), "Game_A");
    // The name is whatever follows the last "/", hence nothing after a trailing one.
    EXPECT_EQ(FileTool::GetFolderName("Assets/Lua/"), "");

    struct Case {
        const char* start;
        const char* full;
        const char* expected;
    };
    // The result is the folders between the start folder and the file name: for
    // "Assets/Lua/Game_A/ui/view.lua" that is "Game_A/ui". A file directly in the start folder
    // gives an empty string.
    for (const Case& c :
         {Case{"Lua", "Assets/Lua/Game_A/main.lua", "Game_A"},
          Case{"Lua", "Assets/Lua/Game_A/ui/view.lua", "Game_A/ui"},
          Case{"Lua", "Assets/Lua/main.lua", ""}, Case{"Lua", "/Lua/main.lua", ""}}) {
        EXPECT_EQ(FileTool::CreateRelativePath(c.start, c.full), c.expected) << c.full;
    }
}

TEST_F(FileToolTest, CreatePathMakesEveryFolderButTheLastElement) {
    fs::create_directories(dir_ / "root");
    // The last element is treated as a file name, so only first and first/second are made. A
    // single element is therefore also the last, and nothing is created for it.
    FileTool::CreatePath(Path("root"), "first/second/third");
    EXPECT_TRUE(fs::is_directory(dir_ / "root/first"));
    EXPECT_TRUE(fs::is_directory(dir_ / "root/first/second"));
    EXPECT_FALSE(Exists("root/first/second/third"));

    FileTool::CreatePath(Path("root"), "alone");
    EXPECT_FALSE(Exists("root/alone"));
}

TEST_F(FileToolTest, RenameFolderAndFileContentReplace) {
    Put("old/a.txt", "a");
    FileTool::RenameFolder(Path("old"), Path("new"));
    EXPECT_EQ(Read("new/a.txt"), "a");
    // The first rename moved the folder away, so its old path is now a missing source.
    EXPECT_THROW(FileTool::RenameFolder(Path("old"), Path("other")), engine::IOException);

    // Three matches, two of them on one line, with a longer replacement, show that the search goes
    // on after a match and that line breaks survive.
    Put("config.lua", "local host = \"dev\"\nlocal port = 1\nhost2 = \"dev\" .. \"dev\"\n");
    FileTool::FileContentReplace(Path("config.lua"), "\"dev\"", "\"prod\"");
    EXPECT_EQ(Read("config.lua"),
              "local host = \"prod\"\nlocal port = 1\nhost2 = \"prod\" .. \"prod\"\n");

    FileTool::MakeSureFolderExists(Path("made/deep"));
    EXPECT_TRUE(fs::is_directory(dir_ / "made/deep"));
}

}  // namespace
}  // namespace Brivok
