#pragma once

// What the per-file download tasks share: where a row's file is fetched from, and how a
// received body becomes a stored file. A body counts only when its MD5 digest is the row's;
// it is stored atomically, inside the persistent data folder only.

#include <cstdint>
#include <string>

#include "update/VersionInfo.h"

namespace engine {
class WebRequest;
}

namespace Brivok::detail {

// The update server's address of the row's file: server in use + "/version/" + platform + "/"
// + the row's version (the latest version when empty) + "/" + path.
std::string RemoteFileUrl(const VersionFileInfo& row);
// The read-only data folder's copy of the row's file.
std::string ShippedFileUrl(const VersionFileInfo& row);

enum class FetchOutcome {
    Stored,  // the file is saved; `bytes` holds its size
    Retry,   // the attempt failed (network, HTTP status, wrong digest): try again
    GiveUp,  // the file cannot be stored (unsafe path, file-system failure): count it failed
};

// True when the row's path may be written (logs the refusal otherwise).
bool CheckSafePath(const VersionFileInfo& row);
// Judges a completed request for `row` and, when its body is the right one, stores it and
// records the row in the update manager's local manifest (in memory; writing the manifest is
// the caller's). Logs why an attempt failed when `logFailures`; a digest mismatch and a
// refused save are always logged.
FetchOutcome StoreReceived(const engine::WebRequest& request, const VersionFileRef& row,
                           const std::string& address, bool logFailures, std::uint64_t& bytes);

}  // namespace Brivok::detail
