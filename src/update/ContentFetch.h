#pragma once

// What the content downloads share: where a row's file is fetched from, and the one way a file
// is fetched to disk. Every content download (the first-start copy, a single file, the batch, a
// game package) streams its body into a temporary beside the target, taking the MD5 digest as
// the bytes arrive; the transfer stops as soon as the body passes the row's size, and the file
// takes the target's place only once its size and digest are the row's. Memory stays flat
// however large the file, and a file that is not stored leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/FrameTask.h"
#include "update/VersionInfo.h"

namespace engine {
class WebRequest;
class WebRequestAsyncOperation;
}  // namespace engine

namespace Brivok::detail {

// The update server's address of the row's file: server in use + "/version/" + platform + "/"
// + the row's version (the latest version when empty) + "/" + path.
std::string RemoteFileUrl(const VersionFileInfo& row);
// The read-only data folder's copy of the row's file.
std::string ShippedFileUrl(const VersionFileInfo& row);

// A transfer that averages under this many bytes a second over the stall window has stalled.
inline constexpr int kStallFloorBytesPerSecond = 512;

class FileDownload {
public:
    struct Expected {
        std::uint64_t size = 0;
        std::string md5;  // hex, compared without regard to case
    };
    enum class Verdict {
        Fetched,      // the body is in the temporary, and is what was expected
        FetchFailed,  // no body: connection error, HTTP error, or it passed the expected size
        CannotStore,  // the temporary could not take the bytes (the disk is full, say)
        WrongSize,
        WrongDigest,
    };

    // Nothing happens before Send. Without `expected` any body is taken (the first-start copy of
    // a shipped file, whose size nothing declares). `stallSeconds` > 0 ends a transfer that
    // stalls for that long (WebRequest::SetStallLimit); a slow one that keeps moving finishes.
    // `resumable` (with `expected`): the temporary is named after the content
    // ("<target>.<md5>.part"); one left by an earlier attempt or run is continued with a range
    // request, and one cut off by the network is kept for the next attempt. The whole file is
    // verified before it is stored either way.
    FileDownload(std::string address, std::filesystem::path target,
                 std::optional<Expected> expected, int stallSeconds, bool resumable = false);
    // Removes the temporary unless Store put it in place, or it is a resumable one cut off by
    // the network.
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    // Creates the target's folder and the temporary and starts the transfer; await the result.
    // Null when the folder or the temporary cannot be made (logged): the file cannot be stored.
    std::shared_ptr<engine::WebRequestAsyncOperation> Send();
    // The request once sent.
    const engine::WebRequest& request() const { return *request_; }
    const std::string& address() const { return address_; }
    // Share of the body received, 0 to 1.
    float progress() const;
    // Once done.
    Verdict Check() const;
    // Bytes received once done.
    std::uint64_t bytes() const;
    // Puts a Fetched body in the target's place. `durable`: the file and its folder are synced
    // first, so the file is on disk once this returns; otherwise it is only renamed into place,
    // and a sync of the file system (GloablVersionTool::SyncAndWriteLocalVersion) must follow
    // before a manifest records it. Throws engine::IOException.
    void Store(bool durable = true);

private:
    std::string address_;
    std::filesystem::path target_;
    std::optional<Expected> expected_;
    int stallSeconds_;
    bool resumable_;
    std::filesystem::path temporary_;
    std::shared_ptr<engine::WebRequest> request_;
};

enum class FetchOutcome {
    Stored,  // the file is saved; `bytes` holds its size
    Retry,   // the attempt failed (network, HTTP status, wrong size or digest): try again
    GiveUp,  // the file cannot be stored (unsafe path, file-system failure): count it failed
};

// True when the row's path may be written (logs the refusal otherwise).
bool CheckSafePath(const VersionFileInfo& row);
// A download of the row's file from `address` into its place in the persistent data folder.
// The row's path must have passed CheckSafePath.
std::unique_ptr<FileDownload> RowDownload(const std::string& address, const VersionFileInfo& row,
                                          int stallSeconds, bool resumable = false);
// Whether the row's file is on disk already with the row's size and digest (a run killed after
// storing it, before its manifest was written; or a file put there by hand). The size is compared
// at once, with one stat on the calling thread; only a file of the row's size is read for its
// digest, on one of the few worker threads that every download shares. Poll done() once a
// frame. The row's path must have passed CheckSafePath.
class HeldFileCheck {
public:
    explicit HeldFileCheck(const VersionFileInfo& row);
    bool done() const;
    // Once done.
    bool held() const;

private:
    struct Digest;
    std::shared_ptr<Digest> digest_;  // null: answered by the size alone
};

// Runs `job` on one of the few worker threads shared by the downloads' file work (digests of
// files on disk, folder walks). Jobs queued when the process ends are dropped.
void PostFileWork(std::function<void()> job);

// Removes the parts ("<file>.<md5>.part") below the persistent data folder that no download
// can continue any more: the manifest has no row for their file, or the row's digest is
// another one. Parts a download is writing are left alone. The folder is walked and the parts
// removed on a worker; the frame task ends when that is done.
engine::FrameTask RemoveStaleParts(std::shared_ptr<VersionInfo> manifest);

// The local manifest as it stands now written to the persistent data folder, after one sync of
// its file system (every file stored so far, renamed into place without a sync of its own,
// reaches the disk first). The text is taken at once; the sync and the write run on a worker
// while frames go on, and writes of the run land in the order their texts were taken (one
// overtaken by a newer text is skipped: the newer one synced after it). `failed` is set when
// the sync or the write failed (logged). No manifest: nothing is written.
engine::FrameTask WriteLocalManifestDurably(bool& failed);
// Judges a finished download of the row's file and, when its body is the right one, stores it
// and records the row in the update manager's local manifest (in memory; writing the manifest
// is the caller's). Logs why an attempt failed when `logFailures`; a wrong size or digest and a
// refused save are always logged. `bytes` is the stored size.
// `durable` as for FileDownload::Store.
FetchOutcome StoreReceived(FileDownload& download, const VersionFileRef& row, bool logFailures,
                           std::uint64_t& bytes, bool durable = true);

}  // namespace Brivok::detail
