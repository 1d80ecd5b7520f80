/*
 * Runs a hot update end to end against a local server and records what the callbacks report.
 * Content versions are built into one served folder, so a test can publish several before or
 * between checks. A check or batch starts on the shared UpdateManager instance, then the engine is
 * stepped until a callback marks the result done. Content must be built before the check that
 * should see it, and a shipped build must exist before it is copied to the persistent folder.
 */
#include "UpdateFixture.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/platform/FileSystem.h"
#include "update/GloablVersionTool.h"
#include "update/InitDownLoadGame.h"

namespace update_flow {

namespace fs = std::filesystem;

// The two version pointers are static and outlive a fixture, so they are cleared here and again in
// the destructor to keep one test's versions out of the next. The server root is created before
// the server is given its path.
UpdateFlowTest::UpdateFlowTest() {
    Brivok::GloablVersionTool::localVersionInfo = nullptr;
    Brivok::GloablVersionTool::remoteVersionInfo = nullptr;
    fs::create_directories(ServerRoot());
    server_ = std::make_unique<testing_support::TestHttpServer>(ServerRoot());
}

UpdateFlowTest::~UpdateFlowTest() {
    Brivok::GloablVersionTool::localVersionInfo = nullptr;
    Brivok::GloablVersionTool::remoteVersionInfo = nullptr;
}

brivok::content::BuildResult UpdateFlowTest::Build(const std::string& version, Files files,
                                                   bool shipped) {
    // A non-shipped version gets its own output folder, so "1.0.1" goes to work_/out-1.0.1 and
    // leaves the shipped data untouched.
    return BuildContentVersion(work_.path(), version, std::move(files),
                               shipped ? Shipped() : work_ / ("out-" + version), ServerRoot());
}

brivok::content::BuildResult BuildContentVersion(const fs::path& work, const std::string& version,
                                                 Files files, const fs::path& output,
                                                 const fs::path& server) {
    const fs::path source = work / ("src-" + version);
    // emplace does not replace an existing key, so a config.bytes supplied by the caller wins.
    // Adding it before the loop puts it in the file list too.
    files.emplace("config.bytes", "{\"version\": \"" + version + "\"}");
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("version");
    w.String(version.c_str());
    w.Key("platform");
    w.String("Android");
    w.Key("channels");
    w.StartArray();
    w.Int(UpdateFlowTest::kChannel);
    w.EndArray();
    w.Key("files");
    w.StartArray();
    // Only paths in the map are listed in build.json; rebuilding the same version reuses its
    // source folder, where earlier files may remain unlisted.
    for (const auto& [path, content] : files) {
        w.String(path.c_str());
        fs::create_directories((source / path).parent_path());
        engine::files::WriteFileAtomic(source / path, content);
    }
    w.EndArray();
    w.EndObject();
    engine::files::WriteFileAtomic(source / "build.json",
                                   std::string(buffer.GetString(), buffer.GetSize()));
    brivok::content::BuildOptions options;
    options.source = source;
    options.output = output;
    options.server = server;
    return brivok::content::BuildContent(options);
}

void UpdateFlowTest::InstallShipped() {
    fs::create_directories(Persistent());
    // Same-named files are overwritten, but extra files already in the persistent folder stay.
    fs::copy(Shipped(), Persistent(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

Brivok::UpdateManager& UpdateFlowTest::Manager() {
    Brivok::UpdateManager& manager = Brivok::UpdateManager::Instance();
    // Setup is skipped once either URL source is set, so a test that sets its own URLs first must
    // also set the channel and timeout.
    if (manager.GetRemoteUrl().empty() && !manager.remoteUrls) {
        manager.SetRemoteUrl(server_->Url());
        manager.channel = kChannel;
        manager.GetInitDownLoadGame().fileTimeOut = 2;
    }
    return manager;
}

bool UpdateFlowTest::StepUntil(const std::function<bool()>& done) {
    return testing_support::StepUntil(engine(), done, std::chrono::seconds(60), 0.05);
}

std::shared_ptr<CheckResult> UpdateFlowTest::StartCheck() {
    auto result = std::make_shared<CheckResult>();
    // The callback shares ownership of the result, so it can fire after the caller has dropped its
    // pointer. The whole struct is replaced, with calls carried over: a second callback leaves
    // calls at 2.
    Manager().StartCheckUpdate([result](bool need, const std::string& version, std::uint64_t size,
                                        Brivok::EUpdateError error) {
        *result = {true, need, version, size, error, result->calls + 1};
    });
    return result;
}

std::shared_ptr<CheckResult> UpdateFlowTest::RunCheck() {
    auto result = StartCheck();
    // A failed expectation does not stop the test, so the returned result can still have done
    // false.
    EXPECT_TRUE(StepUntil([&] { return result->done; }));
    return result;
}

std::shared_ptr<BatchResult> UpdateFlowTest::RunBatch() {
    auto result = std::make_shared<BatchResult>();
    // Both ending callbacks raise ends, so a batch that ends twice shows 2 even though done looks
    // the same.
    Manager().StartUpdate(
        [result](std::uint64_t cur, std::uint64_t total) {
            result->lastCur = cur;
            result->lastTotal = total;
        },
        [result] {
            result->done = result->success = true;
            ++result->ends;
        },
        [result](Brivok::EUpdateError error) {
            result->done = true;
            result->error = error;
            ++result->ends;
        });
    EXPECT_TRUE(StepUntil([&] { return result->done; }));
    return result;
}

std::string UpdateFlowTest::PersistentFile(const std::string& path) const {
    // The marker tells an absent file from an empty one, which yields an empty string.
    return engine::files::TryReadFile(Persistent() / path).value_or("<missing>");
}

}  // namespace update_flow
