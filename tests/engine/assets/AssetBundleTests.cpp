// Bundles: opening, lookups, unloading, broken files, asynchronous loads, the dependency
// manifest and scenes from bundles.

#include <gtest/gtest.h>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "TemplateTestComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

using asset_files::FileAsset;
using engine::AssetBundle;
using engine::AssetKind;
using engine::GameObject;
using engine::Ref;
using template_test::Holder;

// An atlas sprite has no file content of its own: its row names a texture asset of the same bundle
// and the rectangle to cut from it.
engine::BundleAssetInfo SpriteRow(std::string name, std::string texture, engine::Rect rect) {
    engine::BundleAssetInfo sprite;
    sprite.name = std::move(name);
    sprite.kind = AssetKind::Sprite;
    sprite.texture = std::move(texture);
    sprite.rect = rect;
    return sprite;
}

class AssetBundleTest : public testing_support::EngineTest {
protected:
    // The types must be registered before a template or scene naming "Holder" is loaded, since an
    // unknown component type makes the load fail.
    AssetBundleTest() { template_test::RegisterTypes(); }

    // "common": a text, an image with one atlas sprite, a sound, a material, a shader.
    std::filesystem::path WriteCommon() {
        const auto path = dir() / "bundles" / "common";
        // The tests rely on these numbers: the button is the right half of the 16 x 8 image, and
        // the sound has 4000 samples at 8000 a second. The mixed case of the names is needed too,
        // to show that lookups ignore case while listings keep it. The material names its texture
        // without a bundle, which means this one.
        asset_files::WriteBundle(
            path, "common",
            {{"assets/Texts/Hello.txt", AssetKind::Text, "hello"},
             {"assets/ui/Atlas.png", AssetKind::Texture, asset_files::Png(16, 8)},
             {"assets/sounds/click.wav", AssetKind::Audio, asset_files::Wav(1, 8000, 8, 4000)},
             {"assets/fx/water.mat", AssetKind::Material,
              R"({"shader": "Custom/Ripple", "floats": {"_Speed": 2}, "colors": {"_Color": [0, 0, 1]},
                  "textures": {"_MainTex": {"asset": "atlas"}}})"},
             {"assets/fx/ripple.shader", AssetKind::Shader, "Shader \"Custom/Ripple\" { }"}},
            {}, {SpriteRow("assets/ui/button", "assets/ui/Atlas.png", {8, 0, 8, 8})});
        return path;
    }

    // "ui": a template that refers to common's button sprite and text.
    std::filesystem::path WriteUi(const std::string& templateJson = {}) {
        const auto path = dir() / "bundles" / "ui";
        // An empty argument selects the default template. Its Holder has one reference of each
        // sort: two to assets of another bundle, by bundle and asset name, and one to a child
        // object by its name.
        const std::string json = templateJson.empty()
                                     ? R"({"components": [{"type": "Holder", "fields": {
              "sprite": {"bundle": "common", "asset": "button"}, "text": {"bundle": "common", "asset": "hello"},
              "object": {"object": "Child"}}}], "children": [{"name": "Child"}]})"
                                     : templateJson;
        // The last list records "common" as a dependency. That is information for the caller;
        // opening "ui" does not open "common".
        asset_files::WriteBundle(
            path, "ui", {{"assets/ui/Panel.prefab", AssetKind::Template, json}}, {"common"});
        return path;
    }
};

