/*
 * Switches the game between landscape and portrait and fits panels to the allowed aspect range.
 * HengPing (landscape) and ShuPing (portrait) set the engine's orientation, the canvas scalers and
 * the limits of each SafeArea. SafeArea::Apply then reads the screen, anchors its panel and passes
 * it to ScreenBlack, which sizes the bars from the gaps left over. Throughout, `island` set to
 * true means portrait. Changing the mode does not itself call Apply, so panels keep their anchors
 * until it runs.
 */
#include "ui/ScreenResolutionRatio.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Screen.h"

namespace Brivok {

namespace {

using engine::Screen;
using engine::ScreenOrientation;
using engine::Vector2;

void SetAutorotation(bool portrait, bool upsideDown, bool landLeft, bool landRight) {
    Screen::SetAutorotateToPortrait(portrait);
    Screen::SetAutorotateToPortraitUpsideDown(upsideDown);
    Screen::SetAutorotateToLandscapeLeft(landLeft);
    Screen::SetAutorotateToLandscapeRight(landRight);
}

// The gap is the total for both sides, so each bar gets half. Axis 0 sets the width and 1 the
// height; a bar that is not assigned is skipped.
void SetBar(engine::RectTransform* bar, float gap, int axis) {
    if (!bar) return;
    bar->gameObject()->SetActive(gap > 0);
    if (gap > 0) bar->SetSizeWithCurrentAnchors(axis, gap * 0.5f);
}

}  // namespace

void ScreenResolutionRatio::Start() {
    SetScalers({static_cast<float>(standardHight), static_cast<float>(standardWidth)}, 1);
    SetLandAll(false);
    if (InitStateHengping) {
        HengPing();
    } else {
        ShuPing();
    }
}

void ScreenResolutionRatio::HengPing() {
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    SetAutorotation(false, false, true, true);
    Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    height_ = testHight;
    width_ = testWidth;
    // standardHight is the horizontal reference here and the vertical one in ShuPing, so it
    // belongs to the long side in both modes. The match value changes with it, from 1 here to 0
    // there.
    SetScalers({static_cast<float>(standardHight), static_cast<float>(standardWidth)}, 1);
    SetLandAll(false);
}

void ScreenResolutionRatio::ShuPing() {
    Screen::SetOrientation(ScreenOrientation::Portrait);
    SetAutorotation(true, true, false, false);
    Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    height_ = testWidth;
    width_ = testHight;
    SetScalers({static_cast<float>(standardWidth), static_cast<float>(standardHight)}, 0);
    SetLandAll(true);
}

void ScreenResolutionRatio::OpenAutoRoation() {
    // Only the engine's rotation changes: the scalers and safe areas keep the values of the last
    // HengPing or ShuPing call.
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    SetAutorotation(true, true, true, true);
}

void ScreenResolutionRatio::CloseAutoRoation() {
    // Goes to portrait whatever the mode was before, again without touching scalers or safe areas.
    Screen::SetOrientation(ScreenOrientation::Portrait);
    SetAutorotation(true, true, false, false);
}

void ScreenResolutionRatio::SetScalers(Vector2 reference, float match) {
    for (const auto& scaler : canvasScalers) {
        if (!scaler) continue;
        scaler->referenceResolution = reference;
        scaler->matchWidthOrHeight = match;
    }
}

void ScreenResolutionRatio::SetLandAll(bool island) {
    for (const auto& area : safeAreas) {
        if (area) area->SetLand(island);
    }
}

void ScreenResolutionRatio::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("testHight", testHight);
    visitor.Field("testWidth", testWidth);
    visitor.Field("standardHight", standardHight);
    visitor.Field("standardWidth", standardWidth);
    visitor.Field("canvasScalers", canvasScalers);
    visitor.Field("safeAreas", safeAreas);
    visitor.Field("InitStateHengping", InitStateHengping);
}

// --- SafeArea ----------------------------------------------------------------------------------

void SafeArea::SetLand(bool value) {
    // Replaces any authored limits. In portrait the height to width ratio may run from 1024 / 768,
    // about 1.33, to 2400 / 1080, about 2.22; in landscape the same pairs are swapped.
    island = value;
    if (island) {
        Max_Screen_Width = 1080;
        Max_Screen_Hight = 2400;
        Min_Screen_Width = 768;
        Min_Screen_Hight = 1024;
    } else {
        Max_Screen_Width = 2400;
        Max_Screen_Hight = 1080;
        Min_Screen_Width = 1024;
        Min_Screen_Hight = 768;
    }
}

