// What scripts reach of the game boards: the slot cells and reels with their named parts, the
// plinko launcher and board with their result callbacks (ball ids), the prize wheel with its
// completion callback, and the keno draw with its per-ball callback (ball numbers).

#include "games/LuckyWheel.h"
#include "games/Plinko.h"
#include "games/SlotReels.h"
#include "lua/LuaRegistry.h"

namespace {

using namespace Brivok;

// Returns the curve by value, so the caller holds no pointer from the reel; a null result from
// GetCurve becomes an empty optional.
std::optional<engine::AnimationCurve> CurveOf(const CommonSlotSymbolList& reel,
                                              const std::string& name) {
    const engine::AnimationCurve* curve = reel.GetCurve(name);
    if (!curve) return std::nullopt;
    return *curve;
}

// The three callbacks share one type, as do lines and pos, so a swapped pair would still compile.
// Keep this order in step with RunBall and with the names given at its registration.
std::int32_t RunBallOf(PlinkonBallCreator& launcher, std::int32_t lines, PlinkoCreator* creator,
                       bool ismineBall, std::int32_t pos, bool hit,
                       std::function<void(std::int32_t)> onHit,
                       std::function<void(std::int32_t)> onHitBouns,
                       std::function<void(std::int32_t)> onMoveComplate) {
    return launcher.RunBall(lines, creator, ismineBall, pos, hit, std::move(onHit),
                            std::move(onHitBouns), std::move(onMoveComplate));
}

void SwitchStartOf(LuckyWheel& wheel, float endAngle, std::function<void()> onFinish) {
    wheel.SwitchStart(endAngle, std::move(onFinish));
}

// Both arrays are parameters of this wrapper and end with the call, so the draw can use them later
// only if it has copied them.
void RunALotteryOf(BallController& draw, std::vector<std::int32_t> lottery,
                   std::function<void(std::int32_t)> onMoveEnd, bool isAuto,
                   std::vector<std::int32_t> randomArray) {
    draw.RunALottery(lottery, std::move(onMoveEnd), isAuto, randomArray);
}

// The state goes out as a plain number, so renumbering the values behind state() changes what
// scripts compare against.
std::int32_t StateOf(const LuckyWheel& wheel) {
    return static_cast<std::int32_t>(wheel.state());
}

}  // namespace

