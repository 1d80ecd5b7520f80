// Fuzzes the preference file reader: any file must load, or be moved aside as corrupt, and what
// loaded must save and load back the same.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/PlayerPrefsStore.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        engine::Debug::RemoveAllSinks();  // every corrupt input logs a line
        const auto path = std::filesystem::temp_directory_path() /
                          ("brivok-prefs-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = Folder() / "prefs.json";
    engine::files::WriteFileAtomic(file,
                                   std::string_view(reinterpret_cast<const char*>(data), size));
    engine::PlayerPrefsStore store(file);
    store.SetInt("fuzz.touched", 1);
    store.Save();
    const engine::PlayerPrefsStore again(file);
    if (again.GetInt("fuzz.touched") != 1) std::abort();
    return 0;
}
