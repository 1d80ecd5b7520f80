#pragma once

// Placing UI elements in tests by screen pixels: under a root canvas, a rectangle anchored at
// its parent's lower-left corner lies where its anchored position says.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"

namespace testing_support {

// A new UI object named `name` under `parent`, `size` pixels large and centred at `centre`.
inline engine::GameObject* PlaceUI(engine::GameObject* parent, const char* name,
                                   engine::Vector2 centre, engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::CreateUI(name);
    auto* rect = static_cast<engine::RectTransform*>(object->transform());
    rect->SetParent(parent->transform(), false);
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(centre);
    return object;
}

}  // namespace testing_support
