#include "update/ContentFetch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok::detail {

std::string RemoteFileUrl(const VersionFileInfo& row) {
    UpdateManager& manager = UpdateManager::Instance();
    const std::string_view version =
        row.version.empty() ? std::string_view(manager.latestVersion) : row.version.view();
    return manager.GetRemotePlatformPath("") + "/" + std::string(version) + "/" + row.path;
}

std::string ShippedFileUrl(const VersionFileInfo& row) {
    return engine::Application::streamingAssetsPath() + "/" + row.path;
}

// ---- one file to disk ---------------------------------------------------------------------

namespace {

bool IsDigest(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace

FileDownload::FileDownload(std::string address, std::filesystem::path target,
                           std::optional<Expected> expected, int stallSeconds, bool resumable)
    : address_(std::move(address)),
      target_(std::move(target)),
      expected_(std::move(expected)),
      stallSeconds_(stallSeconds),
      // The digest becomes part of a file name: only a well-formed one.
      resumable_(resumable && expected_ && IsDigest(expected_->md5)) {}

FileDownload::~FileDownload() {
    // A resumable transfer that the network cut off keeps what arrived for the next attempt;
    // a wrong body, an HTTP error or a file that could not be written does not.
    const bool keep = resumable_ && request_ && request_->isDone() &&
                      request_->result() == engine::WebRequest::Result::ConnectionError &&
                      static_cast<const engine::DownloadHandlerFile&>(*request_->downloadHandler())
                              .writeError() == 0;
    if (request_) request_->Dispose();
    if (!temporary_.empty() && !keep) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

std::shared_ptr<engine::WebRequestAsyncOperation> FileDownload::Send() {
    std::uint64_t resumeFrom = 0;
    try {
        engine::files::EnsureDirectory(target_.parent_path());
        if (resumable_) {
            temporary_ = target_;
            temporary_ += "." + engine::strings::ToLower(expected_->md5) + ".part";
            std::error_code error;
            const auto held = std::filesystem::file_size(temporary_, error);
            // A whole one (killed before its rename) is checked again through its last byte.
            if (!error && held > 0 && expected_->size > 0)
                resumeFrom = std::min<std::uint64_t>(held, expected_->size - 1);
        } else {
            temporary_ = engine::files::CreateTemporaryBeside(target_);
        }
    } catch (const engine::IOException& e) {
        engine::Debug::LogError(std::string("could not store ") + e.what());
        return nullptr;
    }
    request_ = engine::WebRequest::Get(address_);
    request_->SetStallLimit(stallSeconds_, kStallFloorBytesPerSecond);
    // One byte past the declared size is enough to know the body is not the row's.
    const std::uint64_t limit = expected_ ? expected_->size + 1 : engine::DownloadHandler::kNoLimit;
    auto handler = std::make_unique<engine::DownloadHandlerFile>(temporary_, limit);
    handler->SetResumeFrom(resumeFrom);
    request_->SetDownloadHandler(std::move(handler));
    return request_->SendWebRequest();
}

float FileDownload::progress() const {
    return request_ ? request_->downloadProgress() : 0.0f;
}

std::uint64_t FileDownload::bytes() const {
    return request_ ? request_->downloadedBytes() : 0;
}

FileDownload::Verdict FileDownload::Check() const {
    if (!request_) return Verdict::FetchFailed;
    const auto& file =
        static_cast<const engine::DownloadHandlerFile&>(*request_->downloadHandler());
    if (file.writeError() != 0) return Verdict::CannotStore;
    if (request_->result() != engine::WebRequest::Result::Success) return Verdict::FetchFailed;
    if (!expected_) return Verdict::Fetched;
    if (file.writtenBytes() != expected_->size) return Verdict::WrongSize;
    if (!engine::strings::EqualsIgnoreCase(file.md5(), expected_->md5)) return Verdict::WrongDigest;
    return Verdict::Fetched;
}

void FileDownload::Store(bool durable) {
    if (Check() != Verdict::Fetched) {
        throw engine::InvalidOperationException("only a fetched file can be stored");
    }
    if (durable) {
        engine::files::ReplaceWithTemporary(temporary_, target_);
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw engine::IOException("cannot write " + target_.string() + ": " + std::strerror(errno));
    }
    temporary_.clear();
}

// ---- rows ---------------------------------------------------------------------------------

bool CheckSafePath(const VersionFileInfo& row) {
    if (GloablVersionTool::ResolveContentPath(row.path)) return true;
    engine::Debug::LogError("refused a content path outside the persistent data folder: " +
                            row.path);
    return false;
}

std::unique_ptr<FileDownload> RowDownload(const std::string& address, const VersionFileInfo& row,
                                          int stallSeconds, bool resumable) {
    return std::make_unique<FileDownload>(address, *GloablVersionTool::ResolveContentPath(row.path),
                                          FileDownload::Expected{row.size, row.md5.str()}, stallSeconds,
                                          resumable);
}

bool HoldsRowFile(const std::filesystem::path& target, std::uint64_t size, const std::string& md5) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(target, error) ||
        std::filesystem::file_size(target, error) != size || error) {
        return false;
    }
    try {
        return engine::strings::EqualsIgnoreCase(FileTool::GetFileMd5(target.string()), md5);
    } catch (const std::exception&) {
        return false;
    }
}

FetchOutcome StoreReceived(FileDownload& download, const VersionFileRef& row, bool logFailures,
                           std::uint64_t& bytes, bool durable) {
    switch (download.Check()) {
        case FileDownload::Verdict::FetchFailed:
            if (logFailures) {
                engine::Debug::LogError("下载文件" + row->path +
                                        " 失败 地址= " + download.address());
            }
            return FetchOutcome::Retry;
        case FileDownload::Verdict::CannotStore:
            // Another attempt would meet the same disk.
            engine::Debug::LogError("could not store " + row->path + ": " +
                                    download.request().error());
            return FetchOutcome::GiveUp;
        case FileDownload::Verdict::WrongSize:
            engine::Debug::LogError(row->path + ": " + std::to_string(download.bytes()) +
                                    " bytes arrived, the manifest lists " +
                                    std::to_string(row->size));
            return FetchOutcome::Retry;
        case FileDownload::Verdict::WrongDigest:
            engine::Debug::LogError("..." + row->path + "的md5对不上啊");
            return FetchOutcome::Retry;
        case FileDownload::Verdict::Fetched:
            break;
    }
    try {
        download.Store(durable);
    } catch (const std::exception& e) {
        engine::Debug::LogError("could not store " + row->path + ": " + e.what());
        return FetchOutcome::GiveUp;
    }
    UpdateManager& manager = UpdateManager::Instance();
    if (manager.localVersionInfo) manager.localVersionInfo->UpdateVersionFileInfo(row);
    bytes = download.bytes();
    return FetchOutcome::Stored;
}

}  // namespace Brivok::detail
