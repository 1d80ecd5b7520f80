// The content tool end to end: a small content tree is built into a data folder and a server
// layout, and everything it wrote is read back through the engine and the manifest readers.

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestData.h"
#include "common/FileTool.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "launch/GameLaunch.h"
#include "update/Csv.h"
#include "update/ManifestSignature.h"
#include "update/PathAndName.h"

namespace {

using asset_files::Png;

namespace fs = std::filesystem;
using brivok::content::BuildContent;
using brivok::content::BuildOptions;
using brivok::content::ContentError;
using engine::AssetBundle;

// Test component with one reference of each kind a template can hold here: `icon` points to an
// asset in another bundle, `label` to an object inside the same template. The panel built from it
// shows that the first becomes a bundle dependency and that both resolve once the panel is
// instantiated.
class Badge : public engine::Component {
public:
    engine::Ref<engine::Sprite> icon;
    engine::Ref<engine::GameObject> label;
    // The strings are the keys that panel.prefab uses under "fields", so a rename has to be made
    // in both places.
    void Reflect(engine::FieldVisitor& v) override {
        v.Field("icon", icon);
        v.Field("label", label);
    }
};

class ContentToolTest : public testing_support::EngineTest {
protected:
    // Writes a small, valid source tree before each test; the tests then replace single files in
    // it. Badge is registered first because panel.prefab names that type by string.
    ContentToolTest() {
        engine::ComponentTypes::Register<Badge>();
        // Covers the three ways into the output: listed bundles, a scripts folder, and files
        // copied as they are. The folders under "lua" become one bundle each, with lower-case
        // names: lua/Start gives luabytes/start and lua/Games gives luabytes/games.
        Put("build.json", R"({"version": "2.0.1", "platform": "Android", "channels": [7, 9],
            "bundles": [{"name": "common", "files": ["common"]},
                        {"name": "ui/panel", "files": ["ui/panel.prefab"]}],
            "scripts": "lua", "files": ["config.bytes"]})");
        Put("common/atlas.png", Png(32, 16));
        // The two 16×16 sprites split the 32×16 texture exactly: star covers x 0 to 16 and moon x
        // 16 to 32, so both just fit inside it.
        Put("common/atlas.atlas", R"({"texture": "atlas.png", "sprites": [
            {"name": "star", "rect": [0, 0, 16, 16]}, {"name": "moon", "rect": [16, 0, 16, 16]}]})");
        Put("common/hello.txt", "hello, \"world\"");
        // `icon` crosses into the bundle "common", which is the sole reason ui/panel depends on
        // it; build.json declares no dependencies. `label` names the child object declared in the
        // same template.
        Put("ui/panel.prefab", R"({"components": [{"type": "Badge", "fields": {
            "icon": {"bundle": "common", "asset": "star"}, "label": {"object": "Label"}}}],
            "children": [{"name": "Label"}]})");
        Put("lua/Start/Lua/GameMain.lua", "GameMain = {}\nfunction GameMain.Start(p) end\n");
        Put("lua/Games/Slot/Main.lua", "return {}\n");
        Put("config.bytes", R"({"version": "2.0.1"})");
    }

    // Creates the parent folders and replaces a file that already exists, which is how tests swap
    // in another build.json or a broken asset.
    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path path = source() / relative;
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    }
    // Source and output are sibling folders under the test's own directory, so built files do not
    // turn up as input to a later build in the same test.
    fs::path source() const { return dir() / "src"; }
    fs::path data() const { return dir() / "data"; }

    BuildOptions Options() const {
        BuildOptions options;
        options.source = source();
        options.output = data();
        return options;
    }
};

