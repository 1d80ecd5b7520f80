#include "games/GameComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "games/ABaseLoopView.h"
#include "games/BezierFly.h"
#include "games/FlyTool.h"
#include "games/ParMove.h"
#include "games/PlayBlink.h"
#include "games/RippleEffect.h"
#include "games/SkelecionGraphicUtil.h"

namespace Brivok {

void RegisterGameComponents() {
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
}

}  // namespace Brivok
