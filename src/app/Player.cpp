#include "app/Player.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "app/ComponentCatalogue.h"
#include "app/ConsoleView.h"
#include "app/PlayerScreen.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "launch/GameLaunch.h"
#include "lua/LuaRegistry.h"
#include "net/WebGLManager.h"
#include "scripting/ScriptWatcher.h"
#include "scripting/XLuaManager.h"
#include "services/DeviceServices.h"
#include "update/UpdateManager.h"

namespace brivok {

namespace {

namespace fs = std::filesystem;

// Set by SIGINT and SIGTERM.
std::atomic<bool> stopRequested{false};
// Read by the frame loop between frames: set by a stop signal or a failure that ends the run.
std::atomic<bool> endRun{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch a lock-free atomic");

void RequestStop(int) {
    stopRequested.store(true);
    endRun.store(true);
    KeyReader::RestoreTerminalFromSignal();
}

// The stop handlers for the length of a run; the previous handlers come back afterwards.
class StopSignals {
public:
    StopSignals() {
        stopRequested.store(false);
        endRun.store(false);
        struct sigaction action {};
        action.sa_handler = &RequestStop;
        sigemptyset(&action.sa_mask);
        // The first signal asks for a clean stop; a second one takes the default action, so
        // a shutdown that hangs can still be interrupted from the keyboard.
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// A log sink installed for the length of a scope; a null sink installs nothing.
class InstalledSink {
public:
    explicit InstalledSink(std::shared_ptr<engine::LogSink> sink) : sink_(std::move(sink)) {
        if (sink_) engine::Debug::AddSink(sink_);
    }
    ~InstalledSink() {
        if (sink_) engine::Debug::RemoveSink(sink_);
    }
    InstalledSink(const InstalledSink&) = delete;
    InstalledSink& operator=(const InstalledSink&) = delete;

private:
    std::shared_ptr<engine::LogSink> sink_;
};

// An error line was logged under --strict (from any thread).
std::atomic<bool> strictErrorSeen{false};

// With --strict, the first error-level line ends the run.
class StrictSink final : public engine::LogSink {
public:
    StrictSink() : engine::LogSink(engine::LogLevel::Error) {}
    void Write(engine::LogLevel, std::string_view) override {
        strictErrorSeen.store(true);
        endRun.store(true);
    }
};

// Watches the launcher: once the launch has stopped for good, a plain run ends at once; a live
// console shows the reason until the user quits.
class LaunchWatch final : public engine::Component {
public:
    bool endAtOnce = true;
    // Outlives the component (the engine's shutdown destroys it).
    bool* launchStopped = nullptr;

    void Update() override {
        if (*launchStopped) return;
        if (!launch_) launch_ = engine::GameObject::FindObjectOfType<Brivok::GameLaunch>();
        if (!launch_ || launch_->stopReason().empty()) return;
        *launchStopped = true;
        if (endAtOnce) endRun.store(true);
    }

private:
    engine::Ref<Brivok::GameLaunch> launch_;
};

// A reason the player cannot start; the text follows "brivok: ".
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Quoted(const fs::path& path) {
    return "'" + path.generic_string() + "'";
}

fs::path Absolute(const fs::path& path) {
    // Content sees these paths; they must not change meaning when something changes the
    // working directory.
    return fs::absolute(path).lexically_normal();
}

void CreateFolder(const fs::path& folder, const std::string& what) {
    try {
        engine::files::EnsureDirectory(folder);
    } catch (const engine::IOException& e) {
        throw FatalError(what + ": " + e.what());
    }
}

// Creating and removing a file is the only sure test: permission bits say nothing about a
// read-only mount, and root passes every permission check.
void CheckWritable(const fs::path& folder, const std::string& what) {
    std::string probe = (folder / ".brivok-write-check-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw FatalError(what + " " + Quoted(folder) +
                         " cannot be written: " + std::generic_category().message(error));
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

void CheckReadableFolder(const fs::path& folder, const std::string& what) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw FatalError(what + " " + Quoted(folder) + " does not exist or is not a folder");
    }
    // Listing it needs read access, and opening the files in it needs search access.
    fs::directory_iterator listing(folder, error);
    if (!error && ::access(folder.c_str(), R_OK | X_OK) != 0) {
        error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        throw FatalError(what + " " + Quoted(folder) + " cannot be read: " + error.message());
    }
}

struct Folders {
    fs::path data;
    fs::path persistent;
    fs::path prefsFile;
};

Folders PrepareFolders(const PlayerOptions& options) {
    Folders folders{Absolute(options.dataFolder), Absolute(options.persistentFolder),
                    Absolute(options.prefsFile)};
    // A data folder named on the command line that is not there is a typing error; the
    // default one is simply the first run.
    if (!options.dataFolderGiven) CreateFolder(folders.data, "data folder");
    CheckReadableFolder(folders.data, "data folder");

    CreateFolder(folders.persistent, "persistent folder");
    CheckWritable(folders.persistent, "persistent folder");

    // Found out now rather than at the end of the run, when the preferences would be lost.
    const fs::path prefsFolder = folders.prefsFile.parent_path();
    CreateFolder(prefsFolder, "preference folder");
    CheckWritable(prefsFolder, "preference folder");
    std::error_code error;
    const auto type = fs::status(folders.prefsFile, error).type();
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        throw FatalError("preference file " + Quoted(folders.prefsFile) + " is not a file");
    }
    // What writes cut short by a crash left behind; a write in progress elsewhere is kept.
    engine::files::RemoveStaleTemporaries(folders.persistent, true);
    engine::files::RemoveStaleTemporaries(prefsFolder, false,
                                          folders.prefsFile.filename().string());
    return folders;
}

engine::EngineSettings MakeSettings(const PlayerOptions& options, const Folders& folders) {
    engine::EngineSettings settings;
    settings.application.streamingAssetsPath = folders.data;
    // The player has no separate install folder: the content's own files are the data folder.
    settings.application.dataPath = folders.data;
    settings.application.persistentDataPath = folders.persistent;
    settings.application.platform = options.platform;
    settings.application.targetFrameRate = options.targetFrameRate;
    if (options.targetFrameRateGiven) settings.frameRateOverride = options.targetFrameRate;
    settings.screen.width = options.screenWidth;
    settings.screen.height = options.screenHeight;
    settings.screen.safeArea = options.safeArea;
    settings.prefsFile = folders.prefsFile;
    settings.firstSceneName = "Launch";
    return settings;
}

std::string StartLine(const PlayerOptions& options, const Folders& folders) {
    std::ostringstream line;
    line << "Player starting: data folder " << Quoted(folders.data) << ", persistent folder "
         << Quoted(folders.persistent) << ", platform " << engine::PlatformName(options.platform)
         << ", screen " << options.screenWidth << "x" << options.screenHeight;
    if (options.safeArea) {
        const engine::Rect& area = *options.safeArea;
        line << " (safe area " << area.x << "," << area.y << "," << area.width << "," << area.height
             << ")";
    }
    line << ", fps " << options.targetFrameRate;
    if (options.targetFrameRate == 0) line << " (frames back to back)";
    return line.str();
}

int Fatal(const std::string& reason, engine::LogSink* fileSink) {
    std::fprintf(stderr, "brivok: %s\n", reason.c_str());
    std::fflush(stderr);
    // The console has the line already; the log file should say why the run ended too.
    if (fileSink != nullptr) fileSink->Write(engine::LogLevel::Error, "brivok: " + reason);
    return 1;
}

int WriteLuaApi(const std::filesystem::path& folder) {
    try {
        auto registry = std::make_shared<lua::Registry>();
        registry->AddRegistered();
        // One line per class and member, from the comments of the headers it was built from.
        registry->ReadDescriptions(std::filesystem::path(BRIVOK_SOURCE_DIR) / "src",
                                   {"MonoSingleton", "Singleton"});
        std::ostringstream reference, annotations;
        registry->WriteReference(reference);
        registry->WriteAnnotations(annotations);
        engine::files::EnsureDirectory(folder);
        engine::files::WriteFileAtomic(folder / "lua-api.md", reference.str());
        engine::files::WriteFileAtomic(folder / "lua-api.lua", annotations.str());
        std::ostringstream catalogue;
        {
            engine::Engine engine{engine::EngineSettings{}};
            RegisterTemplateComponents();
            WriteComponentCatalogue(catalogue);
        }
        engine::files::WriteFileAtomic(folder / "components.md", catalogue.str());
        std::printf("brivok: wrote %s, %s and %s\n", (folder / "lua-api.md").string().c_str(),
                    (folder / "lua-api.lua").string().c_str(),
                    (folder / "components.md").string().c_str());
    } catch (const std::exception& e) {
        return Fatal(e.what(), nullptr);
    }
    return 0;
}

// The renderer and the window, for a run that draws the screen; null for one that does not.
struct PlayerOutput {
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::Window> window;
};

std::unique_ptr<PlayerOutput> OpenOutput(const PlayerOptions& options) {
    if (options.screenshots.empty() && !options.window) return nullptr;
    auto output = std::make_unique<PlayerOutput>();
    engine::RenderSettings settings;
    if (!options.fontFile.empty()) settings.defaultFont = options.fontFile;
    try {
        output->renderer = std::make_unique<engine::Renderer>(settings);
        if (options.window) {
            output->window = std::make_unique<engine::Window>(options.screenWidth,
                                                              options.screenHeight, "Brivok");
        }
    } catch (const engine::Exception& e) {
        throw FatalError(e.what());
    }
    return output;
}

}  // namespace

int RunPlayer(const PlayerOptions& options) {
    if (!options.luaApiFolder.empty()) return WriteLuaApi(options.luaApiFolder);
    const bool live =
        !options.quiet &&
        (options.console == PlayerOptions::Console::Live ||
         (options.console == PlayerOptions::Console::Auto && ::isatty(STDOUT_FILENO) != 0));
    std::shared_ptr<LiveConsole> liveConsole;
    std::unique_ptr<KeyReader> keys;
    if (live) {
        liveConsole = std::make_shared<LiveConsole>(STDOUT_FILENO, options.consoleLogLevel);
        keys = std::make_unique<KeyReader>(STDIN_FILENO);
    }
    const InstalledSink console(
        live ? std::shared_ptr<engine::LogSink>(liveConsole)
             : std::make_shared<engine::ConsoleSink>(options.consoleLogLevel));
    std::shared_ptr<engine::FileSink> fileSink;
    if (!options.logFile.empty()) {
        try {
            fileSink = std::make_shared<engine::FileSink>(options.logFile);
        } catch (const std::exception& e) {
            return Fatal(e.what(), nullptr);
        }
    }
    const InstalledSink file(fileSink);
    strictErrorSeen.store(false);
    const InstalledSink strict(options.strict ? std::make_shared<StrictSink>() : nullptr);

    bool failed = false;
    try {
        const Folders folders = PrepareFolders(options);
        const StopSignals signals;
        // Opened first, so that a missing display ends the run before it starts; outlives the
        // engine, since the last screenshots are taken while it shuts down.
        const std::unique_ptr<PlayerOutput> output = OpenOutput(options);
        // Opened before the engine and closed after it, when no source is left to play.
        const engine::ScopedAudioOutput audio(options.audio);
        engine::Engine engine(MakeSettings(options, folders));
        engine::Debug::Log(StartLine(options, folders));
        BuildFirstScene(*engine.activeScene(), options);
        if (!options.startUrl.empty()) {
            engine::GameObject* host = engine::GameObject::Create("WebGLManager");
            auto* receiver = host->AddComponent<Brivok::WebGLReceiver>();
            host->AddComponent<Brivok::WebGLManager>();
            receiver->OnUrlCallback(options.startUrl);
        }
        if (!options.watchFolder.empty()) {
            const fs::path watched = Absolute(options.watchFolder);
            CheckReadableFolder(watched, "watched folder");
            Brivok::XLuaManager::sourceFolder = watched;
            auto* watcher =
                engine::GameObject::Create("ScriptWatcher")->AddComponent<Brivok::ScriptWatcher>();
            watcher->folder = watched;
            engine::GameObject::DontDestroyOnLoad(watcher->gameObject());
        }
        Brivok::UpdateManager::deviceNotificationsEnabled = options.notifications;
        Brivok::PushServiceStandIn::token = options.pushToken;
        if (!options.pushToken.empty()) Brivok::FireBaseMgr::Instance().Startup();
        if (!options.pushMessage.empty()) {
            engine::GameObject::Create("PushMessage")
                ->AddComponent<Brivok::PushMessageStandIn>()
                ->message = options.pushMessage;
        }
        if (output) {
            auto* screen = engine::GameObject::Create("PlayerScreen")->AddComponent<PlayerScreen>();
            screen->renderer = output->renderer.get();
            screen->window = output->window.get();
            screen->stop = &stopRequested;
            screen->screenshots = options.screenshots;
        }
        if (liveConsole) {
            auto* view = engine::GameObject::Create("PlayerConsole")->AddComponent<PlayerConsole>();
            view->console = liveConsole.get();
            view->keys = keys.get();
        }

        auto* watch = engine::GameObject::Create("PlayerLaunchWatch")->AddComponent<LaunchWatch>();
        engine::GameObject::DontDestroyOnLoad(watch->gameObject());
        watch->endAtOnce = !liveConsole;
        bool launchStopped = false;
        watch->launchStopped = &launchStopped;

        engine::Engine::RunLimits limits;
        limits.frames = options.frames;
        limits.seconds = options.seconds;
        limits.stop = &endRun;
        engine.Run(limits);

        std::string end = "Player stopped after " + std::to_string(engine.time().frameCount) +
                          (engine.time().frameCount == 1 ? " frame" : " frames");
        if (stopRequested.load()) {
            end += launchStopped ? " (stop signal, after the launch stopped)" : " (stop signal)";
        } else if (strictErrorSeen.load()) {
            end += " (an error line, with --strict)";
        } else if (launchStopped) {
            end += " (the launch stopped)";
        }
        engine::Debug::Log(end);
        failed = launchStopped || strictErrorSeen.load();
    } catch (const std::exception& e) {
        return Fatal(e.what(), fileSink.get());
    }
    return failed ? 1 : 0;
}

int PlayerMain(int argc, const char* const* argv) {
    ParsedPlayerOptions parsed = ParsePlayerOptions(argc, argv);
    if (const auto* exit = std::get_if<PlayerExit>(&parsed)) {
        std::FILE* out = exit->code == 0 ? stdout : stderr;
        std::fputs(exit->text.c_str(), out);
        if (!exit->text.empty() && exit->text.back() != '\n') std::fputc('\n', out);
        std::fflush(out);
        return exit->code;
    }
    return RunPlayer(std::get<PlayerOptions>(parsed));
}

}  // namespace brivok