TEST_F(ContentToolTest, EveryBundleItWritesOpensAndTheManifestsReadBack) {
    const auto build = BuildContent(Options());
    EXPECT_EQ(build.version, "2.0.1");

    // versions.csv: the version, then one row per file with its real digest and size.
    const auto records = Brivok::Csv::Read(engine::files::ReadFile(data() / "versions.csv"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], Brivok::Csv::Record{"2.0.1"});
    std::vector<std::string> paths;
    // Starts at 1 because record 0 holds just the version. Digest and size are recomputed from the
    // file on disk, so a row is checked against the bytes that were really written.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& row = records[i];
        // Fatal, because the lines below index row[0] to row[3].
        ASSERT_EQ(row.size(), 4u);
        const std::string bytes = engine::files::ReadFile(data() / row[0]);
        EXPECT_EQ(row[1], Brivok::FileTool::GetMD5Hash(bytes)) << row[0];
        EXPECT_EQ(row[2], std::to_string(bytes.size())) << row[0];
        EXPECT_EQ(row[3], "2.0.1");
        paths.push_back(row[0]);
    }
    // The order is part of the check: bundles as build.json lists them, then the script bundles
    // with games before start, then the manifest bundle, then copied files.
    const std::vector<std::string> expected = {"common",         "ui/panel", "luabytes/games",
                                               "luabytes/start", "manifest", "config.bytes"};
    EXPECT_EQ(paths, expected);

    // FileInfos.txt: every shipped file, versions.csv and config.bytes included.
    const auto shipped =
        Brivok::PathAndName::ReadList(engine::files::ReadFile(data() / "FileInfos.txt"));
    std::vector<std::string> names;
    for (const auto& entry : shipped) {
        names.push_back(entry.pathName);
        // `path` is the folder part of `pathName`: "ui/panel" gives "ui", and "common" gives an
        // empty string.
        EXPECT_EQ(entry.path, fs::path(entry.pathName).parent_path().generic_string());
        EXPECT_TRUE(fs::is_regular_file(data() / entry.pathName)) << entry.pathName;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "config.bytes"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "versions.csv"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "luabytes/start"), names.end());

    // Every bundle opens in the engine.
    for (const std::string& path : paths) {
        // config.bytes is a plain copy and not a bundle. The bundles opened here stay loaded, and
        // the rest of the test relies on that: it fetches them with GetLoadedAssetBundle, and the
        // panel's icon needs "common".
        if (path == "config.bytes") continue;
        EXPECT_NE(AssetBundle::LoadFromFile(data() / path), nullptr) << path;
    }
    auto* manifest = AssetBundle::GetLoadedAssetBundle("manifest")
                         ->LoadAsset<engine::AssetBundleManifest>("assetbundlemanifest");
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllDependencies("ui/panel"), std::vector<std::string>{"common"})
        << "dependencies come from the template's asset references";
    EXPECT_TRUE(manifest->GetAllDependencies("common").empty());

    auto* start = AssetBundle::GetLoadedAssetBundle("luabytes/start");
    // The bundle's name is lower-case, but the asset name keeps the case of the source path and
    // gains ".bytes": lua/Start/Lua/GameMain.lua becomes
    // assets/luabytes/Start/Lua/GameMain.lua.bytes.
    auto* main =
        start->LoadAsset<engine::TextAsset>("assets/luabytes/Start/Lua/GameMain.lua.bytes");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->text(), "GameMain = {}\nfunction GameMain.Start(p) end\n")
        << "stored as written";
    EXPECT_EQ(AssetBundle::GetLoadedAssetBundle("luabytes/games")->GetAllAssetNames(),
              std::vector<std::string>{"assets/luabytes/Games/Slot/Main.lua.bytes"});

    auto* common = AssetBundle::GetLoadedAssetBundle("common");
    // A bare name without folder or extension finds the asset. The comma and the quotes in the
    // text must come back unchanged.
    EXPECT_EQ(common->LoadAsset<engine::TextAsset>("hello")->text(), "hello, \"world\"");
    auto* moon = common->LoadAsset<engine::Sprite>("moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->rect(), (engine::Rect{16, 0, 16, 16}));
    auto* panel =
        AssetBundle::GetLoadedAssetBundle("ui/panel")->LoadAsset<engine::GameObject>("panel");
    ASSERT_NE(panel, nullptr);
    // Checks the references on a live copy: `icon` must lead to the sprite in the other bundle,
    // `label` to the child object.
    auto* badge = engine::Instantiate(panel)->GetComponent<Badge>();
    EXPECT_EQ(badge->icon->name(), "star");
    EXPECT_EQ(badge->label->name(), "Label");

    // The same source builds the same bytes.
    BuildOptions again = Options();
    // A second folder keeps the first result for comparison. Comparing versions.csv is enough for
    // the files it lists, since it carries the digest and size of each.
    again.output = dir() / "again";
    BuildContent(again);
    EXPECT_EQ(engine::files::ReadFile(data() / "versions.csv"),
              engine::files::ReadFile(dir() / "again" / "versions.csv"));
}

