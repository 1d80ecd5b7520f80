#pragma once

// The batch download of the main update: every file of the queue an update check produced,
// each with its own retrying task (31 requests at most, 0.01 s more pause before each retry),
// in parallel up to maxTransfers at once, one new file started per frame. Each stored file is
// recorded in the local manifest; when every file has reported, the local manifest takes the remote
// version and is written, and exactly one end callback follows: success, or NetError when any file
// failed (its row keeps its old digest, so the next check queues it again).
//
// A received file counts only when its MD5 digest is its row's; it is stored atomically and
// only inside the persistent data folder (a row whose path leads elsewhere counts as failed).
// Before anything is fetched the free space of the persistent data folder is compared with the
// batch's bytes: when it is short, nothing is written and the batch ends with NetError.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"
#include "update/UpdateError.h"
#include "update/VersionInfo.h"

namespace Brivok {

class InitDownLoadGameTask : public engine::Component {
public:
    using ResultCallback = std::function<void(const VersionFileRef&, EUpdateError)>;
    using SizeCallback = std::function<void(std::uint64_t)>;

    bool busy = false;
    // Seconds a request may stall (see FileDownload) before the attempt counts as failed.
    int timeOut = 0;

    void SetEvent(ResultCallback downLoadResult, SizeCallback onDownloadSize);
    void StartDownLoad(VersionFileRef fileInfo);

    engine::FrameTask GetAssetBundle(VersionFileRef row);
    engine::FrameTask RetryConnect();

private:
    std::uint64_t curDownLoadSize = 0;
    SizeCallback onDownloadSize;
    VersionFileRef fileInfo;
    ResultCallback onDownLoadResult;
    std::int32_t retryCount = 30;
    std::int32_t curRetryCount = 1;
};

class InitDownLoadGame : public engine::Component {
public:
    std::uint64_t needDownLoadSize = 0;
    // Added to and never reset: a second batch continues from the first one's total.
    std::uint64_t curDownLoadSize = 0;
    std::vector<VersionFileRef> failList;
    // Object template of a task; when unset a plain one is made per file.
    engine::Ref<InitDownLoadGameTask> downLoadGameTask;
    std::vector<engine::Ref<InitDownLoadGameTask>> downLoadList;
    // Bytes of storage the last batch lacked when it was refused for want of space (it then
    // ended with NetError before any request); 0 after any other end.
    std::uint64_t storageShortfall = 0;
    // Seconds a file request may stall before the attempt counts as failed; a slow transfer
    // that keeps moving is never cut short, however long the file takes.
    int fileTimeOut = 30;
    // Files in flight at most (retries included): one new file is started per frame while
    // fewer are; at the cap the next one waits for a file to end.
    int maxTransfers = 32;

    void SetEvent(std::function<void()> onUpdateSuccess,
                  std::function<void(std::uint64_t, std::uint64_t)> progress,
                  std::function<void(EUpdateError)> onUpdateError);
    void StartDownLoad(VersionQueue queue, std::uint64_t size);
    // Gives the local manifest the remote version and writes it.
    void WriteGameVersionInfo();

    void OnDownLoadResult(const VersionFileRef& row, EUpdateError eError);
    void OnDownloadSize(std::uint64_t bytes);

private:
    engine::FrameTask DownLoadBatch();
    // Keeps what the batch is about to replace as the previous version (ContentRollback);
    // `kept` false when that failed (logged): nothing may be replaced then.
    engine::FrameTask KeepPreviousVersion(bool& kept);
    // Checks that the persistent data folder can take the queue; sets storageShortfall and logs
    // when it cannot.
    bool HasRoomFor(const VersionQueue& queue);
    void Finish();
    engine::FrameTask FinishBatch();
    engine::FrameTask SweepStaleParts();

    std::function<void()> onUpdateSuccess;
    std::function<void(std::uint64_t, std::uint64_t)> downloadProgress;
    std::function<void(EUpdateError)> onUpdateError;
    std::map<std::string, VersionFileRef> needDownLoadDict;
    VersionQueue needDownLoadQueue;
    int inFlight_ = 0;
    bool sweeping_ = false;
};

}  // namespace Brivok
