/*
 * Works out in Init how much of the screen to cut, then applies the cut in two ways: panels move
 * their anchors inwards and black bars cover the margins. Screen size and safe area flow into
 * MaskArea and ShowArea; panels read ShowArea through GetSafeLimitRange, and TryUpdateMaskRect
 * picks one of the two areas for the bars. Registering a panel, turning the screen and changing a
 * clip flag all end in TryUpdateMaskRect, which skips work already applied. The sums use the long
 * and short side, and x and y change places only when written out in portrait.
 */
#include "ui/ScreenAdapter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace Brivok {

namespace {

using engine::Rect;
using engine::Screen;
using engine::ScreenOrientation;
using engine::Vector2;
using engine::Vector3;

constexpr float kMaxRate = 2.2222223f;  // 20 / 9
constexpr float kMinRate = 1.3333334f;  // 4 / 3

// Automatic rotation (5) counts as not landscape here, which is why IsLandscape handles it before
// calling this.
bool IsLandOrientation(int orientation) {
    return orientation == 3 || orientation == 4;
}

void Show(engine::RectTransform& bar, Vector2 size, Vector3 position) {
    bar.SetSizeDelta(size);
    bar.SetLocalPosition(position);
    bar.gameObject()->SetActive(true);
}

}  // namespace

void ScreenAdapter::Init() {
    m_InitMax = std::max(Screen::width(), Screen::height());
    m_InitMin = std::min(Screen::width(), Screen::height());
    // Both side lengths must be set before this call, because it can re-anchor the panels and size
    // the bars from them.
    SetOrientation(3);

    const auto L = static_cast<float>(m_InitMax);
    const Rect sa = Screen::safeArea();
    const float longSide = sa.width > sa.height ? sa.width : sa.height;
    // The larger of the two end margins is used for both ends, as a fraction of the long side.
    // With a long side of 2436 and a safe area at x = 132, 2202 wide, the margins are 132 and 102,
    // so the inset is 132 / 2436, about 0.054.
    const float inset =
        std::abs(L - longSide) > 0.01f ? std::max(sa.x, L - (longSide + sa.x)) / L : sa.x;
    const Vector2 limit = GetLimitRange(kMaxRate, kMinRate);
    MaskArea = {limit.x, limit.y, 1 - limit.x, 1 - limit.y};
    // The larger value wins instead of the sum, since both cuts are measured from the same screen
    // edge and therefore overlap.
    const float m = std::max(limit.x, inset);
    ShowArea = {m, limit.y, 1 - m, 1 - limit.y};
    LogInfo("Init " + std::to_string(m_InitMax) + "x" + std::to_string(m_InitMin));
}

void ScreenAdapter::SetOrientation(int orientation) {
    const bool wantLand = IsLandOrientation(orientation);
    // This compares with the last request, not with the physical screen. The flag starts as false,
    // so asking for portrait first changes nothing.
    if (wantLand == currentIsLand) return;
    // A screen already in the wanted shape is not forced to the given side, so a device held in
    // LandscapeRight is not flipped by a request for 3.
    if (IsLandscape() != wantLand)
        Screen::SetOrientation(static_cast<ScreenOrientation>(orientation));
    Screen::SetAutorotateToPortrait(!wantLand);
    Screen::SetAutorotateToLandscapeLeft(wantLand);
    Screen::SetAutorotateToLandscapeRight(wantLand);
    Screen::SetAutorotateToPortraitUpsideDown(false);
    // Automatic rotation comes last, when the flags above already limit it to the wanted shape.
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    // Must be set before the refresh, because the panels and the bars read it to decide whether to
    // exchange x and y.
    currentIsLand = wantLand;
    RefreshExistUI();
}

bool ScreenAdapter::IsLandscape() {
    const ScreenOrientation o = Screen::orientation();
    // Under automatic rotation the screen is as the device is held.
    if (o == ScreenOrientation::AutoRotation) return Screen::width() > Screen::height();
    return IsLandOrientation(static_cast<int>(o));
}

