/*
 * Forwards named events to the Adjust and AppsFlyer SDK objects that Current() returns. For
 * Adjust, Launch starts the SDK and then a frame task that fills eventNameToToken; the event
 * methods look names up there and drop those without an entry, including events sent before the
 * mapping has arrived. AppsFlyer needs no mapping: its Launch stores a key, and AddEvent uses that
 * key being non-empty as the sign that it was launched.
 */
#include <fmt/format.h>

#include "engine/core/Debug.h"
#include "engine/platform/Application.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/AttributionSdk.h"
#include "update/UpdateManager.h"

namespace Brivok {

namespace {
// The shell's optional log lines follow the configuration's logging switch.
bool LoggingOn() {
    // Asked again on each call, so the result is not cached here.
    return UpdateManager::Instance().LogIsOpen();
}
}  // namespace

// ---- Adjust -------------------------------------------------------------------------------

void ADJustMgr::Launch(const std::string& appToken, bool isSadnBox) {
    AdjustConfig config;
    config.appToken = appToken;
    config.environment = isSadnBox ? AdjustEnvironment::Sandbox : AdjustEnvironment::Production;
    config.logLevel = "Info";
    // The lambda captures nothing, so it stays valid however long the SDK keeps the configuration.
    config.logCallback = [](const std::string& line) { engine::Debug::Log(line); };
    config.urlStrategy = "india";
    // Start comes before the mapping load, because loaded entries are what let events through to
    // TrackEvent.
    AdjustSdk::Current().Start(config);
    StartFrameTask(LoadMapping(appToken));
}

// "a:1\r\nb:2|a:3|c:4" yields a:1 and b:2; the repeated a ends the parse, so c is not read either.
std::vector<std::pair<std::string, std::string>> ADJustMgr::ParseMapping(std::string text) {
    // The search resumes at the same index, now holding the single "|", so adjacent line ends are
    // each replaced.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.replace(at, 2, "|");
    }
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('|', begin);
        // Without a further "|", end is npos and the oversized count makes substr take the rest of
        // the text.
        const std::string entry = text.substr(begin, end - begin);
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos) break;  // also the empty entry after a last line end
        std::string name = entry.substr(0, colon);
        // A second colon ends the token: "x:tok:note" has colons at 1 and 5, so 5 - 1 - 1 = 3
        // characters, "tok", are kept.
        const std::size_t next = entry.find(':', colon + 1);
        std::string eventToken = entry.substr(
            colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
        bool seen = false;
        for (const auto& known : entries)
            seen = seen || known.first == name;
        if (seen) break;
        entries.emplace_back(std::move(name), std::move(eventToken));
        if (end == std::string::npos) break;
        // begin is at most text.size(), which substr accepts, so a closing "|" just yields an
        // empty entry.
        begin = end + 1;
    }
    return entries;
}

// The token is taken by value because the coroutine outlives the reference that Launch received.
engine::FrameTask ADJustMgr::LoadMapping(std::string appToken) {
    token = appToken;
    auto request = engine::WebRequest::Get(engine::Application::streamingAssetsPath() + "/adjust/" +
                                           token + ".txt");
    co_await request->SendWebRequest();
    // A failed request leaves the text empty and so ends in the same warning as an empty file;
    // token stays set either way.
    const bool read = request->result() == engine::WebRequest::Result::Success &&
                      request->downloadHandler() != nullptr;
    const std::string text = read ? request->downloadHandler()->text() : std::string();
    if (text.empty()) {
        engine::Debug::LogWarning("adjust config == null");
        co_return;
    }
    for (auto& [name, eventToken] : ParseMapping(text)) {
        if (eventNameToToken.count(name)) break;  // a second Launch re-reads the same names
        // Logged before the moves below, which leave both strings with unspecified contents.
        engine::Debug::Log("adjust -------------- key = " + name + "  value = " + eventToken);
        eventNameToToken.emplace(std::move(name), std::move(eventToken));
    }
}

// Returns a pointer into the map. Adding entries to a std::map does not move existing ones, so it
// stays valid until its entry is erased.
const std::string* ADJustMgr::TokenOf(const std::string& eventName) const {
    auto it = eventNameToToken.find(eventName);
    return it == eventNameToToken.end() ? nullptr : &it->second;
}

// Stays silent while token is empty, that is, until LoadMapping has begun to run.
void ADJustMgr::ReportUnmapped(const std::string& eventName) const {
    if (LoggingOn() && !token.empty()) {
        engine::Debug::Log("Error 未找到 上报事件 eventName = " + eventName);
    }
}

void ADJustMgr::AddEvent(const std::string& eventName) {
    const std::string* eventToken = TokenOf(eventName);
    if (!eventToken) return ReportUnmapped(eventName);
    AdjustSdk::Current().TrackEvent(AdjustEvent{*eventToken, std::nullopt, {}});
    if (LoggingOn()) {
        engine::Debug::Log("上报事件 eventName = " + eventName + " eventToken = " + *eventToken);
    }
}

void ADJustMgr::AddDeposit(const std::string& eventName, double amount,
                           const std::string& currency) {
    const std::string* eventToken = TokenOf(eventName);
    if (!eventToken) return ReportUnmapped(eventName);
    // The pair is amount first, then currency, matching AdjustEvent::revenue.
    AdjustSdk::Current().TrackEvent(AdjustEvent{*eventToken, std::make_pair(amount, currency), {}});
    if (LoggingOn()) {
        engine::Debug::Log(
            fmt::format("上报事件 eventName = {} eventToken = {} amount = {}currency = {}",
                        eventName, *eventToken, amount, currency));
    }
}

void ADJustMgr::AddEventWithParameter(const std::string& eventName, const std::string& key,
                                      const std::string& value) {
    const std::string* eventToken = TokenOf(eventName);
    // Unlike in the two methods above, an unmapped name is dropped here without a log line.
    if (!eventToken) return;
    AdjustSdk::Current().TrackEvent(AdjustEvent{*eventToken, std::nullopt, {{key, value}}});
}

// ---- AppsFlyer ----------------------------------------------------------------------------

void AppsFlyerMgr::Launch(const std::string& key) {
    token = key;
    if (LoggingOn()) {
        engine::Debug::Log("appsFlyer launch appId = " + engine::Application::identifier());
    }
    // Init passes the key and app identifier before Start begins the SDK's work.
    AppsFlyerSdk::Current().Init(key, engine::Application::identifier());
    AppsFlyerSdk::Current().Start();
}

void AppsFlyerMgr::AddEvent(const std::string& eventName, const std::string& _key,
                            const std::string& _value) {
    if (token.empty()) return;
    if (LoggingOn()) {
        engine::Debug::Log("appsFlyer eventName = " + eventName + "  key = " + _key +
                           "  value = " + _value);
    }
    AppsFlyerSdk::Current().SendEvent(eventName, {{_key, _value}});
}

}  // namespace Brivok
