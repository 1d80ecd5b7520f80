#pragma once

// Internal to the engine layer: a thread that carries out web requests. One worker owns one
// libcurl multi handle, so every transfer it runs shares its connection cache (keep-alive,
// HTTP/2 multiplexing where the server offers it) and its DNS cache. The engine's request
// service keeps two, and gives each new transfer to the less busy one (the first when both
// are idle, so requests made one after another share a connection).
//
// The main thread and the worker meet at two locked queues: commands (start, cancel) going in,
// outcomes coming out. Each side takes a whole queue at once, by swapping vectors, so a batch
// costs one lock and no allocation; the worker is woken once for the commands posted while it
// was busy. Neither lock is ever held while the other is taken, nor while libcurl runs.
// Progress is published through atomics that the main thread reads at any time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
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
std::uint64_t NetworkConnectionsOpened();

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
    // A transfer that averages fewer than `minBytesPerSecond` over `stallSeconds` (or takes as
    // long to connect) ends as timed out; 0 seconds: no such limit.
    long stallSeconds = 0;
    long minBytesPerSecond = 1;
    // The body goes into this file instead of memory.
    std::optional<std::filesystem::path> bodyFile;
    // The bodyFile already holds this many bytes of the body: only the rest is asked for (a
    // range request); a server that answers with the whole body has it written from the start.
    std::uint64_t resumeFrom = 0;
    // A longer body stops the transfer.
    std::uint64_t maxBodyBytes = std::numeric_limits<std::uint64_t>::max();
    // Set for file:// URLs and plain paths: the worker reads this file instead.
    std::optional<std::filesystem::path> file;
    std::shared_ptr<TransferProgress> progress;
};

// How a transfer ended, as neutral facts; the main thread turns them into a result.
struct TransferOutcome {
    std::uint64_t id = 0;
    int curlCode = 0;             // CURLE_OK when the exchange completed
    int fileError = 0;            // errno of a failed file read
    long status = 0;              // last HTTP status received (0: none)
    std::string body;             // empty when it went to the order's bodyFile
    std::string headers;          // lines of the final response, "Name: value\r\n" each
    bool bodyTooLarge = false;    // stopped at the order's maxBodyBytes
    int bodyFileError = 0;        // errno of a failed write to the order's bodyFile
    std::uint64_t bodyBytes = 0;  // received, wherever it went
    std::string bodyMd5;          // of what went to the bodyFile (lower-case hex)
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

    // Every outcome queued so far, oldest first, in place of what `into` held (its room is
    // kept for the next batch). Costs no lock while nothing is queued.
    void TakeOutcomes(std::vector<TransferOutcome>& into);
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
    std::atomic<bool> outcomesWaiting_{false};  // outcomes_ is not empty

    std::thread thread_;
};

}  // namespace engine::detail
