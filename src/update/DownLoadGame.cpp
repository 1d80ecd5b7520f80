/*
 * Brings one game's files up to date: Check works out the rows to fetch, StartDown starts a task
 * object per row, and each task reports its bytes and its outcome through callbacks.
 * needDownLoadDict holds the rows of the current attempt that have not reported yet, and the
 * attempt ends when it empties. Retries happen on two levels: per request inside a task, and per
 * attempt for the rows that failed. Check has to run before StartDown, which only uses the queue
 * that Check left.
 */
#include "update/DownLoadGame.h"

#include <algorithm>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/web/WebRequest.h"
#include "update/ContentFetch.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace {
void OptionalLog(const std::string& line) {
    if (UpdateManager::Instance().openLog) engine::Debug::Log(line);
}
}  // namespace

// ---- one file -----------------------------------------------------------------------------

void DownLoadGameTask::SetEvent(ResultCallback downLoadResult, SizeCallback onSize) {
    onDownLoadResult = std::move(downLoadResult);
    onDownloadSize = std::move(onSize);
}

void DownLoadGameTask::StartDownLoad(VersionFileRef row) {
    fileInfo = std::move(row);
    busy = true;
    StartFrameTask(GetAssetBundle(fileInfo));
}

engine::FrameTask DownLoadGameTask::GetAssetBundle(VersionFileRef row) {
    if (!detail::CheckSafePath(*row)) {
        busy = false;
        if (onDownLoadResult) onDownLoadResult(row, false);
        co_return;
    }
    // Only the first request is preceded by this check; retries come back through RetryConnect
    // with a count above 0 and skip it.
    if (curReconnectCount == 0) {
        // A file already in place with the row's size and digest (a run killed after storing
        // it, before its manifest was written) is not fetched again.
        const detail::HeldFileCheck check(*row);
        while (!check.done())
            co_await engine::NextFrame();
        if (check.held()) {
            UpdateManager& manager = UpdateManager::Instance();
            // This changes the manifest in memory only; FinishAttempt writes it out once the whole
            // attempt has ended.
            if (manager.localVersionInfo) manager.localVersionInfo->UpdateVersionFileInfo(row);
            curDownLoadSize = row->size;
            if (onDownloadSize) onDownloadSize(curDownLoadSize);
            busy = false;
            if (onDownLoadResult) onDownLoadResult(row, true);
            co_return;
        }
    }
    const std::string address = detail::RemoteFileUrl(*row);
    // A part left by an earlier attempt or run is continued.
    const auto download = detail::RowDownload(address, *row, timeOut, true);
    const auto operation = download->Send();
    if (!operation) {
        busy = false;
        if (onDownLoadResult) onDownLoadResult(row, false);
        co_return;
    }
    co_await operation;

    std::uint64_t bytes = 0;
    // Made durable together with the rest of the attempt, before the manifest records it.
    switch (detail::StoreReceived(*download, row, false, bytes, false)) {
        case detail::FetchOutcome::Retry:
            // No result is reported and busy stays true, so the row keeps its place in the owner's
            // dictionary and in-flight count while it waits for the next request.
            StartFrameTask(RetryConnect());
            co_await engine::NextFrame();
            co_return;
        case detail::FetchOutcome::GiveUp:
            busy = false;
            if (onDownLoadResult) onDownLoadResult(row, false);
            co_return;
        case detail::FetchOutcome::Stored:
            break;
    }
    curDownLoadSize = bytes;
    // The size goes out before the result, so the progress sum already holds this file when the
    // last result ends the attempt.
    if (onDownloadSize) onDownloadSize(curDownLoadSize);
    busy = false;
    if (onDownLoadResult) onDownLoadResult(row, true);
}

engine::FrameTask DownLoadGameTask::RetryConnect() {
    ++curReconnectCount;
    // Counts 1 to 10 each lead to another request after count * 0.1 s: the third retry waits 0.3
    // s, and all ten waits add up to 5.5 s. The next failure makes the count 11 and is reported.
    if (curReconnectCount <= 10) {
        co_await engine::WaitSeconds(GetRetryWaitTime(curReconnectCount));
        StartFrameTask(GetAssetBundle(fileInfo));
        co_return;
    }
    busy = false;
    OptionalLog(fileInfo->path + "重试10次以后下载失败");
    if (onDownLoadResult) onDownLoadResult(fileInfo, false);
}

// ---- the game -----------------------------------------------------------------------------

void DownLoadGame::Init(const std::string& name, SizeCallback sizeCallback) {
    gameObject()->SetActive(true);
    gameName = name;
    needDownLoad = std::move(sizeCallback);
    gameObject()->SetName(name);
}

void DownLoadGame::Check() {
    needDownLoadQueue = GloablVersionTool::GetGameNeedDownLoad(gameName, needDownLoadSize);
    if (needDownLoad) needDownLoad(gameName, needDownLoadQueue ? needDownLoadSize : 0);
}

