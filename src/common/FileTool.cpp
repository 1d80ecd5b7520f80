/*
 * Reads, writes, hashes, lists and copies files through static functions that keep no state
 * between calls, apart from the MD5 algorithm, which is fetched once. Folder listings come from
 * detail::ListFolder, and the callers recurse over its folders themselves. The SaveFile forms and
 * FileContentReplace write through WriteFileAtomic, while copies go through CopyOne. The
 * std::filesystem calls take an error_code, and ThrowIO turns failures into exceptions, except
 * where a missing file or folder counts as a normal answer.
 */
#include "common/FileTool.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "common/FileWalk.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"
#include "engine/platform/FileSystem.h"

namespace Brivok {

namespace fs = std::filesystem;

namespace {

using detail::ThrowIO;

// Incremental MD5 through OpenSSL's EVP interface. Throws std::runtime_error on failure.
class Md5 {
public:
    // Two failures end here: no context, or no algorithm. A failed fetch gives a null algorithm,
    // which a new context cannot start with. The unique_ptr frees the context when the constructor
    // throws.
    Md5() : context_(EVP_MD_CTX_new()) {
        if (!context_ || EVP_DigestInit_ex(context_.get(), Algorithm(), nullptr) != 1) {
            throw std::runtime_error("MD5 is not available");
        }
    }
    void Update(const void* data, std::size_t size) {
        // Empty input may come with a null pointer and adds nothing to the digest, so it never
        // reaches OpenSSL.
        if (size > 0 && EVP_DigestUpdate(context_.get(), data, size) != 1) {
            throw std::runtime_error("MD5 update failed");
        }
    }
    // Finishes the context, so call it once, after the last Update. Each byte gives two digits,
    // high half first: 0xa7 becomes "a7", and the 16 bytes of an MD5 make 32 characters.
    std::string HexDigest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) {
            throw std::runtime_error("MD5 final failed");
        }
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text(length * 2, '0');
        for (unsigned int i = 0; i < length; ++i) {
            text[2 * i] = kHex[digest[i] >> 4];
            text[2 * i + 1] = kHex[digest[i] & 15];
        }
        return text;
    }

private:
    // Fetched once: looking the algorithm up again for every digest costs more than hashing a
    // small file.
    static const EVP_MD* Algorithm() {
        static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return md5;
    }

    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// "a\r\nb\n" gives "a" and "b": "\r\n" counts as one line end, and as nothing follows the last
// "\n", no empty line is added. Empty lines in between are kept, so "a\n\nb" gives three.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Ends the last line too, so "a\r\nb" split and joined again becomes "a\nb\n". An empty list gives
// an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Replaces every `from` in `text` by `to`, left to right, never inside what was put in.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at every position and the loop would never end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so replacing "a" by "aa" comes to an end. A
    // match that only forms through a removal is left alone: taking "ab" out of "aabb" leaves
    // "ab".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Copies `from` over `to` (overwriting when asked), keeping nothing of what was there.
void CopyOne(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code error;
    const auto options =
        overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
    fs::copy_file(from, to, options, error);
    if (error) ThrowIO("cannot copy to", to.string(), error);
}

using SkipFile = std::function<bool(const std::string& fileName)>;

// `skipHere` filters the files of this folder and `skipBelow` those of every deeper one, which is
// why the recursion passes `skipBelow` twice. Folder names are not tested, and each folder is
// created before its files are copied, so empty folders are copied too.
void CopyTree(const fs::path& from, const fs::path& to, bool overwrite, const SkipFile& skipHere,
              const SkipFile& skipBelow) {
    engine::files::EnsureDirectory(to);
    const auto listing = detail::ListFolder(from.string());
    for (const std::string& name : listing.files) {
        if (skipHere && skipHere(name)) continue;
        CopyOne(from / name, to / name, overwrite);
    }
    for (const std::string& name : listing.folders)
        CopyTree(from / name, to / name, overwrite, skipBelow, skipBelow);
}

}  // namespace

