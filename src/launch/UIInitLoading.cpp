/*
 * Drives the widgets of the loading screen: the progress bar with its label, the waiting sign, the
 * status line, and one dialog panel shared by update errors and the app-version prompt. Start sets
 * the first state, picks the language and hooks the two buttons, which call whatever callbacks the
 * dialogs last stored. Fixed texts come from a table searched by key and language id. Progress
 * arrives as bytes or as a fraction; both forms go through ShowBarAt, and byteProgress_ holds a
 * value only while the byte form was the last one used.
 */
#include "launch/UIInitLoading.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"

namespace Brivok {

// ---- the text table -----------------------------------------------------------------------

void StartLauangeConfig::Reflect(engine::FieldVisitor& visitor) {
    visitor.Field("key", key);
    visitor.Field("contentList", contentList);
}

std::optional<std::string> StartLanguage::GetContent(const std::string& key,
                                                     std::int32_t languageId) const {
    // Language ids count from 1, so id 2 reads contentList[1]. Lower ids are refused before the
    // cast, which would turn a negative id into a huge size.
    if (languageId < 1) return std::nullopt;
    const auto wanted = static_cast<std::size_t>(languageId);
    for (const StartLauangeConfig& entry : config) {
        // An entry with too few texts is passed over: a later one may have the language.
        if (entry.key == key && entry.contentList.size() >= wanted) {
            return entry.contentList[wanted - 1];
        }
    }
    return std::nullopt;
}

void StartLanguage::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("config", config);
}

// ---- the screen ---------------------------------------------------------------------------

void UIInitLoading::SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

template <class T>
void UIInitLoading::SetShown(const engine::Ref<T>& component, bool shown) {
    // Switches the whole object the component sits on, not the component alone.
    if (component) component->gameObject()->SetActive(shown);
}

void UIInitLoading::SetLabel(const engine::Ref<engine::Text>& label, const std::string& key) {
    if (!label) return;
    // A missing key or language empties the label.
    const std::optional<std::string> text =
        startLanguage ? startLanguage->GetContent(key, languangeId) : std::nullopt;
    label->SetText(text.value_or(""));
}

void UIInitLoading::Start() {
    SetShown(logo, false);
    // CheckUpdate looks for exactly this zero before it moves the bar.
    if (slider) slider->SetValue(0);
    gameObject()->SetActive(true);

    // Settled before the SetLabel call below, which searches by languangeId. Without a stored id
    // the field keeps the value it had.
    if (engine::PlayerPrefs::HasKey("languageid")) {
        // A stored id of 0 or below selects no text at all; language 1 is shown instead.
        languangeId = std::max(1, engine::PlayerPrefs::GetInt("languageid"));
    }

    SetShown(tipsPanel, false);
    // The listeners read the callback members at the moment of the click, so a new dialog only has
    // to replace those members and never touches the buttons' listeners.
    if (confirm) confirm->onClick.AddListener([this] { OnClickConfirm(); });
    if (cancel) cancel->onClick.AddListener([this] { OnClickCancel(); });

    SetShown(slider, false);
    SetLabel(BtnConfirmText, "common_btn_confirm");
    SetShown(waiting, false);

    StartFrameTask(ShowLogo());
}

