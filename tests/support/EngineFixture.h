#pragma once

// What most tests start from: a fresh engine on the manual clock, its folders in a temporary
// directory of the test's own, and every log line captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace testing_support {

// A new, empty directory, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// Settings whose folders lie under `root` (data, persistent, prefs file).
engine::EngineSettings SettingsUnder(const std::filesystem::path& root);

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    // Shuts the engine down before the test's own members go, since components may still
    // point at them in their last callbacks.
    void TearDown() override { engine_.reset(); }

    // Runs `frames` frames of `seconds` each (one 60 Hz frame by default).
    void Step(int frames = 1, double seconds = 1.0 / 60.0) { engine_->Step(seconds, frames); }
    engine::Engine& engine() { return *engine_; }
    engine::CaptureSink& log() { return *log_; }
    const TempDir& dir() const { return dir_; }
    // Destroys the engine and makes a new one on the same folders: a restart of the app.
    void Restart();

    TempDir dir_;
    engine::ScopedLogCapture log_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
