/*
 * Sends GETs, JSON POSTs and form POSTs as coroutines that suspend until their request ends. A GET
 * parks its two callbacks in maps under a fresh id, and its task takes both out at the end and
 * calls at most one. POSTs carry no id and report through the shared callback fields, read when
 * the response arrives. When a script runtime closes, the callbacks it owns are dropped from both
 * places.
 */
#include "update/HttpTool.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/web/WebRequest.h"

namespace Brivok {

namespace {

// Gives an empty function when the id is absent, as after the closing hook in Init erased it, so
// callers test the result before calling it.
HttpTool::IdTextCallback Take(std::map<int, HttpTool::IdTextCallback>& callbacks, int id) {
    const auto it = callbacks.find(id);
    if (it == callbacks.end()) return {};
    HttpTool::IdTextCallback callback = std::move(it->second);
    callbacks.erase(it);
    return callback;
}

bool Succeeded(const engine::WebRequest& request) {
    return request.result() == engine::WebRequest::Result::Success;
}

// Returns a reference, hence the static empty string for a request without a handler. Otherwise
// the text belongs to the request, which must outlive its use.
const std::string& ResponseText(const engine::WebRequest& request) {
    static const std::string kNone;
    const engine::DownloadHandler* handler = request.downloadHandler();
    return handler ? handler->text() : kNone;
}

}  // namespace

void HttpTool::Init() {
    scriptsClosing_ = lua::Runtime::OnClose([this](const lua::Runtime& closing) {
        lua::Release(netHttpGetContent, closing);
        lua::Release(netHttpPostContent, closing);
        lua::Release(httpError, closing);
        lua::Release(openGm, closing);
        // Only entries tied to the closing runtime go; pending GETs started by C++ code keep their
        // callbacks.
        for (auto* pending : {&httpGetDict, &httpGetErrorDict})
            std::erase_if(*pending, [&](const auto& entry) {
                return lua::ReleasedBy(entry.second, closing);
            });
    });
}

int HttpTool::HttpGet(const std::string& url, IdTextCallback httpGetContent,
                      IdTextCallback onError) {
    const int requestId = ++id;
    // Both entries are stored before the task starts, so they are in place whenever it looks for
    // them. Empty callbacks are stored as well and skipped at the end.
    httpGetDict[requestId] = std::move(httpGetContent);
    httpGetErrorDict[requestId] = std::move(onError);
    StartFrameTask(GetTask(requestId, url));
    return requestId;
}

// `url` is taken by value, as in the POST tasks: the coroutine outlives the call that started it,
// and a reference could dangle after the first suspension.
engine::FrameTask HttpTool::GetTask(int requestId, std::string url) {
    auto request = engine::WebRequest::Get(std::move(url));
    request->SetTimeout(std::max(timeOut, 0));
    co_await request->SendWebRequest();
    // Taken out before the call: no id is looked up twice, and a callback that starts another
    // request finds the maps in order.
    const IdTextCallback onSuccess = Take(httpGetDict, requestId);
    // Taken even if the request succeeded, or the unused callback would stay in its map.
    const IdTextCallback onError = Take(httpGetErrorDict, requestId);
    if (Succeeded(*request)) {
        if (onSuccess) onSuccess(requestId, ResponseText(*request));
    } else if (onError) {
        onError(requestId, request->error());
    }
}

void HttpTool::HttpPost(const std::string& url, const std::string& jsonData) {
    engine::Debug::Log("HttpPost url:" + url + " jsonData = " + jsonData);
    StartFrameTask(JsonPostTask(url, jsonData));
}

engine::FrameTask HttpTool::JsonPostTask(std::string url, std::string jsonData) {
    auto request =
        engine::WebRequest::Post(std::move(url), std::move(jsonData), "application/json");
    request->SetTimeout(std::max(timeOut, 0));
    co_await request->SendWebRequest();
    const std::string& text = ResponseText(*request);
    if (Succeeded(*request)) {
        engine::Debug::Log("downloadHandler text:" + text);
        if (netHttpPostContent) netHttpPostContent(text);
    } else {
        engine::Debug::LogWarning(request->error() + "\n" + text);
    }
}

void HttpTool::HttpPost(const std::string& url, const std::map<std::string, std::string>& dic) {
    StartFrameTask(FormPostTask(url, dic));
}

engine::FrameTask HttpTool::FormPostTask(std::string url, std::map<std::string, std::string> dic) {
    engine::WebForm form;
    // The map iterates in key order, so fields given as b=2, a=1 are added as a, then b.
    for (const auto& [name, value] : dic)
        form.AddField(name, value);
    auto request = engine::WebRequest::Post(std::move(url), form);
    request->SetRequestHeader("Content-Type", "application/json");
    co_await request->SendWebRequest();
    const std::string& text = ResponseText(*request);
    if (Succeeded(*request)) {
        if (netHttpPostContent) netHttpPostContent(text);
    } else {
        if (httpError) httpError(request->error());
        engine::Debug::LogWarning(request->error() + "\n" + text);
    }
}

// For example, "a b/c~" becomes "a+b%2Fc%7E". Empty text is still encoded and returned as a
// string; only an absent one gives nullopt.
std::optional<std::string> HttpTool::UrlEncode(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return engine::FormEscaped(*text, "-_.!*()");
}

}  // namespace Brivok
