/*
 * Turns the command line into a PlayerOptions, or into a PlayerExit carrying the exit code and the
 * text to print. CLI11 first stores most values as plain text; ParsePlayerOptions then passes them
 * to the small parsers above it, which return nullopt or call Fail. Fail throws CLI11's own error
 * type, so a bad value and a bad option name end in the same catch block. The order counts: the
 * screen size is settled before the safe area is checked against it, and the default folders are
 * worked out last, after help, version and errors have returned.
 */
#include "app/PlayerOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Strings.h"
#include "ui/DeviceProfiles.h"

namespace brivok {

namespace {

constexpr const char* kProgram = "brivok";

// Digits only: no sign, no spaces, no fraction.
std::optional<std::int64_t> ParseCount(std::string_view text) {
    // from_chars stops at the first character it can't use and reports overflow through the error
    // code, so all three tests below are needed: "12a" leaves end before the 'a', "-5" parses but
    // is below 0, and a number too large for 64 bits sets error.
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Goes through ParseCount, so the result is 0 or more; the extra test keeps the narrowing cast
// from changing the value, as 2147483648 would no longer fit a 32-bit int.
std::optional<int> ParseInt(std::string_view text) {
    const auto value = ParseCount(text);
    if (!value || *value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*value);
}

// A finite decimal number ("1.5", "-2", "1e3"); "inf" and "nan" are not numbers of seconds or
// pixels.
std::optional<double> ParseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars itself accepts "inf" and "nan", which is why isfinite is tested as well. Negative
    // numbers pass here; callers that need 0 or more check that themselves.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The parts are views into the caller's text, which must outlive them. Empty parts are kept, so
// the number of parts is one more than the number of separators: "1,,2" gives three and an empty
// text gives one. Callers rely on that count to refuse missing or surplus fields.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        // When no separator is left, at is npos and substr takes the whole rest, so the last part
        // is stored before the return.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// ValidationError is a CLI::ParseError, so inside the try block of ParsePlayerOptions this ends as
// exit code 2 with the option's name in front of the reason.
[[noreturn]] void Fail(const std::string& option, const std::string& reason) {
    throw CLI::ValidationError(option, reason);
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

struct Size {
    int width;
    int height;
};

Size ParseScreen(const std::string& text) {
    // Works on a copy so that "1080X1920" splits like "1080x1920" while the error message still
    // quotes what the user typed. The copy also has to live as long as the views in parts.
    std::string lower = text;
    for (char& c : lower) {
        if (c == 'X') c = 'x';
    }
    const auto parts = Split(lower, 'x');
    // A text such as "1080x1920x2" gives three parts and falls through to Fail, as does a side
    // that is 0 or not a whole number.
    if (parts.size() == 2) {
        const auto width = ParseInt(parts[0]);
        const auto height = ParseInt(parts[1]);
        if (width && height && *width > 0 && *height > 0) return {*width, *height};
    }
    Fail("--screen",
         "expected WIDTHxHEIGHT in whole pixels above 0 (like 1080x1920), got " + Quoted(text));
}

// Needs the final screen size, because the area is checked against it. Fractions are allowed here,
// unlike in --screen.
engine::Rect ParseSafeArea(const std::string& text, Size screen) {
    const auto parts = Split(text, ',');
    std::optional<double> values[4];
    bool numbers = parts.size() == 4;
    // Stops at the first part that is not a number. With a wrong count of parts it does not run at
    // all, so parts[i] stays in range.
    for (std::size_t i = 0; numbers && i < 4; ++i) {
        values[i] = ParseNumber(parts[i]);
        numbers = values[i].has_value();
    }
    // The order of the tests matters: numbers must be true before the optionals are dereferenced.
    if (!numbers || *values[0] < 0 || *values[1] < 0 || *values[2] <= 0 || *values[3] <= 0) {
        Fail("--safe-area",
             "expected X,Y,WIDTH,HEIGHT in pixels, X and Y 0 or more, WIDTH and HEIGHT above 0 "
             "(like 0,60,1080,1800), got " +
                 Quoted(text));
    }
    // A safe area is a part of the screen; one that pokes out of it is a typing error.
    if (*values[0] + *values[2] > screen.width || *values[1] + *values[3] > screen.height) {
        Fail("--safe-area", Quoted(text) + " does not fit in the " + std::to_string(screen.width) +
                                "x" + std::to_string(screen.height) + " screen");
    }
    return engine::Rect{static_cast<float>(*values[0]), static_cast<float>(*values[1]),
                        static_cast<float>(*values[2]), static_cast<float>(*values[3])};
}

std::string PlatformNames() {
    std::string names;
    // Walks the enum by its integer values from Android to LinuxEditor, so the help text and the
    // --platform error depend on the order of the enumerators and on there being no gaps between
    // these two.
    for (int i = static_cast<int>(engine::RuntimePlatform::Android);
         i <= static_cast<int>(engine::RuntimePlatform::LinuxEditor); ++i) {
        if (!names.empty()) names += ", ";
        names += engine::PlatformName(static_cast<engine::RuntimePlatform>(i));
    }
    return names;
}

// The user's data folder after the XDG base directory rules, or nullopt when neither
// variable gives one. Relative values are ignored, as those rules say: the player's files
// must not move with the working directory.
std::optional<std::filesystem::path> UserDataFolder() {
    auto absolute = [](const char* value) -> std::optional<std::filesystem::path> {
        // getenv returns null for an unset variable, and a path can't be built from null, so this
        // test comes first.
        if (value == nullptr || *value == '\0') return std::nullopt;
        std::filesystem::path path(value);
        if (!path.is_absolute()) return std::nullopt;
        return path;
    };
    // A relative XDG_DATA_HOME counts as absent and HOME is tried next: with XDG_DATA_HOME=data
    // and HOME=/home/user the result is /home/user/.local/share.
    if (auto xdg = absolute(std::getenv("XDG_DATA_HOME"))) return *xdg;
    if (auto home = absolute(std::getenv("HOME"))) return *home / ".local" / "share";
    return std::nullopt;
}

// CLI11's messages, and ours, may hold line breaks; the player reports one line.
std::string OneLine(std::string text) {
    // The end is trimmed before the remaining breaks become spaces, so "a\nb\n" turns into "a b"
    // without a space left at the end.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

std::string DeviceNames() {
    std::string names;
    // The separator is chosen while names is still without the new entry, so the first name gets
    // no comma in front.
    for (const Brivok::DeviceProfile& p : Brivok::DeviceProfiles())
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

std::string DeviceList() {
    std::string text;
    for (const Brivok::DeviceProfile& p : Brivok::DeviceProfiles()) {
        const engine::Rect& a = p.safeArea;
        // Drops any fraction, so the list shows whole pixels.
        auto px = [](float v) { return std::to_string(static_cast<int>(v)); };
        std::string name(p.name);
        // Pads the name to 18 characters to line up the sizes; the max keeps a longer name from
        // being cut.
        name.resize(std::max<std::size_t>(name.size(), 18), ' ');
        text += name + " " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                "  safe area " + px(a.x) + "," + px(a.y) + "," + px(a.width) + "," + px(a.height) +
                "  " + std::string(p.description) + "\n";
    }
    return text;
}

// FRAME:FILE.png, FRAME a frame number from 1 or "end"; FILE may hold ':' itself.
PlayerOptions::Screenshot ParseScreenshot(const std::string& text) {
    // Splits at the first colon only, so "end:shots/a:b.png" gives the frame "end" and the file
    // "shots/a:b.png". Without a colon the whole text becomes the frame and the file stays empty,
    // which is refused below.
    const auto colon = text.find(':');
    const std::string frame = text.substr(0, colon);
    const std::string file = colon == std::string::npos ? "" : text.substr(colon + 1);
    PlayerOptions::Screenshot shot;
    shot.file = file;
    std::string extension = shot.file.extension().string();
    // Only this copy is lowered for the comparison: "A.PNG" is accepted and the file keeps its
    // name as typed.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // For "end" the frame stays unset, and PlayerScreen takes an unset frame to mean the last one.
    // A number must be at least 1, so "0:a.png" is refused.
    if (frame != "end") shot.frame = ParseCount(frame);
    if ((frame != "end" && (!shot.frame || *shot.frame < 1)) || file.empty() ||
        extension != ".png") {
        Fail("--screenshot",
             "expected FRAME:FILE.png, FRAME a frame number from 1 or 'end', got " + Quoted(text));
    }
    return shot;
}

}  // namespace

ParsedPlayerOptions ParsePlayerOptions(int argc, const char* const* argv) {
    PlayerOptions options;
    // The initial texts are the defaults and pass through the same parsers as typed values. An
    // empty text stands for an option that was not given.
    std::string data, persistent, prefs, platform = "Android", screen = "1080x1920", safeArea;
    std::string fps = "60", frames, seconds, logLevel = "info", logFile, luaApi;
    std::string console = "auto", device, audio;

    CLI::App app(
        "Runs the Brivok game client's launch headless: the engine layer, the Lua "
        "content of the data folder and the player's preferences.",
        kProgram);
    // Has to come before the options are added, since they take this setting over when created; it
    // makes the help show the initial value of each bound variable as its default.
    app.option_defaults()->always_capture_default();
    app.add_option("--data", data,
                   "Read-only data folder of the content; must exist when given "
                   "(default: $XDG_DATA_HOME/brivok/data, created when missing)")
        ->type_name("DIR");
    app.add_option("--persistent", persistent,
                   "Writable folder kept between runs, created when missing "
                   "(default: $XDG_DATA_HOME/brivok/persistent)")
        ->type_name("DIR");
    app.add_option("--prefs", prefs,
                   "Preference file, saved when the player quits "
                   "(default: $XDG_DATA_HOME/brivok/prefs.json)")
        ->type_name("FILE");
    app.add_option("--platform", platform,
                   "Platform the content sees: " + PlatformNames() +
                       " (any case; also ios, windows, osx, linux, webgl)")
        ->type_name("NAME");
    app.add_option("--screen", screen, "Screen size in pixels")->type_name("WxH");
    app.add_option("--safe-area", safeArea,
                   "Safe area of the screen in pixels (default: the whole screen)")
        ->type_name("X,Y,W,H");
    app.add_option("--device", device,
                   "Screen size, safe area and notch of a named device: " + DeviceNames() +
                       " (--screen and --safe-area override); 'list' describes them")
        ->type_name("NAME");
    app.add_option("--fps", fps, "Target frame rate; 0 runs frames back to back")->type_name("N");
    app.add_option("--frames", frames, "Quit after N frames")->type_name("N");
    app.add_option("--seconds", seconds, "Quit after S seconds (with --frames: whichever first)")
        ->type_name("S");
    app.add_option("--log-level", logLevel,
                   "Lowest level shown on the console: info, warning "
                   "or error (the log file gets every line)")
        ->type_name("LEVEL");
    app.add_option("--log-file", logFile, "Also append the log to FILE")->type_name("FILE");
    app.add_option("--console", console,
                   "auto, live or plain: live draws the loading screen as a status block under "
                   "the log lines and answers its dialog with Enter (confirm) and Esc (cancel); "
                   "auto is live when standard output is a terminal")
        ->type_name("MODE");
    app.add_option("--audio", audio,
                   "Sound output: none, or FILE.wav to write the mix to (default: the sound "
                   "device; without one, none)")
        ->type_name("none|FILE.wav");
    app.add_flag("-q,--quiet", options.quiet, "Print only errors (no status block)");
    app.add_flag("--strict", options.strict, "End the run with status 1 at the first error line");
    app.set_version_flag("--version", std::string(kProgram) + " " + BRIVOK_VERSION);
    app.add_option("--lua-api", luaApi,
                   "Write the scripts' API reference (lua-api.md), Lua language-server "
                   "annotations (lua-api.lua) and the catalogue of template components "
                   "(components.md) into DIR, then quit")
        ->type_name("DIR");
    // CLI11 would let a vector option take several arguments in a row. expected(1) ties one value
    // to each --screenshot, and TakeAll keeps the values of repeated ones instead of reporting an
    // error.
    std::vector<std::string> screenshots;
    app.add_option("--screenshot", screenshots,
                   "Write what the screen shows after frame FRAME (from 1, or 'end': the last "
                   "frame) as a PNG file, at the --screen size; may be given more than once")
        ->type_name("FRAME:FILE.png")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--window", options.window,
                 "Show the screen in a window (scaled to fit the desktop): the mouse is the first "
                 "finger, Enter and Esc answer the dialog, closing the window quits");
    std::string watch;
    app.add_option("--watch", watch,
                   "Read script modules from DIR first, and start the entry module again "
                   "whenever a .lua file in it changes")
        ->type_name("DIR");
    std::string font;
    app.add_option("--font", font,
                   "Font file for labels that name no font (default: DejaVu Sans of "
                   "fonts-dejavu-core)")
        ->type_name("FILE");
    app.add_option("--url", options.startUrl,
                   "Start URL whose query parameters the content receives (lang=en or lang=pt "
                   "sets the language)")
        ->type_name("URL");
    app.add_option("--push-token", options.pushToken,
                   "Push token the push service reports, from a worker thread, after start")
        ->type_name("TOKEN");
    app.add_option("--push-message", options.pushMessage,
                   "Push message handed to GameMain.OnReceivedMessage once the scripts run")
        ->type_name("TEXT");
    // The transformer replaces "on" and "off" by their bool values before the result is stored in
    // options.notifications.
    app.add_option("--notifications", options.notifications,
                   "Whether the device allows notifications (default on)")
        ->transform(
            CLI::CheckedTransformer(std::map<std::string, bool>{{"on", true}, {"off", false}}))
        ->type_name("on|off");
    app.footer("$XDG_DATA_HOME stands for $HOME/.local/share when it is unset or empty.");

    // From here to the catch blocks every failure travels as an exception, so options may be half
    // filled when one is thrown; the catch blocks return a PlayerExit and drop it.
    try {
        app.parse(argc, argv);

        for (const auto& [name, value] :
             {std::pair<const char*, const std::string*>{"--data", &data},
              {"--persistent", &persistent},
              {"--prefs", &prefs},
              {"--log-file", &logFile},
              {"--lua-api", &luaApi},
              {"--watch", &watch}}) {
            // An empty text later means "not given", so an explicit --data "" would otherwise
            // silently get the default folder. count tells the two apart, because it counts uses
            // on the command line and not defaults.
            if (app.count(name) > 0 && value->empty()) Fail(name, "must not be empty");
        }

        const auto platformValue = engine::ParsePlatform(platform);
        if (!platformValue) {
            Fail("--platform", "unknown platform " + Quoted(platform) + "; one of " +
                                   PlatformNames() + ", in any case");
        }
        options.platform = *platformValue;

        // Answered before the lookup, which would otherwise treat "list" as a device name, and
        // before the default folders are needed. An unknown --platform is still reported first.
        if (device == "list") return PlayerExit{0, DeviceList()};
        const auto profile =
            app.count("--device") > 0 ? Brivok::FindDeviceProfile(device) : std::nullopt;
        if (app.count("--device") > 0 && !profile) {
            Fail("--device", "unknown device " + Quoted(device) + " (see --device list)");
        }
        // An explicit --screen wins over the device, and the built-in 1080x1920 applies only when
        // neither is given. count is needed here because screen is never empty by default.
        const Size size = profile && app.count("--screen") == 0
                              ? Size{profile->width, profile->height}
                              : ParseScreen(screen);
        options.screenWidth = size.width;
        options.screenHeight = size.height;
        // The explicit area is checked against the size just chosen, so with --device alone it
        // must fit the device's screen. With --device and --screen but no --safe-area, the area
        // stays unset, which means the whole screen.
        if (app.count("--safe-area") > 0) {
            options.safeArea = ParseSafeArea(safeArea, size);
        } else if (profile && app.count("--screen") == 0) {
            options.safeArea = profile->safeArea;  // it belongs to the device's own screen
        }

        const auto fpsValue = ParseInt(fps);
        if (!fpsValue) Fail("--fps", "expected a whole number, 0 or more, got " + Quoted(fps));
        options.targetFrameRate = *fpsValue;

        // Parsed only when given, so that an unset value means no limit while --frames 0 stores a
        // real 0.
        if (app.count("--frames") > 0) {
            options.frames = ParseCount(frames);
            if (!options.frames) {
                Fail("--frames", "expected a whole number, 0 or more, got " + Quoted(frames));
            }
        }
        if (app.count("--seconds") > 0) {
            options.seconds = ParseNumber(seconds);
            // ParseNumber lets negative numbers through, so they are refused here; a fraction such
            // as 1.5 is fine.
            if (!options.seconds || *options.seconds < 0) {
                Fail("--seconds",
                     "expected a number of seconds, 0 or more, got " + Quoted(seconds));
            }
        }

        // Without --audio the kind keeps the default from PlayerOptions, the real sound device.
        if (app.count("--audio") > 0) {
            if (audio == "none") {
                // The word is compared exactly, while the ending .wav below may be in any case.
                options.audio.kind = engine::AudioDeviceKind::None;
            } else if (audio.size() > 4 &&
                       engine::strings::EqualsIgnoreCase(audio.substr(audio.size() - 4), ".wav")) {
                options.audio.kind = engine::AudioDeviceKind::WavFile;
                options.audio.wavFile = audio;
            } else {
                Fail("--audio", "expected none or a FILE.wav, got " + Quoted(audio));
            }
        }

        // Checked even with --quiet, so a wrong level is reported either way; after that --quiet
        // wins and the console shows errors only.
        const auto level = engine::ParseLogLevel(logLevel);
        if (!level) {
            Fail("--log-level", "expected info, warning or error, got " + Quoted(logLevel));
        }
        options.consoleLogLevel = options.quiet ? engine::LogLevel::Error : *level;
        if (console == "auto") {
            options.console = PlayerOptions::Console::Auto;
        } else if (console == "live") {
            options.console = PlayerOptions::Console::Live;
        } else if (console == "plain") {
            options.console = PlayerOptions::Console::Plain;
        } else {
            Fail("--console", "expected auto, live or plain, got " + Quoted(console));
        }
        // Keeps the order of the command line; the first bad entry ends the parsing.
        for (const std::string& shot : screenshots)
            options.screenshots.push_back(ParseScreenshot(shot));
        if (app.count("--font") > 0 && font.empty()) Fail("--font", "must not be empty");
        options.fontFile = font;
        options.logFile = logFile;
        options.luaApiFolder = luaApi;
        options.watchFolder = watch;
    } catch (const CLI::CallForHelp&) {
        return PlayerExit{0, app.help()};
    } catch (const CLI::CallForVersion& e) {
        return PlayerExit{0, e.what()};
    } catch (const CLI::CallForAllHelp&) {
        return PlayerExit{0, app.help("", CLI::AppFormatMode::All)};
    } catch (const CLI::ParseError& e) {
        // Gives one line such as "brivok: --fps: expected a whole number, 0 or more, got 'x' (see
        // --help)".
        return PlayerExit{2, OneLine(std::string(kProgram) + ": " + e.what() + " (see --help)")};
    }

    options.dataFolderGiven = app.count("--data") > 0;
    // True even for --fps 60, which equals the default: what counts is that the option was used.
    options.targetFrameRateGiven = app.count("--fps") > 0;
    // The environment is read only when at least one of the three paths is missing, so a run that
    // names all of them works without HOME.
    const bool needDefaults = data.empty() || persistent.empty() || prefs.empty();
    const auto userData = needDefaults ? UserDataFolder() : std::nullopt;
    if (needDefaults && !userData) {
        // Code 1 and not 2, because the command line itself was valid.
        return PlayerExit{1, std::string(kProgram) +
                                 ": cannot place the default folders: neither XDG_DATA_HOME nor "
                                 "HOME is set to an absolute path; give --data, --persistent "
                                 "and --prefs"};
    }
    auto orDefault = [&](const std::string& given, const char* name) {
        // userData is dereferenced only for an empty given path; that makes needDefaults true, and
        // the return above has already dealt with a missing folder. With XDG_DATA_HOME=/srv/data
        // the preferences land in /srv/data/brivok/prefs.json.
        return given.empty() ? *userData / "brivok" / name : std::filesystem::path(given);
    };
    options.dataFolder = orDefault(data, "data");
    options.persistentFolder = orDefault(persistent, "persistent");
    options.prefsFile = orDefault(prefs, "prefs.json");
    return options;
}

}  // namespace brivok
