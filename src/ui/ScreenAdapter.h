#pragma once

// The common mask: one component holding four black bars that keep the game inside a window
// of 20:9 at most and 4:3 at least (long side to short side), optionally narrowed by the
// device's safe area, plus the panels (SafeAreaRect) that anchor themselves inside that window.
//
// The mask's state is static and lives for the whole run. Areas are fractions of the landscape
// screen: x is cut off the long side on each side, y off the short side at each end, and
// width = 1 - x, height = 1 - y.
//
// Orientation values are the engine's: Portrait 1, PortraitUpsideDown 2, LandscapeLeft 3,
// LandscapeRight 4, AutoRotation 5.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"

namespace engine {
class CanvasScaler;
}

namespace Brivok {

class SafeAreaRect;

class ScreenAdapter : public engine::Component {
public:
    // The four bars (authored), children of the mask; the mask's space is screen pixels with
    // the origin at the screen centre, and each bar's pivot sits on its screen-edge side.
    // Whatever canvas (and canvas scaler) the mask sits in, it lays itself over the screen at
    // one pixel per unit, as a root canvas does, when created, each frame and before the
    // bars are placed.
    engine::Ref<engine::RectTransform> top;
    engine::Ref<engine::RectTransform> bottom;
    engine::Ref<engine::RectTransform> left;
    engine::Ref<engine::RectTransform> right;

    static inline engine::Ref<ScreenAdapter> instance;
    // Aspect window: (lx, ly, 1 - lx, 1 - ly).
    static inline engine::Rect MaskArea{};
    // The aspect window narrowed by the horizontal safe-area inset: (m, ly, 1 - m, 1 - ly).
    static inline engine::Rect ShowArea{};
    // Registered panels in ascending order.
    static inline std::vector<engine::Ref<SafeAreaRect>> safeUI;
    static inline engine::Ref<SafeAreaRect> lastTick;
    static inline engine::Rect lastMaskRect{};
    static inline bool lastIsLand = false;
    static inline bool currentIsLand = false;
    static inline int m_InitMax = 0;
    static inline int m_InitMin = 0;
    static inline bool m_clipUnsafe = false;

    // Takes the screen's long and short side, switches to landscape, then computes the areas.
    // The switch refreshes the bars with the previous areas; the new ones apply from the next
    // refresh.
    static void Init();
    // Switches between landscape and portrait; does nothing when the wanted landscape-ness is
    // already the current one. Turns the engine's screen and re-anchors every panel.
    static void SetOrientation(int orientation);
    // The physical screen is in landscape (3 or 4).
    static bool IsLandscape();
    // Cut fractions that keep the screen between `wrate` (widest) and `hrate` (narrowest).
    static engine::Vector2 GetLimitRange(float wrate, float hrate);
    // GetLimitRange, widened to at least ShowArea's cut.
    static engine::Vector2 GetSafeLimitRange(float wrate, float hrate);
    static float SafeWidth();
    static float SafeHeight();
    static bool ClipUnsafeAreaByGame() { return m_clipUnsafe; }
    // A change refreshes the bars.
    static void SetClipUnsafeAreaByGame(bool value);
    // Re-anchors every registered panel, last to first, then refreshes the bars.
    static void RefreshExistUI();
    // Registers a panel after the last one of lower order (an equal order goes right after
    // the first panel of that order), then refreshes the bars.
    static void AttachNeedMaskUI(SafeAreaRect* safe);
    // Unregisters a panel; refreshes the bars only when it was the top-most one.
    static void DetachNeedMaskUI(SafeAreaRect* safe);
    // Shows and sizes the bars for the top-most panel's wish. Nothing happens while the
    // wanted area and orientation are the ones last applied, nor while no mask exists (they
    // are applied once one is created). Throws NullReferenceException when the mask lacks a
    // bar.
    static void TryUpdateMaskRect();
    // Writes "[Screen Adapter] " + info to the log in builds that define SCREEN_ADAPTER_INFO.
    static void LogInfo(std::string_view info);

    // Forgets the static state: for a new engine (tests, a restarted player).
    static void ResetState();

    // Becomes the instance; a second mask throws InvalidOperationException
    // ("commommask can only be one") and the first stays.
    void Awake() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    static void ApplyBars(const engine::Rect& r);
    void FitToScreen();
};

// A panel that must stay inside the safe window. Registers with the mask while enabled.
class SafeAreaRect : public engine::Component {
public:
    int order = 0;

    engine::RectTransform* rectTransform();
    float OperatorMaxRate() const { return m_operatorMaxRate; }
    // Re-anchors the panel at once.
    void SetOperatorMaxRate(float value);
    float OperatorMinRate() const { return m_opeartorMinRate; }
    void SetOperatorMinRate(float value);
    bool ClipUnSafeArea() const { return m_clipUnsafe; }
    // A change refreshes the bars.
    void SetClipUnSafeArea(bool value);

    // Anchors the panel inside the aspect window for its rates (x and y exchanged in
    // portrait); offsets stay as authored.
    void ApplySafeArea();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    friend class ScreenAdapter;
    engine::Ref<engine::RectTransform> _rect;
    engine::Ref<engine::CanvasScaler> scaler;
    // Whether the bars must also cover the unsafe margin while this panel is on top.
    bool m_clipUnsafe = false;
    float m_operatorMaxRate = 2.2222223f;  // 20 / 9
    float m_opeartorMinRate = 1.3333334f;  // 4 / 3
};

}  // namespace Brivok
