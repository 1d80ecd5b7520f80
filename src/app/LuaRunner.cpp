/*
 * Runs each Lua file in an engine and script runtime of its own and turns what went wrong into a
 * list of messages, where an empty list means the file passed. The command line is parsed into
 * options, then the files run one after another. Each chunk runs first, and frames follow only if
 * it raised nothing. Two sources feed the list: exceptions from the run, and error lines that a
 * log sink gathers until the engine has shut down.
 */
#include "app/LuaRunner.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRuntime.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/LuaTimer.h"
#include "scripting/XLuaManager.h"

namespace brivok {

namespace {

namespace fs = std::filesystem;

// Collects the errors logged while a file runs.
class ErrorSink final : public engine::LogSink {
public:
    ErrorSink() : LogSink(engine::LogLevel::Error) {}
    void Write(engine::LogLevel, std::string_view message) override {
        // The lock lets lines be logged from one thread while another takes the list.
        const std::lock_guard lock(mutex_);
        errors_.emplace_back(message);
    }
    std::vector<std::string> Take() {
        const std::lock_guard lock(mutex_);
        // Hands the messages over and leaves the list empty, so a second call returns only what
        // was logged since.
        return std::exchange(errors_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
};

// Ends the run once nothing of the file's is left to wait for.
class IdleWatch : public engine::Component {
public:
    // Points at a flag local to RunFile, and must be set before the first Update, which writes
    // through it unchecked.
    std::atomic<bool>* idle = nullptr;
    void Update() override {
        // Both timer wheels must be empty: a file with one scaled timer left keeps running even
        // when the plain wheel is at zero. A file that starts no timers is done at its first
        // Update.
        if (Brivok::LuaTimer::wheel().liveCount() == 0 &&
            Brivok::LuaTimerAndScale::wheel().liveCount() == 0)
            idle->store(true);
    }
};

// require("a.b") from the file's folder: a/b.lua, then a/b/init.lua.
lua::ModuleLoader BesideLoader(fs::path folder) {
    // The name is both input and output: on success it becomes the path of the file found, on
    // failure it stays as it was.
    return [folder = std::move(folder)](std::string& name) -> std::optional<std::string> {
        std::string path = name;
        std::replace(path.begin(), path.end(), '.', '/');
        for (const std::string& candidate : {path + ".lua", path + "/init.lua"}) {
            // A candidate that does not resolve inside the folder is passed over, and the next one
            // is tried.
            const auto file = engine::files::ResolveInside(folder, candidate);
            if (!file) continue;
            if (auto text = engine::files::ReadFileIfExists(*file)) {
                name = file->string();
                return text;
            }
        }
        return std::nullopt;
    };
}

engine::EngineSettings Settings(const fs::path& folder, const LuaRunOptions& options) {
    engine::EngineSettings settings;
    settings.application.streamingAssetsPath = folder;
    settings.application.dataPath = folder;
    settings.application.persistentDataPath = folder;
    settings.application.targetFrameRate = options.fps;
    settings.frameRateOverride = options.fps;
    settings.firstSceneName = "LuaTest";
    return settings;  // preferences in memory only
}

// Runs one file; the messages of what went wrong (none: it passed).
std::vector<std::string> RunFile(const fs::path& file, const LuaRunOptions& options) {
    std::vector<std::string> failures;
    const std::optional<std::string> text = engine::files::TryReadFile(file);
    // Returns before the sink and the engine exist, so there is nothing to undo.
    if (!text) return {"cannot read the file"};
    // Made absolute first because a bare "test.lua" has an empty parent path; this way its folder
    // is the working directory.
    const fs::path folder = fs::absolute(file).parent_path();
    auto sink = std::make_shared<ErrorSink>();
    // Installed before the engine starts and removed after it shuts down, so errors logged at
    // either end count against the file too.
    engine::Debug::AddSink(sink);
    {
        engine::Engine engine(Settings(folder, options));
        // Modules come from files here, not from bundles.
        const bool simulating = Brivok::AssetBundleMgr::SimulateAssetBundleInEditor;
        // The flag is static and outlives this engine, so its old value is kept and put back after
        // shutdown.
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;
        // A script may destroy the manager's object; the handle then reads null.
        const engine::Ref<Brivok::XLuaManager> manager(&Brivok::XLuaManager::Instance());
        manager->InitLuaEnv();
        // No entry module here: focus and quit calls are not for these scripts.
        manager->reset = true;
        lua::Runtime& runtime = *manager->luaEnv;
        runtime.AddLoader(BesideLoader(folder));
        std::atomic<bool> idle{false};
        engine::GameObject::Create("LuaTestIdle")->AddComponent<IdleWatch>()->idle = &idle;
        try {
            // The leading "@" tells Lua that the chunk name is a file name, so messages and
            // tracebacks show the path.
            runtime.DoString(*text, "@" + file.string());
        } catch (const lua::LuaException& e) {
            failures.push_back(e.message() + "\n" + e.traceback());
        } catch (const std::exception& e) {
            failures.push_back(engine::DescribeException(e));
        }
        // Only a raised error skips the frames. Errors that were merely logged are still in the
        // sink here, so the file goes on running.
        if (failures.empty()) {
            engine::Engine::RunLimits limits;
            limits.frames = options.frames;
            if (options.step) {
                std::int64_t frames = 0;
                double clock = 0;
                // The limits are tested before each frame: with a step of 0.5 and 10 seconds,
                // frames start at clock 0 to 9.5, 20 in all. A limit of 0 seconds runs none.
                while (!idle.load() && !engine.application().quitRequested &&
                       clock < options.seconds && (!options.frames || frames < *options.frames)) {
                    engine.Step(*options.step);
                    clock += *options.step;
                    ++frames;
                }
            } else {
                limits.seconds = options.seconds;
                limits.stop = &idle;
                engine.Run(limits);
            }
        }
        engine.Shutdown();  // closes the runtime with the manager
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = simulating;
    }
    engine::Debug::RemoveSink(sink);
    // Logged errors come after the raised one, in the order they were logged.
    for (std::string& error : sink->Take())
        failures.push_back(std::move(error));
    return failures;
}

}  // namespace

int RunLuaFiles(const LuaRunOptions& options, std::FILE* report) {
    int failed = 0;
    for (const fs::path& file : options.files) {
        const std::vector<std::string> failures = RunFile(file, options);
        if (failures.empty()) {
            std::fprintf(report, "ok %s\n", file.string().c_str());
            continue;
        }
        // Counts files, not messages: a file with three errors adds one.
        ++failed;
        std::fprintf(report, "FAILED %s\n", file.string().c_str());
        for (const std::string& failure : failures)
            std::fprintf(report, "  %s\n", failure.c_str());
    }
    std::fprintf(report, "%zu file%s, %d failed\n", options.files.size(),
                 options.files.size() == 1 ? "" : "s", failed);
    std::fflush(report);
    return failed;
}

int LuaRunnerMain(int argc, const char* const* argv) {
    LuaRunOptions options;
    std::vector<std::string> files;
    int fps = 0;
    double step = 0;
    std::int64_t frames = 0;
    CLI::App app(
        "Runs Lua files in the shell's script runtime, for content tests; the exit "
        "status is the number of files that failed.",
        "brivok lua");
    app.add_option("files", files, "Lua files to run, each in a fresh runtime")
        ->required()
        ->type_name("FILE...");
    app.add_option("--fps", fps, "Frames per second on the real clock; 0 runs them back to back")
        ->check(CLI::NonNegativeNumber)
        ->type_name("N");
    app.add_option("--step", step, "A manual clock instead: every frame lasts SECONDS")
        ->check(CLI::PositiveNumber)
        ->type_name("SECONDS");
    app.add_option("--seconds", options.seconds,
                   "Stop a file's frames after this much clock time (default 10)")
        ->check(CLI::NonNegativeNumber)
        ->type_name("S");
    app.add_option("--frames", frames, "Stop a file's frames after N frames")
        ->check(CLI::NonNegativeNumber)
        ->type_name("N");
    try {
        // The help case is caught first because CLI11 derives it from ParseError; the other way
        // round, --help would end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "brivok lua: %s (see --help)\n", e.what());
        return 2;
    }
    for (const std::string& file : files)
        options.files.emplace_back(file);
    options.fps = fps;
    // Whether the option was given decides, not its value: "--frames 0" sets a limit of no frames,
    // while leaving it out sets no limit.
    if (app.count("--step") > 0) options.step = step;
    if (app.count("--frames") > 0) options.frames = frames;
    auto console = std::make_shared<engine::ConsoleSink>(engine::LogLevel::Info);
    engine::Debug::AddSink(console);
    const int failed = RunLuaFiles(options, stdout);
    engine::Debug::RemoveSink(console);
    // An exit status keeps only its low eight bits on POSIX systems, so 256 failed files would
    // read as success without the cap.
    return std::min(failed, 100);
}

}  // namespace brivok
