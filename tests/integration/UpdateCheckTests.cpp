/*
 * Runs the update check against a local test server and judges it by two things: what the callback
 * reports and which requests the server saw. A check first fetches the version list, picks the
 * version for the channel, then fetches that version's manifest and compares it with the installed
 * files. The tests break one link of this chain at a time, and the request counts pin down how
 * often and in what order it is retried. Settings on the manager, such as the candidate servers,
 * have to be in place before the check starts.
 */
#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "common/FileTool.h"
#include "engine/platform/FileSystem.h"
#include "resources/AssetBundleMgr.h"
#include "update/GloablVersionTool.h"
#include "update/ManifestSignature.h"

namespace update_flow {
namespace {

using Brivok::EUpdateError;

// Server and installation start on the same 1.0.0, so a check finds nothing to download until a
// test publishes another build or makes a request fail.
class UpdateCheckTest : public UpdateFlowTest {
protected:
    void SetUp() override {
        Build("1.0.0", {{"a.bin", "alpha"}, {"luabytes/lobby.bytes", "lobby"}}, true);
        InstallShipped();
    }
};

TEST_F(UpdateCheckTest, NothingChangedReportsTheLocalVersion) {
    const auto result = RunCheck();
    EXPECT_FALSE(result->needUpdate);
    EXPECT_EQ(result->version, "1.0.0");
    EXPECT_EQ(result->size, 0u);
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_TRUE(log().Contains("needDownLoadQueue == null  不需要下载"));
    EXPECT_EQ(server_->CountOf(ListPath()), 1u);
    // The manifest is fetched even though the version number is unchanged; an equal number alone
    // does not end the check.
    EXPECT_EQ(server_->CountOf(ServerFileUrlPath("1.0.0", "versions.csv")), 1u);
}

TEST_F(UpdateCheckTest, ACandidateListWhoseFirstAnswersUsesIt) {
    Manager().remoteUrls =
        std::vector<std::string>{server_->Url(), server_->Url("/b"), server_->Url("/c")};
    Manager().SetRemoteUrl("");
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_EQ(Manager().GetRemoteUrl(), server_->Url());
    EXPECT_EQ(server_->CountOf(ListPath()), 1u);
    EXPECT_EQ(server_->CountOf("/b" + ListPath()) + server_->CountOf("/c" + ListPath()), 0u);
}

TEST_F(UpdateCheckTest, FailingCandidatesAreTriedOnceEachInOrder) {
    Manager().remoteUrls =
        std::vector<std::string>{server_->Url("/a"), server_->Url("/b"), server_->Url()};
    Manager().SetRemoteUrl("");
    // The first candidate fails with a server error and the second has no files under its prefix.
    // The third is the server's plain base, where the real build lies.
    server_->Respond("/a" + ListPath(), 500);
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_EQ(Manager().GetRemoteUrl(), server_->Url());
    std::vector<std::string> lists;
    for (const auto& request : server_->Requests())
        if (request.path.ends_with("version.txt")) lists.push_back(request.path);
    EXPECT_EQ(lists, (std::vector<std::string>{"/a" + ListPath(), "/b" + ListPath(), ListPath()}));
}

TEST_F(UpdateCheckTest, AllCandidatesFailingGivesUpAndAUserRetryAsksTheLastOnce) {
    Manager().remoteUrls =
        std::vector<std::string>{server_->Url("/a"), server_->Url("/b"), server_->Url("/c")};
    Manager().SetRemoteUrl("");
    auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    EXPECT_FALSE(result->needUpdate);
    // With several candidates a failure moves on to the next one, so there is one request for each
    // and no round of 20 repeats.
    EXPECT_EQ(server_->RequestCount(), 3u);
    server_->ClearRequests();
    result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    // The last candidate stays the server in use after giving up, and the retry starts from it
    // instead of going through the list again.
    ASSERT_EQ(server_->RequestCount(), 1u);
    EXPECT_EQ(server_->Requests()[0].path, "/c" + ListPath());
}

TEST_F(UpdateCheckTest, AnUnreachableSingleServerIsAsked21Times) {
    server_->Respond(ListPath(), 503);
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    // The callback runs once at the very end, not once per attempt. The 21 requests are the first
    // one and 20 repeats.
    EXPECT_EQ(result->calls, 1);
    EXPECT_EQ(server_->CountOf(ListPath()), 21u);
}

TEST_F(UpdateCheckTest, AManifestThatKeepsFailingRepeatsTheChain20MoreTimes) {
    server_->Respond(ServerFileUrlPath("1.0.0", "versions.csv"), 500);
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    // A failed manifest sends the check back to the version list, so both counts rise together to
    // 21.
    EXPECT_EQ(server_->CountOf(ListPath()), 21u);
    EXPECT_EQ(server_->CountOf(ServerFileUrlPath("1.0.0", "versions.csv")), 21u);
    EXPECT_TRUE(log().Contains("OnRequestVersionInfoFail"));
}

TEST_F(UpdateCheckTest, AMalformedManifestCountsAsAFailedManifestRequest) {
    // The final argument limits this answer to one request. The repeat gets the real manifest, so
    // the check recovers and the manifest is counted twice.
    server_->Serve(ServerFileUrlPath("1.0.0", "versions.csv"), "", "text/plain", 1);
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_EQ(server_->CountOf(ServerFileUrlPath("1.0.0", "versions.csv")), 2u);
}

TEST_F(UpdateCheckTest, SimulateModeAsksNoServerAndReportsEveryGameCurrent) {
    Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;
    // The flag is static, so it is put back by a destructor, which runs however the test is left.
    // Otherwise later tests would stay in simulate mode.
    struct Off {
        ~Off() { Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false; }
    } off;
    const auto result = StartCheck();
    std::vector<std::pair<std::string, std::uint64_t>> sizes;
    const auto record = [&](const std::string& name, std::uint64_t size) {
        sizes.emplace_back(name, size);
    };
    Manager().StartCheckGameUpdate({"game_a", "game_b"}, record);
    Manager().StartCheckOneGameUpdate("game_c", record);
    // Twenty frames give a stray request or a late callback time to show up before their absence
    // is checked.
    Step(20);
    EXPECT_FALSE(result->done);
    EXPECT_EQ(server_->RequestCount(), 0u);
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, std::uint64_t>>{
                         {"game_a", 0}, {"game_b", 0}, {"game_c", 0}}));
}

