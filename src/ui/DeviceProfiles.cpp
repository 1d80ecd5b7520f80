/*
 * Holds a fixed table of simulated screens and finds entries by name. The span handed out points
 * into the table, which lives for the whole run, while a lookup returns its own copy of the entry.
 */
#include "ui/DeviceProfiles.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Brivok {

namespace {

// Bottom inset, safe height and notch must add up to the screen height: 102 + 2202 + 132 = 2436
// for phone-19.5x9.
constexpr std::array kProfiles{
    DeviceProfile{"phone-20x9-notch", "20:9 phone, 90-pixel notch at the top", 1080, 2400,
                  engine::Rect{0, 0, 1080, 2310}, 90},
    DeviceProfile{"phone-19.5x9", "19.5:9 phone (1125x2436), notch and home indicator", 1125, 2436,
                  engine::Rect{0, 102, 1125, 2202}, 132},
    DeviceProfile{"phone-16x9", "16:9 phone, no notch", 1080, 1920, engine::Rect{0, 0, 1080, 1920},
                  0},
    DeviceProfile{"tablet-4x3", "4:3 tablet", 1536, 2048, engine::Rect{0, 0, 1536, 2048}, 0},
    DeviceProfile{"foldable-square", "square foldable, inner screen", 1840, 1840,
                  engine::Rect{0, 0, 1840, 1840}, 0},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The cast is needed because tolower is undefined for negative char values other than EOF.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::span<const DeviceProfile> DeviceProfiles() {
    return kProfiles;
}

std::optional<DeviceProfile> FindDeviceProfile(std::string_view name) {
    for (const DeviceProfile& profile : kProfiles) {
        if (SameIgnoringCase(profile.name, name)) return profile;
    }
    return std::nullopt;
}

}  // namespace Brivok
