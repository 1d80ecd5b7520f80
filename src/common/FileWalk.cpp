/*
 * Lists and deletes folders one level at a time, using error codes that ThrowIO turns into
 * engine::IOException. DeleteTree and ClearFolderContent call each other to go down a tree: the
 * content goes first, then the emptied folder. ListFolder puts links among the files, so a
 * deletion removes a link it meets inside a folder and does not enter it.
 */
#include "common/FileWalk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Exceptions.h"

namespace Brivok::detail {

namespace fs = std::filesystem;

void ThrowIO(std::string_view what, const std::string& path, const std::error_code& error) {
    throw engine::IOException(std::string(what) + " '" + path + "': " + error.message());
}

FolderListing ListFolder(const std::string& folder) {
    FolderListing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) ThrowIO("cannot list folder", folder, error);
    // A failing increment sets the iterator to the end and leaves its code in error, so the loop
    // stops and the check after it reports the failure.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (error) ThrowIO("cannot read", it->path().string(), error);
        auto name = it->path().filename().string();
        if (fs::is_directory(status)) {
            listing.folders.push_back(std::move(name));
        } else {
            listing.files.push_back(std::move(name));
        }
    }
    if (error) ThrowIO("cannot list folder", folder, error);
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    return listing;
}

std::string Joined(const std::string& folder, const std::string& name) {
    // An empty folder adds no "/", which would turn a relative name into one at the root.
    if (folder.empty()) return name;
    if (folder.ends_with('/')) return folder + name;
    return folder + "/" + name;
}

void MakeWritable(const std::string& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (error) ThrowIO("cannot read", path, error);
    if (fs::is_symlink(status)) return;  // a link has no permissions of its own
    if ((status.permissions() & fs::perms::owner_write) != fs::perms::none) return;
    // The add option keeps the other permission bits: 0444 becomes 0644.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    if (error) ThrowIO("cannot make writable", path, error);
}

void ClearFolderContent(const std::string& folder) {
    // Entries of a read-only folder cannot be removed, whatever their own permissions.
    MakeWritable(folder);
    // The names are collected before the first delete, so no directory is being iterated while its
    // entries go.
    const FolderListing listing = ListFolder(folder);
    for (const std::string& name : listing.folders)
        DeleteTree(Joined(folder, name));
    for (const std::string& name : listing.files) {
        const std::string file = Joined(folder, name);
        MakeWritable(file);
        std::error_code error;
        fs::remove(file, error);
        if (error) ThrowIO("cannot delete", file, error);
    }
}

void DeleteTree(const std::string& folder) {
    ClearFolderContent(folder);
    std::error_code error;
    fs::remove(folder, error);
    if (error) ThrowIO("cannot delete folder", folder, error);
}

}  // namespace Brivok::detail
