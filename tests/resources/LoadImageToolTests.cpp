// The stand-alone image component against a real HTTP server on loopback: the image named in its
// authored fields reaches the raw-image element beside it, the disk copy serves the next start,
// and failures are logged once without retry or cache. Also the image settings that content
// authors give the resources manager through its loader template.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/ui/Graphic.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "resources/LoadImageTool.h"
#include "resources/ResourcesComponents.h"
#include "resources/ResourcesManager.h"

namespace {

namespace fs = std::filesystem;
using Brivok::LoadImageTool;
using testing_support::StepUntil;
using testing_support::TestHttpServer;

class LoadImageToolTest : public testing_support::EngineTest {
protected:
    fs::path Persistent(const std::string& name) const {
        return fs::path(engine::Application::persistentDataPath()) / name;
    }
    // A UI object with a raw image and the tool, its fields set as a scene file would.
    engine::RawImage* Place(const std::string& name, const std::string& url) {
        engine::GameObject* object = engine::GameObject::CreateUI("Banner");
        // The object is inactive while its fields are filled in. An active one could start with an
        // empty name and URL; activating it afterwards lets the tool start with both set.
        object->SetActive(false);
        auto* raw = object->AddComponent<engine::RawImage>();
        auto* tool = object->AddComponent<LoadImageTool>();
        tool->imageNameInspector = name;
        tool->imageUrlInspector = url;
        object->SetActive(true);
        // The raw image is returned, not the tool, because the tests judge the result by the
        // texture that arrives there.
        return raw;
    }
    std::vector<std::string> Errors() { return log().Messages(engine::LogLevel::Error); }

    TestHttpServer server;
    // Four pixels wide and three high, so the width and height checks cannot be confused with each
    // other.
    const std::string png = asset_files::Png(4, 3);
};

TEST_F(LoadImageToolTest, TheAuthoredImageReachesTheRawImageAndIsReadFromDiskNextStart) {
    server.Serve("/banner.png", png, "image/png");
    engine::RawImage* raw = Place("banner_7.png", server.Url("/banner.png"));
    // An authored load has no callback to wait for, so the texture appearing on the raw image is
    // the signal that it finished.
    ASSERT_TRUE(StepUntil(engine(), [&] { return raw->texture.get() != nullptr; }));
    EXPECT_EQ(raw->texture->width(), 4);
    EXPECT_EQ(raw->texture->name(), "banner_7.png");
    EXPECT_EQ(engine::files::ReadFile(Persistent("banner_7.png")), png);
    // No memory cache, and no loader of the resources manager's.
    EXPECT_EQ(engine::GameObject::FindObjectOfType<Brivok::ResourcesManager>(), nullptr);

    Restart();
    // The restart took the earlier object with it, so a new one is placed and the pointer
    // replaced. The same name leads to the disk copy, and the request count stays at one.
    raw = Place("banner_7.png", server.Url("/banner.png"));
    Step(2);
    ASSERT_TRUE(raw->texture);
    EXPECT_EQ(raw->texture->height(), 3);
    EXPECT_EQ(server.CountOf("/banner.png"), 1u);
}

TEST_F(LoadImageToolTest, ACallersLoadCallsBackAndWorksWithoutARawImage) {
    server.Serve("/icon.png", png, "image/png");
    // This object has no raw image and no authored name, so the call below is the only source of a
    // load, and its result reaches the caller through the callback alone.
    auto* tool = engine::GameObject::Create("Loader")->AddComponent<LoadImageTool>();
    std::vector<engine::Texture2D*> got;
    tool->LoadImageFromLocalOrURL("icon.png", server.Url("/icon.png"),
                                  [&](engine::Texture2D* t) { got.push_back(t); });
    ASSERT_TRUE(StepUntil(engine(), [&] { return !got.empty(); }));
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->width(), 4);
    EXPECT_TRUE(fs::exists(Persistent("icon.png")));
    // A bad name passed in code is thrown back to the caller. The same kind of name in the
    // authored fields is only logged, as the next test shows.
    EXPECT_THROW(tool->LoadImageFromLocalOrURL("../icon.png", server.Url("/icon.png"), nullptr),
                 engine::ArgumentException);
}

TEST_F(LoadImageToolTest, FailuresAreLoggedOnceWithoutRetryOrDiskCopy) {
    server.Respond("/gone.png", 404);
    server.Serve("/page.png", "<html>no</html>", "text/html");
    engine::RawImage* gone = Place("gone.png", server.Url("/gone.png"));
    engine::RawImage* page = Place("page.png", server.Url("/page.png"));
    // The slash makes the name invalid, so this tool logs an error and sends no request. Its URL
    // is one that another tool here does request.
    engine::RawImage* refused = Place("a/b.png", server.Url("/gone.png"));
    Place("", server.Url("/gone.png"));  // no name: nothing to load
    // The two downloads fail independently and in either order, so the wait needs both messages:
    // the status line of the 404 and the decoding failure of the HTML body.
    const auto failed = [&] {
        return log().Contains("HTTP/1.1 404 Not Found") &&
               log().ContainsPart("failed to load into a texture");
    };
    ASSERT_TRUE(StepUntil(engine(), failed));
    const std::size_t errors = Errors().size();
    // The extra frames would let a retry show itself as further errors or requests.
    Step(5);
    EXPECT_EQ(Errors().size(), errors);  // no retry
    EXPECT_TRUE(log().ContainsPart("page.png from " + server.Url("/page.png") +
                                   " failed to load into a texture"));
    EXPECT_TRUE(log().ContainsPart("\"a/b.png\" is not a plain file name"));
    // Three tools were given this URL, but the one with the bad name and the one without a name
    // never asked for it, so the server saw a single request.
    EXPECT_EQ(server.CountOf("/gone.png"), 1u);
    EXPECT_EQ(server.CountOf("/page.png"), 1u);
    EXPECT_FALSE(fs::exists(Persistent("gone.png")));
    EXPECT_FALSE(fs::exists(Persistent("page.png")));
    EXPECT_FALSE(gone->texture);
    EXPECT_FALSE(page->texture);
    EXPECT_FALSE(refused->texture);
}

