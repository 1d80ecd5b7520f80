// Content names the image, binder, networking and device components in its templates: the
// player knows them by their class names, with their authored fields.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineFixture.h"
#include "app/Player.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "net/BrivokWebSocket.h"
#include "net/WebGLManager.h"
#include "resources/ImageLoader.h"
#include "resources/LoadImageTool.h"
#include "resources/ResourceBinders.h"
#include "resources/ResourcesManager.h"
#include "services/DeviceServices.h"

namespace {

using engine::GameObject;

// Takes the engine set-up and the captured log from the shared fixture.
class TemplateComponentsTest : public testing_support::EngineTest {};

TEST_F(TemplateComponentsTest, ATemplateNamingThisLayersComponentsLoadsWithTheirFields) {
    // Must come before the template is read: the template names its components by text, and this
    // makes those names known.
    brivok::RegisterTemplateComponents();
    // Answers null to every request for an asset, so references that do get filled must come from
    // the template's own objects.
    engine::AssetLookup none = [](std::string_view, std::string_view,
                                  const std::function<bool(const engine::Object*)>&) {
        // The cast gives the lambda an object pointer as its return type; a bare nullptr would
        // give it the type of nullptr itself.
        return static_cast<engine::Object*>(nullptr);
    };
    engine::Scene holder("templates", false, true);
    // Inactive, so that nothing starts loading: this is about what the template carries.
    GameObject* original = engine::ReadObjectTemplate(R"({"name": "Lobby", "active": false,
        "rectTransform": {},
        "components": [
          {"type": "ResourcesManager", "fields": {"imageLoaderTem": {"object": "Loader"},
                                                  "LoadtImageTimeOut": 4, "retryCount": 6,
                                                  "loadImageRromURLTimeOut": 7}},
          {"type": "WebViewTool"}, {"type": "NativeGalleryHelper"}, {"type": "FireBaseMgr"},
          {"type": "BrivokWebSocket"}, {"type": "WebGLManager"}, {"type": "WebGLReceiver"}],
        "children": [
          {"name": "Loader", "components": [{"type": "ImageLoader", "fields": {
              "retryCount": 3, "timeOut": 9, "imageName": "a.png", "imageUrl": "http://h/a.png"}}]},
          {"name": "Banner", "rectTransform": {}, "components": [
              {"type": "RawImage"},
              {"type": "LoadImageTool", "fields": {"imageNameInspector": "banner.png",
                                                   "imageUrlInspector": "http://h/banner.png"}},
              {"type": "UIRawImage", "fields": {"rawImage": {"object": "Banner"},
                                                "bundleName": "lobby", "assetName": "bg"}}]},
          {"name": "Slot", "components": [{"type": "UITemplateConfig", "fields": {
              "bundleName": "games", "assetName": "slot"}}]}]})",
                                                      holder, "lobby.prefab", none);
    // The checks below all go through this pointer, so the test stops here if reading failed.
    ASSERT_NE(original, nullptr);
    EXPECT_TRUE(log().Messages(engine::LogLevel::Warning).empty());  // every field known

    auto* manager = original->GetComponent<Brivok::ResourcesManager>();
    ASSERT_NE(manager, nullptr);
    // The reference names a child that is written later in the text than the component, so this
    // also covers references that point forward.
    EXPECT_EQ(manager->imageLoaderTem.get(), original->transform()->Find("Loader")->gameObject());
    // The values 4, 6 and 7 differ from one another, so fields that were mixed up would show. The
    // field names must match the template's keys letter for letter, unusual spelling included.
    EXPECT_EQ(manager->LoadtImageTimeOut, 4);
    EXPECT_EQ(manager->retryCount, 6);
    EXPECT_EQ(manager->loadImageRromURLTimeOut, 7);
    // These components carry no fields in the template, so being there is all that can be checked.
    for (bool present : {original->GetComponent<Brivok::WebViewTool>() != nullptr,
                         original->GetComponent<Brivok::NativeGalleryHelper>() != nullptr,
                         original->GetComponent<Brivok::FireBaseMgr>() != nullptr,
                         original->GetComponent<Brivok::BrivokWebSocket>() != nullptr,
                         original->GetComponent<Brivok::WebGLManager>() != nullptr,
                         original->GetComponent<Brivok::WebGLReceiver>() != nullptr}) {
        EXPECT_TRUE(present);
    }

    // Reached through the manager's reference and not by name, which shows that the reference
    // leads to a usable object. Its retryCount is 3 while the manager's is 6: the same key on two
    // components stays separate.
    auto* loader = manager->imageLoaderTem->GetComponent<Brivok::ImageLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->retryCount, 3);
    EXPECT_EQ(loader->timeOut, 9);
    EXPECT_EQ(loader->imageName, "a.png");
    EXPECT_EQ(loader->imageUrl, "http://h/a.png");

    GameObject* banner = original->transform()->Find("Banner")->gameObject();
    auto* tool = banner->GetComponent<Brivok::LoadImageTool>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->imageNameInspector, "banner.png");
    EXPECT_EQ(tool->imageUrlInspector, "http://h/banner.png");
    auto* rawBinder = banner->GetComponent<Brivok::UIRawImage>();
    ASSERT_NE(rawBinder, nullptr);
    // The template names the object "Banner", but this field holds a component, so the reference
    // must arrive at the RawImage on that object. The manager's imageLoaderTem, by contrast, holds
    // the object itself.
    EXPECT_EQ(rawBinder->rawImage.get(), banner->GetComponent<engine::RawImage>());
    EXPECT_EQ(rawBinder->bundleName, "lobby");
    EXPECT_EQ(rawBinder->assetName, "bg");
    // This binder's bundleName and assetName share their keys with the one on the banner but must
    // keep their own values, "games" and "slot".
    auto* templateBinder =
        original->transform()->Find("Slot")->gameObject()->GetComponent<Brivok::UITemplateConfig>();
    ASSERT_NE(templateBinder, nullptr);
    EXPECT_EQ(templateBinder->bundleName, "games");
    EXPECT_EQ(templateBinder->assetName, "slot");

    // A clone carries them too, with its references pointing into the clone.
    GameObject* clone = engine::Instantiate(original);
    auto* cloned = clone->GetComponent<Brivok::ResourcesManager>();
    ASSERT_NE(cloned, nullptr);
    // A field copied as it is would still point at the original's Loader, and the clone would then
    // work on the template.
    EXPECT_EQ(cloned->imageLoaderTem.get(), clone->transform()->Find("Loader")->gameObject());
    // The same check for a reference to a component: the object that owns the clone's RawImage
    // must be the clone's own Banner, not the original's.
    EXPECT_EQ(clone->transform()
                  ->Find("Banner")
                  ->gameObject()
                  ->GetComponent<Brivok::UIRawImage>()
                  ->rawImage->gameObject(),
              clone->transform()->Find("Banner")->gameObject());
}

}  // namespace
