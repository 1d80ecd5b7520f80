/*
 * Brings the content files that manifest rows describe onto the disk and keeps the local manifest
 * in step. A FileDownload writes to a temporary beside its target, Check compares size and digest
 * with the row, and StoreReceived renames the file into place before it records the row. Hashing,
 * listing and deleting run on two shared worker threads, whose results the main thread picks up
 * through atomics, frame by frame. A row must pass CheckSafePath before RowDownload or
 * HeldFileCheck sees it, because both use the resolved path without testing it.
 */
#include "update/ContentFetch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "common/FileTool.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "update/ContentRollback.h"
#include "update/GloablVersionTool.h"
#include "update/UpdateManager.h"

namespace Brivok::detail {

// A row without a version of its own is fetched from the latest version's folder. With version
// "12" and path "ui/a" the address ends in "/12/ui/a".
std::string RemoteFileUrl(const VersionFileInfo& row) {
    UpdateManager& manager = UpdateManager::Instance();
    const std::string_view version =
        row.version.empty() ? std::string_view(manager.latestVersion) : row.version.view();
    return manager.GetRemotePlatformPath("") + "/" + std::string(version) + "/" + row.path;
}

// The shipped files lie directly under the streaming assets, with no version folder in between.
std::string ShippedFileUrl(const VersionFileInfo& row) {
    return engine::Application::streamingAssetsPath() + "/" + row.path;
}

// ---- one file to disk ---------------------------------------------------------------------

namespace {

// Accepts exactly 32 hex digits in either case, so no slash or dot can get from a digest into a
// file name.
bool IsDigest(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Send writes this suffix and SplitPartName looks for it. Parts left on disk under another suffix
// would not be found by the sweep.
constexpr std::string_view kPartSuffix = ".part";

// The parts that downloads are writing now (main thread only).
std::set<std::filesystem::path>& PartsInUse() {
    // The set has no lock, which is why worker jobs must not touch it.
    static std::set<std::filesystem::path> parts;
    return parts;
}

}  // namespace

// The resumable_ initializer reads the member expected_, as the parameter has been moved from by
// then; resumable_ must therefore stay declared after expected_. Without a well-formed digest the
// download quietly becomes a plain one.
FileDownload::FileDownload(std::string address, std::filesystem::path target,
                           std::optional<Expected> expected, int stallSeconds, bool resumable)
    : address_(std::move(address)),
      target_(std::move(target)),
      expected_(std::move(expected)),
      stallSeconds_(stallSeconds),
      // The digest becomes part of a file name: only a well-formed one.
      resumable_(resumable && expected_ && IsDigest(expected_->md5)) {}

FileDownload::~FileDownload() {
    // A resumable transfer that the network cut off keeps what arrived for the next attempt;
    // a wrong body, an HTTP error or a file that could not be written does not.
    const bool keep = resumable_ && request_ && request_->isDone() &&
                      request_->result() == engine::WebRequest::Result::ConnectionError &&
                      static_cast<const engine::DownloadHandlerFile&>(*request_->downloadHandler())
                              .writeError() == 0;
    // The decision to keep the part is taken from the request above, before it is disposed of. A
    // download dropped while still running is not done, so its part goes too.
    if (request_) request_->Dispose();
    // Only the download that holds the claim gives it up: one that found the part taken in Send
    // has resumable_ set to false. After Store the path is empty and nothing is left to do here.
    if (resumable_ && !temporary_.empty()) PartsInUse().erase(temporary_);
    if (!temporary_.empty() && !keep) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

// Prepares the temporary, then starts the transfer. Returns null when the disk refuses, and leaves
// request_ unset, so that progress and bytes read 0 and Check reports FetchFailed.
std::shared_ptr<engine::WebRequestAsyncOperation> FileDownload::Send() {
    std::uint64_t resumeFrom = 0;
    try {
        engine::files::EnsureDirectory(target_.parent_path());
        if (resumable_) {
            temporary_ = target_;
            // The digest in the name ties the part to one content: when the manifest lists a new
            // digest, the old part is not continued. Lower case makes the same digest give the
            // same name however the manifest writes it.
            temporary_ += "." + engine::strings::ToLower(expected_->md5) + std::string(kPartSuffix);
            // Another download of the same file writes that part already: this one fetches
            // the file whole into a temporary of its own.
            if (!PartsInUse().insert(temporary_).second) resumable_ = false;
        }
        // Tested anew rather than joined to the block above, which may just have turned resumable_
        // off.
        if (resumable_) {
            std::error_code error;
            // A missing part sets the error and the transfer starts at 0. For a row of 1000 bytes,
            // a part of 400 resumes at 400 and a part of 1000 at 999, so that one byte is still
            // asked for.
            const auto held = std::filesystem::file_size(temporary_, error);
            // A whole one (killed before its rename) is checked again through its last byte.
            if (!error && held > 0 && expected_->size > 0)
                resumeFrom = std::min<std::uint64_t>(held, expected_->size - 1);
        } else {
            temporary_ = engine::files::CreateTemporaryBeside(target_);
        }
    } catch (const engine::IOException& e) {
        engine::Debug::LogError(std::string("could not store ") + e.what());
        return nullptr;
    }
    request_ = engine::WebRequest::Get(address_);
    request_->SetStallLimit(stallSeconds_, kStallFloorBytesPerSecond);
    // One byte past the declared size is enough to know the body is not the row's.
    const std::uint64_t limit = expected_ ? expected_->size + 1 : engine::DownloadHandler::kNoLimit;
    auto handler = std::make_unique<engine::DownloadHandlerFile>(temporary_, limit);
    // Has to be set while the handler is still ours; the next line moves it into the request.
    handler->SetResumeFrom(resumeFrom);
    request_->SetDownloadHandler(std::move(handler));
    return request_->SendWebRequest();
}

float FileDownload::progress() const {
    return request_ ? request_->downloadProgress() : 0.0f;
}

std::uint64_t FileDownload::bytes() const {
    return request_ ? request_->downloadedBytes() : 0;
}

// Judges the transfer from the most basic failure to the finest one, and changes nothing, so Store
// can ask again.
FileDownload::Verdict FileDownload::Check() const {
    if (!request_) return Verdict::FetchFailed;
    const auto& file =
        static_cast<const engine::DownloadHandlerFile&>(*request_->downloadHandler());
    // Comes before the request's result, so a full disk is not taken for a network failure:
    // StoreReceived retries after FetchFailed but gives up on CannotStore.
    if (file.writeError() != 0) return Verdict::CannotStore;
    if (request_->result() != engine::WebRequest::Result::Success) return Verdict::FetchFailed;
    // Without expected values there is nothing to compare, and a successful request is enough.
    if (!expected_) return Verdict::Fetched;
    if (file.writtenBytes() != expected_->size) return Verdict::WrongSize;
    if (!engine::strings::EqualsIgnoreCase(file.md5(), expected_->md5)) return Verdict::WrongDigest;
    return Verdict::Fetched;
}

// Moves the checked temporary onto the target. If that throws, temporary_ stays set and the
// destructor removes the file.
void FileDownload::Store(bool durable) {
    if (Check() != Verdict::Fetched) {
        throw engine::InvalidOperationException("only a fetched file can be stored");
    }
    // The plain rename swaps the name in one step but does not force the data to disk; a caller
    // passing false must see to that later, as the manifest write does with its sync.
    if (durable) {
        engine::files::ReplaceWithTemporary(temporary_, target_);
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw engine::IOException("cannot write " + target_.string() + ": " + std::strerror(errno));
    }
    // Gives up the claim and forgets the path, so the destructor does not touch a name that
    // another download may have taken since.
    if (resumable_) PartsInUse().erase(temporary_);
    temporary_.clear();
}

// ---- rows ---------------------------------------------------------------------------------

bool CheckSafePath(const VersionFileInfo& row) {
    if (GloablVersionTool::ResolveContentPath(row.path)) return true;
    engine::Debug::LogError("refused a content path outside the persistent data folder: " +
                            row.path);
    return false;
}

// Dereferences the resolved path unchecked, so call it only for rows that CheckSafePath accepted.
std::unique_ptr<FileDownload> RowDownload(const std::string& address, const VersionFileInfo& row,
                                          int stallSeconds, bool resumable) {
    return std::make_unique<FileDownload>(address, *GloablVersionTool::ResolveContentPath(row.path),
                                          FileDownload::Expected{row.size, row.md5.str()},
                                          stallSeconds, resumable);
}

// ---- the shared file workers -------------------------------------------------------------

namespace {

// One queue served by up to two threads, which are started on demand and then kept. Jobs start in
// the order posted, but with two threads they may finish in another.
class FileWorkers {
public:
    static FileWorkers& Instance() {
        static FileWorkers workers;
        return workers;
    }
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    void Post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A new thread is started only when none is waiting and the limit allows it. With both
        // busy, the notify reaches nobody and the job stays queued; a thread looks at the queue
        // again before it sleeps.
        if (idle_ == 0 && threads_.size() < kThreads) {
            threads_.emplace_back([this] { Run(); });
        } else {
            wake_.notify_one();
        }
    }

private:
    // Digests are read from disk: two threads keep a disk busy without crowding the frame.
    static constexpr std::size_t kThreads = 2;

    FileWorkers() = default;
    // Jobs not yet started are dropped and running ones are waited for. The lock must be released
    // before the join, because a thread needs it to see stopping_.
    ~FileWorkers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Holds the lock except while a job runs. A thread counts as idle only while it waits, which
    // is what Post relies on.
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (stopping_) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // Released so that others can post meanwhile, and so that a job may itself post work
            // without locking itself out.
            lock.unlock();
            try {
                job();
            } catch (...) {
                // A job reports through its own state; nothing escapes the thread.
            }
            lock.lock();
        }
    }

