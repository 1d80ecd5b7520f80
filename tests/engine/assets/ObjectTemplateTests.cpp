// Object templates: reading authored fields, Instantiate with reference remapping, creation
// callbacks, placement, and the errors of broken templates.

#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "TemplateTestComponents.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"

namespace {

using engine::GameObject;
using engine::Instantiate;
using engine::Object;
using template_test::Calls;
using template_test::Holder;
using template_test::Marker;

// Each test gets a scene that holds templates apart from the active scene, plus a texture, a
// sprite and a text asset that references in the JSON can resolve to.
class ObjectTemplateTest : public testing_support::EngineTest {
protected:
    ObjectTemplateTest() {
        // Templates name component types by string, so the types must be registered before the
        // first Read. The constructor runs for each test, so registration is repeated within one
        // process.
        template_test::RegisterTypes();
        // The call list is static and outlives a test, so entries from an earlier one would break
        // the exact comparisons.
        Calls().clear();
        holder_ = std::make_unique<engine::Scene>("templates", false, true);
        texture_ = engine::Texture2D::Create(8, 8);
        texture_->SetName("atlas");
        sprite_ = engine::Sprite::Create(texture_, {0, 0, 4, 4}, {0.5f, 0.5f});
        sprite_->SetName("button");
        // Adopt takes over the unique_ptr; the fixture keeps just a plain pointer to the asset.
        text_ = engine::Asset::Adopt(std::make_unique<engine::TextAsset>("greeting", "hello"));
        // The lambda captures the fixture, so it must not be used after the fixture is gone.
        lookup_ = [this](std::string_view bundle, std::string_view asset,
                         const std::function<bool(const Object*)>& accepts) -> Object* {
            if (bundle != "" && bundle != "common") return nullptr;
            for (Object* candidate : {static_cast<Object*>(sprite_), static_cast<Object*>(text_),
                                      static_cast<Object*>(texture_)}) {
                // The name alone is not enough: accepts also checks the type the field wants.
                // Asking for 'button' as a TextAsset finds the sprite by name, is refused, and
                // ends in null.
                if (candidate->name() == asset && accepts(candidate)) return candidate;
            }
            return nullptr;
        };
    }
    void TearDown() override {
        // The templates go before the base fixture is torn down; left to the member's destructor
        // they would go after it.
        holder_.reset();
        EngineTest::TearDown();
    }

    // 'test.prefab' is the source name that errors and warnings start with. 'Root' names the top
    // object when the JSON gives it no name. The result belongs to the holder scene, so callers do
    // not delete it.
    GameObject* Read(std::string_view json) {
        return engine::ReadObjectTemplate(json, *holder_, "test.prefab", lookup_, "Root");
    }

    std::unique_ptr<engine::Scene> holder_;
    // The fixture does not own these three assets and never deletes them.
    engine::Texture2D* texture_ = nullptr;
    engine::Sprite* sprite_ = nullptr;
    engine::TextAsset* text_ = nullptr;
    engine::AssetLookup lookup_;
};

// Paths start at the template's root. The root's components refer to children described further
// down, so references can be resolved only once those objects exist. Root and Child hold each
// other's Holder, which makes a cycle, and the list in 'objects' has a null that must keep its
// place. Grandchild is inactive, to show that callbacks skip it.
constexpr const char* kTree = R"({
  "components": [{"type": "Holder", "fields": {
      "label": "root", "other": {"object": "Child", "component": "Holder"},
      "object": {"object": "Child/Grandchild"}, "anchor": {"object": "Child", "component": "Transform"},
      "sprite": {"bundle": "common", "asset": "button"}, "text": {"asset": "greeting"},
      "named": [{"name": "self", "target": {"object": ""}}],
      "objects": [{"object": "Child"}, null]}}],
  "children": [
    {"name": "Child", "transform": {"localPosition": [1, 2, 3]},
     "components": [{"type": "Holder", "fields": {"label": "child", "other": {"object": ""}}},
                    {"type": "Marker", "fields": {"id": 7}}],
     "children": [{"name": "Grandchild", "active": false,
                   "components": [{"type": "Holder", "fields": {"label": "grand"}}]}]}
  ]})";

