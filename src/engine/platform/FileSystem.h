#pragma once

// Whole-file reads and crash-safe writes, and the one place that turns untrusted relative
// names (manifest rows, server data) into paths. Every function may be called from any
// thread; failures throw engine::IOException with the path and the system's reason.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// Replaces the content of `path` with `bytes` so that a crash or power loss at any moment
// leaves either the old file or the new one, never a mix: the bytes go to a temporary file
// beside the target ("<name>.tmp.<pid>.<n>"), which is synced and then renamed over it, and
// the folder is synced. The folder must exist (nothing is created). On failure the temporary
// is removed, the target is left as it was, and IOException is thrown. A process killed
// mid-write may leave its temporary behind; readers of the target never see it.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Creates an empty temporary file beside `target`, named as WriteFileAtomic names its own, for
// a writer that fills it bit by bit (a download). Throws IOException when it cannot.
std::filesystem::path CreateTemporaryBeside(const std::filesystem::path& target);
// Puts a filled temporary in the place of `target` as WriteFileAtomic does (synced, renamed
// over it, the folder synced). On failure the temporary is removed and IOException thrown.
void ReplaceWithTemporary(const std::filesystem::path& temporary,
                          const std::filesystem::path& target);
// Removes the temporaries ("<name>.tmp.<pid>.<n>") in `folder` (and its sub-folders when
// `recursive`) that a process which no longer runs left behind; with `onlyOf`, only those of
// files of that name. A missing folder is fine. Returns how many went. Never throws.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder, bool recursive,
                                   std::string_view onlyOf = {});

// The whole content of a file. Throws IOException when it is missing or cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Same, but nullopt instead of the exception.
std::optional<std::string> TryReadFile(const std::filesystem::path& path);
// The content, or nullopt when nothing is at `path` (or a part of it that should be a folder is
// a file); any other failure throws IOException as ReadFile does.
std::optional<std::string> ReadFileIfExists(const std::filesystem::path& path);

// base/relative, lexically normalised, when it stays inside `base` (base itself included, as
// for "." or "a/.."). nullopt when `relative` is absolute, contains a NUL, or climbs out of
// `base` through "..". The check is lexical: it does not follow symlinks, so a folder whose
// content comes from outside must not contain symlinks that lead out.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& base,
                                                   std::string_view relative);

// Creates the folder and any missing parents; an existing folder is fine. Throws IOException
// when it cannot be created or something that is not a folder is in the way.
void EnsureDirectory(const std::filesystem::path& path);

}  // namespace engine::files
