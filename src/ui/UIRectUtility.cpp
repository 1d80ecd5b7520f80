/*
 * Converts world positions, read as screen points, into a rectangle's local coordinates, and fits
 * rectangles to the screen. Conversions and the overlap test share ScreenToLocal, and Require
 * turns a null argument into an exception before it is used. The two components adjust their own
 * object's rectangle instead: one can repeat this in Update, the other acts once in Awake.
 */
#include "ui/UIRectUtility.h"

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Screen.h"

namespace Brivok {

namespace {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

template <class T>
T& Require(T* value, const char* what) {
    if (!value) throw engine::NullReferenceException(std::string("UIRectUtility: ") + what);
    return *value;
}

// The screen point in the rectangle's plane, in its local coordinates (no camera).
Vector2 ScreenToLocal(const RectTransform& rect, Vector2 screenPoint) {
    const Vector3 local = rect.InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    return {local.x, local.y};
}

}  // namespace

Vector3 UIRectUtility::ToLocalPoint(RectTransform* one, engine::Transform* two) const {
    const Vector3 world = Require(two, "no node to convert").position();
    return ToLocalPointByPos(one, world);
}

Vector3 UIRectUtility::ToLocalPointByPos(RectTransform* one, Vector3 position) const {
    const Vector2 local = ScreenToLocal(Require(one, "no rectangle"), {position.x, position.y});
    return {local.x, local.y, 0};
}

bool UIRectUtility::JudgeOverlap(RectTransform* rt1, RectTransform* rt2) const {
    const RectTransform& area = Require(rt1, "no first rectangle");
    const engine::Rect bounds = area.rect();
    for (const Vector3& corner : Require(rt2, "no second rectangle").GetWorldCorners()) {
        // Each corner is brought into rt1's local space, where its bounds are axis-aligned, so the
        // test also holds when rt1 is rotated or scaled.
        if (bounds.Contains(ScreenToLocal(area, {corner.x, corner.y}))) return true;
    }
    return false;
}

// --- FullScreenHelper --------------------------------------------------------------------------

void FullScreenHelper::Apply() {
    RectTransform* rect = rt.get();
    if (!rect) return;
    // With both anchors at the parent's centre, the size delta is the rectangle's whole size and
    // not an addition to the parent's. A 1000 x 500 screen gives 1200 x 600.
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetSizeDelta({static_cast<float>(engine::Screen::width()) * 1.2f,
                        static_cast<float>(engine::Screen::height()) * 1.2f});
}

void FullScreenHelper::Awake() {
    rt = dynamic_cast<RectTransform*>(transform());
    Apply();
}

void FullScreenHelper::Update() {
    if (isActiveInUpdate) Apply();
}

void FullScreenHelper::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("isActiveInUpdate", isActiveInUpdate);
}

// --- AutoSetAnchorPosForIphonex ----------------------------------------------------------------

void AutoSetAnchorPosForIphonex::Awake() {
    auto* rect = dynamic_cast<RectTransform*>(transform());
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    const bool portraitX = w == 1125 && h == 2436;
    const bool landscapeX = w == 2436 && h == 1125;
    if (!rect || (!portraitX && !landscapeX)) return;
    const auto* scaler = mCanvas ? mCanvas->GetComponent<engine::CanvasScaler>() : nullptr;
    if (!scaler) return;
    const float ref = scaler->referenceResolution.y;
    if (portraitX) {
        // Offsets are in the canvas's reference units: a reference height of 1218 gives insets of
        // about 66 at the bottom and the top. The top one is negative because offsetMax is
        // measured outward from the upper right anchor.
        rect->SetOffsetMin({0, ref * 0.054187194f});  // 132 / 2436
        rect->SetOffsetMax({0, -ref * 0.054187194f});
    } else {
        // With a reference height of 750, left and right are inset by 750 / 1125 * 132 = 88 and
        // the bottom by 42; the top stays flush.
        rect->SetOffsetMin({ref / 1125 * 132, ref * 0.056f});
        rect->SetOffsetMax({-ref / 1125 * 132, 0});
    }
}

void AutoSetAnchorPosForIphonex::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("mCanvas", mCanvas);
}

}  // namespace Brivok
