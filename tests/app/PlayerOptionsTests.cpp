/*
 * Feeds command lines to the player's option parser and checks the result, which holds either the
 * parsed options or an exit with a code and a text. Help, version and the device list exit with 0,
 * a missing default folder with 1 and a bad argument with 2. The default folders come from the
 * environment, so tests that rely on them set the variables for their own scope first. Wrong
 * arguments are kept in a table, each with the part of the message it must produce.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/PlayerOptions.h"

namespace {

using brivok::ParsePlayerOptions;
using brivok::PlayerExit;
using brivok::PlayerOptions;

// Puts the program name in front, as a real command line has it, and does so before taking
// pointers, because the insertion moves the strings. The list has no closing null pointer, so the
// parser must go by the count. The pointers die with this call.
brivok::ParsedPlayerOptions Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "brivok");
    std::vector<const char*> argv;
    for (const auto& arg : args)
        argv.push_back(arg.c_str());
    return ParsePlayerOptions(static_cast<int>(argv.size()), argv.data());
}

// Sets or unsets an environment variable for the scope. Each test runs in a process of its
// own, so nothing else sees the change.
class ScopedEnv {
public:
    // No value means the variable is removed, which is not the same as setting it to an empty
    // text.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, since the pointer from getenv may not survive
        // a setenv.
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that did not exist before is removed again rather than left empty. Guards in one
    // scope are undone in reverse order.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the guard. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The two variables as the test sets them, with no value for unset, and the folder under which the
// player's files are then expected.
struct DefaultFolderCase {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expectedRoot;
};

// GoogleTest finds this by its name and argument type, and prints the short name instead of the
// bytes of the struct.
void PrintTo(const DefaultFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class DefaultFolders : public ::testing::TestWithParam<DefaultFolderCase> {};

TEST_P(DefaultFolders, LieUnderTheUsersDataFolder) {
    const auto& c = GetParam();
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const auto parsed = Parse({});
    const auto* options = std::get_if<PlayerOptions>(&parsed);
    // The message is evaluated only when the check fails, and then the result does hold a
    // PlayerExit, so the std::get in it does not throw.
    ASSERT_NE(options, nullptr) << std::get<PlayerExit>(parsed).text;
    EXPECT_EQ(options->dataFolder, c.expectedRoot + "/brivok/data");
    EXPECT_EQ(options->persistentFolder, c.expectedRoot + "/brivok/persistent");
    EXPECT_EQ(options->prefsFile, c.expectedRoot + "/brivok/prefs.json");
    // The folder is filled in, yet marked as not chosen by the user; the test with --data expects
    // the opposite.
    EXPECT_FALSE(options->dataFolderGiven);
}

// An absolute XDG_DATA_HOME is used as it is; otherwise the root is .local/share under HOME. The
// names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Environment, DefaultFolders,
    ::testing::Values(
        DefaultFolderCase{"XdgSet", "/xdg/data", "/home/u", "/xdg/data"},
        DefaultFolderCase{"XdgUnset", std::nullopt, "/home/u", "/home/u/.local/share"},
        DefaultFolderCase{"XdgEmpty", "", "/home/u", "/home/u/.local/share"},
        // A relative value would move the player's files with the working directory.
        DefaultFolderCase{"XdgRelative", "rel/data", "/home/u", "/home/u/.local/share"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PlayerOptions, DefaultsWithoutArguments) {
    // Set just so that the default folders can be formed; the values checked below do not depend
    // on it.
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    const auto parsed = Parse({});
    const auto& options = std::get<PlayerOptions>(parsed);
    EXPECT_EQ(options.platform, engine::RuntimePlatform::Android);
    EXPECT_EQ(options.screenWidth, 1080);
    EXPECT_EQ(options.screenHeight, 1920);
    // The safe area, the frame count and the time limit are optional values, and false here means
    // not given, which differs from a given 0.
    EXPECT_FALSE(options.safeArea);
    EXPECT_EQ(options.targetFrameRate, 60);
    EXPECT_FALSE(options.frames);
    EXPECT_FALSE(options.seconds);
    EXPECT_EQ(options.consoleLogLevel, engine::LogLevel::Info);
    EXPECT_TRUE(options.logFile.empty());
}

// Also covers the looser spellings: a capital X in the screen size, "ios" for the iPhone platform
// and a capital in the log level.
TEST(PlayerOptions, EveryOptionGiven) {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    // With all three paths given the environment is not needed.
    const auto parsed = Parse(
        {"--data",      "d",       "--persistent", "/p",        "--prefs",     "prefs.json",
         "--platform",  "ios",     "--screen",     "1920X1080", "--safe-area", "10,0,1880.5,1080",
         "--fps",       "0",       "--frames",     "10",        "--seconds",   "2.5",
         "--log-level", "Warning", "--log-file",   "log.txt"});
    const auto* options = std::get_if<PlayerOptions>(&parsed);
    ASSERT_NE(options, nullptr) << std::get<PlayerExit>(parsed).text;
    EXPECT_EQ(options->dataFolder, "d");
    EXPECT_TRUE(options->dataFolderGiven);
    EXPECT_EQ(options->persistentFolder, "/p");
    EXPECT_EQ(options->prefsFile, "prefs.json");
    EXPECT_EQ(options->platform, engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(options->screenWidth, 1920);
    EXPECT_EQ(options->screenHeight, 1080);
    // The area ends at 10 + 1880.5 = 1890.5, inside the 1920 wide screen. One that reaches past
    // the edge is refused, as the table of bad options shows.
    EXPECT_EQ(options->safeArea, (engine::Rect{10, 0, 1880.5f, 1080}));
    // Zero is a valid frame rate and must come through as 0, not as the default of 60.
    EXPECT_EQ(options->targetFrameRate, 0);
    EXPECT_EQ(options->frames, 10);
    EXPECT_EQ(options->seconds, 2.5);
    EXPECT_EQ(options->consoleLogLevel, engine::LogLevel::Warning);
    EXPECT_EQ(options->logFile, "log.txt");
    EXPECT_EQ(options->console, PlayerOptions::Console::Auto);
    EXPECT_FALSE(options->quiet);
}

TEST(PlayerOptions, ScreenshotsWindowAndFont) {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    // The first colon divides the frame from the file. "end:b:c.PNG" gives "end", stored as no
    // frame number, and the file "b:c.PNG". The ending may be in capitals.
    const auto parsed = Parse({"--screenshot", "10:/tmp/a.png", "--screenshot", "end:b:c.PNG",
                               "--window", "--font", "/f.ttf"});
    // A reference into `parsed`, which therefore has to stay alive. `plain` below is a copy,
    // because its result is a temporary.
    const auto& options = std::get<PlayerOptions>(parsed);
    ASSERT_EQ(options.screenshots.size(), 2u);
    EXPECT_EQ(options.screenshots[0].frame, 10);
    EXPECT_EQ(options.screenshots[0].file, "/tmp/a.png");
    EXPECT_FALSE(options.screenshots[1].frame) << "end";
    EXPECT_EQ(options.screenshots[1].file, "b:c.PNG") << "the file name may hold a colon";
    EXPECT_TRUE(options.window);
    EXPECT_EQ(options.fontFile, "/f.ttf");
    const auto plain = std::get<PlayerOptions>(Parse({}));
    EXPECT_TRUE(plain.screenshots.empty());
    EXPECT_FALSE(plain.window);
}

// Shows that --quiet wins over --log-level: with "-q" and "info" together the console level is
// still Error.
TEST(PlayerOptions, ConsoleModeAndQuiet) {
    const struct {
        std::vector<std::string> args;
        PlayerOptions::Console console;
        bool quiet;
        engine::LogLevel level;
    } cases[] = {
        {{"--console", "live"}, PlayerOptions::Console::Live, false, engine::LogLevel::Info},
        {{"--console", "plain"}, PlayerOptions::Console::Plain, false, engine::LogLevel::Info},
        {{"--quiet"}, PlayerOptions::Console::Auto, true, engine::LogLevel::Error},
        {{"-q", "--log-level", "info"},
         PlayerOptions::Console::Auto,
         true,
         engine::LogLevel::Error},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Naming all three paths makes the case independent of the environment, so no variable has
        // to be set.
        args.insert(args.end(), {"--data", "/d", "--persistent", "/p", "--prefs", "/p.json"});
        const auto parsed = Parse(args);
        const auto* options = std::get_if<PlayerOptions>(&parsed);
        ASSERT_NE(options, nullptr) << std::get<PlayerExit>(parsed).text;
        EXPECT_EQ(options->console, c.console) << c.args[0];
        EXPECT_EQ(options->quiet, c.quiet) << c.args[0];
        EXPECT_EQ(options->consoleLogLevel, c.level) << c.args[0];
    }
}

// The value picks the kind of device: none, or a file whose name ends in .wav in upper or lower
// case. The path keeps its spelling.
TEST(PlayerOptions, AudioGoesToTheSoundDeviceUnlessNoneOrAWavFileIsNamed) {
    const struct {
        std::vector<std::string> args;
        engine::AudioDeviceKind kind;
        std::filesystem::path file;
    } cases[] = {
        {{}, engine::AudioDeviceKind::Real, ""},
        {{"--audio", "none"}, engine::AudioDeviceKind::None, ""},
        {{"--audio", "run/mix.WAV"}, engine::AudioDeviceKind::WavFile, "run/mix.WAV"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data", "/d", "--persistent", "/p", "--prefs", "/p.json"});
        const auto parsed = Parse(args);
        const auto* options = std::get_if<PlayerOptions>(&parsed);
        ASSERT_NE(options, nullptr) << std::get<PlayerExit>(parsed).text;
        // Uses the extended list for the label, since the first case has no arguments of its own
        // and c.args[0] would read past its end.
        EXPECT_EQ(options->audio.kind, c.kind) << args[0];
        EXPECT_EQ(options->audio.wavFile, c.file) << args[0];
    }
}

// The data folder and the preferences file are named, so only the persistent folder needs a
// default. A relative HOME does not count, and the exit code is 1, not the 2 of a wrong argument.
TEST(PlayerOptions, NoDefaultFolderWithoutEnvironment) {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", "relative/home");
    const auto parsed = Parse({"--data", "/d", "--prefs", "/p.json"});
    const auto* exit = std::get_if<PlayerExit>(&parsed);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->code, 1);
    EXPECT_NE(exit->text.find("XDG_DATA_HOME"), std::string::npos) << exit->text;
}

TEST(PlayerOptions, HelpExitsWithZeroAndListsTheOptions) {
    const auto parsed = Parse({"--help"});
    const auto* exit = std::get_if<PlayerExit>(&parsed);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->code, 0);
    // Add a new option here as well as to the help text; the check finds missing entries but not
    // outdated ones.
    for (const char* option : {"--data", "--persistent", "--prefs", "--platform", "--screen",
                               "--safe-area", "--fps", "--frames", "--seconds", "--log-level",
                               "--log-file", "--console", "--quiet", "--strict", "--version"}) {
        EXPECT_NE(exit->text.find(option), std::string::npos) << option;
    }
}

TEST(PlayerOptions, VersionExitsWithZeroAndTheProgramsVersion) {
    // The bad frame count after --version would end with 2 by itself. The version wins, so the
    // rest of the line must not be judged first.
    const auto parsed = Parse({"--version", "--frames", "x"});
    const auto* exit = std::get_if<PlayerExit>(&parsed);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->code, 0);
    EXPECT_EQ(exit->text, std::string("brivok ") + BRIVOK_VERSION);
    const auto strict = Parse({"--strict"});
    ASSERT_TRUE(std::holds_alternative<brivok::PlayerOptions>(strict));
    EXPECT_TRUE(std::get<brivok::PlayerOptions>(strict).strict);
}

// One wrong command line. `reason` is searched for within the message, so it may leave out the
// end, such as the value that was given.
struct BadCase {
    std::vector<std::string> args;
    std::string reason;  // part of the message
};

void PrintTo(const BadCase& c, std::ostream* out) {
    for (const auto& arg : c.args)
        *out << "'" << arg << "' ";
}

// "3_fps_1" for case 3, {"--fps", "-1"}: test names allow letters, digits and '_' only.
std::string BadCaseName(const ::testing::TestParamInfo<BadCase>& param) {
    // The index comes first and keeps the names apart even where two argument lists reduce to the
    // same letters. It also means `name` is not empty when back() is called below.
    std::string name = std::to_string(param.index);
    for (const auto& arg : param.param.args) {
        for (char c : arg) {
            // isalnum is undefined for negative values, which a plain char can have, hence the
            // cast.
            if (std::isalnum(static_cast<unsigned char>(c))) {
                name += c;
            } else if (name.back() != '_') {
                // A run of other characters gives a single '_', and nothing is put between
                // arguments: case 15 becomes "15_safe_area_0_0_0_1920", but case 1, --fps with
                // sixty, becomes "1_fpssixty".
                name += '_';
            }
        }
    }
    return name;
}

class BadOptions : public ::testing::TestWithParam<BadCase> {};

// The form every usage error must have: code 2, the program's name in front, a single line and the
// reason.
TEST_P(BadOptions, ExitWithTwoAndOneLineNamingTheReason) {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    const auto parsed = Parse(GetParam().args);
    const auto* exit = std::get_if<PlayerExit>(&parsed);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->code, 2);
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(exit->text.rfind("brivok: ", 0), 0u) << exit->text;
    EXPECT_EQ(exit->text.find('\n'), std::string::npos) << exit->text;
    EXPECT_NE(exit->text.find(GetParam().reason), std::string::npos) << exit->text;
}

// Besides plain nonsense the table holds the edges: a number too large for 32 bits, an infinite
// time, a side of zero, screenshot frame 0, an option given twice and one without its value. The
// safe area "0,10,100,100" is well formed but ends at 10 + 100 = 110 on a screen 100 high.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        BadCase{{"--fps", "-1"}, "--fps: expected a whole number, 0 or more, got '-1'"},
        BadCase{{"--fps", "sixty"}, "--fps: expected a whole number"},
        BadCase{{"--fps", "1.5"}, "--fps: expected a whole number"},
        BadCase{{"--fps", "99999999999"}, "--fps: expected a whole number"},
        BadCase{{"--frames", "-3"}, "--frames: expected a whole number"},
        BadCase{{"--frames", "ten"}, "--frames: expected a whole number"},
        BadCase{{"--seconds", "-1"}, "--seconds: expected a number of seconds"},
        BadCase{{"--seconds", "soon"}, "--seconds: expected a number of seconds"},
        BadCase{{"--seconds", "inf"}, "--seconds: expected a number of seconds"},
        BadCase{{"--screen", "1080"}, "--screen: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "0x1920"}, "--screen: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "1080x0"}, "--screen: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "1080x1920x2"}, "--screen: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "wide x tall"}, "--screen: expected WIDTHxHEIGHT"},
        BadCase{{"--safe-area", "0,0,1080"}, "--safe-area: expected X,Y,WIDTH,HEIGHT"},
        BadCase{{"--safe-area", "0,0,0,1920"}, "--safe-area: expected X,Y,WIDTH,HEIGHT"},
        BadCase{{"--safe-area", "-1,0,10,10"}, "--safe-area: expected X,Y,WIDTH,HEIGHT"},
        BadCase{{"--safe-area", "0,0,a,b"}, "--safe-area: expected X,Y,WIDTH,HEIGHT"},
        BadCase{{"--screen", "100x100", "--safe-area", "0,10,100,100"},
                "--safe-area: '0,10,100,100' does not fit in the 100x100 screen"},
        BadCase{{"--platform", "Amiga"}, "unknown platform 'Amiga'; one of Android, IPhonePlayer"},
        BadCase{{"--log-level", "verbose"}, "--log-level: expected info, warning or error"},
        BadCase{{"--console", "fancy"}, "--console: expected auto, live or plain, got 'fancy'"},
        BadCase{{"--audio", "out.mp3"}, "--audio: expected none or a FILE.wav, got 'out.mp3'"},
        BadCase{{"--data", ""}, "--data: must not be empty"},
        BadCase{{"--screenshot", "3"}, "--screenshot: expected FRAME:FILE.png"},
        BadCase{{"--screenshot", "0:a.png"}, "--screenshot: expected FRAME:FILE.png"},
        BadCase{{"--screenshot", "last:a.png"}, "--screenshot: expected FRAME:FILE.png"},
        BadCase{{"--screenshot", "3:a.jpg"}, "--screenshot: expected FRAME:FILE.png"},
        BadCase{{"--screenshot", "3:"}, "--screenshot: expected FRAME:FILE.png"},
        BadCase{{"--font", ""}, "--font: must not be empty"},
        BadCase{{"--fps", "30", "--fps", "60"}, "--fps"}, BadCase{{"--bogus"}, "--bogus"},
        BadCase{{"stray"}, "stray"}, BadCase{{"--fps"}, "--fps"}),
    BadCaseName);

// A device gives both the screen size and the safe area; options given beside it replace those
// values.
TEST(PlayerDeviceOption, ANamedDeviceSetsScreenAndSafeAreaAndExplicitValuesOverride) {
    const auto notch = std::get<PlayerOptions>(Parse({"--device", "phone-20x9-notch"}));
    EXPECT_EQ(notch.screenWidth, 1080);
    EXPECT_EQ(notch.screenHeight, 2400);
    // Stops here if there is no safe area, before the next line reads through the optional.
    ASSERT_TRUE(notch.safeArea);
    EXPECT_EQ(notch.safeArea->height, 2310);

    // Only the safe area is replaced. The height of 2400 still comes from the device, and the
    // given 2300 takes the place of its 2310.
    const auto safe = std::get<PlayerOptions>(
        Parse({"--device", "phone-20x9-notch", "--safe-area", "0,0,1080,2300"}));
    EXPECT_EQ(safe.screenHeight, 2400);
    EXPECT_EQ(safe.safeArea->height, 2300);
    // Another screen leaves the device's safe area behind: it belongs to the device's screen.
    const auto screen =
        std::get<PlayerOptions>(Parse({"--device", "tablet-4x3", "--screen", "800x600"}));
    EXPECT_EQ(screen.screenWidth, 800);
    EXPECT_FALSE(screen.safeArea);

    // "list" is an answer and not a device, so it exits with 0 like the help, while an unknown
    // name is a usage error with 2.
    const auto list = std::get<PlayerExit>(Parse({"--device", "list"}));
    EXPECT_EQ(list.code, 0);
    for (const char* name :
         {"phone-20x9-notch", "phone-19.5x9", "phone-16x9", "tablet-4x3", "foldable-square"}) {
        EXPECT_NE(list.text.find(name), std::string::npos) << name;
    }
    const auto unknown = std::get<PlayerExit>(Parse({"--device", "toaster"}));
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.text.find("--device: unknown device 'toaster'"), std::string::npos)
        << unknown.text;
}

}  // namespace
