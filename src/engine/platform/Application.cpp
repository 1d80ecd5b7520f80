/*
 * Answers the shell's questions about its device from the current engine's ApplicationState,
 * without asking the operating system. Setters write to the same state, so a change shows in the
 * next read. Quit and OpenURL only record the request there. Platform names are converted both
 * ways through two small tables.
 */
#include "engine/platform/Application.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Strings.h"

namespace engine {

namespace {
detail::ApplicationState& State() {
    return Engine::Current().application();
}

// Turns "/data/" into "/data"; the size check keeps a lone "/" from becoming an empty path.
std::string Portable(const std::filesystem::path& path) {
    std::string text = path.generic_string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

using strings::EqualsIgnoreCase;

// Used for both directions: a platform without a row here would print as "Unknown" and its name
// could not be parsed.
constexpr std::pair<RuntimePlatform, std::string_view> kPlatformNames[] = {
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::WebGLPlayer, "WebGLPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
};

// Accepted as input only; PlatformName always gives the full name. Android needs no alias because
// its name already matches in any case.
constexpr std::pair<std::string_view, RuntimePlatform> kPlatformAliases[] = {
    {"ios", RuntimePlatform::IPhonePlayer},  {"windows", RuntimePlatform::WindowsPlayer},
    {"osx", RuntimePlatform::OSXPlayer},     {"linux", RuntimePlatform::LinuxPlayer},
    {"webgl", RuntimePlatform::WebGLPlayer},
};
}  // namespace

std::string_view PlatformName(RuntimePlatform platform) {
    for (const auto& [value, name] : kPlatformNames) {
        if (value == platform) return name;
    }
    return "Unknown";
}

std::optional<RuntimePlatform> ParsePlatform(std::string_view name) {
    for (const auto& [value, text] : kPlatformNames) {
        if (EqualsIgnoreCase(text, name)) return value;
    }
    for (const auto& [alias, value] : kPlatformAliases) {
        if (EqualsIgnoreCase(alias, name)) return value;
    }
    return std::nullopt;
}

std::string Application::persistentDataPath() {
    return Portable(State().settings.persistentDataPath);
}
std::string Application::streamingAssetsPath() {
    return Portable(State().settings.streamingAssetsPath);
}
std::string Application::dataPath() {
    return Portable(State().settings.dataPath);
}
RuntimePlatform Application::platform() {
    return State().settings.platform;
}

// WebGL and the editors count as not mobile.
bool Application::isMobilePlatform() {
    const RuntimePlatform platform = State().settings.platform;
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::identifier() {
    return State().settings.identifier;
}
const std::string& Application::version() {
    return State().settings.version;
}
const std::string& Application::productName() {
    return State().settings.productName;
}
int Application::targetFrameRate() {
    return State().settings.targetFrameRate;
}
// Stored unchecked, as zero and negative rates have a meaning of their own.
void Application::SetTargetFrameRate(int framesPerSecond) {
    State().settings.targetFrameRate = framesPerSecond;
}

NetworkReachability Application::internetReachability() {
    return State().settings.internetReachability;
}

void Application::SetInternetReachability(NetworkReachability reachability) {
    State().settings.internetReachability = reachability;
}

bool Application::isFocused() {
    return State().focused;
}
bool Application::isQuitting() {
    return State().quitRequested;
}
// Returns to the caller at once; isQuitting is true from here on, even within the same frame.
void Application::Quit() {
    State().quitRequested = true;
}

void Application::OpenURL(std::string url) {
    // Logged first, because the move below gives the string away.
    Debug::Log("Application.OpenURL: " + url);
    State().openedUrls.push_back(std::move(url));
}

// The live list in call order, repeated URLs included. A later OpenURL may reallocate it, so do
// not hold references to its elements.
const std::vector<std::string>& Application::openedUrls() {
    return State().openedUrls;
}

}  // namespace engine
