// The plinko board: generated pegs and their links, decision lists over many draws, and balls
// that hit one peg per row, report with their ids and land.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "games/GameComponents.h"
#include "games/Plinko.h"

namespace {

using Brivok::PlinkoLineDataCreator;
using engine::GameObject;
using engine::Vector3;

// In a decision list true means left. The count must not exceed the list's size, since the end of
// the range is not checked.
int LeftsAmong(const std::vector<bool>& list, std::size_t count) {
    return static_cast<int>(
        std::count(list.begin(), list.begin() + static_cast<long>(count), true));
}

// Builds an empty board, a peg template and a launcher with two balls. Each test calls Create
// itself, so it can first change settings such as LineCount.
class PlinkoTest : public testing_support::EngineTest {
protected:
    PlinkoTest() {
        Brivok::RegisterGameComponents();
        boardObject_ = GameObject::CreateUI("Board");
        board_ = boardObject_->AddComponent<Brivok::PlinkoCreator>();
        auto* items = GameObject::CreateUI("Items");
        items->transform()->SetParent(boardObject_->transform());
        // The board starts at the top edge of this rectangle. A height of 1000 around the middle
        // puts the first peg at y = 500.
        static_cast<engine::RectTransform*>(items->transform())->SetSizeDelta({1000, 1000});
        board_->ItemParent = items->transform();
        board_->gapWidth = 50;
        board_->gapHight = 100;
        board_->_template = MakePeg();
        launcher_ = GameObject::Create("Launcher")->AddComponent<Brivok::PlinkonBallCreator>();
        launcher_->moveSpeed = 3000;
        launcher_->plinkoBall = MakeBall("Ball");
        launcher_->mineBall = MakeBall("Mine");
        // The mine ball is flown itself and not copied into the pool, so it is made active here,
        // while the other ball stays an inactive template.
        launcher_->mineBall->gameObject()->SetActive(true);
    }

    // A peg whose paths touch it and then bend half-way towards each child.
    Brivok::PlinkoNode* MakePeg() {
        auto* peg = GameObject::CreateUI("Peg");
        peg->SetActive(false);
        auto* node = peg->AddComponent<Brivok::PlinkoNode>();
        const auto waypoint = [&](const char* name, float x, float y) {
            auto* point = GameObject::CreateUI(name);
            point->transform()->SetParent(peg->transform());
            point->transform()->SetLocalPosition({x, y, 0});
            return point;
        };
        // A child peg lies 50 to the side and 100 below, so (−25, −50) and (25, −50) are half-way.
        // The points are children of the peg and move along with each copy.
        node->leftLines = {waypoint("L0", 0, 0), waypoint("L1", -25, -50)};
        node->rightLines = {waypoint("R0", 0, 0), waypoint("R1", 25, -50)};
        return node;
    }
    Brivok::PlinkoBall* MakeBall(const char* name) {
        auto* ball = GameObject::CreateUI(name);
        ball->SetActive(false);
        return ball->AddComponent<Brivok::PlinkoBall>();
    }
    // Looks a peg up by the name that Create gives it, row and place both counted from 1, so
    // Peg(5, 3) finds "5_3". A missing peg gives null, not a failure.
    Brivok::PlinkoNode* Peg(int row, int i) {
        engine::Transform* t =
            board_->ItemParent->Find(std::to_string(row) + "_" + std::to_string(i));
        return t ? t->gameObject()->GetComponent<Brivok::PlinkoNode>() : nullptr;
    }
    // The limit of 5000 frames, 100 s of game time, turns a ball that never lands into a failed
    // check later on instead of an endless loop.
    void StepUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 5000 && !done(); ++frame)
            Step(1, 0.02);
    }

    GameObject* boardObject_ = nullptr;
    Brivok::PlinkoCreator* board_ = nullptr;
    Brivok::PlinkonBallCreator* launcher_ = nullptr;
};

