// What scripts reach of the screen and UI utilities: the panel anchoring and the rectangle
// helpers, the common mask's static operations, and the localised label with its lookup.

#include "engine/ui/Canvas.h"
#include "lua/LuaRegistry.h"
#include "ui/ScreenAdapter.h"
#include "ui/UIRectUtility.h"

namespace {

using Brivok::SafeAreaRect;
using Brivok::ScreenAdapter;
using Brivok::UIRectUtility;

}  // namespace

BRIVOK_LUA_BINDINGS(Ui) {
    registry.Class<SafeAreaRect, engine::Component>("", "SafeAreaRect")
        .Method<&SafeAreaRect::ApplySafeArea>("ApplySafeArea")
        .Property<&SafeAreaRect::OperatorMaxRate, &SafeAreaRect::SetOperatorMaxRate>(
            "OperatorMaxRate")
        .Property<&SafeAreaRect::OperatorMinRate, &SafeAreaRect::SetOperatorMinRate>(
            "OperatorMinRate")
        .Property<&SafeAreaRect::ClipUnSafeArea, &SafeAreaRect::SetClipUnSafeArea>("ClipUnSafeArea")
        .Field<&SafeAreaRect::order>("order");

    registry.Class<UIRectUtility, engine::Component>("", "UIRectUtility")
        .SingleInstance()
        .Method<&UIRectUtility::ToLocalPoint>("ToLocalPoint", {"one", "two"})
        .Method<&UIRectUtility::ToLocalPointByPos>("ToLocalPointByPos", {"one", "position"})
        .Method<&UIRectUtility::JudgeOverlap>("JudgeOverlap", {"rt1", "rt2"});

    registry.Class<ScreenAdapter, engine::Component>("", "ScreenAdapter")
        .Static<&ScreenAdapter::Init>("Init")
        .Static<&ScreenAdapter::SetOrientation>("SetOrientation", {"orientation"})
        .Static<&ScreenAdapter::IsLandscape>("IsLandscape")
        .Static<&ScreenAdapter::GetLimitRange>("GetLimitRange", {"wrate", "hrate"})
        .Static<&ScreenAdapter::GetSafeLimitRange>("GetSafeLimitRange", {"wrate", "hrate"})
        .Static<&ScreenAdapter::RefreshExistUI>("RefreshExistUI")
        .Static<&ScreenAdapter::AttachNeedMaskUI>("AttachNeedMaskUI", {"safe"})
        .Static<&ScreenAdapter::DetachNeedMaskUI>("DetachNeedMaskUI", {"safe"})
        .Static<&ScreenAdapter::TryUpdateMaskRect>("TryUpdateMaskRect")
        .Static<&ScreenAdapter::LogInfo>("LogInfo", {"info"})
        .StaticProperty<&ScreenAdapter::SafeWidth>("SafeWidth")
        .StaticProperty<&ScreenAdapter::SafeHeight>("SafeHeight")
        .StaticProperty<&ScreenAdapter::ClipUnsafeAreaByGame,
                        &ScreenAdapter::SetClipUnsafeAreaByGame>("ClipUnsafeAreaByGame")
        .StaticProperty<&ScreenAdapter::MaskArea, &ScreenAdapter::MaskArea>("MaskArea")
        .StaticProperty<&ScreenAdapter::ShowArea, &ScreenAdapter::ShowArea>("ShowArea")
        .StaticProperty<&ScreenAdapter::currentIsLand>("currentIsLand")
        .StaticProperty<&ScreenAdapter::instance>("instance");
}
