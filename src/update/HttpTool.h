#pragma once

// The shell's small HTTP client: text GETs with ids and callbacks of their own, and POSTs
// (a JSON body, or form fields) whose results go to shared callbacks. Every request runs as a
// frame task on this component; nothing blocks. Callbacks run on the main thread, in the frame
// in which their request completes.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/MonoSingleton.h"
#include "engine/core/FrameTask.h"
#include "lua/LuaRuntime.h"

namespace Brivok {

class HttpTool : public MonoSingleton<HttpTool> {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using IdTextCallback = std::function<void(int, const std::string&)>;

    // Set by the scripts; never called here.
    TextCallback netHttpGetContent;
    // The response text of every successful POST.
    TextCallback netHttpPostContent;
    // The error text of every failed form POST.
    TextCallback httpError;
    // Set by the scripts; never called here.
    std::function<void()> openGm;
    // Seconds allowed for a GET or a JSON POST.
    int timeOut = 10;

    // Starts a GET and returns its id (1 for the first of this component, then one more each
    // time). When it ends, `httpGetContent(id, text)` is called on success, or
    // `onError(id, error text)` on an HTTP error status or a network failure (timeout
    // included). Either may be empty. Once the request has ended, both are forgotten.
    int HttpGet(const std::string& url, IdTextCallback httpGetContent, IdTextCallback onError);

    // POSTs `jsonData` as "application/json"; the response text goes to netHttpPostContent, a
    // failure only to the log as a warning.
    void HttpPost(const std::string& url, const std::string& jsonData);
    // POSTs the fields form-URL-encoded, in key order, but labelled "application/json" (what
    // the servers expect), without a timeout. The response text goes to netHttpPostContent,
    // a failure to httpError and to the log.
    void HttpPost(const std::string& url, const std::map<std::string, std::string>& dic);

    // URL encoding of the UTF-8 bytes: letters, digits and - _ . ! * ( ) stay, a space becomes
    // "+", every other byte "%XX" with upper-case hexadecimal digits. None for none.
    static std::optional<std::string> UrlEncode(std::optional<std::string_view> text);

protected:
    // Lets go of the scripts' callbacks (fields and pending GETs) when their runtime closes;
    // a GET that ends afterwards reaches nobody.
    void Init() override;

private:
    engine::FrameTask GetTask(int requestId, std::string url);
    engine::FrameTask JsonPostTask(std::string url, std::string jsonData);
    engine::FrameTask FormPostTask(std::string url, std::map<std::string, std::string> dic);

    int id = 0;
    std::map<int, IdTextCallback> httpGetDict;
    std::map<int, IdTextCallback> httpGetErrorDict;
    lua::CloseSubscription scriptsClosing_;
};

}  // namespace Brivok