TEST_F(PlinkoTest, EightRowsMake36LinkedPegsWithTheBonusPegInRowFive) {
    board_->Create();
    // Row r holds r pegs, and 1 + 2 + … + 8 = 36.
    ASSERT_EQ(board_->ItemParent->childCount(), 36);
    for (int i = 1; i <= 5; ++i) {
        Brivok::PlinkoNode* peg = Peg(5, i);
        ASSERT_NE(peg, nullptr);
        // Row 5 is centred with 100 between pegs: x = −200, −100, 0, 100, 200 for i = 1 to 5. It
        // lies four gaps of 100 below the top row at 500.
        EXPECT_EQ(peg->transform()->localPosition(),
                  Vector3(50.0f * static_cast<float>(2 * i - 6), 500.0f - 400.0f, 0));
        EXPECT_EQ(peg->isSpecial, i == 3);
        // Mind the field names: column holds the number of the line counted from the top, and row
        // holds the place within that line.
        EXPECT_EQ(peg->column, 5);
        EXPECT_EQ(peg->row, i);
    }
    EXPECT_EQ(board_->special.get(), Peg(5, 3)->transform());
    EXPECT_EQ(Peg(1, 1)->transform()->localPosition(), Vector3(0, 500, 0));
    // Peg i leads left to peg i and right to peg i + 1 of the next line, so the place of a ball is
    // 1 plus its right turns so far.
    EXPECT_EQ(Peg(3, 2)->nextLeft.get(), Peg(4, 2));
    EXPECT_EQ(Peg(3, 2)->nextRigth.get(), Peg(4, 3));
    EXPECT_FALSE(Peg(8, 4)->nextLeft);
    EXPECT_EQ(board_->GetFirstNode(), Peg(1, 1));

    board_->Clear();
    EXPECT_EQ(board_->ItemParent->childCount(), 0);
    // Clearing an empty board is allowed, and Create afterwards builds all 36 pegs anew with the
    // bonus peg in its old place.
    board_->Clear();
    board_->Create();
    EXPECT_EQ(board_->ItemParent->childCount(), 36);
    EXPECT_EQ(Peg(5, 3)->isSpecial, true);
}

TEST_F(PlinkoTest, FourRowsHaveNoBonusPeg) {
    board_->LineCount = 4;
    board_->Create();
    // 1 + 2 + 3 + 4 = 10 pegs. The bonus peg belongs to row 5, which does not exist here.
    EXPECT_EQ(board_->ItemParent->childCount(), 10);
    EXPECT_FALSE(board_->special);
}

TEST(PlinkoLineData, DecisionListsKeepTheirCountsAndTheBonusRuleOverManyDraws) {
    for (int draw = 0; draw < 500; ++draw) {
        // Eight decisions with 3 rights leave 5 lefts. Peg (5, 3) is reached by exactly two rights
        // in the first four decisions, so two lefts among those four means that the ball passes
        // the bonus peg.
        const auto miss = PlinkoLineDataCreator::GetLineData(8, 3, false);
        ASSERT_EQ(miss.size(), 8u);
        EXPECT_EQ(LeftsAmong(miss, 8), 5);
        EXPECT_NE(LeftsAmong(miss, 4), 2) << "never two each way in the first four";

        const auto hit = PlinkoLineDataCreator::GetLineData(8, 3, true);
        ASSERT_EQ(hit.size(), 8u);
        EXPECT_EQ(LeftsAmong(hit, 8), 5);
        EXPECT_EQ(LeftsAmong(hit, 4), 2);

        const auto small = PlinkoLineDataCreator::GetLineData(5, 2, false);
        ASSERT_EQ(small.size(), 5u);
        // With 3 lefts in 5 decisions the first four hold 2 or 3 of them. As 2 is ruled out, the
        // fifth must be a right.
        EXPECT_EQ(LeftsAmong(small, 5), 3);
        EXPECT_NE(LeftsAmong(small, 4), 2);
    }
    // Three decisions are fewer than the four that the bonus rule looks at.
    EXPECT_THROW(PlinkoLineDataCreator::GetLineData(3, 1, false), engine::IndexOutOfRangeException);
}

TEST(PlinkoLineData, TheSwapBreaksTwoAndTwoAndLeavesAListWithNothingToSwap) {
    for (int draw = 0; draw < 200; ++draw) {
        // The first four hold two lefts, and both later entries are lefts. Trading one of the
        // front rights for a later left gives 3 in front and keeps the total at 4.
        std::vector<bool> list = {true, false, true, false, true, true};
        PlinkoLineDataCreator::SwapIndexLogic(list);
        EXPECT_EQ(LeftsAmong(list, 6), 4);
        EXPECT_EQ(LeftsAmong(list, 4), 3) << "a false of the first four went back";
    }
    // Nothing follows the first four entries, so there is no partner for a swap, and the two and
    // two remains.
    std::vector<bool> same = {true, false, true, false};
    PlinkoLineDataCreator::SwapIndexLogic(same);
    EXPECT_EQ(same, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PlinkoTest, ADropHitsOnePegPerRowThroughTheBonusPegAndLands) {
    board_->Create();
    std::vector<std::pair<std::string, int>> events;
    const auto record = [&](const char* what) {
        return [&events, what](std::int32_t id) { events.emplace_back(what, id); };
    };
    // Asks for 8 rows, not the mine ball, 3 right turns and a path through the bonus peg.
    const std::int32_t id = launcher_->RunBall(8, board_, false, 3, true, record("hit"),
                                               record("bonus"), record("landed"));
    EXPECT_EQ(id, 1);
    Brivok::PlinkoBall* ball = launcher_->pool().at(0).get();
    // The ball hangs under the board object, beside the pegs' parent, so it never counts among the
    // pegs.
    EXPECT_EQ(ball->transform()->parent(), boardObject_->transform());
    EXPECT_EQ(ball->transform()->localScale(), Vector3(1, 1, 1));
    StepUntil([&] { return !ball->IsRuning(); });
    // One event for each of the 8 pegs and one for the landing. The bonus peg reports bonus in
    // place of a hit, which leaves 7 hits.
    ASSERT_EQ(events.size(), 9u);
    int hits = 0, bonus = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        hits += events[i].first == "hit";
        bonus += events[i].first == "bonus";
        EXPECT_EQ(events[i].second, 1);
    }
    EXPECT_EQ(hits, 7);
    EXPECT_EQ(bonus, 1);
    EXPECT_EQ(events[4].first, "bonus") << "row 5";
    EXPECT_EQ(events[8], std::make_pair(std::string("landed"), 1));
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    // Three right turns: the last peg is (8, 3) or (8, 4), and the ball ends below it.
    EXPECT_NEAR(ball->transform()->localPosition().y, 500.0f - 700.0f - 50.0f, 0.2f);
    // With 5 lefts and 3 rights, a last turn to the left starts at peg (8, 4), x = −50, and ends
    // at −75. A last turn to the right starts at peg (8, 3), x = −150, and ends at −125. Both are
    // 25 away from −100.
    EXPECT_NEAR(ball->transform()->localPosition().x, -100.0f, 25.5f) << "bucket 3 of 0 … 8";
}

