/*
 * Gives a test its own directory tree and an engine that works inside it; SettingsUnder turns the
 * directory into engine settings, which both the fixture's constructor and Restart use, so a
 * restarted engine finds the files the first one left.
 */
#include "EngineFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/platform/FileSystem.h"

namespace testing_support {

namespace {
// A test program run by hand never reaches the sound card either (ctest sets the same).
const bool kNoSoundCard = ::setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;
}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device random;
    const auto name = "brivok-test-" + std::to_string(::getpid()) + "-" +
                      std::to_string(counter++) + "-" + std::to_string(random());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

engine::EngineSettings SettingsUnder(const std::filesystem::path& root) {
    engine::EngineSettings settings;
    settings.application.streamingAssetsPath = root / "data";
    settings.application.persistentDataPath = root / "persistent";
    settings.application.dataPath = root / "app";
    settings.prefsFile = root / "prefs" / "prefs.json";
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "persistent");
    return settings;
}

EngineTest::EngineTest() : engine_(std::make_unique<engine::Engine>(SettingsUnder(dir_.path()))) {}

void EngineTest::Restart() {
    // The old engine goes first: make_unique alone would build the second while the first was
    // still alive.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(SettingsUnder(dir_.path()));
}

}  // namespace testing_support
