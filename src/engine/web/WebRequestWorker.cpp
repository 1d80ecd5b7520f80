#include "engine/web/WebRequestWorker.h"

#include <curl/curl.h>
#include <fcntl.h>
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
// The worker also wakes this often on its own, so that a missed wake-up costs a second at most.
constexpr int kPollMilliseconds = 1000;

void InitCurlOnce() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        throw std::runtime_error(std::string("libcurl cannot start: ") + curl_easy_strerror(init));
    }
}

std::atomic<std::uint64_t> networkBytesReceived{0};

}  // namespace

struct WebRequestWorker::Command {
    enum class Kind { Start, Cancel, Stop } kind;
    TransferOrder order;   // Start
    std::uint64_t id = 0;  // Cancel
};

struct WebRequestWorker::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    TransferOrder order;
    std::string body;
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
            auto transfer = std::make_unique<Transfer>();
            transfer->order = std::move(order);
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
            outcome.body = std::move(transfer->body);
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
        try {
            std::string chunk(kFileChunk, '\0');
            for (;;) {
                const ssize_t got = ::read(fd, chunk.data(), chunk.size());
                if (got < 0) {
                    if (errno == EINTR) continue;
                    outcome.fileError = errno;
                    break;
                }
                if (got == 0) break;
                outcome.body.append(chunk.data(), static_cast<std::size_t>(got));
                order.progress->received.store(outcome.body.size(), std::memory_order_relaxed);
            }
        } catch (const std::bad_alloc&) {
            outcome.fileError = ENOMEM;
        }
        ::close(fd);
        return outcome;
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
        // The body goes at once: waiting for "100 Continue" only costs a round trip.
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }

    // libcurl's callbacks are C: nothing may be thrown through them.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        try {
            if (transfer.body.empty()) {
                curl_off_t expected = -1;
                curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
                if (expected > 0) {
                    const auto known = static_cast<std::uint64_t>(expected);
                    transfer.order.progress->expected.store(known, std::memory_order_relaxed);
                    transfer.body.reserve(static_cast<std::size_t>(std::min(known, kMaxReserve)));
                }
            }
            transfer.body.append(data, length);
        } catch (...) {
            return 0;  // ends the transfer with a write error
        }
        transfer.order.progress->received.store(transfer.body.size(), std::memory_order_relaxed);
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

}  // namespace engine::detail
