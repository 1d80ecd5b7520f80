#include "engine/web/WebRequestWorker.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Strings.h"

namespace engine::detail {

namespace {

// A Content-Length is the server's word; memory is reserved for at most this much up front.
constexpr std::uint64_t kMaxReserve = 64ull << 20;
constexpr std::size_t kFileChunk = 1u << 20;
constexpr std::size_t kIdleHandlesKept = 64;
// The connection cache never holds fewer than this many connections.
constexpr std::size_t kMinConnectsKept = 8;
// The worker also wakes this often on its own, so that a missed wake-up costs a second at most.
constexpr int kPollMilliseconds = 1000;

void InitCurlOnce() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        throw std::runtime_error(std::string("libcurl cannot start: ") + curl_easy_strerror(init));
    }
}

std::atomic<std::uint64_t> networkBytesReceived{0};
std::atomic<std::uint64_t> networkConnectionsOpened{0};

// Where a transfer's body goes: into memory up to the order's limit, or into the order's file
// with its MD5 digest taken as the bytes pass, so that a file of any size costs no memory.
class BodySink {
public:
    explicit BodySink(const TransferOrder& order)
        : limit_(order.maxBodyBytes), toFile_(order.bodyFile.has_value()) {
        if (!toFile_) return;
        const bool resume = order.resumeFrom > 0;
        fd_ = ::open(order.bodyFile->c_str(),
                     (resume ? O_RDWR : O_WRONLY | O_TRUNC) | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        digest_ = EVP_MD_CTX_new();
        if (!digest_ || EVP_DigestInit_ex(digest_, EVP_md5(), nullptr) != 1) {
            error_ = ENOMEM;
            return;
        }
        if (resume) TakeInPrefix(order.resumeFrom);
    }
    // The bytes the file held before this transfer (0 unless it resumes one).
    std::uint64_t resumedFrom() const { return resumedFrom_; }
    // The server sent the whole body after all: it is written from the start.
    void StartOver() {
        if (resumedFrom_ == 0 || error_ != 0) return;
        resumedFrom_ = 0;
        size_ = 0;
        if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0 ||
            EVP_DigestInit_ex(digest_, EVP_md5(), nullptr) != 1) {
            error_ = errno != 0 ? errno : EIO;
        }
    }
    ~BodySink() {
        if (fd_ >= 0) ::close(fd_);
        EVP_MD_CTX_free(digest_);
    }
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    bool ToFile() const { return toFile_; }
    // A declared length helps only memory: it is the server's word, so at most this much is
    // reserved up front.
    void Expect(std::uint64_t bytes) {
        if (ToFile()) return;
        try {
            body_.reserve(static_cast<std::size_t>(std::min({bytes, limit_, kMaxReserve})));
        } catch (const std::bad_alloc&) {
        }
    }
    // False when the transfer must stop: past the limit, or the file cannot take the bytes.
    bool Append(const char* data, std::size_t length) {
        if (error_ != 0 || tooLarge_) return false;
        if (length > limit_ - size_) {
            tooLarge_ = true;
            return false;
        }
        if (ToFile()) {
            if (const int error = WriteAll(data, length)) {
                error_ = error;
                return false;
            }
            EVP_DigestUpdate(digest_, data, length);
        } else {
            try {
                body_.append(data, length);
            } catch (const std::bad_alloc&) {
                error_ = ENOMEM;
                return false;
            }
        }
        size_ += length;
        return true;
    }
    std::uint64_t size() const { return size_; }
    bool failed() const { return error_ != 0 || tooLarge_; }

