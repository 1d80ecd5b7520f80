/*
 * Runs update checks and downloads against a local test server that can fail, stall, cut off or
 * falsify chosen responses, then compares the files on the device, the manifest on disk and the
 * requests the server received. Order matters: a check brings in the remote manifest that batches,
 * game downloads and single files work from, and a game needs a check of its own before its
 * download can start. Faults are set before the download that is to meet them, with a count where
 * a later attempt should succeed. Downloads advance while a test steps frames, so tests wait on a
 * flag or a request count, and the number of requests is what proves retries, resumed parts and
 * files taken without fetching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TestData.h"
#include "UpdateFixture.h"
#include "common/FileTool.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "update/DownLoadGame.h"
#include "update/DownLoadTask.h"
#include "update/GloablVersionTool.h"
#include "update/InitDownLoadGame.h"
#include "update/VersionInfo.h"

namespace update_flow {
namespace {

namespace fs = std::filesystem;
using Brivok::EUpdateError;

// Files left in the folder whose names mark them as unfinished writes.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Matches the mark anywhere in the file name, so a part kept on purpose, which ends in
        // ".part", does not count as a leftover.
        if (entry.path().filename().string().find(".tmp.") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// Parses the file again on each call, so the tests see what was really recorded on disk and not
// what the manager holds in memory.
std::shared_ptr<Brivok::VersionInfo> LocalManifest(const fs::path& persistent) {
    return Brivok::VersionInfo::Parse(engine::files::ReadFile(persistent / "versions.csv"), true);
}

// The device starts on 1.0.0 while the server offers 1.0.1. Between them the rows cover the cases
// a batch has to tell apart: changed, new, unchanged, and belonging to a game.
class UpdateDownloadTest : public UpdateFlowTest {
protected:
    void SetUp() override {
        Build("1.0.0",
              {{"a.bin", "alpha"},
               {"b.bin", "beta"},
               {"luabytes/lobby.bytes", "lobby"},
               {"game_slots/reel.bin", "reel"}},
              true);
        // The device gets its files before 1.0.1 is built, so it starts with 1.0.0 only.
        InstallShipped();
        // lobby.bytes keeps its content and must not be fetched. The files of game_slots lie both
        // in a folder at the root and in one under luabytes, and a batch has to leave out both.
        Build("1.0.1", {{"a.bin", "alpha two"},
                        {"b.bin", "beta two"},
                        {"c/new.bin", "brand new"},
                        {"luabytes/lobby.bytes", "lobby"},
                        {"game_slots/reel.bin", "reel two"},
                        {"luabytes/game_slots/main.bytes", "slots main"},
                        {"d.bin", "delta"},
                        {"e.bin", "epsilon"}});
    }
    std::string File(const std::string& path) { return ServerFileUrlPath("1.0.1", path); }
    // Where a download of `path` keeps what arrived of `whole`.
    fs::path Part(const std::string& path, const std::string& whole) {
        // The name carries the digest of the whole file, so what arrived of one content is never
        // continued as another: a part of "alpha" and a part of "alpha two" are different files
        // beside a.bin.
        return Persistent() / (path + "." + Brivok::FileTool::GetMD5Hash(whole) + ".part");
    }
    // The Range header of each request for the file, in order ("" for a whole one).
    std::vector<std::string> Ranges(const std::string& path) {
        // One entry for each request, so comparing the whole vector checks the number of attempts
        // as well as where each one began.
        std::vector<std::string> found;
        for (const auto& request : server_->RequestsFor(File(path)))
            found.push_back(request.Header("Range"));
        return found;
    }
    // Initialized while the fixture is constructed, after its base class but before SetUp runs, so
    // File must not depend on anything SetUp builds.
    const std::string a = File("a.bin");
};

// The plain path from check to batch to recorded manifest, with the game's files changed on the
// server as well to show that a batch passes them over.
TEST_F(UpdateDownloadTest, AnUpdateFetchesTheChangedFilesButNotTheGames) {
    const auto check = RunCheck();
    ASSERT_TRUE(check->needUpdate);
    EXPECT_EQ(check->version, "1.0.1");
    const auto batch = RunBatch();
    ASSERT_TRUE(batch->success);
    EXPECT_EQ(batch->ends, 1);
    // The size the check announced is exactly what the batch counts up to, so the game files left
    // out of the batch are left out of that size too.
    EXPECT_EQ(batch->lastCur, check->size);
    EXPECT_EQ(batch->lastTotal, check->size);
    EXPECT_EQ(PersistentFile("a.bin"), "alpha two");
    EXPECT_EQ(PersistentFile("c/new.bin"), "brand new");
    // The remote row differs from the local one, yet the old content stays because the file
    // belongs to a game.
    EXPECT_EQ(PersistentFile("game_slots/reel.bin"), "reel");
    EXPECT_FALSE(fs::exists(Persistent() / "luabytes/game_slots"));
    const auto local = LocalManifest(Persistent());
    EXPECT_EQ(local->version, "1.0.1");
    EXPECT_EQ(local->GetVersionFileInfo("a.bin")->md5, Brivok::FileTool::GetMD5Hash("alpha two"));
    EXPECT_EQ(local->GetVersionFileInfo("a.bin")->version, "1.0.0");  // keeps its label
    // New rows follow the rows the device already had, in the order their files arrived.
    const auto shipped =
        Brivok::VersionInfo::Parse(engine::files::ReadFile(Shipped() / "versions.csv"), true);
    const std::size_t shippedRows = shipped->infoList.size();
    // The three new rows are c/new.bin, d.bin and e.bin. The game's main.bytes is new on the
    // server too, but it was not fetched and so gets no row.
    ASSERT_EQ(local->infoList.size(), shippedRows + 3);
    for (std::size_t i = 0; i < shippedRows; ++i)
        EXPECT_EQ(local->infoList[i]->path, shipped->infoList[i]->path) << "row " << i;
    // The order among the new rows depends on which transfer ends first, so the test looks for one
    // of them anywhere after the shipped rows instead of fixing its index.
    std::vector<std::string> added;
    for (std::size_t i = shippedRows; i < local->infoList.size(); ++i)
        added.push_back(local->infoList[i]->path.str());
    EXPECT_NE(std::find(added.begin(), added.end(), "c/new.bin"), added.end())
        << ::testing::PrintToString(added);
    // The game's reel still differs from the server, but outdated game files alone do not make an
    // update.
    EXPECT_EQ(RunCheck()->needUpdate, false);
}

// The last number of failures a batch survives: one first attempt and 30 retries make 31 requests,
// and the 31st succeeds.
TEST_F(UpdateDownloadTest, AFileThatFails30TimesStillArrives) {
    server_->Respond(a, 500, "", 30);
    RunCheck();
    const auto batch = RunBatch();
    EXPECT_TRUE(batch->success);
    EXPECT_EQ(server_->CountOf(a), 31u);
    EXPECT_EQ(PersistentFile("a.bin"), "alpha two");
}

// One failure more than the retries cover. The batch still stores the other files and then ends
// with an error, and the file that failed is picked up by the next check.
TEST_F(UpdateDownloadTest, AFileThatFails31TimesIsQueuedAloneByTheNextCheck) {
    server_->Respond(a, 500, "", 31);
    RunCheck();
    auto batch = RunBatch();
    EXPECT_FALSE(batch->success);
    EXPECT_EQ(batch->error, EUpdateError::NetError);
    EXPECT_EQ(server_->CountOf(a), 31u);
    EXPECT_TRUE(log().Contains("a.bin下载失败"));
    EXPECT_EQ(PersistentFile("b.bin"), "beta two");
    EXPECT_EQ(PersistentFile("a.bin"), "alpha");
    // The manifest already carries the new version although a.bin is still old, so the next check
    // has to find the missing file by its row and cannot rely on the version alone.
    EXPECT_EQ(LocalManifest(Persistent())->version, "1.0.1");

    const auto check = RunCheck();
    ASSERT_TRUE(check->needUpdate);
    // Cleared after the check, so that the requests the check itself made do not appear in the
    // list compared below.
    server_->ClearRequests();
    batch = RunBatch();
    EXPECT_TRUE(batch->success);
    std::vector<std::string> fetched;
    for (const auto& request : server_->Requests())
        fetched.push_back(request.path);
    // The exact list shows that files stored by the failed batch are not fetched a second time.
    EXPECT_EQ(fetched, (std::vector<std::string>{a}));
    EXPECT_EQ(PersistentFile("a.bin"), "alpha two");
}

// Six files each meet a different fault once. The last argument of each call is the number of
// faulty responses, so the second request for a file gets the real content.
TEST_F(UpdateDownloadTest, EachKindOfFaultIsAFailedAttemptAndTheRetryGetsTheRightBytes) {
    server_->Respond(File("a.bin"), 404, "", 1);
    server_->Respond(File("b.bin"), 500, "", 1);
    // The server accepts the request and sends no answer, so this attempt ends only when the
    // transfer is given up as stalled.
    server_->Stall(File("c/new.bin"), 1);
    // Cut off after 5 bytes: the retry asks for the rest.
    server_->Truncate(File("config.bytes"),
                      engine::files::ReadFile(ServerRoot() / "version/Android/1.0.1/config.bytes"),
                      5, 1);
    server_->ResetAfterHeaders(File("d.bin"), 1);
    // The transfer itself succeeds here; only comparing the digest can turn it into a failed
    // attempt.
    server_->ServeWrongBytes(File("e.bin"), 1);
    RunCheck();
    const auto batch = RunBatch();
    EXPECT_TRUE(batch->success);
    for (const char* path : {"a.bin", "b.bin", "c/new.bin", "config.bytes", "d.bin", "e.bin"}) {
        // One faulty response and one good one. A third request would mean that a retry was
        // wasted, a single one that the fault went unnoticed.
        EXPECT_EQ(server_->CountOf(File(path)), 2u) << path;
        // Compares digests with the files built for the server, since the test has no literal for
        // the content of config.bytes.
        EXPECT_EQ(
            Brivok::FileTool::GetFileMd5((Persistent() / path).string()),
            Brivok::FileTool::GetFileMd5((ServerRoot() / "version/Android/1.0.1" / path).string()))
            << path;
    }
}

// Prepares what an interrupted run can leave behind, one state for each file, and reads from the
// Range headers how the batch dealt with it.
TEST_F(UpdateDownloadTest, ABatchTakesFilesAlreadyInPlaceAndContinuesPartsLeftBehind) {
    RunCheck();
    // The content is new but the manifest row still holds the old digest, as when a run ends
    // between storing a file and recording it.
    engine::files::WriteFileAtomic(Persistent() / "a.bin", "alpha two");  // whole already
    engine::files::WriteFileAtomic(Part("b.bin", "beta two"), "beta");    // its first half
    fs::create_directories(Persistent() / "c");
    // Five bytes of the right length but the wrong content. That shows only once the rest is
    // appended and the digest fails, after which the file is fetched from its start: first
    // "bytes=5-", then no range.
    engine::files::WriteFileAtomic(Part("c/new.bin", "brand new"), "BRAND");  // not its bytes
    // All five bytes are there, yet the request asks for "bytes=4-": a range from 5 would begin
    // past the end of the file and could not be satisfied, so the last byte is fetched again.
    engine::files::WriteFileAtomic(Part("d.bin", "delta"), "delta");  // whole, not yet renamed
    server_->Truncate(File("e.bin"), "epsilon", 3, 1);  // cut off: the retry continues it

    EXPECT_TRUE(RunBatch()->success);
    EXPECT_EQ(server_->CountOf(a), 0u);
    EXPECT_EQ(Ranges("b.bin"), (std::vector<std::string>{"bytes=4-"}));
    EXPECT_EQ(Ranges("c/new.bin"), (std::vector<std::string>{"bytes=5-", ""}));
    EXPECT_EQ(Ranges("d.bin"), (std::vector<std::string>{"bytes=4-"}));
    EXPECT_EQ(Ranges("e.bin"), (std::vector<std::string>{"", "bytes=3-"}));
    for (const auto& [path, body] : std::map<std::string, std::string>{{"a.bin", "alpha two"},
                                                                       {"b.bin", "beta two"},
                                                                       {"c/new.bin", "brand new"},
                                                                       {"d.bin", "delta"},
                                                                       {"e.bin", "epsilon"}}) {
        EXPECT_EQ(PersistentFile(path), body) << path;
        EXPECT_FALSE(fs::exists(Part(path, body))) << path;
        // The row is updated for a.bin too, though nothing was requested for it; otherwise the
        // next check would queue it again.
        EXPECT_EQ(LocalManifest(Persistent())->GetVersionFileInfo(path)->md5,
                  Brivok::FileTool::GetMD5Hash(body));
    }
}

// A part is worth keeping only while a remote row still wants the digest in its name. Others would
// take up space for good, since no later download looks for that name.
TEST_F(UpdateDownloadTest, PartsNoDownloadCanContinueAreRemovedWhenABatchStarts) {
    RunCheck();
    fs::create_directories(Persistent() / "gone");
    fs::create_directories(Persistent() / "game_slots");
    // Each of these has the name of a real part, but no remote row pairs that path with that
    // digest. The row of lobby.bytes is unchanged and still does not save a part made for other
    // content.
    const std::vector<fs::path> stale = {
        Part("a.bin", "alpha"),       // of a digest the file no longer has
        Part("gone/old.bin", "old"),  // of a file no row lists
        Part("luabytes/lobby.bytes", "lobby before"),
    };
    // The last name has the right shape and length, 6 + 26 = 32 characters where the digest
    // belongs, but they are not hex digits. Clearing by the ending alone would delete files that
    // are not parts.
    const std::vector<fs::path> kept = {
        Part("game_slots/reel.bin", "reel two"),  // a game's file, not in this batch
        Persistent() / "notes.part",              // not a part of a download
        Persistent() / ("b.bin.nothex" + std::string(32 - 6, 'x') + ".part"),
    };
    for (const auto& file : stale)
        engine::files::WriteFileAtomic(file, "x");
    // The content matters for the reel: these four bytes are the true beginning of "reel two", so
    // the game's download further down can continue them.
    for (const auto& file : kept)
        engine::files::WriteFileAtomic(file, "reel");
    EXPECT_TRUE(RunBatch()->success);
    for (const auto& file : stale)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;

    // The game's download later continues the part that was kept.
    bool done = false, ok = false;
    // The check queues the game's files and has to come before the start; without it there is
    // nothing to download under that name.
    Manager().StartCheckOneGameUpdate("game_slots", nullptr);
    Manager().StartDownLoadGame("game_slots", nullptr, [&](const std::string&, bool success) {
        done = true;
        ok = success;
    });
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    // A single request from byte 4 proves that the batch left the part in place and that the
    // game's download used it.
    EXPECT_EQ(Ranges("game_slots/reel.bin"), (std::vector<std::string>{"bytes=4-"}));
    EXPECT_EQ(PersistentFile("game_slots/reel.bin"), "reel two");
}

// Stalled responses hold their transfers open, which freezes the batch at its cap for long enough
// to count the requests.
TEST_F(UpdateDownloadTest, ANewFileWaitsWhileTheCapOfTransfersInFlightIsReached) {
    RunCheck();
    server_->ClearRequests();
    for (const char* path : {"a.bin", "b.bin", "c/new.bin", "config.bytes", "d.bin", "e.bin"})
        server_->Stall(File(path), 1);
    // Set before the batch starts, so that it holds for the first files as well.
    Manager().GetInitDownLoadGame().maxTransfers = 2;
    bool ended = false, ok = false;
    Manager().StartUpdate(
        nullptr, [&] { ended = ok = true; }, [&](EUpdateError) { ended = true; });
    ASSERT_TRUE(StepUntil([&] { return server_->RequestCount() >= 2; }));
    int frames = 0;
    // Steps 31 frames for their own sake; the result does not matter. A batch that ignored the cap
    // would send more requests in this time.
    StepUntil([&] { return ++frames > 30; });
    EXPECT_EQ(server_->RequestCount(), 2u);  // the other files wait, frame after frame
    // Each stalled attempt fails when released; the retries and the waiting files follow.
    ASSERT_TRUE(StepUntil([&] {
        // Released again on each frame, because a waiting file stalls only once its own transfer
        // has begun, after earlier releases.
        server_->ReleaseStalls();
        return ended;
    }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(PersistentFile("e.bin"), "epsilon");
}

// A server that never stops sending must not fill the device: the size in the manifest row bounds
// what is accepted, in a batch, in a game's download and for a single file.
TEST_F(UpdateDownloadTest, AnEndlessBodyStopsAtTheRowsSizeInEveryKindOfDownload) {
    RunCheck();
    // The counter belongs to the whole process and includes what the check received, so only the
    // difference from here on is compared.
    const std::uint64_t before = engine::WebRequest::totalBytesReceived();
    // The batch retries the file at once; a game package and a single file too.
    server_->Endless(a, "", 2);
    EXPECT_TRUE(RunBatch()->success);
    // Two endless bodies cut short, then the good one.
    EXPECT_EQ(server_->CountOf(a), 3u);
    EXPECT_EQ(PersistentFile("a.bin"), "alpha two");

    const std::string reel = File("game_slots/reel.bin");
    server_->Endless(reel, "", 1);
    bool gameDone = false, gameOk = false;
    Manager().StartCheckOneGameUpdate("game_slots", nullptr);
    Manager().StartDownLoadGame("game_slots", nullptr, [&](const std::string&, bool ok) {
        gameDone = true;
        gameOk = ok;
    });
    ASSERT_TRUE(StepUntil([&] { return gameDone; }));
    EXPECT_TRUE(gameOk);
    EXPECT_EQ(server_->CountOf(reel), 2u);

    // No count is given, so each request for this file gets the endless body.
    server_->Endless(File("b.bin"));
    fs::remove(Persistent() /
               "b.bin");  // the batch stored it: a single file in place is not fetched
    std::vector<int> errors;
    Brivok::DownLoadTaskManager::Instance().AddTask(
        server_->Url("/version/Android/1.0.1"), "b.bin", nullptr,
        [&](int error) { errors.push_back(error); }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
    // Exactly one error: a single file is not retried, the failure goes straight to the caller.
    EXPECT_EQ(errors, (std::vector<int>{static_cast<int>(EUpdateError::NetError)}));

    // Each stop came a few buffers past the row's size, not after megabytes.
    EXPECT_LT(engine::WebRequest::totalBytesReceived() - before, 4u << 20);
    EXPECT_EQ(Temporaries(Persistent()), std::vector<std::string>{});
}

TEST_F(UpdateDownloadTest, ADigestInCapitalsMatchesTheFile) {
    std::string manifest =
        engine::files::ReadFile(ServerRoot() / "version/Android/1.0.1/versions.csv");
    // The newline in front ties the match to the start of a row, so a longer path ending in
    // "a.bin" cannot be taken for it.
    const auto row = manifest.find("\na.bin,");
    ASSERT_NE(row, std::string::npos);
    // "\na.bin," is seven characters long, so row + 7 is the first character of the digest, and
    // the loop ends at the comma behind it. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (std::size_t i = row + 7; manifest[i] != ','; ++i)
        manifest[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(manifest[i])));
    server_->Serve(File("versions.csv"), manifest);
    RunCheck();
    EXPECT_TRUE(RunBatch()->success);
    // One request means the digest matched at once; a comparison that minds capitals would reject
    // the right bytes and retry.
    EXPECT_EQ(server_->CountOf(a), 1u);
    EXPECT_EQ(PersistentFile("a.bin"), "alpha two");
}

// No count is given, so the retries get wrong bytes as well and the batch runs out of attempts.
TEST_F(UpdateDownloadTest, WrongBytesAreNeverStoredOrRecorded) {
    server_->ServeWrongBytes(a);
    RunCheck();
    const auto batch = RunBatch();
    EXPECT_EQ(batch->error, EUpdateError::NetError);
    EXPECT_EQ(PersistentFile("a.bin"), "alpha");
    EXPECT_TRUE(log().Contains("...a.bin的md5对不上啊"));
    // The row keeps the digest of the content still on disk. With the new digest here, the next
    // check would take the old file for current.
    EXPECT_EQ(LocalManifest(Persistent())->GetVersionFileInfo("a.bin")->md5,
              Brivok::FileTool::GetMD5Hash("alpha"));
}

TEST_F(UpdateDownloadTest, RowsWithoutAVersionComeFromTheLatestVersionFolder) {
    const std::string md5 = Brivok::FileTool::GetMD5Hash("alpha two");
    // The row ends after the size, 9 bytes for "alpha two", and names no version. The request must
    // then go to the folder of 1.0.1, which is where the count below looks.
    server_->Serve(File("versions.csv"), "1.0.1\na.bin," + md5 + ",9\n");
    RunCheck();
    const auto batch = RunBatch();
    EXPECT_TRUE(batch->success);
    EXPECT_EQ(server_->CountOf(a), 1u);
}

TEST_F(UpdateDownloadTest, APathLeadingOutOfTheDataFolderIsAFailedFile) {
    const std::string md5 = Brivok::FileTool::GetMD5Hash("evil");
    // Digest and size are right for "evil", and the server is told to deliver it, so the path is
    // the one reason for this row to fail.
    server_->Serve(File("versions.csv"), "1.0.1\n../evil.bin," + md5 + ",4,1.0.1\nb.bin," +
                                             Brivok::FileTool::GetMD5Hash("beta two") +
                                             ",8,1.0.1\n");
    server_->Serve(File("../evil.bin"), "evil");
    RunCheck();
    const auto batch = RunBatch();
    EXPECT_EQ(batch->error, EUpdateError::NetError);
    EXPECT_FALSE(fs::exists(dir() / "evil.bin"));
    EXPECT_TRUE(log().ContainsPart("../evil.bin"));
    // The bad row fails alone; the row after it is still downloaded.
    EXPECT_EQ(PersistentFile("b.bin"), "beta two");
}

TEST_F(UpdateDownloadTest, ABatchLargerThanTheFreeSpaceWritesNothing) {
    const auto space = fs::space(Persistent());
    std::string manifest = "1.0.1\n";
    // Rows of 4294967295 bytes until they exceed the free space. With 10,000,000,000 bytes free
    // the division gives 2, i runs from 0 to 3, and four rows ask for 17,179,869,180 bytes.
    for (std::uintmax_t i = 0; i <= space.available / 4294967295u + 1; ++i)
        manifest += "big" + std::to_string(i) + ",00,4294967295,1.0.1\n";
    server_->Serve(File("versions.csv"), manifest);
    const std::string before = engine::files::ReadFile(Persistent() / "versions.csv");
    RunCheck();
    server_->ClearRequests();
    const auto batch = RunBatch();
    EXPECT_EQ(batch->error, EUpdateError::NetError);
    // The space is judged for the whole batch before the first request, so a batch that cannot fit
    // costs no traffic and leaves the manifest as it was.
    EXPECT_EQ(server_->RequestCount(), 0u);
    EXPECT_EQ(engine::files::ReadFile(Persistent() / "versions.csv"), before);
    EXPECT_TRUE(log().ContainsPart("not enough free space"));
    EXPECT_GT(Manager().GetInitDownLoadGame().storageShortfall, 0u);
}

// The counterpart of the test before: the rows again add up to more than is free, but each
// replaces a file of the same size, so the room needed at one time is that of a single file.
TEST_F(UpdateDownloadTest, FilesThatReplaceOthersOfTheirSizeNeedNoMoreRoomThanTheLargest) {
    // Sparse files: as large as the free space in name, taking none of it.
    const auto free = fs::space(Persistent()).available;
    // At most half of what is free, so that one file fits with room to spare.
    const std::uintmax_t each = std::min<std::uintmax_t>(free / 2, 4294967295u);  // a row's most
    // With 6,000,000,000 bytes free, each file has 3,000,000,000 and count is 2 + 2 = 4, which
    // makes 12,000,000,000 in all.
    const std::uintmax_t count = free / each + 2;  // together more than is free
    std::string manifest = "1.0.1\n";
    for (std::uintmax_t i = 0; i < count; ++i) {
        const std::string name = "huge" + std::to_string(i) + ".bin";
        std::ofstream(Persistent() / name, std::ios::binary).close();
        // Extending a file this way gives it its length without writing data, where the file
        // system supports sparse files.
        fs::resize_file(Persistent() / name, each);
        manifest += name + ",00," + std::to_string(each) + ",1.0.1\n";
        server_->Respond(File(name), 404);
    }
    server_->Serve(File("versions.csv"), manifest);
    RunCheck();
    // The requests going out are the proof; the server has none of the files.
    Manager().StartUpdate(nullptr, nullptr, nullptr);
    // One request is enough, since a batch refused for lack of space sends none. The test does not
    // wait for the batch to end.
    EXPECT_TRUE(StepUntil([&] { return server_->CountOf(File("huge0.bin")) > 0; }));
    EXPECT_FALSE(log().ContainsPart("not enough free space"));
    EXPECT_EQ(Manager().GetInitDownLoadGame().storageShortfall, 0u);
}

// With the "local" parameter the shipped folder takes the place of the server, both for the
// version the check finds and for the files the batch copies.
TEST_F(UpdateDownloadTest, TheLocalPathReadsEveryFileFromTheShippedFolder) {
    // The persistent folder holds an older version; the shipped one is newer.
    Build("0.9.0", {{"a.bin", "old"}}, false);
    fs::remove_all(Persistent());
    fs::create_directories(Persistent());
    fs::copy(work_ / "out-0.9.0", Persistent(), fs::copy_options::recursive);
    Manager().SetGameParam("local");
    const auto check = RunCheck();
    ASSERT_TRUE(check->needUpdate);
    // The shipped version, not the 1.0.1 that the server offers.
    EXPECT_EQ(check->version, "1.0.0");
    server_->ClearRequests();
    const auto batch = RunBatch();
    EXPECT_TRUE(batch->success);
    EXPECT_EQ(server_->RequestCount(), 0u);
    EXPECT_EQ(PersistentFile("a.bin"), "alpha");
    // Version 0.9.0 had no such file, so it can only have come from the shipped folder.
    EXPECT_EQ(PersistentFile("game_slots/reel.bin"), "reel");  // every row, games too
}

// ---- per-game downloads ---------------------------------------------------------------------

struct GameReports {
    // One entry for each size report, in order, including those made by the check that closes a
    // download.
    std::vector<std::uint64_t> sizes;
    std::vector<bool> results;
};

TEST_F(UpdateDownloadTest, GameChecksAddUpAndTheClosingCheckReportsZero) {
    RunCheck();
    // Shared with the callbacks by value, so the record lives as long as a callback that may still
    // write to it.
    auto reports = std::make_shared<GameReports>();
    auto onSize = [reports](const std::string&, std::uint64_t size) {
        reports->sizes.push_back(size);
    };
    Manager().StartCheckOneGameUpdate("game_slots", onSize);
    Manager().StartCheckOneGameUpdate("game_slots", onSize);
    // 8 bytes of "reel two" and 10 of "slots main" make 18. A second check without a download in
    // between adds the same files again, so it reports 36.
    const std::uint64_t one = std::string("reel two").size() + std::string("slots main").size();
    ASSERT_EQ(reports->sizes, (std::vector<std::uint64_t>{one, 2 * one}));

    Manager().StartDownLoadGame("game_slots", nullptr, [reports](const std::string& name, bool ok) {
        EXPECT_EQ(name, "game_slots");
        reports->results.push_back(ok);
    });
    ASSERT_TRUE(StepUntil([&] { return !reports->results.empty(); }));
    EXPECT_EQ(reports->results, (std::vector<bool>{true}));
    // The download was given no size callback; this report comes through the one passed to the
    // checks, called once more when the game is complete.
    EXPECT_EQ(reports->sizes.back(), 0u);
    EXPECT_EQ(PersistentFile("luabytes/game_slots/main.bytes"), "slots main");
    EXPECT_EQ(LocalManifest(Persistent())->version, "1.0.0");  // a game leaves the version alone
    EXPECT_TRUE(log().Contains("game_slots下载全部成功"));

    Manager().StartCheckOneGameUpdate("Game_Slots", onSize);
    EXPECT_EQ(reports->sizes.back(), 0u);
    Manager().StartDownLoadGame("unknown", nullptr, [reports](const std::string&, bool ok) {
        reports->results.push_back(ok);
    });
    // A name that was never checked gets no answer at all, not even a failure, so the number of
    // results stays at one after a few frames.
    Step(3);
    EXPECT_EQ(reports->results.size(), 1u);
}

// A game's file has 11 tries in one attempt, the first and ten retries. After 11 failures the
// twelfth request belongs to the second attempt and succeeds.
TEST_F(UpdateDownloadTest, AGameFileFailing11TimesArrivesInTheSecondAttempt) {
    RunCheck();
    server_->Respond(File("game_slots/reel.bin"), 500, "", 11);
    auto reports = std::make_shared<GameReports>();
    Manager().StartCheckOneGameUpdate("game_slots", nullptr);
    Manager().StartDownLoadGame("game_slots", nullptr, [reports](const std::string&, bool ok) {
        reports->results.push_back(ok);
    });
    ASSERT_TRUE(StepUntil([&] { return !reports->results.empty(); }));
    EXPECT_EQ(reports->results, (std::vector<bool>{true}));
    EXPECT_EQ(server_->CountOf(File("game_slots/reel.bin")), 12u);
    EXPECT_TRUE(log().Contains("game_slots/reel.bin启动重试下载"));
    EXPECT_EQ(PersistentFile("game_slots/reel.bin"), "reel two");
}

TEST_F(UpdateDownloadTest, AGameFileThatNeverArrivesEndsInAFailureAfterThreeMoreAttempts) {
    RunCheck();
    server_->Respond(File("game_slots/reel.bin"), 500);
    auto reports = std::make_shared<GameReports>();
    Manager().StartCheckOneGameUpdate("game_slots", nullptr);
    Manager().StartDownLoadGame("game_slots", nullptr, [reports](const std::string&, bool ok) {
        reports->results.push_back(ok);
    });
    ASSERT_TRUE(StepUntil([&] { return !reports->results.empty(); }));
    EXPECT_EQ(reports->results, (std::vector<bool>{false}));
    // Four attempts, the first and three more, of 11 requests each.
    EXPECT_EQ(server_->CountOf(File("game_slots/reel.bin")), 44u);
    // The file that keeps failing does not hold back the game's other file.
    EXPECT_EQ(PersistentFile("luabytes/game_slots/main.bytes"), "slots main");
}

// The game's download treats files in place and cut-off parts as a batch does, and its progress
// and manifest rows must cover a file it never requested.
TEST_F(UpdateDownloadTest, AGameTakesFilesInPlaceContinuesPartsAndRecordsThemAll) {
    RunCheck();
    fs::create_directories(Persistent() / "luabytes/game_slots");
    engine::files::WriteFileAtomic(Persistent() / "luabytes/game_slots/main.bytes", "slots main");
    server_->Truncate(File("game_slots/reel.bin"), "reel two", 3, 1);  // cut off once
    std::vector<std::uint64_t> progress;
    bool done = false, ok = false;
    Manager().StartCheckOneGameUpdate("game_slots", nullptr);
    Manager().StartDownLoadGame(
        "game_slots",
        [&](const std::string&, std::uint64_t cur, std::uint64_t) { progress.push_back(cur); },
        [&](const std::string&, bool success) {
            done = true;
            ok = success;
        });
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(server_->CountOf(File("luabytes/game_slots/main.bytes")), 0u);
    EXPECT_EQ(Ranges("game_slots/reel.bin"), (std::vector<std::string>{"", "bytes=3-"}));
    ASSERT_FALSE(progress.empty());
    // 10 + 8 = 18 bytes: the file already in place counts as done, otherwise the progress would
    // end short of the total.
    EXPECT_EQ(progress.back(), std::string("slots main").size() + std::string("reel two").size());
    const auto local = LocalManifest(Persistent());
    for (const auto& [path, body] :
         std::map<std::string, std::string>{{"game_slots/reel.bin", "reel two"},
                                            {"luabytes/game_slots/main.bytes", "slots main"}}) {
        EXPECT_EQ(PersistentFile(path), body);
        EXPECT_EQ(local->GetVersionFileInfo(path)->md5, Brivok::FileTool::GetMD5Hash(body));
        EXPECT_FALSE(fs::exists(Part(path, body)));
    }
}

TEST_F(UpdateDownloadTest, AGameFileWaitsWhileTheCapOfTransfersInFlightIsReached) {
    RunCheck();
    Manager().StartCheckOneGameUpdate("game_slots", nullptr);
    // Can be found once the check has been made, and has to be changed before the start so that
    // the cap holds from the first transfer.
    Brivok::DownLoadGame* game = Manager().FindDownLoadGame("game_slots");
    ASSERT_NE(game, nullptr);
    game->maxTransfers = 1;
    server_->ClearRequests();
    server_->Stall(File("game_slots/reel.bin"), 1);
    server_->Stall(File("luabytes/game_slots/main.bytes"), 1);
    bool done = false, ok = false;
    Manager().StartDownLoadGame("game_slots", nullptr, [&](const std::string&, bool success) {
        done = true;
        ok = success;
    });
    ASSERT_TRUE(StepUntil([&] { return server_->RequestCount() >= 1; }));
    int frames = 0;
    StepUntil([&] { return ++frames > 30; });
    EXPECT_EQ(server_->RequestCount(), 1u);  // the other file waits
    // The second file begins, and stalls, only after the first has left its slot, so the release
    // is repeated on each frame.
    ASSERT_TRUE(StepUntil([&] {
        server_->ReleaseStalls();
        return done;
    }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(PersistentFile("luabytes/game_slots/main.bytes"), "slots main");
    EXPECT_EQ(PersistentFile("game_slots/reel.bin"), "reel two");
}

// Without RunCheck there is no remote manifest to compare with. The game was still checked by
// name, so its start answers with a failure, unlike a name that was never checked.
TEST_F(UpdateDownloadTest, ACurrentGameReportsZeroAndCannotStart) {
    auto reports = std::make_shared<GameReports>();
    Manager().StartCheckOneGameUpdate("game_slots", [reports](const std::string&, std::uint64_t s) {
        reports->sizes.push_back(s);
    });  // no remote manifest yet
    Manager().StartDownLoadGame("game_slots", nullptr, [reports](const std::string&, bool ok) {
        reports->results.push_back(ok);
    });
    Step(2);
    EXPECT_EQ(reports->sizes, (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(reports->results, (std::vector<bool>{false}));
}

// ---- slow networks ----------------------------------------------------------------------

class SlowNetworkTest : public UpdateFlowTest {
protected:
    // One small file grows to 12,000 bytes, long enough for the server to spread over several
    // seconds.
    void SetUp() override {
        Build("1.0.0", {{"big.bin", "small"}}, true);
        InstallShipped();
        Build("1.0.1", {{"big.bin", big}});
    }
    const std::string big = testing_support::RandomBytes(12'000, 4);
    const std::string path = ServerFileUrlPath("1.0.1", "big.bin");
};

TEST_F(SlowNetworkTest, AFileThatKeepsMovingFinishesHoweverLongItTakes) {
    // About three seconds in all, past the two-second stall window, never stalling.
    server_->Trickle(path, 2'000, std::chrono::milliseconds(500));
    RunCheck();
    EXPECT_TRUE(RunBatch()->success);
    // Six pieces of 2,000 bytes, half a second apart. A limit on the total time would have cut
    // this off and caused a second request.
    EXPECT_EQ(server_->CountOf(path), 1u);
    EXPECT_EQ(PersistentFile("big.bin"), big);
}

TEST_F(SlowNetworkTest, AStalledTransferStillFailsItsAttempt) {
    // The pause of 30 seconds after 100 bytes is far longer than the stall window, so the attempt
    // is given up; the count of 1 lets the retry through at full speed.
    server_->Trickle(path, 100, std::chrono::seconds(30), "", 1);
    RunCheck();
    EXPECT_TRUE(RunBatch()->success);
    EXPECT_EQ(server_->CountOf(path), 2u);
    EXPECT_EQ(PersistentFile("big.bin"), big);
}

// ---- single files and the first-start copy -------------------------------------------------

struct SingleFile {
    // Pairs of bytes so far and bytes in total, in the order they were reported.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    std::vector<int> errors;
    std::vector<std::string> successes;
};

class SingleFileTest : public UpdateDownloadTest {
protected:
    // Fetches one file and returns the reports it caused. The callbacks hold the record too, so a
    // late report still has somewhere to go.
    std::shared_ptr<SingleFile> Fetch(const std::string& fileName) {
        auto record = std::make_shared<SingleFile>();
        Brivok::DownLoadTaskManager::Instance().AddTask(
            server_->Url("/version/Android/1.0.1"), fileName,
            [record](std::uint64_t cur, std::uint64_t total) {
                record->progress.emplace_back(cur, total);
            },
            [record](int error) { record->errors.push_back(error); },
            [record](const std::string& name) { record->successes.push_back(name); });
        // Not an ASSERT, since that returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(
            StepUntil([&] { return !record->errors.empty() || !record->successes.empty(); }));
        // Two more frames give a second, unwanted report time to arrive; the tests compare the
        // complete lists and would show it.
        Step(2);
        return record;
    }
};

TEST_F(SingleFileTest, AMatchingFileIsStoredAndRecorded) {
    RunCheck();
    const auto record = Fetch("c/new.bin");
    EXPECT_EQ(record->successes, (std::vector<std::string>{"c/new.bin"}));
    EXPECT_TRUE(record->errors.empty());
    ASSERT_FALSE(record->progress.empty());
    // "brand new" has nine bytes; the last report must reach the full size and not stop at an
    // earlier piece.
    EXPECT_EQ(record->progress.back().first, 9u);
    EXPECT_EQ(record->progress.back().second, 9u);
    for (const auto& [cur, total] : record->progress)
        EXPECT_LE(cur, total);
    EXPECT_EQ(PersistentFile("c/new.bin"), "brand new");
    EXPECT_TRUE(LocalManifest(Persistent())->GetVersionFileInfo("c/new.bin"));
    EXPECT_TRUE(log().Contains("c/new.bin下载完毕"));
}

TEST_F(SingleFileTest, AFileInPlaceIsRecordedWithoutARequestAndAPartCutOffIsContinued) {
    RunCheck();
    fs::create_directories(Persistent() / "c");
    engine::files::WriteFileAtomic(Persistent() / "c/new.bin", "brand new");
    auto record = Fetch("c/new.bin");
    EXPECT_EQ(record->successes, (std::vector<std::string>{"c/new.bin"}));
    EXPECT_EQ(server_->CountOf(File("c/new.bin")), 0u);
    ASSERT_FALSE(record->progress.empty());
    EXPECT_EQ(record->progress.back(), (std::pair<std::uint64_t, std::uint64_t>{9, 9}));
    EXPECT_TRUE(LocalManifest(Persistent())->GetVersionFileInfo("c/new.bin"));

    server_->Truncate(File("d.bin"), "delta", 3, 1);
    // The cut-off transfer is reported at once as error 3, with no retry, so continuing it is up
    // to the next call.
    EXPECT_EQ(Fetch("d.bin")->errors, (std::vector<int>{3}));
    EXPECT_EQ(engine::files::ReadFile(Part("d.bin", "delta")), "del");  // kept for the next try
    record = Fetch("d.bin");
    EXPECT_EQ(record->successes, (std::vector<std::string>{"d.bin"}));
    // The second call asks from byte 3, the length of the "del" that was kept.
    EXPECT_EQ(Ranges("d.bin"), (std::vector<std::string>{"", "bytes=3-"}));
    EXPECT_EQ(PersistentFile("d.bin"), "delta");
    EXPECT_FALSE(fs::exists(Part("d.bin", "delta")));
    EXPECT_EQ(LocalManifest(Persistent())->GetVersionFileInfo("d.bin")->md5,
              Brivok::FileTool::GetMD5Hash("delta"));
}

TEST_F(SingleFileTest, WrongBytesUnknownPathsAndUnreachableServersReportTheirCodes) {
    // Without a manifest there is no row to check the file against, so the fetch fails although
    // the server has the file.
    EXPECT_EQ(Fetch("a.bin")->errors, (std::vector<int>{3}));  // no remote manifest yet
    RunCheck();
    server_->ServeWrongBytes(a);
    // Code 4 is for content whose digest does not match. Failed requests, and paths without a row,
    // give 3.
    EXPECT_EQ(Fetch("a.bin")->errors, (std::vector<int>{4}));
    EXPECT_EQ(PersistentFile("a.bin"), "alpha");
    server_->Respond(a, 404);
    EXPECT_EQ(Fetch("a.bin")->errors, (std::vector<int>{3}));
    EXPECT_EQ(Fetch("not/listed.bin")->errors, (std::vector<int>{3}));
}

// Wraps a copy so that the test can tell when it has ended. The count rises after the copy whether
// or not a file was stored, which lets the test wait for the failing entries too.
engine::FrameTask CopyAndCount(const Brivok::PathAndName& entry, int& finished) {
    engine::FrameTask copy = Brivok::CopyTask().CopyFile(entry, 0, 1);
    co_await copy;
    ++finished;
}

TEST_F(UpdateFlowTest, TheFirstStartCopyMirrorsTheShippedFiles) {
    Build("1.0.0", {{"top.bin", "top"}, {"deep/er/file.bin", "deep"}}, true);
    fs::create_directories(Persistent());
    // The first-start copy has to replace a file that is already there, not skip it.
    engine::files::WriteFileAtomic(Persistent() / "top.bin", "stale");
    const auto entries =
        Brivok::PathAndName::ReadList(engine::files::ReadFile(Shipped() / "FileInfos.txt"));
    Brivok::UpdateManager& host = Manager();
    int done = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        host.StartFrameTask(CopyAndCount(entries[i], done));
    }
    // Two entries beyond the shipped list, one without a source file and one leading out of the
    // folder. Both must end instead of hanging, hence the + 2 in the wait below.
    host.StartFrameTask(CopyAndCount({"", "missing.bin"}, done));
    host.StartFrameTask(CopyAndCount({"..", "../escape.bin"}, done));
    ASSERT_TRUE(StepUntil([&] { return done == static_cast<int>(entries.size()) + 2; }));
    EXPECT_EQ(PersistentFile("top.bin"), "top");
    EXPECT_EQ(PersistentFile("deep/er/file.bin"), "deep");
    // The manifest is copied along with the files, so the device knows its version from the first
    // start on.
    EXPECT_EQ(PersistentFile("versions.csv"), engine::files::ReadFile(Shipped() / "versions.csv"));
    EXPECT_FALSE(fs::exists(Persistent() / "missing.bin"));
    EXPECT_TRUE(log().ContainsPart("uri = "));
}

}  // namespace
}  // namespace update_flow
