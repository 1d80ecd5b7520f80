#pragma once

// Named devices the player can pretend to be: screen size, safe area and notch, held upright
// (portrait; the content turns to landscape itself). Origin bottom-left, as the engine's screen.

#include <optional>
#include <span>
#include <string_view>

#include "engine/core/Math.h"

namespace Brivok {

struct DeviceProfile {
    std::string_view name;
    std::string_view description;
    int width = 0;
    int height = 0;
    engine::Rect safeArea;  // the whole screen for devices without notch or rounded insets
    int notch = 0;          // height of the cut-out at the top, in pixels (0: none)
};

std::span<const DeviceProfile> DeviceProfiles();
// Exact name, ignoring case; none when unknown.
std::optional<DeviceProfile> FindDeviceProfile(std::string_view name);

}  // namespace Brivok
