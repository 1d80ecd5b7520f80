/*
 * Keeps the previous content on disk during an update and puts it back when the new content does
 * not start. A journal file drives everything: a method reads it under one lock, checks the state,
 * writes the next state and then carries out the step, so a killed run finds on disk what it still
 * has to do. The usual path is Idle, Keeping, Updating, Pending, Dropping and back to Idle;
 * Restoring is the branch taken after too many failed starts or an abandoned batch. PlanKeep, Keep
 * and Updated surround the batch, while Recover, ResolveBeforeScripts and the start methods run in
 * that order during a launch.
 */
#include "update/ContentRollback.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace fs = std::filesystem;
using State = ContentRollback::State;
using Journal = ContentRollback::Journal;

namespace {

// Guards both the journal file and `attempts`. It is not recursive: the helpers in this namespace
// and CountFailure expect it to be held already, and a method that takes it must not call another
// one that does.
std::mutex journalLock;
// Starts of the scripts in this process; a confirmation counts only for the latest.
std::uint64_t attempts = 0;

// FromJson finds a state by comparing its stored name with each entry here. A state left out of
// the list could be written but not read back, and Read would then drop the kept content.
constexpr State kStates[] = {State::Idle,    State::Keeping,   State::Updating,
                             State::Pending, State::Restoring, State::Dropping};

fs::path Persistent() {
    return engine::Application::persistentDataPath();
}
fs::path KeptFiles() {
    return ContentRollback::Folder() / "files";
}
fs::path KeptManifest() {
    return ContentRollback::Folder() / std::string(GloablVersionTool::kVersionFileName);
}
fs::path JournalFile() {
    return ContentRollback::Folder() / "journal.json";
}
// The manifest of the content in place. It has the same file name as KeptManifest, one folder
// higher, so keeping and restoring it are a link and a rename.
fs::path LocalManifest() {
    return Persistent() / std::string(GloablVersionTool::kVersionFileName);
}

[[noreturn]] void Fail(const std::string& what, int error) {
    throw engine::IOException(what + ": " + std::strerror(error));
}

// Every rename, link and removal done so far reaches the disk.
void SyncFileSystem() {
    const fs::path folder = Persistent();
    // The folder is opened only to name its file system: syncfs flushes all of it, so one call
    // covers every link, rename and copy made before, in whichever folder they are.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + folder.string(), errno);
    const int result = ::syncfs(fd);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result != 0) Fail("cannot sync the files stored in " + folder.string(), error);
}

// ---- the journal file ---------------------------------------------------------------------

