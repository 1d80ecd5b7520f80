/*
 * Converts paths, lists and changes files, and answers questions about the device, the pointer and
 * the scene graph. The Safe* members check their arguments first and then work inside a Guarded
 * body, where an exception becomes a log entry and the failure value; SafeCopyFile has its own try
 * block because its message names two paths. Listings walk folders through detail::ListFolder
 * without a guard, so their exceptions reach the caller. The functions keep no state of their own
 * between calls.
 */
#include "common/GameUtility.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>

#include "common/FileTool.h"
#include "common/FileWalk.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"

namespace Brivok {

namespace fs = std::filesystem;

namespace {

using detail::ThrowIO;

std::string Replaced(std::string_view text, char from, char to) {
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

// The view borrows the bytes and must not outlive them. Its length is explicit, so zero bytes
// inside the data do not end it.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Rethrowing is the way to look inside an exception_ptr; anything not derived from std::exception
// has no text to offer. The pointer must not be null.
std::string Message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Runs `body`; a failure is logged as "<operation> failed! path = <path> <joint> <reason>" and
// answered with `onFailure`.
template <class T, class Body>
T Guarded(std::string_view operation, const std::string& path, std::string_view joint, T onFailure,
          Body&& body) {
    try {
        return body();
    } catch (...) {
        // The message is built inside the handler because std::current_exception is null once the
        // handler has ended.
        engine::Debug::LogError(std::string(operation) + " failed! path = " + path + " " +
                                std::string(joint) + " " + Message(std::current_exception()));
        return onFailure;
    }
}

bool IsFile(const std::string& path) {
    std::error_code error;
    // This follows links, so a link to a regular file counts, while a folder, a broken link or a
    // failed query gives false.
    return fs::is_regular_file(path, error);
}

// A file or a link: anything there that is not a folder.
bool IsNonFolderEntry(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a broken link still counts as an entry and can
    // be removed.
    const auto status = fs::symlink_status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

// Removes the file or link at `path`, read-only or not; a folder or nothing there is left.
void RemoveNonFolder(const std::string& path) {
    if (!IsNonFolderEntry(path)) return;
    // MakeWritable passes over links and remove does not follow them, so deleting a link leaves
    // its target unchanged.
    detail::MakeWritable(path);
    std::error_code error;
    fs::remove(path, error);
    if (error) ThrowIO("cannot delete", path, error);
}

void CollectFiles(const std::string& folder, const std::function<bool(const std::string&)>& keep,
                  std::vector<std::string>& found) {
    const auto listing = detail::ListFolder(folder);
    for (const std::string& name : listing.files) {
        if (keep(name)) found.push_back(detail::Joined(folder, name));
    }
    for (const std::string& name : listing.folders)
        CollectFiles(detail::Joined(folder, name), keep, found);
}

void CollectFolders(const std::string& folder, std::vector<std::string>& found) {
    for (const std::string& name : detail::ListFolder(folder).folders) {
        found.push_back(detail::Joined(folder, name));
        CollectFolders(found.back(), found);
    }
}

std::optional<std::vector<std::string>> FilesWhere(
    const std::string& path, const std::function<bool(const std::string&)>& keep) {
    // No path gives an empty optional; a folder where nothing matches gives an optional holding an
    // empty vector. Callers can tell the two apart.
    if (path.empty()) return std::nullopt;
    std::vector<std::string> found;
    CollectFiles(path, keep, found);
    return found;
}

}  // namespace

// ---- paths --------------------------------------------------------------------------------

std::string GameUtility::FormatToEnginePath(std::string_view path) {
    return Replaced(path, '\\', '/');
}

std::string GameUtility::FormatToSysFilePath(std::string_view path) {
    return Replaced(path, '/', '\\');
}

std::optional<std::string> GameUtility::FullPathToAssetPath(std::string_view full_path) {
    const std::string path = FormatToEnginePath(full_path);
    const std::string data = engine::Application::dataPath();
    if (!path.starts_with(data)) return std::nullopt;
    const std::string rest = path.substr(data.size());
    // "/game/app2/x" does not lie in "/game/app".
    if (!rest.empty() && !rest.starts_with('/')) return std::nullopt;
    return std::string(AssetsFolderName) + rest;
}

std::string GameUtility::GetFileExtension(std::string_view path) {
    // Only the last dot counts: "a.tar.gz" gives ".gz". A name whose single dot comes first, such
    // as ".profile", has no extension.
    std::string extension = fs::path(path).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// ---- listings -----------------------------------------------------------------------------

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    const std::string& path, const std::vector<std::string>& extensions, bool exclude) {
    return FilesWhere(path, [&](const std::string& name) {
        // Entries in extensions need the dot and lower case, since they are compared with
        // GetFileExtension's result: "lua" or ".LUA" matches no file. An entry "" matches files
        // without an extension.
        const bool listed = std::find(extensions.begin(), extensions.end(),
                                      GetFileExtension(name)) != extensions.end();
        // The comparison flips the choice when exclude is set: for {".lua"}, a.lua gives true !=
        // true, so it is dropped, and b.txt gives false != true, so it is kept. An empty list with
        // exclude keeps every file.
        return listed != exclude;
    });
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    const std::string& path, std::string_view pattern) {
    // fnmatch needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string glob(pattern);
    return FilesWhere(path, [&](const std::string& name) {
        // fnmatch alone would demand a dot for "*.*" and miss a name like "README", so that
        // pattern is tested first. With flags 0, matching is case-sensitive and "*" also takes a
        // leading dot.
        return glob == "*.*" || ::fnmatch(glob.c_str(), name.c_str(), 0) == 0;
    });
}

std::optional<std::vector<std::string>> GameUtility::GetAllFilesInFolder(const std::string& path) {
    return GetSpecifyFilesInFolder(path, "*.*");
}

std::optional<std::vector<std::string>> GameUtility::GetAllDirsInFolder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::vector<std::string> found;
    CollectFolders(path, found);
    return found;
}

void GameUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
    if (filePath.empty()) return;
    const fs::path folder = fs::path(filePath).parent_path();
    // A bare name such as "a.txt" has an empty parent, so there is no folder to create.
    if (!folder.empty()) engine::files::EnsureDirectory(folder);
}

void GameUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
    if (folderPath.empty()) return;
    engine::files::EnsureDirectory(folderPath);
}

