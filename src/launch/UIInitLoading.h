#pragma once

// The loading screen: the shell's only UI of its own. It covers the screen from the first
// frames until the scripts close it and shows a logo, a progress bar with a percentage and
// byte counts, a status line, a waiting indicator and one dialog (message, confirm, cancel)
// for update errors and the app-version prompt. Its texts come from the StartLanguage table it
// references, in the language of the preference "languageid".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "update/AppConfig.h"
#include "update/UpdateError.h"

namespace Brivok {

// One key of the text table: its text in language 1, 2, 3, … in that order.
struct StartLauangeConfig {
    std::string key;
    std::vector<std::string> contentList;
    void Reflect(engine::FieldVisitor& visitor);
};

class StartLanguage : public engine::Component {
public:
    std::vector<StartLauangeConfig> config;

    // Text number `languageId` (1-based) of the first entry with exactly this key that has
    // that many texts; none when there is no such entry or the id is below 1.
    std::optional<std::string> GetContent(const std::string& key, std::int32_t languageId) const;
    void Reflect(engine::FieldVisitor& visitor) override;
};

class UIInitLoading : public engine::Component {
public:
    using CallBack = std::function<void()>;

    // Authored parts of the screen, in declaration order.
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::GameObject> tipsPanel;
    engine::Ref<engine::Text> panelTips;
    engine::Ref<engine::Button> confirm;
    engine::Ref<engine::Button> cancel;
    engine::Ref<engine::Text> BtnConfirmText;
    engine::Ref<engine::Text> textSliderValueShow;
    engine::Ref<StartLanguage> startLanguage;
    std::int32_t languangeId = 1;
    engine::Ref<engine::GameObject> waiting;
    engine::Ref<engine::Text> status;  // may be absent
    engine::Ref<engine::RawImage> logo;

    void SetStatus(const std::string& text);
    void ShowWaiting();
    void HideWaiting();
    // Moves a bar still at exactly 0 to 0.2; the argument is not used.
    void CheckUpdate(const std::string& tips);
    // Byte progress: percentage and "(x.xxKB/y.yyKB)" or MB from 1 MiB of maximum up.
    void UpdateProgress(std::uint64_t curValue, std::uint64_t maxValue);
    // Fractional progress: the percentage only.
    void UpdateProgress(double curValue, double maxValue);
    // The error dialog; its confirm button will run `callBack`.
    void UpdateError(EUpdateError errorCode, CallBack callBack);
    // The error dialog's message as shown; SetErrorText replaces it (after UpdateError).
    std::string ErrorText() const;
    void SetErrorText(std::string text);
    // The app-version prompt.
    void UpdateAppVersion(const AppVersionConfig& config, CallBack confirmCallBack,
                          CallBack cancelCallBack);
    void SetTips(const std::string& content);
    // Hides the dialog.
    void ShowLogin();
    // Hides the whole loading screen.
    void Close();
    // Loads and shows the logo: from the persistent data folder if the bundle file is there,
    // otherwise from the read-only data folder.
    engine::FrameTask ShowLogo();

    void OnClickConfirm();
    void OnClickCancel();

    // The last byte progress shown, for views that measure the transfer; none once a
    // fractional progress replaced it.
    struct ByteProgress {
        std::uint64_t current = 0;
        std::uint64_t total = 0;
    };
    const std::optional<ByteProgress>& byteProgress() const { return byteProgress_; }

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;

    // "50%": whole percent, halves rounded away from zero, no separator.
    static std::string FormatPercent(float value);
    // "1.50": two decimals, halves rounded away from zero.
    static std::string FormatTwoDecimals(float value);

    static constexpr const char* kUpdatingStatus = "Memperbarui sumber daya game";
    static constexpr const char* kCopyingStatus = "Inisialisasi sumber daya";

private:
    void SetLabel(const engine::Ref<engine::Text>& label, const std::string& key);
    void ShowBar();
    // Shows the bar at `fraction`; what the bar then reads (0 without a bar).
    float ShowBarAt(float fraction);
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
    template <class T>
    static void SetShown(const engine::Ref<T>& component, bool shown);

    CallBack confirmCallBack;
    CallBack cancelCallBack;
    std::optional<ByteProgress> byteProgress_;
    std::string logoName = "logo_zorbit";
};

}  // namespace Brivok