TEST_F(ContentToolTest, TheServerLayoutHoldsEachVersionAndTheChannelList) {
    BuildOptions options = Options();
    options.server = dir() / "server";
    BuildContent(options);
    // Server files lie under version/<platform>/<version>/, while version.txt, the channel list,
    // sits one level higher and is shared by the versions of that platform.
    const fs::path platform = dir() / "server" / "version" / "Android";
    EXPECT_EQ(engine::files::ReadFile(platform / "2.0.1" / "versions.csv"),
              engine::files::ReadFile(data() / "versions.csv"));
    for (const char* file : {"common", "ui/panel", "luabytes/start", "manifest", "config.bytes"}) {
        EXPECT_EQ(engine::files::ReadFile(platform / "2.0.1" / file),
                  engine::files::ReadFile(data() / file))
            << file;
    }
    EXPECT_FALSE(fs::exists(platform / "2.0.1" / "FileInfos.txt"))
        << "only the data folder ships it";

    // A later version for channel 9 only (another description), on the same server.
    Put("build.json",
        R"({"version": "2.0.2", "channels": [9, 11], "bundles": [{"name": "common", "files": ["common"]}]})");
    // `options.server` stays the same, so this build meets the layout left by the first one. Its
    // build.json gives no platform, and the result is still expected under Android.
    options.output = dir() / "data2";
    BuildContent(options);
    EXPECT_TRUE(fs::exists(platform / "2.0.1" / "common")) << "earlier versions stay";
    EXPECT_TRUE(fs::exists(platform / "2.0.2" / "common"));
    // White space is removed before comparing, so the list's formatting does not matter. The cast
    // to unsigned char is needed because std::isspace is undefined for negative values other than
    // EOF.
    std::string list = engine::files::ReadFile(platform / "version.txt");
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
               list.end());
    // The list is merged, not rewritten: channel 7 is absent from the second build and keeps
    // 2.0.1, channel 9 moves to 2.0.2, and channel 11 is added.
    EXPECT_EQ(
        list,
        R"([{"channel":7,"version":"2.0.1"},{"channel":9,"version":"2.0.2"},{"channel":11,"version":"2.0.2"}])");
}

TEST_F(ContentToolTest, GivenASecretKeyTheServerManifestIsSignedBesideIt) {
    const auto keys = Brivok::ManifestSignature::GenerateKeyPair();
    BuildOptions options = Options();
    options.server = dir() / "server";
    // Setting the key is what makes the build write versions.csv.sig; the signature is a separate
    // file and covers the exact bytes of versions.csv, so one added character makes Verify fail.
    options.signingKey = keys.secretKey;
    BuildContent(options);
    const fs::path folder = dir() / "server" / "version" / "Android" / "2.0.1";
    const std::string manifest = engine::files::ReadFile(folder / "versions.csv");
    const std::string signature = engine::files::ReadFile(folder / "versions.csv.sig");
    EXPECT_TRUE(Brivok::ManifestSignature::Verify(manifest, signature, keys.publicKey));
    EXPECT_FALSE(Brivok::ManifestSignature::Verify(manifest + "x", signature, keys.publicKey));
    EXPECT_FALSE(fs::exists(data() / "versions.csv.sig")) << "the shipped manifest is not signed";
}

