// The loading screen as a player sees it, drawn headless and compared with the committed
// pictures (ScreenCompare.h): on the phone it is laid out for, and on devices where the
// common mask puts bars around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "ScreenCompare.h"
#include "StepUntil.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "launch/GameLaunch.h"
#include "launch/UIInitLoading.h"
#include "ui/DeviceProfiles.h"
#include "ui/ScreenAdapter.h"

namespace {

namespace fs = std::filesystem;

class LoadingScreenPictures : public testing_support::EngineTest {
protected:
    // Half the phone's size keeps the pictures small; the canvas scaler lays the screen out as
    // on the phone.
    LoadingScreenPictures() : LoadingScreenPictures(540, 960, std::nullopt) {}

    LoadingScreenPictures(int width, int height, std::optional<engine::Rect> safeArea) {
        Brivok::ScreenAdapter::ResetState();
        Brivok::RegisterLaunchComponents();
        testing_support::BuildSampleContent(dir() / "data");
        engine::Screen::SetResolution(width, height);
        if (safeArea) engine::Screen::SetSafeArea(*safeArea);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::GameObject* canvas = engine::GameObject::CreateUI("UIRoot");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {1080, 1920};
        engine::AssetBundle* bundle =
            engine::AssetBundle::LoadFromFile(dir() / "data" / "uiinitloading");
        EXPECT_NE(bundle, nullptr);
        engine::GameObject* screenObject =
            engine::Instantiate(bundle->LoadAsset<engine::GameObject>("uiinitloading"));
        screenObject->transform()->SetParent(canvas->transform(), false);
        screen = screenObject->GetComponent<Brivok::UIInitLoading>();
        bundle->Unload(false);
        // The logo arrives through a web request for the shipped bundle.
        EXPECT_TRUE(testing_support::StepUntil(
            engine(), [&] { return screen->logo && screen->logo->gameObject()->activeSelf(); }));
        Step(2);
    }

    ~LoadingScreenPictures() override { Brivok::ScreenAdapter::ResetState(); }

    std::string Draw(const std::string& name) {
        Step(1);
        renderer.Render();
        return testing_support::CompareWithCommittedPicture(renderer, name);
    }

    Brivok::UIInitLoading* screen = nullptr;
    engine::Renderer renderer;
};

TEST_F(LoadingScreenPictures, FirstStart) {
    screen->SetStatus("Inisialisasi sumber daya");
    screen->ShowWaiting();
    EXPECT_EQ(Draw("loading-first-start"), "");
}

TEST_F(LoadingScreenPictures, DuringADownloadWithTheBarAtAQuarter) {
    screen->UpdateProgress(std::uint64_t{786432}, std::uint64_t{3145728});
    EXPECT_EQ(Draw("loading-download"), "");
}

TEST_F(LoadingScreenPictures, WithTheErrorDialog) {
    screen->UpdateProgress(std::uint64_t{786432}, std::uint64_t{3145728});
    screen->UpdateError(Brivok::EUpdateError::NetError, [] {});
    EXPECT_EQ(Draw("loading-error-dialog"), "");
}

TEST_F(LoadingScreenPictures, WithTheAppVersionPrompt) {
    Brivok::AppVersionConfig config;
    config.forceUpdate = false;
    screen->UpdateAppVersion(
        config, [] {}, [] {});
    EXPECT_EQ(Draw("loading-app-version"), "");
}

// The sample's screen on a named device, with the bars of its common mask where the device
// needs them: set up as a portrait game's scripts do (the mask takes the screen in landscape,
// then the game turns upright).
class LoadingScreenOnDevices : public LoadingScreenPictures,
                               public testing::WithParamInterface<std::string> {
protected:
    LoadingScreenOnDevices()
        : LoadingScreenPictures(Device().width, Device().height, Device().safeArea) {}

    static Brivok::DeviceProfile Device() {
        const auto device = Brivok::FindDeviceProfile(GetParam());
        EXPECT_TRUE(device) << GetParam();
        return device.value_or(Brivok::DeviceProfile{});
    }

    static bool Shown(const engine::Ref<engine::RectTransform>& bar) {
        return bar && bar->gameObject()->activeInHierarchy();
    }
};

TEST_P(LoadingScreenOnDevices, DuringADownloadWithTheBarsOfTheCommonMask) {
    Brivok::ScreenAdapter::Init();
    Brivok::ScreenAdapter::SetOrientation(1);
    screen->UpdateProgress(std::uint64_t{786432}, std::uint64_t{3145728});
    const Brivok::ScreenAdapter* mask = Brivok::ScreenAdapter::instance.get();
    ASSERT_NE(mask, nullptr) << "the template holds the common mask";
    if (GetParam() == "foldable-square") {
        // 1840 × 1840 is wider than 4:3 upright: 230 pixels off each side.
        EXPECT_TRUE(Shown(mask->left) && Shown(mask->right));
        EXPECT_FALSE(Shown(mask->top) || Shown(mask->bottom));
        EXPECT_FLOAT_EQ(mask->left->sizeDelta().x, 230);
    } else {
        // The 90-pixel notch: the panel keeps out of it at both ends, the bars cover them.
        EXPECT_TRUE(Shown(mask->top) && Shown(mask->bottom));
        EXPECT_FALSE(Shown(mask->left) || Shown(mask->right));
        EXPECT_FLOAT_EQ(mask->top->sizeDelta().y, 90);
    }
    EXPECT_EQ(Draw("loading-" + GetParam()), "");
}

// Test names without the dashes of the device names.
std::string DeviceTestName(const testing::TestParamInfo<std::string>& device) {
    std::string name = device.param;
    std::erase(name, '-');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Devices, LoadingScreenOnDevices,
                         testing::Values("foldable-square", "phone-20x9-notch"), DeviceTestName);

}  // namespace