// ---- safe reads and writes ----------------------------------------------------------------

bool GameUtility::SafeWriteAllBytes(const std::string& outFile,
                                    std::span<const std::uint8_t> data) {
    if (outFile.empty()) return false;
    return Guarded("SafeWriteAllBytes", outFile, "with err =", false, [&] {
        // Creating the folder belongs inside the guarded body: its exception then also ends as a
        // log entry and false.
        CheckFileAndCreateDirWhenNeeded(outFile);
        engine::files::WriteFileAtomic(outFile, AsText(data));
        return true;
    });
}

bool GameUtility::SafeWriteAllLines(const std::string& outFile,
                                    const std::vector<std::string>& data) {
    if (outFile.empty()) return false;
    return Guarded("SafeWriteAllLines", outFile, "with err =", false, [&] {
        CheckFileAndCreateDirWhenNeeded(outFile);
        FileTool::SaveFile(outFile, data);
        return true;
    });
}

bool GameUtility::SafeWriteAllText(const std::string& outFile, std::string_view data) {
    if (outFile.empty()) return false;
    return Guarded("SafeWriteAllText", outFile, "with err =", false, [&] {
        CheckFileAndCreateDirWhenNeeded(outFile);
        engine::files::WriteFileAtomic(outFile, data);
        return true;
    });
}