// Each cut is half the surplus, as a fraction of its own side. With the default rates, 2520x1080
// exceeds 2400 by 120, so x = 60 / 2520, about 0.024; 1840x1840 needs a short side of only 1380,
// so y = 230 / 1840 = 0.125. A surplus of up to 2 pixels on the long side is ignored. Before Init
// both sides are 0, neither test passes and the cut is zero without a division.
Vector2 ScreenAdapter::GetLimitRange(float wrate, float hrate) {
    const auto L = static_cast<float>(m_InitMax);
    const auto S = static_cast<float>(m_InitMin);
    Vector2 cut{0, 0};
    const float excess = L - S * wrate;
    if (excess > 2) cut.x = (excess * 0.5f) / L;
    const float needed = L / hrate;
    if (needed < S) cut.y = ((S - needed) * 0.5f) / S;
    return cut;
}

Vector2 ScreenAdapter::GetSafeLimitRange(float wrate, float hrate) {
    const Vector2 limit = GetLimitRange(wrate, hrate);
    return {std::max(limit.x, ShowArea.x), std::max(limit.y, ShowArea.y)};
}

float ScreenAdapter::SafeWidth() {
    // ShowArea.x is cut at both ends, hence the factor 2. The result is in pixels along the long
    // side, also in portrait.
    return (1 - 2 * ShowArea.x) * static_cast<float>(m_InitMax);
}

float ScreenAdapter::SafeHeight() {
    return (1 - 2 * ShowArea.y) * static_cast<float>(m_InitMin);
}

void ScreenAdapter::SetClipUnsafeAreaByGame(bool value) {
    if (value == m_clipUnsafe) return;
    m_clipUnsafe = value;
    TryUpdateMaskRect();
}

void ScreenAdapter::RefreshExistUI() {
    // A snapshot: a panel's anchoring may enable or disable others.
    const auto panels = safeUI;
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        if (SafeAreaRect* panel = it->get()) panel->ApplySafeArea();
    }
    TryUpdateMaskRect();
}

void ScreenAdapter::AttachNeedMaskUI(SafeAreaRect* safe) {
    if (!safe) return;
    if (safeUI.capacity() < 32) safeUI.reserve(32);
    const int n = static_cast<int>(safeUI.size());
    int j = n - 1;
    // Walks back past panels of equal or higher order and stops at the first lower one. For orders
    // 0, 5, 10 and a new 7 it passes 10, stops at 5 and inserts at index 2, giving 0, 5, 7, 10.
    while (j >= 0 && safeUI[static_cast<std::size_t>(j)] &&
           safeUI[static_cast<std::size_t>(j)]->order >= safe->order) {
        --j;
    }
    std::size_t at = 0;
    if (j >= 0) {
        at = static_cast<std::size_t>(j) + 1;
    } else {
        // Reached when no lower panel stopped the walk: the new panel goes to the front, or to
        // index 1 when it joins orders 5, 8 with order 5.
        auto same = std::find_if(safeUI.begin(), safeUI.end(), [&](const auto& panel) {
            return panel && panel->order == safe->order;
        });
        if (same != safeUI.end()) at = static_cast<std::size_t>(same - safeUI.begin()) + 1;
    }
    safeUI.insert(safeUI.begin() + static_cast<std::ptrdiff_t>(at),
                  engine::Ref<SafeAreaRect>(safe));
    TryUpdateMaskRect();
}

void ScreenAdapter::DetachNeedMaskUI(SafeAreaRect* safe) {
    auto it = std::find_if(safeUI.begin(), safeUI.end(),
                           [&](const auto& panel) { return panel.get() == safe; });
    if (it == safeUI.end()) return;
    safeUI.erase(it);
    // Removing a panel that did not decide the bars cannot change them, so the refresh is skipped.
    if (lastTick.get() == safe) TryUpdateMaskRect();
}

