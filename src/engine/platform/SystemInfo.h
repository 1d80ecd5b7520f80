#pragma once

// What the device is: model, name, operating system, processor and memory, read from the host
// the shell runs on, and an identifier of the installation that stays the same from run to run.

#include <string>

namespace engine {

enum class DeviceType { Unknown, Handheld, Console, Desktop };

class SystemInfo {
public:
    // The machine's product name (DMI), or its architecture when the host does not say.
    static std::string deviceModel();
    // The host name.
    static std::string deviceName();
    static DeviceType deviceType();
    // 32 lower-case hexadecimal digits, made at random on first use and kept in the persistent
    // data folder, so that it lasts as long as the installation's data.
    static std::string deviceUniqueIdentifier();
    // "Linux 6.1.0-13-amd64 #1 SMP ..." : the kernel's name, release and version.
    static std::string operatingSystem();
    static int processorCount();
    // The processor's model name, or its architecture when the host does not say.
    static std::string processorType();
    // Physical memory in MiB.
    static int systemMemorySize();
    // The headless engine draws into memory.
    static std::string graphicsDeviceName() { return "Brivok software renderer"; }
    // Between 0 and 1, or -1 when the device has no battery it reports.
    static float batteryLevel();
    // False while the device has no unique identifier it can give (never here).
    static bool unsupportedIdentifier() { return false; }
};

}  // namespace engine
