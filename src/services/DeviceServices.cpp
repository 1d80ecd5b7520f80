/*
 * Implements the push, sharing, web view and gallery services, with several operations only
 * writing a "[device]" log line. Push tokens may arrive on another thread: Receive puts them in a
 * locked inbox, and Update hands them to onGetToken. Push messages for scripts skip that queue and
 * go straight to the Lua function GameMain.OnReceivedMessage. WebViewTool fetches a page in a
 * frame task and reports back only on success.
 */
#include "services/DeviceServices.h"

#include <cstdio>
#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "scripting/XLuaManager.h"

namespace Brivok {

namespace {

void Device(std::string_view what) {
    engine::Debug::Log("[device] " + std::string(what));
}

// 8 shifted left by 20 bits is 8,388,608 bytes, the most that Load lets a page download hold.
constexpr std::uint64_t kMaxPageBytes = 8u << 20;

}  // namespace

// ---- FireBaseMgr --------------------------------------------------------------------------

void FireBaseMgr::Init() {
    // Scripts can set onGetToken, so it may refer to a Lua function; it is handed to lua::Release
    // when a runtime closes. The lambda captures this, and scriptsClosing_ keeps what OnClose
    // returned.
    scriptsClosing_ = lua::Runtime::OnClose(
        [this](const lua::Runtime& closing) { lua::Release(onGetToken, closing); });
    StartFrameTask(StartUp());
}

// Runs in steps over several frames: availability, then permission, then the token request. If the
// service is unavailable, the task ends and no token is requested.
engine::FrameTask FireBaseMgr::StartUp() {
    Device("push service: check dependencies");
    co_await engine::NextFrame();
    if (!PushServiceStandIn::available) {
        engine::Debug::LogError("Could not resolve all Firebase dependencies: UnavailableOther");
        co_return;
    }
    engine::Debug::Log("fireBase dependencyStatus == Firebase.DependencyStatus.Available");
    Device("push service: request notification permission");
    co_await engine::NextFrame();
    GetTokenAsync();
}

void FireBaseMgr::GetTokenAsync() {
    engine::Debug::Log("GetTokenAsync");
    // The thread below gets its own copy of this string and of the inbox pointer. It does not
    // capture this, so it does not touch the component.
    const std::string token = PushServiceStandIn::token;
    if (token.empty()) return;  // the service has none to give
    // The service answers on a thread of its own, as the real one does. The thread only fills
    // the inbox: its lines are logged on the main thread when the inbox is drained, so nothing
    // of it can outlive the log's sinks.
    std::thread([inbox = inbox_, token] { Receive(*inbox, token, true); }).detach();
}

std::string FireBaseMgr::GetToken() const {
    const std::lock_guard lock(inbox_->mutex);
    return inbox_->token;
}

// Replaces the stored token without queuing it, so onGetToken is not called, unlike with
// OnTokenReceived.
void FireBaseMgr::SetToken(std::string_view token) {
    const std::lock_guard lock(inbox_->mutex);
    inbox_->token = std::string(token);
}

void FireBaseMgr::OnTokenReceived(std::string_view token) {
    Receive(*inbox_, token, false);
}

// The token is readable through GetToken at once, but onGetToken waits for Update. If "a" and "b"
// arrive between two updates, GetToken returns "b" while the callback gets "a", then "b".
void FireBaseMgr::Receive(Inbox& inbox, std::string_view token, bool answersRequest) {
    const std::lock_guard lock(inbox.mutex);
    inbox.token = std::string(token);
    inbox.pendingTokens.push_back({std::string(token), answersRequest});
}

// Only logs the message; handing one to scripts is the job of OnReceivedMessage.
void FireBaseMgr::OnMessageReceived(std::string_view from,
                                    const std::vector<std::pair<std::string, std::string>>& data) {
    engine::Debug::LogWarning("fireBase OnMessageReceived from: " + std::string(from));
    for (const auto& [key, value] : data) {
        engine::Debug::LogWarning("fireBase OnMessageReceived key: " + key + "   value:" + value);
    }
}

void FireBaseMgr::OnReceivedMessage(std::string_view titleAndContent) {
    auto* host = engine::GameObject::FindObjectOfType<XLuaManager>();
    // With no host, Lua environment or handler, the message is dropped without a log line.
    if (!host || !host->GetLuaEnv()) return;
    lua::Function handler = host->GetGlobalFunction("GameMain", "OnReceivedMessage");
    if (!handler) return;
    // An exception from the script handler ends here as a log line and does not reach the caller.
    try {
        handler.Call<void>(std::string(titleAndContent));
    } catch (const std::exception& e) {
        engine::Debug::LogError("GameMain.OnReceivedMessage failed: " + std::string(e.what()));
    }
}

void FireBaseMgr::Update() {
    std::deque<Inbox::Arrival> tokens;
    {
        // The lock covers only the swap. The callback may itself call GetToken or OnTokenReceived,
        // which take the same lock, and tokens arriving meanwhile wait for the next Update.
        const std::lock_guard lock(inbox_->mutex);
        tokens.swap(inbox_->pendingTokens);
    }
    for (const Inbox::Arrival& arrival : tokens) {
        if (arrival.answersRequest) engine::Debug::Log("firebase token =");
        engine::Debug::LogWarning("fireBase OnTokenReceived Token: ");
        // Without a callback the arrival is used up, but the token remains available through
        // GetToken.
        if (onGetToken) onGetToken(arrival.token);
    }
}

void PushMessageStandIn::Update() {
    auto* host = engine::GameObject::FindObjectOfType<XLuaManager>();
    // Tries again on each update until the script handler exists, because OnReceivedMessage would
    // silently drop the message before then.
    if (!host || !host->GetLuaEnv() || !host->GetGlobalFunction("GameMain", "OnReceivedMessage")) {
        return;
    }
    Device("push message delivered");
    FireBaseMgr::Instance().OnReceivedMessage(message);
    // Removes this component after one delivery, so the message is not sent again.
    engine::Object::Destroy(this);
}

// ---- Share --------------------------------------------------------------------------------

std::string EscapeUriComponent(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Going through unsigned char keeps bytes above 0x7F positive; a negative value would
        // print as more than two hex digits. Text is escaped byte by byte, so a UTF-8 "é" becomes
        // "%C3%A9" and a space "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' ||
                                c == '~';
        if (unreserved) {
            out += c;
        } else {
            // Room for '%', two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

void Share::ShareText(std::string_view text) {
    Device("share sheet: " + std::string(text));
}

// Only message is escaped; text is the start of the URL and goes in unchanged. "x?text=" with "hi
// there" gives "x?text=hi%20there".
void Share::ShareTextWithWhatsApp(std::string_view text, std::string_view message) {
    Device("open URL: " + std::string(text) + EscapeUriComponent(message));
}

void Share::SendSmsMessage(std::string_view phoneNumber, std::string_view message) {
    Device("SMS composer: smsto:" + std::string(phoneNumber) + " sms_body=" + std::string(message));
}

// ---- WebViewTool --------------------------------------------------------------------------

void WebViewTool::LoadUrl(std::string_view url, std::function<void()> initCallBack) {
    // The view is copied into a string because the task can run on after this call has returned.
    StartFrameTask(Load(std::string(url), std::move(initCallBack)));
}

engine::FrameTask WebViewTool::Load(std::string url, std::function<void()> initCallBack) {
    Device("web view: load " + url);
    std::shared_ptr<engine::WebRequest> request;
    // An exception while creating the request, as for a URL it refuses, becomes a log line and
    // ends the task without calling initCallBack.
    try {
        request = engine::WebRequest::Get(url);
    } catch (const std::exception& e) {
        engine::Debug::LogError("[device] web view cannot load " + url + ": " + e.what());
        co_return;
    }
    request->SetTimeout(30);
    // The limit is set before sending, so it is in place for the whole download.
    request->downloadHandler()->SetMaxBytes(kMaxPageBytes);
    co_await request->SendWebRequest();
    if (request->result() != engine::WebRequest::Result::Success) {
        engine::Debug::LogError("[device] web view cannot load " + url + ": " + request->error());
        co_return;
    }
    Device("web view: loaded " + url + " (" + std::to_string(request->downloadedBytes()) +
           " bytes)");
    // Set only after a successful load, so a failed one leaves the previous address. It precedes
    // the callback, which therefore runs with the new address in place.
    shownUrl_ = url;
    if (initCallBack) initCallBack();
}

// ---- NativeGalleryHelper ------------------------------------------------------------------

void NativeGalleryHelper::SaveImage(engine::Texture2D* image, std::string_view album,
                                    std::string_view filename,
                                    const std::function<void(bool, std::string_view)>& callback) {
    (void)image;
    Device("gallery: save " + std::string(filename) + " to " + std::string(album) +
           " (not supported)");
    // The callback runs before SaveImage returns, and reports failure because no image is written.
    if (callback) callback(false, "Saving images to the gallery is not supported");
}

// ---- template component types ------------------------------------------------------------

void RegisterDeviceComponents() {
    engine::ComponentTypes::Register<FireBaseMgr>();
    engine::ComponentTypes::Register<WebViewTool>();
    engine::ComponentTypes::Register<NativeGalleryHelper>();
}

}  // namespace Brivok
