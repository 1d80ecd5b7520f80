/*
 * Registers the component classes of the games, together with the engine's animation components,
 * through one function. It holds no state of its own and passes each class to ComponentTypes as a
 * template argument.
 */
#include "games/GameComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "games/ABaseLoopView.h"
#include "games/BezierFly.h"
#include "games/FlyTool.h"
#include "games/LuckyWheel.h"
#include "games/ParMove.h"
#include "games/PlayBlink.h"
#include "games/Plinko.h"
#include "games/RippleEffect.h"
#include "games/SkelecionGraphicUtil.h"
#include "games/SlotReels.h"

namespace Brivok {

// A new component of this group needs its own line here and its header among the includes above,
// because Register is instantiated with the class itself. Giving a class its script binding is a
// separate step: FlyTool has both, while PlinkoBall is registered here without being bound in the
// Games bindings.
void RegisterGameComponents() {
    // Brings in the engine's animation components, so a caller needs just this one call for both
    // groups.
    engine::RegisterAnimComponents();
    using engine::ComponentTypes;
    ComponentTypes::Register<FlyTool>();
    ComponentTypes::Register<FlyToolAnimationCurve>();
    ComponentTypes::Register<FlyCurveTool>();
    ComponentTypes::Register<BezierFly>();
    ComponentTypes::Register<ParMove>();
    ComponentTypes::Register<FlyTest>();
    ComponentTypes::Register<DoFly>();
    ComponentTypes::Register<SkelecionGraphicUtil>();
    ComponentTypes::Register<SpineParam>();
    ComponentTypes::Register<EffectLayer>();
    ComponentTypes::Register<PlayBlink>();
    ComponentTypes::Register<RippleEffect>();
    ComponentTypes::Register<ClickEmit>();
    ComponentTypes::Register<SoundWaveEffect>();
    ComponentTypes::Register<AnimatorEvent>();
    ComponentTypes::Register<ItemHeap>();
    ComponentTypes::Register<PokerGroupItem>();
    ComponentTypes::Register<RecyclingListView>();
    ComponentTypes::Register<RecyclingGridView>();
    ComponentTypes::Register<CommonSlotSymbol>();
    ComponentTypes::Register<CommonSlotSymbolList>();
    ComponentTypes::Register<CommonSlotReelCurveConfig>();
    ComponentTypes::Register<SlotCommonCreator>();
    ComponentTypes::Register<ZivoReelCreator>();
    ComponentTypes::Register<ZivoReel>();
    ComponentTypes::Register<ZivoSymbol>();
    ComponentTypes::Register<SlotReelMgr>();
    ComponentTypes::Register<SlotReelConfig>();
    ComponentTypes::Register<SlotRespinConfig>();
    ComponentTypes::Register<Symbol>();
    ComponentTypes::Register<PlinkoCreator>();
    ComponentTypes::Register<PlinkoNode>();
    ComponentTypes::Register<PlinkoSpecialNode>();
    ComponentTypes::Register<PlinkoBall>();
    ComponentTypes::Register<PlinkonBallCreator>();
    // The leading :: picks the class from the global namespace. The names without it are looked up
    // in Brivok first.
    ComponentTypes::Register<::LuckyWheel>();
    ComponentTypes::Register<::BallController>();
    ComponentTypes::Register<::BallMovement>();
}

}  // namespace Brivok
