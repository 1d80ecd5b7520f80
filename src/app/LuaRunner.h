#pragma once

// `brivok lua FILE...`: content authors' script tests. Each file runs in a fresh runtime of the
// Lua environment manager (every binding set, "rapidjson", "pb", the timer wheel) on an engine
// of its own, then frames run until the file's timers are done, Application.Quit() is called
// or the time limit is reached. `require` finds modules beside the file ("a.b" is a/b.lua or
// a/b/init.lua there), then in the usual places.
//
// A file fails when its chunk raises (a failed assert included) or when an error is logged
// while it runs (a timer's callback that raised, say); the message and traceback go to the
// report. The exit status is the number of failed files (at most 100); 2 for a bad command line.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace brivok {

struct LuaRunOptions {
    std::vector<std::filesystem::path> files;
    // Frames per second on the real clock; 0 runs frames back to back.
    int fps = 0;
    // When set: a manual clock whose frames each last this long.
    std::optional<double> step;
    // Clock time (real, or the manual clock's) after which a file's frames stop.
    double seconds = 10;
    std::optional<std::int64_t> frames;
};

// Runs the files; writes "ok FILE" / "FAILED FILE" lines, the failures' messages and a summary
// to `report`. Returns the number of failed files.
int RunLuaFiles(const LuaRunOptions& options, std::FILE* report);

// argv[0] is "lua"; the rest are options and files.
int LuaRunnerMain(int argc, const char* const* argv);

}  // namespace brivok
