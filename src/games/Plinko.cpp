/*
 * Builds a triangular board of pegs, draws the list of left and right turns for each drop and
 * moves balls along it. PlinkoCreator::Create places the pegs and Link joins each to its two
 * successors. PlinkonBallCreator::RunBall takes an idle ball, gives it a list from
 * PlinkoLineDataCreator and calls Run; from then on Update, Arrive and NextPeg walk it from
 * waypoint to waypoint and peg to peg. The landing place is thus settled before the ball moves,
 * and the list has to be set before Run, which reads its first entry.
 */
#include "games/Plinko.h"

#include <chrono>
#include <cmath>
#include <random>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Brivok {

namespace {

// A generator of its own for each shuffle, started from the clock and the device, so that two
// drops in the same clock tick still differ.
std::mt19937 FreshGenerator() {
    static std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The shift folds the upper half of the clock count into the 32-bit seed.
    return std::mt19937(static_cast<std::uint32_t>(now) ^ static_cast<std::uint32_t>(now >> 32) ^
                        device());
}

std::size_t Draw(std::mt19937& generator, std::size_t bound) {
    // The distribution includes both ends, hence the minus one. bound has to be at least 1, as 0
    // would wrap round to the largest value.
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(generator);
}

engine::IndexOutOfRangeException OutOfRange(const char* what) {
    return engine::IndexOutOfRangeException(std::string("Index was out of range: ") + what);
}

// How fast the ball goes towards waypoint `index` of a peg's path, as a factor of its speed:
// quick onto the peg, slow over the top of the bounce, quick again as it falls.
float SpeedFactor(std::int32_t index) {
    // The factor scales the step in PlinkoBall::Update: at speed 100 and a frame of 0.02 s, the
    // ball moves 6 units towards waypoint 0 but 0.6 towards waypoint 2.
    switch (index) {
        case 0:
            return 3.0f;
        case 1:
            return 2.0f;
        case 2:
            return 0.3f;
        case 3:
            return 0.5f;
        case 4:
            return 1.0f;
        case 5:
            return 2.0f;
        default:
            return 1.0f;
    }
}

}  // namespace

// ---- pegs ------------------------------------------------------------------------------------

void PlinkoSpecialNode::ShowNormal() {
    if (normal) normal->SetActive(true);
    if (special) special->SetActive(false);
}

void PlinkoSpecialNode::ShowSpecial() {
    if (normal) normal->SetActive(false);
    if (special) special->SetActive(true);
}

void PlinkoSpecialNode::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("normal", normal);
    v.Field("special", special);
}

void PlinkoNode::ShowBlink() {
    if (bink) bink->Play();
}

void PlinkoNode::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("leftLines", leftLines);
    v.Field("rightLines", rightLines);
    v.Field("left", left);
    v.Field("right", right);
    v.Field("nextLeft", nextLeft);
    v.Field("nextRigth", nextRigth);
    v.Field("bink", bink);
    v.Field("column", column);
    v.Field("row", row);
    v.Field("isSpecial", isSpecial);
}

// ---- the board -------------------------------------------------------------------------------

void PlinkoCreator::Create() {
    if (!ItemParent) throw engine::NullReferenceException("The peg parent is not set");
    if (!_template) throw engine::NullReferenceException("The peg template is not set");
    // If the parent is not a RectTransform, the area keeps the values it had.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(ItemParent.get())) {
        areaWidth = rect->sizeDelta().x;
        areaHight = rect->sizeDelta().y;
    }
    for (std::int32_t line = 1; line <= LineCount; ++line) {
        const std::int32_t halfSteps = 2 * line - 1;
        const auto h = static_cast<std::int32_t>(halfSteps * 0.5 - 0.1);
        std::int32_t peg = 1;
        for (std::int32_t k = 0; k < halfSteps; k += 2, ++peg) {
            PlinkoNode* node = engine::Instantiate(_template.get(), ItemParent.get(), true);
            node->gameObject()->SetActive(true);
            node->transform()->SetLocalScale({1, 1, 1});
            node->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
            // Link finds pegs by this "line_peg" name, so the format has to match there.
            node->gameObject()->SetName(std::to_string(line) + "_" + std::to_string(peg));
            node->transform()->SetLocalPosition(
                {gapWidth * static_cast<float>(k - h),
                 areaHight * 0.5f - gapHight * static_cast<float>(line - 1), 0});
            node->SetData(line, peg);
            if (line == 5 && peg == 3) {
                node->isSpecial = true;
                special = node->transform();
                specailNode = node->GetComponent<PlinkoSpecialNode>();
            }
        }
    }
    // Linking waits until all the lines exist, because each peg looks up pegs in the line below.
    Link();
}

