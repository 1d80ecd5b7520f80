// The loading screen: its start, progress texts, dialogs, language table and logo.

#include <gtest/gtest.h>

#include <string>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/platform/PlayerPrefs.h"
#include "launch/UIInitLoading.h"

namespace {

using Brivok::StartLanguage;
using Brivok::UIInitLoading;
using engine::GameObject;

// The screen as a template would build it, with a table in two languages.
class LoadingScreenTest : public testing_support::EngineTest {
protected:
    // Builds the screen by hand and leaves it in `screen`. With `start` false the root stays
    // inactive and no frame is stepped.
    void Build(bool start = true) {
        GameObject* root = GameObject::CreateUI("UIInitLoading");
        // The root stays inactive until the parts and the language table are assigned. Starting
        // hides several of these parts and labels the confirm button from the table, so activating
        // earlier would meet unset fields.
        root->SetActive(false);
        screen = root->AddComponent<UIInitLoading>();
        // Creates a named child under the root. Passing false to SetParent keeps the child's local
        // placement instead of its world placement.
        auto part = [&](const char* name) {
            GameObject* object = GameObject::CreateUI(name);
            object->transform()->SetParent(root->transform(), false);
            return object;
        };
        screen->slider = part("Slider")->AddComponent<engine::Slider>();
        screen->tipsPanel = part("Tips");
        screen->panelTips = part("TipsText")->AddComponent<engine::Text>();
        screen->confirm = part("Confirm")->AddComponent<engine::Button>();
        screen->cancel = part("Cancel")->AddComponent<engine::Button>();
        screen->BtnConfirmText = part("ConfirmText")->AddComponent<engine::Text>();
        screen->textSliderValueShow = part("Value")->AddComponent<engine::Text>();
        screen->waiting = part("Waiting");
        screen->status = part("Status")->AddComponent<engine::Text>();
        screen->logo = part("Logo")->AddComponent<engine::RawImage>();
        auto* language = part("Language")->AddComponent<StartLanguage>();
        // The texts of an entry are in language order: language 1 takes the first, language 2 the
        // second. The key common_net_error is listed twice on purpose of the lookup: language 1 is
        // served by the first entry, while language 2 finds no second text there and goes on to
        // the next entry with that key.
        language->config = {{"common_btn_confirm", {"OK", "Oke"}},
                            {"common_net_error", {"Network error"}},
                            {"common_net_error", {"Network error", "Kesalahan jaringan"}},
                            {"updateTips", {"Please update", "Silakan perbarui"}},
                            {"btn_confirm_update", {"Update", "Perbarui"}}};
        screen->startLanguage = language;
        if (start) {
            root->SetActive(true);
            Step();  // Start runs in the first frame
        }
    }
    std::string Label() const { return screen->textSliderValueShow->text(); }