TEST_F(ContentToolTest, BadContentFailsNamingTheFile) {
    struct Case {
        const char* file;
        const char* content;
        const char* description;
        const char* problem;
    };
    // Each case spoils one file of the valid tree and gives a part of the expected message. For
    // example, the sprite "big" starts at x 20 and is 16 wide, so it ends at 36, beyond the
    // texture's 32. The Lua case has its error on the second line, and the message must carry that
    // number.
    const Case cases[] = {
        {"common/movie.mp4", "x", nullptr, "movie.mp4: unknown asset kind (bundle 'common')"},
        {"ui/panel.prefab",
         R"({"components": [{"type": "Badge", "fields": {"icon": {"bundle": "common", "asset": "sun"}}}]})",
         nullptr, "panel.prefab: refers to the asset 'sun', which the bundle 'common' lacks"},
        {"ui/panel.prefab",
         R"({"components": [{"type": "Badge", "fields": {"icon": {"bundle": "elsewhere", "asset": "sun"}}}]})",
         nullptr, "panel.prefab: refers to the bundle 'elsewhere', which the build does not make"},
        {"ui/panel.prefab", R"({"children": [)", nullptr, "panel.prefab: broken JSON"},
        {"common/atlas.atlas",
         R"({"texture": "atlas.png", "sprites": [{"name": "big", "rect": [20, 0, 16, 16]}]})",
         nullptr, "atlas.atlas: sprite 'assets/common/big' is not inside the 32×16 texture"},
        {"lua/Start/readme.txt", "x", nullptr,
         "readme.txt: the scripts folder holds Lua modules only"},
        {"lua/Games/Slot/Main.lua", "local a = 1\nlocal x = = 1\n", nullptr,
         "Slot/Main.lua:2: unexpected symbol near '='"},
        {"build.json", R"({"version": "1", "bundles": [{"name": "x", "files": ["../outside"]}]})",
         "", "is not inside"},
        {"build.json", R"({"version": "1", "bundles": [{"name": "../x", "files": []}]})", "",
         "'../x' cannot be a bundle's name"},
        {"build.json", R"({"version": "1", "bundles": [{"name": "x", "files": ["nothing"]}]})", "",
         "'nothing' does not exist"},
        {"build.json", R"({"bundles": []})", "", "the build needs a version"},
        {"build.json", R"({"version": "1", "bundles": [{"name": "versions.csv", "files": []}]})",
         "", "the bundle 'versions.csv' collides with another output file"},
        {"build.json",
         R"({"version": "1", "bundles": [{"name": "common", "files": []}], "files": ["common/hello.txt"]})",
         "", "the copied file 'common/hello.txt' collides"},
    };
    for (const Case& c : cases) {
        const fs::path path = source() / c.file;
        // An empty string stands for "the file was not there". That works because none of the
        // fixture's files replaced here is empty.
        const std::string before = fs::exists(path) ? engine::files::ReadFile(path) : std::string();
        Put(c.file, c.content);
        try {
            BuildContent(Options());
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const ContentError& e) {
            // Searches for a part of the message, so the path in front of the file's name may
            // differ from run to run.
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
        // Puts the tree back, so that the next case fails for its own reason and not for an
        // earlier one: added files are removed, replaced ones get their old content.
        if (before.empty()) {
            fs::remove(path);
        } else {
            Put(c.file, before);
        }
    }
}

TEST_F(ContentToolTest, NamesTheUpdateCannotDeliverAndSymlinksOutOfTheTreeAreRefused) {
    for (const char* name :
         {"odd name.txt", "a,b.txt", "tag#1.txt", "what?.txt", "100%.txt", "two\nlines.txt"}) {
        SCOPED_TRACE(name);
        Put(name, "x");
        rapidjson::StringBuffer list;
        // The writer escapes the name for JSON. Pasted in raw, the line break in "two\nlines.txt"
        // would make build.json itself invalid, and the build would fail before it judged the
        // name.
        rapidjson::Writer<rapidjson::StringBuffer> writer(list);
        writer.StartArray();
        writer.String(name);
        writer.EndArray();
        Put("build.json", std::string(R"({"version": "1", "files": )") + list.GetString() + "}");
        try {
            BuildContent(Options());
            ADD_FAILURE() << "built";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be delivered by the update"),
                      std::string::npos)
                << e.what();
        }
        fs::remove(source() / name);
    }

    // Lies beside the source folder, one level above what may be published, so leak.txt points out
    // of the tree while alias.txt points to a file within it.
    engine::files::WriteFileAtomic(dir() / "secret.txt", "not for publishing");
    fs::create_symlink(dir() / "secret.txt", source() / "common/leak.txt");
    fs::create_symlink(source() / "common/hello.txt", source() / "common/alias.txt");
    // The link must be refused both when it is listed itself and when it is found by walking a
    // listed folder.
    for (const char* files : {R"(["common/leak.txt"])", R"(["common"])"}) {
        SCOPED_TRACE(files);
        Put("build.json", std::string(R"({"version": "1", "files": )") + files + "}");
        try {
            BuildContent(Options());
            ADD_FAILURE() << "built";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("leak.txt: a symlink that leads out of the "
                                                 "source tree"),
                      std::string::npos)
                << e.what();
        }
    }
    // alias.txt stays in place, so the build that follows still meets a symlink, now one whose
    // target is inside the tree.
    fs::remove(source() / "common/leak.txt");
    Put("build.json", R"({"version": "1", "files": ["common"]})");
    EXPECT_NO_THROW(BuildContent(Options())) << "a symlink inside the tree is fine";
}