TEST_F(ObjectTemplateTest, FieldsOfEveryKindAreRead) {
    GameObject* root = Read(R"({"name": "All", "components": [{"type": "Holder", "enabled": false,
      "fields": {"flag": true, "count": -12, "small": 200, "mood": 3, "speed": 1.5, "precise": 0.1,
        "label": "text", "v2": [1, 2], "v3": {"x": 1, "z": 3}, "v4": [1, 2, 3, 4],
        "q": [0, 0, 0, 1], "color": [0.5, 0.25, 1], "rect": {"x": 1, "y": 2, "width": 3, "height": 4},
        "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2}], "postWrapMode": 2},
        "numbers": [3, 2, 1], "fixed": [0.5, 1.5],
        "named": [{"name": "a"}, {"name": "b", "target": null}]}}]})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "All");
    auto* h = root->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->enabled());
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, -12);
    // 200 fits an unsigned byte but would turn negative in a signed one.
    EXPECT_EQ(h->small, 200);
    EXPECT_EQ(h->mood, template_test::Mood::Angry);
    EXPECT_FLOAT_EQ(h->speed, 1.5f);
    // Reading through a float would lose digits of 0.1 and fail this comparison.
    EXPECT_DOUBLE_EQ(h->precise, 0.1);
    EXPECT_EQ(h->label, "text");
    EXPECT_EQ(h->v2, engine::Vector2(1, 2));
    EXPECT_EQ(h->v3, engine::Vector3(1, 0, 3)) << "members a record leaves out keep their value";
    EXPECT_EQ(h->v4, engine::Vector4(1, 2, 3, 4));
    // The JSON lists x, y, z, w, while the constructor takes w first, so [0, 0, 0, 1] is the
    // identity.
    EXPECT_EQ(h->q, engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(h->color, (engine::Color{0.5f, 0.25f, 1, 1})) << "a colour's alpha defaults to 1";
    EXPECT_EQ(h->rect, (engine::Rect{1, 2, 3, 4}));
    // Halfway between the keys (0, 0) and (1, 2) lies 1. Any curve with equal slopes at both keys
    // passes through that point, so this does not pin down the easing.
    EXPECT_FLOAT_EQ(h->curve.Evaluate(0.5f), 1);
    EXPECT_EQ(h->curve.postWrapMode(), engine::WrapMode::Loop);
    EXPECT_EQ(h->numbers, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(h->fixed[1], 1.5f);
    ASSERT_EQ(h->named.size(), 2u);
    EXPECT_EQ(h->named[1].name, "b");
    EXPECT_TRUE(Calls().empty()) << "template components are never awoken";
    // The object is inactive because of the scene it sits in; the JSON does not switch it off.
    EXPECT_FALSE(root->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("All"), nullptr) << "templates are not found by lookups";
}

TEST_F(ObjectTemplateTest, InstantiateRemapsInternalReferencesAndKeepsExternalOnes) {
    GameObject* templ = Read(kTree);
    // With no parent given, the clone goes to the active scene, not to the template's own.
    GameObject* clone = Instantiate(templ);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "Root(Clone)");
    EXPECT_EQ(clone->scene(), engine::SceneManager::GetActiveScene());
    EXPECT_TRUE(clone->activeInHierarchy());

    // The pointers below are compared with objects found inside the clone. A reference still aimed
    // at the template would fail even though the names match.
    auto* rootHolder = clone->GetComponent<Holder>();
    GameObject* child = clone->transform()->Find("Child")->gameObject();
    GameObject* grandchild = clone->transform()->Find("Child/Grandchild")->gameObject();
    EXPECT_EQ(rootHolder->other.get(), child->GetComponent<Holder>());
    EXPECT_EQ(rootHolder->object.get(), grandchild);
    EXPECT_EQ(rootHolder->anchor.get(), child->transform());
    // This reference sits in a struct inside a list, so remapping has to descend into nested
    // fields too.
    EXPECT_EQ(rootHolder->named[0].target.get(), clone);
    ASSERT_EQ(rootHolder->objects.size(), 2u);
    EXPECT_EQ(rootHolder->objects[0].get(), child);
    EXPECT_EQ(rootHolder->objects[1], nullptr);
    EXPECT_EQ(child->GetComponent<Holder>()->other.get(), rootHolder);
    EXPECT_EQ(child->GetComponent<Marker>()->id, 7);
    EXPECT_EQ(child->transform()->localPosition(), engine::Vector3(1, 2, 3));
    // Assets lie outside the tree: the clone refers to the same ones.
    EXPECT_EQ(rootHolder->sprite.get(), sprite_);
    EXPECT_EQ(rootHolder->text.get(), text_);
    // The template still refers to its own objects.
    EXPECT_EQ(templ->GetComponent<Holder>()->other->gameObject()->scene(), holder_.get());
}

