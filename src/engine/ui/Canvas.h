#pragma once

// The root of a piece of UI. A root canvas lays its RectTransform over the whole screen, so the
// world coordinates of every UI rectangle below it are screen pixels (origin bottom-left).
// Nothing is drawn; the sorting order decides which canvas lies on top for input.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // A nested canvas sorts on its own only when this is set.
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }

    // Screen pixels per UI unit; a CanvasScaler sets it.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);

    bool isRootCanvas() const;
    // The canvas whose sorting order applies to this one: itself when it is a root or
    // overrides sorting, otherwise the nearest such canvas above it.
    const Canvas* sortingCanvas() const;
    int effectiveSortingOrder() const { return sortingCanvas()->sortingOrder_; }

    // Lays a root canvas over the screen at its scale factor. Input and the frame loop call it;
    // shell code calls it after changing the screen when it needs the layout at once.
    void Refresh();

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    void Reflect(FieldVisitor& visitor) override;

private:
    // The nearest canvas on an object above this one, or null for a root canvas.
    const Canvas* canvasAbove() const;

    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1.0f;
};

// Scales a canvas to the screen: a constant factor, or relative to a reference resolution
// matching width or height (or a blend of both).
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;  // for ConstantPixelSize
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0: match width, 1: match height

    // The factor the current screen gets.
    float ComputeScaleFactor() const;
    void Apply();

    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
    void Reflect(FieldVisitor& visitor) override;
};

// Fades and blocks a subtree of UI as one.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    void Reflect(FieldVisitor& visitor) override;
};

}  // namespace engine
