/*
 * Registers the UI component classes and the event system with ComponentTypes, one template call
 * for each class. The classes are named as template arguments, so their headers have to be
 * included above. The calls pass no data to one another, and this code keeps no state of its own.
 */
#include "engine/ui/BuiltInComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GradientEffect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::detail {

// Nothing here discovers classes by itself: a component class added to the UI needs its own line
// in this list and its header among the includes.
void RegisterBuiltInComponents() {
    ComponentTypes::Register<Canvas>();
    ComponentTypes::Register<CanvasScaler>();
    ComponentTypes::Register<CanvasGroup>();
    ComponentTypes::Register<Image>();
    ComponentTypes::Register<RawImage>();
    ComponentTypes::Register<Text>();
    ComponentTypes::Register<RichText>();
    ComponentTypes::Register<GradientEffect>();
    ComponentTypes::Register<Button>();
    ComponentTypes::Register<Toggle>();
    ComponentTypes::Register<Slider>();
    ComponentTypes::Register<EventSystem>();
    ComponentTypes::Register<EventTrigger>();
    ComponentTypes::Register<InputField>();
    ComponentTypes::Register<GraphicRaycaster>();
    ComponentTypes::Register<ScrollRect>();
    ComponentTypes::Register<RectMask2D>();
    ComponentTypes::Register<Scrollbar>();
    ComponentTypes::Register<ToggleGroup>();
    ComponentTypes::Register<GridLayoutGroup>();
    ComponentTypes::Register<ContentSizeFitter>();
    ComponentTypes::Register<LayoutElement>();
}

}  // namespace engine::detail
