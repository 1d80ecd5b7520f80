// What scripts reach of the launch: the app-version prompt and closing the loading screen.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "launch/GameLaunch.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace {

// Exposes a hand-built launcher to Lua as the global "launch" and exercises its bindings without
// running a launch. Scripts open the dialogs, C++ presses confirm, and a further chunk asserts in
// Lua what the callbacks did. A failed Lua assert surfaces as a C++ exception, hence the
// EXPECT_NO_THROW checks.
class LaunchBindingsTest : public testing_support::EngineTest {
protected:
    LaunchBindingsTest() {
        runtime.InstallRegistered();
        engine::GameObject* launcher = engine::GameObject::Create("GameLaunch");
        launcher->SetActive(false);  // no launch sequence here: only the bindings
        launch = launcher->AddComponent<Brivok::GameLaunch>();
        engine::GameObject* screen = engine::GameObject::CreateUI("uiinitloading");
        loading = screen->AddComponent<Brivok::UIInitLoading>();
        // The loading screen gets just the parts these calls touch. There is no confirm button, so
        // the test calls OnClickConfirm directly.
        loading->tipsPanel = engine::GameObject::Create("Tips");
        loading->cancel = engine::GameObject::CreateUI("Cancel")->AddComponent<engine::Button>();
        launch->uiLoading = loading;
        runtime.Globals().Assign("launch", launch);
    }

    lua::Runtime runtime;
    Brivok::GameLaunch* launch = nullptr;
    Brivok::UIInitLoading* loading = nullptr;
};

TEST_F(LaunchBindingsTest, ScriptsPromptForANewVersionAndCloseTheLoadingScreen) {
    // The variable "confirmed" is a global on purpose: a later DoString is a separate chunk and
    // could not see a local of this one.
    runtime.DoString(R"(
        local config = Shell.Brivok.AppVersionConfig()
        config.forceUpdate = true
        config.content = "Version 2"
        confirmed = false
        launch:UpdateAppVersion(config, function() confirmed = true end, nil)
    )");
    EXPECT_TRUE(loading->tipsPanel->activeSelf());
    EXPECT_FALSE(loading->cancel->gameObject()->activeSelf()) << "a forced update";
    loading->OnClickConfirm();
    EXPECT_NO_THROW(runtime.DoString("assert(confirmed == true, 'the confirm callback ran')"));

    // Integers take the byte form, other numbers the fractional one.
    runtime.DoString("launch.uiLoading:UpdateProgress(1, 1)");
    EXPECT_TRUE(loading->byteProgress().has_value());
    runtime.DoString(
        "launch.uiLoading:UpdateError(Shell.Brivok.EUpdateError.NetError, function() retried = "
        "true end)");
    // The same handler now has to run the error dialog's callback, not the one left from the
    // version prompt.
    loading->OnClickConfirm();
    EXPECT_NO_THROW(runtime.DoString("assert(retried == true, 'the error dialog confirms')"));

    runtime.DoString("launch.uiLoading:Close()");
    EXPECT_FALSE(loading->gameObject()->activeSelf());
    EXPECT_NO_THROW(runtime.DoString("assert(launch.uiloadingPath == 'uiinitloading')"));
    // Checks that the member is reachable from Lua, without calling it.
    EXPECT_NO_THROW(runtime.DoString("assert(launch.Restar, 'the restart of every launcher')"));
}

}  // namespace
