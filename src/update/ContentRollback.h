#pragma once

// The way back from an update whose content does not start.
//
// Before the main batch replaces any file, the files it is about to replace and the local
// versions.csv are kept as the previous version: hard links (a copy where the file system has
// none) under ".rollback/files/" and ".rollback/versions.csv" of the persistent data folder. The
// batch then renames new files over the old names, which leaves the kept links untouched. The
// kept version stays until the new content has started its entry module once: require and
// GameMain.Start returned without error and the scripts then ran `confirmFrames` frames. Then
// it is dropped.
//
// A start after an update that fails (an error in require or Start, a bundle manifest or start
// bundle that does not open, or the process ending before those frames) is counted. After
// `failedStartsToRestore` failures in a row the previous files and manifest go back in place,
// one log line says why, and the version that failed is held back for `holdSeconds`: update
// checks pass over it, and take it again once the hold has run out. A different version is
// taken at once.
//
// Every step is written to ".rollback/journal.json" (atomically, synced) before it is carried
// out, and every step is made of renames, links and removals that can be done again: a run
// killed while keeping, restoring or dropping has the step finished by Recover at the next
// start. A batch killed half-way is finished by the next check and batch, or undone before the
// scripts start when the next check no longer takes that version (ResolveBeforeScripts). So
// the content the scripts start on is always one whole version, and the previous one is whole
// on disk for as long as it is kept.
//
// Main thread, except Keep and StartSucceeded (any thread; the batch and the launcher run them
// on a worker). The journal's read-modify-write steps are serialised by one lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "update/VersionInfo.h"

namespace Brivok {

class ContentRollback {
public:
    // ---- settings ---------------------------------------------------------------------------
    // Failed starts in a row after an update before the previous version comes back. Two: one
    // failure may have nothing to do with the content (the system ending the app while it
    // starts, the user leaving at once), while two in a row right after an update almost
    // always mean the content is broken, and the player meets at most one broken start.
    static inline int failedStartsToRestore = 2;
    // How long a version that was rolled back is passed over by update checks. A day: a fixed
    // release comes as a new version and is taken at once; the same version rarely starts
    // working by itself, and trying it again once a day bounds what that costs.
    static inline std::int64_t holdSeconds = 24 * 60 * 60;
    // Frames the scripts run after a clean GameMain.Start before the new content counts as
    // started (half a second at 60 frames per second: the first screen is up and the first
    // timers have run).
    static inline int confirmFrames = 30;
    // Wall-clock seconds since 1970 for the hold; unset: the system clock.
    static inline std::function<std::int64_t()> clock;

    static constexpr std::string_view kFolderName = ".rollback";

    enum class State { Idle, Keeping, Updating, Pending, Restoring, Dropping };
    static std::string_view StateName(State state);

    struct Journal {
        State state = State::Idle;
        std::string previous;  // the kept manifest's version
        std::string target;    // the version being taken (the remote manifest's)
        std::string listed;    // the same as the version list named it
        int failures = 0;      // failed starts in a row of `target`
        bool attempt = false;  // a start of `target` is under way
        // Every path a batch of this update touched: true when a previous file was there
        // (and is kept), false when the update added it.
        std::vector<std::pair<std::string, bool>> paths;
        // Versions held back, with the second until which they are.
        std::map<std::string, std::int64_t> held;
    };

    // ".rollback" of the persistent data folder.
    static std::filesystem::path Folder();
    // True for a manifest path inside that folder: no content may be written there.
    static bool IsReservedPath(std::string_view contentPath);
    // The journal as stored; an Idle one when there is none. An unreadable journal is logged
    // and read as Idle (the kept files are then dropped by the next step).
    static Journal ReadJournal();

    // ---- the batch ----------------------------------------------------------------------------
    // Main thread, before a batch replaces the files of `queue` to take `target` (`listed` as
    // the version list names it): the journal with this batch's paths merged in. Paths an
    // earlier batch of the same update touched keep what was recorded for them, so the kept
    // files stay the last version that started.
    static Journal PlanKeep(const VersionQueue& queue, const std::string& target,
                            const std::string& listed);
    // Any thread: records the plan as Keeping, links every file to keep that is not kept yet
    // and the manifest, syncs the file system, and records Updating. Throws
    // engine::IOException; the batch must then not replace anything.
    static void Keep(Journal plan);
    // The batch stored every file and the manifest that records them: Pending.
    static void Updated();

    // ---- the launch ---------------------------------------------------------------------------
    // At the start of a launch, before anything is read from the persistent data folder:
    // finishes a step a killed run left (keeping, restoring, dropping), counts a start that
    // ended with the process, and restores when the failures have reached the setting.
    // True when the previous version was put back.
    static bool Recover();
    // Before the scripts start. A batch that did not finish and that this launch did not take
    // up again is undone (the previous version comes back, not held); one that finished but
    // was not recorded becomes Pending. True when files went back (the local manifest in
    // memory is read again).
    static bool ResolveBeforeScripts();
    // A start of the scripts begins (recorded while an update waits for its first start).
    // Returns its number, for StartSucceeded. A journal that cannot be written is logged.
    static std::uint64_t StartAttempted();
    // The start failed (`why` names the error). True when the previous version is back: the
    // caller restarts the launch on it (the local manifest in memory is dropped). A journal
    // that cannot be written, or a restore that fails half-way, is logged and answers false
    // (the next start finishes the restore).
    static bool StartFailed(const std::string& why);
    // Start `attempt` ran its frames: the update counts as started and the kept version is
    // dropped. Nothing when a later start has begun meanwhile.
    static void StartSucceeded(std::uint64_t attempt);
    // Drops the kept version without judging the content (a first-start copy installs a new
    // base). Holds stay.
    static void Forget();

    // ---- the check ----------------------------------------------------------------------------
    // True while `version` is held back; `until` gets the second when the hold ends.
    static bool IsHeld(const std::string& version, std::int64_t* until = nullptr);

    // Now, by `clock`.
    static std::int64_t Now();
    // "YYYY-MM-DD hh:mm:ss UTC" of a second since 1970.
    static std::string UtcTime(std::int64_t seconds);

private:
    static bool CountFailedStart(const std::string& why);
    // One more failed start of the pending update: restores the kept version once the failures
    // reach the setting (true), otherwise records the count and warns. Under the journal lock.
    static bool CountFailure(Journal& journal, const std::string& why);
};

}  // namespace Brivok
