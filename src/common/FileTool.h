#pragma once

// File, hashing and folder-walking helpers for the update pipeline, the scripts and the
// content tools. Paths are plain strings with "/" as separator.
//
// Errors: unless a member says otherwise, a file-system failure throws engine::IOException
// naming the path and the system's reason. The two MD5 members wrap any failure in an
// engine::Exception whose message starts with their own prefix.
//
// Files that the update pipeline writes (SaveFile) are replaced atomically: a crash leaves the
// old file or the new one, never a mix.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Brivok {

class FileTool {
public:
    // MD5 of the bytes as 32 lowercase hexadecimal digits. Failure: engine::Exception
    // "GetMD5Hash() fail,error:" + the reason.
    static std::string GetMD5Hash(std::span<const std::uint8_t> bytes);
    static std::string GetMD5Hash(std::string_view bytes);
    // MD5 of a file's content in the same form; "" when there is no such file. Failure:
    // engine::Exception "GetMD5HashFromFile() fail,error:" + the reason.
    static std::string GetFileMd5(const std::string& fileName);

    // Writes `bytes` to `path + filePathName` (joined as they are, no separator added),
    // creating the folder `path` and, when `filePathName` holds a "/", the folder
    // `path + filePathName` up to its last "/". An existing file is replaced. `filePathName`
    // usually comes from a server's manifest: one that climbs out of `path` through ".." (or
    // holds a NUL) is refused with engine::IOException and nothing is written.
    static void SaveFile(std::span<const std::uint8_t> bytes, const std::string& path,
                         const std::string& filePathName);
    // Writes the text to `path + fileName`, replacing any file there. The folder must exist.
    static void SaveFile(std::string_view txt, const std::string& path,
                         const std::string& fileName);
    // Writes the lines to `path`, each followed by "\n". The folder must exist.
    static void SaveFile(const std::string& path, const std::vector<std::string>& allLine);

    // All lines of the file ("\n", "\r\n" and "\r" end a line; a UTF-8 byte-order mark is
    // dropped).
    static std::vector<std::string> ReadFile(const std::string& path);
    // The whole file as text (a UTF-8 byte-order mark is dropped).
    static std::string FileRead(const std::string& path);
    // The file's size in bytes.
    static std::uint64_t GetFileSize(const std::string& fileName);
    // Creates the folder (with its parents) when it is missing.
    static void MakeSureFolderExists(const std::string& folderPath);

    // Empties the folder (when it exists) and keeps it: sub-folders are cleared and removed,
    // read-only files made writable and removed. Symbolic links are removed, never followed.
    static void ClearFolder(const std::string& path);
    // Deletes what CollectionFile collects.
    static void DeleteAllFileByExtension(const std::string& path, std::string_view extension,
                                         std::string_view exception = {});
    // Appends, recursively, the names of the files below `folderName` (joined to it with "/")
    // whose extension (".lua") equals `extension` (every file when it is empty), leaving out
    // those whose name ends with "." + `exception` when `exception` is not empty. A folder's
    // files come before its sub-folders; both in name order. A missing folder throws.
    static void CollectionFile(const std::string& folderName, std::string_view extension,
                               std::vector<std::string>& fileNameList,
                               std::string_view exception = {});
    // The folders of the script tree: the immediate sub-folders named "Start" or "Lobby" or
    // starting with "Game_" (full paths when `isFullName`, else bare names); for "Start", also
    // every folder below it through CollectionBuildSubLuadFolder.
    static void CollectionFolder(const std::string& folderName, bool isFullName,
                                 std::vector<std::string>& list);
    // Like CollectionFolder, skipping ".vscode" folders.
    static void CollectionBuildLuadFolder(const std::string& folderName, bool isFullName,
                                          std::vector<std::string>& list);
    // Every sub-folder but ".vscode", then the same for every sub-folder, recursively.
    static void CollectionBuildSubLuadFolder(const std::string& folderName, bool isFullName,
                                             std::vector<std::string>& list);

    // Copies the tree, overwriting, without the files whose name ends with `exception` (none
    // left out when it is empty); sub-folders are copied without their ".zip" files.
    static void CopyDirectory(const std::string& srcdir, const std::string& desPath,
                              std::string_view exception);
    // Copies the tree, overwriting, without the files whose name ends with any of `exceptions`.
    static void CopyDirectory(const std::string& srcdir, const std::string& desPath,
                              const std::vector<std::string>& exceptions);
    // Copies the tree without overwriting existing files, leaving out ".meta" files.
    static void CopyDirectoryAll(const std::string& srcdir, const std::string& desPath);
    // Copies the files of `srcdir` (not below it) whose name ends with `suffix` (".lua"), but
    // no ".meta" file, to `desPath` (created when missing), with `suffix` in the name replaced
    // by `extension` (".lua" → ".bytes"), overwriting.
    static void CopyLua(const std::string& srcdir, const std::string& desPath,
                        std::string_view suffix, std::string_view extension);

    // The last "/"-separated element ("" after a trailing "/").
    static std::string GetFolderName(const std::string& fullPath);
    // The folder of `fullPath` relative to `startFolder`: "Assets/Lua/Game_A/main.lua" with
    // start "Lua" gives "Game_A"; a file right in the start folder gives "".
    static std::string CreateRelativePath(const std::string& startFolder,
                                          const std::string& fullPath);
    // Moves the folder to its new path.
    static void RenameFolder(const std::string& oldFullPath, const std::string& newFullPath);
    // Rewrites the file with `srcStr` replaced by `desStr` in every line (lines end in "\n").
    static void FileContentReplace(const std::string& path, std::string_view srcStr,
                                   std::string_view desStr);
    // For `resPath` "a/b/file", creates path + "/a" and path + "/a/b" when missing; does
    // nothing when `resPath` holds no "/".
    static void CreatePath(const std::string& path, const std::string& resPath);
};

}  // namespace Brivok