TEST_F(PlinkoTest, ThePoolGrowsWhileBallsRunAndReusesALandedBall) {
    board_->Create();
    launcher_->RunBall(9, board_, false, 4, false, {}, {}, {});
    launcher_->RunBall(10, board_, false, 4, false, {}, {}, {});
    // The first ball is still running at the second call, so the pool has to add another one.
    ASSERT_EQ(launcher_->pool().size(), 2u);
    EXPECT_EQ(launcher_->pool()[0]->transform()->localScale(), Vector3(1, 1, 1)) << "9 rows";
    // Ten rows enlarge the ball to 1.2, while nine still leave it at 1.
    EXPECT_FLOAT_EQ(launcher_->pool()[1]->transform()->localScale().x, 1.2f);
    EXPECT_EQ(launcher_->pool()[1]->ballId, 2);

    int landed = 0;
    const std::int32_t mine =
        launcher_->RunBall(8, board_, true, 4, false, {}, {}, [&](std::int32_t) { ++landed; });
    // Ids run on over all balls, the mine ball included: the pooled balls got 1 and 2, this one
    // gets 3 and the reused ball below gets 4.
    EXPECT_EQ(mine, 3);
    launcher_->PauseMoveBalls();
    const Vector3 paused = launcher_->pool()[0]->transform()->position();
    Step(5, 0.02);
    EXPECT_EQ(launcher_->pool()[0]->transform()->position(), paused);
    // Pausing reaches the pooled balls only, so the mine ball flies on and lands in the meantime.
    EXPECT_TRUE(launcher_->mineBall->IsRuning());
    EXPECT_FALSE(launcher_->IsAllBallIdle());
    StepUntil([&] { return landed == 1; });
    EXPECT_FALSE(launcher_->mineBall->IsRuning());
    EXPECT_FALSE(launcher_->IsAllBallIdle()) << "the pooled balls are paused, not idle";
    launcher_->ResumeMoveBalls();
    launcher_->ChangeSpeed(6000);
    // A new speed also reaches the balls that are already under way.
    EXPECT_EQ(launcher_->pool()[1]->moveSpeed, 6000);
    StepUntil([&] { return launcher_->IsAllBallIdle(); });
    EXPECT_TRUE(launcher_->IsAllBallIdle());
    launcher_->RunBall(8, board_, false, 4, false, {}, {}, {});
    EXPECT_EQ(launcher_->pool().size(), 2u) << "a landed ball is reused";
    EXPECT_EQ(launcher_->pool()[0]->ballId, 4);
}

TEST_F(PlinkoTest, ABallWithoutDecisionsOrAPathIsAnError) {
    board_->Create();
    Brivok::PlinkoBall* ball = launcher_->CreateBall(nullptr);
    ball->SetRunData(std::make_shared<std::vector<bool>>());
    // An empty list has no decision for the first peg, so Run throws at once, before any frame.
    EXPECT_THROW(ball->Run(1, board_->GetFirstNode(), {}, {}, {}),
                 engine::IndexOutOfRangeException);
    ball->SetRunData(std::make_shared<std::vector<bool>>(8, true));
    // The list now says left at the first peg, but that peg has no left path any more. This
    // changes the peg on the board, not the template.
    board_->GetFirstNode()->leftLines.clear();
    EXPECT_THROW(ball->Run(1, board_->GetFirstNode(), {}, {}, {}),
                 engine::IndexOutOfRangeException);
}

}  // namespace
