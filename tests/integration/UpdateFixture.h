#pragma once

// Whole-flow fixture of the hot update: content built by the content tool into a real
// read-only data folder and a real update-server layout, served by the loopback HTTP server,
// with the shell's update manager driven on the manual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "content/ContentBuilder.h"
#include "update/UpdateError.h"
#include "update/UpdateManager.h"

namespace update_flow {

using Files = std::map<std::string, std::string>;

struct CheckResult {
    bool done = false;
    bool needUpdate = false;
    std::string version;
    std::uint64_t size = 0;
    Brivok::EUpdateError error = Brivok::EUpdateError::None;
    int calls = 0;
};

struct BatchResult {
    bool done = false;
    bool success = false;
    Brivok::EUpdateError error = Brivok::EUpdateError::None;
    std::uint64_t lastCur = 0, lastTotal = 0;
    int ends = 0;
};

// Builds content version `version` from `files` (path → content; a config.bytes is added) with
// the content tool: the read-only data folder into `output`, the server layout into `server`.
brivok::content::BuildResult BuildContentVersion(const std::filesystem::path& work,
                                                 const std::string& version, Files files,
                                                 const std::filesystem::path& output,
                                                 const std::filesystem::path& server);

class UpdateFlowTest : public testing_support::EngineTest {
public:
    static constexpr int kChannel = 9;

protected:
    UpdateFlowTest();
    ~UpdateFlowTest() override;

    std::filesystem::path Shipped() const { return dir() / "data"; }
    std::filesystem::path Persistent() const { return dir() / "persistent"; }
    std::filesystem::path ServerRoot() const { return work_ / "server"; }

    // Builds a content version from `files` (path → content; "config.bytes" is added). With
    // `shipped` the read-only data folder is the output; the server gets the version always.
    brivok::content::BuildResult Build(const std::string& version, Files files,
                                       bool shipped = false);
    // The first-start copy done by hand: the shipped folder mirrored into the persistent one.
    void InstallShipped();
    // The manager pointed at the loopback server as the single update server.
    Brivok::UpdateManager& Manager();

    std::shared_ptr<CheckResult> StartCheck();
    std::shared_ptr<CheckResult> RunCheck();
    std::shared_ptr<BatchResult> RunBatch();
    bool StepUntil(const std::function<bool()>& done);

    std::string PersistentFile(const std::string& path) const;
    std::string ServerFileUrlPath(const std::string& version, const std::string& path) const {
        return "/version/Android/" + version + "/" + path;
    }
    std::string ListPath() const { return "/version/Android/version.txt"; }

    testing_support::TempDir work_;
    std::unique_ptr<testing_support::TestHttpServer> server_;
};

}  // namespace update_flow