std::string ToJson(const Journal& journal) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const auto text = [&](const std::string& value) {
        w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    w.StartObject();
    w.Key("state");
    const std::string_view state = ContentRollback::StateName(journal.state);
    w.String(state.data(), static_cast<rapidjson::SizeType>(state.size()));
    w.Key("previous");
    text(journal.previous);
    w.Key("target");
    text(journal.target);
    w.Key("listed");
    text(journal.listed);
    w.Key("failures");
    w.Int(journal.failures);
    w.Key("attempt");
    w.Bool(journal.attempt);
    w.Key("paths");
    w.StartArray();
    // Each path becomes a pair such as ["a/b.txt", true]. The order of the list is kept, and
    // FromJson expects exactly two elements of these types.
    for (const auto& [path, kept] : journal.paths) {
        w.StartArray();
        text(path);
        w.Bool(kept);
        w.EndArray();
    }
    w.EndArray();
    w.Key("held");
    w.StartObject();
    for (const auto& [version, until] : journal.held) {
        w.Key(version.c_str(), static_cast<rapidjson::SizeType>(version.size()));
        w.Int64(until);
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A missing member and one of another type both throw. An empty string is accepted, since an Idle
// journal has no versions to name.
std::string StringMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = engine::json::Member(object, name);
    if (!value || !value->IsString()) throw engine::FormatException(std::string("no ") + name);
    return std::string(value->GetString(), value->GetStringLength());
}

// Strict on purpose: every member must be present with its type, and the first mismatch throws.
// Read turns that into a Dropping journal, so a half-understood journal never steers a restore.
Journal FromJson(std::string_view text) {
    rapidjson::Document document;
    if (const std::string error = engine::json::Parse(document, text); !error.empty())
        throw engine::FormatException(error);
    if (!document.IsObject()) throw engine::FormatException("not an object");
    Journal journal;
    const std::string state = StringMember(document, "state");
    bool known = false;
    for (State candidate : kStates) {
        if (ContentRollback::StateName(candidate) == state) {
            journal.state = candidate;
            known = true;
        }
    }
    if (!known) throw engine::FormatException("unknown state " + state);
    journal.previous = StringMember(document, "previous");
    journal.target = StringMember(document, "target");
    journal.listed = StringMember(document, "listed");
    const rapidjson::Value* failures = engine::json::Member(document, "failures");
    const rapidjson::Value* attempt = engine::json::Member(document, "attempt");
    const rapidjson::Value* paths = engine::json::Member(document, "paths");
    const rapidjson::Value* held = engine::json::Member(document, "held");
    // The null tests come first in each pair, because Member gives a null pointer for a name it
    // does not find.
    if (!failures || !failures->IsInt() || !attempt || !attempt->IsBool() || !paths ||
        !paths->IsArray() || !held || !held->IsObject())
        throw engine::FormatException("a member is missing or of the wrong type");
    journal.failures = failures->GetInt();
    journal.attempt = attempt->GetBool();
    for (const rapidjson::Value& entry : paths->GetArray()) {
        if (!entry.IsArray() || entry.Size() != 2 || !entry[0].IsString() || !entry[1].IsBool())
            throw engine::FormatException("a path entry is not [path, kept]");
        journal.paths.emplace_back(std::string(entry[0].GetString(), entry[0].GetStringLength()),
                                   entry[1].GetBool());
    }
    for (const auto& member : held->GetObject()) {
        if (!member.value.IsInt64()) throw engine::FormatException("a hold is not a number");
        journal.held[std::string(member.name.GetString(), member.name.GetStringLength())] =
            member.value.GetInt64();
    }
    return journal;
}

Journal Read() {
    const std::optional<std::string> text = engine::files::TryReadFile(JournalFile());
    if (!text) return {};
    try {
        return FromJson(*text);
    } catch (const std::exception& e) {
        // Written atomically, so only a hand or a foreign tool can have broken it. The local
        // manifest then says what the device holds; what was kept is let go.
        engine::Debug::LogError(JournalFile().string() + " is unreadable (" + e.what() +
                                "); the kept previous content is dropped");
        // This journal exists in memory only, with no paths and no holds. The broken file stays
        // until the next step that acts on Dropping, such as Recover, removes the kept files and
        // writes an Idle journal over it.
        Journal dropping;
        dropping.state = State::Dropping;
        return dropping;
    }
}

// Changes its argument as well as the file: run-out holds leave both, so the caller goes on with
// what is stored. A hold until second 1000 is removed at 1000, the same limit IsHeld uses.
void Write(Journal& journal) {
    // Holds that have run out are of no further use.
    const std::int64_t now = ContentRollback::Now();
    std::erase_if(journal.held, [now](const auto& hold) { return hold.second <= now; });
    engine::files::EnsureDirectory(ContentRollback::Folder());
    engine::files::WriteFileAtomic(JournalFile(), ToJson(journal));
}

// An Idle journal that keeps only the holds.
void WriteIdle(Journal& journal) {
    // Resets the caller's journal too: state, versions, failures and paths are gone afterwards.
    // Callers that still need `target` or `previous` for a log line copy them first.
    Journal idle;
    idle.held = std::move(journal.held);
    journal = std::move(idle);
    Write(journal);
}

// ---- the steps ----------------------------------------------------------------------------

std::optional<fs::path> KeptFile(const std::string& path) {
    // The rollback folder must not be kept inside itself. A path that resolves to the kept folder
    // as a whole is refused too, because a link or rename there would address the folder and not
    // one file.
    if (ContentRollback::IsReservedPath(path)) return std::nullopt;
    std::optional<fs::path> kept = engine::files::ResolveInside(KeptFiles(), path);
    if (!kept || *kept == KeptFiles().lexically_normal()) return std::nullopt;
    return kept;
}

// A second name for `from` at `to`; a copy (synced by the file-system sync that follows)
// where the file system has no hard links.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
    // The link shares the file's data, so it preserves the old content only while new files are
    // renamed over the old name. Writing into the old file in place would change the kept one as
    // well.
    if (::link(from.c_str(), to.c_str()) == 0) return;
    const int error = errno;
    // An earlier run has made this name already, and what it holds stays.
    if (error == EEXIST) return;
    // These errors mean that a link is not possible here: another file system, no support for
    // links, or too many links to one file. Others, such as a missing source or a full disk, would
    // not be cured by copying and throw.
    if (error != EXDEV && error != EPERM && error != EMLINK && error != ENOTSUP)
        Fail("cannot keep " + from.string() + " as " + to.string(), error);
    std::error_code copyError;
    // The copy grows under another name and is renamed when complete. DoKeep takes an existing
    // kept name as finished, so a half-written file must not appear under it.
    const fs::path temporary = to.string() + ".copy";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, copyError);
    if (!copyError) fs::rename(temporary, to, copyError);
    if (copyError) {
        fs::remove(temporary);
        throw engine::IOException("cannot keep " + from.string() + ": " + copyError.message());
    }
}