// ---- digests ------------------------------------------------------------------------------

std::string FileTool::GetMD5Hash(std::span<const std::uint8_t> bytes) {
    return GetMD5Hash(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string FileTool::GetMD5Hash(std::string_view bytes) {
    try {
        Md5 md5;
        md5.Update(bytes.data(), bytes.size());
        return md5.HexDigest();
    } catch (const std::exception& e) {
        throw engine::Exception(std::string("GetMD5Hash() fail,error:") + e.what());
    }
}

std::string FileTool::GetFileMd5(const std::string& fileName) {
    std::error_code error;
    // A missing file, a folder or a path that cannot be examined gives "" here; only failures
    // after this point throw.
    if (!fs::is_regular_file(fileName, error)) return "";
    try {
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            ThrowIO("cannot open", fileName, std::error_code(errno, std::generic_category()));
        // Set up as soon as the descriptor is known to be good, so it is closed on return and on
        // every throw below.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        Md5 md5;
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                ThrowIO("cannot read", fileName, std::error_code(errno, std::generic_category()));
            }
            if (got == 0) break;
            md5.Update(buffer.data(), static_cast<std::size_t>(got));
        }
        return md5.HexDigest();
    } catch (const std::exception& e) {
        throw engine::Exception(std::string("GetMD5HashFromFile() fail,error:") + e.what());
    }
}

// ---- whole files --------------------------------------------------------------------------

