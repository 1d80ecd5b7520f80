/*
 * Sends HTTP requests through libcurl workers, and local file reads through the same path, and
 * turns each outcome into a result the main thread can read. SendWebRequest copies the settings
 * into a TransferOrder, which WebRequestService hands to one of its workers under a fresh id. The
 * engine's frame pump, or a blocking wait, later collects the outcomes, looks each id up in the
 * running table and calls Finish on the request if it still exists. Finish classifies the outcome
 * and passes the body to the download handler, which has the last word on success. Settings can
 * change only before sending.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <system_error>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"
#include "engine/web/WebRequestWorker.h"

namespace engine {

namespace detail {

// The main thread's side of the web worker: which request each running transfer belongs to.
// One per engine: the engine's frame pump holds it, so it is created with the first request
// and destroyed, worker thread and all, when the engine goes.
class WebRequestService {
public:
    // The frame pump's lambda owns the service, while current_ only observes it. Once the engine
    // drops its pumps the weak pointer expires, and the next call builds a new service for the
    // engine then current.
    static std::shared_ptr<WebRequestService> ForCurrentEngine() {
        if (auto service = current_.lock()) return service;
        Engine& engine = Engine::Current();
        auto service = std::make_shared<WebRequestService>();
        engine.AddFramePump(FramePhase::WebRequests, [service] { service->Pump(); });
        current_ = service;
        return service;
    }

    // Picks a worker, records the transfer and only then submits it, so an outcome can't come back
    // for an id that running_ lacks. Ids start at 1 and are not reused within a service. With
    // counts 0 and 0 the first worker is chosen, with 1 and 0 the second, with 1 and 1 the first
    // again.
    std::uint64_t Start(WebRequest& request, TransferOrder order) {
        const std::uint64_t id = ++lastId_;
        order.id = id;
        // The less busy worker takes it; the first when both are idle, so requests made one
        // after another keep meeting one worker and share its connection.
        const std::size_t worker = inFlight_[1] < inFlight_[0] ? 1 : 0;
        ++inFlight_[worker];
        running_.emplace(id, Running{request.weak_from_this(), worker});
        workers_[worker].Submit(std::move(order));
        return id;
    }

    // Forgets the transfer before telling the worker. An outcome that was already waiting then
    // finds no entry in Complete and is dropped, so a cancelled request is never finished a second
    // time. Unknown ids are ignored.
    void Cancel(std::uint64_t id) {
        const auto it = running_.find(id);
        if (it == running_.end()) return;
        // Copied out because erasing the entry invalidates the iterator, and the index is still
        // needed afterwards.
        const std::size_t worker = it->second.worker;
        --inFlight_[worker];
        running_.erase(it);
        workers_[worker].Cancel(id);
    }

    // Completes every request whose transfer has finished.
    void Pump() {
        // A request's handler may wait for another request, which pumps again: that inner
        // pump takes the spare vector's place, empty.
        std::vector<TransferOutcome> taken;
        // Takes over the capacity of an earlier batch. The vector is local to this call, so a
        // nested Pump can't disturb the batch that Complete is iterating over.
        taken.swap(spare_);
        for (WebRequestWorker& worker : workers_) {
            worker.TakeOutcomes(taken);
            Complete(taken);
        }
        taken.clear();
        // A nested Pump may already have put its own vector into spare_, so the roomier of the two
        // is kept.
        if (spare_.capacity() < taken.capacity()) spare_.swap(taken);
    }

    // Pumps before it sleeps, since the outcome may already be waiting. It blocks only on the
    // worker that carries this request; what the other worker finishes is picked up by the next
    // Pump.
    bool WaitUntilDone(const WebRequest& request, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            Pump();
            if (request.isDone()) return true;
            const auto it = running_.find(request.id_);
            // Without an entry no outcome can reach the request any more, for instance after a
            // handler run by Pump aborted it, so sleeping would only use up the deadline.
            if (it == running_.end()) return request.isDone();
            if (!workers_[it->second.worker].WaitForOutcomes(deadline)) {
                // One last collection after the wait gives up, for an outcome that arrived just at
                // the deadline.
                Pump();
                return request.isDone();
            }
        }
    }

private:
    struct Running {
        // Weak, so the service does not keep a request alive. When the last owner lets go, the
        // destructor runs and cancels the transfer.
        std::weak_ptr<WebRequest> request;
        std::size_t worker;
    };

    // Entry and count are removed before Finish runs, because a handler may start, abort or wait
    // for other requests and so change running_. No iterator into the map is used after that
    // point.
    void Complete(std::vector<TransferOutcome>& taken) {
        for (TransferOutcome& outcome : taken) {
            const auto it = running_.find(outcome.id);
            if (it == running_.end()) continue;  // aborted meanwhile
            // Holds the request for the length of Finish, even if its handler drops the last
            // outside reference.
            const std::shared_ptr<WebRequest> request = it->second.request.lock();
            --inFlight_[it->second.worker];
            running_.erase(it);
            if (!request) continue;
            // One request's trouble must not strand the others of this batch.
            try {
                request->Finish(std::move(outcome));
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }

    static inline std::weak_ptr<WebRequestService> current_;

    // Two workers, each with its own multi handle and connection cache: one thread of libcurl
    // spends some 20 µs of its own and the kernel's time on each small transfer, which caps a
    // batch of small files well below what the connections carry; two threads come close.
    std::array<WebRequestWorker, 2> workers_;
    // Goes up in Start and down once per transfer, in either Cancel or Complete, whichever erases
    // the entry in running_. Erasing without the decrement would skew the choice of worker from
    // then on.
    std::array<std::size_t, 2> inFlight_{};  // transfers running on each worker
    std::unordered_map<std::uint64_t, Running> running_;
    std::vector<TransferOutcome> spare_;  // room for the next batch of outcomes
    std::uint64_t lastId_ = 0;
};

}  // namespace detail

namespace {

using strings::EqualsIgnoreCase;
using strings::StartsWithIgnoreCase;

// Not std::isalnum: what counts as a letter must not change with the locale.
bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The characters HTTP allows in a token. Spaces, colons and control characters are excluded, so a
// method or header name that passes can't break up its line.
bool IsTokenChar(char c) {
    if (IsAsciiAlnum(c)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Returns 0 to 15, or -1 for a character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; a '%' that does not start one stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text: "a%20b" becomes "a b", while "100%" and "%2" stay
        // as they are. Decoding is a single pass, so "%2541" gives "%41" and not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The local file that `url` names, if it names one: a plain absolute path, or a file:// URL
// (with an empty host or "localhost"). A file URL with another host names a path that cannot
// be read, so that it fails like a missing file.
std::optional<std::filesystem::path> LocalFileOf(std::string_view url) {
    if (url.starts_with('/')) return std::filesystem::path(url);
    constexpr std::string_view kScheme = "file://";
    if (!StartsWithIgnoreCase(url, kScheme)) return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    // Removes the nine letters of the host but leaves the slash: "localhost/tmp/a" becomes
    // "/tmp/a".
    if (StartsWithIgnoreCase(rest, "localhost/")) rest.remove_prefix(9);
    // An empty path still counts as a local file, unlike nullopt, so the request is not treated as
    // a network one.
    if (!rest.starts_with('/')) return std::filesystem::path();
    return std::filesystem::path(PercentDecoded(rest));
}

// Several libcurl codes share one text where the difference would not help the caller, such as the
// certificate errors and the receive errors. Codes not listed give "Unknown Error".
std::string ConnectionErrorText(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Cannot resolve destination host";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Cannot resolve proxy";
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT:
            return "Request timeout";
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "Unsupported Protocol";
        case CURLE_URL_MALFORMAT:
            return "Malformed URL";
        case CURLE_TOO_MANY_REDIRECTS:
            return "Redirect limit exceeded";
        case CURLE_SSL_CONNECT_ERROR:
            return "Unable to complete SSL connection";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return "Destination host has an erroneous SSL certificate";
        case CURLE_GOT_NOTHING:
            return "Received no data in response";
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return "Failed to receive data";
        case CURLE_SEND_ERROR:
            return "Failed to send data";
        case CURLE_WRITE_ERROR:
            return "Unable to write data";
        case CURLE_OUT_OF_MEMORY:
            return "Out of memory";
        case CURLE_ABORTED_BY_CALLBACK:
            return "Request aborted";
        default:
            return "Unknown Error";
    }
}

}  // namespace

// ---- form -----------------------------------------------------------------------------------

void WebForm::AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

// The kept characters are tested before the space, so a caller that lists ' ' in `unescaped` keeps
// its spaces.
std::string FormEscaped(std::string_view text, std::string_view unescaped) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that shifting a byte above 127 can't give a negative index into kHex. The
        // byte 0xC3 has the halves 12 and 3 and becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlnum(c) || unescaped.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

// A field named "a b" with the value "1&2" gives "a+b=1%262". Repeated names are kept as separate
// pairs. Even a field with empty name and value adds "=", so the test for an empty `out` is true
// only before the first field.
std::string WebForm::Encode() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        if (!out.empty()) out.push_back('&');
        out += FormEscaped(name, "-_.*");
        out.push_back('=');
        out += FormEscaped(value, "-_.*");
    }
    return out;
}

// ---- construction ---------------------------------------------------------------------------

WebRequest::WebRequest(Key, std::string url, std::string method)
    : url_(std::move(url)),
      method_(std::move(method)),
      downloadHandler_(std::make_unique<DownloadHandlerBuffer>()) {}

// Only cancels: the download handler is not completed and no result is set, as nobody is left to
// read them. If the service has already gone there is nothing to cancel.
WebRequest::~WebRequest() {
    if (state_ != State::Running) return;
    if (auto service = service_.lock()) service->Cancel(id_);
}

// The method is checked here, but the URL is not: a bad one shows up as the result of the sent
// request.
std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
    if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar)) {
        throw ArgumentException("Invalid HTTP method '" + method + "'");
    }
    return std::make_shared<WebRequest>(Key{}, std::move(url), std::move(method));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return Create(std::move(url), "GET");
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body,
                                             std::string contentType) {
    auto request = Create(std::move(url), "POST");
    request->SetUploadData(std::move(body), contentType);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    return Post(std::move(url), form.Encode(), std::string(WebForm::kContentType));
}

std::shared_ptr<WebRequest> WebRequest::GetAssetBundle(std::string url) {
    auto request = Get(std::move(url));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerAssetBundle>());
    return request;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
    auto request = Get(std::move(url));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerTexture>());
    return request;
}

// ---- settings -------------------------------------------------------------------------------

void WebRequest::RequireNotSent() const {
    if (state_ == State::Disposed) throw InvalidOperationException("The web request was disposed");
    if (state_ != State::Created) {
        throw InvalidOperationException("The web request has already been sent");
    }
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    RequireNotSent();
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) {
        throw ArgumentException("Invalid HTTP header name '" + std::string(name) + "'");
    }
    // The length is given explicitly because a view made from the bare literal would end at the
    // NUL and leave it out of the search.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw ArgumentException("The value of HTTP header '" + std::string(name) +
                                "' contains a line break or NUL");
    }
    for (auto& [existing, existingValue] : headers_) {
        if (EqualsIgnoreCase(existing, name)) {
            // The entry keeps its position and the spelling of its first name, and only the value
            // changes.
            existingValue = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    for (const auto& [existing, value] : headers_) {
        if (EqualsIgnoreCase(existing, name)) return value;
    }
    return std::nullopt;
}

// The header is set first, so a rejected content type throws before the body is touched. An empty
// `contentType` leaves an earlier Content-Type header in place. An empty body still counts as a
// body.
void WebRequest::SetUploadData(std::string body, std::string_view contentType) {
    RequireNotSent();
    if (!contentType.empty()) SetRequestHeader("Content-Type", contentType);
    body_ = std::move(body);
}

void WebRequest::SetTimeout(int seconds) {
    RequireNotSent();
    if (seconds < 0) throw ArgumentException("A web request timeout cannot be negative");
    timeout_ = seconds;
}

void WebRequest::SetStallLimit(int seconds, int minBytesPerSecond) {
    RequireNotSent();
    if (seconds < 0) throw ArgumentException("A web request stall limit cannot be negative");
    stallSeconds_ = seconds;
    // A rate of 0 or less is raised to 1 byte per second rather than rejected.
    minBytesPerSecond_ = std::max(minBytesPerSecond, 1);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
    RequireNotSent();
    downloadHandler_ = std::move(handler);
}

// ---- running --------------------------------------------------------------------------------

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    RequireNotSent();
    auto service = detail::WebRequestService::ForCurrentEngine();

    // The order gets copies of the settings, as it goes to another thread while the request stays
    // readable here. Finish also needs url_ again, to tell a file from a network response.
    detail::TransferOrder order;
    order.url = url_;
    order.method = method_;
    order.file = LocalFileOf(url_);
    order.timeoutSeconds = timeout_;
    order.stallSeconds = stallSeconds_;
    order.minBytesPerSecond = minBytesPerSecond_;
    if (downloadHandler_) {
        order.maxBodyBytes = downloadHandler_->maxBytes();
        // A handler with a stream target has the body written to that file, from the offset it
        // wants to resume at.
        if (const std::filesystem::path* file = downloadHandler_->StreamTarget()) {
            order.bodyFile = *file;
            order.resumeFrom = downloadHandler_->StreamResumeFrom();
        }
    }
    order.body = body_;
    bool labelled = false;
    for (const auto& [name, value] : headers_) {
        order.headers.push_back(name + ": " + value);
        labelled = labelled || EqualsIgnoreCase(name, "Content-Type");
    }
    // libcurl would label a body of its own accord; an unlabelled body stays unlabelled.
    const bool sendsBody = body_ || (method_ != "GET" && method_ != "HEAD");
    // A header line with nothing after the colon tells libcurl to leave out the header it would
    // otherwise add.
    if (sendsBody && !labelled) order.headers.emplace_back("Content-Type:");
    // Shared with the worker, which counts into it while downloadProgress and downloadedBytes read
    // it from this side.
    progress_ = std::make_shared<detail::TransferProgress>();
    order.progress = progress_;

    state_ = State::Running;
    service_ = service;
    id_ = service->Start(*this, std::move(order));
    // The service holds the request weakly, so this operation is what keeps a request alive when
    // the caller keeps no pointer of its own. Dropping both cancels the transfer.
    return std::make_shared<WebRequestAsyncOperation>(shared_from_this());
}

void WebRequest::Abort() {
    if (state_ != State::Running) return;
    // Cancelled before the request is finished, so that a late outcome can't overwrite the
    // "Request aborted" result.
    if (auto service = service_.lock()) service->Cancel(id_);
    FinishWithError(Result::ConnectionError, "Request aborted");
}

// The order matters: Abort completes the handler as failed while it still exists, and the state is
// set last because Abort leaves it at Done.
void WebRequest::Dispose() {
    Abort();
    downloadHandler_.reset();
    state_ = State::Disposed;
}

bool WebRequest::WaitForCompletion(double timeoutSeconds) {
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(timeoutSeconds > 0) || !std::isfinite(timeoutSeconds)) {
        throw ArgumentException("WaitForCompletion needs a positive, finite timeout");
    }
    if (state_ == State::Created) {
        throw InvalidOperationException("The web request has not been sent");
    }
    if (done_) return true;
    auto service = service_.lock();
    // Reached when the engine has gone, or when the request was disposed without being sent. No
    // outcome can come then, so it returns without blocking.
    if (!service) return done_;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    return service->WaitUntilDone(*this, deadline);
}

// The state changes before the handler is told, so a call to Abort from inside the handler returns
// at once. A handler that is already done is not completed again.
void WebRequest::FinishWithError(Result result, std::string error) {
    state_ = State::Done;
    done_ = true;
    result_ = result;
    error_ = std::move(error);
    if (downloadHandler_ && !downloadHandler_->isDone()) downloadHandler_->Complete({}, false);
}

// The request counts as done from the start, so that handler code which looks at it or aborts it
// finds it finished. For a good transfer result_ stays InProgress until the handler has accepted
// or refused the body.
void WebRequest::Finish(detail::TransferOutcome outcome) {
    state_ = State::Done;
    done_ = true;
    received_ = outcome.bodyBytes;
    rawResponseHeaders_ = std::move(outcome.headers);
    responseHeaders_.clear();
    const bool local = static_cast<bool>(LocalFileOf(url_));
    if (local) {
        // A file has no HTTP status, so a successful read reports 200 and a failed one 0.
        responseCode_ = outcome.fileError == 0 ? 200 : 0;
    } else {
        responseCode_ = outcome.status;
    }

    // The first cause that matches names the error. The size limit and the write failure come
    // before curlCode, so they are reported even if the transfer also ended with a libcurl error.
    bool transferred = false;
    if (outcome.bodyTooLarge) {
        result_ = Result::ConnectionError;
        error_ = "Response exceeds the size limit";
    } else if (outcome.bodyFileError != 0) {
        result_ = Result::ConnectionError;
        // The handler is used without a null check: the order has a bodyFile only when the handler
        // gave a stream target, and the handler can't be replaced after sending. Dispose cancels
        // the transfer, so its outcome doesn't get here.
        error_ = "Cannot write " + downloadHandler_->StreamTarget()->string() + ": " +
                 std::generic_category().message(outcome.bodyFileError);
        downloadHandler_->StreamFailed(outcome.bodyFileError);
    } else if (local && outcome.fileError != 0) {
        result_ = Result::ConnectionError;
        error_ = "Cannot read " + LocalFileOf(url_)->string() + ": " +
                 std::generic_category().message(outcome.fileError);
    } else if (!local && outcome.curlCode != CURLE_OK) {
        result_ = Result::ConnectionError;
        error_ = ConnectionErrorText(outcome.curlCode);
    } else if (!local && outcome.status >= 400) {
        result_ = Result::ProtocolError;
        // The prefix is fixed, whichever protocol version was used. Status 404 gives "HTTP/1.1 404
        // Not Found", and a code without a known phrase, such as 599, just "HTTP/1.1 599".
        error_ = "HTTP/1.1 " + std::to_string(outcome.status);
        if (const auto reason = HttpReasonPhrase(outcome.status); !reason.empty()) {
            error_ += ' ';
            error_ += reason;
        }
    } else {
        transferred = true;
    }

    // Without a handler the body is dropped, and the transfer alone decides the result.
    if (!downloadHandler_) {
        if (transferred) result_ = Result::Success;
        return;
    }
    // Set, like the streamed size and checksum below, before Complete, so the handler has them
    // when it processes the body.
    downloadHandler_->source_ = url_;
    if (downloadHandler_->StreamTarget()) {
        downloadHandler_->Streamed(outcome.bodyBytes, std::move(outcome.bodyMd5));
    }
    // Failed transfers hand over their body as well, with `transferred` false, which is how an
    // error page stays readable. Their result and error were set above and are left alone.
    const bool accepted = downloadHandler_->Complete(std::move(outcome.body), transferred);
    if (!transferred) return;
    if (accepted) {
        result_ = Result::Success;
    } else {
        result_ = Result::DataProcessingError;
        error_ = "Data Processing Error, see Download Handler error";
    }
}

// ---- state ----------------------------------------------------------------------------------

float WebRequest::downloadProgress() const {
    // Failed and aborted requests report 1 too, so this tells that a request has ended, not that
    // it succeeded.
    if (done_) return 1.0f;
    if (!progress_) return 0.0f;
    // Relaxed loads are enough, as the two counters are only displayed and no other data is read
    // on the strength of them. 250 of 1000 bytes gives 0.25; should more arrive than was
    // announced, the result is capped at 1.
    const std::uint64_t expected = progress_->expected.load(std::memory_order_relaxed);
    if (expected == 0) return 0.0f;
    const std::uint64_t received = progress_->received.load(std::memory_order_relaxed);
    return std::min(
        1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(expected)));
}

std::uint64_t WebRequest::totalBytesReceived() {
    return detail::NetworkBytesReceived();
}

std::uint64_t WebRequest::totalConnectionsOpened() {
    return detail::NetworkConnectionsOpened();
}

std::uint64_t WebRequest::downloadedBytes() const {
    // Once done, the count comes from the outcome instead of the live counter.
    if (done_) return received_;
    if (!progress_) return 0;
    return progress_->received.load(std::memory_order_relaxed);
}

// Splits the raw text on the first call and then empties it, so later calls return the stored
// list. This changes mutable members despite the const, so it must not run on two threads at once.
const std::vector<std::pair<std::string, std::string>>& WebRequest::responseHeaders() const {
    if (rawResponseHeaders_.empty()) return responseHeaders_;
    std::string_view rest = rawResponseHeaders_;
    while (!rest.empty()) {
        // A last line without a line break runs to the end of the text, and the clamp on the next
        // removal keeps it from going past that end.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Lines without a colon, such as the status line or the blank one at the end, are skipped.
        // Only the first colon splits, so later ones stay in the value. Repeated headers get an
        // entry each.
        if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            responseHeaders_.emplace_back(strings::Trim(line.substr(0, colon)),
                                          strings::Trim(line.substr(colon + 1)));
        }
    }
    // Cleared only after the loop, because `rest` and `line` point into this string.
    rawResponseHeaders_.clear();
    rawResponseHeaders_.shrink_to_fit();
    return responseHeaders_;
}

// Goes through responseHeaders() so that the split has happened. Of repeated headers, such as
// Set-Cookie, only the first value is returned.
std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    for (const auto& [existing, value] : responseHeaders()) {
        if (EqualsIgnoreCase(existing, name)) return value;
    }
    return std::nullopt;
}

std::string_view HttpReasonPhrase(long status) {
    // Built on the first call and kept for the life of the process. The views point at string
    // literals, so callers may hold on to them.
    static const std::unordered_map<long, std::string_view> kPhrases = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {422, "Unprocessable Entity"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {507, "Insufficient Storage"},
        {511, "Network Authentication Required"},
    };
    const auto it = kPhrases.find(status);
    return it == kPhrases.end() ? std::string_view() : it->second;
}

}  // namespace engine
