#pragma once

// What the content downloads share: where a row's file is fetched from, and the one way a file
// is fetched to disk. Every content download (the first-start copy, a single file, the batch, a
// game package) streams its body into a temporary beside the target, taking the MD5 digest as
// the bytes arrive; the transfer stops as soon as the body passes the row's size, and the file
// takes the target's place only once its size and digest are the row's. Memory stays flat
// however large the file, and a file that is not stored leaves nothing behind.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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
// True when the row's file is on disk already with the row's size and digest. Reads the file:
// call it off the main thread.
bool HoldsRowFile(const std::filesystem::path& target, std::uint64_t size, const std::string& md5);
// Judges a finished download of the row's file and, when its body is the right one, stores it
// and records the row in the update manager's local manifest (in memory; writing the manifest
// is the caller's). Logs why an attempt failed when `logFailures`; a wrong size or digest and a
// refused save are always logged. `bytes` is the stored size.
// `durable` as for FileDownload::Store.
FetchOutcome StoreReceived(FileDownload& download, const VersionFileRef& row, bool logFailures,
                           std::uint64_t& bytes, bool durable = true);

}  // namespace Brivok::detail
