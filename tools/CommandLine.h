#pragma once

// How the developer tools read their command lines, the way the player does: --help and
// --version print to standard output and end with status 0; a usage error prints one line
// "<program>: <what> (see --help)" to standard error and ends with status 2.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

namespace brivok::tools {

// Adds --version to `app` and parses. True when the program should go on; otherwise the
// process should end with `exitCode`.
inline bool ParseCommandLine(CLI::App& app, int argc, char** argv, const char* program,
                             int& exitCode) {
    app.set_version_flag("--version", std::string(program) + " " + BRIVOK_VERSION);
    try {
        app.parse(argc, argv);
        return true;
    } catch (const CLI::CallForHelp& e) {
        exitCode = app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        exitCode = app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        exitCode = 0;
    } catch (const CLI::ParseError& e) {
        std::string line = std::string(program) + ": " + e.what() + " (see --help)";
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "%s\n", line.c_str());
        exitCode = 2;
    }
    return false;
}

}  // namespace brivok::tools
