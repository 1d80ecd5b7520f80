// What scripts reach of the presentation components: the blink, the ripple, the animation
// event relay and the reveal clock of the recycling views, and the flights, skeleton helpers
// and effect layers that scripts drive with completion callbacks of the () → nothing shape.

#include "games/ABaseLoopView.h"
#include "games/BezierFly.h"
#include "games/FlyTool.h"
#include "games/ParMove.h"
#include "games/PlayBlink.h"
#include "games/RippleEffect.h"
#include "games/SkelecionGraphicUtil.h"
#include "lua/LuaRegistry.h"

namespace {

using namespace Brivok;

// Adapter that the FlyTool binding uses as a method: the tool comes first and the script's
// arguments follow in order. The callback is taken by value and moved on, and an empty one is
// accepted, since the flight's end step tests it. The ease is not an argument; it comes from the
// tool's field.
void FlyPosOf(FlyTool& tool, engine::Vector3 from, engine::Vector3 to, float time,
              FlyCallback done) {
    tool.FlyPos(from, to, time, std::move(done));
}
void FlyLocalPosOf(FlyTool& tool, engine::Vector3 from, engine::Vector3 to, float time,
                   FlyCallback done) {
    tool.FlyLocalPos(from, to, time, std::move(done));
}
// Null nodes are not checked here; the flight itself throws NullReferenceException before it moves
// the object or replaces the stored tween.
void FlyTFOf(FlyTool& tool, engine::Transform* start, engine::Transform* tar, float time,
             FlyCallback done) {
    tool.FlyTF(start, tar, time, std::move(done));
}
// Takes the same arguments as FlyTFOf, but the flight ends at a random point near `tar` that is
// picked when this is called.
void FlyTFRandomOf(FlyTool& tool, engine::Transform* start, engine::Transform* tar, float time,
                   FlyCallback done) {
    tool.FlyTFRandom(start, tar, time, std::move(done));
}
// The adapters for FlyToolAnimationCurve take the same arguments as those for FlyTool, so a script
// can switch between the two components without changing its flight calls. The easing comes from
// the component's curve.
void CurveFlyPos(FlyToolAnimationCurve& tool, engine::Vector3 from, engine::Vector3 to, float time,
                 FlyCallback done) {
    tool.FlyPos(from, to, time, std::move(done));
}
void CurveFlyLocalPos(FlyToolAnimationCurve& tool, engine::Vector3 from, engine::Vector3 to,
                      float time, FlyCallback done) {
    tool.FlyLocalPos(from, to, time, std::move(done));
}
void CurveFlyTF(FlyToolAnimationCurve& tool, engine::Transform* start, engine::Transform* tar,
                float time, FlyCallback done) {
    tool.FlyTF(start, tar, time, std::move(done));
}
void CurveFlyTFRandom(FlyToolAnimationCurve& tool, engine::Transform* start, engine::Transform* tar,
                      float time, FlyCallback done) {
    tool.FlyTFRandom(start, tar, time, std::move(done));
}
// FlyCurveTool has only the world and the local flight, so there are two adapters for it and none
// that takes nodes.
void CurveToolFlyPos(FlyCurveTool& tool, engine::Vector3 from, engine::Vector3 to, float time,
                     FlyCallback done) {
    tool.FlyPos(from, to, time, std::move(done));
}
void CurveToolFlyLocalPos(FlyCurveTool& tool, engine::Vector3 from, engine::Vector3 to, float time,
                          FlyCallback done) {
    tool.FlyLocalPos(from, to, time, std::move(done));
}
// The callback here receives a Transform pointer, unlike the argument-free FlyCallback of the
// other flights, so the two kinds can't be exchanged. The three points go in as start, mid, end;
// all are Vector3, so the compiler won't notice a swapped pair.
void BezierFlyOf(BezierFly& fly, engine::Vector3 start, engine::Vector3 mid, engine::Vector3 end,
                 int count, float timeLength, engine::PathType type,
                 std::function<void(engine::Transform*)> done) {
    fly.Fly(start, mid, end, count, timeLength, type, std::move(done));
}
// Takes a destination and a time but no start position, so scripts pass one argument fewer than
// for the FlyPos of the fly tools.
void UtilFlyPos(SkelecionGraphicUtil& util, engine::Vector3 to, float time, FlyCallback done) {
    util.FlyPos(to, time, std::move(done));
}
// `value`, `target` and `time` are adjacent floats, so a wrong order compiles silently. Keep it in
// step with the name list given at the SetSpineAlpha binding.
void SpineAlpha(SpineParam& param, float value, float target, float time, engine::Ease ease,
                FlyCallback done) {
    param.SetSpineAlpha(value, target, time, ease, std::move(done));
}
}  // namespace

