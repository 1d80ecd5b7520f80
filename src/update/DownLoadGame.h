#pragma once

// The per-game download: the rows of one game (lowercased path starting with the game's name,
// or with "luabytes/" + the name), fetched in parallel from the update server with a task per
// file (11 requests per attempt, pauses of 0.1 s, 0.2 s, ... 1.0 s). An attempt that ends with
// failed files writes the local manifest with what arrived and starts a new attempt for the
// failed ones 0.05 s later; after 3 such attempts the download gives up and reports
// onResult(gameName, false). A received file counts only with its row's MD5 digest and is
// stored atomically inside the persistent data folder.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"
#include "update/VersionInfo.h"

namespace Brivok {

class DownLoadGameTask : public engine::Component {
public:
    using ResultCallback = std::function<void(const VersionFileRef&, bool isSuccess)>;
    using SizeCallback = std::function<void(std::uint64_t)>;

    bool busy = false;
    // Seconds a request may stall (see FileDownload) before the attempt counts as failed.
    int timeOut = 0;

    void SetEvent(ResultCallback downLoadResult, SizeCallback onDownloadSize);
    void StartDownLoad(VersionFileRef fileInfo);
    static double GetRetryWaitTime(std::int32_t count) { return count * 0.1; }

    engine::FrameTask GetAssetBundle(VersionFileRef row);
    engine::FrameTask RetryConnect();

private:
    std::uint64_t curDownLoadSize = 0;
    SizeCallback onDownloadSize;
    VersionFileRef fileInfo;
    ResultCallback onDownLoadResult;
    std::int32_t curReconnectCount = 0;
};

class DownLoadGame : public engine::Component {
public:
    using SizeCallback = std::function<void(const std::string& gameName, std::uint64_t size)>;
    using ProgressCallback =
        std::function<void(const std::string& gameName, std::uint64_t cur, std::uint64_t total)>;
    using ResultCallback = std::function<void(const std::string& gameName, bool ok)>;

    static constexpr int kMaxRetryAttempts = 3;

    std::string gameName;
    // Each Check adds to it; nothing resets it.
    std::uint64_t needDownLoadSize = 0;
    std::uint64_t curDownLoadSize = 0;
    std::vector<VersionFileRef> failList;
    engine::Ref<DownLoadGameTask> downLoadGameTask;
    std::vector<engine::Ref<DownLoadGameTask>> downLoadList;
    int fileTimeOut = 30;
    // Files in flight at most (retries included), as in the batch: one new file per frame
    // while fewer are; at the cap the next one waits for a file to end.
    int maxTransfers = 32;

    // Activates the object, names it after the game and keeps the size callback.
    void Init(const std::string& name, SizeCallback needDownLoad);
    // Compares the manifests for this game and reports (gameName, bytes to fetch, or 0).
    void Check();
    // Downloads the files of the last Check; onResult(gameName, false) at once when there are
    // none.
    void StartDown(ProgressCallback downloadProgress, ResultCallback onResult);
    // Writes the local manifest as it stands (its version unchanged), after one sync of the
    // files stored so far. The end of an attempt does the same off the main thread.
    void WriteGameVersionInfo();

    void OnDownLoadResult(const VersionFileRef& row, bool isSuccess);
    void OnDownloadSize(std::uint64_t bytes);

private:
    engine::FrameTask DownLoad();
    engine::FrameTask ProcessFaild();
    // Writes the manifest once the attempt's files are durable, then reports or retries.
    engine::FrameTask FinishAttempt();
    void StartTask(const VersionFileRef& row);

    std::optional<VersionQueue> needDownLoadQueue;
    std::map<std::string, VersionFileRef> needDownLoadDict;
    SizeCallback needDownLoad;
    ProgressCallback downloadProgress;
    ResultCallback onResult;
    int retryAttempts = 0;
    int inFlight_ = 0;
};

}  // namespace Brivok
