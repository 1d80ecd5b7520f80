// What scripts reach of the launch: the launcher's restart and app-version prompt, and the
// loading screen, which the scripts close once their own first screen is up.

#include "launch/GameLaunch.h"
#include "launch/UIInitLoading.h"
#include "lua/LuaRegistry.h"

namespace {

using Brivok::AppVersionConfig;
using Brivok::GameLaunch;
using Brivok::UIInitLoading;

void UpdateAppVersion(GameLaunch& self, const AppVersionConfig& config,
                      std::function<void()> confirmCallBack, std::function<void()> cancelCallBack) {
    self.UpdateAppVersion(config, std::move(confirmCallBack), std::move(cancelCallBack));
}

void UpdateProgress(UIInitLoading& self, double curValue, double maxValue) {
    self.UpdateProgress(curValue, maxValue);
}

}  // namespace

BRIVOK_LUA_BINDINGS(Launch) {
    registry.Class<AppVersionConfig>("Brivok", "AppVersionConfig")
        .Constructor<>()
        .Field<&AppVersionConfig::version>("version")
        .Field<&AppVersionConfig::forceUpdate>("forceUpdate")
        .Field<&AppVersionConfig::url>("url")
        .Field<&AppVersionConfig::content>("content");

    registry.Class<UIInitLoading, engine::Component>("Brivok", "UIInitLoading")
        .Method<&UIInitLoading::SetStatus>("SetStatus", {"status"})
        .Method<&UIInitLoading::ShowWaiting>("ShowWaiting")
        .Method<&UIInitLoading::HideWaiting>("HideWaiting")
        .Method<&UIInitLoading::CheckUpdate>("CheckUpdate", {"_tips"})
        .Method<&UpdateProgress>("UpdateProgress", {"curValue", "maxValue"})
        .Method<&UIInitLoading::SetTips>("SetTips", {"content"})
        .Method<&UIInitLoading::ShowLogin>("ShowLogin")
        .Method<&UIInitLoading::Close>("Close");

    registry.Class<GameLaunch, Brivok::Launcher>("Brivok", "GameLaunch")
        .Field<&GameLaunch::uiLoading>("uiLoading")
        .Field<&GameLaunch::scaler>("scaler")
        .Field<&GameLaunch::uiloadingPath>("uiloadingPath")
        .Method<&UpdateAppVersion>("UpdateAppVersion",
                                   {"config", "confirmCallBack", "cancelCallBack"});
}
