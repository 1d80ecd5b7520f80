// The game boards as scripts drive them: cells and reels with their parts and curves, drops
// with their result callbacks, and the wheel's completion callback.

#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "games/GameComponents.h"
#include "games/LuckyWheel.h"
#include "games/Plinko.h"
#include "games/SlotReels.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace {

using engine::GameObject;

// Drives the game boards from Lua: a test builds objects in C++, puts their components into the
// script globals with Give, runs a chunk, and reads the outcome back with Text. Values needed
// later are non-local variables in that chunk, because Text runs a separate chunk that cannot see
// its locals. Where a result arrives through a callback, the test steps frames until the variable
// changes.
class BoardBindingsTest : public testing_support::EngineTest {
protected:
    BoardBindingsTest() {
        // Registration comes before installation, so that the runtime finds the game types when it
        // installs what is registered.
        Brivok::RegisterGameComponents();
        runtime_.InstallRegistered();
    }
    // Evaluates the expression anew on every call, so a loop can poll with it. tostring turns nil
    // and booleans into comparable text and keeps Lua's number format, where a float reads "2.0"
    // and an integer "2".
    std::string Text(const std::string& expression) {
        auto value = runtime_.DoString("return tostring(" + expression + ")").at(0);
        value.Push(runtime_.state());
        // The text is copied before the pop, because the pointer from lua_tostring is only good
        // while the value is on the stack.
        std::string text = lua_tostring(runtime_.state(), -1);
        lua_pop(runtime_.state(), 1);
        return text;
    }
    void Give(const char* name, engine::Component* component) {
        runtime_.Globals().Assign(name, component);
    }
    lua::Runtime runtime_;
};

TEST_F(BoardBindingsTest, ScriptsReadCellsAndReelsAndEditTheirLists) {
    auto* machine = GameObject::CreateUI("Machine");
    machine->SetActive(false);
    auto* table = machine->AddComponent<Brivok::CommonSlotReelCurveConfig>();
    // The line rises from 0 to 4 over one unit of time, so the script's Evaluate(0.5) must give
    // 2.0.
    table->curveConfig = {{"spin", engine::AnimationCurve::Linear(0, 0, 1, 4)}};
    auto* generator = machine->AddComponent<Brivok::SlotCommonCreator>();
    auto* reels = GameObject::CreateUI("Reels");
    reels->transform()->SetParent(machine->transform());
    generator->ReelParent = reels->transform();
    generator->reelCount = 2;
    generator->reelTemplate =
        GameObject::CreateUI("R")->AddComponent<Brivok::CommonSlotSymbolList>();
    auto* cell = GameObject::CreateUI("C");
    auto* icon = GameObject::CreateUI("Icon");
    icon->transform()->SetParent(cell->transform());
    auto* symbol = cell->AddComponent<Brivok::CommonSlotSymbol>();
    // The image entry is set before Create uses this symbol as the template, and the script later
    // finds 'icon' on a created cell.
    symbol->imagesConfig = {{"icon", icon->AddComponent<engine::Image>()}};
    generator->symbolTemplate = symbol;
    generator->Create();
    machine->SetActive(true);
    Step();
    Give("reel", reels->transform()
                     ->GetChild(1)
                     ->gameObject()
                     ->GetComponent<Brivok::CommonSlotSymbolList>());
    // Taking the head cell out and adding it at the tail keeps the length at 5 and moves it from
    // index 0 to index 4. The pcall turns the error for index -1 into ok = false, so the chunk
    // still completes.
    runtime_.DoString(
        "local B = Shell.Brivok\n"
        "cell = reel:GetItem(0)\n"
        "image = cell:GetImage('icon')\n"
        "cell:SetReelIndex(2)\n"
        "local entry = B.SymbolIconTemplate()\n"
        "entry.iconName = 'late'\n"
        "cell.imagesConfig = {entry}\n"
        "top = reel:GetItem(4)\n"
        "reel:RemoveAt(0)\n"
        "reel:Add(cell)\n"
        "ok = pcall(function() return reel:GetItem(-1) end)\n");
    EXPECT_EQ(Text("reel:GetLength()"), "5");
    EXPECT_EQ(Text("image ~= nil and image.gameObject.name"), "Icon");
    EXPECT_EQ(Text("cell:GetImage('late')"), "nil") << "registered at creation only";
    // The list property counts from 1 as a Lua sequence, while GetItem counts from 0.
    EXPECT_EQ(Text("cell.imagesConfig[1].iconName"), "late");
    EXPECT_EQ(Text("cell:GetReelIndex()"), "2");
    EXPECT_EQ(Text("cell:GetId() == cell.gameObject:GetInstanceID()"), "true");
    EXPECT_EQ(Text("reel:GetItem(4) == cell"), "true");
    // One past the end gives nil, unlike a negative index, which raises an error.
    EXPECT_EQ(Text("reel:GetItem(5)"), "nil");
    EXPECT_EQ(Text("ok"), "false");
    EXPECT_EQ(Text("reel:GetCurve('spin'):Evaluate(0.5)"), "2.0");
    EXPECT_EQ(Text("reel:GetCurve('stop')"), "nil");
    EXPECT_EQ(Text("#reel.list"), "5");
}