    // Set by Build and owned by its game object, so it must not be deleted here.
    UIInitLoading* screen = nullptr;
};

TEST_F(LoadingScreenTest, StartingHidesEverythingButTheScreenAndLabelsTheConfirmButton) {
    Build();
    EXPECT_TRUE(screen->gameObject()->activeSelf());
    EXPECT_FALSE(screen->slider->gameObject()->activeSelf());
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    EXPECT_FALSE(screen->waiting->activeSelf());
    EXPECT_FALSE(screen->logo->gameObject()->activeSelf());
    EXPECT_EQ(screen->languangeId, 1) << "no languageid: language 1";
    EXPECT_EQ(screen->BtnConfirmText->text(), "OK");
}

// The stored value has to be written before Build, because the confirm button gets its label while
// the screen starts. Language 2 then picks "Oke" out of {"OK", "Oke"}.
TEST_F(LoadingScreenTest, TheStoredLanguageChoosesTheTexts) {
    engine::PlayerPrefs::SetInt("languageid", 2);
    Build();
    EXPECT_EQ(screen->BtnConfirmText->text(), "Oke");
    screen->UpdateError(Brivok::EUpdateError::NetError, nullptr);
    EXPECT_EQ(screen->panelTips->text(), "Kesalahan jaringan")
        << "an entry with too few texts is passed over";
    engine::PlayerPrefs::SetInt("languageid", 3);
    // The stored value and the screen's own field are both moved to 3, so the lookup sees a
    // language without texts whichever of the two it reads.
    screen->languangeId = 3;
    screen->UpdateError(Brivok::EUpdateError::NetError, nullptr);
    EXPECT_EQ(screen->panelTips->text(), "") << "a language the table lacks empties the label";
}

TEST_F(LoadingScreenTest, AStoredLanguageOfZeroOrBelowShowsLanguageOne) {
    engine::PlayerPrefs::SetInt("languageid", 0);
    Build();
    EXPECT_EQ(screen->languangeId, 1);
    EXPECT_EQ(screen->BtnConfirmText->text(), "OK");
}

// The first call finds the bar at 0 and moves it to 0.2. The second finds it at 0.5 and must leave
// it there, so that a repeated check does not pull progress back.
TEST_F(LoadingScreenTest, CheckUpdateNudgesOnlyABarAtZero) {
    Build();
    screen->CheckUpdate("");
    EXPECT_FLOAT_EQ(screen->slider->value(), 0.2f);
    screen->slider->SetValue(0.5f);
    screen->CheckUpdate("");
    EXPECT_FLOAT_EQ(screen->slider->value(), 0.5f);
}

TEST_F(LoadingScreenTest, ByteProgressShowsPercentAndSizesInKilobytesOrMegabytes) {
    Build();
    struct Case {
        std::uint64_t cur, max;
        const char* label;
    };
    // Sizes are divided by 1024 and shown with two decimals. A maximum of 1048575 is still written
    // in KB, as 1023.999 rounded to 1024.00, and 1048576 is the first shown in MB. The percent
    // comes from the byte counts, not from the rounded sizes: 125 of 1000 is 12.5%, shown as 13%,
    // beside 0.12KB and 0.98KB. One byte of one is 100%, though both sizes round to 0.00KB.
    const Case cases[] = {
        {1, 1, "100%(0.00KB/0.00KB)"},
        {524288, 1048575, "50%(512.00KB/1024.00KB)"},
        {1048576, 1048576, "100%(1.00MB/1.00MB)"},
        {1572864, 3145728, "50%(1.50MB/3.00MB)"},
        {0, 2048, "0%(0.00KB/2.00KB)"},
        {125, 1000, "13%(0.12KB/0.98KB)"},
    };
    for (const Case& c : cases) {
        screen->UpdateProgress(c.cur, c.max);
        EXPECT_EQ(Label(), c.label) << c.cur << "/" << c.max;
    }
    // Starting hid the slider, so byte progress itself must have shown it. It also sets the status
    // text, which the fractional form leaves alone.
    EXPECT_TRUE(screen->slider->gameObject()->activeSelf());
    EXPECT_EQ(screen->status->text(), "Memperbarui sumber daya game");
}

TEST_F(LoadingScreenTest, FractionalProgressShowsThePercentOnlyAndHidesTheWaiting) {
    Build();
    screen->SetStatus("before");
    screen->ShowWaiting();
    // Floating-point arguments select the form without sizes: 1.0 of 4.0 is 25%. The status and
    // the waiting sign are set beforehand to tell what this form touches: it hides the sign and
    // keeps the status.
    screen->UpdateProgress(1.0, 4.0);
    EXPECT_EQ(Label(), "25%");
    EXPECT_FALSE(screen->waiting->activeSelf());
    EXPECT_EQ(screen->status->text(), "before");
}

// The update prompt and the error dialog share one panel, its two buttons and its label, so what
// one leaves behind is visible in the other. The steps below depend on that order: forced prompt,
// error on top of it, confirm, cancel, then an optional prompt.
TEST_F(LoadingScreenTest, AForcedPromptHidesCancelAndTheErrorDialogKeepsItsLabel) {
    Build();
    int confirms = 0, cancels = 0;
    Brivok::AppVersionConfig forced;
    forced.forceUpdate = true;
    screen->UpdateAppVersion(
        forced, [&] { ++confirms; }, [&] { ++cancels; });
    EXPECT_TRUE(screen->tipsPanel->activeSelf());
    EXPECT_FALSE(screen->cancel->gameObject()->activeSelf());
    EXPECT_EQ(screen->panelTips->text(), "Please update") << "no text of its own";
    EXPECT_EQ(screen->BtnConfirmText->text(), "Update");

    int retries = 0;
    // The error replaces the panel's text and the confirm callback and fills the bar. It does not
    // touch the cancel button, the confirm label or the cancel callback, which all remain from the
    // forced prompt.
    screen->UpdateError(Brivok::EUpdateError::HttpUrlError, [&] { ++retries; });
    EXPECT_FALSE(screen->cancel->gameObject()->activeSelf()) << "cancel stays hidden";
    EXPECT_EQ(screen->BtnConfirmText->text(), "Update") << "the prompt's label stays";
    EXPECT_EQ(screen->panelTips->text(), "Network error");
    EXPECT_FLOAT_EQ(screen->slider->value(), 1.0f);

    // Confirm runs the callback set last, the retry, and closes the panel. The prompt's own
    // confirm callback was replaced, which is why `confirms` is still 0 at the end.
    screen->confirm->onClick.Invoke();
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    // The event is invoked directly, so it fires although the cancel button is hidden.
    screen->cancel->onClick.Invoke();
    EXPECT_EQ(cancels, 1) << "the prompt's cancel callback stays set";
    EXPECT_EQ(confirms, 0);

    Brivok::AppVersionConfig withText;
    withText.content = "Version 2 is out";
    // A prompt that is not forced has to show the cancel button again after the forced one hid it.
    // Its own content takes precedence over the table's updateTips.
    screen->UpdateAppVersion(withText, nullptr, nullptr);
    EXPECT_TRUE(screen->cancel->gameObject()->activeSelf());
    EXPECT_EQ(screen->panelTips->text(), "Version 2 is out");
}

TEST_F(LoadingScreenTest, CloseAndShowLoginHide) {
    Build();
    screen->UpdateError(Brivok::EUpdateError::NetError, nullptr);
    // ShowLogin takes away only the dialog here, whereas Close deactivates the root and with it
    // the whole screen.
    screen->ShowLogin();
    EXPECT_FALSE(screen->tipsPanel->activeSelf());
    screen->Close();
    EXPECT_FALSE(screen->gameObject()->activeSelf());
}

TEST_F(LoadingScreenTest, TheLogoComesFromThePersistentFolderFirstThenTheShippedOne) {
    using asset_files::FileAsset;
    // The shipped bundle must exist before Build, since starting the screen also starts the search
    // for the logo.
    asset_files::WriteBundle(
        dir() / "data" / "logo_zorbit", "logo_zorbit",
        {FileAsset{"logo_zorbit.png", engine::AssetKind::Texture, asset_files::Png(40, 20)}});
    Build();
    // The shipped logo arrives after a number of frames that is not fixed, so the engine is
    // stepped until the logo becomes active.
    ASSERT_TRUE(testing_support::StepUntil(
        engine(), [&] { return screen->logo->gameObject()->activeSelf(); }));
    EXPECT_EQ(screen->logo->texture->width(), 40);
    EXPECT_EQ(screen->logo->rectTransform()->sizeDelta(), (engine::Vector2{40, 20}));
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty())
        << "the bundle is unloaded, the texture kept";

