// The binders against real bundles: two binders as two requesters, the simulation switch, the
// set-up error of a raw image that shows another texture, and a binder destroyed while its
// background load runs.

#include <algorithm>

#include "ResourcesFixture.h"
#include "engine/ui/Graphic.h"
#include "resources/ResourceBinders.h"

namespace resources_test {
namespace {

using Brivok::ResourcesManager;
using Brivok::UIRawImage;
using Brivok::UITemplateConfig;

// The bundle manager and ResourcesManager are reached through statics, so whatever a test changes
// there outlives its fixture object unless teardown puts it back.
class ResourceBindersTest : public ResourcesTest {
protected:
    // The switch is cleared before the base teardown, so that both the remaining clean-up and the
    // next test run with simulation off, even when an assertion ended the test early.
    void TearDown() override {
        AssetBundleMgr::SimulateAssetBundleInEditor = false;
        ResourcesTest::TearDown();
    }
    // The binder and the image it fills sit on separate objects, so a test can destroy the binder
    // and still inspect the image. The fields are set before the next Step, so the binder's set-up
    // already sees them.
    UIRawImage* RawImageBinder(const std::string& asset, engine::RawImage** element = nullptr) {
        engine::GameObject* object = engine::GameObject::Create("Binder");
        engine::GameObject* shown = engine::GameObject::Create("Shown");
        engine::RawImage* image = shown->AddComponent<engine::RawImage>();
        UIRawImage* binder = object->AddComponent<UIRawImage>();
        binder->rawImage = image;
        binder->bundleName = "common";
        binder->assetName = asset;
        if (element) *element = image;
        return binder;
    }
    // Looks at the bundle's requesters, not at the cache. For a bundle that is not loaded, Holders
    // gives the single entry "<not loaded>", so a real requester name then reads as false too.
    static bool Holds(const std::string& requester) {
        const auto holders = Holders("common");
        return std::find(holders.begin(), holders.end(), requester) != holders.end();
    }
};

TEST_F(ResourceBindersTest, TwoRawImageBindersAreTwoRequesters) {
    engine::RawImage* first = nullptr;
    engine::RawImage* second = nullptr;
    UIRawImage* a = RawImageBinder("icon", &first);
    UIRawImage* b = RawImageBinder("icon", &second);
    Step();
    ASSERT_NE(first->texture.get(), nullptr);
    EXPECT_EQ(second->texture.get(), first->texture.get());
    EXPECT_TRUE(first->gameObject()->activeSelf());
    // Copied by value, because the name is still needed after the binder is gone. It contains the
    // object's instance ID, which keeps two binders of the same asset apart.
    const std::string pinA = a->PinUI;
    EXPECT_EQ(pinA, "RawImage_" + std::to_string(a->gameObject()->GetInstanceID()));
    EXPECT_NE(pinA, b->PinUI);
    // Destroying one binder must release its own hold only: the bundle stays loaded for b and goes
    // once b is destroyed as well.
    engine::Object::Destroy(a->gameObject());
    Step();
    EXPECT_FALSE(Holds(pinA));
    EXPECT_TRUE(Holds(b->PinUI));
    engine::Object::Destroy(b->gameObject());
    Step();
    EXPECT_EQ(Holders("common"), (std::vector<std::string>{"<not loaded>"}));
    EXPECT_TRUE(ResourcesManager::Instance().list.empty());
}

TEST_F(ResourceBindersTest, ARawImageShowingAnotherTextureStaysHidden) {
    engine::RawImage* element = nullptr;
    RawImageBinder("icon", &element);
    engine::Texture2D* other = engine::Texture2D::Create(1, 1);
    other->SetName("other");
    // Assigned before the first Step, so the binder finds the element already occupied. The
    // texture's name matters, since the expected error line quotes it beside the asset name.
    element->texture = other;
    Step();
    EXPECT_FALSE(element->gameObject()->activeSelf());
    EXPECT_EQ(element->texture.get(), other);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"已挂载的Rawimage = other,assetName = icon"}));
}

TEST_F(ResourceBindersTest, TheTemplateBinderInstantiatesAChildAndLogsEmptyNames) {
    engine::GameObject* object = engine::GameObject::Create("Holder");
    UITemplateConfig* binder = object->AddComponent<UITemplateConfig>();
    binder->bundleName = "common";
    binder->assetName = "panel";
    // Neither bundleName nor assetName is set here. Both binders start in the same Step, which
    // also shows that this error does not keep the other one from creating its child.
    UITemplateConfig* empty = engine::GameObject::Create("Empty")->AddComponent<UITemplateConfig>();
    Step();
    EXPECT_EQ(object->transform()->childCount(), 1);
    EXPECT_TRUE(Holds(binder->requesterName));
    EXPECT_TRUE(binder->requesterName.starts_with("Template_"));
    EXPECT_TRUE(log().Contains("bundleName或assetName为空字符串"));
    (void)empty;
}

TEST_F(ResourceBindersTest, UnderSimulationDestroyingABinderReleasesNothing) {
    UIRawImage* binder = RawImageBinder("icon");
    Step();
    // Switched on only after the Step, so the binder has taken its hold on a real bundle and just
    // its destruction runs under simulation.
    AssetBundleMgr::SimulateAssetBundleInEditor = true;
    const std::string pin = binder->PinUI;
    engine::Object::Destroy(binder->gameObject());
    Step();
    EXPECT_TRUE(Holds(pin));
}

TEST_F(ResourceBindersTest, ABinderDestroyedWhileItsLoadRunsDropsTheResultAndItsHolds) {
    // Another requester's background read of the bundle is in flight: the binder's request
    // for an asset the bundle lacks waits for that read.
    ResourcesManager& manager = ResourcesManager::Instance();
    bool otherDone = false;
    // The lambda refers to the local otherDone, so the test must not return normally before this
    // load has called back; the StepUntil below waits for that.
    manager.GetSpriteAsync(
        "common", "star", [&](engine::Sprite*, std::string_view) { otherDone = true; }, "other");
    engine::RawImage* element = nullptr;
    UIRawImage* binder = RawImageBinder("missing", &element);
    binder->Start();  // as the frame loop would, within the frame of the other request
    const std::string pin = binder->PinUI;
    // Both checks guard the scenario: the other read must still be running, and the binder must
    // either hold the bundle already or be waiting for its download. Otherwise the destruction
    // below would not fall inside a load.
    ASSERT_FALSE(otherDone);
    ASSERT_TRUE(Holds(pin) || AssetBundleMgr::IsDownloading("common"));
    // Immediate destruction removes the binder before another frame can run, so its pending
    // request finishes without it.
    engine::Object::DestroyImmediate(binder->gameObject());
    ASSERT_TRUE(StepUntil([&] { return otherDone; }));
    Step(2);
    EXPECT_FALSE(Holds(pin));
    for (const Brivok::ResCatch& entry : manager.list) {
        EXPECT_EQ(std::count(entry.holders.begin(), entry.holders.end(), pin), 0);
    }
    EXPECT_FALSE(element->gameObject()->activeSelf());  // the late result never reached it
}

}  // namespace
}  // namespace resources_test
