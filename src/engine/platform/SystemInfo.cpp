/*
 * Answers questions about the device by reading the host at each call, from uname, sysconf and
 * small files under /sys and /proc; nothing is cached in memory. Where the host gives no answer,
 * the hardware queries fall back to a plain value, such as the architecture, 0 or -1, and do not
 * throw for a missing file. The unique identifier differs: it is stored in a file, and its first
 * call may write to disk and throw IOException.
 */
#include "engine/platform/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"

namespace engine {

namespace {

std::string Trimmed(std::string text) {
    // Takes unsigned char because std::isspace is undefined for negative values, which bytes above
    // 127 may be as plain char.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

std::string FirstLineOf(const std::filesystem::path& path) {
    const std::optional<std::string> text = files::TryReadFile(path);
    if (!text) return {};
    // Without a newline find gives npos, and the minimum then cuts the text at 256 bytes.
    return Trimmed(text->substr(0, std::min(text->find('\n'), std::size_t{256})));
}

utsname Uname() {
    utsname name{};
    // A failed call leaves every field an empty string.
    if (uname(&name) != 0) name = {};
    return name;
}

bool Hex32(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::string SystemInfo::deviceModel() {
    std::string model = FirstLineOf("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? std::string(Uname().machine) : model;
}

std::string SystemInfo::deviceName() {
    // Zeroed and passed one byte short, so the name stays terminated even when it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

DeviceType SystemInfo::deviceType() {
    return Application::isMobilePlatform() ? DeviceType::Handheld : DeviceType::Desktop;
}

std::string SystemInfo::deviceUniqueIdentifier() {
    const std::filesystem::path file =
        std::filesystem::path(Application::persistentDataPath()) / "device-id";
    std::string id = FirstLineOf(file);
    // A missing, shortened or upper-case identifier fails this test and is replaced by a new one.
    if (Hex32(id)) return id;
    std::random_device source;
    std::ostringstream digits;
    for (int i = 0; i < 4; ++i) {
        digits << std::hex;
        // The stream resets its width after each number, so it is set every round. 0xab becomes
        // 000000ab, and four rounds give exactly 32 digits.
        digits.width(8);
        digits.fill('0');
        digits << static_cast<std::uint32_t>(source());
    }
    id = digits.str();
    files::EnsureDirectory(file.parent_path());
    // Stored before it is returned: if the write throws, no caller has seen an identifier that the
    // next run would not know.
    files::WriteFileAtomic(file, id + "\n");
    return id;
}

std::string SystemInfo::operatingSystem() {
    const utsname name = Uname();
    return std::string(name.sysname) + " " + name.release + " " + name.version;
}

int SystemInfo::processorCount() {
    // hardware_concurrency() may return 0 when the count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string SystemInfo::processorType() {
    const std::optional<std::string> info = files::TryReadFile("/proc/cpuinfo");
    if (info) {
        std::istringstream lines(*info);
        for (std::string line; std::getline(lines, line);) {
            // rfind from position 0 tests for a prefix. The first such line with a colon wins, so
            // further cores are not read.
            if (line.rfind("model name", 0) == 0 || line.rfind("Hardware", 0) == 0) {
                const auto colon = line.find(':');
                if (colon != std::string::npos) return Trimmed(line.substr(colon + 1));
            }
        }
    }
    return Uname().machine;
}

int SystemInfo::systemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Multiplied as long long, then divided: 4194304 pages of 4096 bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

float SystemInfo::batteryLevel() {
    const std::filesystem::path supplies = "/sys/class/power_supply";
    std::error_code error;
    // A missing folder sets `error` and yields an empty range, which leads to the -1 below.
    for (const auto& entry : std::filesystem::directory_iterator(supplies, error)) {
        if (FirstLineOf(entry.path() / "type") != "Battery") continue;
        const std::string capacity = FirstLineOf(entry.path() / "capacity");
        // At most three digits get through, so std::stoi cannot throw; 87 gives 0.87 and 104 is
        // capped to 1. Anything else moves on to the next supply.
        if (capacity.empty() || capacity.size() > 3 ||
            !std::all_of(capacity.begin(), capacity.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        return static_cast<float>(std::min(100, std::stoi(capacity))) / 100.0f;
    }
    return -1.0f;
}

}  // namespace engine