    // The second bundle has another size, 64 instead of 40, so the width tells which folder was
    // read. The shipped bundle is still in place, hence the persistent one must win.
    asset_files::WriteBundle(
        dir() / "persistent" / "logo_zorbit", "logo_zorbit",
        {FileAsset{"logo_zorbit.png", engine::AssetKind::Texture, asset_files::Png(64, 64)}});
    // No frame is stepped between starting the task and the check, so the texture has to be
    // replaced within this call.
    screen->StartFrameTask(screen->ShowLogo());
    EXPECT_EQ(screen->logo->texture->width(), 64) << "read at once from the persistent folder";
}

TEST_F(LoadingScreenTest, AMissingLogoIsLoggedAndTheScreenWorksWithoutIt) {
    Build();
    // Neither folder holds a logo. The search ends with a single error that names the shipped
    // path, so a logo absent from the persistent folder adds no error of its own.
    ASSERT_TRUE(testing_support::StepUntil(
        engine(), [&] { return !log().Messages(engine::LogLevel::Error).empty(); }));
    EXPECT_FALSE(screen->logo->gameObject()->activeSelf());
    EXPECT_TRUE(log().ContainsPart((dir() / "data" / "logo_zorbit").generic_string()));
    EXPECT_EQ(log().Messages(engine::LogLevel::Error).size(), 1u);
}

}  // namespace
