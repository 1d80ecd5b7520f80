#include "update/InitDownLoadGame.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "update/ContentFetch.h"
#include "update/ContentRollback.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok {

// ---- one file -----------------------------------------------------------------------------

void InitDownLoadGameTask::SetEvent(ResultCallback downLoadResult, SizeCallback onSize) {
    onDownLoadResult = std::move(downLoadResult);
    onDownloadSize = std::move(onSize);
}

void InitDownLoadGameTask::StartDownLoad(VersionFileRef row) {
    curRetryCount = 0;
    fileInfo = std::move(row);
    busy = true;
    StartFrameTask(GetAssetBundle(fileInfo));
}

engine::FrameTask InitDownLoadGameTask::GetAssetBundle(VersionFileRef row) {
    if (!detail::CheckSafePath(*row)) {
        busy = false;
        if (onDownLoadResult) onDownLoadResult(row, EUpdateError::NetError);
        co_return;
    }
    UpdateManager& manager = UpdateManager::Instance();
    if (curRetryCount == 0) {
        // A file already in place with the row's size and digest (a run killed after storing
        // it, before its manifest was written) is not fetched again.
        const detail::HeldFileCheck check(*row);
        while (!check.done())
            co_await engine::NextFrame();
        if (check.held()) {
            if (manager.localVersionInfo) manager.localVersionInfo->UpdateVersionFileInfo(row);
            curDownLoadSize = row->size;
            if (onDownloadSize) onDownloadSize(curDownLoadSize);
            if (onDownLoadResult) onDownLoadResult(row, EUpdateError::None);
            co_return;
        }
    }
    const std::string address = manager.GetGameParam() == "all" ? detail::RemoteFileUrl(*row)
                                                                : detail::ShippedFileUrl(*row);
    // A part left by an earlier attempt or run is continued.
    const auto download = detail::RowDownload(address, *row, timeOut, true);
    const auto operation = download->Send();
    if (!operation) {
        busy = false;
        if (onDownLoadResult) onDownLoadResult(row, EUpdateError::NetError);
        co_return;
    }
    co_await operation;

    std::uint64_t bytes = 0;
    // Made durable together with the rest of the batch, before the manifest records it.
    switch (detail::StoreReceived(*download, row, true, bytes, false)) {
        case detail::FetchOutcome::Retry:
            StartFrameTask(RetryConnect());
            co_await engine::NextFrame();
            co_return;
        case detail::FetchOutcome::GiveUp:
            busy = false;
            if (onDownLoadResult) onDownLoadResult(row, EUpdateError::NetError);
            co_return;
        case detail::FetchOutcome::Stored:
            break;
    }
    curDownLoadSize = bytes;
    if (onDownloadSize) onDownloadSize(curDownLoadSize);
    if (onDownLoadResult) onDownLoadResult(row, EUpdateError::None);
}

engine::FrameTask InitDownLoadGameTask::RetryConnect() {
    if (curRetryCount < retryCount) {
        co_await engine::WaitSeconds(curRetryCount * 10 / 1000.0);
        ++curRetryCount;
        StartFrameTask(GetAssetBundle(fileInfo));
        co_return;
    }
    busy = false;
    engine::Debug::LogError(fileInfo->path + "下载失败");
    if (onDownLoadResult) onDownLoadResult(fileInfo, EUpdateError::NetError);
}

// ---- the batch ----------------------------------------------------------------------------

void InitDownLoadGame::SetEvent(std::function<void()> success,
                                std::function<void(std::uint64_t, std::uint64_t)> progress,
                                std::function<void(EUpdateError)> error) {
    onUpdateSuccess = std::move(success);
    downloadProgress = std::move(progress);
    onUpdateError = std::move(error);
}

void InitDownLoadGame::StartDownLoad(VersionQueue queue, std::uint64_t size) {
    needDownLoadQueue = std::move(queue);
    needDownLoadSize = size;
    StartFrameTask(DownLoadBatch());
}

bool InitDownLoadGame::HasRoomFor(const VersionQueue& queue) {
    storageShortfall = 0;
    // What the batch adds: each file's size less the file it replaces; and while a file comes
    // in, its temporary sits beside the file it replaces, so the largest one on top.
    std::uint64_t grows = 0;
    std::uint64_t largest = 0;
    std::error_code error;
    for (const VersionFileRef& row : queue) {
        std::uint64_t replaced = 0;
        if (const auto target = GloablVersionTool::ResolveContentPath(row->path)) {
            const auto size = std::filesystem::file_size(*target, error);
            if (!error) replaced = size;
        }
        if (row->size > replaced) grows += row->size - replaced;
        largest = std::max(largest, row->size);
    }
    const std::uint64_t needed = grows + largest;
    std::filesystem::path folder = engine::Application::persistentDataPath();
    while (!folder.empty() && !std::filesystem::exists(folder, error) && folder.has_parent_path() &&
           folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) return true;  // unknown: the saves themselves will tell
    if (space.available >= needed) return true;
    storageShortfall = needed - space.available;
    engine::Debug::LogError("not enough free space in " +
                            engine::Application::persistentDataPath() + ": the update needs " +
                            std::to_string(needed) + " bytes, " + std::to_string(space.available) +
                            " are free");
    return false;
}

