/*
 * Runs GameUtility against a live engine and a temporary directory: path conversion, file helpers,
 * platform queries, child search and pointer hits. The file helpers whose names start with Safe
 * report failure through false or nullopt, so the tests look at the return value, then the disk,
 * then the engine's log. Failures that should be logged go through ExpectOneErrorStartingWith,
 * which clears the log afterwards so that the next failure is counted alone. Cases that should
 * stay silent end with ExpectNoErrors, which covers everything logged since the last clear.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "common/GameUtility.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Brivok {
namespace {

namespace fs = std::filesystem;

// One byte per char, taken over the view's length, so marks and line ends reach the comparison
// unchanged.
std::vector<std::uint8_t> AsBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The base supplies dir(), log() and engine_, which the tests use directly; one test replaces the
// engine to change the platform.
class GameUtilityTest : public testing_support::EngineTest {
protected:
    std::string Path(const std::string& relative) const { return (dir() / relative).string(); }
    // Parent folders come first, as ofstream does not create them, and binary mode keeps "\r\n"
    // and a byte order mark as written.
    void Put(const std::string& relative, const std::string& content = "x") const {
        fs::create_directories((dir() / relative).parent_path());
        std::ofstream(dir() / relative, std::ios::binary) << content;
    }
    // Reads through the engine's file layer, not GameUtility, so the writers are not checked by
    // their own readers.
    std::string Read(const std::string& relative) const {
        return engine::files::ReadFile(dir() / relative);
    }
    bool Exists(const std::string& relative) const { return fs::exists(dir() / relative); }

    // The one error line logged, which must start with `prefix`.
    void ExpectOneErrorStartingWith(const std::string& prefix) {
        const auto errors = log().Messages(engine::LogLevel::Error);
        // Has to be a fatal assertion, because errors[0] below needs an element. It leaves this
        // helper only; the calling test carries on.
        ASSERT_EQ(errors.size(), 1u) << prefix;
        EXPECT_TRUE(errors[0].starts_with(prefix)) << errors[0];
        // Text must follow the prefix, but its wording is left open because it comes from the
        // failure itself.
        EXPECT_GT(errors[0].size(), prefix.size()) << "the reason is missing";
        // Lets several failures be checked in one test, each against an empty log.
        log().Clear();
    }
    void ExpectNoErrors() { EXPECT_TRUE(log().Messages(engine::LogLevel::Error).empty()); }
};

TEST_F(GameUtilityTest, PathsAndExtensions) {
    EXPECT_EQ(GameUtility::FormatToEnginePath("a\\b\\c.txt"), "a/b/c.txt");
    EXPECT_EQ(GameUtility::FormatToSysFilePath("a/b/c.txt"), "a\\b\\c.txt");
    // The extension includes the dot and is lower-cased; a name without a dot has none.
    EXPECT_EQ(GameUtility::GetFileExtension("Assets/UI/Logo.PNG"), ".png");
    EXPECT_EQ(GameUtility::GetFileExtension("Makefile"), "");

    const std::string data = engine::Application::dataPath();
    EXPECT_EQ(GameUtility::FullPathToAssetPath(data + "/Lua/main.lua"), "Assets/Lua/main.lua");
    // Backslashes in the input are accepted and come out as "/".
    EXPECT_EQ(GameUtility::FullPathToAssetPath(GameUtility::FormatToSysFilePath(data) + "\\a.txt"),
              "Assets/a.txt");
    EXPECT_EQ(GameUtility::FullPathToAssetPath(data), "Assets");
    // "<data>2/Lua/main.lua" begins with the same characters as the data path but lies in a
    // sibling folder, so the match has to end at a separator.
    EXPECT_EQ(GameUtility::FullPathToAssetPath(data + "2/Lua/main.lua"), std::nullopt);
    EXPECT_EQ(GameUtility::FullPathToAssetPath("/elsewhere/a.txt"), std::nullopt);
}

TEST_F(GameUtilityTest, ListingsWalkTheTreeFilesFirst) {
    Put("tree/b.lua");
    Put("tree/a.TXT");
    Put("tree/sub/c.lua");
    Put("tree/sub/deeper/d.png");
    const std::string root = Path("tree");

    EXPECT_EQ(GameUtility::GetAllFilesInFolder(root),
              (std::vector<std::string>{root + "/a.TXT", root + "/b.lua", root + "/sub/c.lua",
                                        root + "/sub/deeper/d.png"}));
    // Case is ignored: a.TXT is found through ".txt". The order stays that of the full listing,
    // not that of the extensions.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(root, std::vector<std::string>{".lua", ".txt"}),
              (std::vector<std::string>{root + "/a.TXT", root + "/b.lua", root + "/sub/c.lua"}));
    // The flag turns the filter round and returns the files that have none of the listed
    // extensions.
    EXPECT_EQ(
        GameUtility::GetSpecifyFilesInFolder(root, std::vector<std::string>{".lua", ".txt"}, true),
        (std::vector<std::string>{root + "/sub/deeper/d.png"}));
    // The string overload takes a wildcard pattern instead of a list of extensions.
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder(root, "*.lua"),
              (std::vector<std::string>{root + "/b.lua", root + "/sub/c.lua"}));
    EXPECT_EQ(GameUtility::GetAllDirsInFolder(root),
              (std::vector<std::string>{root + "/sub", root + "/sub/deeper"}));

    // An empty path gives nullopt, which callers can tell apart from an empty list.
    EXPECT_EQ(GameUtility::GetAllFilesInFolder(""), std::nullopt);
    EXPECT_EQ(GameUtility::GetAllDirsInFolder(""), std::nullopt);
    EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", "*.*"), std::nullopt);
}

TEST_F(GameUtilityTest, SafeWritersCreateFoldersAndReplaceReadOnlyFiles) {
    EXPECT_TRUE(GameUtility::SafeWriteAllBytes(Path("w/deep/a.bin"), AsBytes("bytes")));
    EXPECT_EQ(Read("w/deep/a.bin"), "bytes");
    EXPECT_TRUE(GameUtility::SafeWriteAllLines(Path("w/lines.txt"), {"a", "b"}));
    // The last line also ends in "\n".
    EXPECT_EQ(Read("w/lines.txt"), "a\nb\n");
    EXPECT_TRUE(GameUtility::SafeWriteAllText(Path("w/text.txt"), "text"));
    EXPECT_EQ(Read("w/text.txt"), "text");

    // An ordinary user cannot open a read-only file for writing, so the writer has to deal with
    // the permission first.
    fs::permissions(dir() / "w/text.txt", fs::perms::owner_read);
    EXPECT_TRUE(GameUtility::SafeWriteAllText(Path("w/text.txt"), "replaced"));
    EXPECT_EQ(Read("w/text.txt"), "replaced");

    // An empty path is refused with false but not logged, as ExpectNoErrors confirms at the end.
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes("", AsBytes("x")));
    EXPECT_FALSE(GameUtility::SafeWriteAllLines("", {}));
    EXPECT_FALSE(GameUtility::SafeWriteAllText("", "x"));
    ExpectNoErrors();
}

TEST_F(GameUtilityTest, SafeWritersLogTheirOwnFormatWhenTheyFail) {
    Put("blocker", "a file where a folder should be");
    // A regular file stands where a parent folder would be needed, so that folder cannot be
    // created, not even by root.
    const std::string target = Path("blocker/sub/out.txt");

    EXPECT_FALSE(GameUtility::SafeWriteAllBytes(target, AsBytes("x")));
    // The message begins with the name of the helper that failed, so the three writers are checked
    // separately.
    ExpectOneErrorStartingWith("SafeWriteAllBytes failed! path = " + target + " with err = ");
    EXPECT_FALSE(GameUtility::SafeWriteAllLines(target, {"x"}));
    ExpectOneErrorStartingWith("SafeWriteAllLines failed! path = " + target + " with err = ");
    EXPECT_FALSE(GameUtility::SafeWriteAllText(target, "x"));
    ExpectOneErrorStartingWith("SafeWriteAllText failed! path = " + target + " with err = ");
    // A folder in the file's place.
    fs::create_directories(dir() / "folder");
    // The parent folder exists here, so the failure comes from the target itself and not from
    // creating folders.
    EXPECT_FALSE(GameUtility::SafeWriteAllText(Path("folder"), "x"));
    ExpectOneErrorStartingWith("SafeWriteAllText failed! path = " + Path("folder") +
                               " with err = ");
}

TEST_F(GameUtilityTest, SafeReadersAnswerNoneForWhatIsNotThere) {
    Put("r/a.txt", "\xEF\xBB\xBFone\r\ntwo");
    // Bytes come back untouched. The text reader drops the byte order mark but keeps "\r\n", and
    // the line reader removes both.
    EXPECT_EQ(GameUtility::SafeReadAllBytes(Path("r/a.txt")), AsBytes("\xEF\xBB\xBFone\r\ntwo"));
    EXPECT_EQ(GameUtility::SafeReadAllText(Path("r/a.txt")), "one\r\ntwo");
    EXPECT_EQ(GameUtility::SafeReadAllLines(Path("r/a.txt")),
              (std::vector<std::string>{"one", "two"}));

    // An empty path, a missing file, a folder, and a path that runs through a regular file. They
    // all count as "not there": nullopt and, as checked after the loop, no log line.
    for (const std::string& path :
         {std::string(), Path("r/missing.txt"), Path("r"), Path("r/a.txt/below")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(GameUtility::SafeReadAllBytes(path), std::nullopt);
        EXPECT_EQ(GameUtility::SafeReadAllLines(path), std::nullopt);
        EXPECT_EQ(GameUtility::SafeReadAllText(path), std::nullopt);
    }
    ExpectNoErrors();
}

TEST_F(GameUtilityTest, SafeReadersLogTheirOwnFormatWhenAFileCannotBeRead) {
    // Exists as a file, yet reading it fails, even for root.
    const std::string unreadable = "/proc/self/mem";
    // Here the file exists, so the same nullopt comes with an error in the log. That log line is
    // what separates a failed read from a missing file.
    EXPECT_EQ(GameUtility::SafeReadAllBytes(unreadable), std::nullopt);
    ExpectOneErrorStartingWith("SafeReadAllBytes failed! path = " + unreadable + " with err = ");
    EXPECT_EQ(GameUtility::SafeReadAllLines(unreadable), std::nullopt);
    ExpectOneErrorStartingWith("SafeReadAllLines failed! path = " + unreadable + " with err = ");
    EXPECT_EQ(GameUtility::SafeReadAllText(unreadable), std::nullopt);
    ExpectOneErrorStartingWith("SafeReadAllText failed! path = " + unreadable + " with err = ");
}

TEST_F(GameUtilityTest, DirectoriesAreClearedAndDeletedWithReadOnlyContent) {
    Put("d/a.txt");
    Put("d/locked/b.txt");
    fs::permissions(dir() / "d/locked/b.txt", fs::perms::owner_read);
    // The folder is locked after b.txt is in place. Without its write permission an ordinary user
    // cannot remove entries from it, so clearing has to restore the permission first.
    fs::permissions(dir() / "d/locked", fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_TRUE(GameUtility::SafeClearDir(Path("d")));
    EXPECT_TRUE(fs::is_directory(dir() / "d"));
    EXPECT_TRUE(fs::is_empty(dir() / "d"));
    // A missing directory is created, parents included, so success means that an empty folder
    // exists afterwards. FileTool::ClearFolder leaves a missing folder missing.
    EXPECT_TRUE(GameUtility::SafeClearDir(Path("fresh/made")));
    EXPECT_TRUE(fs::is_directory(dir() / "fresh/made"));
    EXPECT_FALSE(GameUtility::SafeClearDir(""));

    Put("e/sub/c.txt");
    EXPECT_TRUE(GameUtility::SafeDeleteDir(Path("e")));
    EXPECT_FALSE(Exists("e"));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(Path("e")));  // already gone

    Put("f/sub/c.txt");
    // Unlike SafeDeleteDir, this one throws when the directory is already gone.
    GameUtility::DeleteDirectory(Path("f"));
    EXPECT_FALSE(Exists("f"));
    EXPECT_THROW(GameUtility::DeleteDirectory(Path("f")), engine::IOException);
    ExpectNoErrors();
}

TEST_F(GameUtilityTest, DirectoryFailuresAreLoggedInTheirOwnFormat) {
    Put("blocker");
    // The path runs through a regular file, so the directory can be neither cleared nor created.
    EXPECT_FALSE(GameUtility::SafeClearDir(Path("blocker/dir")));
    ExpectOneErrorStartingWith("SafeClearDir failed! path = " + Path("blocker/dir") +
                               " with err = ");
    // Nothing in this folder can be removed, by anyone.
    EXPECT_FALSE(GameUtility::SafeDeleteDir("/proc/self/fdinfo"));
    // Deleting and renaming log "with err: ", while clearing, reading, writing and copying log
    // "with err = ". The difference is part of the expected text.
    ExpectOneErrorStartingWith("SafeDeleteDir failed! path = /proc/self/fdinfo with err: ");
}

TEST_F(GameUtilityTest, SafeDeleteFileRemovesReadOnlyFiles) {
    Put("a.txt");
    fs::permissions(dir() / "a.txt", fs::perms::owner_read);
    EXPECT_TRUE(GameUtility::SafeDeleteFile(Path("a.txt")));
    EXPECT_FALSE(Exists("a.txt"));
    // A file that is already gone counts as deleted, so a repeated call still succeeds.
    EXPECT_TRUE(GameUtility::SafeDeleteFile(Path("a.txt")));
    ExpectNoErrors();

    // The file exists, but procfs does not allow its entries to be removed, so this is a real
    // failure and is logged.
    EXPECT_FALSE(GameUtility::SafeDeleteFile("/proc/self/mem"));
    ExpectOneErrorStartingWith("SafeDeleteFile failed! path = /proc/self/mem with err: ");
}

TEST_F(GameUtilityTest, SafeRenameFileReplacesTheDestination) {
    Put("from.txt", "new");
    Put("to.txt", "old");
    fs::permissions(dir() / "to.txt", fs::perms::owner_read);
    // The destination exists and is read-only, yet it is replaced and the source disappears.
    EXPECT_TRUE(GameUtility::SafeRenameFile(Path("from.txt"), Path("to.txt")));
    EXPECT_FALSE(Exists("from.txt"));
    EXPECT_EQ(Read("to.txt"), "new");

    // A missing source changes nothing.
    EXPECT_TRUE(GameUtility::SafeRenameFile(Path("from.txt"), Path("to.txt")));
    // The existing destination must survive a call with a missing source. Removing it before
    // looking for the source would lose "new" here.
    EXPECT_EQ(Read("to.txt"), "new");
    ExpectNoErrors();

    Put("blocker");
    // The destination's parent is a regular file, so the move cannot happen; the source has to
    // keep its content, as checked below.
    EXPECT_FALSE(GameUtility::SafeRenameFile(Path("to.txt"), Path("blocker/to.txt")));
    ExpectOneErrorStartingWith("SafeRenameFile failed! path = " + Path("to.txt") + " with err: ");
    EXPECT_EQ(Read("to.txt"), "new");
}

TEST_F(GameUtilityTest, SafeCopyFileMakesTheFolderAndReplaces) {
    Put("src.txt", "content");
    Put("copy/old.txt", "old");
    fs::permissions(dir() / "copy/old.txt", fs::perms::owner_read);
    // Replaces a read-only file in an existing folder; the next call needs two new folders
    // instead.
    EXPECT_TRUE(GameUtility::SafeCopyFile(Path("src.txt"), Path("copy/old.txt")));
    EXPECT_EQ(Read("copy/old.txt"), "content");
    EXPECT_TRUE(GameUtility::SafeCopyFile(Path("src.txt"), Path("new/deep/copy.txt")));
    EXPECT_EQ(Read("new/deep/copy.txt"), "content");
    EXPECT_EQ(Read("src.txt"), "content");
    // As with renaming, a missing source is reported as success and no destination file appears.
    EXPECT_TRUE(GameUtility::SafeCopyFile(Path("missing.txt"), Path("never.txt")));
    EXPECT_FALSE(Exists("never.txt"));
    ExpectNoErrors();

    Put("blocker");
    EXPECT_FALSE(GameUtility::SafeCopyFile(Path("src.txt"), Path("blocker/copy.txt")));
    // This message names both paths, whereas the one for a failed rename names only the source.
    ExpectOneErrorStartingWith("SafeCopyFile failed! formFile = " + Path("src.txt") +
                               ", toFile = " + Path("blocker/copy.txt") + ", with err = ");
}

TEST_F(GameUtilityTest, CreatingFoldersWhenNeeded) {
    // Treats the last element as a file name and creates only the folders before it. The directory
    // variant below creates the whole path.
    GameUtility::CheckFileAndCreateDirWhenNeeded(Path("c/d/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir() / "c/d"));
    EXPECT_FALSE(Exists("c/d/file.txt"));
    GameUtility::CheckDirAndCreateWhenNeeded(Path("e/f"));
    EXPECT_TRUE(fs::is_directory(dir() / "e/f"));
    // The two calls with an empty path have no assertion of their own; they pass by returning
    // without an exception.
    GameUtility::CheckFileAndCreateDirWhenNeeded("");
    GameUtility::CheckDirAndCreateWhenNeeded("");
}

TEST_F(GameUtilityTest, DeviceAnswersComeFromTheEngine) {
    struct Case {
        engine::RuntimePlatform platform;
        const char* name;
        bool mobile;
    };
    // The last row shows that the name "Windows" is also given for a platform that is neither
    // mobile nor Windows.
    for (const Case& c : {Case{engine::RuntimePlatform::Android, "Android", true},
                          Case{engine::RuntimePlatform::IPhonePlayer, "IOS", true},
                          Case{engine::RuntimePlatform::WindowsPlayer, "Windows", false},
                          Case{engine::RuntimePlatform::LinuxEditor, "Windows", false}}) {
        // The platform is set through the settings given to the constructor, so each row needs a
        // new engine. The old one is destroyed first, so that the two do not exist at the same
        // time.
        engine_.reset();
        auto settings = testing_support::SettingsUnder(dir().path());
        settings.application.platform = c.platform;
        engine_ = std::make_unique<engine::Engine>(settings);
        EXPECT_EQ(GameUtility::GetPlatform(), c.name);
        EXPECT_EQ(GameUtility::IsMobile(), c.mobile) << c.name;
    }

    // These calls run on the engine left by the last loop pass. The answers are plain numbers: 0
    // for no network, 1 for carrier data, 2 for a local network.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(GameUtility::GetInternet(), 0);
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(GameUtility::GetInternet(), 1);
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(GameUtility::GetInternet(), 2);

    GameUtility::NeverSleep();
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);

    // The stamp is a decimal string of Unix seconds. The margin of 5 allows for time passing
    // between the two clock reads, while a stamp in milliseconds would miss by far.
    const auto stamp = std::stoll(GameUtility::GetTimeStamp());
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_LE(std::llabs(stamp - now), 5);
}

TEST_F(GameUtilityTest, FindChildRecursionSearchesDepthFirst) {
    auto* root = engine::GameObject::Create("root");
    auto* a = engine::GameObject::Create("a");
    auto* deep = engine::GameObject::Create("target");
    auto* b = engine::GameObject::Create("target");
    // Builds root with the children a and "target", and puts a second "target" under a. The
    // attachment order matters, because the search takes the children in that order.
    a->transform()->SetParent(root->transform());
    deep->transform()->SetParent(a->transform());
    b->transform()->SetParent(root->transform());
    deep->SetActive(false);

    // The subtree of a is searched before its sibling, so the deeper "target" wins; a
    // level-by-level search would return b. It is found although it is inactive.
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "target"), deep->transform());
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "a"), a->transform());
    // The starting transform is not a candidate itself, and a null start gives null.
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "root"), nullptr);
    EXPECT_EQ(GameUtility::FindChildRecursion(nullptr, "a"), nullptr);
}

TEST_F(GameUtilityTest, PointerQueriesFollowTheFirstFingerOnTheScreen) {
    // Starts out non-null so that the check below proves a failed query overwrites it with null.
    engine::GameObject* pressObject = engine::GameObject::Create("stale");
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(pressObject)) << "no event system";
    EXPECT_EQ(pressObject, nullptr);

    // Large enough for both touch points used below to lie on the screen.
    engine::Screen::SetResolution(1000, 2000);
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // Covers the screen's origin.
    engine::GameObject* panel = testing_support::PlaceUI(canvas, "panel", {100, 100}, {200, 200});
    auto* rect = static_cast<engine::RectTransform*>(panel->transform());
    panel->AddComponent<engine::Image>();

    // An event system alone is not enough: nothing has touched or hovered yet.
    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject()) << "no pointer yet";
    // Finger 0 lands on the panel and finger 1 far away from it, so the answer shows which of the
    // two is used.
    events->PointerDown({150, 150}, 0);
    events->PointerDown({800, 1500}, 1);
    EXPECT_TRUE(GameUtility::IsPointerOverSceneObject()) << "the first finger is over the panel";
    ASSERT_TRUE(GameUtility::GetPointerOverSceneObject(pressObject));
    EXPECT_EQ(pressObject, panel);

    events->PointerUp({150, 150}, 0);
    // Finger 1 is still down at (800, 1500), off the panel, so both queries now fail and the
    // object found before is reset to null.
    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject()) << "the second finger is first now";
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(pressObject));
    EXPECT_EQ(pressObject, nullptr);

    // With no finger down a hovering mouse counts, and the ray goes through the origin.
    events->PointerUp({800, 1500}, 1);
    // Pointer id -1 stands for the mouse, as opposed to the finger ids 0 and 1.
    events->PointerMove({50, 50}, -1);
    EXPECT_TRUE(GameUtility::IsPointerOverSceneObject());
    ASSERT_TRUE(GameUtility::GetPointerOverSceneObject(pressObject));
    EXPECT_EQ(pressObject, panel);
    // With a 200 by 200 panel centred on its position, both axes run from 0 to 200 at first and
    // from 50 to 250 after this move. The mouse at (160, 160) is inside, the origin is not, so the
    // null result shows that the ray does not follow the mouse.
    rect->SetAnchoredPosition({150, 150});  // the origin is outside it now; the mouse is not
    events->PointerMove({160, 160}, -1);
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(pressObject));
    EXPECT_EQ(pressObject, nullptr);
}

}  // namespace
}  // namespace Brivok
