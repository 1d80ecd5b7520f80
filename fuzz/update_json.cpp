// Fuzzes the readers of the update's JSON: config.bytes (and the copy of it that goes to the
// log), the server's version list and the shipped FileInfos.txt. Any text must end in a value
// or a FormatException.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Exceptions.h"
#include "update/AppConfig.h"
#include "update/PathAndName.h"
#include "update/UpdateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Brivok::AppConfig::Parse(text);
    } catch (const engine::FormatException&) {
    }
    (void)Brivok::AppConfig::WithoutCredentials(text);
    try {
        Brivok::UpdateManager::ParseVersionList(text);
    } catch (const engine::FormatException&) {
    }
    try {
        Brivok::PathAndName::ReadList(text);
    } catch (const engine::FormatException&) {
    }
    return 0;
}