engine::FrameTask UIInitLoading::ShowLogo() {
    engine::AssetBundle* bundle = nullptr;
    const std::filesystem::path persistent =
        std::filesystem::path(engine::Application::persistentDataPath()) / logoName;
    // An existing downloaded file rules out the shipped one. If it does not open, the error is
    // logged below and the logo stays as it was.
    if (std::filesystem::exists(persistent)) {
        bundle = engine::AssetBundle::LoadFromFile(persistent);
    } else {
        const std::string path = engine::Application::streamingAssetsPath() + "/" + logoName;
        auto request = engine::WebRequest::GetAssetBundle(path);
        co_await request->SendWebRequest();
        if (request->result() != engine::WebRequest::Result::Success) {
            engine::Debug::LogError("logo bundle " + path +
                                    " could not be read: " + request->error());
            co_return;
        }
        auto* handler =
            dynamic_cast<engine::DownloadHandlerAssetBundle*>(request->downloadHandler());
        bundle = handler ? handler->assetBundle() : nullptr;
    }
    try {
        // Both exceptions are caught at the end of this block, so a missing logo is logged in one
        // place and does not disturb the rest of the launch.
        if (!bundle) throw engine::IOException("the logo bundle " + logoName + " did not open");
        auto* texture = bundle->LoadAsset<engine::Texture2D>(logoName);
        if (!texture) {
            // The throw skips the unload further down, so the bundle has to go here.
            bundle->Unload(false);
            throw engine::KeyNotFoundException("no texture " + logoName + " in its bundle");
        }
        if (logo) {
            logo->texture = texture;
            SetShown(logo, true);
            logo->SetNativeSize();
        }
        // The texture stays with the logo; the bundle goes.
        bundle->Unload(false);
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
    co_await engine::NextFrame();
}

void UIInitLoading::SetStatus(const std::string& text) {
    if (status) status->SetText(text);
}

void UIInitLoading::ShowWaiting() {
    SetShown(waiting, true);
}
void UIInitLoading::HideWaiting() {
    SetShown(waiting, false);
}

void UIInitLoading::CheckUpdate(const std::string& /*tips*/) {
    // Gives a first check some visible progress. A bar that has already moved, such as the full
    // one left by UpdateError, is not pulled back to 0.2.
    if (slider && slider->value() == 0.0f) slider->SetValue(0.2f);
}

void UIInitLoading::ShowBar() {
    // The waiting sign and the bar are alternatives: showing the bar takes the sign away.
    if (waiting && waiting->activeSelf()) HideWaiting();
    SetShown(slider, true);
}

float UIInitLoading::ShowBarAt(float fraction) {
    ShowBar();
    if (!slider) return 0;
    slider->SetValue(fraction);
    // Returns what the slider holds after the set, not the fraction passed in, so the label agrees
    // with the bar. Without a slider the label reads 0%.
    return slider->value();
}

void UIInitLoading::UpdateProgress(std::uint64_t curValue, std::uint64_t maxValue) {
    byteProgress_ = ByteProgress{curValue, maxValue};
    // For 1572864 of 3145728 bytes the bar stands at half and the label reads
    // "50%(1.50MB/3.00MB)".
    const float shown = ShowBarAt(static_cast<float>(curValue) / static_cast<float>(maxValue));
    // Powers of two: scaling by them is exact, whichever order the factors come in.
    constexpr float kPerKilo = 1.0f / 1024.0f;
    // The maximum alone picks the unit, so both amounts share it and the unit does not change
    // during a download. MB starts at 1048576 bytes; one byte less is shown as 1024.00KB.
    const bool megabytes = (maxValue >> 20) != 0;
    const char* unit = megabytes ? "MB" : "KB";
    const float perUnit = megabytes ? kPerKilo * kPerKilo : kPerKilo;
    const float current = static_cast<float>(curValue) * perUnit;
    const float maximum = static_cast<float>(maxValue) * perUnit;
    if (textSliderValueShow) {
        textSliderValueShow->SetText(FormatPercent(shown) + "(" + FormatTwoDecimals(current) +
                                     unit + "/" + FormatTwoDecimals(maximum) + unit + ")");
    }
    SetStatus(kUpdatingStatus);
}

void UIInitLoading::UpdateProgress(double curValue, double maxValue) {
    // Byte counts of an earlier call would no longer match the bar.
    byteProgress_.reset();
    // Divided as doubles and narrowed afterwards: 1 of 4 gives 0.25 and the label 25%.
    const float shown = ShowBarAt(static_cast<float>(curValue / maxValue));
    if (textSliderValueShow) textSliderValueShow->SetText(FormatPercent(shown));
}

void UIInitLoading::UpdateError(EUpdateError /*errorCode*/, CallBack callBack) {
    HideWaiting();
    if (slider) slider->SetValue(1);
    SetShown(tipsPanel, true);
    // The same table text serves for every error code; a caller with something more exact replaces
    // it through SetErrorText afterwards.
    SetLabel(panelTips, "common_net_error");
    confirmCallBack = std::move(callBack);
}

std::string UIInitLoading::ErrorText() const {
    return panelTips ? panelTips->text() : std::string();
}

void UIInitLoading::SetErrorText(std::string text) {
    if (panelTips) panelTips->SetText(std::move(text));
}

void UIInitLoading::UpdateAppVersion(const AppVersionConfig& config, CallBack confirmCall,
                                     CallBack cancelCall) {
    SetShown(tipsPanel, true);
    confirmCallBack = std::move(confirmCall);
    cancelCallBack = std::move(cancelCall);
    // Set both ways, so an optional update shows the cancel button again after a forced one has
    // hidden it.
    SetShown(cancel, !config.forceUpdate);
    // Text from the scripts wins over the table and is shown as it is, whatever the language id.
    if (!config.content.empty()) {
        if (panelTips) panelTips->SetText(config.content);
    } else {
        SetLabel(panelTips, "updateTips");
    }
    SetLabel(BtnConfirmText, "btn_confirm_update");
}

void UIInitLoading::SetTips(const std::string& /*content*/) {}

void UIInitLoading::ShowLogin() {
    SetShown(tipsPanel, false);
}

void UIInitLoading::Close() {
    gameObject()->SetActive(false);
}

// Both callbacks stay set after use: a later dialog that sets none reuses them.
void UIInitLoading::OnClickConfirm() {
    // The panel closes before the callback runs, because the callback may open the next dialog on
    // the same panel, and hiding it afterwards would remove that one.
    SetShown(tipsPanel, false);
    if (confirmCallBack) confirmCallBack();
}

void UIInitLoading::OnClickCancel() {
    SetShown(tipsPanel, false);
    if (cancelCallBack) cancelCallBack();
}

std::string UIInitLoading::FormatPercent(float value) {
    // Rounded before formatting, because std::round takes halves away from zero while the format
    // alone would take them to even: 0.125 becomes 13%, not 12%.
    const double percent = static_cast<double>(value) * 100.0;
    return fmt::format("{:.0f}%", std::round(percent));
}

std::string UIInitLoading::FormatTwoDecimals(float value) {
    // The same rounding at two decimals: 0.125 gives 12.5 hundredths, then 13, and the text 0.13.
    const double hundredths = std::round(static_cast<double>(value) * 100.0);
    return fmt::format("{:.2f}", hundredths / 100.0);
}

void UIInitLoading::Reflect(engine::FieldVisitor& visitor) {
    // The stored callbacks and byteProgress_ are not visited, as they are state of the running
    // screen. languangeId is, so a template can set the language used when none is stored.
    Component::Reflect(visitor);
    visitor.Field("slider", slider);
    visitor.Field("tipsPanel", tipsPanel);
    visitor.Field("panelTips", panelTips);
    visitor.Field("confirm", confirm);
    visitor.Field("cancel", cancel);
    visitor.Field("BtnConfirmText", BtnConfirmText);
    visitor.Field("textSliderValueShow", textSliderValueShow);
    visitor.Field("startLanguage", startLanguage);
    visitor.Field("languangeId", languangeId);
    visitor.Field("waiting", waiting);
    visitor.Field("status", status);
    visitor.Field("logo", logo);
}

}  // namespace Brivok
