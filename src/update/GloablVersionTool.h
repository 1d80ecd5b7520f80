#pragma once

// The manifests of the current run and the operations on them: reading, comparing, recording
// downloads, writing the local manifest, and the first-start copy decision. Also the one place
// that turns manifest paths into files of the persistent data folder.
//
// Main thread only (the manifests are shared by every downloader of the run).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "update/VersionInfo.h"

namespace Brivok {

class GloablVersionTool {
public:
    static inline std::shared_ptr<VersionInfo> localVersionInfo;
    static inline std::shared_ptr<VersionInfo> remoteVersionInfo;

    static constexpr std::string_view kVersionFileName = "versions.csv";
    static constexpr std::string_view kCopyVersionKey = "copyVersion";

    // Whether the shipped files must be copied into the persistent data folder: no config.bytes
    // or versions.csv there, no stored copy version, or the shipped content version (the update
    // manager's resVersion) is newer than the stored copy version or the local manifest's. Any
    // failure on the way (unreadable manifest, a version that is not a version number) answers
    // true.
    static bool NeedCopy();

    // Reads `path` + "/versions.csv" as the local manifest (stored in localVersionInfo as soon
    // as its first line is read). Throws engine::IOException when the file is missing or
    // unreadable, engine::FormatException when it is not a manifest.
    static std::shared_ptr<VersionInfo> ReadLocalVersion(const std::string& path);
    // Parses a remote manifest (stored in remoteVersionInfo). Throws engine::FormatException.
    static std::shared_ptr<VersionInfo> ToRemoteVersionInfo(std::string_view content);
    // Reads the shipped versions.csv of the read-only data folder and hands it (also stored as
    // remoteVersionInfo) to `callback`. A failed read or parse is logged; no callback follows.
    static void ReadStreamingAssetsVersion(
        std::function<void(std::shared_ptr<VersionInfo>)> callback);

    // The comparisons of the current local and remote manifests. Precondition for the first
    // and the last: both manifests have been read (else they answer none). The game one answers
    // none before any remote manifest.
    static std::optional<VersionQueue> GetNeedDownLoad(std::uint64_t& size);
    static std::optional<VersionQueue> GetGameNeedDownLoad(std::string_view gameName,
                                                           std::uint64_t& size);
    static std::optional<VersionQueue> GetNeedDownLoadWebgl(std::uint64_t& size);
    static VersionFileRef GetRemoreVersionFileInfo(std::string_view fileName);

    // Records one downloaded file in the local manifest and writes the manifest.
    static void UpdateLocalVersion(const VersionFileRef& row);
    // Writes `manifest` as the local versions.csv of the persistent data folder, replacing the
    // file atomically (a crash leaves the old or the new manifest). Throws engine::IOException.
    // Files stored without a sync of their own (a batch's) are made durable first.
    static void WriteLocalVersion(const VersionInfo& manifest);
    // The same in two steps, so that the slow one can run off the main thread: the text of
    // `manifest` (main thread), then, on any thread, one sync of the file system that holds
    // `folder` (every file stored there so far reaches the disk) followed by the text written
    // as `folder`'s versions.csv. A killed run never leaves a manifest that lists a file the
    // disk does not hold whole. Throws engine::IOException.
    static std::string LocalVersionText(const VersionInfo& manifest);
    static void SyncAndWriteLocalVersion(const std::filesystem::path& folder,
                                         const std::string& text);

    // Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t GetTimeRandom();

    // Where the content file of a manifest path lives: inside the persistent data folder, or
    // none when the path is empty, absolute, holds a backslash or a NUL, or climbs out through
    // "..". Manifests and file lists come from outside; nothing may land elsewhere.
    static std::optional<std::filesystem::path> ResolveContentPath(std::string_view path);
    // Stores a downloaded file at its resolved place (folders created, the file replaced
    // atomically). Throws engine::IOException for an unsafe path or a file-system failure.
    static void SaveContentFile(std::string_view path, std::string_view bytes);

private:
    static inline std::function<void(std::shared_ptr<VersionInfo>)> pendingStreamingCallback;
};

}  // namespace Brivok
