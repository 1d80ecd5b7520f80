// Remote images against a real HTTP server on loopback: the disk copy across a restart, names
// that are not plain file names, retries against a failing server, bodies that are not images
// and two loads of one image at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "resources/ImageLoader.h"
#include "resources/ResourcesManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::ImageLoader;
using Brivok::ResourcesManager;
using testing_support::StepUntil;
using testing_support::TestHttpServer;

class ImageLoaderTest : public testing_support::EngineTest {
protected:
    // Gives the place of the disk copy, which is the image name directly under the persistent data
    // folder.
    fs::path Persistent(const std::string& name) const {
        return fs::path(engine::Application::persistentDataPath()) / name;
    }
    std::vector<std::string> Warnings() { return log().Messages(engine::LogLevel::Warning); }
    std::vector<std::string> Errors() { return log().Messages(engine::LogLevel::Error); }

    TestHttpServer server;
    // The image is three pixels wide and two high. The unequal sides let a test tell width from
    // height and recognise this image in a decoded texture.
    const std::string png = asset_files::Png(3, 2);
};

TEST_F(ImageLoaderTest, DownloadsOnceThenAnswersFromMemoryAndAfterARestartFromDisk) {
    server.Serve("/avatar.png", png, "image/png");
    std::vector<engine::Texture2D*> got;
    ResourcesManager::Instance().LoadImageFromLocalOrURL(
        "avatar_12.png", server.Url("/avatar.png"),
        [&](engine::Texture2D* t) { got.push_back(t); });
    ASSERT_TRUE(StepUntil(engine(), [&] { return !got.empty(); }));
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->width(), 3);
    // The disk copy is byte for byte what the server sent, not a re-encoded texture.
    EXPECT_EQ(engine::files::ReadFile(Persistent("avatar_12.png")), png);
    ResourcesManager& manager = ResourcesManager::Instance();
    // The loader stays registered after a success, under the image name, and its game object
    // carries that name as well.
    ASSERT_TRUE(manager.LoadImageDict.contains("avatar_12.png"));
    EXPECT_EQ(manager.LoadImageDict["avatar_12.png"]->gameObject()->name(), "avatar_12.png");
    EXPECT_EQ(manager.catchImage["avatar_12.png"].get(), got[0]);

    // No frame is stepped between this call and the check, so the callback has to run before the
    // call returns.
    manager.LoadImageFromLocalOrURL("avatar_12.png", server.Url("/avatar.png"),
                                    [&](engine::Texture2D* t) { got.push_back(t); });
    ASSERT_EQ(got.size(), 2u);  // at once, from memory
    EXPECT_EQ(got[1], got[0]);

    // The restart drops the memory cache and leaves the disk copy. Textures and the manager
    // reference from before belong to the old run, so the list is cleared and the instance is
    // fetched anew.
    Restart();
    got.clear();
    ResourcesManager::Instance().LoadImageFromLocalOrURL(
        "avatar_12.png", server.Url("/avatar.png"),
        [&](engine::Texture2D* t) { got.push_back(t); });
    ASSERT_EQ(got.size(), 1u);  // at once, from the disk copy
    EXPECT_EQ(got[0]->height(), 2);
    // The count covers both runs: three requests for the image made one download.
    EXPECT_EQ(server.CountOf("/avatar.png"), 1u);
}

TEST_F(ImageLoaderTest, NamesThatAreNotPlainFileNamesAreRefused) {
    server.Serve("/a.png", png, "image/png");
    ResourcesManager& manager = ResourcesManager::Instance();
    // The name with an embedded zero is built with an explicit length of 5. From a plain literal
    // the string would stop at the zero and become "nul", which would not test the embedded
    // character.
    const std::vector<std::string> names = {
        "",         ".",        "..",      "../escape.png",          "a/b.png",
        "a\\b.png", "..hidden", "c:x.png", std::string("nul\0x", 5), "line\nx"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(manager.LoadImageFromLocalOrURL(name, server.Url("/a.png"), nullptr),
                     engine::ArgumentException);
        EXPECT_THROW(manager.LoadImageOnly(name, server.Url("/a.png")), engine::ArgumentException);
    }
    // A few frames give a wrongly started download time to reach the server, so that the request
    // count of zero means something.
    Step(3);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(manager.LoadImageDict.empty());
    EXPECT_FALSE(fs::exists(Persistent("..") / "escape.png"));
    EXPECT_TRUE(Brivok::IsValidImageName("avatar_12.png"));
    // Spaces and characters beyond ASCII are allowed, so the rule is not limited to letters,
    // digits and dots.
    EXPECT_TRUE(Brivok::IsValidImageName("头像 1.jpg"));
}

