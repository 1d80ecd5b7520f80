// A font packed by the content tool, named by a label in another bundle's template, draws
// that label.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "EngineFixture.h"
#include "content/ContentBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

namespace fs = std::filesystem;

// Sources are written below src in the test's directory and built into data beside it, so each
// test states its content in full.
class FontBundleTest : public testing_support::EngineTest {
protected:
    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path path = dir() / "src" / relative;
        engine::files::EnsureDirectory(path.parent_path());
        engine::files::WriteFileAtomic(path, bytes);
    }
};

TEST_F(FontBundleTest, APackedFontDrawsTheLabelsThatNameIt) {
    // The bold face lies beside the engine's default font. It has to differ from the default, or
    // the two pictures below would be equal even if the bundle's font were ignored.
    const fs::path bold = fs::path(engine::kDefaultFontFile).parent_path() / "DejaVuSans-Bold.ttf";
    Put("fonts/Title.ttf", engine::files::ReadFile(bold));
    // The label names its font by bundle and asset; the asset name is the file name without its
    // extension.
    Put("ui/label.prefab", R"({"rectTransform": {"sizeDelta": [200, 60]}, "components": [
        {"type": "Text", "fields": {"text": "Brivok", "fontSize": 40, "alignment": 4,
                                   "font": {"bundle": "fonts", "asset": "Title"}}}]})");
    // Font and label go into separate bundles, so the reference has to cross from one to the
    // other.
    Put("build.json", R"({"version": "1.0.0", "platform": "Android", "channels": [1],
        "bundles": [{"name": "fonts", "files": ["fonts"]},
                    {"name": "label", "files": ["ui/label.prefab"]}]})");
    brivok::content::BuildOptions options;
    options.source = dir() / "src";
    options.output = dir() / "data";
    brivok::content::BuildContent(options);

    // The font's bundle is loaded before the label is created, so that the label can find its
    // font.
    ASSERT_NE(engine::AssetBundle::LoadFromFile(dir() / "data" / "fonts"), nullptr);
    engine::AssetBundle* labels = engine::AssetBundle::LoadFromFile(dir() / "data" / "label");
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->dependencies(), std::vector<std::string>{"fonts"});
    // The screen has the label's own size, 200 by 60, which leaves little in the picture besides
    // the text.
    engine::Screen::SetResolution(200, 60);
    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* label = engine::Instantiate(labels->LoadAsset<engine::GameObject>("label"));
    label->transform()->SetParent(canvas->transform(), false);
    auto* text = label->GetComponent<engine::Text>();
    ASSERT_NE(text->font.get(), nullptr);
    EXPECT_EQ(text->font->name(), "Title");

    engine::Renderer renderer;
    renderer.Render();
    // The pixels are copied because the same renderer draws again for the comparison.
    const std::vector<std::uint8_t> inBold(renderer.pixels().begin(), renderer.pixels().end());
    // Without a font of its own the text falls back to the default one.
    text->font = nullptr;
    renderer.Render();
    const std::vector<std::uint8_t> inDefault(renderer.pixels().begin(), renderer.pixels().end());
    EXPECT_NE(inBold, inDefault) << "the bundle's bold face, not the default font";
    // Pixels are four bytes each; one counts as ink when its first byte is above 128, so faint
    // edge pixels are left out.
    const auto ink = [](const std::vector<std::uint8_t>& pixels) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] > 128 ? 1 : 0;
        return count;
    };
    EXPECT_GT(ink(inBold), ink(inDefault)) << "bold strokes are wider";
}

}  // namespace