// The member pointers in angle brackets are checked by the compiler, the strings are not: renaming
// a C++ member stops the build here, while a changed string compiles and alters the registered
// name. In the wrappers above the first parameter is the object itself, so the names in braces
// start at the second: RunBallOf has nine parameters and eight names.
BRIVOK_LUA_BINDINGS(Boards) {
    // This and the next three types pair a name with one target, and the constructor without
    // arguments lets a script create an entry before filling in both fields.
    registry.ValueType<SymbolIconTemplate>("Brivok", "SymbolIconTemplate")
        .Constructor<>()
        .Field<&SymbolIconTemplate::iconName>("iconName")
        .Field<&SymbolIconTemplate::icon>("icon");
    registry.ValueType<SymbolObjectTemplate>("Brivok", "SymbolObjectTemplate")
        .Constructor<>()
        .Field<&SymbolObjectTemplate::objectName>("objectName")
        .Field<&SymbolObjectTemplate::_object>("_object");
    registry.ValueType<SymbolTxtTemplate>("Brivok", "SymbolTxtTemplate")
        .Constructor<>()
        .Field<&SymbolTxtTemplate::txtName>("txtName")
        .Field<&SymbolTxtTemplate::txt>("txt");
    registry.ValueType<SymbolTextOldTemplate>("Brivok", "SymbolTextOldTemplate")
        .Constructor<>()
        .Field<&SymbolTextOldTemplate::textOldName>("textOldName")
        .Field<&SymbolTextOldTemplate::textOld>("textOld");

    registry.Class<CommonSlotSymbol, engine::Component>("Brivok", "CommonSlotSymbol")
        .Method<&CommonSlotSymbol::GetImage>("GetImage", {"name"})
        .Method<&CommonSlotSymbol::GetTxt>("GetTxt", {"name"})
        .Method<&CommonSlotSymbol::GetObject>("GetObject", {"name"})
        .Method<&CommonSlotSymbol::GetTransform>("GetTransform", {"name"})
        .Method<&CommonSlotSymbol::GetId>("GetId")
        .Method<&CommonSlotSymbol::SetReelIndex>("SetReelIndex", {"reelIndex"})
        .Method<&CommonSlotSymbol::GetReelIndex>("GetReelIndex")
        .Method<&CommonSlotSymbol::GetTextOld>("GetTextOld", {"name"})
        .Field<&CommonSlotSymbol::imagesConfig>("imagesConfig")
        .Field<&CommonSlotSymbol::objectsConfig>("objectsConfig")
        .Field<&CommonSlotSymbol::txtsConfig>("txtsConfig")
        .Field<&CommonSlotSymbol::textsOldConfig>("textsOldConfig");
    // GetCurve is bound to CurveOf, so the binding sees an optional value where the C++ method
    // returns a pointer. The other methods are bound directly.
    registry.Class<CommonSlotSymbolList, engine::Component>("Brivok", "CommonSlotSymbolList")
        .Method<&CommonSlotSymbolList::GetLength>("GetLength")
        .Method<&CommonSlotSymbolList::RemoveAt>("RemoveAt", {"index"})
        .Method<&CommonSlotSymbolList::Add>("Add", {"target"})
        .Method<&CommonSlotSymbolList::GetItem>("GetItem", {"index"})
        .Method<&CurveOf>("GetCurve", {"name"})
        .Field<&CommonSlotSymbolList::list>("list");

    registry.Class<PlinkoCreator, engine::Component>("Brivok", "PlinkoCreator")
        .Method<&PlinkoCreator::GetFirstNode>("GetFirstNode")
        .Field<&PlinkoCreator::LineCount>("LineCount");
    registry.Class<PlinkoNode, engine::Component>("Brivok", "PlinkoNode")
        .Method<&PlinkoNode::ShowBlink>("ShowBlink")
        .Field<&PlinkoNode::column>("column")
        .Field<&PlinkoNode::row>("row")
        .Field<&PlinkoNode::isSpecial>("isSpecial");
    // The base given is engine::Component and not PlinkoNode, so this entry does not itself
    // register ShowBlink, column, row or isSpecial.
    registry.Class<PlinkoSpecialNode, engine::Component>("Brivok", "PlinkoSpecialNode")
        .Method<&PlinkoSpecialNode::ShowNormal>("ShowNormal")
        .Method<&PlinkoSpecialNode::ShowSpecial>("ShowSpecial");
    // Move is written through SetMove, so a write runs the ball's own code, whereas ballId and
    // moveSpeed are bound as bare fields.
    registry.Class<PlinkoBall, engine::Component>("Brivok", "PlinkoBall")
        .Method<&PlinkoBall::IsRuning>("IsRuning")
        .Method<&PlinkoBall::SetPause>("SetPause")
        .Method<&PlinkoBall::SetResume>("SetResume")
        .Property<&PlinkoBall::Move, &PlinkoBall::SetMove>("Move")
        .Field<&PlinkoBall::ballId>("ballId")
        .Field<&PlinkoBall::moveSpeed>("moveSpeed");
    // Here moveSpeed is a bare field beside ChangeSpeed, so writing it does not go through that
    // method.
    registry.Class<PlinkonBallCreator, engine::Component>("Brivok", "PlinkonBallCreator")
        .Method<&RunBallOf>("RunBall", {"lines", "creator", "ismineBall", "pos", "hit", "onHit",
                                        "onHitBouns", "onMoveComplate"})
        .Method<&PlinkonBallCreator::PauseMoveBalls>("PauseMoveBalls")
        .Method<&PlinkonBallCreator::ResumeMoveBalls>("ResumeMoveBalls")
        .Method<&PlinkonBallCreator::ChangeSpeed>("ChangeSpeed", {"speed"})
        .Method<&PlinkonBallCreator::IsAllBallIdle>("IsAllBallIdle")
        .Field<&PlinkonBallCreator::moveSpeed>("moveSpeed");

    // State is registered with a getter alone, and SwitchStart goes through its wrapper, while
    // Init, SwitchNone and SwitchStop are bound directly.
    registry.Class<LuckyWheel, engine::Component>("", "LuckyWheel")
        .Method<&LuckyWheel::Init>("Init",
                                   {"velocity", "noneVelocity", "accelerateTime", "minTime"})
        .Method<&SwitchStartOf>("SwitchStart", {"endAngle", "onFinish"})
        .Method<&LuckyWheel::SwitchNone>("SwitchNone")
        .Method<&LuckyWheel::SwitchStop>("SwitchStop")
        .Property<&StateOf>("State");
    // The two arrays have the same type, so lottery and randomArray are told apart by position
    // alone: first and last.
    registry.Class<BallController, engine::Component>("", "BallController")
        .Method<&RunALotteryOf>("RunALottery", {"lottery", "onMoveEnd", "isAuto", "randomArray"})
        .Field<&BallController::intervals>("intervals")
        .Field<&BallController::autoIntervals>("autoIntervals");
}