TEST_F(LoadImageToolTest, AToolDestroyedDuringTheDownloadNeverCallsBack) {
    // The stalled path holds back the answer, so the download is certain to be unfinished when the
    // object is destroyed.
    server.Stall("/slow.png");
    auto* tool = engine::GameObject::Create("Loader")->AddComponent<LoadImageTool>();
    int calls = 0;
    tool->LoadImageFromLocalOrURL("slow.png", server.Url("/slow.png"),
                                  [&](engine::Texture2D*) { ++calls; });
    // The request must have reached the server before the destruction, or the test would cover a
    // load that never began.
    ASSERT_TRUE(StepUntil(engine(), [&] { return server.CountOf("/slow.png") == 1; }));
    engine::Object::Destroy(tool->gameObject());
    // Destroy takes effect with the frame, so one step is needed before the server is allowed to
    // answer.
    Step();
    server.ClearRule("/slow.png");
    server.ReleaseStalls();
    // Ten frames give the late answer time to arrive. It must neither run the callback, which
    // refers to a local of this test, nor write the file.
    Step(10);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(Persistent("slow.png")));
}

TEST_F(LoadImageToolTest, ScriptsSetItsFieldsAndLoadWithACallback) {
    server.Serve("/s.png", png, "image/png");
    auto* tool = engine::GameObject::Create("Loader")->AddComponent<LoadImageTool>();
    lua::Runtime lua;
    lua.InstallRegistered();
    lua.Globals().Assign("tool", tool);
    lua.Globals().Assign("url", server.Url("/s.png"));
    // The field values and the load are separate: the fields name from-script.png, while the
    // explicit call fetches s.png. The callback stores the width in a Lua global that starts at 0,
    // and Width() lets the C++ side read it.
    lua.DoString(
        "tool.imageNameInspector = 'from-script.png'\n"
        "tool.imageUrlInspector = url\n"
        "width = 0\n"
        "function Width() return width end\n"
        "tool:LoadImageFromLocalOrURL('s.png', url, function(texture) width = texture.width end)");
    EXPECT_EQ(tool->imageNameInspector, "from-script.png");
    EXPECT_EQ(tool->imageUrlInspector, server.Url("/s.png"));
    lua::Function width = lua.GetFunction("Width");
    // The result lives in the script, so the wait polls the Lua function until the width is no
    // longer 0; it then reads 4, the width of the test image.
    ASSERT_TRUE(StepUntil(engine(), [&] { return width.Call<int>() != 0; }));
    EXPECT_EQ(width.Call<int>(), 4);
}

// The manager's loaders come from the template authored on it, with that template's settings.
TEST_F(LoadImageToolTest, TheManagersAuthoredLoaderTemplateSetsTheRetryLimit) {
    Brivok::RegisterResourcesComponents();
    // The template refers only to its own child and to no outside asset, so a lookup that finds
    // nothing is enough.
    engine::AssetLookup none = [](std::string_view, std::string_view,
                                  const std::function<bool(const engine::Object*)>&) {
        return static_cast<engine::Object*>(nullptr);
    };
    // The template's original is read into this scene of its own. The manager used below comes
    // from the Instantiate call, not from the original.
    engine::Scene holder("templates", false, true);
    engine::GameObject* original = engine::ReadObjectTemplate(R"({"name": "ResourcesManager",
        "components": [{"type": "ResourcesManager", "fields": {
            "imageLoaderTem": {"object": "Loader"}, "LoadtImageTimeOut": 5}}],
        "children": [{"name": "Loader", "active": false, "components": [
            {"type": "ImageLoader", "fields": {"retryCount": 3}}]}]})",
                                                              holder, "resources.prefab", none);
    ASSERT_NE(original, nullptr);
    engine::Instantiate(original);
    // Instance() has to return the instantiated manager instead of making a default one; the
    // timeout of 5 written in the template shows that it did.
    Brivok::ResourcesManager& manager = Brivok::ResourcesManager::Instance();
    EXPECT_EQ(manager.LoadtImageTimeOut, 5);
    ASSERT_TRUE(manager.imageLoaderTem);

    server.Respond("/down.png", 503);
    // A null callback is accepted here, since only the loader and its requests matter.
    manager.LoadImageFromLocalOrURL("down.png", server.Url("/down.png"), nullptr);
    Brivok::ImageLoader* loader = manager.LoadImageDict["down.png"].get();
    ASSERT_NE(loader, nullptr);
    // The two settings come from different places: the retry count from the ImageLoader on the
    // template's child, the timeout from the manager's own field.
    EXPECT_EQ(loader->retryCount, 3);
    EXPECT_EQ(loader->timeOut, 5);
    ASSERT_TRUE(StepUntil(engine(), [&] { return !loader->busy(); }));
    // A retry count of 3 means three requests in total, the first and two repeats, so only two
    // warnings are logged.
    EXPECT_EQ(server.CountOf("/down.png"), 3u);
    EXPECT_EQ(log().Messages(engine::LogLevel::Warning),
              (std::vector<std::string>{"第1次重新请求down.png", "第2次重新请求down.png"}));
}

}  // namespace