void ScreenAdapter::TryUpdateMaskRect() {
    // Panels that died without unregistering are forgotten.
    std::erase_if(safeUI, [](const auto& panel) { return !panel; });
    Rect r = MaskArea;
    // The last panel decides, as it has the highest place in the list. With no panel registered
    // the plain aspect window applies, even if the game-wide clip flag is set.
    if (!safeUI.empty()) {
        lastTick = safeUI.back();
        if (lastTick->m_clipUnsafe || m_clipUnsafe) r = ShowArea;
    }
    if (r == lastMaskRect && currentIsLand == lastIsLand) return;
    ScreenAdapter* mask = instance.get();
    // Without a mask nothing is applied; the mask applies the state when it is created.
    if (!mask) return;
    if (!mask->top || !mask->bottom || !mask->left || !mask->right) {
        throw engine::NullReferenceException(
            "ScreenAdapter: the common mask needs its top, bottom, left and right bars");
    }
    // Recorded only after the checks above, so a call that found no mask or a missing bar does not
    // count as applied and a later call tries again.
    lastMaskRect = r;
    lastIsLand = currentIsLand;
    ApplyBars(r);
}

// Needs a live instance with all four bars, which TryUpdateMaskRect checks first.
void ScreenAdapter::ApplyBars(const Rect& r) {
    ScreenAdapter& mask = *instance;
    mask.FitToScreen();
    // Show only switches bars on, so bars left from the previous area must be hidden here.
    for (auto* bar : {mask.left.get(), mask.right.get(), mask.top.get(), mask.bottom.get()})
        bar->gameObject()->SetActive(false);
    const auto L = static_cast<float>(m_InitMax);
    const auto S = static_cast<float>(m_InitMin);
    if (currentIsLand) {
        // The area's width and height are far edges, not extents, so both bars of a pair take
        // their thickness from x or y. With y = 0.125 and a short side of 1840, the bottom and top
        // bars are 230 high, at -920 and 920. Cuts of up to about one percent show no bar.
        if (r.x > 0.01f) Show(*mask.left, {r.x * L, S}, {-std::ceil(L * 0.5f), 0, 0});
        if (r.width < 0.99f) Show(*mask.right, {r.x * L, S}, {std::ceil(L * 0.5f), 0, 0});
        if (r.y > 0.01f) Show(*mask.bottom, {L, std::ceil(r.y * S)}, {0, -std::ceil(S * 0.5f), 0});
        if (r.height < 0.99f) Show(*mask.top, {L, std::ceil(r.y * S)}, {0, S * 0.5f, 0});
    } else {
        // In portrait the long side is vertical, so left and right take the y cut, and bottom and
        // top the x cut.
        if (r.y > 0.01f) Show(*mask.left, {r.y * S, L}, {-std::ceil(S * 0.5f), 0, 0});
        if (r.height < 0.99f) Show(*mask.right, {r.y * S, L}, {std::ceil(S * 0.5f), 0, 0});
        if (r.x > 0.01f) Show(*mask.bottom, {S, std::ceil(r.x * L)}, {0, -std::ceil(L * 0.5f), 0});
        if (r.width < 0.99f) Show(*mask.top, {S, std::ceil(r.x * L)}, {0, L * 0.5f, 0});
    }
}

void ScreenAdapter::LogInfo([[maybe_unused]] std::string_view info) {
#ifdef SCREEN_ADAPTER_INFO
    engine::Debug::Log("[Screen Adapter] " + std::string(info));
#endif
}

// Clears only the shared records: bars keep their present look, and panels still enabled are no
// longer registered.
void ScreenAdapter::ResetState() {
    instance = nullptr;
    MaskArea = ShowArea = lastMaskRect = Rect{};
    safeUI.clear();
    lastTick = nullptr;
    lastIsLand = currentIsLand = false;
    m_InitMax = m_InitMin = 0;
    m_clipUnsafe = false;
}