TEST_F(ObjectTemplateTest, InstantiatingALiveObjectRemapsTheSameWay) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = GameObject::Create("Original");
    GameObject* inner = GameObject::Create("Inner");
    // Parenting makes Inner part of the tree that is cloned. Outside stays apart, so references to
    // it must not be remapped.
    inner->transform()->SetParent(original->transform());
    auto* holder = original->AddComponent<Holder>();
    holder->object = outside;
    holder->other = inner->AddComponent<Holder>();
    // One list mixes the cases: a child, an object out of the tree, and the root itself.
    holder->objects = {inner, outside, original};
    holder->label = "live";

    // Given a component, Instantiate clones the whole object it sits on and returns the matching
    // component of the copy.
    auto* copy = Instantiate(holder);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, holder);
    GameObject* copyInner = copy->transform()->Find("Inner")->gameObject();
    EXPECT_EQ(copy->label, "live");
    EXPECT_EQ(copy->object.get(), outside) << "a reference out of the tree is kept";
    EXPECT_EQ(copy->other.get(), copyInner->GetComponent<Holder>());
    EXPECT_EQ(copy->objects[0].get(), copyInner);
    EXPECT_EQ(copy->objects[1].get(), outside);
    EXPECT_EQ(copy->objects[2].get(), copy->gameObject());
    EXPECT_EQ(holder->other.get(), inner->GetComponent<Holder>()) << "the original is untouched";
}

TEST_F(ObjectTemplateTest, FieldsAreInPlaceBeforeAwakeWhichRunsParentsFirst) {
    GameObject* templ = Read(kTree);
    EXPECT_TRUE(Calls().empty());
    Instantiate(templ);
    // Each object gets Awake and then OnEnable before its child's turn. Child's line says
    // other=Root(Clone), not Root, so the clone was renamed and its references remapped before any
    // Awake ran.
    const std::vector<std::string> expected = {
        "Awake Root(Clone) label=root other=Child", "OnEnable Root(Clone)",
        "Awake Child label=child other=Root(Clone)", "OnEnable Child"};
    EXPECT_EQ(Calls(), expected) << "the inactive grandchild is not awoken";

    Calls().clear();
    // The clone copies the template's own active flag, so its callbacks wait until it is switched
    // on.
    templ->SetActive(false);
    GameObject* dormant = Instantiate(templ);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(dormant->activeSelf());
    dormant->SetActive(true);
    // Two Awakes and two OnEnables, for the root and Child. Grandchild is still off by its own
    // flag.
    EXPECT_EQ(Calls().size(), 4u);
}

TEST_F(ObjectTemplateTest, PlacementFollowsTheParentAndWorldPositionStays) {
    GameObject* parent = GameObject::Create("Parent");
    // An offset and a scale on the parent make local and world placement give different results.
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* original = GameObject::Create("Thing");
    original->transform()->SetPosition({1, 2, 3});

    // With false the local values are kept, so the clone ends up at world (10 + 2 * 1, 2 * 2, 2 *
    // 3) = (12, 4, 6).
    GameObject* local = Instantiate(original, parent->transform(), false);
    EXPECT_EQ(local->transform()->parent(), parent->transform());
    EXPECT_TRUE(engine::math::Approximately(local->transform()->localPosition(), {1, 2, 3}));

    // With true the world placement is kept, so the local values must make up for the parent:
    // position ((1 - 10) / 2, 2 / 2, 3 / 2) = (-4.5, 1, 1.5) and scale 0.5.
    GameObject* world = Instantiate(original, parent->transform(), true);
    EXPECT_TRUE(engine::math::Approximately(world->transform()->position(), {1, 2, 3}));
    EXPECT_TRUE(engine::math::Approximately(world->transform()->lossyScale(), {1, 1, 1}));

    // A clone made without a parent takes the source's world position, (12, 4, 6), not its local
    // (1, 2, 3).
    GameObject* root = Instantiate(local);
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_TRUE(
        engine::math::Approximately(root->transform()->position(), local->transform()->position()));

    // Cloning an object into itself copies it once.
    GameObject* nested = Instantiate(parent, parent->transform(), false);
    EXPECT_EQ(nested->transform()->parent(), parent->transform());
    // The copied children are 'local' and 'world'. The new clone also becomes a child of the
    // parent, but it must not turn up inside itself.
    EXPECT_EQ(nested->transform()->childCount(), 2) << "the two children it had before";
}

