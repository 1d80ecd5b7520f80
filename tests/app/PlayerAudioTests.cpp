// The player heard through --audio FILE.wav: the sample loading screen's music is in the mix
// for the whole time the screen is up.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "MixedAudio.h"
#include "app/Player.h"
#include "content/ContentBuilder.h"
#include "engine/platform/FileSystem.h"

namespace {

namespace fs = std::filesystem;

TEST(PlayerAudio, TheSampleLoadingScreenPlaysItsMusicIntoTheWavFile) {
    const testing_support::TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // The sample content with an update server that refuses every connection: the loading
    // screen stays up, retrying.
    const fs::path source = dir / "content";
    fs::copy(fs::path(BRIVOK_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
    engine::files::WriteFileAtomic(
        source / "config.bytes",
        R"({"channel": 2019999, "version": "1.0.0", "gameParam": "all", "openLog": false,
            "updateUrls": [], "updateUrl": "http://127.0.0.1:1"})");
    brivok::content::BuildOptions build;
    build.source = source;
    build.output = dir / "data";
    build.version = "1.0.0";
    brivok::content::BuildContent(build);

    const std::string data = (dir / "data").string(), persistent = (dir / "p").string(),
                      prefs = (dir / "prefs.json").string(), mix = (dir / "mix.wav").string();
    const std::vector<const char*> argv = {
        "brivok",  "--data",      data.c_str(), "--persistent", persistent.c_str(),
        "--prefs", prefs.c_str(), "--seconds",  "3.0",          "--console",
        "plain",   "-q",          "--audio",    mix.c_str()};
    auto parsed = brivok::ParsePlayerOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(std::holds_alternative<brivok::PlayerOptions>(parsed));
    ASSERT_EQ(brivok::RunPlayer(std::get<brivok::PlayerOptions>(parsed)), 0);

    const testing_support::MixedAudio heard = testing_support::ReadMix(mix);
    // The mix runs at the real pace for the run's three seconds; on a loaded machine the
    // start (the first-start copy under the sanitizers) may take a good part of them.
    EXPECT_GT(heard.seconds(), 2.0);
    EXPECT_GT(testing_support::SoundingSeconds(heard, 0.01f), 1.0)
        << "the music sounds once the loading screen is up";
}

}  // namespace
