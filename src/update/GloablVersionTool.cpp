/*
 * Decides whether the shipped files must be copied, loads the local and remote manifests into two
 * shared static pointers, compares them into download queues and writes the local one back. Both
 * manifests have to be read before a comparison, which otherwise answers nullopt. Downloaded bytes
 * pass through path resolution into the persistent data folder, and recording their row in the
 * manifest is a separate call. Manifest writes end in SyncAndWriteLocalVersion, which syncs the
 * stored files first.
 */
#include "update/GloablVersionTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/PlayerPrefs.h"
#include "update/ContentRollback.h"
#include "update/HttpTool.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace fs = std::filesystem;

namespace {

std::string FirstField(const std::string& text) {
    const std::vector<Csv::Record> records = Csv::Read(text);
    if (records.empty() || records.front().empty()) return {};
    return records.front().front();
}

// The first check that finds a reason to copy decides. Nothing is caught here: a failed read or an
// unparsable version leaves as an exception, which NeedCopy turns into true.
bool DecideCopy() {
    const std::string persistent = engine::Application::persistentDataPath();
    if (!fs::exists(persistent + "/config.bytes")) {
        engine::Debug::Log("config.bytes不存在，需要拷贝");
        return true;
    }
    const std::string manifest =
        persistent + "/" + std::string(GloablVersionTool::kVersionFileName);
    if (!fs::exists(manifest)) {
        engine::Debug::Log("versions.csv不存在，需要拷贝");
        return true;
    }
    // Reads just the version, the first field of the first record, so the shared localVersionInfo
    // stays untouched by this decision.
    const std::string localVersion = FirstField(engine::files::ReadFile(manifest));
    const std::string& resVersion = UpdateManager::Instance().resVersion;
    engine::Debug::Log("外部版本是" + localVersion + " app内部版本是" + resVersion);
    if (!engine::PlayerPrefs::HasKey(GloablVersionTool::kCopyVersionKey)) {
        engine::Debug::Log("没有copyVersion 需要拷贝");
        return true;
    }
    const ContentVersion shipped(resVersion);
    const std::string copyVersion =
        engine::PlayerPrefs::GetString(GloablVersionTool::kCopyVersionKey);
    // With an empty stored copy version the manifest's version alone decides. Both comparisons are
    // strict: shipped 1.3 against a stored 1.3 gives no copy here, but a local manifest still at
    // 1.2 makes the next line answer true.
    if (!copyVersion.empty() && shipped > ContentVersion(copyVersion)) return true;
    return shipped > ContentVersion(localVersion);
}

}  // namespace

bool GloablVersionTool::NeedCopy() {
    try {
        return DecideCopy();
    } catch (const std::exception&) {
        return true;
    }
}

std::shared_ptr<VersionInfo> GloablVersionTool::ReadLocalVersion(const std::string& path) {
    const std::string text = engine::files::ReadFile(path + "/" + std::string(kVersionFileName));
    localVersionInfo = VersionInfo::Parse(text, true);
    engine::Debug::Log("本地版本" + localVersionInfo->version);
    return localVersionInfo;
}

std::shared_ptr<VersionInfo> GloablVersionTool::ToRemoteVersionInfo(std::string_view content) {
    remoteVersionInfo = VersionInfo::Parse(content, false);
    engine::Debug::Log("remoteVersion = " + remoteVersionInfo->version);
    return remoteVersionInfo;
}

void GloablVersionTool::ReadStreamingAssetsVersion(
    std::function<void(std::shared_ptr<VersionInfo>)> callback) {
    // One static slot holds the callback, so the lambdas below need no captures. It is not cleared
    // after use: the callback and whatever it captured live until the next call replaces them.
    pendingStreamingCallback = std::move(callback);
    const std::string url =
        engine::Application::streamingAssetsPath() + "/" + std::string(kVersionFileName);
    engine::Debug::Log("ReadStreamingAssetsVersion url = " + url);
    HttpTool::Instance().HttpGet(
        url,
        [](int, const std::string& text) {
            std::shared_ptr<VersionInfo> manifest;
            // By now the code runs inside HttpTool's GET task, out of reach of the original
            // caller's handlers, so a parse failure ends here. The callback is called outside the
            // try, which keeps its own exceptions from being logged as a bad manifest.
            try {
                manifest = ToRemoteVersionInfo(text);
            } catch (const std::exception& e) {
                engine::Debug::LogError("OnReadWebglVersionInfoFail " + std::string(e.what()));
                return;
            }
            if (pendingStreamingCallback) pendingStreamingCallback(manifest);
        },
        [](int, const std::string&) { engine::Debug::LogError("OnReadWebglVersionInfoFail"); });
}