void SafeArea::Apply() {
    engine::RectTransform* panel = rect.get();
    if (!panel) return;
    const auto W = static_cast<float>(Screen::width());
    const auto H = static_cast<float>(Screen::height());
    const engine::Rect safe = Screen::safeArea();
    Vector2 min{0, 0}, max{1, 1};
    if (island) {
        const float maxR =
            static_cast<float>(Max_Screen_Hight) / static_cast<float>(Max_Screen_Width);
        const float minR =
            static_cast<float>(Min_Screen_Hight) / static_cast<float>(Min_Screen_Width);
        const float r = H / W;
        // The share of the height outside the safe area, taken off at both ends to keep the panel
        // centred. A 1080x2400 screen with a safe height of 2310 gives 90 / 2400 = 0.0375, so the
        // panel spans 0.0375 to 0.9625.
        const float d = (H - safe.height) / H;
        if (r > maxR) {
            const float k = (1 - maxR / r) * 0.5f;
            min = {0, k + d};
            max = {1, 1 - k - d};
        } else if (r < minR) {
            // Too square, so the sides are cut: at 1840x1840 r is 1 and k = (1 - 0.75) / 2 =
            // 0.125, which leaves a width of 1380 and a ratio of 4:3.
            const float k = (1 - r / minR) * 0.5f;
            min = {k, d};
            max = {1 - k, 1 - d};
        } else {
            min = {0, d};
            max = {1, 1 - d};
        }
    } else {
        const float maxR =
            static_cast<float>(Max_Screen_Width) / static_cast<float>(Max_Screen_Hight);
        const float minR =
            static_cast<float>(Min_Screen_Width) / static_cast<float>(Min_Screen_Hight);
        // Landscape takes its ratio from the safe area, whereas portrait uses the whole screen.
        const float r = safe.width / safe.height;
        if (r > maxR) {
            const float k = (1 - maxR / r) * 0.5f;
            min = {k, 0};
            max = {1 - k, 1};
        } else if (r < minR) {
            const float k = (1 - r / minR) * 0.5f;
            min = {0, k};
            max = {1, 1 - k};
        } else {
            // The whole horizontal margin is taken off each side: 2310 safe pixels out of 2400
            // give anchors at 0.0375 and 0.9625.
            min = {1 - safe.width / W, 0};
            max = {safe.width / W, 1};
        }
    }
    panel->SetAnchorMin(min);
    panel->SetAnchorMax(max);
    // With size and offsets at zero the panel fills exactly the rectangle between its anchors.
    panel->SetSizeDelta({0, 0});
    panel->SetOffsetMin({0, 0});
    panel->SetOffsetMax({0, 0});
    // Must come last, because SetRectInfo measures the panel's resulting rectangle.
    ScreenBlack::Instance().SetRectInfo(panel, island);
}

void SafeArea::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("rect", rect);
    visitor.Field("island", island);
    visitor.Field("Max_Screen_Width", Max_Screen_Width);
    visitor.Field("Max_Screen_Hight", Max_Screen_Hight);
    visitor.Field("Min_Screen_Width", Min_Screen_Width);
    visitor.Field("Min_Screen_Hight", Min_Screen_Hight);
}

// --- ScreenBlack -------------------------------------------------------------------------------

void ScreenBlack::SetRectInfo(engine::RectTransform* safeArea, bool island) {
    if (!safeArea) return;
    const auto W = static_cast<float>(Screen::width());
    const auto H = static_cast<float>(Screen::height());
    const engine::Rect r = safeArea->rect();
    // A panel larger than the screen would give a negative gap; it becomes 0, which hides the
    // bars. In landscape a panel 2220 wide on a 2400-pixel screen leaves 180, so left and right
    // get 90 each.
    const float g1 = island ? std::max(H - r.height, 0.0f) : std::max(W - r.width, 0.0f);
    const float g2 = island ? std::max(W - r.width, 0.0f) : std::max(H - r.height, 0.0f);
    SetBar(left.get(), g1, 0);
    SetBar(right.get(), g1, 0);
    SetBar(top.get(), g2, 1);
    SetBar(bottom.get(), g2, 1);
}

void ScreenBlack::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("left", left);
    visitor.Field("right", right);
    visitor.Field("top", top);
    visitor.Field("bottom", bottom);
}

}  // namespace Brivok
