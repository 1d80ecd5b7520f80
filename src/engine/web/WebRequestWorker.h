#pragma once

// Internal to the engine layer: the thread that carries out web requests. One worker owns one
// libcurl multi handle, so every transfer of the process shares its connection cache
// (keep-alive, HTTP/2 multiplexing where the server offers it) and its DNS cache.
//
// The main thread and the worker meet at two locked queues: commands (start, cancel) going in,
// outcomes coming out. Neither lock is ever held while the other is taken, nor while libcurl
// runs. Progress is published through atomics that the main thread reads at any time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine::detail {

// Body bytes received over the network by every transfer of the process so far.
std::uint64_t NetworkBytesReceived();

struct TransferProgress {
    std::atomic<std::uint64_t> received{0};
    // 0 while unknown (no Content-Length yet, or none at all).
    std::atomic<std::uint64_t> expected{0};
};

// Everything the worker needs to carry out one request; built on the main thread.
struct TransferOrder {
    std::uint64_t id = 0;
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;  // "Name: value"
    std::optional<std::string> body;
    long timeoutSeconds = 0;  // 0: none
    // Set for file:// URLs and plain paths: the worker reads this file instead.
    std::optional<std::filesystem::path> file;
    std::shared_ptr<TransferProgress> progress;
};

using Header = std::pair<std::string, std::string>;

// How a transfer ended, as neutral facts; the main thread turns them into a result.
struct TransferOutcome {
    std::uint64_t id = 0;
    int curlCode = 0;   // CURLE_OK when the exchange completed
    int fileError = 0;  // errno of a failed file read
    long status = 0;    // last HTTP status received (0: none)
    std::string body;
    std::vector<Header> headers;  // of the final response
};

class WebRequestWorker {
public:
    // Starts the thread. Throws std::runtime_error when libcurl cannot be set up.
    WebRequestWorker();
    // Cancels every transfer still running and joins the thread.
    ~WebRequestWorker();
    WebRequestWorker(const WebRequestWorker&) = delete;
    WebRequestWorker& operator=(const WebRequestWorker&) = delete;

    void Submit(TransferOrder order);
    // The transfer stops as soon as the worker sees this; no outcome follows for it (one that
    // was already queued may still arrive, and is the caller's to drop).
    void Cancel(std::uint64_t id);

    // Every outcome queued so far, oldest first.
    std::vector<TransferOutcome> TakeOutcomes();
    // Blocks until an outcome is queued or the deadline passes; true when one is queued.
    bool WaitForOutcomes(std::chrono::steady_clock::time_point deadline);

private:
    struct Command;
    struct Transfer;
    class Loop;

    void Post(Command command);

    std::unique_ptr<Loop> loop_;  // the worker thread's own state

    std::mutex commandsMutex_;
    std::vector<Command> commands_;

    std::mutex outcomesMutex_;
    std::condition_variable outcomesReady_;
    std::vector<TransferOutcome> outcomes_;

    std::thread thread_;
};

}  // namespace engine::detail
