/*
 * Makes the UI component types known to the engine's type registry, through one function that
 * lists them and then calls two further registration functions. Binding a type for scripts is a
 * separate step, done in UiBindings.cpp.
 */
#include "ui/UiComponents.h"

#include "common/CustomDataStructHelper.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "ui/BtnLongPress.h"
#include "ui/PointerRelays.h"
#include "ui/ScreenAdapter.h"
#include "ui/ScreenResolutionRatio.h"
#include "ui/ScrollViews.h"
#include "ui/TxtCode.h"
#include "ui/UIRectUtility.h"
#include "ui/UIStateUtils.h"

namespace Brivok {

// A new UI component needs its own line here. Being listed does not make a type visible to
// scripts: FullScreenHelper, for example, has no class in UiBindings.cpp.
void RegisterUiComponents() {
    using engine::ComponentTypes;
    ComponentTypes::Register<ScreenAdapter>();
    ComponentTypes::Register<SafeAreaRect>();
    ComponentTypes::Register<ScreenResolutionRatio>();
    ComponentTypes::Register<SafeArea>();
    ComponentTypes::Register<ScreenBlack>();
    ComponentTypes::Register<UIRectUtility>();
    ComponentTypes::Register<FullScreenHelper>();
    ComponentTypes::Register<AutoSetAnchorPosForIphonex>();
    ComponentTypes::Register<UIDragHandler>();
    ComponentTypes::Register<BtnLongPress>();
    ComponentTypes::Register<EventTriggerUtil>();
    ComponentTypes::Register<ButtonClickPoint>();
    ComponentTypes::Register<UIDragComponent>();
    ComponentTypes::Register<ToggleUtil>();
    ComponentTypes::Register<UIList>();
    ComponentTypes::Register<TextLinkProcess>();
    ComponentTypes::Register<ChangeImageColor>();
    ComponentTypes::Register<TxtCode>();
    ComponentTypes::Register<ShowByLanguage>();
    ComponentTypes::Register<CustomDataStruct::CustomDataStructHelper>();
    // The scroll views are registered by their own function, so a new kind of view is added there.
    RegisterScrollViewComponents();
    engine::RegisterTweenComponents();  // authored tween animations on game screens
}

}  // namespace Brivok
