#pragma once

// A version manifest (versions.csv) and its rows, and the comparison that yields the files to
// download. Rows are shared objects: a comparison hands out the remote manifest's own rows, and
// recording a new file puts that very row into the local manifest.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/Csv.h"

namespace Brivok {

// One row: a content file with its digest, size and the version folder that holds it.
class VersionFileInfo {
public:
    // Relative to the persistent data folder and to the server's version folder, "/"-separated.
    std::string path;
    // 32 lowercase hexadecimal digits; compared exactly.
    std::string md5;
    std::uint64_t size = 0;
    // The content version whose server folder holds the file; "" means the latest one.
    std::string version;

    VersionFileInfo() = default;
    VersionFileInfo(std::string path_, std::string md5_, std::uint64_t size_, std::string version_);

    void Reset(std::string md5_, std::uint64_t size_);
};

using VersionFileRef = std::shared_ptr<VersionFileInfo>;
using VersionQueue = std::deque<VersionFileRef>;

class VersionInfo {
public:
    // Paths with these prefixes (lowercased) belong to individually downloaded games.
    static constexpr std::string_view specialPrefix = "game_";
    static constexpr std::string_view specialPrefixLua = "luabytes/game_";

    std::string version;
    // Rows in file order; new rows are appended.
    std::vector<VersionFileRef> infoList;

    // Appends to infoList only; the path map takes the new rows in at the next lookup or
    // comparison.
    void AddFileInfo(VersionFileRef row);
    // Rebuilds the path map from infoList (a path listed twice: the later row wins, at the
    // earlier row's position). The map is kept up to date by itself for rows appended to
    // infoList; a list shortened or replaced in the middle, or a row's path changed, needs this.
    void CreateDict();
    // The row of that path (case-sensitive), or null.
    VersionFileRef GetVersionFileInfo(std::string_view fileName);

    // The rows of `target` that this (local) manifest lacks or holds with another MD5, in the
    // target's order, each size added to `size` (which is never reset). Nothing when none
    // differs. With `ignorePrefix` false, the per-game rows are left out.
    std::optional<VersionQueue> Diff(VersionInfo& target, bool ignorePrefix, std::uint64_t& size);
    // The same for the rows of one game: lowercased path starting with `gameName` or with
    // "luabytes/" + `gameName` (the name itself is not lowercased).
    std::optional<VersionQueue> DiffGame(VersionInfo& target, std::string_view gameName,
                                         std::uint64_t& size);
    // The same over every row.
    std::optional<VersionQueue> DiffAll(VersionInfo& target, std::uint64_t& size);

    // Records a downloaded file: a new path takes the row object itself (appended at the end);
    // a known path gets the row's MD5 and size and keeps its own version label.
    void UpdateVersionFileInfo(const VersionFileRef& row);

    // The manifest as records: the version, then path, md5, size, version per row.
    std::vector<Csv::Record> CreateCsvFile() const;
    // `target` with each row's version label taken from the local row of the same path and
    // MD5, otherwise `target.version`.
    VersionInfo& UpdateVersion(VersionInfo& target);

    // Parses manifest text. `local` decides the version of 3-field rows (the manifest's own
    // version, or "" for a remote manifest). Throws engine::FormatException on an empty text or
    // first line, a row with fewer than 3 fields or a size that is not a 32-bit unsigned
    // decimal number.
    static std::shared_ptr<VersionInfo> Parse(std::string_view text, bool local);

private:
    template <class Keep>
    std::optional<VersionQueue> Compare(VersionInfo& target, std::uint64_t& size, Keep keep);

    // The path map: an open-addressed table over `entries_`, one entry per distinct path in
    // order of first appearance, built once and then extended as rows are appended.
    struct PathEntry {
        std::uint32_t firstRow;   // where the path first appears in infoList
        std::uint32_t latestRow;  // the row that holds it (the last one listed)
        std::size_t hash;
    };
    void IndexRows();
    void IndexRow(std::uint32_t row);
    void Grow();
    const PathEntry* Find(std::string_view path, std::size_t hash) const;
    const PathEntry* Find(std::string_view path) const;

    std::vector<PathEntry> entries_;
    std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is free
    std::size_t indexedRows_ = 0;       // infoList rows taken into the map
    const VersionFileInfo* lastIndexed_ = nullptr;
};

// "1.0.2" style version numbers: two to four dot-separated non-negative integers. Throws
// engine::FormatException for anything else.
class ContentVersion {
public:
    explicit ContentVersion(std::string_view text);
    // Number by number from the left; a missing trailing number is lower than any present one.
    friend int Compare(const ContentVersion& a, const ContentVersion& b);
    friend bool operator>(const ContentVersion& a, const ContentVersion& b) {
        return Compare(a, b) > 0;
    }

private:
    std::vector<std::int64_t> parts_;
};

}  // namespace Brivok