TEST_F(AssetBundleTest, AssetsAreFoundByPathFileOrShortNameInAnyCase) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(WriteCommon());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "common");
    auto* text = bundle->LoadAsset<engine::TextAsset>("assets/texts/hello.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(text->name(), "Hello");
    // Each spelling leads to the object created by the first load, so callers may compare assets
    // by pointer.
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("HELLO"), text) << "the same object every time";
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("hello.TXT"), text);
    EXPECT_EQ(bundle->LoadAsset("Hello"), text);

    auto* texture = bundle->LoadAsset<engine::Texture2D>("atlas");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 16);
    auto* button = bundle->LoadAsset<engine::Sprite>("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->texture(), texture) << "atlas sprites share their texture";
    EXPECT_EQ(button->rect(), (engine::Rect{8, 0, 8, 8}));
    // The same name gives a texture or a sprite depending on the type asked for; the sprite made
    // from a texture covers its whole area.
    auto* whole = bundle->LoadAsset<engine::Sprite>("atlas");
    ASSERT_NE(whole, nullptr) << "a texture loads as a sprite too";
    EXPECT_EQ(whole->rect(), (engine::Rect{0, 0, 16, 8}));
    EXPECT_FLOAT_EQ(bundle->LoadAsset<engine::AudioClip>("click")->length(), 0.5f);
    // Loaded before the material on purpose: the material then takes this shader object, which the
    // pointer comparison below checks.
    auto* ripple = bundle->LoadAsset<engine::Shader>("ripple");
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->name(), "Custom/Ripple") << "the name the shader file declares";
    auto* water = bundle->LoadAsset<engine::Material>("water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->shader()->name(), "Custom/Ripple");
    EXPECT_EQ(water->mainTexture(), texture);
    EXPECT_FLOAT_EQ(water->GetFloat("_Speed"), 2);
    EXPECT_EQ(water->shader(), ripple) << "a material takes a loaded shader of its name";

    // Emptied so that the check below is about the two failed lookups alone.
    log().Clear();
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("atlas"), nullptr) << "another type";
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("nothing"), nullptr);
    EXPECT_TRUE(log().Entries().empty()) << "neither is an error";
    EXPECT_TRUE(bundle->Contains("ASSETS/UI/BUTTON"));
    // A folder part of a path is not an asset, although assets lie under it.
    EXPECT_FALSE(bundle->Contains("assets/ui"));
    const std::vector<std::string> names = {"assets/Texts/Hello.txt",  "assets/ui/Atlas.png",
                                            "assets/sounds/click.wav", "assets/fx/water.mat",
                                            "assets/fx/ripple.shader", "assets/ui/button"};
    // The names come in the order they were written and in their original case, with the sprite
    // rows after the assets that have content.
    EXPECT_EQ(bundle->GetAllAssetNames(), names);
    EXPECT_EQ(bundle->LoadAllAssets<engine::Sprite>().size(), 2u) << "the button and the atlas";
    EXPECT_EQ(AssetBundle::GetLoadedAssetBundle("common"), bundle);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{bundle});
}

