#pragma once

// Internal to the common layer: the folder walking that the file utilities share.

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Brivok::detail {

// Throws engine::IOException "<what> '<path>': <the system's reason>".
[[noreturn]] void ThrowIO(std::string_view what, const std::string& path,
                          const std::error_code& error);

struct FolderListing {
    std::vector<std::string> files;    // everything that is not a folder, symbolic links too
    std::vector<std::string> folders;  // real folders only: a link to one is not followed
};

// The names in `folder`, each list in name order. Throws engine::IOException when the folder
// cannot be listed (missing, not a folder).
FolderListing ListFolder(const std::string& folder);

// `folder` + "/" + `name`, without doubling a "/" that `folder` already ends with.
std::string Joined(const std::string& folder, const std::string& name);

// Gives the owner write permission, which the file attributes' "read-only" means here.
// Throws engine::IOException when the permissions cannot be changed.
void MakeWritable(const std::string& path);

// Removes everything inside `folder`, making read-only entries writable first; the folder
// itself stays. Throws engine::IOException on the first entry that cannot be removed.
void ClearFolderContent(const std::string& folder);

// Removes the folder with everything inside it, as ClearFolderContent does.
void DeleteTree(const std::string& folder);

}  // namespace Brivok::detail
