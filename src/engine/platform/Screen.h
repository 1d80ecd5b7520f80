#pragma once

// The device screen: size in pixels, safe area, orientation and sleep settings.

#include <optional>

#include "engine/core/Math.h"

namespace engine {

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

struct ScreenSettings {
    int width = 1080;
    int height = 1920;
    std::optional<Rect> safeArea;  // the whole screen when unset
    float dpi = 420;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static Rect safeArea();
    // A device rotating, or a test resizing the window. Keeps the orientation as it is.
    static void SetResolution(int width, int height);
    static void SetSafeArea(const Rect& safeArea);

    static ScreenOrientation orientation();
    // Turning between portrait and landscape swaps width and height, and turns the safe area
    // with the screen, as a device does.
    static void SetOrientation(ScreenOrientation orientation);
    static bool autorotateToPortrait();
    static void SetAutorotateToPortrait(bool allowed);
    static bool autorotateToPortraitUpsideDown();
    static void SetAutorotateToPortraitUpsideDown(bool allowed);
    static bool autorotateToLandscapeLeft();
    static void SetAutorotateToLandscapeLeft(bool allowed);
    static bool autorotateToLandscapeRight();
    static void SetAutorotateToLandscapeRight(bool allowed);

    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
};

}  // namespace engine