TEST_F(AssetBundleTest, ABundleOfALoadedNameOrABrokenFileDoesNotOpen) {
    const auto common = WriteCommon();
    Ref<AssetBundle> first = AssetBundle::LoadFromFile(common);
    ASSERT_TRUE(first);
    // The copy has another file name but the same index, and the name in the index is what must be
    // unique.
    std::filesystem::copy_file(common, dir() / "copy");
    EXPECT_EQ(AssetBundle::LoadFromFile(dir() / "copy"), nullptr);
    EXPECT_TRUE(log().ContainsPart("copy: a bundle named 'common' is loaded already"));
    EXPECT_TRUE(first) << "the bundle that was open stays";

    const std::string bytes = engine::files::ReadFile(common);
    // One broken file: the name to write it under, its content, and the part of the log message
    // that tells its fault from the others.
    struct Case {
        const char* file;
        std::string content;
        const char* problem;
    };
    // Starts from a valid archive so that the missing index is its one defect. The new name has
    // the same 11 characters, so no offset in the zip moves, and the search ends because the
    // changed name no longer matches.
    const std::string zipOfText = [&] {
        engine::BundleIndex index;
        index.name = "plain";
        engine::BundleWriter writer;
        writer.WriteFile(index, dir() / "plain");
        std::string b = engine::files::ReadFile(dir() / "plain");
        // Renaming the index entry in both headers leaves a zip without an index.
        for (std::size_t at = b.find("bundle.json"); at != std::string::npos;
             at = b.find("bundle.json"))
            b.replace(at, 11, "bundle.jsoN");
        return b;
    }();
    // A zip keeps its directory at the end, so cutting the file in half loses it, while the
    // beginning still looks like an archive.
    const Case cases[] = {
        {"empty", "", "has no index"},
        {"text", "just some text, not an archive", "not a bundle archive"},
        {"truncated", bytes.substr(0, bytes.size() / 2), "truncated or corrupt"},
        {"no-index", zipOfText, "has no index (entry 'bundle.json')"},
    };
    for (const Case& c : cases) {
        // Cleared for each file, so a message left by an earlier case cannot satisfy the checks
        // below.
        log().Clear();
        const auto path = dir() / c.file;
        engine::files::WriteFileAtomic(path, c.content);
        EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr) << c.file;
        EXPECT_TRUE(log().ContainsPart(path.string())) << c.file;
        EXPECT_TRUE(log().ContainsPart(c.problem)) << c.file << ": " << log().Messages().front();
    }
    log().Clear();
    EXPECT_EQ(AssetBundle::LoadFromFile(dir() / "missing"), nullptr);
    EXPECT_TRUE(log().ContainsPart("missing"));
    // The failed attempts left nothing behind: the bundle opened at the start is the one still
    // listed.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(AssetBundleTest, IndexProblemsNameTheFileAndTheEntry) {
    // An index text and the part of the error that must point at what is wrong in it.
    struct Case {
        std::string index;
        const char* problem;
    };
    // Besides plain syntax, these cover rules between rows: "A" and "a" clash because lookups
    // ignore case, a sprite's texture must be a texture of the same bundle, and no asset may use
    // the index entry as its content.
    const Case cases[] = {
        {R"({"format": 1, "name": "x", "assets": [{"name": "a", "kind": "video", "entry": "a"}]})",
         "asset 'a' has an unknown kind 'video'"},
        {R"({"format": 2, "name": "x", "assets": []})", "not of bundle format 1"},
        {R"({"format": 1, "name": "../x", "assets": []})", "'../x' is no bundle name"},
        {R"({"format": 1, "name": "x", "assets": [{"name": "a", "kind": "text", "entry": "bundle.json"}]})",
         "cannot use the index"},
        {R"({"format": 1, "name": "x", "assets": [{"name": "A", "kind": "text", "entry": "a"},)"
         R"({"name": "a", "kind": "text", "entry": "b"}]})",
         "two assets are named 'a'"},
        {R"({"format": 1, "name": "x", "assets": [{"name": "", "kind": "text", "entry": "a"}]})",
         "needs a non-empty string 'name'"},
        {R"({"format": 1, "name": "x", "assets": [{"name": "s", "kind": "sprite", "texture": "t", "rect": [0, 0, 1, 1]}]})",
         "names 't', which is not a texture of the bundle"},
        {R"({"format": 1, "name": "x")", "the index is not JSON"},
    };
    for (const Case& c : cases) {
        try {
            // The parser is called directly, without an archive; the second argument is the place
            // that its messages begin with.
            engine::ParseBundleIndex(c.index, "x: entry 'bundle.json'");
            ADD_FAILURE() << c.index;
        } catch (const engine::FormatException& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only there, so this checks that the
            // message starts with the place.
            EXPECT_EQ(message.rfind("x: entry 'bundle.json': ", 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        } catch (...) {
            ADD_FAILURE() << "another exception for " << c.index;
        }
    }
    // An entry the index names but the archive lacks is found when the archive opens.
    engine::BundleIndex index;
    index.name = "lacking";
    // The row promises an entry "gone", but the writer below is given no content for it.
    index.assets.push_back({"a", AssetKind::Text, "gone", {}, {}, {}, {}, 100});
    engine::BundleWriter().WriteFile(index, dir() / "lacking");
    EXPECT_EQ(AssetBundle::LoadFromFile(dir() / "lacking"), nullptr);
    EXPECT_TRUE(log().ContainsPart("asset 'a' is in entry 'gone', which the archive lacks"));
}

TEST_F(AssetBundleTest, BrokenAssetsLoadAsNullWithTheBundleAndEntryNamed) {
    const auto path = dir() / "broken";
    std::string png = asset_files::Png(4, 4);
    // Each asset breaks at a different stage: cut-off JSON, bytes of another image format, a
    // template that is valid but refers to a missing asset, and a manifest that is a list instead
    // of an object.
    asset_files::WriteBundle(
        path, "broken",
        {{"assets/bad.prefab", AssetKind::Template, R"({"name": )"},
         {"assets/notanimage.png", AssetKind::Texture, "GIF89a"},
         {"assets/dangling.prefab", AssetKind::Template,
          R"({"components": [{"type": "Holder", "fields": {"sprite": {"asset": "nothing"}}}]})"},
         {"assets/nomanifest", AssetKind::Manifest, "[]"}},
        {}, {});
    // The bundle opens all the same, because the archive and its index are in order; the contents
    // are examined when an asset is loaded.
    AssetBundle* bundle = AssetBundle::LoadFromFile(path);
    ASSERT_NE(bundle, nullptr);
    const std::string file = path.string();
    EXPECT_EQ(bundle->LoadAsset<GameObject>("bad"), nullptr);
    EXPECT_TRUE(log().ContainsPart(file + ": entry 'assets/bad.prefab': broken JSON"));
    EXPECT_EQ(bundle->LoadAsset<engine::Texture2D>("notanimage"), nullptr);
    EXPECT_TRUE(
        log().ContainsPart(file + ": entry 'assets/notanimage.png': not a PNG or JPEG image"));
    // The field names no bundle, so the asset is sought in the template's own one. The message
    // gives the path of the object, "/" for the root, then the component and the field.
    EXPECT_EQ(bundle->LoadAsset<GameObject>("dangling"), nullptr);
    EXPECT_TRUE(log().ContainsPart(
        "entry 'assets/dangling.prefab': object '/': Holder field sprite: no asset 'nothing'"));
    EXPECT_EQ(bundle->LoadAsset<engine::AssetBundleManifest>("nomanifest"), nullptr);
    EXPECT_TRUE(log().ContainsPart("the manifest needs a list 'bundles'"));
}

TEST_F(AssetBundleTest, TemplatesReferToAssetsOfLoadedBundles) {
    // This only writes the file; "common" stays closed until it is loaded further down.
    WriteCommon();
    AssetBundle* ui = AssetBundle::LoadFromFile(WriteUi());
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->dependencies(), std::vector<std::string>{"common"});
    // A template whose references cannot be resolved is not handed out half filled: the load gives
    // null and logs the bundle that is needed.
    EXPECT_EQ(ui->LoadAsset<GameObject>("panel"), nullptr);
    EXPECT_TRUE(log().ContainsPart("the bundle 'common' is not loaded"));

    AssetBundle* common = AssetBundle::LoadFromFile(dir() / "bundles" / "common");
    // The earlier failure is not remembered, so the same load works once the dependency is open.
    GameObject* panel = ui->LoadAsset<GameObject>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(ui->LoadAsset<GameObject>("Panel.prefab"), panel);
    GameObject* clone = engine::Instantiate(panel);
    auto* holder = clone->GetComponent<Holder>();
    // Asset references in a clone point to the shared assets, whereas the reference to a child is
    // moved to the clone's own child, as the last check shows.
    EXPECT_EQ(holder->sprite.get(), common->LoadAsset<engine::Sprite>("button"));
    EXPECT_EQ(holder->text->text(), "hello");
    EXPECT_EQ(holder->object->transform()->parent(), clone->transform());
}

