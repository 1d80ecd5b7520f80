/*
 * Registers the canvas, graphic and control components and the event system with ComponentTypes,
 * one call per type and none with an explicit name. A further type needs its own line here to be
 * included.
 */
#include "engine/BuiltInComponents.h"

#include "engine/Canvas.h"
#include "engine/ComponentRegistry.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/RichText.h"
#include "engine/Selectable.h"

namespace engine::detail {

void RegisterBuiltInComponents() {
    ComponentTypes::Register<Canvas>();
    ComponentTypes::Register<CanvasScaler>();
    ComponentTypes::Register<CanvasGroup>();
    ComponentTypes::Register<Image>();
    ComponentTypes::Register<RawImage>();
    ComponentTypes::Register<Text>();
    ComponentTypes::Register<RichText>();
    ComponentTypes::Register<Button>();
    ComponentTypes::Register<Toggle>();
    ComponentTypes::Register<Slider>();
    ComponentTypes::Register<EventSystem>();
}

}  // namespace engine::detail
