#pragma once

// Single-file transfers beside the main update:
//  - DownLoadTaskManager::AddTask fetches one file that the remote manifest lists, checks its
//    MD5 digest, stores it and records it in the local manifest (the scripts' on-demand fetch);
//  - CopyTask copies one shipped file of the read-only data folder into the persistent data
//    folder (the first-start copy).
// Files are written atomically and only inside the persistent data folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/MonoSingleton.h"
#include "engine/core/FrameTask.h"
#include "update/PathAndName.h"
#include "update/UpdateError.h"
#include "update/VersionInfo.h"

namespace Brivok {

// A task that a frame task can wait on (co_await): the wait ends once IsDone() holds.
class TaskBase {
public:
    virtual ~TaskBase() = default;
    virtual bool IsDone() const = 0;
};

class DownLoadTask : public TaskBase {
public:
    using ProgressCallback = std::function<void(std::uint64_t current, std::uint64_t total)>;
    using ErrorCallback = std::function<void(std::int32_t error)>;

    // `targetVFInfo` must not be null.
    DownLoadTask(std::string remoteUrl, VersionFileRef targetVFInfo, ProgressCallback progress,
                 ErrorCallback onUpdateError);
    // The row is the remote manifest's row for `fileName`. Throws engine::ArgumentException when
    // no remote manifest was read or it does not list the path.
    DownLoadTask(std::string remoteUrl, const std::string& fileName, ProgressCallback progress,
                 ErrorCallback onUpdateError);

    // One attempt, no retry: the file at remoteUrl joined with the row's path. Progress every
    // frame; on success the file is stored, recorded and IsDone() becomes true. A file already
    // in place with the row's size and digest is recorded without a request; a part that an
    // earlier attempt left when the network cut it off is continued with a range request. A
    // failed request reports NetError, a wrong size or digest MD5Error (nothing stored). A
    // file-system failure while the body is written or stored (a full disk), or while the
    // manifest is written, escapes as engine::IOException.
    engine::FrameTask Download();

    bool IsDone() const override { return isDone; }
    void UpdateError(EUpdateError error);
    const std::string& GetSavePath() const { return saveABPath; }

private:
    // Records the stored file in the local manifest and writes it durably (off the frame).
    engine::FrameTask Record(std::uint64_t bytes);

    std::string remoteUrl;
    VersionFileRef targetVFInfo;
    ProgressCallback downloadProgress;
    std::uint64_t needDownLoadSize = 0;
    std::uint64_t curDownLoadSize = 0;
    ErrorCallback onDownLoadError;
    std::string saveABPath;
    bool isDone = false;
    // Seconds the transfer may stall before it counts as failed.
    static constexpr int kStallSeconds = 30;
};

class DownLoadTaskManager : public MonoSingleton<DownLoadTaskManager> {
public:
    // Starts the download of `fileName` (a path of the remote manifest) from `remoteUrl` and
    // returns at once. `onDownSuccess(fileName)` follows a stored file; `onUpdateError(code)` a
    // failure (NetError also when no remote manifest lists the path, or the path is unsafe).
    void AddTask(const std::string& remoteUrl, const std::string& fileName,
                 DownLoadTask::ProgressCallback progress, DownLoadTask::ErrorCallback onUpdateError,
                 std::function<void(const std::string&)> onDownSuccess);

private:
    engine::FrameTask StartDownLoad(std::string remoteUrl, std::string fileName,
                                    DownLoadTask::ProgressCallback progress,
                                    DownLoadTask::ErrorCallback onUpdateError,
                                    std::function<void(const std::string&)> onDownSuccess);
};

class CopyTask {
public:
    // Copies the entry's file from the read-only data folder into the persistent data folder
    // (creating config.path there when it is not empty). Ends whether or not the copy worked; a
    // failure is logged and nothing is written.
    engine::FrameTask CopyFile(PathAndName config, std::int32_t index, std::int32_t count);
    static void MakeSureFolderExists(const std::string& folderPath);

private:
    static engine::FrameTask Refused();
    static engine::FrameTask Copy(std::string address, std::filesystem::path target,
                                  std::string folder);
};

}  // namespace Brivok