void DownLoadGame::StartDown(ProgressCallback progress, ResultCallback result) {
    downloadProgress = std::move(progress);
    onResult = std::move(result);
    retryAttempts = 0;
    inFlight_ = 0;
    StartFrameTask(DownLoad());
}

void DownLoadGame::StartTask(const VersionFileRef& row) {
    DownLoadGameTask* task =
        engine::InstantiateOrCreate(downLoadGameTask.get(), transform(), "DownLoadGameTask");
    task->timeOut = fileTimeOut;
    // The callbacks are set before the start, so even a row refused at its path check finds them.
    // They hold a bare this, so the component must outlive its running tasks.
    task->SetEvent([this](const VersionFileRef& r, bool ok) { OnDownLoadResult(r, ok); },
                   [this](std::uint64_t bytes) { OnDownloadSize(bytes); });
    downLoadList.emplace_back(task);
    // Counted before the start because OnDownLoadResult takes one off for each result.
    ++inFlight_;
    task->StartDownLoad(row);
}

engine::FrameTask DownLoadGame::DownLoad() {
    if (!needDownLoadQueue) {
        if (onResult) onResult(gameName, false);
        OptionalLog(gameName + " needDownLoadQueue == nil");
        co_return;
    }
    failList.clear();
    // All rows are entered before the first task starts. If they were added one by one, the first
    // file to finish could leave the dictionary empty and end the attempt early.
    for (const VersionFileRef& row : *needDownLoadQueue)
        needDownLoadDict[row->path.str()] = row;
    // The loop works on a copy because it is suspended between rows, and a Check in the meantime
    // replaces the member.
    const VersionQueue queue = *needDownLoadQueue;
    for (const VersionFileRef& row : queue) {
        // A cap of 0 or less counts as 1, otherwise this wait would never end. With 32, the next
        // row starts once the count is down to 31.
        while (inFlight_ >= std::max(maxTransfers, 1))
            co_await engine::NextFrame();
        StartTask(row);
        co_await engine::NextFrame();
    }
}

engine::FrameTask DownLoadGame::ProcessFaild() {
    co_await engine::WaitSeconds(0.05);
    std::vector<VersionFileRef> rows;
    // The swap empties failList, so it collects only the failures of the new attempt.
    rows.swap(failList);
    for (const VersionFileRef& row : rows) {
        needDownLoadDict[row->path.str()] = row;
        OptionalLog(row->path + "启动重试下载");
    }
    for (const VersionFileRef& row : rows) {
        while (inFlight_ >= std::max(maxTransfers, 1))
            co_await engine::NextFrame();
        StartTask(row);
        co_await engine::NextFrame();
    }
}

void DownLoadGame::OnDownloadSize(std::uint64_t bytes) {
    // Tasks report a file's size once, when it is in place, so progress moves in whole files:
    // files of 300 and 200 bytes finishing in that order give 300, then 500.
    curDownLoadSize += bytes;
    if (downloadProgress) downloadProgress(gameName, curDownLoadSize, needDownLoadSize);
}

void DownLoadGame::WriteGameVersionInfo() {
    UpdateManager& manager = UpdateManager::Instance();
    if (manager.localVersionInfo) GloablVersionTool::WriteLocalVersion(*manager.localVersionInfo);
}

void DownLoadGame::OnDownLoadResult(const VersionFileRef& row, bool isSuccess) {
    needDownLoadDict.erase(row->path.str());
    --inFlight_;
    if (!isSuccess) failList.push_back(row);
    if (!needDownLoadDict.empty()) return;
    // This runs inside the callback of the task that just ended, so the task objects are not
    // destroyed here but in FinishAttempt.
    StartFrameTask(FinishAttempt());
}

engine::FrameTask DownLoadGame::FinishAttempt() {
    // The attempt's files were only renamed into place: one sync of the file system, then the
    // manifest that records them, on a worker while frames go on.
    bool failed = false;
    co_await detail::WriteLocalManifestDurably(failed);
    std::vector<engine::Ref<DownLoadGameTask>> finished;
    // Taken out of the member first, so the next attempt starts with an empty list and creates new
    // tasks, whose request counts begin at 0.
    finished.swap(downLoadList);
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        if (DownLoadGameTask* task = it->get()) engine::Object::Destroy(task->gameObject());
    }
    if (!failList.empty()) {
        OptionalLog(gameName + "下载有失败的,处理失败的");
        // The first attempt sees 0 here and the retries see 1, 2 and 3, so a row can go through
        // four attempts before the failure is reported.
        if (retryAttempts >= kMaxRetryAttempts) {
            if (onResult) onResult(gameName, false);
            co_return;
        }
        ++retryAttempts;
        StartFrameTask(ProcessFaild());
        co_return;
    }
    OptionalLog(gameName + "下载全部成功");
    if (onResult) onResult(gameName, true);
    // Compares again after the result, so the needDownLoad callback runs once more with what is
    // still to fetch.
    Check();
}

}  // namespace Brivok