engine::FrameTask InitDownLoadGame::DownLoadBatch() {
    failList.clear();
    needDownLoadDict.clear();
    if (!HasRoomFor(needDownLoadQueue)) {
        if (onUpdateError) onUpdateError(EUpdateError::NetError);
        co_return;
    }
    if (needDownLoadQueue.empty()) {
        Finish();
        co_return;
    }
    bool kept = false;
    co_await KeepPreviousVersion(kept);
    if (!kept) {
        if (onUpdateError) onUpdateError(EUpdateError::NetError);
        co_return;
    }
    // Parts an earlier run left for files the manifest no longer lists that way go, while
    // the files come in.
    sweeping_ = true;
    StartFrameTask(SweepStaleParts());
    for (const VersionFileRef& row : needDownLoadQueue)
        needDownLoadDict[row->path.str()] = row;
    const VersionQueue queue = needDownLoadQueue;
    inFlight_ = 0;
    for (const VersionFileRef& row : queue) {
        while (inFlight_ >= std::max(maxTransfers, 1))
            co_await engine::NextFrame();
        InitDownLoadGameTask* task = engine::InstantiateOrCreate(
            downLoadGameTask.get(), transform(), "InitDownLoadGameTask");
        task->timeOut = fileTimeOut;
        task->SetEvent([this](const VersionFileRef& r, EUpdateError e) { OnDownLoadResult(r, e); },
                       [this](std::uint64_t bytes) { OnDownloadSize(bytes); });
        downLoadList.emplace_back(task);
        ++inFlight_;
        task->StartDownLoad(row);
        co_await engine::NextFrame();
    }
}

engine::FrameTask InitDownLoadGame::KeepPreviousVersion(bool& kept) {
    // Before anything is replaced, the files the batch replaces and the local manifest are
    // kept as the previous version, on a worker (thousands of links and a sync).
    UpdateManager& manager = UpdateManager::Instance();
    const std::string target =
        manager.remoteVersionInfo ? manager.remoteVersionInfo->version : std::string();
    std::future<void> keeping;
    try {
        keeping = std::async(std::launch::async,
                             [plan = ContentRollback::PlanKeep(needDownLoadQueue, target,
                                                               manager.latestVersion)]() mutable {
                                 ContentRollback::Keep(std::move(plan));
                             });
        while (keeping.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            co_await engine::NextFrame();
        keeping.get();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("the update was not started: the content it replaces "
                                            "could not be kept: ") +
                                e.what());
        co_return;
    }
    kept = true;
}

void InitDownLoadGame::OnDownloadSize(std::uint64_t bytes) {
    curDownLoadSize += bytes;
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
}

void InitDownLoadGame::OnDownLoadResult(const VersionFileRef& row, EUpdateError eError) {
    needDownLoadDict.erase(row->path.str());
    --inFlight_;
    if (eError != EUpdateError::None) failList.push_back(row);
    if (!needDownLoadDict.empty()) return;
    Finish();
}

void InitDownLoadGame::WriteGameVersionInfo() {
    UpdateManager& manager = UpdateManager::Instance();
    if (!manager.localVersionInfo) return;
    if (manager.remoteVersionInfo)
        manager.localVersionInfo->version = manager.remoteVersionInfo->version;
    GloablVersionTool::WriteLocalVersion(*manager.localVersionInfo);
}

engine::FrameTask InitDownLoadGame::SweepStaleParts() {
    co_await detail::RemoveStaleParts(UpdateManager::Instance().remoteVersionInfo);
    sweeping_ = false;
}

void InitDownLoadGame::Finish() {
    StartFrameTask(FinishBatch());
}

engine::FrameTask InitDownLoadGame::FinishBatch() {
    bool failed = !failList.empty();
    while (sweeping_)
        co_await engine::NextFrame();
    // The files of the batch were only renamed into place: one sync of the file system makes
    // them durable, and only then does the manifest that records them replace the old one.
    UpdateManager& manager = UpdateManager::Instance();
    if (manager.localVersionInfo && manager.remoteVersionInfo)
        manager.localVersionInfo->version = manager.remoteVersionInfo->version;
    co_await detail::WriteLocalManifestDurably(failed);
    if (!failed) {
        try {
            ContentRollback::Updated();
        } catch (const std::exception& e) {
            // The files and the manifest are in place; only the kept version's state was not
            // recorded, which the next launch settles before the scripts start.
            engine::Debug::LogError(std::string("the update could not be recorded: ") + e.what());
        }
    }
    // The tasks are taken out first: an end callback may start the next batch at once.
    std::vector<engine::Ref<InitDownLoadGameTask>> finished;
    finished.swap(downLoadList);
    if (failed) {
        if (onUpdateError) onUpdateError(EUpdateError::NetError);
    } else if (onUpdateSuccess) {
        onUpdateSuccess();
    }
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        if (InitDownLoadGameTask* task = it->get()) engine::Object::Destroy(task->gameObject());
    }
}

}  // namespace Brivok