TEST_F(UpdateCheckTest, AnEmptyListKeepsTheKnownVersionAndFailsOnlyWithoutOne) {
    Manager().remoteUrls =
        std::vector<std::string>{server_->Url("/a"), server_->Url(), server_->Url("/c")};
    Manager().SetRemoteUrl("");
    server_->Respond("/a" + ListPath(), 500);
    // This server answers correctly but offers no version. That is not treated as an unreachable
    // server, so its address is kept.
    server_->Serve(ListPath(), "[]");
    auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    EXPECT_EQ(Manager().GetRemoteUrl(), server_->Url()) << "the server that answered is kept";
    EXPECT_TRUE(log().Contains("version.txt lists no version"));

    // With a version already known, the same empty list is harmless: the check goes on with 1.0.0
    // and fetches its manifest.
    Manager().latestVersion = "1.0.0";
    result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_EQ(result->version, "1.0.0");
}

TEST_F(UpdateCheckTest, ADeeplyNestedListIsAFailedRequest) {
    // 300000 open brackets would exhaust the stack of a parser that recurses without a limit. The
    // text must be refused and then repeated like any other failed request.
    server_->Serve(ListPath(), std::string(300000, '['), "text/plain");
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    EXPECT_EQ(server_->CountOf(ListPath()), 21u);
    EXPECT_TRUE(log().Contains("version.txt is not a JSON array"));
}

TEST_F(UpdateCheckTest, AListWithAByteOrderMarkIsRead) {
    // The three leading bytes are the UTF-8 byte order mark, which is not part of JSON and has to
    // be skipped before parsing.
    server_->Serve(ListPath(),
                   "\xEF\xBB\xBF"
                   R"([{"channel":9,"version":"1.0.0"}])");
    const auto result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_EQ(result->version, "1.0.0");
}