std::optional<std::vector<std::uint8_t>> GameUtility::SafeReadAllBytes(const std::string& inFile) {
    using Result = std::optional<std::vector<std::uint8_t>>;
    // A missing file is answered before Guarded is entered, so it leaves no error in the log; only
    // a failing read does.
    if (inFile.empty() || !IsFile(inFile)) return std::nullopt;
    return Guarded("SafeReadAllBytes", inFile, "with err =", Result(), [&] {
        const std::string content = engine::files::ReadFile(inFile);
        // Each char is converted to an unsigned byte, so -1 becomes 255. Empty content gives an
        // optional holding an empty vector, which differs from the failure value.
        return Result(std::in_place, content.begin(), content.end());
    });
}

std::optional<std::vector<std::string>> GameUtility::SafeReadAllLines(const std::string& inFile) {
    using Result = std::optional<std::vector<std::string>>;
    if (inFile.empty() || !IsFile(inFile)) return std::nullopt;
    // Guarded deduces its return type from the Result() argument, so the body wraps the lines in
    // the same type.
    return Guarded("SafeReadAllLines", inFile, "with err =", Result(),
                   [&] { return Result(FileTool::ReadFile(inFile)); });
}

std::optional<std::string> GameUtility::SafeReadAllText(const std::string& inFile) {
    using Result = std::optional<std::string>;
    if (inFile.empty() || !IsFile(inFile)) return std::nullopt;
    return Guarded("SafeReadAllText", inFile, "with err =", Result(),
                   [&] { return Result(FileTool::FileRead(inFile)); });
}

// ---- deletes, renames, copies -------------------------------------------------------------

void GameUtility::DeleteDirectory(const std::string& dirPath) {
    detail::DeleteTree(dirPath);
}

bool GameUtility::SafeClearDir(const std::string& folderPath) {
    if (folderPath.empty()) return false;
    return Guarded("SafeClearDir", folderPath, "with err =", false, [&] {
        std::error_code error;
        if (fs::is_directory(folderPath, error)) DeleteDirectory(folderPath);
        // DeleteDirectory removes the folder itself too, so it has to be created again; the same
        // call creates one that was not there.
        engine::files::EnsureDirectory(folderPath);
        return true;
    });
}

bool GameUtility::SafeDeleteDir(const std::string& folderPath) {
    // With no path there is nothing to delete, which counts as success here, whereas SafeClearDir
    // answers false because it has no folder to provide.
    if (folderPath.empty()) return true;
    return Guarded("SafeDeleteDir", folderPath, "with err:", false, [&] {
        std::error_code error;
        // symlink_status reports a link to a folder as a link, so the tree behind it is not
        // deleted.
        if (fs::is_directory(fs::symlink_status(folderPath, error))) DeleteDirectory(folderPath);
        return true;
    });
}

bool GameUtility::SafeDeleteFile(const std::string& filePath) {
    if (filePath.empty()) return true;
    return Guarded("SafeDeleteFile", filePath, "with err:", false, [&] {
        RemoveNonFolder(filePath);
        return true;
    });
}

bool GameUtility::SafeRenameFile(const std::string& sourceFileName,
                                 const std::string& destFileName) {
    if (sourceFileName.empty() || destFileName.empty()) return true;
    return Guarded("SafeRenameFile", sourceFileName, "with err:", false, [&] {
        if (!IsFile(sourceFileName)) return true;
        RemoveNonFolder(destFileName);
        detail::MakeWritable(sourceFileName);
        std::error_code error;
        // Unlike SafeCopyFile, this creates no destination folder; if that folder is missing, the
        // rename fails and the error is thrown below.
        fs::rename(sourceFileName, destFileName, error);
        if (error == std::errc::cross_device_link) {
            // Another file system: a move is a copy and a delete there.
            fs::copy_file(sourceFileName, destFileName, fs::copy_options::overwrite_existing,
                          error);
            // The source goes only after a successful copy. Both calls reuse error, so a failure
            // in either replaces the cross-device code and reaches the throw below, while success
            // clears it.
            if (!error) fs::remove(sourceFileName, error);
        }
        // ThrowIO quotes only one path, so the source is built into its first argument, giving
        // "cannot move 'a' to 'b': <reason>".
        if (error) ThrowIO("cannot move '" + sourceFileName + "' to", destFileName, error);
        return true;
    });
}

