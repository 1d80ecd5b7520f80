#include "update/ContentFetch.h"

#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok::detail {

std::string RemoteFileUrl(const VersionFileInfo& row) {
    UpdateManager& manager = UpdateManager::Instance();
    const std::string& version = row.version.empty() ? manager.latestVersion : row.version;
    return manager.GetRemotePlatformPath("") + "/" + version + "/" + row.path;
}

std::string ShippedFileUrl(const VersionFileInfo& row) {
    return engine::Application::streamingAssetsPath() + "/" + row.path;
}

bool CheckSafePath(const VersionFileInfo& row) {
    if (GloablVersionTool::ResolveContentPath(row.path)) return true;
    engine::Debug::LogError("refused a content path outside the persistent data folder: " +
                            row.path);
    return false;
}

FetchOutcome StoreReceived(const engine::WebRequest& request, const VersionFileRef& row,
                           const std::string& address, bool logFailures, std::uint64_t& bytes) {
    if (request.result() != engine::WebRequest::Result::Success) {
        if (logFailures) engine::Debug::LogError("下载文件" + row->path + " 失败 地址= " + address);
        return FetchOutcome::Retry;
    }
    const std::string& body = request.downloadHandler()->text();
    if (FileTool::GetMD5Hash(body) != row->md5) {
        engine::Debug::LogError("..." + row->path + "的md5对不上啊");
        return FetchOutcome::Retry;
    }
    try {
        GloablVersionTool::SaveContentFile(row->path, body);
    } catch (const std::exception& e) {
        engine::Debug::LogError("could not store " + row->path + ": " + e.what());
        return FetchOutcome::GiveUp;
    }
    UpdateManager& manager = UpdateManager::Instance();
    if (manager.localVersionInfo) manager.localVersionInfo->UpdateVersionFileInfo(row);
    bytes = body.size();
    return FetchOutcome::Stored;
}

}  // namespace Brivok::detail