void PlinkoCreator::Link() {
    engine::Transform* parent = ItemParent.get();
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* node = parent->GetChild(i)->gameObject()->GetComponent<PlinkoNode>();
        // Pegs of the last line get no successors; a ball that finds none ends its run in NextPeg.
        // Children that are not pegs are skipped.
        if (!node || node->column >= LineCount) continue;
        const auto childAt = [&](std::int32_t peg) {
            engine::Transform* child =
                parent->Find(std::to_string(node->column + 1) + "_" + std::to_string(peg));
            if (!child) {
                throw engine::NullReferenceException("The peg " + std::to_string(node->column + 1) +
                                                     "_" + std::to_string(peg) + " is missing");
            }
            return child->gameObject()->GetComponent<PlinkoNode>();
        };
        // column holds the line and row the place within it. Going left keeps the place and going
        // right adds one, so peg 3_2 leads to 4_2 and 4_3.
        node->nextLeft = childAt(node->row);
        node->nextRigth = childAt(node->row + 1);
    }
}

void PlinkoCreator::Clear() {
    if (!ItemParent) return;
    // Each immediate destruction lowers the child count, which is what ends the loop.
    while (ItemParent->childCount() > 0)
        engine::Object::DestroyImmediate(ItemParent->GetChild(0)->gameObject());
}

PlinkoNode* PlinkoCreator::GetFirstNode() {
    // Create makes peg 1_1 first, so in a parent that was empty before, child 0 is the top of the
    // board. The result is cached.
    if (!firstNode && ItemParent && ItemParent->childCount() > 0)
        firstNode = ItemParent->GetChild(0)->gameObject()->GetComponent<PlinkoNode>();
    return firstNode.get();
}

void PlinkoCreator::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("LineCount", LineCount);
    v.Field("ItemParent", ItemParent);
    v.Field("template", _template);
    v.Field("gapWidth", gapWidth);
    v.Field("gapHight", gapHight);
    v.Field("ballCreator", ballCreator);
    v.Field("special", special);
    v.Field("specailNode", specailNode);
}

// ---- decision lists --------------------------------------------------------------------------

std::vector<bool>& PlinkoLineDataCreator::Shuffle(std::vector<bool>& list) {
    std::mt19937 generator = FreshGenerator();
    // A Fisher-Yates shuffle from the back. The draw may pick n - 1 itself, so an entry can stay
    // in place, which an even spread over the orders needs. Lists of zero or one entry are left
    // alone.
    for (std::size_t n = list.size(); n > 1; --n)
        SwapIndex(list, n - 1, Draw(generator, n));
    return list;
}

std::vector<bool>& PlinkoLineDataCreator::SwapIndex(std::vector<bool>& list, std::size_t index1,
                                                    std::size_t index2) {
    // The type has to be bool: auto would hold a vector<bool> proxy, which would read the new
    // value after the assignment below.
    const bool first = list.at(index1);
    list.at(index1) = list.at(index2);
    list.at(index2) = first;
    return list;
}

// Changes the mix of the first four turns without changing the totals, by exchanging one of them
// for a differing turn further on. From L R L R | R R, picking index 0 gives R R L R | L R. If no
// later entry differs from any of the four, the list comes back unchanged.
std::vector<bool>& PlinkoLineDataCreator::SwapIndexLogic(std::vector<bool>& list) {
    const auto swapFrom = [&list](std::size_t k) {
        if (k >= list.size()) return false;
        for (std::size_t j = 4; j < list.size(); ++j) {
            if (list[j] != list[k]) {
                SwapIndex(list, k, j);
                return true;
            }
        }
        return false;
    };
    std::mt19937 generator = FreshGenerator();
    // A random position is tried first; the loop below covers the case where nothing later differs
    // from that one.
    if (swapFrom(Draw(generator, 4))) return list;
    for (std::size_t k = 0; k < 4; ++k) {
        if (swapFrom(k)) break;
    }
    return list;
}