    void Into(TransferOutcome& outcome) {
        outcome.bodyBytes = size_;
        outcome.bodyTooLarge = tooLarge_;
        outcome.bodyFileError = ToFile() ? error_ : 0;
        if (!ToFile() && error_ != 0 && outcome.curlCode == CURLE_OK)
            outcome.curlCode = CURLE_OUT_OF_MEMORY;
        outcome.body = std::move(body_);
        if (digest_ && error_ == 0) {
            unsigned char bytes[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex(digest_, bytes, &length);
            static constexpr char kHex[] = "0123456789abcdef";
            for (unsigned int i = 0; i < length; ++i) {
                outcome.bodyMd5.push_back(kHex[bytes[i] >> 4]);
                outcome.bodyMd5.push_back(kHex[bytes[i] & 15]);
            }
        }
        if (fd_ >= 0 && ::close(fd_) != 0 && outcome.bodyFileError == 0)
            outcome.bodyFileError = errno;
        fd_ = -1;
    }

private:
    // Reads the first `bytes` of the file into the digest; the file is cut there and written
    // on from its end. A file shorter than that is emptied and fetched whole.
    void TakeInPrefix(std::uint64_t bytes) {
        std::vector<char> buffer(kFileChunk);
        std::uint64_t done = 0;
        while (done < bytes) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes - done));
            const ssize_t got = ::read(fd_, buffer.data(), want);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            EVP_DigestUpdate(digest_, buffer.data(), static_cast<std::size_t>(got));
            done += static_cast<std::uint64_t>(got);
        }
        if (done < bytes) {
            done = 0;
            EVP_DigestInit_ex(digest_, EVP_md5(), nullptr);
        }
        if (::ftruncate(fd_, static_cast<off_t>(done)) != 0 ||
            ::lseek(fd_, static_cast<off_t>(done), SEEK_SET) < 0) {
            error_ = errno;
            return;
        }
        resumedFrom_ = done;
        size_ = done;
    }

    int WriteAll(const char* data, std::size_t length) const {
        while (length > 0) {
            const ssize_t written = ::write(fd_, data, length);
            if (written < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            data += written;
            length -= static_cast<std::size_t>(written);
        }
        return 0;
    }

    std::uint64_t limit_;
    bool toFile_;
    std::uint64_t size_ = 0;
    std::uint64_t resumedFrom_ = 0;
    std::string body_;
    int fd_ = -1;
    EVP_MD_CTX* digest_ = nullptr;
    int error_ = 0;
    bool tooLarge_ = false;
};

}  // namespace

struct WebRequestWorker::Command {
    enum class Kind { Start, Cancel, Stop } kind;
    TransferOrder order;   // Start
    std::uint64_t id = 0;  // Cancel
};

struct WebRequestWorker::Transfer {
    explicit Transfer(TransferOrder o) : order(std::move(o)), sink(order) {}
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;  // null when the transfer sends the loop's shared list
    TransferOrder order;
    BodySink sink;
    bool sawLength = false;
    std::string responseHeaders;  // the header lines of the final response, as received
};

