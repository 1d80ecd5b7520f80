// Transforms: the hierarchy, world values, and the rectangles of UI objects.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

class TransformTest : public testing_support::EngineTest {};

// Compares with a tolerance of 1e-4, since rotations and scales go through floating-point
// arithmetic and rarely give exact values.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// The child's local (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about y to (2, 0, 0)
// and then moved by the parent's (10, 0, 0), which gives (12, 0, 0). Another order of these steps
// would give another point.
TEST_F(TransformTest, WorldValuesComposeThroughParentsAndFollowChanges) {
    Transform* parent = GameObject::Create("p")->transform();
    Transform* child = GameObject::Create("c")->transform();
    child->SetParent(parent);
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(child->eulerAngles(), {0, 90, 0});
    // Moving the parent after the child's position was read must show in the next read; a world
    // value kept from before would still say 12.
    parent->SetLocalPosition({0, 5, 0});
    ExpectNear(child->position(), {2, 5, 0});
    // Going to world space and back must cancel out scale, rotation and position together.
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({1, 2, 3})), {1, 2, 3});
}

// Both children start at world (7, 5, 0). With true the world position stays and the local one
// becomes ((7 - 5) / 2, (5 - 5) / 2) = (1, 0). With false the local (7, 5) stays and the world one
// becomes (5 + 2 * 7, 5 + 2 * 5) = (19, 15).
TEST_F(TransformTest, SetParentKeepsWorldValuesOrLocalValuesAsAsked) {
    Transform* parent = GameObject::Create("p")->transform();
    parent->SetPosition({5, 5, 0});
    parent->SetLocalScale({2, 2, 2});
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b")->transform();
    a->SetPosition({7, 5, 0});
    b->SetPosition({7, 5, 0});
    a->SetParent(parent, true);
    b->SetParent(parent, false);
    ExpectNear(a->position(), {7, 5, 0});
    ExpectNear(a->localPosition(), {1, 0, 0});
    ExpectNear(b->localPosition(), {7, 5, 0});
    ExpectNear(b->position(), {19, 15, 0});
    // a is already a child of parent, so this would close a loop in the hierarchy; it throws.
    EXPECT_THROW(parent->SetParent(a), engine::InvalidOperationException);
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
    Transform* parent = GameObject::Create("p")->transform();
    Transform* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = GameObject::Create(std::to_string(i))->transform();
        kids[i]->SetParent(parent);
    }
    // The order goes from 0, 1, 2 to 2, 0, 1, and with the next call to 2, 1, 0.
    kids[2]->SetAsFirstSibling();
    kids[0]->SetAsLastSibling();
    EXPECT_EQ(parent->GetChild(0), kids[2]);
    EXPECT_EQ(parent->GetChild(1), kids[1]);
    EXPECT_EQ(parent->GetChild(2), kids[0]);
    // A negative index is clamped to the front and does not throw, unlike GetChild with an index
    // out of range.
    kids[0]->SetSiblingIndex(-5);
    EXPECT_EQ(kids[0]->GetSiblingIndex(), 0);
    EXPECT_THROW(parent->GetChild(3), engine::IndexOutOfRangeException);
    EXPECT_EQ(parent->Find("1"), kids[1]);
}

class RectTransformTest : public testing_support::EngineTest {
protected:
    // The cast holds because CreateUI gives its object a RectTransform in place of a plain
    // Transform. Without a parent there is no anchor span to add, so the size delta is the size
    // itself.
    RectTransform* Root(Vector2 size) {
        auto* rect = static_cast<RectTransform*>(GameObject::CreateUI("root")->transform());
        rect->SetSizeDelta(size);
        return rect;
    }
    // Passing false keeps the local values, so the child is not adjusted to hold its world
    // position and each test sets its anchors from there.
    RectTransform* ChildOf(RectTransform* parent) {
        auto* rect = static_cast<RectTransform*>(GameObject::CreateUI("child")->transform());
        rect->SetParent(parent, false);
        return rect;
    }
};

// The parent reaches from (-400, -300) to (400, 300). The offsets move these edges to (-390, -280)
// and (370, 260), a size of 760 by 540 with its centre at (-10, -10).
TEST_F(RectTransformTest, AnchorsPlaceTheRectangleInsideTheParent) {
    RectTransform* root = Root({800, 600});
    RectTransform* child = ChildOf(root);
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    // rect() is measured from the child's own pivot, here the centre, so it starts at minus half
    // the size: (-380, -270).
    EXPECT_EQ(child->rect(), (engine::Rect{-380, -270, 760, 540}));
    // The size delta is the size less the anchor span: 760 - 800 = -40 and 540 - 600 = -60.
    EXPECT_EQ(child->sizeDelta(), (Vector2{-40, -60}));
    ExpectNear(child->localPosition(), {-10, -10, 0});
    const auto corners = child->GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right one.
    ExpectNear(corners[0], {-390, -280, 0});
    ExpectNear(corners[2], {370, 260, 0});

    root->SetSizeDelta({400, 300});
    // The offsets stay as they were, so the new width is 400 - 10 - 30 = 360.
    EXPECT_EQ(child->rect().width, 360) << "a stretched child follows its parent's size";
}

// Both anchors and the pivot are at the upper right corner, (400, 300) from the centre of the
// root. The anchored position (-10, -10) therefore gives (390, 290), and with a root 1000 wide the
// corner is at 500 and x becomes 490.
TEST_F(RectTransformTest, ACornerAnchoredChildMovesWithItsCorner) {
    RectTransform* root = Root({800, 600});
    RectTransform* child = ChildOf(root);
    child->SetAnchorMin({1, 1});
    child->SetAnchorMax({1, 1});
    child->SetPivot({1, 1});
    child->SetSizeDelta({100, 50});
    child->SetAnchoredPosition({-10, -10});
    ExpectNear(child->localPosition(), {390, 290, 0});
    root->SetSizeDelta({1000, 600});
    ExpectNear(child->localPosition(), {490, 290, 0});
    // Setting a world position is turned back into an anchored one: (0, 0) less the corner (500,
    // 300) is (-500, -300).
    child->SetPosition({0, 0, 0});
    EXPECT_EQ(child->anchoredPosition(), (Vector2{-500, -300}));
}

// An object has one transform, so adding a RectTransform destroys the old one and carries its
// local position over. Pointers taken from transform() before the call are no longer valid.
TEST_F(RectTransformTest, AddingARectTransformReplacesThePlainOne) {
    GameObject* object = GameObject::Create("o");
    object->transform()->SetLocalPosition({3, 4, 5});
    engine::Ref<Transform> old = object->transform();
    RectTransform* rect = object->AddComponent<RectTransform>();
    EXPECT_FALSE(old);
    EXPECT_EQ(object->transform(), rect);
    ExpectNear(rect->localPosition(), {3, 4, 5});
    // Without a parent the anchors add nothing, so the anchored position equals x and y of the
    // local one.
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{3, 4}));
}

}  // namespace