TEST_F(AssetBundleTest, UnloadingWithObjectsNullsTheirRefsAndWithoutKeepsThem) {
    WriteCommon();
    WriteUi();
    // "common" is opened before the panel is loaded, since the panel takes its sprite and text
    // from it. Refs are used throughout because the test asks which objects are still alive.
    Ref<AssetBundle> common = AssetBundle::LoadFromFile(dir() / "bundles" / "common");
    Ref<AssetBundle> ui = AssetBundle::LoadFromFile(dir() / "bundles" / "ui");
    Ref<engine::TextAsset> text = common->LoadAsset<engine::TextAsset>("hello");
    Ref<engine::Sprite> button = common->LoadAsset<engine::Sprite>("button");
    Ref<GameObject> panel = ui->LoadAsset<GameObject>("panel");
    Ref<GameObject> clone = engine::Instantiate(panel.get());

    ui->Unload(false);
    EXPECT_FALSE(ui);
    ASSERT_TRUE(panel) << "a template outlives its bundle when its objects are kept";
    EXPECT_TRUE(engine::Instantiate(panel.get()));
    // A new bundle from the same file; the panel loaded earlier belongs to the closed one and not
    // to this.
    Ref<AssetBundle> again = AssetBundle::LoadFromFile(dir() / "bundles" / "ui");
    EXPECT_TRUE(again) << "the name is free again";

    common->Unload(true);
    EXPECT_FALSE(common);
    EXPECT_FALSE(text);
    EXPECT_FALSE(button);
    ASSERT_TRUE(clone) << "scene objects are not the bundle's";
    // The clone lives on, but the sprite it used was destroyed with its bundle, so its reference
    // reads as null.
    EXPECT_EQ(clone->GetComponent<Holder>()->sprite, nullptr);

    // Destroys the objects of the bundles open now. The panel's bundle was closed before with its
    // objects kept, so this call no longer reaches it.
    AssetBundle::UnloadAllAssetBundles(true);
    EXPECT_FALSE(again);
    EXPECT_TRUE(panel) << "kept objects of an earlier unload stay until destroyed or shutdown";
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, BundlesLoadFromMemory) {
    const std::string bytes = engine::files::ReadFile(WriteCommon());
    AssetBundle* fromString = AssetBundle::LoadFromMemory(bytes);
    ASSERT_NE(fromString, nullptr);
    EXPECT_EQ(fromString->LoadAsset<engine::TextAsset>("hello")->text(), "hello");
    // Has to be closed first, or the second load would be refused because the name "common" is
    // taken.
    fromString->Unload(true);
    // The same bytes as unsigned values for the overload that takes a span; a span does not own
    // its data, so the vector is kept in a local.
    const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    EXPECT_NE(AssetBundle::LoadFromMemory(std::span<const std::uint8_t>(raw)), nullptr);
    // There is no path to report here, so the message says "memory" in its place.
    EXPECT_EQ(AssetBundle::LoadFromMemory(std::string("<html>404</html>")), nullptr);
    EXPECT_TRUE(log().ContainsPart("memory: not a bundle archive"));
}

