#include "engine/platform/FileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "engine/core/Exceptions.h"

namespace engine::files {

namespace {

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void ThrowIO(std::string_view what, const std::filesystem::path& path, int error) {
    throw IOException(std::string(what) + " '" + path.string() + "': " + ErrorText(error));
}

// Closes on scope exit unless released; keeps the error paths below short.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports close's own error, which can be the first sign of a failed write.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::atomic<unsigned long> temporaryCounter{0};

// Opens a new temporary beside `target`. O_EXCL so that a leftover of a dead process that had
// the same pid, or anything planted under that name, is never written through.
std::filesystem::path OpenTemporary(const std::filesystem::path& target, int& fd) {
    const std::string prefix =
        target.filename().string() + ".tmp." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = target;
        candidate.replace_filename(prefix + std::to_string(temporaryCounter.fetch_add(1)));
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return candidate;
        if (errno != EEXIST) ThrowIO("cannot write", target, errno);
    }
    ThrowIO("cannot write", target, EEXIST);
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return errno;
    // Some file systems cannot sync a folder and say so with EINVAL; the rename is as durable
    // there as it can be made.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return errno;
    return fd.Close();
}

// Reads the whole file, or returns the errno that stopped it.
int ReadWhole(const std::filesystem::path& path, std::string& out) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
        out.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    int rawFd = -1;
    const auto temporary = OpenTemporary(path, rawFd);
    FileDescriptor fd(rawFd);
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        ThrowIO("cannot write", path, error);
    };
    if (const int error = WriteAll(fd.get(), bytes)) fail(error);
    if (::fsync(fd.get()) != 0) fail(errno);
    if (const int error = fd.Close()) fail(error);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);

    auto folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (const int error = SyncFolder(folder)) {
        // The new content is in place; only its durability across a power loss is in doubt.
        ThrowIO("wrote but cannot sync the folder of", path, error);
    }
}

std::filesystem::path CreateTemporaryBeside(const std::filesystem::path& target) {
    int rawFd = -1;
    auto temporary = OpenTemporary(target, rawFd);
    FileDescriptor fd(rawFd);
    if (const int error = fd.Close()) {
        ::unlink(temporary.c_str());
        ThrowIO("cannot write", target, error);
    }
    return temporary;
}

void ReplaceWithTemporary(const std::filesystem::path& temporary,
                          const std::filesystem::path& target) {
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        ThrowIO("cannot write", target, error);
    };
    {
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CLOEXEC));
        if (fd.get() < 0) fail(errno);
        if (::fsync(fd.get()) != 0) fail(errno);
        if (const int error = fd.Close()) fail(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (const int error = SyncFolder(folder)) {
        ThrowIO("wrote but cannot sync the folder of", target, error);
    }
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder, bool recursive,
                                   std::string_view onlyOf) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return 0;
    std::size_t removed = 0;
    const auto visit = [&](const std::filesystem::directory_entry& entry) {
        if (!entry.is_regular_file(error)) return;
        const std::string name = entry.path().filename().string();
        const auto mark = name.rfind(".tmp.");
        if (mark == std::string::npos || mark == 0) return;
        if (!onlyOf.empty() && std::string_view(name).substr(0, mark) != onlyOf) return;
        // "<name>.tmp.<pid>.<n>", both numbers in digits only.
        const std::string tail = name.substr(mark + 5);
        const auto dot = tail.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == tail.size()) return;
        const std::string pidText = tail.substr(0, dot);
        const std::string counter = tail.substr(dot + 1);
        const auto digits = [](const std::string& text) {
            return text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(pidText) || !digits(counter)) return;
        const auto pid = static_cast<pid_t>(std::stol(pidText));
        // A writer that still runs (this process, or another player on the same folder) is
        // left alone; only what a dead process left behind goes.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) return;
        if (std::filesystem::remove(entry.path(), error)) ++removed;
    };
    if (recursive) {
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            visit(*it);
        }
    } else {
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            visit(*it);
        }
    }
    return removed;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::string content;
    if (const int error = ReadWhole(path, content)) ThrowIO("cannot read", path, error);
    return content;
}

std::optional<std::string> TryReadFile(const std::filesystem::path& path) {
    std::string content;
    if (ReadWhole(path, content) != 0) return std::nullopt;
    return content;
}

std::optional<std::string> ReadFileIfExists(const std::filesystem::path& path) {
    std::string content;
    if (const int error = ReadWhole(path, content)) {
        if (error == ENOENT || error == ENOTDIR) return std::nullopt;
        ThrowIO("cannot read", path, error);
    }
    return content;
}

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& base,
                                                   std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    const std::filesystem::path name(relative);
    if (name.has_root_name() || name.has_root_directory()) return std::nullopt;
    // Normalised on its own, a name that climbs out of its folder keeps a leading "..":
    // "a/../../b" becomes "../b". Whatever `base` holds cannot change that.
    const auto normal = name.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return std::nullopt;
    if (normal.empty() || normal == ".") return base.lexically_normal();
    return (base / normal).lexically_normal();
}

void EnsureDirectory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        throw IOException("cannot create folder '" + path.string() + "': " + error.message());
    }
    if (!std::filesystem::is_directory(path, error)) {
        ThrowIO("cannot create folder", path, error ? error.value() : ENOTDIR);
    }
}

}  // namespace engine::files
