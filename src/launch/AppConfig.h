#pragma once

// The configuration types around the app's configuration file "config.bytes".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/MonoSingleton.h"

namespace Brivok {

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