// The worker thread's state: the multi handle, the running transfers and a pool of idle easy
// handles. Touched by the worker thread only, except Wake (an eventfd write) and construction
// and destruction, which happen while the thread does not run.
//
// The loop is driven by libcurl's socket interface: libcurl says which sockets it waits on and
// when its next timeout falls, one epoll set waits on all of them, and only the transfer whose
// socket is ready does any work. (Driving every transfer on every pass instead makes each of
// them poll its own socket each time, which costs more than the transfer itself once many run.)
class WebRequestWorker::Loop {
public:
    explicit Loop(WebRequestWorker& owner) : owner_(owner) {
        InitCurlOnce();
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wake_;
        if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) {
            CloseFds();
            throw std::runtime_error("the web worker cannot create its event set");
        }
        multi_ = curl_multi_init();
        noHeaders_ = curl_slist_append(nullptr, "Expect:");
        if (!multi_ || !noHeaders_) {
            if (multi_) curl_multi_cleanup(multi_);
            CloseFds();
            throw std::runtime_error("libcurl cannot create a multi handle");
        }
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &OnSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &OnTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    }

    ~Loop() {
        for (auto& [id, transfer] : transfers_)
            Release(*transfer);
        transfers_.clear();
        for (const IdleHandle& idle : idle_)
            curl_easy_cleanup(idle.easy);
        curl_multi_cleanup(multi_);  // may still tell OnSocket about sockets it closes
        curl_slist_free_all(noHeaders_);
        CloseFds();
    }

    // Wakes the worker unless a wake-up is on its way already: commands posted before the
    // worker has taken that one in ride along with it.
    void Wake() {
        if (wakePending_.exchange(true)) return;
        const std::uint64_t one = 1;
        // Fails only when the counter is about to overflow: the worker is woken already.
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }

    void Run() {
        std::array<epoll_event, 64> events{};
        for (;;) {
            if (!ApplyCommands()) return;
            RunDueTimeout();
            Harvest();
            Publish();
            const int ready =
                ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), WaitTime());
            for (int i = 0; i < ready; ++i)
                Dispatch(events[static_cast<std::size_t>(i)]);
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    // What the epoll set holds for a socket, and whether libcurl waits on it. Connection
    // sockets are opened and closed through the loop's hooks, so what the table says of them
    // is exact; any other socket of libcurl's is looked up in the set each time.
    struct Watch {
        std::uint32_t events = 0;
        bool registered = false;
        bool wanted = false;
        bool connection = false;
    };

    struct IdleHandle {
        CURL* easy;
        bool plainGet;  // its last transfer was a GET: only the per-transfer options changed
    };

    void CloseFds() {
        if (wake_ >= 0) ::close(wake_);
        if (epoll_ >= 0) ::close(epoll_);
        wake_ = epoll_ = -1;
    }

    void Dispatch(const epoll_event& event) {
        const int fd = event.data.fd;
        if (fd == wake_) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake_, &count, sizeof count);
            // Cleared before the commands are taken: one posted after this wakes again.
            wakePending_.store(false);
            return;
        }
        Watch& watch = WatchOf(fd);
        if (!watch.wanted) {
            // A connection in libcurl's cache that nobody waits on stirred (the server closed
            // it, say): libcurl looks at it when it reuses it.
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
            watch.registered = false;
            return;
        }
        int bits = 0;
        if (event.events & EPOLLIN) bits |= CURL_CSELECT_IN;
        if (event.events & EPOLLOUT) bits |= CURL_CSELECT_OUT;
        if (event.events & (EPOLLERR | EPOLLHUP)) bits |= CURL_CSELECT_ERR;
        int running = 0;
        curl_multi_socket_action(multi_, fd, bits, &running);
    }

    Watch& WatchOf(curl_socket_t socket) {
        const auto index = static_cast<std::size_t>(socket);
        if (index >= watches_.size()) watches_.resize(index + 1);
        return watches_[index];
    }

    // libcurl's timeout fell due: the transfers waiting on it run (new ones start this way).
    void RunDueTimeout() {
        if (!timeout_ || Clock::now() < *timeout_) return;
        timeout_.reset();  // the action may set the next one
        int running = 0;
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    }

    // Milliseconds until libcurl's timeout, rounded up; the poll interval without one.
    int WaitTime() const {
        if (!timeout_) return kPollMilliseconds;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*timeout_ - Clock::now());
        return static_cast<int>(
            std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kPollMilliseconds));
    }

    static int OnTimer(CURLM* /*multi*/, long milliseconds, void* user) {
        auto& loop = *static_cast<Loop*>(user);
        if (milliseconds < 0) {
            loop.timeout_.reset();
        } else {
            loop.timeout_ = Clock::now() + std::chrono::milliseconds(milliseconds);
        }
        return 0;
    }

    // libcurl says what it waits for on a socket. A connection it lets go stays in the epoll
    // set while it waits only for reading: a kept-alive connection is let go after every
    // transfer and taken up again by the next, which then costs no system call.
    static int OnSocket(CURL* /*easy*/, curl_socket_t socket, int what, void* user,
                        void* /*assigned*/) {
        auto& loop = *static_cast<Loop*>(user);
        Watch& watch = loop.WatchOf(socket);
        if (what == CURL_POLL_REMOVE) {
            watch.wanted = false;
            if (watch.registered && (!watch.connection || (watch.events & EPOLLOUT))) {
                ::epoll_ctl(loop.epoll_, EPOLL_CTL_DEL, socket, nullptr);
                watch.registered = false;
            }
            return 0;
        }
        watch.wanted = true;
        const std::uint32_t events =
            ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
        if (watch.connection && watch.registered && watch.events == events) return 0;
        epoll_event event{};
        event.events = events;
        event.data.fd = socket;
        int op = watch.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
        if (::epoll_ctl(loop.epoll_, op, socket, &event) != 0) {
            // The set knows the socket better than the table does (a closed socket leaves the
            // set on its own).
            op = errno == ENOENT ? EPOLL_CTL_ADD : errno == EEXIST ? EPOLL_CTL_MOD : -1;
            if (op < 0 || ::epoll_ctl(loop.epoll_, op, socket, &event) != 0) {
                watch.registered = false;
                return -1;
            }
        }
        watch.registered = true;
        watch.events = events;
        return 0;
    }

    // A new connection socket: whatever the table says of an earlier socket with the same
    // number is void.
    static int OnSocketOpened(void* user, curl_socket_t socket, curlsocktype /*purpose*/) {
        auto& loop = *static_cast<Loop*>(user);
        loop.WatchOf(socket) = Watch{.connection = true};
        return CURL_SOCKOPT_OK;
    }

    // Closing a socket takes it out of the epoll set.
    static int OnSocketClosed(void* user, curl_socket_t socket) {
        auto& loop = *static_cast<Loop*>(user);
        loop.WatchOf(socket) = Watch{};
        return ::close(socket);
    }

    // False once told to stop.
    bool ApplyCommands() {
        {
            std::lock_guard lock(owner_.commandsMutex_);
            commands_.swap(owner_.commands_);
        }
        bool stop = false;
        for (Command& command : commands_) {
            switch (command.kind) {
                case Command::Kind::Stop:
                    stop = true;
                    break;
                case Command::Kind::Cancel:
                    Cancel(command.id);
                    break;
                case Command::Kind::Start:
                    Start(std::move(command.order));
                    break;
            }
            if (stop) break;
        }
        commands_.clear();  // its room goes back to the main thread with the next swap
        return !stop;
    }

    void Start(TransferOrder order) {
        if (order.file) {
            finished_.push_back(ReadFileTransfer(order));
            return;
        }
        const std::uint64_t id = order.id;
        try {
            auto transfer = std::make_unique<Transfer>(std::move(order));
            transfer->easy = TakeEasyHandle(transfer->order.method == "GET");
            if (!transfer->easy) throw std::bad_alloc();
            Configure(*transfer);
            const CURLMcode added = curl_multi_add_handle(multi_, transfer->easy);
            if (added != CURLM_OK) {
                Release(*transfer);
                finished_.push_back(Failed(id, CURLE_FAILED_INIT));
                return;
            }
            transfers_.emplace(id, std::move(transfer));
            KeepConnectionsFor(transfers_.size());
        } catch (const std::exception&) {
            finished_.push_back(Failed(id, CURLE_OUT_OF_MEMORY));
        }
    }

    void Cancel(std::uint64_t id) {
        const auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        Release(*it->second);
        transfers_.erase(it);
    }

    void Harvest() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            TransferOutcome outcome;
            outcome.id = transfer->order.id;
            outcome.curlCode = message->data.result;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &outcome.status);
            long connects = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_NUM_CONNECTS, &connects);
            networkConnectionsOpened.fetch_add(static_cast<std::uint64_t>(std::max(connects, 0L)),
                                               std::memory_order_relaxed);
            transfer->sink.Into(outcome);
            outcome.headers = std::move(transfer->responseHeaders);
            finished_.push_back(std::move(outcome));
            Cancel(transfer->order.id);  // `message` is not used past this point
        }
    }

    // Hands the finished transfers over under one lock; the vectors trade places, so that
    // neither side allocates a new one for every batch.
    void Publish() {
        if (finished_.empty()) return;
        {
            std::lock_guard lock(owner_.outcomesMutex_);
            if (owner_.outcomes_.empty()) {
                owner_.outcomes_.swap(finished_);
            } else {
                for (auto& outcome : finished_)
                    owner_.outcomes_.push_back(std::move(outcome));
            }
            owner_.outcomesWaiting_.store(true, std::memory_order_release);
        }
        finished_.clear();
        owner_.outcomesReady_.notify_all();
    }

    static TransferOutcome Failed(std::uint64_t id, CURLcode code) {
        TransferOutcome outcome;
        outcome.id = id;
        outcome.curlCode = code;
        return outcome;
    }

    // Local files are read here in one go: they are small next to what a network transfer
    // waits for, and reading them needs no connection.
    static TransferOutcome ReadFileTransfer(const TransferOrder& order) {
        TransferOutcome outcome;
        outcome.id = order.id;
        const int fd = ::open(order.file->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            outcome.fileError = errno;
            return outcome;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                ::close(fd);
                outcome.fileError = EISDIR;
                return outcome;
            }
            const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
            order.progress->expected.store(size, std::memory_order_relaxed);
        }
        BodySink sink(order);
        sink.StartOver();  // a local file is read whole
        if (!sink.ToFile()) sink.Expect(order.progress->expected.load(std::memory_order_relaxed));
        try {
            std::string chunk(kFileChunk, '\0');
            for (;;) {
                const ssize_t got = ::read(fd, chunk.data(), chunk.size());
                if (got < 0) {
                    if (errno == EINTR) continue;
                    outcome.fileError = errno;
                    break;
                }
                if (got == 0 || !sink.Append(chunk.data(), static_cast<std::size_t>(got))) break;
                order.progress->received.store(sink.size(), std::memory_order_relaxed);
            }
        } catch (const std::bad_alloc&) {
            outcome.fileError = ENOMEM;
        }
        ::close(fd);
        sink.Into(outcome);
        return outcome;
    }

    // The connection cache holds as many connections as the most transfers in flight so far:
    // the ones that end leave their connection for the next, instead of closing it because
    // the cache is full while many end together.
    void KeepConnectionsFor(std::size_t inFlight) {
        if (inFlight <= maxConnects_) return;
        maxConnects_ = std::max<std::size_t>(inFlight, kMinConnectsKept);
        curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(maxConnects_));
    }

    // An idle handle when there is one. A GET takes one whose last transfer was a GET as it
    // is (Configure sets everything a GET changes); any other handle is reset first and given
    // the options every transfer shares again.
    CURL* TakeEasyHandle(bool plainGet) {
        if (idle_.empty()) {
            CURL* easy = curl_easy_init();
            if (easy) SetSharedOptions(easy);
            return easy;
        }
        auto it = idle_.end() - 1;
        if (plainGet) {
            const auto match = std::find_if(idle_.rbegin(), idle_.rend(),
                                            [](const IdleHandle& idle) { return idle.plainGet; });
            if (match != idle_.rend()) it = std::prev(match.base());
        }
        const IdleHandle taken = *it;
        idle_.erase(it);
        if (!(plainGet && taken.plainGet)) {
            curl_easy_reset(taken.easy);
            SetSharedOptions(taken.easy);
        }
        return taken.easy;
    }

    void Release(Transfer& transfer) {
        if (transfer.easy) {
            curl_multi_remove_handle(multi_, transfer.easy);
            if (idle_.size() < kIdleHandlesKept) {
                idle_.push_back({transfer.easy, transfer.order.method == "GET"});
            } else {
                curl_easy_cleanup(transfer.easy);
            }
            transfer.easy = nullptr;
        }
        curl_slist_free_all(transfer.headers);
        transfer.headers = nullptr;
    }

    // The options that are the same for every transfer.
    void SetSharedOptions(CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Only the web: no other scheme, neither asked for nor reached through a redirect.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Brivok");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &OnSocketOpened);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &OnSocketClosed);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    }

    // The options of this transfer. Every option a GET may change is set here each time, to
    // its default when the order does not use it, since a GET runs on a handle as the last GET
    // left it.
    void Configure(Transfer& transfer) {
        CURL* easy = transfer.easy;
        const TransferOrder& order = transfer.order;
        curl_easy_setopt(easy, CURLOPT_URL, order.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, std::max(order.timeoutSeconds, 0L));
        const bool stall = order.stallSeconds > 0;
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, stall ? order.stallSeconds : 0L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall ? order.stallSeconds : 0L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                         stall ? std::max(order.minBytesPerSecond, 1L) : 0L);

        if (order.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (order.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (order.method == "POST") {
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
            } else {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, order.method.c_str());
            }
            static const std::string kNoBody;
            const std::string& body = order.body ? *order.body : kNoBody;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size()));
        }

        const bool ranged = transfer.sink.resumedFrom() > 0;
        if (order.headers.empty() && !ranged) {
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, noHeaders_);
            return;
        }
        for (const std::string& header : order.headers)
            transfer.headers = curl_slist_append(transfer.headers, header.c_str());
        // Asked for by hand rather than through libcurl's resume option, which fails the
        // transfer when the server answers with the whole body; that body is taken instead.
        if (ranged) {
            const std::string range =
                "Range: bytes=" + std::to_string(transfer.sink.resumedFrom()) + "-";
            transfer.headers = curl_slist_append(transfer.headers, range.c_str());
        }
        // The body goes at once: waiting for "100 Continue" only costs a round trip.
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }

    // libcurl's callbacks are C: nothing may be thrown through them.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        if (!transfer.sawLength) {
            transfer.sawLength = true;
            long status = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            if (status != 206) transfer.sink.StartOver();
            curl_off_t expected = -1;
            curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
            if (expected > 0) {
                const auto known =
                    static_cast<std::uint64_t>(expected) + transfer.sink.resumedFrom();
                transfer.order.progress->expected.store(known, std::memory_order_relaxed);
                transfer.sink.Expect(known);
            }
        }
        // A short count ends the transfer with a write error.
        if (!transfer.sink.Append(data, length)) return 0;
        transfer.order.progress->received.store(transfer.sink.size(), std::memory_order_relaxed);
        networkBytesReceived.fetch_add(length, std::memory_order_relaxed);
        return length;
    }

    // The lines are kept as they come; the main thread splits them when they are asked for.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        const std::string_view line(data, length);
        try {
            if (line.starts_with("HTTP/")) {
                // A new response (after a redirect or an interim 1xx): its headers replace.
                transfer.responseHeaders.clear();
            } else if (line.find(':') != std::string_view::npos) {
                if (transfer.responseHeaders.empty()) transfer.responseHeaders.reserve(512);
                transfer.responseHeaders.append(line);
                if (!line.ends_with('\n')) transfer.responseHeaders.push_back('\n');
            }
        } catch (...) {
            return 0;
        }
        return length;
    }

    WebRequestWorker& owner_;
    int epoll_ = -1;
    int wake_ = -1;                             // eventfd: commands are waiting
    std::atomic<bool> wakePending_{false};      // written to wake_ and not yet read back
    std::optional<Clock::time_point> timeout_;  // libcurl's next timeout
    std::vector<Watch> watches_;                // by socket
    CURLM* multi_ = nullptr;
    curl_slist* noHeaders_ = nullptr;  // what a transfer without headers of its own sends
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<IdleHandle> idle_;
    std::size_t maxConnects_ = 0;
    std::vector<Command> commands_;          // taken from the main thread, being carried out
    std::vector<TransferOutcome> finished_;  // not yet handed over
};