// nullopt means a manifest is missing, not that nothing needs downloading; `size` then keeps the
// value the caller gave it.
std::optional<VersionQueue> GloablVersionTool::GetNeedDownLoad(std::uint64_t& size) {
    if (!localVersionInfo || !remoteVersionInfo) return std::nullopt;
    return localVersionInfo->Diff(*remoteVersionInfo, false, size);
}

std::optional<VersionQueue> GloablVersionTool::GetGameNeedDownLoad(std::string_view gameName,
                                                                   std::uint64_t& size) {
    if (!remoteVersionInfo || !localVersionInfo) return std::nullopt;
    return localVersionInfo->DiffGame(*remoteVersionInfo, gameName, size);
}

std::optional<VersionQueue> GloablVersionTool::GetNeedDownLoadWebgl(std::uint64_t& size) {
    if (!localVersionInfo || !remoteVersionInfo) return std::nullopt;
    return localVersionInfo->DiffAll(*remoteVersionInfo, size);
}

// Needs the remote manifest only; callers must be ready for nullptr.
VersionFileRef GloablVersionTool::GetRemoreVersionFileInfo(std::string_view fileName) {
    if (!remoteVersionInfo) return nullptr;
    return remoteVersionInfo->GetVersionFileInfo(fileName);
}

// Each call rewrites the whole manifest and syncs the file system, so for many files it is cheaper
// to update the rows in memory and write once.
void GloablVersionTool::UpdateLocalVersion(const VersionFileRef& row) {
    if (!localVersionInfo) return;
    localVersionInfo->UpdateVersionFileInfo(row);
    WriteLocalVersion(*localVersionInfo);
}

void GloablVersionTool::WriteLocalVersion(const VersionInfo& manifest) {
    SyncAndWriteLocalVersion(engine::Application::persistentDataPath(), LocalVersionText(manifest));
}

std::string GloablVersionTool::LocalVersionText(const VersionInfo& manifest) {
    return Csv::Write(manifest.CreateCsvFile());
}

void GloablVersionTool::SyncAndWriteLocalVersion(const fs::path& folder, const std::string& text) {
    // Has to come first, since the open below fails on a folder that does not exist.
    engine::files::EnsureDirectory(folder);
    {
        // syncfs takes any descriptor on the file system to be synced, so the folder opened
        // read-only is enough.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) {
            // Saved at once, because close and the building of the message may overwrite errno.
            const int error = errno;
            if (fd >= 0) ::close(fd);
            throw engine::IOException("cannot sync the files stored in " + folder.string() + ": " +
                                      std::strerror(error));
        }
        ::close(fd);
    }
    // Reached only after a successful sync; a throw above leaves the old manifest in place.
    engine::files::WriteFileAtomic(folder / std::string(kVersionFileName), text);
}

// Not random: the fraction is cut off, so calls at 10.2 s and 10.9 s both return 10.
std::int64_t GloablVersionTool::GetTimeRandom() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<fs::path> GloablVersionTool::ResolveContentPath(std::string_view path) {
    if (path.empty() || path.find('\\') != std::string_view::npos) return std::nullopt;
    const fs::path base = engine::Application::persistentDataPath();
    std::optional<fs::path> resolved = engine::files::ResolveInside(base, path);
    // A path that comes out as the base folder itself names no file and is refused too. The
    // reserved check after it judges the resolved path, made relative again, not the text passed
    // in.
    if (!resolved || *resolved == base.lexically_normal()) return std::nullopt;
    // The previous version kept for a rollback lives there; no download may touch it.
    if (ContentRollback::IsReservedPath(
            resolved->lexically_relative(base.lexically_normal()).string()))
        return std::nullopt;
    return resolved;
}

// The path is checked before anything touches the disk. The manifest is not changed here, so the
// caller records the row once this has returned.
void GloablVersionTool::SaveContentFile(std::string_view path, std::string_view bytes) {
    const std::optional<fs::path> target = ResolveContentPath(path);
    if (!target) {
        throw engine::IOException("refused to write outside the persistent data folder: " +
                                  std::string(path));
    }
    engine::files::EnsureDirectory(target->parent_path());
    engine::files::WriteFileAtomic(*target, bytes);
}

}  // namespace Brivok
