#pragma once

// The application as the shell sees it: paths, platform, identity, frame rate, reachability,
// focus, quit and opened URLs. Every value is a setting of the player, so a test or a user can
// run the shell as any device.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
    WebGLPlayer,
    WindowsEditor,
    OSXEditor,
    LinuxEditor,
};

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

std::string_view PlatformName(RuntimePlatform platform);
// Accepts the names above case-insensitively, and "ios", "windows", "osx", "linux", "webgl".
std::optional<RuntimePlatform> ParsePlatform(std::string_view name);

struct ApplicationSettings {
    std::filesystem::path persistentDataPath;
    std::filesystem::path streamingAssetsPath;  // the read-only data folder
    std::filesystem::path dataPath;
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string identifier = "com.brivok.shell";
    std::string version = "1.0.0";
    std::string productName = "Brivok";
    int targetFrameRate = 60;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

class Application {
public:
    // Paths with forward slashes and no trailing slash.
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string dataPath();
    static RuntimePlatform platform();
    static bool isMobilePlatform();
    static const std::string& identifier();
    static const std::string& version();
    static const std::string& productName();

    // Frames per second the real clock aims at; 0 or less runs frames back to back.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    static bool isFocused();
    static bool isQuitting();
    // Ends the run after the current frame.
    static void Quit();

    // Headless: the URL is recorded (and logged) instead of opened.
    static void OpenURL(std::string url);
    static const std::vector<std::string>& openedUrls();
};

}  // namespace engine
