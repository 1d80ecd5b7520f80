#pragma once

// The configuration types around the app's configuration file "config.bytes".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MonoSingleton.h"

namespace Brivok {

// The object model of config.bytes. Keys match the fields case-sensitively; keys that match no
// field are skipped; a missing key leaves the field at its default.
struct AppConfig {
    std::int32_t channel = 0;
    std::optional<std::string> version;
    std::optional<std::string> gameParam;
    std::optional<std::string> connectServer;
    std::string updateUrl;
    bool openLog = false;
    std::string adJustToken;  // a credential: never logged
    bool isAdJustSandBox = false;
    std::string appsFlyerKey;  // a credential: never logged
    std::string appVersionUrl;
    std::vector<std::string> updateUrls = PlaceholderUpdateUrls();

    // Throws engine::FormatException for text that is not a JSON object or a key whose value
    // has the wrong JSON type.
    static AppConfig Parse(std::string_view text);
    // The text with the values of the two credentials taken out, for the log.
    static std::string WithoutCredentials(std::string_view text);

    // Build settings: the three placeholder update domains, and the default Adjust token the
    // loader falls back on when the file yields nothing.
    static std::vector<std::string> PlaceholderUpdateUrls();
    static std::string DefaultAdjustToken();
};

// The app-version prompt the scripts hand over. The shell reads only forceUpdate (a forced
// update hides the cancel button) and content (the dialog text; empty selects a default).
struct AppVersionConfig {
    std::string version;
    bool forceUpdate = false;
    std::string url;
    std::string content;
};

enum class GameIpType : std::int32_t { NeiWang1 = 1, NeiWang2 = 2, WaiWang = 3 };

// Which network the scripts' game server lies in; set in the scene, read by the scripts only.
class GameConfig : public MonoSingleton<GameConfig> {
public:
    GameIpType ipType = GameIpType::WaiWang;
    std::int32_t GetIpType() const { return static_cast<std::int32_t>(ipType); }
    void Reflect(engine::FieldVisitor& visitor) override;
};

struct BuildConfig {
    static constexpr const char* versionFileName = "versions.csv";
    static constexpr const char* configFileName = "config.bytes";
};

}  // namespace Brivok