// Keeping: every path with a previous file gets its second name, then the manifest; all of it
// durable before Updating is recorded (and only then may the batch replace anything). Done
// again at the next start when a run was killed here: a name already there stays as it is.
void DoKeep(Journal& journal) {
    const fs::path persistent = Persistent();
    for (auto& [path, kept] : journal.paths) {
        if (!kept) continue;
        const std::optional<fs::path> target = GloablVersionTool::ResolveContentPath(path);
        const std::optional<fs::path> copy = KeptFile(path);
        if (!target || !copy) {
            kept = false;
            continue;
        }
        std::error_code error;
        // The first kept name wins. When a second batch of an unfinished update comes through
        // here, the target may already be the new file, and keeping it again would lose the
        // previous content.
        if (fs::exists(*copy, error)) continue;
        if (!fs::is_regular_file(*target, error)) {
            // Gone since it was planned: nothing to keep, and nothing to put back.
            kept = false;
            // DoRestore will then remove whatever the batch puts at this path, instead of looking
            // for a kept file.
            continue;
        }
        engine::files::EnsureDirectory(copy->parent_path());
        LinkOrCopy(*target, *copy);
    }
    std::error_code error;
    // As with the files, an existing kept manifest stays, since the local one may already describe
    // newer content. Without a kept one the local manifest must exist, or LinkOrCopy throws.
    if (!fs::exists(KeptManifest(), error)) LinkOrCopy(LocalManifest(), KeptManifest());
    // The sync has to come before Updating is written. The other way round, a power loss could
    // leave a journal that allows replacing files whose kept names never reached the disk.
    SyncFileSystem();
    journal.state = State::Updating;
    Write(journal);
}

// Both holders are cleared, because either would go on describing the files that have just been
// replaced.
void ForgetLocalManifest() {
    UpdateManager::Instance().localVersionInfo = nullptr;
    GloablVersionTool::localVersionInfo = nullptr;
}

// Restoring: the kept files and manifest go back by rename, what the update added goes.
// Done again at the next start when a run was killed here: a kept file already back is no
// longer under the kept folder.
void DoRestore(Journal& journal) {
    // Repeating the loop does no harm: removing an absent file is no error here, and a kept file
    // that is gone from the kept folder has already been moved back.
    for (const auto& [path, kept] : journal.paths) {
        const std::optional<fs::path> target = GloablVersionTool::ResolveContentPath(path);
        if (!target) continue;
        std::error_code error;
        if (!kept) {
            fs::remove(*target, error);
            continue;
        }
        const std::optional<fs::path> copy = KeptFile(path);
        if (!copy || !fs::exists(*copy, error)) continue;
        engine::files::EnsureDirectory(target->parent_path());
        // The rename replaces the new file in one step, so the path holds either the new file or
        // the previous one, with nothing in between.
        if (::rename(copy->c_str(), target->c_str()) != 0)
            Fail("cannot put " + target->string() + " back", errno);
    }
    std::error_code error;
    if (fs::exists(KeptManifest(), error) &&
        ::rename(KeptManifest().c_str(), LocalManifest().c_str()) != 0)
        Fail("cannot put " + LocalManifest().string() + " back", errno);
    // The renames must be on disk before the Idle journal is. Otherwise a power loss could leave
    // mixed files and no record that a restore is due.
    SyncFileSystem();
    // Kept names can still be here after the loop: rename does nothing, and succeeds, when both
    // names are links to the same file, as they are for a file the batch had not replaced yet.
    fs::remove_all(KeptFiles(), error);
    WriteIdle(journal);
    ForgetLocalManifest();
}