WebRequestWorker::WebRequestWorker() : loop_(std::make_unique<Loop>(*this)) {
    thread_ = std::thread([this] { loop_->Run(); });
    pthread_setname_np(thread_.native_handle(), "brivok-web");
}

WebRequestWorker::~WebRequestWorker() {
    Post({Command::Kind::Stop, {}, 0});
    thread_.join();
}

void WebRequestWorker::Submit(TransferOrder order) {
    Post({Command::Kind::Start, std::move(order), 0});
}

void WebRequestWorker::Cancel(std::uint64_t id) {
    Post({Command::Kind::Cancel, {}, id});
}

void WebRequestWorker::Post(Command command) {
    {
        std::lock_guard lock(commandsMutex_);
        commands_.push_back(std::move(command));
    }
    loop_->Wake();
}

void WebRequestWorker::TakeOutcomes(std::vector<TransferOutcome>& into) {
    into.clear();
    if (!outcomesWaiting_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(outcomesMutex_);
    into.swap(outcomes_);
    outcomesWaiting_.store(false, std::memory_order_relaxed);
}

bool WebRequestWorker::WaitForOutcomes(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(outcomesMutex_);
    return outcomesReady_.wait_until(lock, deadline, [this] { return !outcomes_.empty(); });
}

std::uint64_t NetworkBytesReceived() {
    return networkBytesReceived.load(std::memory_order_relaxed);
}

std::uint64_t NetworkConnectionsOpened() {
    return networkConnectionsOpened.load(std::memory_order_relaxed);
}

}  // namespace engine::detail
