#pragma once

// The player's command line. Parsing only reads the arguments and the environment (for the
// user's data folder); it touches no file, so the player decides what to create or refuse.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Debug.h"
#include "engine/core/Math.h"
#include "engine/platform/Application.h"

namespace brivok {

struct PlayerOptions {
    // The read-only data folder (the engine's streamingAssetsPath).
    std::filesystem::path dataFolder;
    std::filesystem::path persistentFolder;
    std::filesystem::path prefsFile;
    // Whether the folder was named on the command line. A named data folder must exist; the
    // default one is created on the first run.
    bool dataFolderGiven = false;

    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::optional<engine::Rect> safeArea;  // the whole screen when unset
    // Frames per second; 0 runs frames back to back.
    int targetFrameRate = 60;
    // Given on the command line: it then holds whatever the content sets.
    bool targetFrameRateGiven = false;

    // Quit after this many frames or seconds, whichever comes first; neither: run until the
    // content quits or the process is told to stop.
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;

    // The console shows lines from this level up; the log file gets every line.
    engine::LogLevel consoleLogLevel = engine::LogLevel::Info;
    // How the console shows the run: Auto is Live when standard output is a terminal and
    // Plain otherwise. Live draws the loading screen as a status block under the log lines
    // and answers its dialog from the keyboard; Plain writes log lines only.
    enum class Console { Auto, Live, Plain };
    Console console = Console::Auto;
    // Only errors on the console, and no status block.
    bool quiet = false;
    // Any error-level line ends the run with status 1 (for checking content).
    bool strict = false;
    std::filesystem::path logFile;  // empty: no log file

    // Sound output (--audio): the machine's sound device, none (mixed at the real pace into
    // nothing) or a WAV file of the mix.
    engine::AudioDeviceSettings audio = [] {
        engine::AudioDeviceSettings device;
        device.kind = engine::AudioDeviceKind::Real;
        return device;
    }();
    // Pictures of the screen: each is written as a PNG file after its frame (1 is the first;
    // none: the last frame, when the player stops).
    struct Screenshot {
        std::optional<std::int64_t> frame;
        std::filesystem::path file;
    };
    std::vector<Screenshot> screenshots;
    // Show the screen in a window and take its mouse and keys as input.
    bool window = false;
    // The font of labels that name none; empty: the renderer's default (DejaVu Sans).
    std::filesystem::path fontFile;

    // When set: write the scripts' API reference (lua-api.md, the Markdown reference, and
    // lua-api.lua, annotations for the Lua language server) and the catalogue of the
    // components templates can name (components.md) into this folder and quit, without
    // running the content.
    std::filesystem::path luaApiFolder;

    // A start URL for the content: its query parameters go to the URL start parameters
    // (WebGLReceiver.OnUrlCallback) before the first frame. Empty: none.
    std::string startUrl;
    // When set: script modules come from this folder first, and a change in it starts the
    // entry module again on a fresh runtime (content development).
    std::filesystem::path watchFolder;

    // Device stand-ins: the push token the push service reports (on a worker thread) after
    // start, a push message handed to the scripts once they run, and whether the device allows
    // notifications. Empty / unset: none / allowed.
    std::string pushToken;
    std::string pushMessage;
    bool notifications = true;
};

// The process should end at once: after --help or --version (code 0, text for stdout) or on a bad
// command line (code 2, one line for stderr) or when no default folder can be placed (code 1).
struct PlayerExit {
    int code = 0;
    std::string text;
};

using ParsedPlayerOptions = std::variant<PlayerOptions, PlayerExit>;

// argv[0] is the program; the rest are options. Errors never throw: they come back as a
// PlayerExit whose text starts with "brivok: " and names the option and the reason.
//
// The default data folder, persistent folder and preference file lie under the user's data
// folder: $XDG_DATA_HOME, or $HOME/.local/share when it is unset, empty or not an absolute
// path, followed by "/brivok/data", "/brivok/persistent" and "/brivok/prefs.json".
ParsedPlayerOptions ParsePlayerOptions(int argc, const char* const* argv);

}  // namespace brivok
