// What scripts reach of the launch: the launcher's restart and app-version prompt, and the
// loading screen, which the scripts close once their own first screen is up.

#include "launch/GameLaunch.h"
#include "launch/UIInitLoading.h"
#include "lua/LuaRegistry.h"

namespace lua {

// A byte count of the progress: a Lua integer, so that UpdateProgress(1, 1) takes the byte
// form and UpdateProgress(0.5, 1) the fractional one.
struct ByteCount {
    std::uint64_t value = 0;
};
template <>
struct IsSpecial<ByteCount> : std::true_type {};
template <>
struct Stack<ByteCount> : StackBase {
    // Accepts only numbers Lua holds as integers, and none below zero. UpdateProgress(1.0, 1.0)
    // therefore does not fit the byte form although the values are whole, and neither does a
    // negative count.
    static bool Is(lua_State* L, int i) { return lua_isinteger(L, i) && lua_tointeger(L, i) >= 0; }
    static ByteCount Check(lua_State* L, int i) { return {Stack<std::uint64_t>::Check(L, i)}; }
    static LuaType Describe() { return {LuaType::Kind::Integer}; }
};

}  // namespace lua

namespace {

using Brivok::AppVersionConfig;
using Brivok::GameLaunch;
using Brivok::UIInitLoading;

void UpdateAppVersion(GameLaunch& self, const AppVersionConfig& config,
                      std::function<void()> confirmCallBack, std::function<void()> cancelCallBack) {
    self.UpdateAppVersion(config, std::move(confirmCallBack), std::move(cancelCallBack));
}

// UIInitLoading::UpdateProgress is overloaded, so its address alone would be ambiguous as a
// template argument. This function and the next each fix one overload by their parameter types.
void UpdateProgress(UIInitLoading& self, double curValue, double maxValue) {
    self.UpdateProgress(curValue, maxValue);
}
// Unwrapping to the 64-bit values selects the byte overload, which also shows the amounts in KB or
// MB.
void UpdateByteProgress(UIInitLoading& self, lua::ByteCount curValue, lua::ByteCount maxValue) {
    self.UpdateProgress(curValue.value, maxValue.value);
}
void UpdateError(UIInitLoading& self, Brivok::EUpdateError errorCode,
                 std::function<void()> callBack) {
    self.UpdateError(errorCode, std::move(callBack));
}
// Goes to the screen directly, while the function for GameLaunch goes through the launcher and
// does nothing when that has no screen. Scripts see both under the name UpdateAppVersion.
void LoadingAppVersion(UIInitLoading& self, const AppVersionConfig& config,
                       std::function<void()> confirmCallBack,
                       std::function<void()> cancelCallBack) {
    self.UpdateAppVersion(config, std::move(confirmCallBack), std::move(cancelCallBack));
}
// The logo loads in a frame task of the screen's own.
engine::FrameTaskHandle ShowLogo(UIInitLoading& self) {
    // The script receives the handle of the started task, not the task itself.
    return self.StartFrameTask(self.ShowLogo());
}

}  // namespace

BRIVOK_LUA_BINDINGS(Launch) {
    // The only one of the three classes registered with a constructor: scripts build this value
    // themselves and pass it to either UpdateAppVersion.
    registry.Class<AppVersionConfig>("Brivok", "AppVersionConfig")
        .Constructor<>()
        .Field<&AppVersionConfig::version>("version")
        .Field<&AppVersionConfig::forceUpdate>("forceUpdate")
        .Field<&AppVersionConfig::url>("url")
        .Field<&AppVersionConfig::content>("content");

    // UpdateProgress is entered twice under one Lua name, and the argument types tell the two
    // apart. Methods that take callbacks go through the free functions above.
    registry.Class<UIInitLoading, engine::Component>("Brivok", "UIInitLoading")
        .Method<&UIInitLoading::SetStatus>("SetStatus", {"status"})
        .Method<&UIInitLoading::ShowWaiting>("ShowWaiting")
        .Method<&UIInitLoading::HideWaiting>("HideWaiting")
        .Method<&UIInitLoading::CheckUpdate>("CheckUpdate", {"_tips"})
        .Method<&UpdateByteProgress>("UpdateProgress", {"curValue", "maxValue"})
        .Method<&UpdateProgress>("UpdateProgress", {"curValue", "maxValue"})
        .Method<&UpdateError>("UpdateError", {"errorCode", "callBack"})
        .Method<&LoadingAppVersion>("UpdateAppVersion",
                                    {"config", "confirmCallBack", "cancelCallBack"})
        .Method<&ShowLogo>("ShowLogo")
        .Method<&UIInitLoading::SetTips>("SetTips", {"content"})
        .Method<&UIInitLoading::ShowLogin>("ShowLogin")
        .Method<&UIInitLoading::Close>("Close");

    // The uiLoading field is how scripts get from the launcher to the screen. Restar is not listed
    // here, since it overrides a member of the base class named in this registration.
    registry.Class<GameLaunch, Brivok::Launcher>("Brivok", "GameLaunch")
        .Field<&GameLaunch::uiLoading>("uiLoading")
        .Field<&GameLaunch::scaler>("scaler")
        .Field<&GameLaunch::uiloadingPath>("uiloadingPath")
        .Method<&UpdateAppVersion>("UpdateAppVersion",
                                   {"config", "confirmCallBack", "cancelCallBack"});
}
