#pragma once

// Web requests: HTTP GET and POST over libcurl, and local files read the same way.
//
//     engine::FrameTask FetchList() {
//         auto request = engine::WebRequest::Get("https://example.org/list.txt");
//         request->SetTimeout(10);
//         co_await request->SendWebRequest();
//         if (request->result() == engine::WebRequest::Result::Success) {
//             Use(request->downloadHandler()->text());
//         } else {
//             engine::Debug::LogWarning(request->error());
//         }
//     }
//
// Addresses: http:// and https:// (certificates and host names are verified; redirects are
// followed, up to 32, to http and https only), file:// URLs (percent escapes decoded) and plain
// absolute paths, which are read as files. Other schemes end in "Unsupported Protocol".
//
// Requests belong to the main thread. The transfers run on one web worker thread per engine,
// which shares connections between requests; a finished transfer becomes visible at the start
// of the next frame (before the components' Update), so a frame task awaiting the request sees
// it in that frame. The worker is created with the first request and goes with the engine.
//
// How a request ends (result() and error()):
//   Success              the body arrived (file read, or HTTP status below 400);
//   ConnectionError      no complete response: "Cannot resolve destination host", "Cannot
//                        connect to destination host", "Request timeout", "Failed to receive
//                        data", "Response exceeds the size limit" (the download handler's
//                        maxBytes), "Cannot write <file>: <reason>" (DownloadHandlerFile),
//                        "Cannot read <file>: <reason>" (a local file), "Received no data in
//                        response", "Unable to complete SSL
//                        connection", "Destination host has an erroneous SSL certificate",
//                        "Redirect limit exceeded", "Unsupported Protocol", "Malformed URL",
//                        "Request aborted", ...;
//   ProtocolError        HTTP status 400 or above: "HTTP/1.1 404 Not Found" and the like (the
//                        body, the server's error page, is still in the download handler);
//   DataProcessingError  the download handler refused the body: "Data Processing Error, see
//                        Download Handler error" (its own error() says why).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/web/DownloadHandler.h"

namespace engine {

namespace detail {
class WebRequestService;
struct TransferOutcome;
struct TransferProgress;
}  // namespace detail

// `text` form-URL-encoded: ASCII letters and digits (whatever the locale) and the characters
// of `unescaped` stay as they are, a space becomes "+", every other byte "%XX" (upper-case hex).
std::string FormEscaped(std::string_view text, std::string_view unescaped);

// Fields for a form POST, sent form-URL-encoded in the order they were added.
class WebForm {
public:
    static constexpr std::string_view kContentType = "application/x-www-form-urlencoded";

    void AddField(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // "name=value&name=value": letters, digits and - _ . * stay, a space becomes "+", every
    // other byte "%XX".
    std::string Encode() const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

class WebRequestAsyncOperation;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
    struct Key {};  // construction goes through the factories

public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // A request of any method with a buffer download handler and no body.
    static std::shared_ptr<WebRequest> Create(std::string url, std::string method);
    static std::shared_ptr<WebRequest> Get(std::string url);
    // POST of `body` as it is, labelled with `contentType` (no label when empty).
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string contentType);
    // POST of the form's fields, form-URL-encoded.
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    // GETs whose body becomes a bundle or a texture (DownloadHandlerAssetBundle,
    // DownloadHandlerTexture).
    static std::shared_ptr<WebRequest> GetAssetBundle(std::string url);
    static std::shared_ptr<WebRequest> GetTexture(std::string url);

