#pragma once

// The player program: from the command line to a running engine and back to an exit code.

#include "app/PlayerOptions.h"

namespace engine {
class Scene;
}

namespace brivok {

// Runs the player with parsed options and returns the process's exit code:
//  0  the run ended (a frame or time limit, the content quitting, or SIGINT/SIGTERM, after
//     which the engine shuts down and saves the preferences);
//  1  a fatal error, reported as one line "brivok: <reason>" on stderr (and in the log file
//     when there is one): a named data folder that is missing or not a readable folder, a
//     persistent folder or preference folder that cannot be created or written, a log file
//     that cannot be opened, or the engine failing to start; or the launch stopped for good
//     (its reason logged; a plain run ends at once, a live console when the user quits); or,
//     with --strict, an error-level line was logged (the run ends there).
// Missing default folders are created. Installs a console sink (and a file sink) and
// handlers for SIGINT and SIGTERM for the length of the run, and removes them afterwards.
// Precondition: no engine exists in the process.
int RunPlayer(const PlayerOptions& options);

// The whole program: parses the arguments and runs the player. --help prints the help on
// stdout and returns 0; a bad argument prints one line on stderr and returns 2.
int PlayerMain(int argc, const char* const* argv);

// Makes the component types known that the player's content may name in templates.
void RegisterTemplateComponents();

// Fills the first scene ("Launch", the active scene) before the first frame. Throwing counts
// as the engine failing to start.
void BuildFirstScene(engine::Scene& scene, const PlayerOptions& options);

}  // namespace brivok
