#include "engine/web/WebRequestWorker.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    curl_slist* headers = nullptr;
    explicit Transfer(TransferOrder o) : order(std::move(o)), sink(order) {}
    CURL* easy = nullptr;  // first two members set by the loop
    TransferOrder order;
    BodySink sink;
    bool sawLength = false;
    std::vector<Header> responseHeaders;
};

// The worker thread's state: the multi handle, the running transfers and a pool of idle easy
// handles. Touched by the worker thread only, except Wake (thread-safe by libcurl's contract)
// and construction and destruction, which happen while the thread does not run.
class WebRequestWorker::Loop {
public:
    explicit Loop(WebRequestWorker& owner) : owner_(owner) {
        InitCurlOnce();
        multi_ = curl_multi_init();
        if (!multi_) throw std::runtime_error("libcurl cannot create a multi handle");
    }

    ~Loop() {
        for (auto& [id, transfer] : transfers_)
            Release(*transfer);
        transfers_.clear();
        for (CURL* easy : idle_)
            curl_easy_cleanup(easy);
        curl_multi_cleanup(multi_);
    }

    void Wake() { curl_multi_wakeup(multi_); }

    void Run() {
        for (;;) {
            std::vector<TransferOutcome> finished;
            if (!ApplyCommands(finished)) return;
            int running = 0;
            curl_multi_perform(multi_, &running);
            Harvest(finished);
            Publish(std::move(finished));
            curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }

private:
    // False once told to stop.
    bool ApplyCommands(std::vector<TransferOutcome>& finished) {
        std::vector<Command> commands;
        {
            std::lock_guard lock(owner_.commandsMutex_);
            commands.swap(owner_.commands_);
        }
        for (Command& command : commands) {
            switch (command.kind) {
                case Command::Kind::Stop:
                    return false;
                case Command::Kind::Cancel:
                    Cancel(command.id);
                    break;
                case Command::Kind::Start:
                    Start(std::move(command.order), finished);
                    break;
            }
        }
        return true;
    }

    void Start(TransferOrder order, std::vector<TransferOutcome>& finished) {
        if (order.file) {
            finished.push_back(ReadFileTransfer(order));
            return;
        }
        const std::uint64_t id = order.id;
        try {
            auto transfer = std::make_unique<Transfer>(std::move(order));
            transfer->easy = TakeEasyHandle();
            if (!transfer->easy) throw std::bad_alloc();
            Configure(*transfer);
            const CURLMcode added = curl_multi_add_handle(multi_, transfer->easy);
            if (added != CURLM_OK) {
                Release(*transfer);
                finished.push_back(Failed(id, CURLE_FAILED_INIT));
                return;
            }
            transfers_.emplace(id, std::move(transfer));
            KeepConnectionsFor(transfers_.size());
        } catch (const std::exception&) {
            finished.push_back(Failed(id, CURLE_OUT_OF_MEMORY));
        }
    }

    void Cancel(std::uint64_t id) {
        const auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        Release(*it->second);
        transfers_.erase(it);
    }

    void Harvest(std::vector<TransferOutcome>& finished) {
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
            finished.push_back(std::move(outcome));
            Cancel(transfer->order.id);  // `message` is not used past this point
        }
    }

    void Publish(std::vector<TransferOutcome> finished) {
        if (finished.empty()) return;
        {
            std::lock_guard lock(owner_.outcomesMutex_);
            if (owner_.outcomes_.empty()) {
                owner_.outcomes_ = std::move(finished);
            } else {
                for (auto& outcome : finished)
                    owner_.outcomes_.push_back(std::move(outcome));
            }
        }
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

    CURL* TakeEasyHandle() {
        if (idle_.empty()) return curl_easy_init();
        CURL* easy = idle_.back();
        idle_.pop_back();
        curl_easy_reset(easy);
        return easy;
    }

    void Release(Transfer& transfer) {
        if (transfer.easy) {
            curl_multi_remove_handle(multi_, transfer.easy);
            if (idle_.size() < kIdleHandlesKept) {
                idle_.push_back(transfer.easy);
            } else {
                curl_easy_cleanup(transfer.easy);
            }
            transfer.easy = nullptr;
        }
        curl_slist_free_all(transfer.headers);
        transfer.headers = nullptr;
    }

    static void Configure(Transfer& transfer) {
        CURL* easy = transfer.easy;
        const TransferOrder& order = transfer.order;
        curl_easy_setopt(easy, CURLOPT_URL, order.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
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
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        if (order.timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, order.timeoutSeconds);
        if (order.stallSeconds > 0) {
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, order.stallSeconds);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, order.stallSeconds);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(order.minBytesPerSecond, 1L));
        }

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

        for (const std::string& header : order.headers)
            transfer.headers = curl_slist_append(transfer.headers, header.c_str());
        // Asked for by hand rather than through libcurl's resume option, which fails the
        // transfer when the server answers with the whole body; that body is taken instead.
        if (transfer.sink.resumedFrom() > 0) {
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

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        const std::string_view line(data, length);
        try {
            if (line.starts_with("HTTP/")) {
                // A new response (after a redirect or an interim 1xx): its headers replace.
                transfer.responseHeaders.clear();
            } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
                transfer.responseHeaders.emplace_back(strings::Trim(line.substr(0, colon)),
                                                      strings::Trim(line.substr(colon + 1)));
            }
        } catch (...) {
            return 0;
        }
        return length;
    }

    WebRequestWorker& owner_;
    CURLM* multi_ = nullptr;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<CURL*> idle_;
    std::size_t maxConnects_ = 0;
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
    bool wasEmpty = false;
    {
        std::lock_guard lock(commandsMutex_);
        wasEmpty = commands_.empty();
        commands_.push_back(std::move(command));
    }
    // Commands queued behind others ride on the wake-up that the first one sent.
    if (wasEmpty) loop_->Wake();
}

std::vector<TransferOutcome> WebRequestWorker::TakeOutcomes() {
    std::vector<TransferOutcome> taken;
    std::lock_guard lock(outcomesMutex_);
    taken.swap(outcomes_);
    return taken;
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
