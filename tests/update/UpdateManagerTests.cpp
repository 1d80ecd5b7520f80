/*
 * These tests drive the shared UpdateManager through its settings, its fixed-tick callback, the
 * parsing of a version list and the clearing of the persistent folder. Every test gets the engine
 * fixture, because the manager and the path helpers work against the engine's clock and folders.
 * The manager is reached through Instance(), so a field set by a test is set on that shared
 * object.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "update/PathUtil.h"
#include "update/UpdateManager.h"

namespace Brivok {
namespace {

class UpdateManagerTest : public testing_support::EngineTest {};

TEST_F(UpdateManagerTest, AccessorsAndAddresses) {
    UpdateManager& manager = UpdateManager::Instance();
    EXPECT_EQ(manager.GetChannel(), 2019999);
    // A channel of 0 counts as not set: the getter answers 2019999 until another value, here 7, is
    // stored.
    manager.channel = 0;
    EXPECT_EQ(manager.GetChannel(), 2019999);
    manager.channel = 7;
    EXPECT_EQ(manager.GetChannel(), 7);
    EXPECT_EQ(manager.GetGameParam(), "all");
    manager.SetRemoteUrl("http://cdn.example");
    EXPECT_EQ(manager.GetRemotePlatformPath(""), "http://cdn.example/version/Android");
    EXPECT_EQ(manager.GetRemotePlatformPath("http://b"), "http://b/version/Android");
    EXPECT_EQ(PathUtil::SavePath(), engine::Application::persistentDataPath() + "/");
    EXPECT_EQ(PathUtil::GetAssetBundlesFolderName(), "Android");
    EXPECT_EQ(
        MyAssetBundles::Utility::GetPlatformForAssetBundles(engine::RuntimePlatform::WindowsPlayer),
        "Windows");
    // A platform without a bundle folder gives a result that tests false, not a made-up name.
    EXPECT_FALSE(
        MyAssetBundles::Utility::GetPlatformForAssetBundles(engine::RuntimePlatform::LinuxPlayer));
}

TEST_F(UpdateManagerTest, TheFixedTickCallsTheScriptsCallback) {
    int ticks = 0;
    UpdateManager::Instance().AddFixedUpdateCallBack([&] { ++ticks; });
    Step(5, 0.02);
    EXPECT_EQ(ticks, 5);
}

TEST_F(UpdateManagerTest, TheVersionListSkipsUnknownMembersAndRefusesOtherShapes) {
    const auto list = UpdateManager::ParseVersionList(
        R"([{"channel": 9, "version": "1.0.1", "extra": true}, {"channel": "x", "version": 3}])");
    // A known member of the wrong type does not drop its entry: "x" and 3 leave channel 0 and an
    // empty version.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].channel, 9);
    EXPECT_EQ(list[0].version, "1.0.1");
    EXPECT_EQ(list[1].channel, 0);
    EXPECT_EQ(list[1].version, "");
    for (const char* bad : {"", "{}", "[1]", "not json"})
        EXPECT_THROW(UpdateManager::ParseVersionList(bad), engine::FormatException) << bad;
}

TEST_F(UpdateManagerTest, ClearFolderDeletesThePersistentFolder) {
    const std::filesystem::path folder = engine::Application::persistentDataPath();
    engine::files::EnsureDirectory(folder / "luabytes");
    engine::files::WriteFileAtomic(folder / "luabytes/a.bytes", "a");
    UpdateManager::Instance().ClearFolder();
    EXPECT_FALSE(std::filesystem::exists(folder));
    UpdateManager::Instance().ClearFolder();  // nothing there: nothing happens
}

}  // namespace
}  // namespace Brivok