TEST_F(ImageLoaderTest, AFailingServerIsRetriedUpToTheLimitThenLeftAlone) {
    // The rule has no count, so every request gets the 503 until the path is served normally
    // further down.
    server.Respond("/down.png", 503);
    ResourcesManager& manager = ResourcesManager::Instance();
    int calls = 0;
    manager.LoadImageFromLocalOrURL("down.png", server.Url("/down.png"),
                                    [&](engine::Texture2D*) { ++calls; });
    ImageLoader* loader = manager.LoadImageDict["down.png"].get();
    ASSERT_NE(loader, nullptr);
    // The wait is on the loader and not on the callback, because a load that fails for good never
    // calls back.
    ASSERT_TRUE(StepUntil(engine(), [&] { return !loader->busy(); }));
    // The limit counts requests, not retries: the first request plus 99 repeats makes 100. A
    // warning precedes each repeat, so there are 99 of them, numbered from 1 to 99.
    EXPECT_EQ(server.CountOf("/down.png"), 100u);
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 99u);
    EXPECT_EQ(warnings.front(), "第1次重新请求down.png");
    EXPECT_EQ(warnings.back(), "第99次重新请求down.png");
    EXPECT_EQ(calls, 0);

    // The failed loader stays: a later request is dropped until the loaders are cleared.
    server.Serve("/down.png", png, "image/png");
    manager.LoadImageFromLocalOrURL("down.png", server.Url("/down.png"),
                                    [&](engine::Texture2D*) { ++calls; });
    Step(3);
    EXPECT_EQ(server.CountOf("/down.png"), 100u);
    // Clearing removes the spent loader, so the next request for the same name gets a new one and
    // reaches the server, which now answers with the image.
    manager.ClearLoadImage();
    manager.LoadImageFromLocalOrURL("down.png", server.Url("/down.png"),
                                    [&](engine::Texture2D*) { ++calls; });
    ASSERT_TRUE(StepUntil(engine(), [&] { return calls == 1; }));
}

TEST_F(ImageLoaderTest, FailsTwiceThenWorks) {
    engine::files::EnsureDirectory(dir() / "www");
    engine::files::WriteFileAtomic(dir() / "www" / "flaky.png", png);
    // This server is local to the test body and would be destroyed before the fixture's engine,
    // which is why the engine is reset by hand at the end.
    TestHttpServer files(dir() / "www");
    // The rule is used up after two answers. The third request gets the file from the www folder,
    // so the log must show exactly two retry warnings.
    files.Respond("/flaky.png", 500, "", 2);
    engine::Texture2D* got = nullptr;
    ResourcesManager::Instance().LoadImageFromLocalOrURL("flaky.png", files.Url("/flaky.png"),
                                                         [&](engine::Texture2D* t) { got = t; });
    ASSERT_TRUE(StepUntil(engine(), [&] { return got != nullptr; }));
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"第1次重新请求flaky.png", "第2次重新请求flaky.png"}));
    EXPECT_TRUE(fs::exists(Persistent("flaky.png")));
    engine_.reset();  // its connections go before the server does
}

TEST_F(ImageLoaderTest, ABodyThatIsNotAnImageIsAnErrorAndNeverCached) {
    server.Serve("/page.png", "<html>not an image</html>", "text/html");
    ResourcesManager& manager = ResourcesManager::Instance();
    int calls = 0;
    manager.LoadImageFromLocalOrURL("page.png", server.Url("/page.png"),
                                    [&](engine::Texture2D*) { ++calls; });
    ImageLoader* loader = manager.LoadImageDict["page.png"].get();
    ASSERT_TRUE(StepUntil(engine(), [&] { return !loader->busy(); }));
    // The request itself succeeded, so the loader does not repeat it, in contrast to the 503 case.
    // Only failed requests are retried.
    EXPECT_EQ(server.CountOf("/page.png"), 1u);  // no retry
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(Persistent("page.png")));
    EXPECT_TRUE(log().ContainsPart("page.png from " + server.Url("/page.png") +
                                   " failed to load into a texture"));
    EXPECT_TRUE(manager.catchImage.empty());
    // No temporary is left beside where the copy would be.
    for (const auto& entry : fs::directory_iterator(engine::Application::persistentDataPath()))
        EXPECT_EQ(entry.path().filename().string().find("page.png"), std::string::npos);
}

TEST_F(ImageLoaderTest, TwoLoadsOfOneImageAtOnceShareOneDownload) {
    server.Serve("/both.png", png, "image/png");
    ResourcesManager& manager = ResourcesManager::Instance();
    std::vector<engine::Texture2D*> got;
    // The second call joins the download already running. Each callback is kept and both receive
    // the same texture.
    for (int i = 0; i < 2; ++i) {
        manager.LoadImageFromLocalOrURL("both.png", server.Url("/both.png"),
                                        [&](engine::Texture2D* t) { got.push_back(t); });
    }
    // A prefetch finds the display load in progress and starts no loader of its own, which the
    // empty prefetch dictionary and the single request confirm.
    manager.LoadImageOnly("both.png", server.Url("/both.png"));  // guarded by the display load
    ASSERT_TRUE(StepUntil(engine(), [&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(server.CountOf("/both.png"), 1u);
    EXPECT_TRUE(manager.onlyLoadImageDict.empty());
}

TEST_F(ImageLoaderTest, APrefetchFillsDiskAndMemoryThenItsLoaderGoes) {
    server.Serve("/pre.png", png, "image/png");
    ResourcesManager& manager = ResourcesManager::Instance();
    manager.LoadImageOnly("pre.png", server.Url("/pre.png"));
    manager.LoadImageOnly("pre.png", server.Url("/pre.png"));  // still downloading: no second
    ASSERT_EQ(manager.onlyLoadImageDict.size(), 1u);
    // A prefetch takes no callback, so its end shows only in its loader leaving the dictionary.
    ASSERT_TRUE(StepUntil(engine(), [&] { return manager.onlyLoadImageDict.empty(); }));
    EXPECT_TRUE(fs::exists(Persistent("pre.png")));
    engine::Texture2D* got = nullptr;
    // The empty URL leaves no server to fall back on, and no frame is stepped before the check.
    // The texture must come at once from what the prefetch stored.
    manager.LoadImageFromLocalOrURL("pre.png", "", [&](engine::Texture2D* t) { got = t; });
    EXPECT_NE(got, nullptr);
    EXPECT_EQ(server.CountOf("/pre.png"), 1u);
}

}  // namespace