// Runs the content tool to its end and returns what it printed, standard error included.
// `arguments` goes through the shell, which splits it at spaces. `status` receives the raw value
// of std::system: zero means success, but an exact exit code has to be taken out with WIFEXITED
// and WEXITSTATUS. The output is read before the temporary folder goes away at return.
std::string RunTool(const std::string& arguments, int& status) {
    const testing_support::TempDir folder;
    const std::string output = (folder / "tool.out").string();
    status = std::system(
        (std::string(BRIVOK_CONTENT_TOOL) + " " + arguments + " > " + output + " 2>&1").c_str());
    return engine::files::TryReadFile(output).value_or("");
}

TEST_F(ContentToolTest, TheProgramBuildsTheSampleContentForThePlayer) {
    Brivok::RegisterLaunchComponents();  // the sample loading screen is made of them
    const fs::path sample = fs::path(BRIVOK_SOURCE_DIR) / "content";
    int status = 0;
    const std::string built =
        RunTool("build --source " + sample.string() + " --output " + data().string() +
                    " --server " + (dir() / "server").string(),
                status);
    // Fatal, with the tool's output as the message, because everything after it reads the files
    // this run should have written.
    ASSERT_EQ(status, 0) << built;
    EXPECT_NE(built.find("built version"), std::string::npos) << built;

    const auto records = Brivok::Csv::Read(engine::files::ReadFile(data() / "versions.csv"));
    for (std::size_t i = 1; i < records.size(); ++i) {
        // These two are plain copied files. Loading the others here also makes them available to
        // the GetLoadedAssetBundle calls below.
        if (records[i][0] == "config.bytes" || records[i][0] == "session.json") continue;
        EXPECT_NE(AssetBundle::LoadFromFile(data() / records[i][0]), nullptr) << records[i][0];
    }
    auto* loading = AssetBundle::GetLoadedAssetBundle("uiinitloading");
    ASSERT_NE(loading, nullptr);
    auto* screen = loading->LoadAsset<engine::GameObject>("uiinitloading");
    ASSERT_NE(screen, nullptr);
    engine::GameObject* instance = engine::Instantiate(screen);
    EXPECT_NE(instance->transform()->Find("Slider/Fill Area/Fill"), nullptr);
    // Its texts in Indonesian, English and Portuguese, in that order.
    const auto* texts = instance->GetComponent<Brivok::StartLanguage>();
    ASSERT_NE(texts, nullptr);
    for (const char* key :
         {"common_btn_confirm", "common_net_error", "updateTips", "btn_confirm_update"}) {
        // The language index counts from 1: 3 is Portuguese, the last of the three, and 4 must
        // find nothing. This catches both a text that lacks a language and one that has too many.
        EXPECT_TRUE(texts->GetContent(key, 3)) << key;
        EXPECT_FALSE(texts->GetContent(key, 4)) << key;
    }
    EXPECT_EQ(texts->GetContent("common_btn_confirm", 3), "Confirmar");
    EXPECT_NE(loading->LoadAsset<engine::Sprite>("bar_fill"), nullptr);
    EXPECT_NE(AssetBundle::GetLoadedAssetBundle("logo_zorbit")
                  ->LoadAsset<engine::Texture2D>("logo_zorbit"),
              nullptr);
    auto* main = AssetBundle::GetLoadedAssetBundle("luabytes/start")
                     ->LoadAsset<engine::TextAsset>("assets/luabytes/Start/Lua/GameMain.lua.bytes");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->text().find("function GameMain.Start"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir() / "server" / "version" / "Android" / "version.txt"));

    // `inspect` prints an asset's kind and its full name with a tab between them.
    const std::string listing = RunTool("inspect " + (data() / "uiinitloading").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("sprite\tassets/ui/uiinitloading/bar_bg"), std::string::npos) << listing;
    const std::string failed = RunTool(
        "build --source " + (dir() / "none").string() + " --output " + data().string(), status);
    EXPECT_NE(status, 0);
    EXPECT_NE(failed.find("brivok-content: the content source"), std::string::npos) << failed;
}

