// What scripts reach of the common utilities: file and path helpers. Byte arrays cross as Lua
// strings; lists that the C++ side fills in are returned instead.

#include "common/FileTool.h"
#include "common/GameUtility.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "lua/LuaRegistry.h"

namespace {

using Brivok::FileTool;
using Brivok::GameUtility;
using Strings = std::vector<std::string>;

// GetMD5Hash is overloaded, so its address alone would not say which function to bind. Taking a
// string_view picks the form that reads the bytes without a copy.
std::string Md5(std::string_view bytes) {
    return FileTool::GetMD5Hash(bytes);
}
void SaveBytes(std::span<const std::uint8_t> bytes, const std::string& path,
               const std::string& filePathName) {
    FileTool::SaveFile(bytes, path, filePathName);
}
// Shares the script name "SaveFile" with SaveBytes. The two differ in argument count, two against
// three, and in the second argument, a list against a string.
void SaveLines(const std::string& path, const Strings& allLine) {
    FileTool::SaveFile(path, allLine);
}
// Has a script name of its own: as byte arrays cross as Lua strings, its three arguments would
// look just like those of SaveBytes. Unlike SaveBytes, it creates no folder.
void SaveFileTest(std::string_view txt, const std::string& path, const std::string& fileName) {
    FileTool::SaveFile(txt, path, fileName);
}
// Default arguments are not part of a function's type, so a pointer to the C++ function would lose
// the one for `exception`. Here an absent value becomes an empty string, which CollectionFile
// takes as "leave nothing out".
void DeleteByExtension(const std::string& path, std::string_view extension,
                       std::optional<std::string> exception) {
    // The temporary string from value_or lives until the call returns, so the string_view
    // parameter that looks at it stays valid.
    FileTool::DeleteAllFileByExtension(path, extension, exception.value_or(std::string()));
}
Strings CollectionFile(const std::string& folderName, std::string_view extension,
                       std::optional<std::string> exception) {
    // CollectionFile appends and never clears, so a new list for each call keeps the result to
    // what this call found.
    Strings list;
    FileTool::CollectionFile(folderName, extension, list, exception.value_or(std::string()));
    return list;
}
// The collector is a template argument, so each instance is a plain function with its own address,
// as Static needs. One body thus serves the three folder collectors that share this signature.
template <void (*Collect)(const std::string&, bool, Strings&)>
Strings Collected(const std::string& folderName, bool isFullName) {
    Strings list;
    Collect(folderName, isFullName, list);
    return list;
}
// Picks the overload with a single suffix. It applies `exception` to the top folder only; below
// that, ".zip" files are left out instead.
void CopyDirectoryExcept(const std::string& srcdir, const std::string& desPath,
                         std::string_view exception) {
    FileTool::CopyDirectory(srcdir, desPath, exception);
}
// Picks the overload with a list, whose suffixes apply at every depth. For scripts, a string or a
// list as third argument sets the two apart.
void CopyDirectoryExceptAll(const std::string& srcdir, const std::string& desPath,
                            const Strings& exceptions) {
    FileTool::CopyDirectory(srcdir, desPath, exceptions);
}
// An absent `exclude` counts as false. The optional result is passed on unchanged, so "no list"
// and an empty list stay distinct.
std::optional<Strings> FilesByExtension(const std::string& path, const Strings& extensions,
                                        std::optional<bool> exclude) {
    return GameUtility::GetSpecifyFilesInFolder(path, extensions, exclude.value_or(false));
}
std::optional<Strings> FilesByPattern(const std::string& path, std::string_view pattern) {
    return GameUtility::GetSpecifyFilesInFolder(path, pattern);
}

// Lua has no out parameters: the answer and the object under the pointer come back as two
// results.
int GetPointerOverSceneObject(lua_State* L) {
    return lua::Boundary(L, [](lua_State* state) {
        // Starts as null, so a defined pointer is pushed even when the call puts nothing there.
        engine::GameObject* pressObject = nullptr;
        const bool over = GameUtility::GetPointerOverSceneObject(pressObject);
        lua_pushboolean(state, over);
        // Pushed after the boolean, because Lua hands out results in push order: the script reads
        // the answer first, then the object. The 2 returned below must match the number of pushes.
        lua::StackOf<engine::GameObject*>::Push(state, pressObject);
        return 2;
    });
}

}  // namespace

