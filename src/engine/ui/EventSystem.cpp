/*
 * Turns injected pointer positions into events on UI components. Each down, move or up first
 * updates that pointer's record, then ray-casts the point and passes the top-most object to the
 * hover and press logic. The record in pointers_ links the calls: a down stores who took the press
 * and who would take a drag, later moves read that to start and continue the drag, and the up uses
 * it to decide on a click and then clears it. Handlers receive the same record by reference, so
 * the order in which its fields are set decides what they see.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Disabled components and those on inactive objects count as having no handler, so the searches up
// the parents pass over them.
template <class Handler>
Handler* AsHandler(Component& component) {
    return component.isActiveAndEnabled() ? dynamic_cast<Handler*>(&component) : nullptr;
}

// The live handlers of one kind on one object, held so that a handler destroyed by an earlier
// one in the same dispatch is skipped.
template <class Handler>
std::vector<std::pair<Ref<Component>, Handler*>> HandlersOn(GameObject& object) {
    std::vector<std::pair<Ref<Component>, Handler*>> handlers;
    for (const auto& component : object.components()) {
        if (auto* handler = AsHandler<Handler>(*component)) {
            // The Ref tells later whether the component still lives; the second pointer is the
            // cast result to call.
            handlers.emplace_back(component.get(), handler);
        }
    }
    return handlers;
}

// Works from a list taken before the first call, so handlers may add or remove components
// meanwhile. The result says whether handlers were found, even if some were skipped.
template <class Handler, class Fn>
bool Execute(GameObject* target, Fn&& fn) {
    if (!target) return false;
    auto handlers = HandlersOn<Handler>(*target);
    for (auto& entry : handlers) {
        Handler* handler = entry.second;
        if (entry.first) detail::Guarded([&] { fn(*handler); });
    }
    return !handlers.empty();
}

// The first object from `start` up its parents that has a handler of this kind.
template <class Handler>
GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* object = start; object; object = object->parent()) {
        for (const auto& component : object->components()) {
            if (AsHandler<Handler>(*component)) return object;
        }
    }
    return nullptr;
}

// Only the nearest object with such a handler gets the event; it is returned so that the caller
// can remember it, or null if there is none.
template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* start, Fn&& fn) {
    GameObject* target = GetEventHandler<Handler>(start);
    Execute<Handler>(target, std::forward<Fn>(fn));
    return target;
}

// An enabled group with blocksRaycasts off takes the object out of the ray cast. A group's own
// setting is tested before ignoreParentGroups, which only shields from the groups further up.
bool BlockedByGroups(GameObject& object) {
    for (GameObject* up = &object; up; up = up->parent()) {
        const auto* group = up->GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        if (!group->blocksRaycasts) return true;
        if (group->ignoreParentGroups) break;
    }
    return false;
}

bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* object) {
    for (; object; object = object->parent()) {
        if (object == ancestor) return true;
    }
    return false;
}

}  // namespace

EventSystem* EventSystem::current() {
    return GameObject::FindObjectOfType<EventSystem>();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<RaycastResult> hits;
    int depth = 0;
    auto visit = [&](GameObject& object) {
        if (!object.activeInHierarchy() || object.IsPendingDestroy()) return false;
        if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
            // Input may arrive before the canvas has updated for a new screen size, so the layout
            // is renewed before its graphics are tested.
            canvas->Refresh();
        }
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            // Counted before the filters, so depth is the graphic's place in the whole walk,
            // running on across scenes.
            ++depth;
            if (!graphic->enabled() || !graphic->raycastTarget) continue;
            RectTransform* rect = graphic->rectTransform();
            Canvas* canvas = graphic->canvas();
            if (!rect || !canvas || !canvas->enabled()) continue;
            // Testing in the rectangle's own space takes its scale and rotation into account.
            const Vector3 local = rect->InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
            if (!rect->rect().Contains({local.x, local.y}) || BlockedByGroups(object)) continue;
            hits.push_back({Ref<GameObject>(&object), canvas->effectiveSortingOrder(), depth});
        }
        return true;
    };
    Engine& engine = Engine::Current();
    for (const auto& scene : engine.loadedScenes()) {
        for (GameObject* root : scene->GetRootGameObjects())
            root->VisitHierarchy(visit);
    }
    // Visited last, so at equal sorting order persistent graphics lie above those of the loaded
    // scenes.
    for (GameObject* root : engine.persistentScene().GetRootGameObjects()) {
        root->VisitHierarchy(visit);
    }
    // Hits with (order, depth) of (0, 5), (1, 2) and (0, 7) end up as (1, 2), (0, 7), (0, 5).
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder
                                                : a.depth > b.depth;
    });
    return hits;
}

GameObject* EventSystem::Hit(Vector2 screenPoint) const {
    const auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front().gameObject.get();
}

// Creates the record on a pointer's first event. The map does not move its entries, so the
// reference stays valid when other pointers are added.
PointerEventData& EventSystem::Pointer(int pointerId, Vector2 position) {
    PointerEventData& data = pointers_[pointerId];
    data.pointerId = pointerId;
    // Must come before the new position is stored, as it measures from the last one.
    data.delta = position - data.position;
    data.position = position;
    return data;
}

// A null `previous` means nothing was hovered or the object is gone; then the enter events run
// from the new object up to its root. A null `hovered` does the reverse with exits.
void EventSystem::UpdateHover(PointerEventData& data, GameObject* hovered) {
    GameObject* previous = data.pointerEnter.get();
    if (previous == hovered) return;
    // Exit from the old object up to (not including) the first ancestor it shares with the new
    // one; enter from the new one up to the same point.
    GameObject* common = nullptr;
    // Moving from child C to its sibling D under B makes B the common ancestor: C exits, D enters
    // and B hears nothing.
    for (GameObject* up = hovered; up && !common; up = up->parent()) {
        if (IsAncestorOrSelf(up, previous)) common = up;
    }
    for (GameObject* up = previous; up && up != common; up = up->parent()) {
        Execute<IPointerExitHandler>(up, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    // Set between the two loops: exit handlers still see the old object in the data, enter
    // handlers the new one.
    data.pointerEnter = hovered;
    for (GameObject* up = hovered; up && up != common; up = up->parent()) {
        Execute<IPointerEnterHandler>(up, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

// The press fields are filled before the down handlers run so that these can read them;
// pointerPress and pointerDrag follow afterwards, since the first depends on who handled the down.
void EventSystem::PointerDown(Vector2 screenPoint, int pointerId) {
    PointerEventData& data = Pointer(pointerId, screenPoint);
    GameObject* hit = Hit(screenPoint);
    UpdateHover(data, hit);
    data.pressed = true;
    data.dragging = false;
    data.eligibleForClick = true;
    data.pressPosition = screenPoint;
    // UI lies in the screen plane: the ray meets the element at its depth.
    data.pressWorldPosition = {screenPoint.x, screenPoint.y,
                               hit ? hit->transform()->position().z : 0.0f};
    // A touch may land far from where it was last seen, and that jump is not a movement.
    data.delta = {};
    data.rawPointerPress = hit;
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Without a down handler the press belongs to whatever would take the click.
    data.pointerPress = pressed ? pressed : GetEventHandler<IPointerClickHandler>(hit);
    // Looked up apart from the press, so a button inside a draggable panel can take the press
    // while the panel takes the drag.
    data.pointerDrag = GetEventHandler<IDragHandler>(hit);
}

void EventSystem::PointerMove(Vector2 screenPoint, int pointerId) {
    PointerEventData& data = Pointer(pointerId, screenPoint);
    UpdateHover(data, Hit(screenPoint));
    // Hover is updated even without a press. If nothing takes drags, the press stays eligible for
    // a click however far the pointer moves.
    if (!data.pressed || !data.pointerDrag) return;
    // The straight distance from the press point counts, not the path travelled. At the default
    // threshold of 10, going from (100, 100) to (106, 108) is exactly 10 and begins the drag.
    if (!data.dragging && glm::length(screenPoint - data.pressPosition) >= dragThreshold) {
        data.dragging = true;
        data.eligibleForClick = false;
        Execute<IBeginDragHandler>(data.pointerDrag.get(),
                                   [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    }
    // The move that begins a drag also delivers its first OnDrag.
    if (data.dragging) {
        Execute<IDragHandler>(data.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

// The release comes before the hover change, so up, click and end-drag handlers still find the old
// pointerEnter in the data.
void EventSystem::PointerUp(Vector2 screenPoint, int pointerId) {
    PointerEventData& data = Pointer(pointerId, screenPoint);
    GameObject* hit = Hit(screenPoint);
    Release(data, hit);
    // A touch ends with its finger lifted; a mouse goes on hovering.
    UpdateHover(data, pointerId >= 0 ? nullptr : hit);
}

void EventSystem::Release(PointerEventData& data, GameObject* hit) {
    // An up without a down before it sends no press events.
    if (!data.pressed) return;
    data.pressed = false;
    Execute<IPointerUpHandler>(data.pointerPress.get(),
                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
    // The click handler is searched again from the release point and must be the object that took
    // the press. Pressing a button's label and releasing on its icon clicks, as both lead up to
    // the button; releasing elsewhere does not.
    if (data.eligibleForClick && clickHandler && data.pointerPress == clickHandler) {
        Execute<IPointerClickHandler>(clickHandler,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.dragging) {
        Execute<IEndDragHandler>(data.pointerDrag.get(),
                                 [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    // Cleared after the handlers, which may still need these fields. pointerEnter is left for
    // UpdateHover.
    data.dragging = false;
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
}

// No move comes between the two, so a tap by itself cannot begin a drag.
void EventSystem::Tap(Vector2 screenPoint, int pointerId) {
    PointerDown(screenPoint, pointerId);
    PointerUp(screenPoint, pointerId);
}

// Answers from the last recorded hover without a new ray cast. As -1 matches all pointers, it
// cannot ask about a pointer with that id alone.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const auto& [id, data] : pointers_) {
        if ((pointerId == -1 || id == pointerId) && data.pointerEnter) return true;
    }
    return false;
}

// Null until the id has sent an event; after a release the record remains, with pressed off.
const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// The map is ordered by id, so the first match is the lowest; negative ids are mice and are passed
// over.
const PointerEventData* EventSystem::firstTouch() const {
    for (const auto& [id, data] : pointers_) {
        if (id >= 0 && data.pressed) return &data;
    }
    return nullptr;
}

// Corners 0 and 2 are diagonal, so their mean is the centre: (100, 200) and (300, 260) give (200,
// 230).
Vector2 ScreenCenterOf(const RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

// Drops presses and drags in progress without sending up, exit or end-drag events. A later up for
// such a pointer finds a fresh, unpressed record.
void EventSystem::OnDisable() {
    pointers_.clear();
}

// Only the setting is visited; the pointer records are run-time state.
void EventSystem::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("dragThreshold", dragThreshold);
}

}  // namespace engine
