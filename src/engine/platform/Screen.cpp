/*
 * Holds the screen as one natural, upright portrait frame plus the orientation it is physically
 * turned to, and derives what callers see from the two. Sizes and rectangles are converted from
 * the natural frame when read and into it when set, so turning the screen changes only `physical`
 * and never loses precision through repeated swaps. The requested orientation is kept apart,
 * because it may be AutoRotation. All state sits in the current engine's ScreenState, which
 * InitScreenState fills from the settings.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
detail::ScreenState& State() {
    return Engine::Current().screen();
}

// False for AutoRotation as well, though `physical` is never set to that here.
bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

// Natural-frame rectangle as seen in `o`. Turning left brings the natural top edge to the
// left side of the screen; turning right brings it to the right side.
Rect ToOrientation(const Rect& r, ScreenOrientation o, float w, float h) {
    switch (o) {
        case ScreenOrientation::PortraitUpsideDown:
            return {w - r.x - r.width, h - r.y - r.height, r.width, r.height};
        // With w = 1080, h = 1920 and 100 pixels lost at the top, {0, 0, 1080, 1820} becomes {100,
        // 0, 1820, 1080}: the gap is now on the left. y grows upwards.
        case ScreenOrientation::LandscapeLeft:
            return {h - r.y - r.height, r.x, r.height, r.width};
        case ScreenOrientation::LandscapeRight:
            return {r.y, w - r.x - r.width, r.height, r.width};
        default:
            return r;
    }
}

// The exact inverse of ToOrientation, with w and h still the natural size: {100, 0, 1820, 1080} in
// LandscapeLeft gives {0, 0, 1080, 1820} back. Change both together.
Rect FromOrientation(const Rect& r, ScreenOrientation o, float w, float h) {
    switch (o) {
        case ScreenOrientation::PortraitUpsideDown:
            return {w - r.x - r.width, h - r.y - r.height, r.width, r.height};
        case ScreenOrientation::LandscapeLeft:
            return {r.y, h - r.x - r.width, r.height, r.width};
        case ScreenOrientation::LandscapeRight:
            return {w - r.y - r.height, r.x, r.height, r.width};
        default:
            return r;
    }
}

// Maps Portrait to 0 up to LandscapeRight at 3; AutoRotation has no flag and must not be passed.
int AutorotateIndex(ScreenOrientation o) {
    return static_cast<int>(o) - 1;
}
}  // namespace

int Screen::width() {
    const auto& s = State();
    return IsLandscape(s.physical) ? s.naturalHeight : s.naturalWidth;
}

int Screen::height() {
    const auto& s = State();
    return IsLandscape(s.physical) ? s.naturalWidth : s.naturalHeight;
}

float Screen::dpi() {
    return State().dpi;
}

Rect Screen::safeArea() {
    const auto& s = State();
    const auto w = static_cast<float>(s.naturalWidth);
    const auto h = static_cast<float>(s.naturalHeight);
    return ToOrientation(s.naturalSafeArea.value_or(Rect{0, 0, w, h}), s.physical, w, h);
}

void Screen::SetResolution(int width, int height) {
    auto& s = State();
    const bool landscape = IsLandscape(s.physical);
    // The arguments are as seen now: 1920 × 1080 in landscape is stored as 1080 × 1920.
    s.naturalWidth = landscape ? height : width;
    s.naturalHeight = landscape ? width : height;
    // The old area belonged to the old size, so a caller that wants one calls SetSafeArea after
    // this, not before.
    s.naturalSafeArea.reset();
}

void Screen::SetSafeArea(const Rect& safeArea) {
    auto& s = State();
    s.naturalSafeArea = FromOrientation(safeArea, s.physical, static_cast<float>(s.naturalWidth),
                                        static_cast<float>(s.naturalHeight));
}

ScreenOrientation Screen::orientation() {
    // May be AutoRotation, so it does not tell how width() and height() are turned.
    return State().requested;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    auto& s = State();
    s.requested = orientation;
    // Auto-rotation leaves the device as it is held.
    if (orientation != ScreenOrientation::AutoRotation) s.physical = orientation;
}

bool Screen::autorotateToPortrait() {
    return State().autorotate[AutorotateIndex(ScreenOrientation::Portrait)];
}
void Screen::SetAutorotateToPortrait(bool allowed) {
    State().autorotate[AutorotateIndex(ScreenOrientation::Portrait)] = allowed;
}
bool Screen::autorotateToPortraitUpsideDown() {
    return State().autorotate[AutorotateIndex(ScreenOrientation::PortraitUpsideDown)];
}
void Screen::SetAutorotateToPortraitUpsideDown(bool allowed) {
    State().autorotate[AutorotateIndex(ScreenOrientation::PortraitUpsideDown)] = allowed;
}
bool Screen::autorotateToLandscapeLeft() {
    return State().autorotate[AutorotateIndex(ScreenOrientation::LandscapeLeft)];
}
void Screen::SetAutorotateToLandscapeLeft(bool allowed) {
    State().autorotate[AutorotateIndex(ScreenOrientation::LandscapeLeft)] = allowed;
}
bool Screen::autorotateToLandscapeRight() {
    return State().autorotate[AutorotateIndex(ScreenOrientation::LandscapeRight)];
}
void Screen::SetAutorotateToLandscapeRight(bool allowed) {
    State().autorotate[AutorotateIndex(ScreenOrientation::LandscapeRight)] = allowed;
}

int Screen::sleepTimeout() {
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
    State().sleepTimeout = timeout;
}

}  // namespace engine

namespace engine::detail {

void InitScreenState(ScreenState& state, const ScreenSettings& settings) {
    // A square screen counts as portrait.
    const bool landscape = settings.width > settings.height;
    state.physical = landscape ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    state.requested = state.physical;
    state.naturalWidth = landscape ? settings.height : settings.width;
    state.naturalHeight = landscape ? settings.width : settings.height;
    state.dpi = settings.dpi;
    // Comes last because the conversion needs the orientation and natural size set above.
    if (settings.safeArea) {
        state.naturalSafeArea = FromOrientation(*settings.safeArea, state.physical,
                                                static_cast<float>(state.naturalWidth),
                                                static_cast<float>(state.naturalHeight));
    }
}

}  // namespace engine::detail