// Dropping: the kept names go; the files the update replaced go with their last name.
void DoDrop(Journal& journal) {
    // Failed removals are not reported. Names left behind do no harm, because Keep clears both
    // again before a fresh keep.
    std::error_code error;
    fs::remove_all(KeptFiles(), error);
    fs::remove(KeptManifest(), error);
    WriteIdle(journal);
}

// Saves the decision, and the holds with it, before the first file moves, so a run killed during
// the restore still passes over the failed version later. DoRestore carries the holds into the
// Idle journal.
void Restore(Journal& journal, bool hold, const std::string& why) {
    journal.state = State::Restoring;
    const std::int64_t until = ContentRollback::Now() + ContentRollback::holdSeconds;
    if (hold) {
        // The two names can differ, so both are held. With the clock at 1000000 and the default of
        // 86400 seconds, both entries run until 1086400.
        for (const std::string& version : {journal.target, journal.listed})
            if (!version.empty()) journal.held[version] = until;
    }
    Write(journal);
    // Copied now because DoRestore empties the journal.
    const std::string target = journal.target, previous = journal.previous;
    DoRestore(journal);
    engine::Debug::LogError(
        "Rolled back to content " + previous + ": " + why +
        (hold ? "; " + target + " is passed over until " + ContentRollback::UtcTime(until) : ""));
}

std::string FailuresText(const Journal& journal) {
    return "content " + journal.target + " failed to start " + std::to_string(journal.failures) +
           (journal.failures == 1 ? " time" : " times") + " in a row";
}

}  // namespace

// These names are the stored form of the states. Changing one makes a journal written under the
// old name unreadable, and its kept content is then dropped.
std::string_view ContentRollback::StateName(State state) {
    switch (state) {
        case State::Idle:
            return "idle";
        case State::Keeping:
            return "keeping";
        case State::Updating:
            return "updating";
        case State::Pending:
            return "pending";
        case State::Restoring:
            return "restoring";
        case State::Dropping:
            return "dropping";
    }
    return "idle";
}

fs::path ContentRollback::Folder() {
    return Persistent() / std::string(kFolderName);
}

// Compares the first folder of the path after any leading "./": "././.rollback/files/a" and
// ".rollback" alone are reserved, ".rollbacks/a" is not.
bool ContentRollback::IsReservedPath(std::string_view contentPath) {
    while (contentPath.starts_with("./"))
        contentPath.remove_prefix(2);
    const std::string_view first = contentPath.substr(0, contentPath.find('/'));
    return first == kFolderName;
}