// Waits for a bundle inside a frame task. The request is kept as a member so that the test can
// inspect it after the task has ended.
class Loader : public engine::Component {
public:
    std::shared_ptr<engine::AssetBundleCreateRequest> request;
    Ref<AssetBundle> loaded;
    bool finished = false;
    // The path is taken by value: a coroutine copies such parameters into its frame, while a
    // reference could dangle once the task is suspended.
    engine::FrameTask Load(std::filesystem::path path) {
        request = AssetBundle::LoadFromFileAsync(path);
        // Suspends the task until the request is done; reading the bundle on the next line relies
        // on that.
        co_await request;
        loaded = request->assetBundle();
        finished = true;
    }
};

TEST_F(AssetBundleTest, AnAsynchronousLoadHandsTheBundleToTheWaitingTask) {
    const auto path = WriteCommon();
    auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
    loader->StartFrameTask(loader->Load(path));
    EXPECT_FALSE(loader->finished);
    // How many frames the load takes is not fixed. The limit turns a load that never finishes into
    // a failed assertion instead of an endless loop.
    for (int frame = 0; frame < 100000 && !loader->finished; ++frame)
        Step();
    ASSERT_TRUE(loader->finished);
    EXPECT_TRUE(loader->request->IsDone());
    EXPECT_FLOAT_EQ(loader->request->progress(), 1);
    ASSERT_TRUE(loader->loaded);
    EXPECT_EQ(loader->loaded->LoadAsset<engine::TextAsset>("hello")->text(), "hello");

    // "common" is still open from the first part, so this request must fail, and it runs alongside
    // one for a missing file. Both still become done, with a null bundle and a log entry, so a
    // waiting task is not left hanging.
    auto duplicate = AssetBundle::LoadFromFileAsync(path);
    auto missing = AssetBundle::LoadFromFileAsync(dir() / "nothing");
    for (int frame = 0; frame < 100000 && !(duplicate->IsDone() && missing->IsDone()); ++frame)
        Step();
    EXPECT_EQ(duplicate->assetBundle(), nullptr);
    EXPECT_EQ(missing->assetBundle(), nullptr);
    EXPECT_TRUE(log().ContainsPart("a bundle named 'common' is loaded already"));
    EXPECT_TRUE(log().ContainsPart("nothing"));
    // A load still in flight at shutdown is waited for and dropped.
    AssetBundle::LoadFromFileAsync(path);
}