std::vector<bool> PlinkoLineDataCreator::GetLineData(std::int32_t lineCount, std::int32_t pos,
                                                     bool hit) {
    // True is a left turn and pos is the number of right turns, so it also fixes the landing
    // place. With 8 lines and pos 3 there are 5 lefts and 3 rights.
    std::int32_t lefts = lineCount - pos;
    std::int32_t rights = pos;
    std::vector<bool> prefix;
    if (hit) {
        // Two turns of each kind move into the shuffled prefix, which leads to the special peg
        // whatever their order. For 8 lines and pos 3, the rest is 3 lefts and 1 right. This needs
        // pos to lie between 2 and lineCount - 2.
        lefts -= 2;
        rights -= 2;
        prefix = {true, false, true, false};
        Shuffle(prefix);
    }
    std::vector<bool> body;
    for (std::int32_t i = 0; i < lefts; ++i)
        body.push_back(true);
    for (std::int32_t i = 0; i < rights; ++i)
        body.push_back(false);
    Shuffle(body);
    if (!hit) {
        if (body.size() < 4) throw OutOfRange("a decision list without the bonus needs 4 rows");
        int turnsLeft = 0;
        for (std::size_t i = 0; i < 4; ++i)
            turnsLeft += body[i] ? 1 : 0;
        // Two lefts among the first four turns would land the ball on the special peg, so that
        // balance is broken up.
        if (turnsLeft == 2) SwapIndexLogic(body);
    }
    prefix.insert(prefix.end(), body.begin(), body.end());
    return prefix;
}

// ---- the ball --------------------------------------------------------------------------------

bool PlinkoBall::Decision(std::int32_t index) const {
    if (!leftRightData || index < 0 || static_cast<std::size_t>(index) >= leftRightData->size())
        throw OutOfRange("the ball has no decision for this row");
    return (*leftRightData)[static_cast<std::size_t>(index)];
}

namespace {
engine::Vector3 WaypointAt(const std::vector<engine::Ref<engine::GameObject>>& lines,
                           std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
        throw OutOfRange("the peg's path has no such waypoint");
    const auto& waypoint = lines[static_cast<std::size_t>(index)];
    if (!waypoint) throw engine::NullReferenceException("A waypoint of the peg's path is missing");
    return waypoint->transform()->position();
}
}  // namespace

void PlinkoBall::Run(float moveSpeed_, PlinkoNode* node_, PlinkoBallCallback onHit_,
                     PlinkoBallCallback onHitBouns_, PlinkoBallCallback onMoveComplate_) {
    if (!node_) throw engine::NullReferenceException("The ball has no peg to start from");
    moveSpeed = moveSpeed_;
    node = node_;
    onHit = std::move(onHit_);
    onHitBouns = std::move(onHitBouns_);
    onMoveComplate = std::move(onMoveComplate_);
    ballLineIndex = 0;
    moveLine = 0;
    isLeftNode = Decision(0);
    ballLines = node_->GetLines(isLeftNode);
    // The ball is placed on its first waypoint at once, so the next unpaused Update already counts
    // as an arrival and reports the hit on the top peg.
    targetPosition = WaypointAt(ballLines, 0);
    transform()->SetPosition(targetPosition);
    // Set last, after the steps that can throw, so a failed Run does not start the movement.
    move = true;
}

void PlinkoBall::Update() {
    if (!move || isPause) return;
    const float step =
        moveSpeed * SpeedFactor(ballLineIndex) * static_cast<float>(engine::Time::deltaTime());
    transform()->SetPosition(
        engine::math::MoveTowards(transform()->position(), targetPosition, step));
    Arrive();
}

void PlinkoBall::Arrive() {
    // At most one waypoint is passed per Update, however long the frame was.
    if (glm::distance(transform()->position(), targetPosition) >= 0.1f) return;
    ++ballLineIndex;
    // Past the last waypoint the ball changes pegs, and NextPeg sets the index back to 0 or stops
    // the ball.
    if (static_cast<std::size_t>(ballLineIndex) == ballLines.size()) {
        NextPeg();
        if (!move) return;
    } else {
        targetPosition = WaypointAt(ballLines, ballLineIndex);
    }
    // An index of 1 means that waypoint 0 of this peg was just reached, the moment of contact.
    // Later waypoints and a fresh peg end here without a report.
    if (ballLineIndex != 1 || !node) return;
    node->ShowBlink();
    const PlinkoBallCallback& report = node->isSpecial ? onHitBouns : onHit;
    if (report) report(ballId);
}

