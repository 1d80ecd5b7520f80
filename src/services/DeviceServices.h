#pragma once

// Device services over stand-ins for the phone's own parts: push messages (FireBaseMgr over a
// push-service stand-in), sharing (Share), an embedded web view (WebViewTool) and the gallery
// (NativeGalleryHelper). Every call that would reach the device is logged as a line starting
// with "[device] ", which is how a run and a test see what would have happened.
//
// Threads: the push service reports tokens on a worker thread of its own. Such a report only
// stores the token and queues it under a lock; FireBaseMgr's Update drains the queue on the
// main thread and only then calls the script handler onGetToken.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/MonoSingleton.h"
#include "common/Singleton.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"
#include "lua/LuaRuntime.h"

namespace Brivok {

// What the push-service stand-in answers; set from the command line before start.
struct PushServiceStandIn {
    // The registration token the service hands out, on a worker thread, after start-up; empty
    // for none.
    static inline std::string token;
    // False: the service's dependencies are missing (start-up logs the error, no token).
    static inline bool available = true;
};

class FireBaseMgr : public MonoSingleton<FireBaseMgr> {
public:
    // Called on the main thread with each token the push service reports.
    std::function<void(std::string_view)> onGetToken;

    std::string GetToken() const;
    // Replaces the token kept for the scripts; onGetToken is not called.
    void SetToken(std::string_view token);
    // The push service's events. May be entered on any thread.
    void OnTokenReceived(std::string_view token);
    void OnMessageReceived(std::string_view from,
                           const std::vector<std::pair<std::string, std::string>>& data);
    // Hands a message's text to GameMain.OnReceivedMessage as one string value; nothing
    // happens while no script runtime exists. Main thread.
    void OnReceivedMessage(std::string_view titleAndContent);

    void Update() override;

protected:
    void Init() override;

private:
    engine::FrameTask StartUp();
    void GetTokenAsync();

    // Shared with the push service's thread, which may outlive this component.
    struct Inbox {
        struct Arrival {
            std::string token;
            bool answersRequest;  // the answer to GetTokenAsync, not a later refresh
        };
        std::mutex mutex;
        std::string token;
        std::deque<Arrival> pendingTokens;
    };
    // Any thread; logs nothing (the main thread logs each arrival when it drains the inbox).
    static void Receive(Inbox& inbox, std::string_view token, bool answersRequest);
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    // Lets go of a script's onGetToken when its runtime closes (the manager outlives restarts).
    lua::CloseSubscription scriptsClosing_;
};

// Delivers one push message the way the app's Android side would: as soon as the scripts are
// running, through FireBaseMgr::OnReceivedMessage; then the component goes.
class PushMessageStandIn : public engine::Component {
public:
    std::string message;
    void Update() override;
};

class Share : public Singleton<Share> {
public:
    void ShareText(std::string_view text);
    // Opens `text` + `message` percent-encoded as a URI component (RFC 3986).
    void ShareTextWithWhatsApp(std::string_view text, std::string_view message);
    void SendSmsMessage(std::string_view phoneNumber, std::string_view message);
    void Dispose() {}
};

// RFC 3986 percent-encoding: unreserved characters stay, every other byte becomes "%XX".
std::string EscapeUriComponent(std::string_view text);

class WebViewTool : public engine::Component {
public:
    // Loads the page; once it has loaded, calls initCallBack (if any) and shows it. A page that
    // does not load is logged as an error.
    void LoadUrl(std::string_view url, std::function<void()> initCallBack);
    // The URL the view shows; empty until a page has loaded.
    const std::string& shownUrl() const { return shownUrl_; }

private:
    engine::FrameTask Load(std::string url, std::function<void()> initCallBack);
    std::string shownUrl_;
};

class NativeGalleryHelper : public engine::Component {
public:
    // Stores nothing; answers the callback with (false, reason) at once.
    void SaveImage(engine::Texture2D* image, std::string_view album, std::string_view filename,
                   const std::function<void(bool, std::string_view)>& callback);
};

// Makes the device components that content authors place (FireBaseMgr, WebViewTool,
// NativeGalleryHelper) known to object templates and scenes by their class names. Safe to call
// more than once.
void RegisterDeviceComponents();

}  // namespace Brivok
