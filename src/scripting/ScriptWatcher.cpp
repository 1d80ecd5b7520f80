/*
 * Finds script edits by polling: a snapshot of the write times and sizes of the .lua files is
 * compared with the previous one, and a difference restarts the game scripts. Start takes the
 * first snapshot, so files already there do not count as changes. Update looks again once the
 * interval has passed, replaces the stored snapshot and only then asks XLuaManager for a restart,
 * so a script that fails to start is not reloaded until the next edit.
 */
#include "scripting/ScriptWatcher.h"

#include <system_error>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "scripting/XLuaManager.h"

namespace Brivok {

namespace fs = std::filesystem;

std::map<fs::path, ScriptWatcher::Stamp> ScriptWatcher::Scan() {
    std::map<fs::path, Stamp> found;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".lua") continue;
        if (found.size() >= kMaxFiles) {
            if (!warned_)
                engine::Debug::LogWarning("Script watch: more than " + std::to_string(kMaxFiles) +
                                          " files in '" + folder.generic_string() +
                                          "', the rest are not watched");
            warned_ = true;
            break;
        }
        const auto time = it->last_write_time(error);
        const auto size = it->file_size(error);
        if (!error) found[it->path()] = Stamp{time, size};
        // The loop ends on a set error, so the failure of one file, say one deleted between
        // listing and reading its size, is cleared here and costs only that entry.
        error.clear();
    }
    return found;
}

void ScriptWatcher::Start() {
    files_ = Scan();
    nextLook_ = engine::Time::realtimeSinceStartupAsDouble() + interval;
}

void ScriptWatcher::Update() {
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    if (now < nextLook_) return;
    nextLook_ = now + interval;
    auto current = Scan();
    std::size_t changed = 0;
    for (const auto& [path, stamp] : current) {
        const auto known = files_.find(path);
        if (known == files_.end() || !(known->second == stamp)) ++changed;
    }
    // A renamed file counts twice in the log line: as new under its new path above, as missing
    // under its old path here.
    for (const auto& [path, stamp] : files_) {
        if (!current.count(path)) ++changed;
    }
    files_ = std::move(current);
    if (changed == 0) return;
    ++reloads;
    engine::Debug::Log("Scripts reloaded from '" + folder.generic_string() + "': " +
                       std::to_string(changed) + (changed == 1 ? " file" : " files") + " changed");
    XLuaManager::Instance().StartGame();
}

}  // namespace Brivok
