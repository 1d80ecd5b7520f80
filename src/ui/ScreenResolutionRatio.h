#pragma once

// The per-panel safe area: ScreenResolutionRatio switches orientation and the canvases'
// reference resolution; every SafeArea panel re-anchors itself each fixed tick inside the
// device's safe area and aspect limits; ScreenBlack sizes the bars around it.

#include <vector>

#include "common/MonoSingleton.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace Brivok {

class SafeArea;

class ScreenResolutionRatio : public MonoSingleton<ScreenResolutionRatio> {
public:
    int testHight = 1080;
    int testWidth = 1920;
    // Design resolution.
    int standardHight = 1920;
    int standardWidth = 1080;
    std::vector<engine::Ref<engine::CanvasScaler>> canvasScalers;
    std::vector<engine::Ref<SafeArea>> safeAreas;
    // Start in landscape.
    bool InitStateHengping = false;

    // Landscape: orientation 3, both landscapes allowed, reference (1920, 1080) matching height.
    void HengPing();
    // Portrait: orientation 1, both portraits allowed, reference (1080, 1920) matching width.
    void ShuPing();
    void OpenAutoRoation();
    void CloseAutoRoation();
    void ChangeScreen() {}

    int height() const { return height_; }
    int width() const { return width_; }

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void SetScalers(engine::Vector2 reference, float match);
    void SetLandAll(bool island);

    int height_ = 1080;
    int width_ = 1920;
};

// A panel kept inside the device's safe area and the aspect limits, re-anchored every fixed
// tick. `island` is true while the app is in portrait.
class SafeArea : public engine::Component {
public:
    engine::Ref<engine::RectTransform> rect;
    bool island = false;
    int Max_Screen_Width = 2400;
    int Max_Screen_Hight = 1080;
    int Min_Screen_Width = 1024;
    int Min_Screen_Hight = 768;

    // Stores the flag and the reference sizes for it.
    void SetLand(bool value);
    // Anchors the panel for the current screen, zeroes its size delta and offsets, and has
    // ScreenBlack frame it.
    void Apply();

    void FixedUpdate() override { Apply(); }
    void Reflect(engine::FieldVisitor& visitor) override;
};

// Bars around a SafeArea panel.
class ScreenBlack : public MonoSingleton<ScreenBlack> {
public:
    engine::Ref<engine::RectTransform> left;
    engine::Ref<engine::RectTransform> right;
    engine::Ref<engine::RectTransform> top;
    engine::Ref<engine::RectTransform> bottom;

    // Left and right take half the gap along the long side, top and bottom half the gap along
    // the short side; a bar is shown only when its gap is positive. Missing bars are skipped.
    void SetRectInfo(engine::RectTransform* safeArea, bool island);
    void Reflect(engine::FieldVisitor& visitor) override;
};

}  // namespace Brivok