TEST_F(AssetBundleTest, TheManifestListsTransitiveDependenciesInAStableOrder) {
    // a needs b and c, both need d (a diamond); e and f need each other.
    const std::vector<engine::AssetBundleManifest::Entry> entries = {
        {"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}, {"e", {"f"}}, {"f", {"e"}}};
    // The manifest is an ordinary asset of a bundle of its own, written and read back through the
    // same format as the others.
    asset_files::WriteBundle(dir() / "manifest", "manifest",
                             {{"assetbundlemanifest", AssetKind::Manifest,
                               engine::AssetBundleManifest::Write(entries)}});
    AssetBundle* bundle = AssetBundle::LoadFromFile(dir() / "manifest");
    auto* manifest = bundle->LoadAsset<engine::AssetBundleManifest>("assetbundlemanifest");
    ASSERT_NE(manifest, nullptr);
    // Dependencies come before what needs them: a leads to b, b to d, so d and b are listed first;
    // then c, whose d is there already. Loading in this order finds every dependency open.
    EXPECT_EQ(manifest->GetAllDependencies("a"), (std::vector<std::string>{"d", "b", "c"}));
    EXPECT_EQ(manifest->GetAllDependencies("b"), (std::vector<std::string>{"d"}));
    EXPECT_TRUE(manifest->GetAllDependencies("d").empty());
    // e needs f and f needs e again; the walk stops there and leaves the bundle asked about out of
    // its own list.
    EXPECT_EQ(manifest->GetAllDependencies("e"), (std::vector<std::string>{"f"}))
        << "a cycle is cut";
    EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
    EXPECT_EQ(manifest->GetDirectDependencies("a"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(manifest->GetAllAssetBundles().size(), 6u);
    // A dependency on a bundle that the manifest does not list is refused when it is read, not
    // when it is asked for.
    EXPECT_THROW(engine::AssetBundleManifest::Parse(
                     R"({"bundles": [{"name": "a", "dependencies": ["z"]}]})", "m"),
                 engine::FormatException);
}

TEST_F(AssetBundleTest, ScenesLoadFromBundlesByNameReplacingOrAdding) {
    WriteCommon();
    // The Lobby scene refers to the button sprite of "common", so that bundle must be open before
    // the scene is loaded.
    AssetBundle::LoadFromFile(dir() / "bundles" / "common");
    // Lobby refers from one root to a child of a later root, Extra has no name of its own, and
    // Broken uses a component type that is not registered.
    asset_files::WriteBundle(
        dir() / "scenes", "scenes",
        {{"assets/scenes/Lobby.scene", AssetKind::Scene, R"({"name": "Lobby", "roots": [
            {"name": "Canvas", "components": [{"type": "Holder", "fields": {"label": "canvas",
              "object": {"object": "Logic/Inner"}, "sprite": {"bundle": "common", "asset": "button"}}}]},
            {"name": "Logic", "children": [{"name": "Inner"}]}]})"},
         {"assets/scenes/Extra.scene", AssetKind::Scene, R"({"roots": [{"name": "ExtraRoot"}]})"},
         {"assets/scenes/Broken.scene", AssetKind::Scene,
          R"({"roots": [{"components": [{"type": "Nope"}]}]})"}});
    AssetBundle* scenes = AssetBundle::LoadFromFile(dir() / "scenes");
    ASSERT_NE(scenes, nullptr);
    // Scenes are listed apart from assets, the broken one included, because listing does not read
    // their content.
    EXPECT_EQ(scenes->GetAllScenePaths().size(), 3u);
    EXPECT_TRUE(scenes->GetAllAssetNames().empty());
    EXPECT_EQ(scenes->LoadAsset("lobby"), nullptr) << "scenes are not assets";

    Ref<GameObject> old = GameObject::Create("FromTheFirstScene");
    // Made in the first scene like the object above, then moved out of reach of a single load by
    // the next line.
    Ref<GameObject> kept = GameObject::Create("Persistent");
    GameObject::DontDestroyOnLoad(kept.get());
    std::vector<std::string> raised;
    // Records the order and the mode of the events. The look for Canvas holds for the second load
    // too, since an additive load leaves the Lobby's objects in place.
    engine::SceneManager::sceneLoaded().AddListener([&](engine::Scene* scene,
                                                        engine::LoadSceneMode mode) {
        raised.push_back(scene->name() +
                         (mode == engine::LoadSceneMode::Single ? " single" : " additive"));
        EXPECT_NE(GameObject::Find("Canvas"), nullptr) << "objects exist when the event is raised";
    });
    // Emptied so that the first entry below comes from the Lobby scene.
    template_test::Calls().clear();
    engine::Scene* lobby = engine::SceneManager::LoadScene("lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->name(), "Lobby");
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), lobby);
    EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
    EXPECT_FALSE(old) << "a single load replaces the loaded scenes";
    EXPECT_TRUE(kept) << "but not the persistent one";
    GameObject* canvas = GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->name(), "Canvas") << "scene objects keep their names";
    auto* holder = canvas->GetComponent<Holder>();
    EXPECT_EQ(holder->object.get(), GameObject::Find("Logic/Inner")) << "references across roots";
    EXPECT_NE(holder->sprite, nullptr);
    // The label is already set when Awake runs, so fields are filled in before components wake.
    EXPECT_EQ(template_test::Calls().front(), "Awake Canvas label=canvas other=null");

    engine::Scene* extra = engine::SceneManager::LoadScene("assets/scenes/Extra.scene",
                                                           engine::LoadSceneMode::Additive);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->name(), "Extra") << "the file's name when the scene names none";
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
    // An additive load does not change which scene is active.
    EXPECT_EQ(engine::SceneManager::GetActiveScene(), lobby);
    EXPECT_EQ(raised, (std::vector<std::string>{"Lobby single", "Extra additive"}));

    // With no mode given this would be a single load, as for the lobby, yet the loaded scenes
    // stay: the scene is found to be broken before anything is replaced.
    EXPECT_EQ(engine::SceneManager::LoadScene("Broken"), nullptr);
    EXPECT_TRUE(log().ContainsPart(
        "Scene 'Broken' cannot be loaded: " + (dir() / "scenes").string() +
        ": entry 'assets/scenes/Broken.scene': object '/': unknown component type 'Nope'"));
    EXPECT_EQ(engine::SceneManager::LoadScene("Nowhere"), nullptr);
    EXPECT_TRUE(log().ContainsPart("Scene 'Nowhere' cannot be loaded: no loaded bundle holds it"));
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2) << "failed loads change nothing";

    engine::SceneManager::UnloadScene("Extra");
    EXPECT_EQ(GameObject::Find("ExtraRoot"), nullptr);
    // The name is no longer loaded, which makes it a wrong argument. The Lobby below is a loaded
    // scene but the last one left, and unloading it is refused as an invalid operation.
    EXPECT_THROW(engine::SceneManager::UnloadScene("Extra"), engine::ArgumentException);
    EXPECT_THROW(engine::SceneManager::UnloadScene("Lobby"), engine::InvalidOperationException);
}

}  // namespace
