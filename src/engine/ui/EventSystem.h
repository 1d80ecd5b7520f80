#pragma once

// Pointer input for UI. The player and the tests inject pointer positions (screen pixels,
// origin bottom-left); the event system ray-casts them against the UI rectangles, top-most
// first, and dispatches down / up / click / enter / exit / drag events to the components that
// implement the handler interfaces, bubbling from the hit object up to its parents.

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Graphic;
class RectTransform;

// The screen point at the centre of a UI element: under a root canvas, world units are
// screen pixels.
Vector2 ScreenCenterOf(const RectTransform& rect);

struct PointerEventData {
    int pointerId = 0;  // negative: a mouse, whose hover outlives a release; otherwise a touch
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    Vector3 pressWorldPosition{};  // where the press's ray cast met the element it hit
    Ref<GameObject> pointerEnter;     // the object under the pointer
    Ref<GameObject> pointerPress;     // the object that took the press
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerDrag;      // the object that takes drag events
    bool eligibleForClick = false;
    bool dragging = false;
    bool pressed = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

struct RaycastResult {
    Ref<GameObject> gameObject;
    int sortingOrder = 0;
    int depth = 0;  // drawing order: higher lies on top
};

class EventSystem : public Component {
public:
    // The first enabled event system on an active object, or null.
    static EventSystem* current();

    // Pixels a pressed pointer must move before a drag begins.
    float dragThreshold = 10.0f;

    // Every UI element under the point that can take input, top-most first: higher canvas
    // sorting order first, then later in drawing order first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;

    void PointerDown(Vector2 screenPoint, int pointerId = 0);
    void PointerMove(Vector2 screenPoint, int pointerId = 0);
    void PointerUp(Vector2 screenPoint, int pointerId = 0);
    // Down and up at the same point.
    void Tap(Vector2 screenPoint, int pointerId = 0);

    // Whether the pointer's last position lies over a UI element; -1 asks about any pointer.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    const PointerEventData* pointer(int pointerId) const;
    // The finger on the screen with the lowest id (a touch that is down), or null.
    const PointerEventData* firstTouch() const;

    void OnDisable() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    PointerEventData& Pointer(int pointerId, Vector2 position);
    GameObject* Hit(Vector2 screenPoint) const;
    void UpdateHover(PointerEventData& data, GameObject* hovered);
    void Release(PointerEventData& data, GameObject* hit);

    std::map<int, PointerEventData> pointers_;
};

}  // namespace engine