// 86400 gives "1970-01-02 00:00:00 UTC". That is 23 characters and the terminator, which fit the
// buffer.
std::string ContentRollback::UtcTime(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// Holds are set, pruned and judged by this one clock, so replacing `clock` moves all three
// together.
std::int64_t ContentRollback::Now() {
    return clock ? clock() : GloablVersionTool::GetTimeRandom();
}

// A snapshot: another thread may move the journal on as soon as the lock is released.
Journal ContentRollback::ReadJournal() {
    const std::lock_guard lock(journalLock);
    return Read();
}

// The plan is only returned; Keep is what saves it. The journal on disk changes here only when a
// leftover restore or drop has to be finished first.
Journal ContentRollback::PlanKeep(const VersionQueue& queue, const std::string& target,
                                  const std::string& listed) {
    const std::lock_guard lock(journalLock);
    Journal journal = Read();
    // Both steps leave `journal` Idle, so the branch for a fresh update below applies after them.
    if (journal.state == State::Restoring) DoRestore(journal);
    if (journal.state == State::Dropping) DoDrop(journal);
    // Only a fresh update takes the version in place as the previous one. With 1 kept and 2 still
    // waiting for its start, a plan for 3 leaves `previous` at 1 and starts counting failures from
    // 0.
    if (journal.state == State::Idle) {
        UpdateManager& manager = UpdateManager::Instance();
        journal.previous = manager.localVersionInfo ? manager.localVersionInfo->version : "";
    }
    // Another update before the last one started: its count starts afresh, and what is kept
    // stays the content that last started.
    if (journal.target != target) {
        journal.failures = 0;
        journal.attempt = false;
    }
    journal.state = State::Keeping;
    journal.target = target;
    journal.listed = listed;
    std::set<std::string, std::less<>> known;
    for (const auto& entry : journal.paths)
        known.insert(entry.first);
    for (const VersionFileRef& row : queue) {
        // The first record of a path stands, whether it comes from an earlier batch or from a
        // repeated row. A file the first batch added is recorded false; it exists by now, and
        // recording it again as true would keep new content as previous.
        if (!known.insert(row->path.str()).second) continue;
        const std::optional<fs::path> file =
            GloablVersionTool::ResolveContentPath(row->path.view());
        if (!file) continue;  // the batch refuses it and writes nothing
        std::error_code error;
        // What is there at planning time; DoKeep looks again before it links.
        journal.paths.emplace_back(row->path.str(), fs::is_regular_file(*file, error));
    }
    return journal;
}

// Takes a journal made by PlanKeep. When linking or syncing throws, the journal on disk stays at
// Keeping, and Recover repeats the step at the next start.
void ContentRollback::Keep(Journal plan) {
    const std::lock_guard lock(journalLock);
    // A fresh keep starts from an empty folder: what an earlier one left can only be stale.
    if (Read().state == State::Idle) {
        std::error_code error;
        fs::remove_all(KeptFiles(), error);
        fs::remove(KeptManifest(), error);
    }
    plan.state = State::Keeping;
    Write(plan);
    DoKeep(plan);
}

// Moves on only from Updating, so a second call, or one after a keep that failed, changes nothing.
void ContentRollback::Updated() {
    const std::lock_guard lock(journalLock);
    Journal journal = Read();
    if (journal.state != State::Updating) return;
    journal.state = State::Pending;
    Write(journal);
}

bool ContentRollback::Recover() {
    const std::lock_guard lock(journalLock);
    Journal journal = Read();
    switch (journal.state) {
        // An unfinished batch cannot be judged this early: the update check may still complete it.
        // ResolveBeforeScripts settles it later.
        case State::Idle:
        case State::Updating:
            return false;
        // Ends in Updating, which is then left to the check like any other unfinished batch.
        case State::Keeping:
            DoKeep(journal);
            return false;
        case State::Restoring: {
            const std::string previous = journal.previous;
            DoRestore(journal);
            engine::Debug::LogWarning("Content " + previous +
                                      " is back in place: the run that put it back was stopped "
                                      "before it had finished");
            return true;
        }
        case State::Dropping:
            DoDrop(journal);
            return false;
        case State::Pending:
            break;
    }
    // A recorded attempt that neither success nor failure has cleared means that the process ended
    // during that start. With the setting at 2, the first such end stores one failure and returns
    // false; the second restores and returns true.
    if (!journal.attempt) return false;
    return CountFailure(journal, "the app ended before its scripts had run " +
                                     std::to_string(confirmFrames) + " frames");
}

// Must run after the update check and before the scripts, as it compares the manifest in memory
// with the version the batch was taking.
bool ContentRollback::ResolveBeforeScripts() {
    const std::lock_guard lock(journalLock);
    Journal journal = Read();
    if (journal.state != State::Updating && journal.state != State::Keeping) return false;
    UpdateManager& manager = UpdateManager::Instance();
    const std::string local =
        manager.localVersionInfo ? manager.localVersionInfo->version : std::string();
    if (journal.state == State::Updating && !journal.target.empty() && local == journal.target) {
        // The check found nothing missing of the version the batch took: it finished, and was
        // killed before that was recorded.
        journal.state = State::Pending;
        Write(journal);
        return false;
    }
    // Not held: the batch was interrupted, which says nothing against the version, so a later
    // check may take it again.
    Restore(journal, false,
            "the update to " + journal.target +
                " did not finish, and this launch did not take that version up again");
    try {
        // Restore has cleared the manifest in memory, and the launch goes on with the version now
        // in place. If reading fails the answer is still true, because the files did go back.
        manager.localVersionInfo = GloablVersionTool::ReadLocalVersion(Persistent().string());
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
    return true;
}

// Every start gets a number, beginning at 1, even when no update is waiting. The attempt is stored
// before the scripts run, because a crash leaves no later chance to record it.
std::uint64_t ContentRollback::StartAttempted() {
    const std::lock_guard lock(journalLock);
    const std::uint64_t attempt = ++attempts;
    try {
        Journal journal = Read();
        if (journal.state == State::Pending && !journal.attempt) {
            journal.attempt = true;
            Write(journal);
        }
    } catch (const std::exception& e) {
        // The scripts start all the same; this start is then not counted if the app ends.
        engine::Debug::LogError(std::string("the start could not be recorded: ") + e.what());
    }
    return attempt;
}

// The lock is taken inside CountFailedStart and is free again when an exception arrives here. The
// caller is already handling a failed start and gets a plain false instead of a second error.
bool ContentRollback::StartFailed(const std::string& why) {
    try {
        return CountFailedStart(why);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("the failed start could not be recorded: ") + e.what());
        return false;
    }
}

bool ContentRollback::CountFailedStart(const std::string& why) {
    const std::lock_guard lock(journalLock);
    Journal journal = Read();
    // Without an update waiting for its first start there is nothing to go back to, so the failure
    // is not counted.
    if (journal.state != State::Pending) return false;
    return CountFailure(journal, why);
}

bool ContentRollback::CountFailure(Journal& journal, const std::string& why) {
    ++journal.failures;
    // This start has been judged; a flag left set would make Recover count it a second time.
    journal.attempt = false;
    // A setting of 0 or less acts as 1. With 2, the first failure stores a count of 1 and warns,
    // and the second goes to Restore, which writes the journal itself.
    if (journal.failures >= std::max(failedStartsToRestore, 1)) {
        Restore(journal, true, FailuresText(journal) + " (last: " + why + ")");
        return true;
    }
    Write(journal);
    engine::Debug::LogWarning("Content " + journal.target + " did not start: " + why + "; " +
                              std::to_string(journal.failures) + " of " +
                              std::to_string(failedStartsToRestore) + " failed starts before " +
                              journal.previous + " comes back");
    return false;
}

void ContentRollback::StartSucceeded(std::uint64_t attempt) {
    const std::lock_guard lock(journalLock);
    // A confirmation can arrive late from a worker. If start 1 reports after start 2 has begun,
    // `attempts` is 2 and the report is ignored, so the kept content stays until start 2 has
    // proved itself.
    if (attempt != attempts) return;
    Journal journal = Read();
    if (journal.state != State::Pending) return;
    const std::string target = journal.target, previous = journal.previous;
    journal.state = State::Dropping;
    // Stored before the first removal. A run killed while the journal still said Pending could
    // later try to restore from a kept folder that is already partly empty.
    Write(journal);
    DoDrop(journal);
    engine::Debug::Log("Content " + target + " started; the kept content " + previous +
                       " is dropped");
}

// Works from any state except Idle, where it writes nothing. Holds survive because DoDrop ends in
// WriteIdle.
void ContentRollback::Forget() {
    const std::lock_guard lock(journalLock);
    Journal journal = Read();
    if (journal.state == State::Idle) return;
    journal.state = State::Dropping;
    Write(journal);
    DoDrop(journal);
}

bool ContentRollback::IsHeld(const std::string& version, std::int64_t* until) {
    const std::lock_guard lock(journalLock);
    const Journal journal = Read();
    const auto it = journal.held.find(version);
    // Holds are pruned only when the journal is written, so a run-out one can still be listed and
    // the time has to be compared. `until` is left untouched when the answer is false.
    if (it == journal.held.end() || it->second <= Now()) return false;
    if (until) *until = it->second;
    return true;
}

}  // namespace Brivok
