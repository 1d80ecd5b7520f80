/*
 * Runs single-file transfers, from the update server and from the shipped data folder. AddTask
 * starts a coroutine that looks up the manifest row, owns a DownLoadTask and awaits it; that task
 * looks for a file already in place, then fetches, verifies, stores and records. A failed transfer
 * goes to the error callback and leaves isDone false, while file-system failures are thrown.
 * CopyTask uses the same FileDownload step for local files, but it resolves its paths first and
 * logs failures instead of passing them on.
 */
#include "update/DownLoadTask.h"

#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "update/ContentFetch.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace {

// Puts exactly one slash between the parts when the base ends in one or none: "data" and "data/"
// with "a/b" both give "data/a/b". An empty base returns the path alone, so it does not turn into
// an absolute one. The constructor also uses it for a folder path.
std::string JoinUrl(const std::string& base, std::string_view path) {
    if (base.empty() || base.back() == '/') return base + std::string(path);
    return base + "/" + std::string(path);
}

VersionFileRef RemoteRow(const std::string& fileName) {
    VersionFileRef row = GloablVersionTool::GetRemoreVersionFileInfo(fileName);
    // The delegating constructor passes the row straight on to code that dereferences it, so a
    // missing row has to stop here.
    if (!row) {
        throw engine::ArgumentException("the remote manifest does not list " + fileName);
    }
    return row;
}

}  // namespace

// Members are initialized in the order of their declaration, and the size and save path are read
// from targetVFInfo because row has been moved from by then. targetVFInfo must therefore stay
// declared before both.
DownLoadTask::DownLoadTask(std::string remoteUrl_, VersionFileRef row, ProgressCallback progress,
                           ErrorCallback onUpdateError)
    : remoteUrl(std::move(remoteUrl_)),
      targetVFInfo(std::move(row)),
      downloadProgress(std::move(progress)),
      needDownLoadSize(targetVFInfo->size),
      onDownLoadError(std::move(onUpdateError)),
      saveABPath(JoinUrl(engine::Application::persistentDataPath(), targetVFInfo->path)) {}

DownLoadTask::DownLoadTask(std::string remoteUrl_, const std::string& fileName,
                           ProgressCallback progress, ErrorCallback onUpdateError)
    : DownLoadTask(std::move(remoteUrl_), RemoteRow(fileName), std::move(progress),
                   std::move(onUpdateError)) {}

void DownLoadTask::UpdateError(EUpdateError error) {
    if (onDownLoadError) onDownLoadError(static_cast<std::int32_t>(error));
}

engine::FrameTask DownLoadTask::Download() {
    if (!detail::CheckSafePath(*targetVFInfo)) {
        UpdateError(EUpdateError::NetError);
        co_return;
    }
    {
        // Already in place with the row's size and digest: recorded without a request.
        const detail::HeldFileCheck check(*targetVFInfo);
        while (!check.done())
            co_await engine::NextFrame();
        if (check.held()) {
            // Record does the same closing work as after a fetch, so the caller sees full progress
            // and a finished task: a row of 1000 bytes reports 1000 of 1000.
            co_await Record(targetVFInfo->size);
            co_return;
        }
    }
    const std::string address = JoinUrl(remoteUrl, targetVFInfo->path);
    // A part left by an earlier attempt that the network cut off is continued.
    const auto download = detail::RowDownload(address, *targetVFInfo, kStallSeconds, true);
    const auto operation = download->Send();
    if (!operation) {
        UpdateError(EUpdateError::NetError);
        co_return;
    }
    // Polled frame by frame instead of awaiting the operation, because progress has to be reported
    // while the transfer runs.
    while (!operation->IsDone()) {
        curDownLoadSize = download->bytes();
        if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
        co_await engine::NextFrame();
    }
    switch (download->Check()) {
        case detail::FileDownload::Verdict::CannotStore:
            // Thrown, not sent to the error callback: the exception passes through the awaiting
            // coroutine, so neither of the caller's callbacks runs.
            throw engine::IOException(download->request().error());
        case detail::FileDownload::Verdict::FetchFailed:
            engine::Debug::LogError("下载文件失败 地址= " + address + " " +
                                    download->request().error());
            UpdateError(EUpdateError::NetError);
            co_return;
        case detail::FileDownload::Verdict::WrongSize:
        case detail::FileDownload::Verdict::WrongDigest:
            engine::Debug::LogError("..." + targetVFInfo->path + "的md5对不上啊");
            UpdateError(EUpdateError::MD5Error);
            co_return;
        case detail::FileDownload::Verdict::Fetched:
            break;
    }
    engine::Debug::Log(targetVFInfo->path + "下载完毕");
    // Renamed into place; the sync before the manifest is written makes it durable.
    download->Store(false);
    // Recording comes after storing, so the manifest does not list a file that has not been put in
    // its place yet.
    co_await Record(download->bytes());
}