bool GameUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
    if (fromFile.empty() || toFile.empty()) return true;
    try {
        if (!IsFile(fromFile)) return true;
        // This comes after the source test, so a missing source leaves no new folder behind.
        CheckFileAndCreateDirWhenNeeded(toFile);
        // copy_file would write through a link at the destination into its target, and could not
        // open a read-only file. Removing the entry first makes the copy a new file.
        RemoveNonFolder(toFile);
        std::error_code error;
        fs::copy_file(fromFile, toFile, fs::copy_options::overwrite_existing, error);
        if (error) ThrowIO("cannot copy to", toFile, error);
        return true;
    } catch (...) {
        engine::Debug::LogError("SafeCopyFile failed! formFile = " + fromFile + ", toFile = " +
                                toFile + ", with err = " + Message(std::current_exception()));
        return false;
    }
}

// ---- device -------------------------------------------------------------------------------

std::string GameUtility::GetTimeStamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // duration_cast drops the fraction and does not round: 1700000000.9 seconds gives
    // "1700000000".
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string GameUtility::GetPlatform() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
            return "Android";
        case engine::RuntimePlatform::IPhonePlayer:
            return "IOS";
        default:
            return "Windows";
    }
}

bool GameUtility::IsMobile() {
    const auto platform = engine::Application::platform();
    // These are the two platforms that GetPlatform names separately; a mobile platform added to
    // one function needs adding to the other.
    return platform == engine::RuntimePlatform::Android ||
           platform == engine::RuntimePlatform::IPhonePlayer;
}

int GameUtility::GetInternet() {
    // The number is the enumerator's own value, so renumbering that enum changes what callers
    // receive.
    return static_cast<int>(engine::Application::internetReachability());
}

void GameUtility::NeverSleep() {
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
}

bool GameUtility::IsPointerOverSceneObject() {
    const engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return false;
    const engine::PointerEventData* touch = events->firstTouch();
    // With a finger down, its pointerId limits the question to that finger; the call without an
    // argument is for when there is none.
    return touch ? events->IsPointerOverGameObject(touch->pointerId)
                 : events->IsPointerOverGameObject();
}

bool GameUtility::GetPointerOverSceneObject(engine::GameObject*& pressObject) {
    // Resetting first means each early return leaves the caller with null and not with an object
    // from before.
    pressObject = nullptr;
    if (!IsPointerOverSceneObject()) return false;
    // This needs no null test: IsPointerOverSceneObject has just answered true, which it does only
    // with a current event system.
    const engine::EventSystem* events = engine::EventSystem::current();
    const engine::PointerEventData* touch = events->firstTouch();
    const auto hits = events->RaycastAll(touch ? touch->position : engine::Vector2{0, 0});
    if (hits.empty()) return false;
    // Only the first hit is used, so the result depends on the order in which RaycastAll returns
    // them. Its object may be null, hence the test on return.
    pressObject = hits.front().gameObject.get();
    return pressObject != nullptr;
}

engine::Transform* GameUtility::FindChildRecursion(engine::Transform* parent,
                                                   std::string_view name) {
    if (!parent) return nullptr;
    // The parent's own name is not compared. Each child is tested and then searched to its full
    // depth before the next one: with children A and C, and B below A, the order is A, B, C. Names
    // must match exactly, and recursion goes as deep as the tree.
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        if (child->gameObject()->name() == name) return child;
        if (engine::Transform* found = FindChildRecursion(child, name)) return found;
    }
    return nullptr;
}

}  // namespace Brivok