TEST_F(BoardBindingsTest, ScriptsDropBallsAndTurnTheWheelWithCallbacks) {
    auto* boardObject = GameObject::CreateUI("Board");
    auto* board = boardObject->AddComponent<Brivok::PlinkoCreator>();
    auto* pegs = GameObject::CreateUI("Pegs");
    pegs->transform()->SetParent(boardObject->transform());
    board->ItemParent = pegs->transform();
    auto* peg = GameObject::CreateUI("Peg");
    peg->SetActive(false);
    auto* node = peg->AddComponent<Brivok::PlinkoNode>();
    auto* touch = GameObject::CreateUI("Touch");
    touch->transform()->SetParent(peg->transform());
    auto* exit = GameObject::CreateUI("Exit");
    exit->transform()->SetParent(peg->transform());
    exit->transform()->SetLocalPosition({0, -10, 0});
    // Both sides share the same points, so the path is the same whichever way the ball goes.
    node->leftLines = {touch, exit};
    node->rightLines = {touch, exit};
    board->_template = node;
    board->Create();
    auto* launcher = GameObject::Create("Launcher")->AddComponent<Brivok::PlinkonBallCreator>();
    auto* ball = GameObject::CreateUI("Ball");
    ball->SetActive(false);
    launcher->plinkoBall = ball->AddComponent<Brivok::PlinkoBall>();
    launcher->mineBall = GameObject::CreateUI("Mine")->AddComponent<Brivok::PlinkoBall>();
    launcher->moveSpeed = 5000;
    auto* wheel = GameObject::Create("Wheel")->AddComponent<LuckyWheel>();
    wheel->node = GameObject::Create("Disc")->transform();
    Give("board", board);
    Give("launcher", launcher);
    Give("wheel", wheel);
    // The drop and the wheel start in one chunk and so advance together. landed stays nil until
    // the last callback sets it, which makes it the end marker for the loop below.
    runtime_.DoString(
        "hits, bonus, landed = 0, 0, nil\n"
        "id = launcher:RunBall(8, board, false, 4, true,\n"
        "    function(i) hits = hits + 1 end, function(i) bonus = bonus + i end,\n"
        "    function(i) landed = i end)\n"
        "stopped = 0\n"
        "wheel:Init(720, 10, 0.5, 0.2)\n"
        "wheel:SwitchStart(90, function() stopped = stopped + 1 end)\n");
    // The cap of 3000 frames, 60 s of game time, turns a callback that never comes into a failed
    // expectation instead of an endless loop.
    for (int frame = 0; frame < 3000 && Text("landed") == "nil"; ++frame)
        Step(1, 0.02);
    EXPECT_EQ(Text("id"), "1");
    EXPECT_EQ(Text("hits"), "7");
    EXPECT_EQ(Text("bonus"), "1");
    EXPECT_EQ(Text("landed"), "1");
    EXPECT_EQ(Text("launcher:IsAllBallIdle()"), "true");
    // The wheel has been turning during the ball's loop too, so this one may have little or
    // nothing left to wait for.
    for (int frame = 0; frame < 3000 && Text("stopped") == "0"; ++frame)
        Step(1, 0.02);
    EXPECT_EQ(Text("stopped"), "1");
    EXPECT_EQ(Text("wheel.State"), "4");
    // Stopping a wheel that has already finished must not run the completion callback again.
    runtime_.DoString("wheel:SwitchStop()");
    EXPECT_EQ(Text("stopped"), "1");
}

}  // namespace