TEST_F(UpdateCheckTest, TheChannelSelectsItsVersionFromTheList) {
    const std::string manifest =
        "\xEF\xBB\xBF"
        "X\n";
    // Each version that could be chosen gets a manifest, so the check can go on after the choice.
    for (const char* v : {"v7", "v9", "first", "second", "last"})
        server_->Serve(ServerFileUrlPath(v, "versions.csv"), manifest);

    server_->Serve(ListPath(), R"([{"channel":7,"version":"v7"},{"channel":9,"version":"v9"}])");
    RunCheck();
    EXPECT_EQ(Manager().latestVersion, "v9");
    EXPECT_TRUE(log().Contains("channel = 9   latestVersion = v9"));

    Manager().latestVersion = "";
    // No entry is for channel 9 here, so the last entry of the list is taken.
    server_->Serve(ListPath(), R"([{"channel":7,"version":"v7"},{"channel":8,"version":"last"}])");
    RunCheck();
    EXPECT_EQ(Manager().latestVersion, "last");

    Manager().latestVersion = "";
    server_->Serve(ListPath(),
                   R"([{"channel":9,"version":"first"},{"channel":9,"version":"second"}])");
    // Two entries match the channel. With no version known the first one wins; once "first" is
    // known, the same list yields "second" on the next run.
    RunCheck();
    EXPECT_EQ(Manager().latestVersion, "first");
    RunCheck();
    EXPECT_EQ(Manager().latestVersion, "second");
}

TEST_F(UpdateCheckTest, InTheLobbyTheLobbyCallbackReplacesTheCheckCallback) {
    Build("1.0.1", {{"a.bin", "alpha 2"}, {"luabytes/lobby.bytes", "lobby"}});
    int lobby = 0;
    Manager().inLobby = true;
    Manager().OnInLobbyUpdate = [&] { ++lobby; };
    const auto result = StartCheck();
    ASSERT_TRUE(StepUntil([&] { return lobby == 1; }));
    // A few more frames show that the check's own callback does not follow late.
    Step(5);
    EXPECT_FALSE(result->done);
    EXPECT_EQ(Manager().remoteVersionInfo->version, "1.0.1");
}

TEST_F(UpdateCheckTest, ASignedManifestIsAcceptedOnlyWithAValidSignature) {
    const auto keys = Brivok::ManifestSignature::GenerateKeyPair();
    Build("1.0.1", {{"a.bin", "alpha 2"}, {"luabytes/lobby.bytes", "lobby"}});
    const auto manifestFile = ServerRoot() / "version/Android/1.0.1/versions.csv";
    const std::string manifest = engine::files::ReadFile(manifestFile);
    // Setting a public key is what makes the signature compulsory: the same build without a .sig
    // file now fails.
    Manager().manifestPublicKey = keys.publicKey;

    auto result = RunCheck();  // no signature served
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);

    // Signed with the right key but over different text, so the signature is well formed and still
    // does not match the manifest's bytes.
    engine::files::WriteFileAtomic(
        manifestFile.string() + ".sig",
        Brivok::ManifestSignature::Sign(manifest + "tampered", keys.secretKey));
    result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::HttpUrlError);
    EXPECT_TRUE(log().ContainsPart("has no valid signature"));

    // The line break after the signature is intended: a file that ends in a newline must still
    // verify.
    engine::files::WriteFileAtomic(
        manifestFile.string() + ".sig",
        Brivok::ManifestSignature::Sign(manifest, keys.secretKey) + "\n");
    result = RunCheck();
    EXPECT_EQ(result->error, EUpdateError::None);
    EXPECT_TRUE(result->needUpdate);
    EXPECT_EQ(result->version, "1.0.1");
}

TEST_F(UpdateCheckTest, TheDomainProbeStartsWithTheSecondCandidate) {
    Manager().remoteUrls =
        std::vector<std::string>{server_->Url("/a"), server_->Url("/b"), server_->Url()};
    Manager().SetRemoteUrl("");
    server_->Serve("/b", "ok");  // the bare base answers: /b becomes the server in use
    // The probe is a task spread over frames, so it makes progress only while the test steps.
    Manager().StartFrameTask(Manager().StartCheckValidDomain());
    ASSERT_TRUE(StepUntil([&] { return server_->CountOf("/b" + ListPath()) == 1; }));
    EXPECT_EQ(Manager().GetRemoteUrl(), server_->Url("/b"));
    EXPECT_TRUE(log().Contains("检查域名" + server_->Url("/b")));
    // The probe skips the first candidate altogether, so not even its base address is asked.
    EXPECT_EQ(server_->CountOf("/a"), 0u);
}

}  // namespace
}  // namespace update_flow
