// The kept previous content, step by step on real files: what a second update before the first
// one started keeps, what a rollback then puts back, the folder no download may touch, and a
// journal that cannot be read.

#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "update/ContentRollback.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::ContentRollback;
using Brivok::GloablVersionTool;
using Brivok::VersionFileInfo;

// Every test starts from content 1.0 on disk: a manifest, the files a and b that it lists, and one
// file that it does not list.
class ContentRollbackTest : public testing_support::EngineTest {
protected:
    ContentRollbackTest() {
        // After the version line, each row holds the same four values that Update passes to
        // VersionFileInfo: path, digest text, size and version.
        Write("versions.csv", "1.0\na,ma,1,1.0\nb,mb,1,1.0\n");
        Write("a", "a of 1.0");
        Write("b", "b of 1.0");
        Write("untouched", "untouched");
        Brivok::UpdateManager::Instance().localVersionInfo =
            GloablVersionTool::ReadLocalVersion(Persistent().string());
    }
    // The manifest in memory is static, so it is cleared before the next test.
    ~ContentRollbackTest() override { GloablVersionTool::localVersionInfo = nullptr; }

    fs::path Persistent() const { return engine::Application::persistentDataPath(); }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((Persistent() / path).parent_path());
        engine::files::WriteFileAtomic(Persistent() / path, text);
    }
    // An absent file reads as "<missing>", so a deleted file can be checked like any other text.
    std::string Read(const std::string& path) const {
        return engine::files::TryReadFile(Persistent() / path).value_or("<missing>");
    }
    // A batch to `version` that stores `files` as the batch does (renamed into place) and
    // writes the manifest.
    void Update(const std::string& version, const std::map<std::string, std::string>& files) {
        // The queue lists every file of the batch, because PlanKeep works out from it what has to
        // be kept.
        Brivok::VersionQueue queue;
        for (const auto& [path, text] : files)
            queue.push_back(std::make_shared<VersionFileInfo>(path, "m", 1, version));
        // Keep must run before the writes below, while the old files are still in place to be
        // saved. The manifest follows the files, and Updated comes last, once everything is on
        // disk.
        ContentRollback::Keep(ContentRollback::PlanKeep(queue, version, version));
        for (const auto& [path, text] : files)
            Write(path, text);
        Write("versions.csv", version + "\n");
        ContentRollback::Updated();
    }
};

TEST_F(ContentRollbackTest, ASecondUpdateBeforeTheFirstStartedStillRollsBackToTheLastThatDid) {
    Update("1.1", {{"a", "a of 1.1"}, {"added", "added by 1.1"}});
    EXPECT_EQ(ContentRollback::ReadJournal().state, ContentRollback::State::Pending);
    // One failed start of 1.1 is not enough to roll back. It also leaves a count that the next
    // update has to reset.
    EXPECT_FALSE(ContentRollback::StartFailed("first"));
    // A fix comes before 1.1 ever started: it touches a again, b, and the file 1.1 added.
    Update("1.2", {{"a", "a of 1.2"}, {"b", "b of 1.2"}, {"added", "added by 1.2"}});
    const ContentRollback::Journal journal = ContentRollback::ReadJournal();
    EXPECT_EQ(journal.failures, 0) << "a new version counts afresh";
    EXPECT_EQ(journal.previous, "1.0");
    // The second update replaced the 1.1 text of a, but the kept copy must stay that of 1.0, the
    // last content known to start.
    EXPECT_EQ(engine::files::ReadFile(ContentRollback::Folder() / "files/a"), "a of 1.0");
    // Two starts of 1.2 fail in a row. The first StartFailed returns false and the second returns
    // true, having rolled the content back.
    ContentRollback::StartAttempted();
    EXPECT_FALSE(ContentRollback::StartFailed("broken"));
    ContentRollback::StartAttempted();
    EXPECT_TRUE(ContentRollback::StartFailed("broken"));

    // The three files take different paths: a was kept by the first update, b only by the second,
    // and added did not exist in 1.0, so going back means deleting it.
    EXPECT_EQ(Read("a"), "a of 1.0");
    EXPECT_EQ(Read("b"), "b of 1.0");
    EXPECT_EQ(Read("untouched"), "untouched");
    EXPECT_EQ(Read("added"), "<missing>");
    EXPECT_EQ(Read("versions.csv"), "1.0\na,ma,1,1.0\nb,mb,1,1.0\n");
    EXPECT_FALSE(fs::exists(ContentRollback::Folder() / "files"));
    EXPECT_TRUE(ContentRollback::IsHeld("1.2"));
    EXPECT_FALSE(ContentRollback::IsHeld("1.1")) << "only the version that failed twice";
    EXPECT_TRUE(
        log().ContainsPart("Rolled back to content 1.0: content 1.2 failed to start 2 "
                           "times in a row (last: broken); 1.2 is passed over until "));
    EXPECT_EQ(Brivok::UpdateManager::Instance().localVersionInfo, nullptr)
        << "the manifest in memory was 1.2's";
}

TEST_F(ContentRollbackTest, NoDownloadMayWriteIntoTheKeptFolder) {
    // The check has to work on the resolved path: "x/../.rollback/files/a" does not begin with the
    // reserved name but ends up inside that folder.
    for (const char* reserved :
         {".rollback", ".rollback/journal.json", "./.rollback/files/a", "x/../.rollback/files/a"})
        EXPECT_FALSE(GloablVersionTool::ResolveContentPath(reserved)) << reserved;
    // Only a first component that is exactly ".rollback" is reserved. A longer name, the same name
    // deeper down, or one without the dot is ordinary content.
    for (const char* allowed : {".rollbacks/a", "a/.rollback", "rollback/a"})
        EXPECT_TRUE(GloablVersionTool::ResolveContentPath(allowed)) << allowed;
}

TEST_F(ContentRollbackTest, AnUnreadableJournalDropsWhatWasKept) {
    Update("1.1", {{"a", "a of 1.1"}});
    // The journal breaks off before its closing brace, so it cannot be parsed.
    engine::files::WriteFileAtomic(ContentRollback::Folder() / "journal.json", "{\"state\": 7");
    // Recover returns false and restores nothing. It removes the kept files, and the journal then
    // reads as Idle.
    EXPECT_FALSE(ContentRollback::Recover());
    EXPECT_TRUE(log().ContainsPart("journal.json is unreadable"));
    EXPECT_FALSE(fs::exists(ContentRollback::Folder() / "files"));
    EXPECT_EQ(ContentRollback::ReadJournal().state, ContentRollback::State::Idle);
    EXPECT_EQ(Read("a"), "a of 1.1") << "the device keeps what its manifest says";
}

}  // namespace
