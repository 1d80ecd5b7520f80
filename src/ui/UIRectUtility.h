#pragma once

// Screen points and UI rectangles, for UI drawn without a camera (under a root canvas, world
// units are screen pixels).

#include "common/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace Brivok {

class UIRectUtility : public MonoSingleton<UIRectUtility> {
public:
    // The world position of `two`, taken as a screen point, in `one`'s local coordinates:
    // (x, y, 0). Throws NullReferenceException when either is missing.
    engine::Vector3 ToLocalPoint(engine::RectTransform* one, engine::Transform* two) const;
    // The same for a screen position.
    engine::Vector3 ToLocalPointByPos(engine::RectTransform* one, engine::Vector3 position) const;
    // Whether a world corner of `rt2`, taken as a screen point, lies inside `rt1`. Corners of
    // `rt1` inside `rt2` are not tested. Throws NullReferenceException when either is missing.
    bool JudgeOverlap(engine::RectTransform* rt1, engine::RectTransform* rt2) const;
};

// A backdrop 20% larger than the screen, centred on its parent.
class FullScreenHelper : public engine::Component {
public:
    // Re-apply every frame.
    bool isActiveInUpdate = false;

    void Apply();
    void Awake() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::Ref<engine::RectTransform> rt;
};

// Fixed insets for the two iPhone X resolutions (1125 x 2436 and 2436 x 1125), applied when the
// component is created; any other screen is left alone.
class AutoSetAnchorPosForIphonex : public engine::Component {
public:
    // The canvas whose scaler gives the reference height.
    engine::Ref<engine::Canvas> mCanvas;

    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;
};

}  // namespace Brivok