    // Guards jobs_, idle_ and stopping_, and the growth of threads_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace

void PostFileWork(std::function<void()> job) {
    FileWorkers::Instance().Post(std::move(job));
}

// ---- files already on disk ----------------------------------------------------------------

struct HeldFileCheck::Digest {
    // Leaves kPending once, when the worker has its answer, and does not change after that.
    enum : int { kPending, kHeld, kNotHeld };
    std::atomic<int> state{kPending};
};

// Tests what is cheap at once and hashes only a regular file of the right size. In the other cases
// digest_ stays null, which means done and not held.
HeldFileCheck::HeldFileCheck(const VersionFileInfo& row) {
    const std::filesystem::path target = *GloablVersionTool::ResolveContentPath(row.path);
    std::error_code error;
    const auto status = std::filesystem::status(target, error);
    if (error || !std::filesystem::is_regular_file(status)) return;
    const auto size = std::filesystem::file_size(target, error);
    if (error || size != row.size) return;
    digest_ = std::make_shared<Digest>();
    // The job owns copies of the path and digest and a share of the state, so the check may be
    // destroyed before the worker gets to it.
    PostFileWork([digest = digest_, target, md5 = row.md5.str()] {
        // Stays false when the file cannot be read; the exception is caught so that the state is
        // still stored and done() does not wait forever.
        bool held = false;
        try {
            held = engine::strings::EqualsIgnoreCase(FileTool::GetFileMd5(target.string()), md5);
        } catch (const std::exception&) {
        }
        digest->state.store(held ? Digest::kHeld : Digest::kNotHeld, std::memory_order_release);
    });
}

bool HeldFileCheck::done() const {
    return !digest_ || digest_->state.load(std::memory_order_acquire) != Digest::kPending;
}

// Also false while the digest is pending, so the answer counts only once done() is true.
bool HeldFileCheck::held() const {
    return digest_ && digest_->state.load(std::memory_order_acquire) == Digest::kHeld;
}

// ---- parts no download can continue -------------------------------------------------------

namespace {

// Shared by the coroutine and its jobs. The plain vector needs no lock: the worker sets listed
// after its last write, and the main thread reads found only after seeing it set.
struct PartSweep {
    std::vector<std::filesystem::path> found;  // filled on the worker
    std::atomic<bool> listed{false};
    std::atomic<bool> removed{false};
};

// "<name>.<32 hex digits>.part": the file's name and the digest, or nothing.
std::optional<std::pair<std::string, std::string>> SplitPartName(const std::string& name) {
    constexpr std::size_t kDigest = 32;
    // The 2 stands for the dot before the digest and at least one character of file name, so the
    // positions computed below cannot run off the front.
    if (name.size() < kPartSuffix.size() + kDigest + 2 || !name.ends_with(kPartSuffix))
        return std::nullopt;
    // "a.ab" with a digest makes 42 characters: 42 - 5 - 32 puts the digest at 5, the dot at 4,
    // and the name is the first 4.
    const std::size_t digestAt = name.size() - kPartSuffix.size() - kDigest;
    const std::string digest = name.substr(digestAt, kDigest);
    if (name[digestAt - 1] != '.' || !IsDigest(digest)) return std::nullopt;
    return std::pair{name.substr(0, digestAt - 1), digest};
}

}  // namespace

// Lists on a worker, decides on the main thread, where PartsInUse and the manifest may be read,
// and deletes on a worker again. The manifest is taken by value so that it lives through the
// waits.
engine::FrameTask RemoveStaleParts(std::shared_ptr<VersionInfo> manifest) {
    if (!manifest) co_return;
    const std::filesystem::path base =
        std::filesystem::path(engine::Application::persistentDataPath()).lexically_normal();
    auto sweep = std::make_shared<PartSweep>();
    PostFileWork([sweep, base] {
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::recursive_directory_iterator
                 it(base, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            // The kept previous version is no download's to clear.
            if (it.depth() == 0 && it->path().filename() == ContentRollback::kFolderName) {
                // The continue alone would still let the next increment descend into the folder.
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(error)) continue;
            if (SplitPartName(it->path().filename().string())) sweep->found.push_back(it->path());
        }
        sweep->listed.store(true, std::memory_order_release);
    });
    while (!sweep->listed.load(std::memory_order_acquire))
        co_await engine::NextFrame();

    std::vector<std::filesystem::path> stale;
    for (const std::filesystem::path& part : sweep->found) {
        if (PartsInUse().contains(part)) continue;
        const auto [name, digest] = *SplitPartName(part.filename().string());
        // Rebuilds the manifest path from the part's place: "ui/a.ab.<digest>.part" below the base
        // becomes "ui/a.ab". Directly in the base the relative folder is ".", which the
        // normalizing removes.
        const std::string path = (part.parent_path().lexically_relative(base) / name)
                                     .lexically_normal()
                                     .generic_string();
        const VersionFileRef row = manifest->GetVersionFileInfo(path);
        // A part stays only if its file is still listed with the same digest, for then a later
        // download can continue it.
        if (!row || !engine::strings::EqualsIgnoreCase(row->md5, digest)) stale.push_back(part);
    }
    if (stale.empty()) co_return;
    PostFileWork([sweep, stale = std::move(stale)] {
        for (const std::filesystem::path& part : stale) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
        }
        sweep->removed.store(true, std::memory_order_release);
    });
    while (!sweep->removed.load(std::memory_order_acquire))
        co_await engine::NextFrame();
}

// ---- the local manifest, durably ----------------------------------------------------------

namespace {

// Writes of the local manifest, one at a time, newest text wins.
struct ManifestWrites {
    // Held through the whole disk write, so two writes of the manifest cannot overlap.
    std::mutex mutex;
    std::uint64_t taken = 0;    // main thread: the number of the last text taken
    std::uint64_t written = 0;  // under `mutex`: the number of the last text on disk
};

ManifestWrites& Writes() {
    static ManifestWrites writes;
    return writes;
}

}  // namespace

// Sets failed to true on an error and otherwise leaves it alone, so the caller must initialize it
// and keep it alive until the task ends.
engine::FrameTask WriteLocalManifestDurably(bool& failed) {
    UpdateManager& manager = UpdateManager::Instance();
    if (!manager.localVersionInfo) co_return;
    // The text is made here, before the thread starts, so the worker never reads the manifest
    // while the main thread changes it.
    std::string text = GloablVersionTool::LocalVersionText(*manager.localVersionInfo);
    // If text 2 gets the lock before text 1, written becomes 2, and the writer of text 1 sees 2 >
    // 1 and leaves the newer file alone.
    const std::uint64_t ticket = ++Writes().taken;
    std::filesystem::path folder = engine::Application::persistentDataPath();
    std::future<void> written = std::async(
        std::launch::async, [folder = std::move(folder), text = std::move(text), ticket] {
            ManifestWrites& writes = Writes();
            std::lock_guard lock(writes.mutex);
            if (writes.written > ticket) return;  // a newer text is on disk, synced after ours
            GloablVersionTool::SyncAndWriteLocalVersion(folder, text);
            writes.written = ticket;
        });
    // Polls with a zero wait, since get() would hold up the frame until the disk is done.
    while (written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await engine::NextFrame();
    try {
        written.get();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("versions.csv could not be written: ") + e.what());
        failed = true;
    }
}

// Turns the verdict into what the caller should do: Retry where a new transfer may help, GiveUp
// where the disk is at fault. logFailures silences only failed fetches, and bytes is set only when
// the file was stored.
FetchOutcome StoreReceived(FileDownload& download, const VersionFileRef& row, bool logFailures,
                           std::uint64_t& bytes, bool durable) {
    switch (download.Check()) {
        case FileDownload::Verdict::FetchFailed:
            if (logFailures) {
                engine::Debug::LogError("下载文件" + row->path +
                                        " 失败 地址= " + download.address());
            }
            return FetchOutcome::Retry;
        case FileDownload::Verdict::CannotStore:
            // Another attempt would meet the same disk.
            engine::Debug::LogError("could not store " + row->path + ": " +
                                    download.request().error());
            return FetchOutcome::GiveUp;
        case FileDownload::Verdict::WrongSize:
            engine::Debug::LogError(row->path + ": " + std::to_string(download.bytes()) +
                                    " bytes arrived, the manifest lists " +
                                    std::to_string(row->size));
            return FetchOutcome::Retry;
        case FileDownload::Verdict::WrongDigest:
            engine::Debug::LogError("..." + row->path + "的md5对不上啊");
            return FetchOutcome::Retry;
        case FileDownload::Verdict::Fetched:
            break;
    }
    try {
        download.Store(durable);
    } catch (const std::exception& e) {
        engine::Debug::LogError("could not store " + row->path + ": " + e.what());
        return FetchOutcome::GiveUp;
    }
    UpdateManager& manager = UpdateManager::Instance();
    // Comes after Store, so the manifest does not list a file that failed to reach its place. This
    // changes the manifest in memory only; WriteLocalManifestDurably puts it on disk.
    if (manager.localVersionInfo) manager.localVersionInfo->UpdateVersionFileInfo(row);
    bytes = download.bytes();
    return FetchOutcome::Stored;
}

}  // namespace Brivok::detail