TEST_F(ObjectTemplateTest, RectTransformsKeepTheirLayout) {
    GameObject* templ = Read(R"({"rectTransform": {"sizeDelta": [200, 100]}, "children": [
        {"name": "Bar", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                          "anchoredPosition": [0, 10], "sizeDelta": [-20, 30]}}]})");
    GameObject* clone = Instantiate(templ);
    // Find returns a plain Transform, so the cast also proves that the clone was given a
    // RectTransform.
    auto* bar = dynamic_cast<engine::RectTransform*>(clone->transform()->Find("Bar"));
    ASSERT_NE(bar, nullptr);
    // The anchors span the parent's full width, so sizeDelta is added to it: 200 - 20 = 180.
    // Vertically both anchors are at 0, so the height is sizeDelta alone, 30.
    EXPECT_EQ(bar->rect().width, 180);
    EXPECT_EQ(bar->rect().height, 30);
    EXPECT_EQ(bar->anchoredPosition(), engine::Vector2(0, 10));
}

TEST_F(ObjectTemplateTest, BrokenTemplatesFailWithTheFileAndTheProblem) {
    struct Case {
        const char* json;
        const char* problem;
    };
    // Each problem is matched as a part of the message, so the message may say more around it,
    // such as which object is at fault.
    const Case cases[] = {
        {R"({"name": "x",)", "broken JSON"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"components": [{"type": "Nope"}]})", "unknown component type 'Nope'"},
        {R"({"components": [{"type": "Transform"}]})", "describe it as the object's 'transform'"},
        {R"({"components": [{"type": "Holder", "fields": {"count": "many"}}]})",
         "count: expected a whole number, got string"},
        {R"({"components": [{"type": "Holder", "fields": {"small": 300}}]})",
         "small: 300 is out of range"},
        {R"({"components": [{"type": "Holder", "fields": {"named": [{"name": 5}]}}]})",
         "named[0].name: expected a string"},
        {R"({"components": [{"type": "Holder", "fields": {"fixed": [1]}}]})",
         "fixed: expected exactly 2"},
        {R"({"components": [{"type": "Holder", "fields": {"object": {"object": "Missing/Path"}}}]})",
         "no object at the path 'Missing/Path'"},
        {R"({"components": [{"type": "Holder", "fields": {"other": {"object": "", "component": "Marker"}}}]})",
         "has no Marker"},
        {R"({"components": [{"type": "Holder", "fields": {"sprite": {"bundle": "common", "asset": "gone"}}}]})",
         "no asset 'gone' of type Sprite in the bundle 'common'"},
        {R"({"components": [{"type": "Holder", "fields": {"text": {"asset": "button"}}}]})",
         "no asset 'button' of type TextAsset"},
        {R"({"components": [{"type": "Holder", "fields": {"curve": {"keys": [], "preWrapMode": 3}}}]})",
         "preWrapMode must be 0, 1, 2, 4 or 8"},
        {R"({"transform": {"localPosition": [1, 2]}})",
         "'localPosition' must be a list of 3 numbers"},
        {R"({"children": [{"name": "a"}, 5]})", "an object must be a JSON object"},
    };
    for (const Case& c : cases) {
        try {
            Read(c.json);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const engine::FormatException& e) {
            const std::string message = e.what();
            // rfind from position 0 can match only at the very start, so this tests for a prefix.
            EXPECT_EQ(message.rfind("test.prefab: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        // Several cases fail after objects may have been created, so a failed read has to remove
        // what it built. Checking inside the loop ties a leftover to the case that caused it.
        EXPECT_EQ(holder_->rootCount(), 0u) << "nothing is left of " << c.json;
    }
    std::string deep = R"({"name": "d")";
    // Wraps the object in 80 parents. The result is well-formed JSON, so it is the depth alone
    // that must be refused.
    for (int i = 0; i < 80; ++i)
        deep = R"({"children": [)" + deep + "]}";
    EXPECT_THROW(Read(deep), engine::FormatException);
    EXPECT_EQ(holder_->rootCount(), 0u);
}

TEST_F(ObjectTemplateTest, FieldNamesThatNoFieldHasAreLoggedAsWarnings) {
    // A misspelt field does not fail the read. The warning gives the full path to it, list index
    // included, and '/' stands for the template's root.
    Read(
        R"({"components": [{"type": "Holder", "fields": {"lable": "x", "named": [{"nmae": 1}]}}]})");
    EXPECT_TRUE(log().Contains("test.prefab: object '/': Holder has no field 'lable'"));
    EXPECT_TRUE(log().Contains("test.prefab: object '/': Holder has no field 'named[0].nmae'"));
}

TEST_F(ObjectTemplateTest, InstantiateRefusesNothing) {
    // The cast picks the GameObject version; a bare nullptr has no type to choose an overload by.
    EXPECT_THROW(Instantiate(static_cast<GameObject*>(nullptr)), engine::ArgumentException);
}

}  // namespace