void PlinkoBall::NextPeg() {
    // isLeftNode still holds the turn taken at the old peg, so the successor has to be fetched
    // before the next decision replaces it.
    PlinkoNode* next = node ? node->GetNext(isLeftNode) : nullptr;
    if (!next) {
        // The ball is stopped and hidden before the report, so a Run started from the callback is
        // not undone afterwards.
        move = false;
        gameObject()->SetActive(false);
        if (onMoveComplate) onMoveComplate(ballId);
        return;
    }
    node = next;
    // One decision is used per line, so the list needs as many entries as the board has lines.
    ++moveLine;
    isLeftNode = Decision(moveLine);
    ballLines = next->GetLines(isLeftNode);
    ballLineIndex = 0;
    targetPosition = WaypointAt(ballLines, 0);
}

void PlinkoBall::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("moveSpeed", moveSpeed);
    v.Field("ballId", ballId);
}

// ---- the launcher ----------------------------------------------------------------------------

std::int32_t PlinkonBallCreator::RunBall(std::int32_t lines, PlinkoCreator* creator,
                                         bool ismineBall, std::int32_t pos, bool hit,
                                         PlinkoBallCallback onHit, PlinkoBallCallback onHitBouns,
                                         PlinkoBallCallback onMoveComplate) {
    if (!creator) throw engine::NullReferenceException("The board is null");
    PlinkoNode* first = creator->GetFirstNode();
    ++ballId;
    PlinkoBall* ball = nullptr;
    if (ismineBall) {
        ball = mineBall.get();
        if (!ball) throw engine::NullReferenceException("The dedicated ball is not set");
    } else {
        // The first idle ball in the pool is reused; the pool grows only when all are running.
        for (const auto& pooled : balls) {
            if (pooled && !pooled->IsRuning()) {
                ball = pooled.get();
                break;
            }
        }
        if (!ball) ball = CreateBall(first);
    }
    ball->transform()->SetParent(creator->transform(), true);
    ball->gameObject()->SetActive(true);
    // Other line counts leave the ball's scale as it is. Local scale is relative to the parent, so
    // it is set after SetParent.
    if (lines == 12 || lines == 10 || lines == 8) {
        const float scale = lines == 12 ? line12scale : lines == 10 ? line10scale : line8scale;
        ball->transform()->SetLocalScale({scale, scale, scale});
    }
    // The length of the list comes from the board's own LineCount; the lines argument affects only
    // the scale.
    ball->SetRunData(std::make_shared<std::vector<bool>>(
        PlinkoLineDataCreator::GetLineData(creator->LineCount, pos, hit)));
    ball->Run(moveSpeed, first, std::move(onHit), std::move(onHitBouns), std::move(onMoveComplate));
    // Run makes no reports itself; they come from later updates, which therefore see this new id.
    ball->ballId = ballId;
    return ballId;
}

void PlinkonBallCreator::PauseMoveBalls() {
    for (const auto& ball : balls) {
        if (ball && ball->IsRuning()) ball->SetPause();
    }
}

void PlinkonBallCreator::ResumeMoveBalls() {
    for (const auto& ball : balls) {
        if (ball && ball->IsRuning()) ball->SetResume();
    }
}

void PlinkonBallCreator::ChangeSpeed(float speed) {
    // Kept for later drops, while the loop below brings the balls already under way to the same
    // speed.
    moveSpeed = speed;
    for (const auto& ball : balls) {
        if (ball && ball->IsRuning()) ball->moveSpeed = speed;
    }
}

PlinkoBall* PlinkonBallCreator::CreateBall(PlinkoNode* /*firstNode*/) {
    if (!plinkoBall) throw engine::NullReferenceException("The ball template is not set");
    // Created without a parent; RunBall attaches it to the board.
    PlinkoBall* ball = engine::Instantiate(plinkoBall.get());
    balls.emplace_back(ball);
    return ball;
}

bool PlinkonBallCreator::IsAllBallIdle() const {
    for (const auto& ball : balls) {
        if (ball && ball->IsRuning()) return false;
    }
    // The pool is checked first, so a missing dedicated ball raises only when no pooled ball is
    // running.
    if (!mineBall) throw engine::NullReferenceException("The dedicated ball is not set");
    return !mineBall->IsRuning();
}

void PlinkonBallCreator::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("plinkoBall", plinkoBall);
    v.Field("mineBall", mineBall);
    v.Field("moveSpeed", moveSpeed);
    v.Field("line8scale", line8scale);
    v.Field("line10scale", line10scale);
    v.Field("line12scale", line12scale);
}

}  // namespace Brivok