TEST_F(ContentToolTest, ThePacedServerSendsWholeFilesAndNothingOutsideItsFolder) {
    // Byte i is i * 7919 % 251, so the content begins 0, 138, 25 and repeats after 251 bytes. That
    // period does not line up with power-of-two block sizes, so a block that is lost, doubled or
    // swapped changes the content.
    std::string body(300 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7919 % 251);
    engine::files::EnsureDirectory(dir() / "server" / "version");
    engine::files::WriteFileAtomic(dir() / "server" / "version" / "big.bin", body);
    engine::files::WriteFileAtomic(dir() / "secret.txt", "not served");

    int status = 0;
    // RunTool waits for the program to end, so this call returns because the bad rate is refused
    // before serving begins.
    EXPECT_NE(RunTool("serve --root " + (dir() / "server").string() + " --rate 12X", status)
                  .find("--rate: expected bytes a second"),
              std::string::npos);
    EXPECT_NE(status, 0);

    // The port is picked before the start, since both the tool's arguments and the test's URLs
    // need it.
    const int port = testing_support::UnusedLoopbackPort();
    const fs::path output = dir() / "serve.out";
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    // The child sends its standard output to a file, which stays in force across execl, and then
    // becomes the tool. If execl fails, _exit ends the child at once; otherwise a second copy of
    // the test program would carry on with the tests.
    if (server == 0) {
        const std::string root = (dir() / "server").string(), portText = std::to_string(port);
        std::freopen(output.c_str(), "w", stdout);
        ::execl(BRIVOK_CONTENT_TOOL, BRIVOK_CONTENT_TOOL, "serve", "--root", root.c_str(), "--port",
                portText.c_str(), "--rate", "1M", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits until the tool reports that it is serving; the file may not exist yet, hence
    // TryReadFile. The result is kept and asserted only after the child has been stopped, because
    // a fatal assertion here would leave the test and the server process running.
    const bool serving = testing_support::StepUntil(engine(), [&] {
        return engine::files::TryReadFile(output).value_or("").find("serving") != std::string::npos;
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // A request advances while the engine is stepped, so the helper steps it until the request is
    // done and then hands it back for its code and content.
    auto fetch = [&](const std::string& path) {
        auto request = engine::WebRequest::Get(base + path);
        request->SendWebRequest();
        testing_support::StepUntil(engine(), [&] { return request->isDone(); });
        return request;
    };
    if (serving) {
        const auto whole = fetch("/version/big.bin");
        EXPECT_EQ(whole->responseCode(), 200);
        // Compares inside EXPECT_TRUE, so a mismatch does not print two 300 KiB bodies.
        EXPECT_TRUE(whole->downloadHandler()->text() == body) << "the file comes whole";
        // From server/version the two steps up lead to the test's own directory, where secret.txt
        // really exists; 404 therefore means refused, not just absent.
        EXPECT_EQ(fetch("/version/../../secret.txt")->responseCode(), 404);
        EXPECT_EQ(fetch("/version")->responseCode(), 404) << "a folder is no file";
    }
    Restart();  // closes the kept-alive connection, which the server would wait for
    ::kill(server, SIGTERM);
    ::waitpid(server, &status, 0);
    ASSERT_TRUE(serving) << engine::files::TryReadFile(output).value_or("");
    // The tool must handle SIGTERM and exit with 0. If the signal itself ended the process,
    // WIFEXITED would be false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it stops cleanly";
    // One line a request: time, method, path, status.
    const std::string lines = engine::files::ReadFile(output);
    // Matches anywhere in the log, for instance "12:34:56.789 GET /version/big.bin 200".
    EXPECT_TRUE(testing::internal::RE::PartialMatch(
        lines, testing::internal::RE("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9] GET "
                                     "/version/big\\.bin 200")))
        << lines;
    EXPECT_NE(lines.find(" GET /version 404"), std::string::npos) << lines;
}

TEST_F(ContentToolTest, UsageErrorsEndWithTwoAndEveryProgramAnswersVersion) {
    int status = 0;
    const std::string unknown = RunTool("build --no-such-option", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << unknown;
    // rfind with position 0 can match at the very start only, so this checks that the message
    // begins with the program's name.
    EXPECT_EQ(unknown.rfind("brivok-content: ", 0), 0u) << unknown;
    // Running without a command is a usage error too; the call sets `status` anew for the check
    // that follows.
    EXPECT_NE(RunTool("", status).find("(see --help)"), std::string::npos);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    // Compares the whole output, so any additional line, on standard error as well, would fail the
    // test.
    EXPECT_EQ(RunTool("--version", status), std::string("brivok-content ") + BRIVOK_VERSION + "\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