// Functions whose C++ signature already suits Lua are bound directly; the wrappers above cover
// overloads, optional arguments and lists filled in by reference. Where one script name is
// registered twice, the signatures must stay distinguishable by their Lua values.
BRIVOK_LUA_BINDINGS(Common) {
    registry.Class<FileTool>("Brivok", "FileTool")
        .Static<&DeleteByExtension>("DeleteAllFileByExtension", {"path", "extension", "exception"})
        .Static<&CollectionFile>("CollectionFile", {"folderName", "extension", "exception"})
        .Static<&Collected<&FileTool::CollectionFolder>>("CollectionFolder",
                                                         {"folderName", "isFullName"})
        .Static<&Collected<&FileTool::CollectionBuildLuadFolder>>("CollectionBuildLuadFolder",
                                                                  {"folderName", "isFullName"})
        .Static<&Collected<&FileTool::CollectionBuildSubLuadFolder>>("CollectionBuildSubLuadFolder",
                                                                     {"folderName", "isFullName"})
        .Static<&FileTool::GetFileMd5>("GetFileMd5", {"fileName"})
        .Static<&Md5>("GetMD5Hash", {"bytes"})
        .Static<&FileTool::GetFileSize>("GetFileSize", {"fileName"})
        .Static<&FileTool::MakeSureFolderExists>("MakeSureFolderExists", {"folderPath"})
        .Static<&FileTool::FileRead>("FileRead", {"path"})
        .Static<&CopyDirectoryExcept>("CopyDirectory", {"srcdir", "desPath", "exception"})
        .Static<&CopyDirectoryExceptAll>("CopyDirectory", {"srcdir", "desPath", "exceptions"})
        .Static<&FileTool::CopyDirectoryAll>("CopyDirectoryAll", {"srcdir", "desPath"})
        .Static<&FileTool::CopyLua>("CopyLua", {"srcdir", "desPath", "suffix", "extension"})
        .Static<&FileTool::ClearFolder>("ClearFolder", {"path"})
        .Static<&SaveBytes>("SaveFile", {"bytes", "path", "filePathName"})
        .Static<&SaveLines>("SaveFile", {"path", "allLine"})
        .Static<&FileTool::ReadFile>("ReadFile", {"path"})
        .Static<&SaveFileTest>("SaveFileTest", {"txt", "path", "fileName"})
        .Static<&FileTool::GetFolderName>("GetFolderName", {"fullPath"})
        .Static<&FileTool::CreateRelativePath>("CreateRelativePath", {"startFolder", "fullPath"})
        .Static<&FileTool::RenameFolder>("RenameFolder", {"oldFullPath", "newFullPath"})
        .Static<&FileTool::FileContentReplace>("FileContentReplace", {"path", "srcStr", "desStr"})
        .Static<&FileTool::CreatePath>("CreatePath", {"path", "resPath"});

    // GetPointerOverSceneObject handles the Lua stack itself, so its C++ signature says nothing
    // about its results. RawStatic is therefore given the type by hand, a boolean and a game
    // object, which must change together with the pushes.
    registry.Class<GameUtility>("Brivok", "GameUtility")
        .Static<&GameUtility::FormatToEnginePath>("FormatToEnginePath", {"path"})
        .Static<&GameUtility::FormatToSysFilePath>("FormatToSysFilePath", {"path"})
        .Static<&GameUtility::GetPlatform>("GetPlatform")
        .Static<&GameUtility::IsMobile>("IsMobile")
        .Static<&GameUtility::GetInternet>("GetInternet")
        .Static<&GameUtility::NeverSleep>("NeverSleep")
        .Static<&GameUtility::GetTimeStamp>("GetTimeStamp")
        .Static<&GameUtility::IsPointerOverSceneObject>("IsPointerOverSceneObject")
        .RawStatic("GetPointerOverSceneObject", &GetPointerOverSceneObject,
                   lua::LuaType{lua::LuaType::Kind::Function,
                                {lua::LuaType{lua::LuaType::Kind::Results,
                                              {lua::LuaType::Kind::Boolean,
                                               lua::StackOf<engine::GameObject*>::Describe()}}}})
        .Static<&GameUtility::FindChildRecursion>("FindChildRecursion", {"parent", "name"})
        .Static<&GameUtility::FullPathToAssetPath>("FullPathToAssetPath", {"full_path"})
        .Static<&GameUtility::GetFileExtension>("GetFileExtension", {"path"})
        .Static<&FilesByPattern>("GetSpecifyFilesInFolder", {"path", "pattern"})
        .Static<&FilesByExtension>("GetSpecifyFilesInFolder", {"path", "extensions", "exclude"})
        .Static<&GameUtility::GetAllFilesInFolder>("GetAllFilesInFolder", {"path"})
        .Static<&GameUtility::GetAllDirsInFolder>("GetAllDirsInFolder", {"path"})
        .Static<&GameUtility::CheckFileAndCreateDirWhenNeeded>("CheckFileAndCreateDirWhenNeeded",
                                                               {"filePath"})
        .Static<&GameUtility::CheckDirAndCreateWhenNeeded>("CheckDirAndCreateWhenNeeded",
                                                           {"folderPath"})
        .Static<&GameUtility::SafeWriteAllBytes>("SafeWriteAllBytes", {"outFile", "data"})
        .Static<&GameUtility::SafeWriteAllLines>("SafeWriteAllLines", {"outFile", "data"})
        .Static<&GameUtility::SafeWriteAllText>("SafeWriteAllText", {"outFile", "data"})
        .Static<&GameUtility::SafeReadAllBytes>("SafeReadAllBytes", {"inFile"})
        .Static<&GameUtility::SafeReadAllLines>("SafeReadAllLines", {"inFile"})
        .Static<&GameUtility::SafeReadAllText>("SafeReadAllText", {"inFile"})
        .Static<&GameUtility::DeleteDirectory>("DeleteDirectory", {"dirPath"})
        .Static<&GameUtility::SafeClearDir>("SafeClearDir", {"folderPath"})
        .Static<&GameUtility::SafeDeleteDir>("SafeDeleteDir", {"folderPath"})
        .Static<&GameUtility::SafeDeleteFile>("SafeDeleteFile", {"filePath"})
        .Static<&GameUtility::SafeRenameFile>("SafeRenameFile", {"sourceFileName", "destFileName"})
        .Static<&GameUtility::SafeCopyFile>("SafeCopyFile", {"fromFile", "toFile"});
}
