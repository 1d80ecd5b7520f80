#pragma once

// Reloads the scripts while content is developed: watches a source folder of script modules
// (the layout of the simulated script folder: module A.B.C is A/B/C.lua) and, when a .lua
// file in it is added, changed or removed, starts the entry module again on a fresh runtime
// through the Lua environment manager (StartGame, carried out at the frame's safe point when
// asked while scripts run). One log line per reload:
//   "Scripts reloaded from '<folder>': N files changed"
// The folder is looked at every `interval` seconds of real time; at most kMaxFiles files are
// compared (the rest are left out, with a warning once).

#include <cstdint>
#include <filesystem>
#include <map>

#include "engine/core/Component.h"

namespace Brivok {

class ScriptWatcher : public engine::Component {
public:
    static constexpr std::size_t kMaxFiles = 10000;
    std::filesystem::path folder;
    double interval = 0.5;
    // Reloads done so far.
    std::int64_t reloads = 0;

    void Start() override;
    void Update() override;

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::filesystem::path, Stamp> Scan();
    std::map<std::filesystem::path, Stamp> files_;
    double nextLook_ = 0;
    bool warned_ = false;
};

}  // namespace Brivok