// Each entry ties a C++ class and its base to the names that scripts use. The strings are the
// script side of the contract: a C++ member can be renamed freely as long as its string stays. An
// adapter's name list leaves out its first parameter, because that is the object the method is
// called on, so FlyPosOf has five parameters and four names.
BRIVOK_LUA_BINDINGS(Games) {
    registry.Class<PlayBlink, engine::Component>("Brivok", "PlayBlink")
        .Method<&PlayBlink::Play>("Play")
        .Field<&PlayBlink::timeInterval>("timeInterval")
        .Field<&PlayBlink::blinkCount>("blinkCount")
        .Field<&PlayBlink::endShow>("endShow");

    // The one class here marked SingleInstance. The sea level can be reached in two ways, as the
    // field itself and through SetSeaLevel; the field binding names the data member and not the
    // method.
    registry.Class<RippleEffect, engine::Component>("Brivok", "RippleEffect")
        .SingleInstance()
        .Method<&RippleEffect::SetSeaLevel>("SetSeaLevel", {"seaLevel_"})
        .Method<&RippleEffect::Emit>("Emit", {"x", "y"})
        .Field<&RippleEffect::c>("c")
        .Field<&RippleEffect::seaLevel>("seaLevel")
        .Field<&RippleEffect::waveform>("waveform")
        .Field<&RippleEffect::refractionStrength>("refractionStrength")
        .Field<&RippleEffect::reflectionColor>("reflectionColor")
        .Field<&RippleEffect::reflectionStrength>("reflectionStrength")
        .Field<&RippleEffect::waveSpeed>("waveSpeed");

    // Event is bound as a method that takes the event name, while OnEvent is a field that scripts
    // can reach directly.
    registry.Class<AnimatorEvent, engine::Component>("Brivok", "AnimatorEvent")
        .Method<&AnimatorEvent::Event>("Event", {"_eventName"})
        .Field<&AnimatorEvent::OnEvent>("OnEvent");

    // Common base of the two recycling views below. They name it as their base and don't list
    // these three methods again, so a method meant for both belongs here.
    registry.Class<ABaseLoopView, engine::Component>("", "ABaseLoopView")
        .Method<&ABaseLoopView::ResetDisplayInterval>("ResetDisplayInterval")
        .Method<&ABaseLoopView::GetLastDisplayIndex>("GetLastDisplayIndex")
        .Method<&ABaseLoopView::CalculateSize>("CalculateSize", {"count"});
    // itemCount is bound as a Property, while visibleCount is a Field. SetListItemCount is the
    // bound method that takes a new count.
    registry.Class<RecyclingListView, ABaseLoopView>("", "RecyclingListView")
        .Method<&RecyclingListView::InitListView>("InitListView", {"itemCount", "supplier"})
        .Method<&RecyclingListView::SetListItemCount>("SetListItemCount", {"itemCount"})
        .Method<&RecyclingListView::MovePanelToItemIndex>("MovePanelToItemIndex", {"index"})
        .Method<&RecyclingListView::GetShownItemByItemIndex>("GetShownItemByItemIndex", {"index"})
        .Method<&RecyclingListView::TakeRecycledItem>("TakeRecycledItem")
        .Property<&RecyclingListView::itemCount>("itemCount")
        .Field<&RecyclingListView::visibleCount>("visibleCount");
    // Positions are given in two units here: MovePanelToRow takes a row, while
    // GetShownItemByItemIndex takes an item index. Unlike the list view, the grid has no itemCount
    // entry.
    registry.Class<RecyclingGridView, ABaseLoopView>("", "RecyclingGridView")
        .Method<&RecyclingGridView::InitGridView>("InitGridView", {"itemCount", "supplier"})
        .Method<&RecyclingGridView::SetListItemCount>("SetListItemCount", {"itemCount"})
        .Method<&RecyclingGridView::MovePanelToRow>("MovePanelToRow", {"row"})
        .Method<&RecyclingGridView::GetShownItemByItemIndex>("GetShownItemByItemIndex", {"index"})
        .Field<&RecyclingGridView::columnCount>("columnCount")
        .Field<&RecyclingGridView::visibleRows>("visibleRows");

    // The flights go through the adapters above, while CancelFly and CompleteFly are bound
    // directly. A script should set `ease` before it starts a flight, because the value is read at
    // the start. CancelFly drops the callback; CompleteFly runs it if the flight hasn't ended yet.
    registry.Class<FlyTool, engine::Component>("Brivok", "FlyTool")
        .Method<&FlyPosOf>("FlyPos", {"startPos", "tarPos", "time", "oncomplate"})
        .Method<&FlyLocalPosOf>("FlyLocalPos", {"startPos", "tarPos", "time", "oncomplate"})
        .Method<&FlyTFOf>("FlyTF", {"start", "tar", "time", "oncomplate"})
        .Method<&FlyTFRandomOf>("FlyTFRandom", {"start", "tar", "time", "oncomplate"})
        .Method<&FlyTool::CancelFly>("CancelFly")
        .Method<&FlyTool::CompleteFly>("CompleteFly")
        .Field<&FlyTool::ease>("ease");
    // There is no stop method in this entry. A flight of this component is stopped by disabling
    // it, through its OnDisable.
    registry.Class<FlyToolAnimationCurve, engine::Component>("Brivok", "FlyToolAnimationCurve")
        .Method<&CurveFlyPos>("FlyPos", {"startPos", "tarPos", "time", "oncomplate"})
        .Method<&CurveFlyLocalPos>("FlyLocalPos", {"startPos", "tarPos", "time", "oncomplate"})
        .Method<&CurveFlyTF>("FlyTF", {"start", "tar", "time", "oncomplate"})
        .Method<&CurveFlyTFRandom>("FlyTFRandom", {"start", "tar", "time", "oncomplate"})
        .Field<&FlyToolAnimationCurve::curve>("curve");
    // Dispose is the stop call for this class, which has no OnDisable of its own. The field name
    // is "Curve" with a capital C, and Lua names are case-sensitive.
    registry.Class<FlyCurveTool, engine::Component>("Brivok", "FlyCurveTool")
        .Method<&CurveToolFlyPos>("FlyPos", {"startPos", "tarPos", "time", "oncomplate"})
        .Method<&CurveToolFlyLocalPos>("FlyLocalPos", {"startPos", "tarPos", "time", "oncomplate"})
        .Method<&FlyCurveTool::Dispose>("Dispose")
        .Field<&FlyCurveTool::Curve>("Curve");
    // Has no base, as it is not a component: every entry is a static function, and the moved node
    // and the ease are passed as arguments. These functions return their tween, unlike the
    // component flights, which store it. RandomPointNear is not bound.
    registry.Class<FlyToolStatic>("Brivok", "FlyToolStatic")
        .Static<&FlyToolStatic::FlyPos>(
            "FlyPos", {"transform", "startPos", "tarPos", "time", "ease", "oncomplate"})
        .Static<&FlyToolStatic::FlyLocalPos>(
            "FlyLocalPos", {"transform", "startPos", "tarPos", "time", "ease", "oncomplate"})
        .Static<&FlyToolStatic::FlyTF>("FlyTF",
                                       {"transform", "start", "tar", "time", "ease", "oncomplate"})
        .Static<&FlyToolStatic::FlyTFRandom>(
            "FlyTFRandom", {"transform", "start", "tar", "time", "ease", "oncomplate"});
    // The last two script names, pathType and callBack, stand for the adapter's `type` and `done`;
    // the names are matched to the parameters by position.
    registry.Class<BezierFly, engine::Component>("Brivok", "BezierFly")
        .Method<&BezierFlyOf>(
            "Fly", {"start", "mid", "end", "count", "timeLength", "pathType", "callBack"})
        .Field<&BezierFly::ease>("ease");
    registry.Class<ParMove, engine::Component>("", "ParMove")
        .Method<&ParMove::Play>("Play", {"target"});

    // Scripts call these methods by the exact strings, PauseSpineAniamtion included, so a change
    // of spelling here breaks the scripts that use it.
    registry.Class<SkelecionGraphicUtil, engine::Component>("Brivok", "SkelecionGraphicUtil")
        .Method<&SkelecionGraphicUtil::PlaySpineAnimation>("PlaySpineAnimation", {"name"})
        .Method<&SkelecionGraphicUtil::PauseSpineAniamtion>("PauseSpineAniamtion")
        .Method<&SkelecionGraphicUtil::SetTimes>("SetTimes", {"content"})
        .Method<&UtilFlyPos>("FlyPos", {"tarPos", "time", "oncomplate"})
        .Field<&SkelecionGraphicUtil::skelecionGraphic>("skelecionGraphic");
    // SetSpineAlpha goes through an adapter because it takes a completion callback; the other
    // methods are bound directly. The odd spelling of ReShowHigerEffect is part of the script
    // interface too.
    registry.Class<SpineParam, engine::Component>("Brivok", "SpineParam")
        .Method<&SpineParam::SetOrderinLayer>("SetOrderinLayer", {"order"})
        .Method<&SpineParam::SetOrderinLayerSame>("SetOrderinLayerSame", {"order"})
        .Method<&SpineParam::SetEffectLayer>("SetEffectLayer", {"order"})
        .Method<&SpineParam::SetEffectHigher>("SetEffectHigher", {"order"})
        .Method<&SpineParam::HideEffect>("HideEffect")
        .Method<&SpineParam::ShowEffect>("ShowEffect")
        .Method<&SpineParam::HideHigherEffect>("HideHigherEffect")
        .Method<&SpineParam::ShowHigherEffect>("ShowHigherEffect")
        .Method<&SpineParam::ReShowEffect>("ReShowEffect")
        .Method<&SpineParam::ReShowHigerEffect>("ReShowHigerEffect")
        .Method<&SpineParam::SetCanvasLayer>("SetCanvasLayer", {"order"})
        .Method<&SpineParam::SetTopCanvas>("SetTopCanvas", {"order"})
        .Method<&SpineAlpha>("SetSpineAlpha", {"value", "target", "time", "ease", "callback"})
        .Method<&SpineParam::SetSpineColorGray>("SetSpineColorGray")
        .Method<&SpineParam::SetSpineColorWhite>("SetSpineColorWhite");
    // Both methods take a second choice besides the call itself: `recursion` for the order and
    // `isAll` for playing.
    registry.Class<EffectLayer, engine::Component>("Brivok", "EffectLayer")
        .Method<&EffectLayer::SetOrderinLayer>("SetOrderinLayer", {"order", "recursion"})
        .Method<&EffectLayer::Play>("Play", {"isAll"});

    registry.Class<SoundWaveEffect, engine::Component>("", "SoundWaveEffect")
        .Method<&SoundWaveEffect::PlayEffect>("PlayEffect")
        .Method<&SoundWaveEffect::StopEffect>("StopEffect");
    // The two distances are bound as fields and not through setter methods; RefreshItem is a
    // separate call.
    registry.Class<ItemHeap, engine::Component>("", "ItemHeap")
        .Method<&ItemHeap::RefreshItem>("RefreshItem")
        .Method<&ItemHeap::ClearChild>("ClearChild")
        .Field<&ItemHeap::xDistance>("xDistance")
        .Field<&ItemHeap::yDistance>("yDistance");
    // Scripts get only GetID; the class's other members are not reachable through this entry.
    registry.Class<PokerGroupItem, engine::Component>("Brivok", "PokerGroupItem")
        .Method<&PokerGroupItem::GetID>("GetID");
}