    WebRequest(Key, std::string url, std::string method);
    // A request still running is aborted.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Setters throw InvalidOperationException once the request has been sent.
    //
    // Replaces a header of the same name (names compare case-insensitively). Throws
    // ArgumentException for an empty name, a name that is not an HTTP token, or a value with
    // a line break or NUL in it (which would smuggle in headers of its own).
    void SetRequestHeader(std::string_view name, std::string_view value);
    std::optional<std::string> GetRequestHeader(std::string_view name) const;
    // Replaces the body; sets "Content-Type" unless `contentType` is empty.
    void SetUploadData(std::string body, std::string_view contentType);
    // Seconds for the whole request, 0 for none. Throws ArgumentException when negative.
    void SetTimeout(int seconds);
    int timeout() const { return timeout_; }
    // Ends the request as "Request timeout" once it has averaged fewer than
    // `minBytesPerSecond` (at least 1) for `seconds`, or spent as long connecting: a stalled
    // transfer stops, a slow one that keeps moving finishes however long it takes. 0 seconds
    // for none. Throws ArgumentException when negative.
    void SetStallLimit(int seconds, int minBytesPerSecond = 1);
    int stallSeconds() const { return stallSeconds_; }
    // Null is allowed: the body is then dropped.
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
    DownloadHandler* downloadHandler() const { return downloadHandler_.get(); }

    // Starts the request. Throws InvalidOperationException when it was sent before or has
    // been disposed. Needs an engine (the worker lives as long as the engine does).
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();

    // Ends a running request at once as a connection error "Request aborted"; does nothing
    // otherwise.
    void Abort();
    // Aborts a running request and drops the download handler; the request cannot be sent
    // afterwards. Destroying the request does the same.
    void Dispose();

    // Blocks the calling (main) thread until the request is done or `timeoutSeconds` of real
    // time have passed; true when done. Other requests that finish meanwhile are completed
    // too. Only for the rare caller that must not return before it has the answer; frame
    // tasks await SendWebRequest() instead. Throws InvalidOperationException when the request
    // was not sent, ArgumentException unless the timeout is positive.
    bool WaitForCompletion(double timeoutSeconds);

    bool isDone() const { return done_; }
    Result result() const { return result_; }
    // The file could not be fetched at all: no connection, or an error status. (A body that
    // its handler refused is neither.)
    bool failedToFetch() const {
        return result_ == Result::ConnectionError || result_ == Result::ProtocolError;
    }
    // Empty unless the request failed.
    const std::string& error() const { return error_; }
    // The last HTTP status received; 200 for a file read; 0 when no response came.
    long responseCode() const { return responseCode_; }
    // Share of the body received, 0 to 1: 0 while the length is unknown, 1 once done.
    float downloadProgress() const;
    std::uint64_t downloadedBytes() const;
    // Body bytes received over the network (not from files) by every request of the process
    // so far, finished or not: what a transfer-speed meter counts. Any thread may read it.
    static std::uint64_t totalBytesReceived();
    // Connections opened by every request of the process so far (a reused one is not counted
    // again). Any thread may read it.
    static std::uint64_t totalConnectionsOpened();
    // Headers of the final response (after redirects).
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const;
    std::optional<std::string> GetResponseHeader(std::string_view name) const;

private:
    friend class detail::WebRequestService;

    void RequireNotSent() const;
    void Finish(detail::TransferOutcome outcome);
    void FinishWithError(Result result, std::string error);

    std::string url_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::optional<std::string> body_;
    int timeout_ = 0;
    int stallSeconds_ = 0;
    int minBytesPerSecond_ = 1;
    std::unique_ptr<DownloadHandler> downloadHandler_;

    enum class State { Created, Running, Done, Disposed } state_ = State::Created;
    bool done_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    long responseCode_ = 0;
    // The response's header lines as they came, split into responseHeaders_ when first asked
    // for: most requests never look at them.
    mutable std::string rawResponseHeaders_;
    mutable std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::uint64_t id_ = 0;
    std::uint64_t received_ = 0;  // once done
    std::shared_ptr<detail::TransferProgress> progress_;
    std::weak_ptr<detail::WebRequestService> service_;
};

// What SendWebRequest returns: a waitable (frame tasks `co_await` it) that keeps its request
// alive.
class WebRequestAsyncOperation {
public:
    explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request)
        : request_(std::move(request)) {}
    bool IsDone() const { return request_->isDone(); }
    float progress() const { return request_->downloadProgress(); }
    WebRequest& webRequest() const { return *request_; }

private:
    std::shared_ptr<WebRequest> request_;
};

// The reason phrase of an HTTP status ("Not Found" for 404); empty for codes it does not know.
std::string_view HttpReasonPhrase(long status);

}  // namespace engine
