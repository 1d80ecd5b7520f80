#pragma once

// Path, file and device helpers for the scripts and the shell.
//
// The members named Safe* never throw: a failure is logged as an error in the member's own
// format ("SafeWriteAllBytes failed! path = <path> with err = <reason>", ...) and answered with
// false or an empty optional. The others let a file-system failure out as
// engine::IOException. Writes replace their file atomically.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Brivok {

class GameUtility {
public:
    static constexpr std::string_view AssetsFolderName = "Assets";

    // ---- paths ----------------------------------------------------------------------------
    // Every "\" becomes "/".
    static std::string FormatToEnginePath(std::string_view path);
    // Every "/" becomes "\".
    static std::string FormatToSysFilePath(std::string_view path);
    // "Assets" + what follows the application's data folder in `full_path` (separators made
    // "/"); none when the path does not lie in that folder.
    static std::optional<std::string> FullPathToAssetPath(std::string_view full_path);
    // The extension with its dot, lowercased: "a/B.LUA" → ".lua"; "" when there is none.
    static std::string GetFileExtension(std::string_view path);

    // ---- listings (recursive; a folder's files before its sub-folders, names in order) -----
    // None for an empty path. A missing folder throws.
    //
    // Files whose extension (as GetFileExtension gives it) is among `extensions`, or is not
    // among them when `exclude`.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, const std::vector<std::string>& extensions, bool exclude = false);
    // Files whose name matches the pattern ("*" and "?" wildcards; "*.*" matches every name).
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, std::string_view pattern);
    // Every file below the folder, its sub-folders included; none for an empty path.
    static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path);
    // Every folder below the folder, at any depth; none for an empty path.
    static std::optional<std::vector<std::string>> GetAllDirsInFolder(const std::string& path);

    // Create the folder holding the file (or the folder itself) when missing; nothing for an
    // empty path.
    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    // Creates the folder when it is missing; nothing for an empty path.
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);

    // ---- safe reads and writes ------------------------------------------------------------
    // False for an empty path; otherwise the folder is created when needed and the file
    // replaced (read-only or not). Lines are written each followed by "\n".
    static bool SafeWriteAllBytes(const std::string& outFile, std::span<const std::uint8_t> data);
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& data);
    static bool SafeWriteAllText(const std::string& outFile, std::string_view data);

    // None for an empty path or a missing file. Lines as FileTool::ReadFile splits them.
    static std::optional<std::vector<std::uint8_t>> SafeReadAllBytes(const std::string& inFile);
    // The file's lines; none for an empty path or a missing file.
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    // The file as text; none for an empty path or a missing file.
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);

    // ---- deletes, renames, copies ---------------------------------------------------------
    // Removes the folder with its whole content (read-only entries too). Throws.
    static void DeleteDirectory(const std::string& dirPath);
    // Deletes the folder's tree when it exists and makes the folder anew, empty. False for an
    // empty path.
    static bool SafeClearDir(const std::string& folderPath);
    // Deletes the folder's tree when it exists; true when nothing is left of it.
    static bool SafeDeleteDir(const std::string& folderPath);
    // Deletes the file when it exists; true when nothing is left of it.
    static bool SafeDeleteFile(const std::string& filePath);
    // Moves the file over any destination. A missing source changes nothing and answers true.
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    // Copies the file over any destination, creating the destination's folder. A missing
    // source changes nothing and answers true.
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);

    // ---- device ---------------------------------------------------------------------------
    // Current UTC time in whole Unix seconds, in decimal.
    static std::string GetTimeStamp();
    // "Android" on Android, "IOS" on iOS, "Windows" on every other platform.
    static std::string GetPlatform();
    static bool IsMobile();
    // 0 not reachable, 1 through a carrier data network, 2 through a local area network.
    static int GetInternet();
    // Screen sleep timeout "never" (-1).
    static void NeverSleep();

    // ---- pointer ----------------------------------------------------------------------------
    // Whether the first finger on the screen is over a UI element of the current event
    // system; without a finger down, whether any pointer (a mouse) is. False without an event
    // system.
    static bool IsPointerOverSceneObject();
    // `pressObject` becomes the top-most UI element under the first finger (under the origin
    // when no finger is down), and null when IsPointerOverSceneObject is false or nothing is
    // hit there; the result says whether it was set.
    static bool GetPointerOverSceneObject(engine::GameObject*& pressObject);

    // The first node below `parent` (depth first, a child before its own children and before
    // its later siblings) named `name`; null when none, or when `parent` is null.
    static engine::Transform* FindChildRecursion(engine::Transform* parent, std::string_view name);
};

}  // namespace Brivok
