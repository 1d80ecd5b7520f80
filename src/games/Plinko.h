#pragma once

// The plinko board: a triangle of pegs generated into the board's template (PlinkoCreator),
// each peg with waypoint paths towards its two children (PlinkoNode), balls that follow a
// left/right decision list decided before the drop (PlinkoLineDataCreator, PlinkoBall), and
// the launcher that pools the balls (PlinkonBallCreator).
//
// Rows are numbered 1 … LineCount from the top; row L holds L pegs named "L_i". A ball that
// turns right d times lands in bucket d. The bonus peg is (5, 3): a ball passes it exactly
// when its first four decisions hold two turns each way.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "games/PlayBlink.h"

namespace Brivok {

class PlinkonBallCreator;

// The two looks of the bonus peg.
class PlinkoSpecialNode : public engine::Component {
public:
    engine::Ref<engine::GameObject> normal;
    engine::Ref<engine::GameObject> special;

    void ShowNormal();
    void ShowSpecial();
    void Reflect(engine::FieldVisitor& visitor) override;
};

class PlinkoNode : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> leftLines;
    std::vector<engine::Ref<engine::GameObject>> rightLines;
    engine::Ref<engine::GameObject> left;
    engine::Ref<engine::GameObject> right;
    engine::Ref<PlinkoNode> nextLeft;
    engine::Ref<PlinkoNode> nextRigth;
    engine::Ref<PlayBlink> bink;
    std::int32_t column = 0;  // the row number
    std::int32_t row = 0;     // the peg's number within its row
    bool isSpecial = false;

    const std::vector<engine::Ref<engine::GameObject>>& GetLines(bool isLeft) const {
        return isLeft ? leftLines : rightLines;
    }
    PlinkoNode* GetNext(bool isLeft) const { return isLeft ? nextLeft.get() : nextRigth.get(); }
    void ShowBlink();
    void SetData(std::int32_t column_, std::int32_t row_) {
        column = column_;
        row = row_;
    }
    void Reflect(engine::FieldVisitor& visitor) override;
};

class PlinkoCreator : public engine::Component {
public:
    std::int32_t LineCount = 8;
    engine::Ref<engine::Transform> ItemParent;
    engine::Ref<PlinkoNode> _template;
    float gapWidth = 100;
    float gapHight = 100;
    engine::Ref<PlinkonBallCreator> ballCreator;
    engine::Ref<engine::Transform> special;
    engine::Ref<PlinkoSpecialNode> specailNode;

    // Generates the pegs under ItemParent and links them. Throws NullReferenceException
    // without ItemParent or a peg template, and when a child peg is missing while linking.
    void Create();
    // Destroys every child of ItemParent now.
    void Clear();
    void Run() { GetFirstNode(); }
    // Peg (1, 1): the first child of ItemParent, looked up once.
    PlinkoNode* GetFirstNode();

    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Link();

    float areaWidth = 0, areaHight = 0;
    engine::Ref<PlinkoNode> firstNode;
};

// Decision lists: true = left. Every shuffle and swap draws from a freshly started generator.
class PlinkoLineDataCreator {
public:
    // `lineCount` decisions landing in bucket `pos`, through the bonus peg exactly when `hit`.
    // Without `hit` the list must have at least four entries (IndexOutOfRangeException).
    static std::vector<bool> GetLineData(std::int32_t lineCount, std::int32_t pos, bool hit);

    // Exposed for tests: the exchange that breaks a two-and-two start (keeps the counts).
    static std::vector<bool>& SwapIndexLogic(std::vector<bool>& list);

private:
    static std::vector<bool>& Shuffle(std::vector<bool>& list);
    static std::vector<bool>& SwapIndex(std::vector<bool>& list, std::size_t index1,
                                        std::size_t index2);
};

using PlinkoBallCallback = std::function<void(std::int32_t)>;

class PlinkoBall : public engine::Component {
public:
    float moveSpeed = 0;
    std::int32_t ballId = 0;

    bool Move() const { return move; }
    void SetMove(bool value) { move = value; }
    bool IsRuning() const { return move; }
    void SetPause() { isPause = true; }
    void SetResume() { isPause = false; }
    bool IsPaused() const { return isPause; }
    void SetRunData(std::shared_ptr<std::vector<bool>> leftRightData_) {
        leftRightData = std::move(leftRightData_);
    }
    // Starts a drop at `node` on the stored decisions. Throws IndexOutOfRangeException for an
    // empty list or an empty path.
    void Run(float moveSpeed_, PlinkoNode* node_, PlinkoBallCallback onHit_,
             PlinkoBallCallback onHitBouns_, PlinkoBallCallback onMoveComplate_);

    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Arrive();
    void NextPeg();
    bool Decision(std::int32_t index) const;

    engine::Vector3 targetPosition{0, 0, 0};
    bool move = false;
    std::vector<engine::Ref<engine::GameObject>> ballLines;
    std::int32_t ballLineIndex = 0;
    engine::Ref<PlinkoNode> node;
    bool isLeftNode = false;
    PlinkoBallCallback onHit, onHitBouns, onMoveComplate;
    std::int32_t moveLine = 0;
    bool isPause = false;
    std::shared_ptr<std::vector<bool>> leftRightData;
};

class PlinkonBallCreator : public engine::Component {
public:
    engine::Ref<PlinkoBall> plinkoBall;
    engine::Ref<PlinkoBall> mineBall;
    float moveSpeed = 5.0f;
    float line8scale = 1.0f, line10scale = 1.2f, line12scale = 1.4f;

    // Starts a drop on `creator` towards bucket `pos` (through the bonus peg when `hit`) and
    // returns its ball id (1 for the first drop).
    std::int32_t RunBall(std::int32_t lines, PlinkoCreator* creator, bool ismineBall,
                         std::int32_t pos, bool hit, PlinkoBallCallback onHit,
                         PlinkoBallCallback onHitBouns, PlinkoBallCallback onMoveComplate);
    void PauseMoveBalls();
    void ResumeMoveBalls();
    void ChangeSpeed(float speed);
    PlinkoBall* CreateBall(PlinkoNode* firstNode);
    bool IsAllBallIdle() const;
    const std::vector<engine::Ref<PlinkoBall>>& pool() const { return balls; }

    void Reflect(engine::FieldVisitor& visitor) override;

private:
    std::int32_t ballId = 0;
    std::vector<engine::Ref<PlinkoBall>> balls;
};

}  // namespace Brivok
