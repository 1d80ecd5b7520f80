#pragma once

// One entry of "FileInfos.txt", the list of files shipped in the read-only data folder that
// the first start copies into the persistent data folder. The file is a UTF-8 JSON array of
// {"path": ..., "pathName": ...} objects.

#include <string>
#include <string_view>
#include <vector>

namespace Brivok {

struct PathAndName {
    // The folder part of pathName, relative to the data folder; "" at the top level.
    std::string path;
    // The file's path relative to the data folder, "/" as separator.
    std::string pathName;

    // The entry for a file at `pathName` (its folder part becomes `path`).
    static PathAndName ForFile(std::string_view pathName);

    // Parses "FileInfos.txt" (a byte-order mark is skipped). Members other than the two are
    // ignored. Throws engine::FormatException when the text is not such an array or an entry
    // lacks a string member.
    static std::vector<PathAndName> ReadList(std::string_view json);
    // The file's text: a JSON array, one entry per line.
    static std::string WriteList(const std::vector<PathAndName>& entries);

    friend bool operator==(const PathAndName&, const PathAndName&) = default;
};

}  // namespace Brivok