void FileTool::SaveFile(std::span<const std::uint8_t> bytes, const std::string& path,
                        const std::string& filePathName) {
    // The name is joined to `path` as it is, so only a climb through ".." can leave it.
    std::string_view relative = filePathName;
    // Leading slashes are dropped for the check only, so that "/lua/a.txt" is judged as
    // "lua/a.txt" and not as an absolute path.
    while (relative.starts_with('/'))
        relative.remove_prefix(1);
    // Checked before any folder is created, so a refused name leaves the disk untouched. An empty
    // `path` stands for the current folder.
    if (!engine::files::ResolveInside(path.empty() ? "." : path, relative)) {
        throw engine::IOException("refusing to write '" + filePathName + "': it leads out of '" +
                                  path + "'");
    }
    engine::files::EnsureDirectory(path.empty() ? "." : path);
    if (const auto slash = filePathName.rfind('/'); slash != std::string::npos) {
        engine::files::EnsureDirectory(path + filePathName.substr(0, slash + 1));
    }
    engine::files::WriteFileAtomic(
        path + filePathName,
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void FileTool::SaveFile(std::string_view txt, const std::string& path,
                        const std::string& fileName) {
    engine::files::WriteFileAtomic(path + fileName, txt);
}

void FileTool::SaveFile(const std::string& path, const std::vector<std::string>& allLine) {
    engine::files::WriteFileAtomic(path, JoinLines(allLine));
}

std::vector<std::string> FileTool::ReadFile(const std::string& path) {
    return SplitLines(engine::strings::WithoutByteOrderMark(engine::files::ReadFile(path)));
}

std::string FileTool::FileRead(const std::string& path) {
    return std::string(engine::strings::WithoutByteOrderMark(engine::files::ReadFile(path)));
}

std::uint64_t FileTool::GetFileSize(const std::string& fileName) {
    std::error_code error;
    // On failure the returned size is the largest value of its type, so the error has to be looked
    // at first.
    const auto size = fs::file_size(fileName, error);
    if (error) ThrowIO("cannot get the size of", fileName, error);
    return size;
}

void FileTool::MakeSureFolderExists(const std::string& folderPath) {
    engine::files::EnsureDirectory(folderPath);
}

// ---- folders ------------------------------------------------------------------------------

void FileTool::ClearFolder(const std::string& path) {
    std::error_code error;
    if (!fs::is_directory(path, error)) return;
    detail::ClearFolderContent(path);
}

// Collects the whole list before deleting, so the walk never runs over a folder that is changing.
// A file already gone is no error for fs::remove; the first real failure throws and leaves the
// rest in place. With an empty `extension`, every file below `path` goes except those that
// `exception` holds back.
void FileTool::DeleteAllFileByExtension(const std::string& path, std::string_view extension,
                                        std::string_view exception) {
    std::vector<std::string> files;
    CollectionFile(path, extension, files, exception);
    for (const std::string& file : files) {
        std::error_code error;
        fs::remove(file, error);
        if (error) ThrowIO("cannot delete", file, error);
    }
}

void FileTool::CollectionFile(const std::string& folderName, std::string_view extension,
                              std::vector<std::string>& fileNameList, std::string_view exception) {
    const auto listing = detail::ListFolder(folderName);
    std::string skipped;
    // `extension` carries its dot while `exception` does not: ".txt" with "min.txt" takes "a.txt"
    // and leaves out "a.min.txt".
    if (!exception.empty()) skipped.append(".").append(exception);
    for (const std::string& name : listing.files) {
        if (!extension.empty() && fs::path(name).extension().string() != extension) continue;
        if (!skipped.empty() && name.ends_with(skipped)) continue;
        fileNameList.push_back(detail::Joined(folderName, name));
    }
    for (const std::string& name : listing.folders)
        CollectionFile(detail::Joined(folderName, name), extension, fileNameList, exception);
}

namespace {
bool IsScriptFolder(const std::string& name) {
    return name == "Start" || name == "Lobby" || name.starts_with("Game_");
}

// What lies below "Start" follows right behind it, before the next sibling. With bare names the
// nesting no longer shows: "Start/ui/icons" gives "Start", "ui", "icons".
void CollectScriptFolders(const std::string& folderName, bool isFullName, bool skipVscode,
                          std::vector<std::string>& list) {
    for (const std::string& name : detail::ListFolder(folderName).folders) {
        if (skipVscode && name == ".vscode") continue;
        if (!IsScriptFolder(name)) continue;
        const std::string full = detail::Joined(folderName, name);
        list.push_back(isFullName ? full : name);
        if (name == "Start") FileTool::CollectionBuildSubLuadFolder(full, isFullName, list);
    }
}
}  // namespace

void FileTool::CollectionFolder(const std::string& folderName, bool isFullName,
                                std::vector<std::string>& list) {
    CollectScriptFolders(folderName, isFullName, false, list);
}

void FileTool::CollectionBuildLuadFolder(const std::string& folderName, bool isFullName,
                                         std::vector<std::string>& list) {
    CollectScriptFolders(folderName, isFullName, true, list);
}

// Lists one whole level before going down: folders "a" and "b" with "a/c" give "a", "b", "c".
void FileTool::CollectionBuildSubLuadFolder(const std::string& folderName, bool isFullName,
                                            std::vector<std::string>& list) {
    const auto folders = detail::ListFolder(folderName).folders;
    for (const std::string& name : folders) {
        if (name != ".vscode") list.push_back(isFullName ? detail::Joined(folderName, name) : name);
    }
    for (const std::string& name : folders)
        CollectionBuildSubLuadFolder(detail::Joined(folderName, name), isFullName, list);
}

// ---- copies -------------------------------------------------------------------------------

void FileTool::CopyDirectory(const std::string& srcdir, const std::string& desPath,
                             std::string_view exception) {
    const std::string suffix(exception);
    // The top folder and those below it get different filters. With `exception` ".tmp", a
    // top-level "x.tmp" is left out but "sub/x.tmp" is copied, while a top-level "y.zip" is copied
    // but "sub/y.zip" is not. The empty suffix needs its own test, as every name ends with it.
    CopyTree(
        srcdir, desPath, true,
        [suffix](const std::string& name) { return !suffix.empty() && name.ends_with(suffix); },
        [](const std::string& name) { return name.ends_with(".zip"); });
}

void FileTool::CopyDirectory(const std::string& srcdir, const std::string& desPath,
                             const std::vector<std::string>& exceptions) {
    const SkipFile skip = [exceptions](const std::string& name) {
        return std::any_of(exceptions.begin(), exceptions.end(),
                           [&](const std::string& suffix) { return name.ends_with(suffix); });
    };
    CopyTree(srcdir, desPath, true, skip, skip);
}

void FileTool::CopyDirectoryAll(const std::string& srcdir, const std::string& desPath) {
    const SkipFile skip = [](const std::string& name) {
        return fs::path(name).extension() == ".meta";
    };
    CopyTree(srcdir, desPath, false, skip, skip);
}

void FileTool::CopyLua(const std::string& srcdir, const std::string& desPath,
                       std::string_view suffix, std::string_view extension) {
    engine::files::EnsureDirectory(desPath);
    for (const std::string& name : detail::ListFolder(srcdir).files) {
        // With an empty `suffix` every name passes the first test and ReplaceAll changes nothing,
        // so files keep their names; the second test still holds ".meta" files back.
        if (!name.ends_with(suffix) || name.ends_with(".meta")) continue;
        std::string target = name;
        ReplaceAll(target, suffix, extension);
        CopyOne(fs::path(srcdir) / name, fs::path(desPath) / target, true);
    }
}

// ---- names --------------------------------------------------------------------------------

std::string FileTool::GetFolderName(const std::string& fullPath) {
    const auto slash = fullPath.rfind('/');
    return slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
}

// For "Assets/Lua/Game_A/main.lua" and "Lua", cutting the file name leaves "Assets/Lua/Game_A/".
// The start is found at 7, so 7 + 3 = 10 characters go, leaving "/Game_A/", and both slashes are
// then trimmed. When `startFolder` is empty or not found, the folder part stays whole: "Res/a.txt"
// gives "Res".
std::string FileTool::CreateRelativePath(const std::string& startFolder,
                                         const std::string& fullPath) {
    const auto lastSlash = fullPath.rfind('/');
    std::string folder = lastSlash == std::string::npos ? "" : fullPath.substr(0, lastSlash + 1);
    if (const auto at = folder.find(startFolder); !startFolder.empty() && at != std::string::npos) {
        folder.erase(0, at + startFolder.size());
        if (folder.starts_with('/')) folder.erase(0, 1);
    }
    if (folder == "/") return "";
    if (folder.ends_with('/')) folder.pop_back();
    return folder;
}

void FileTool::RenameFolder(const std::string& oldFullPath, const std::string& newFullPath) {
    std::error_code error;
    fs::rename(oldFullPath, newFullPath, error);
    if (error) ThrowIO("cannot move folder to '" + newFullPath + "' from", oldFullPath, error);
}

// Works line by line, so a `srcStr` that holds a line break matches nothing. The file is rewritten
// even without a match, which still turns its line ends into "\n".
void FileTool::FileContentReplace(const std::string& path, std::string_view srcStr,
                                  std::string_view desStr) {
    std::vector<std::string> lines = SplitLines(engine::files::ReadFile(path));
    for (std::string& line : lines)
        ReplaceAll(line, srcStr, desStr);
    engine::files::WriteFileAtomic(path, JoinLines(lines));
}

void FileTool::CreatePath(const std::string& path, const std::string& resPath) {
    if (resPath.find('/') == std::string::npos) return;
    std::string folder = path;
    std::size_t start = 0;
    // With `path` "out" and "a/b/file", this creates "out/a", then "out/a/b", parents first. No
    // "/" follows "file", so the loop ends and that last part gets no folder.
    for (auto slash = resPath.find('/'); slash != std::string::npos;
         slash = resPath.find('/', start)) {
        folder += '/';
        folder += resPath.substr(start, slash - start);
        engine::files::EnsureDirectory(folder);
        start = slash + 1;
    }
}

}  // namespace Brivok