void ScreenAdapter::FitToScreen() {
    auto* rect = dynamic_cast<engine::RectTransform*>(transform());
    if (!rect) return;
    const engine::Transform* up = rect->parent();
    const Vector3 parentScale = up ? up->lossyScale() : Vector3{1, 1, 1};
    // A zero scale has no inverse, so the mask is left as it is until the parent has a usable
    // scale.
    if (parentScale.x == 0 || parentScale.y == 0 || parentScale.z == 0) return;
    // Cancels the parent's scale: under a parent scaled by 2 the local scale becomes 0.5, and one
    // unit is one pixel again.
    const Vector3 scale{1 / parentScale.x, 1 / parentScale.y, 1 / parentScale.z};
    if (!engine::math::Approximately(rect->localScale(), scale)) rect->SetLocalScale(scale);
    const Vector3 centre{static_cast<float>(engine::Screen::width()) / 2,
                         static_cast<float>(engine::Screen::height()) / 2, 0};
    if (!engine::math::Approximately(rect->position(), centre)) rect->SetPosition(centre);
}

void ScreenAdapter::Update() {
    if (instance.get() == this) FitToScreen();
}

void ScreenAdapter::Awake() {
    if (instance && instance.get() != this) {
        throw engine::InvalidOperationException("commommask can only be one");
    }
    instance = this;
    FitToScreen();
    // Whatever was asked for before the mask existed applies now.
    lastMaskRect = Rect{-1, -1, -1, -1};
    if (top && bottom && left && right) TryUpdateMaskRect();
}

void ScreenAdapter::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("top", top);
    visitor.Field("bottom", bottom);
    visitor.Field("left", left);
    visitor.Field("right", right);
}

// --- SafeAreaRect ------------------------------------------------------------------------------

engine::RectTransform* SafeAreaRect::rectTransform() {
    // Looked up on first use, so a call made before Awake works too; null when the object's
    // transform is not a RectTransform.
    if (!_rect) _rect = dynamic_cast<engine::RectTransform*>(transform());
    return _rect.get();
}

void SafeAreaRect::SetOperatorMaxRate(float value) {
    m_operatorMaxRate = value;
    ApplySafeArea();
}

void SafeAreaRect::SetOperatorMinRate(float value) {
    m_opeartorMinRate = value;
    ApplySafeArea();
}

void SafeAreaRect::SetClipUnSafeArea(bool value) {
    if (value == m_clipUnsafe) return;
    m_clipUnsafe = value;
    ScreenAdapter::TryUpdateMaskRect();
}

void SafeAreaRect::ApplySafeArea() {
    engine::RectTransform* rect = rectTransform();
    if (!rect) return;
    // With an inset of 0.054 and no y cut, the anchors run from (0.054, 0) to (0.946, 1) in
    // landscape and from (0, 0.054) to (1, 0.946) in portrait.
    const Vector2 a = ScreenAdapter::GetSafeLimitRange(m_operatorMaxRate, m_opeartorMinRate);
    if (ScreenAdapter::currentIsLand) {
        rect->SetAnchorMin({a.x, a.y});
        rect->SetAnchorMax({1 - a.x, 1 - a.y});
    } else {
        rect->SetAnchorMin({a.y, a.x});
        rect->SetAnchorMax({1 - a.y, 1 - a.x});
    }
}

void SafeAreaRect::Awake() {
    scaler = gameObject()->GetComponentInParent<engine::CanvasScaler>();
}

void SafeAreaRect::OnEnable() {
    // Registered first, so that later orientation changes reach the panel; the next call catches
    // up with those made while it was disabled.
    ScreenAdapter::AttachNeedMaskUI(this);
    ApplySafeArea();
}

void SafeAreaRect::OnDisable() {
    ScreenAdapter::DetachNeedMaskUI(this);
}

void SafeAreaRect::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("order", order);
    visitor.Field("m_clipUnsafe", m_clipUnsafe);
    visitor.Field("m_operatorMaxRate", m_operatorMaxRate);
    visitor.Field("m_opeartorMinRate", m_opeartorMinRate);
}

}  // namespace Brivok
