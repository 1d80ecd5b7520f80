#pragma once

// The resources tests' starting point: a small content tree built into real bundles by the
// content tool, the bundle manager initialised over them, and a driver component that runs the
// manager's per-frame step the way the launcher does.
//
// Bundles (dependencies come from the materials' texture references):
//   base      floor.png, readme.txt
//   common    atlas.png (+ sprites star, moon), click.wav, hello.txt, icon.png, panel.prefab,
//             skin.mat → base
//   ui/panel  frame.mat → common, title.txt
//   scenes    hall.scene, lobby.scene
//   extra     a.txt;  solo  b.txt

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "resources/AssetBundleMgr.h"
#include "resources/ResourcesManager.h"

namespace resources_test {

using asset_files::Png;

namespace fs = std::filesystem;
using Brivok::AssetBundleMgr;

// Runs the bundle manager's per-frame step in its Update, as the launcher does.
class BundleManagerDriver : public engine::Component {
public:
    void Update() override { AssetBundleMgr::Update(); }
};

// 16-bit mono PCM at 8 kHz.
inline std::string Wav(int samples) {
    return asset_files::Wav(1, 8000, 16, samples);
}

class ResourcesTest : public testing_support::EngineTest {
protected:
    ResourcesTest() {
        AssetBundleMgr::Shutdown();
        BuildBundles();
        AssetBundleMgr::LoadABPath = bundles().string();
        AssetBundleMgr::Initialize();
        engine::GameObject* object = engine::GameObject::Create("BundleManagerDriver");
        engine::GameObject::DontDestroyOnLoad(object);
        driver = object->AddComponent<BundleManagerDriver>();
    }

    void TearDown() override {
        EngineTest::TearDown();
        AssetBundleMgr::Shutdown();
        Brivok::ResourcesManager::loadLuaAssetBundle = nullptr;
        Brivok::ResourcesManager::unLoadLuaAssetBundle = nullptr;
    }

    fs::path bundles() const { return dir() / "bundles"; }

    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path path = dir() / "src" / relative;
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    }

    void BuildBundles() {
        Put("build.json", R"({"version": "1.0.0", "bundles": [
            {"name": "base", "files": ["base"]},
            {"name": "common", "files": ["common"]},
            {"name": "ui/panel", "files": ["ui/panel"]},
            {"name": "scenes", "files": ["scenes"]},
            {"name": "extra", "files": ["extra"]},
            {"name": "solo", "files": ["solo"]}]})");
        Put("base/floor.png", Png(8, 8));
        Put("base/readme.txt", "base readme");
        Put("common/atlas.png", Png(32, 16));
        Put("common/atlas.atlas", R"({"texture": "atlas.png", "sprites": [
            {"name": "star", "rect": [0, 0, 16, 16]}, {"name": "moon", "rect": [16, 0, 16, 16]}]})");
        Put("common/click.wav", Wav(800));
        Put("common/hello.txt", "hello");
        Put("common/icon.png", Png(4, 4));
        Put("common/panel.prefab", R"({"name": "Panel", "children": [{"name": "Title"}]})");
        Put("common/skin.mat",
            R"({"textures": {"_MainTex": {"bundle": "base", "asset": "floor"}}})");
        Put("ui/panel/frame.mat",
            R"({"textures": {"_MainTex": {"bundle": "common", "asset": "icon"}}})");
        Put("ui/panel/title.txt", "title");
        Put("scenes/lobby.scene", R"({"name": "Lobby", "roots": [{"name": "LobbyRoot"}]})");
        Put("scenes/hall.scene", R"({"name": "Hall", "roots": [{"name": "HallRoot"}]})");
        Put("extra/a.txt", "extra a");
        Put("solo/b.txt", "solo b");
        brivok::content::BuildOptions options;
        options.source = dir() / "src";
        options.output = bundles();
        brivok::content::BuildContent(options);
    }

    // The requesters of a bundle in the manager's map; {"<not loaded>"} when it is not there.
    static std::vector<std::string> Holders(std::string_view bundle) {
        const Brivok::LoadedAssetBundle* loaded = AssetBundleMgr::GetLoadedAssetBundle(bundle);
        if (!loaded) return {"<not loaded>"};
        return loaded->GetRequestersName();
    }
    // The bundle names of the manager's map, in map order.
    static std::vector<std::string> MapOrder() {
        std::vector<std::string> names;
        for (const auto& entry : AssetBundleMgr::LoadedAssetBundles())
            names.push_back(entry->AbName());
        return names;
    }
    // How many bundles of that name the engine holds open.
    static int OpenCount(std::string_view bundle) {
        int count = 0;
        for (engine::AssetBundle* open : engine::AssetBundle::GetAllLoadedAssetBundles())
            count += open->name() == bundle;
        return count;
    }
    bool StepUntil(const std::function<bool()>& done) {
        return testing_support::StepUntil(engine(), done);
    }
    // Every error line logged so far.
    std::vector<std::string> Errors() const { return log_->Messages(engine::LogLevel::Error); }

    BundleManagerDriver* driver = nullptr;
};

}  // namespace resources_test
