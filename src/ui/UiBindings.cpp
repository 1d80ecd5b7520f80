// What scripts reach of the screen and UI utilities: the panel anchoring and the rectangle
// helpers, the common mask's static operations, and the localised label with its lookup.

#include "engine/ui/Canvas.h"
#include "lua/LuaEvents.h"
#include "lua/LuaRegistry.h"
#include "ui/BtnLongPress.h"
#include "ui/PointerRelays.h"
#include "ui/ScreenAdapter.h"
#include "ui/TxtCode.h"
#include "ui/UIRectUtility.h"
#include "ui/UIStateUtils.h"

namespace {

using Brivok::SafeAreaRect;
using Brivok::ScreenAdapter;
using Brivok::UIRectUtility;

}  // namespace

// The strings are the names given to the registry and are independent of the C++ ones, so renaming
// a member here leaves them unchanged, while editing a string changes what scripts must write. The
// first string does not follow the C++ namespace either: UIList lives in Brivok but is registered
// with an empty one.
BRIVOK_LUA_BINDINGS(Ui) {
    // The two rates and the clip flag are bound with a getter and a setter, so a script's write
    // runs the setter; order is bound directly as a field.
    registry.Class<SafeAreaRect, engine::Component>("", "SafeAreaRect")
        .Method<&SafeAreaRect::ApplySafeArea>("ApplySafeArea")
        .Property<&SafeAreaRect::OperatorMaxRate, &SafeAreaRect::SetOperatorMaxRate>(
            "OperatorMaxRate")
        .Property<&SafeAreaRect::OperatorMinRate, &SafeAreaRect::SetOperatorMinRate>(
            "OperatorMinRate")
        .Property<&SafeAreaRect::ClipUnSafeArea, &SafeAreaRect::SetClipUnSafeArea>("ClipUnSafeArea")
        .Field<&SafeAreaRect::order>("order");

    // The argument order of JudgeOverlap matters, as it looks for corners of rt2 inside rt1. A
    // small rectangle wholly inside a large one gives true as (large, small) and false as (small,
    // large). All three methods throw NullReferenceException on a null argument.
    registry.Class<UIRectUtility, engine::Component>("", "UIRectUtility")
        .SingleInstance()
        .Method<&UIRectUtility::ToLocalPoint>("ToLocalPoint", {"one", "two"})
        .Method<&UIRectUtility::ToLocalPointByPos>("ToLocalPointByPos", {"one", "position"})
        .Method<&UIRectUtility::JudgeOverlap>("JudgeOverlap", {"rt1", "rt2"});

    // Everything here is static, so scripts need no component in hand. Properties given one
    // member, such as SafeWidth, have no setter. MaskArea and ShowArea name the same member for
    // reading and writing.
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

    using Brivok::TxtCode;
    // OnGetLocalizeText is static: one lookup serves every label, and setting it replaces the
    // previous one. Writing key does not refresh the label, so a script sets the key and then
    // calls Localize.
    registry.Class<TxtCode, engine::Component>("Brivok", "TxtCode")
        .Method<&TxtCode::Localize>("Localize")
        .Field<&TxtCode::key>("key")
        .StaticProperty<&TxtCode::OnGetLocalizeText, &TxtCode::OnGetLocalizeText>(
            "OnGetLocalizeText");

    // The components content authors place; scripts set their callbacks and call them.
    using Brivok::UIDragHandler;
    registry.Class<UIDragHandler, engine::Component>("Brivok", "UIDragHandler")
        .Field<&UIDragHandler::OnPointerDownAction>("OnPointerDownAction")
        .Field<&UIDragHandler::OnPointerClickAction>("OnPointerClickAction")
        .Field<&UIDragHandler::OnPointerUpAction>("OnPointerUpAction")
        .Field<&UIDragHandler::OnBeginDragAction>("OnBeginDragAction")
        .Field<&UIDragHandler::OnDragAction>("OnDragAction")
        .Field<&UIDragHandler::OnEndDragAction>("OnEndDragAction")
        .Method<&UIDragHandler::GetID>("GetID")
        .Method<&UIDragHandler::Add>("Add", {"v1", "v2"})
        .Method<&UIDragHandler::Sub>("Sub", {"v1", "v2"});

    using Brivok::BtnLongPress;
    // Each event member is registered under its own name here and then returned by the matching
    // property of the class below. A new event needs both entries.
    lua::RegisterEvent<&BtnLongPress::onPress>(registry, "Brivok", "BtnLongPressPressEvent");
    lua::RegisterEvent<&BtnLongPress::onClick>(registry, "Brivok", "BtnLongPressClickEvent");
    lua::RegisterEvent<&BtnLongPress::onClickUp>(registry, "Brivok", "BtnLongPressClickUpEvent");
    // The events are bound with a getter only, so scripts work with the event object they are
    // given and cannot assign another in its place.
    registry.Class<BtnLongPress, engine::Component>("Brivok", "BtnLongPress")
        .Field<&BtnLongPress::pressDurationTime>("pressDurationTime")
        .Property<&lua::EventOf<&BtnLongPress::onPress>>("onPress")
        .Property<&lua::EventOf<&BtnLongPress::onClick>>("onClick")
        .Property<&lua::EventOf<&BtnLongPress::onClickUp>>("onClickUp");

    using Brivok::EventTriggerUtil;
    registry.Class<EventTriggerUtil, engine::Component>("Brivok", "EventTriggerUtil")
        .Field<&EventTriggerUtil::eventTrigger>("eventTrigger")
        .Field<&EventTriggerUtil::onEvent>("onEvent");

    using Brivok::ButtonClickPoint;
    // The spelling in OnPointClickWordlPosition is part of the name scripts use; changing it here
    // means changing them as well.
    registry.Class<ButtonClickPoint, engine::Component>("Brivok", "ButtonClickPoint")
        .Field<&ButtonClickPoint::OnPointClick>("OnPointClick")
        .Field<&ButtonClickPoint::OnPointClickWordlPosition>("OnPointClickWordlPosition");

    registry.Class<Brivok::UIDragComponent, engine::Component>("", "UIDragComponent");

    using Brivok::UIList;
    // Indices count from 0, so a loop runs to GetLength() - 1. Outside that range GetItem returns
    // null and RemoveAt does nothing. Removing an item moves the later ones down by one, so
    // several are best removed from the end.
    registry.Class<UIList, engine::Component>("", "UIList")
        .Method<&UIList::GetLength>("GetLength")
        .Method<&UIList::Add>("Add", {"target"})
        .Method<&UIList::RemoveAt>("RemoveAt", {"index"})
        .Method<&UIList::GetItem>("GetItem", {"index"});

    using Brivok::TextLinkProcess;
    // clickCallBack receives the link's href and then its label. uiCamPath is read in Awake, so a
    // later write does not search for the object again.
    registry.Class<TextLinkProcess, engine::Component>("", "TextLinkProcess")
        .Field<&TextLinkProcess::clickCallBack>("clickCallBack")
        .Field<&TextLinkProcess::uiCamPath>("uiCamPath");

    using Brivok::ChangeImageColor;
    // Writing target repaints nothing until ChangeColor is called. Reset paints white and leaves
    // target as it was.
    registry.Class<ChangeImageColor, engine::Component>("", "ChangeImageColor")
        .Method<&ChangeImageColor::ChangeColor>("ChangeColor")
        .Method<&ChangeImageColor::Reset>("Reset")
        .Field<&ChangeImageColor::target>("target");

    // Bound without members of its own: the toggle and both object lists come from the authored
    // fields.
    registry.Class<Brivok::ToggleUtil, engine::Component>("", "ToggleUtil");
    registry.Enum<Brivok::Language>("", "Language",
                                    {{"English", Brivok::Language::English},
                                     {"Portuguese", Brivok::Language::Portuguese},
                                     {"Other", Brivok::Language::Other}});
    // Both fields are read in Start, where a stored "languageid" overwrites languageId. Writes
    // after that do not show or hide the object.
    registry.Class<Brivok::ShowByLanguage, engine::Component>("", "ShowByLanguage")
        .Field<&Brivok::ShowByLanguage::languageId>("languageId")
        .Field<&Brivok::ShowByLanguage::showOnLaungeId>("showOnLaungeId");
}