engine::FrameTask DownLoadTask::Record(std::uint64_t bytes) {
    UpdateManager& manager = UpdateManager::Instance();
    if (manager.localVersionInfo) manager.localVersionInfo->UpdateVersionFileInfo(targetVFInfo);
    bool failed = false;
    co_await detail::WriteLocalManifestDurably(failed);
    // Leaves before isDone is set, so a file whose manifest entry could not be written does not
    // count as finished, even though it is already stored.
    if (failed) throw engine::IOException("versions.csv could not be written");
    curDownLoadSize = bytes;
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
    isDone = true;
}

void DownLoadTaskManager::AddTask(const std::string& remoteUrl, const std::string& fileName,
                                  DownLoadTask::ProgressCallback progress,
                                  DownLoadTask::ErrorCallback onUpdateError,
                                  std::function<void(const std::string&)> onDownSuccess) {
    // StartDownLoad takes its arguments by value: the coroutine can outlive this call, and
    // references to the caller's strings could dangle after its first suspension.
    StartFrameTask(StartDownLoad(remoteUrl, fileName, std::move(progress), std::move(onUpdateError),
                                 std::move(onDownSuccess)));
}

engine::FrameTask DownLoadTaskManager::StartDownLoad(
    std::string remoteUrl, std::string fileName, DownLoadTask::ProgressCallback progress,
    DownLoadTask::ErrorCallback onUpdateError,
    std::function<void(const std::string&)> onDownSuccess) {
    // Looked up here instead of through the constructor that takes a file name, which throws on an
    // unknown path; this way the caller gets NetError through its callback.
    VersionFileRef row = GloablVersionTool::GetRemoreVersionFileInfo(fileName);
    if (!row) {
        engine::Debug::LogError("no remote manifest lists " + fileName);
        if (onUpdateError) onUpdateError(static_cast<std::int32_t>(EUpdateError::NetError));
        co_return;
    }
    // Lives in the coroutine's frame, so it stays valid across the awaits below and ends with
    // them.
    DownLoadTask task(std::move(remoteUrl), std::move(row), std::move(progress),
                      std::move(onUpdateError));
    co_await task.Download();
    // A failed attempt has already reported its error; waiting on would never end.
    if (!task.IsDone()) co_return;
    co_await task;
    if (onDownSuccess) {
        auto callback = std::move(onDownSuccess);
        callback(fileName);
    }
}

engine::FrameTask CopyTask::CopyFile(PathAndName config, std::int32_t /*index*/,
                                     std::int32_t /*count*/) {
    // Paths are resolved here, outside the coroutine, which then only carries plain strings.
    const auto source =
        engine::files::ResolveInside(engine::Application::streamingAssetsPath(), config.pathName);
    const auto target = GloablVersionTool::ResolveContentPath(config.pathName);
    std::optional<std::filesystem::path> folder;
    if (!config.path.empty()) folder = GloablVersionTool::ResolveContentPath(config.path);
    // A missing folder is a refusal only when the entry names one. With an empty config.path the
    // folder stays unset, the test passes on source and target alone, and Copy gets an empty
    // string, which tells it to create nothing.
    if (!source || !target || (!config.path.empty() && !folder)) {
        engine::Debug::LogError("refused a shipped file path outside its folder: " +
                                config.pathName);
        return Refused();
    }
    return Copy(source->generic_string(), *target,
                folder ? folder->generic_string() : std::string());
}

// An already finished coroutine, so a caller can await CopyFile's result the same way whether the
// entry was accepted or refused.
engine::FrameTask CopyTask::Refused() {
    co_return;
}

// The parameters are held by value in the coroutine frame, since CopyFile's locals are gone once
// it returns.
engine::FrameTask CopyTask::Copy(std::string address, std::filesystem::path target,
                                 std::string folder) {
    try {
        if (!folder.empty()) MakeSureFolderExists(folder);
    } catch (const std::exception& e) {
        // Caught here so that one bad entry does not end the coroutine that awaits this copy; the
        // same holds for the store below.
        engine::Debug::LogError(std::string(e.what()) + "uri = " + address);
        co_return;
    }
    // The address is a plain file path here, so a shipped file goes through the same request,
    // check and store steps as a fetched one.
    detail::FileDownload download(address, std::move(target), std::nullopt, 0);
    const auto operation = download.Send();
    if (!operation) co_return;
    co_await operation;
    if (download.Check() != detail::FileDownload::Verdict::Fetched) {
        engine::Debug::LogError(download.request().error() + "uri = " + address);
        co_return;
    }
    try {
        download.Store();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(e.what()) + "uri = " + address);
    }
}

// Errors from the existence test or the creation are thrown to the caller; Copy catches and logs
// them before it starts any transfer.
void CopyTask::MakeSureFolderExists(const std::string& folderPath) {
    if (!std::filesystem::exists(folderPath)) engine::files::EnsureDirectory(folderPath);
}

}  // namespace Brivok
