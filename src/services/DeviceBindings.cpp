// What scripts reach of the device services: push tokens and messages, sharing, the web view
// and the gallery.

#include "lua/LuaRegistry.h"
#include "services/DeviceServices.h"

namespace {

using Brivok::FireBaseMgr;

void OnTokenReceived(FireBaseMgr& self, engine::Object* /*sender*/, std::string_view token) {
    self.OnTokenReceived(token);
}

void ShareText(std::string_view text) {
    Brivok::Share::Instance().ShareText(text);
}
void ShareTextWithWhatsApp(std::string_view text, std::string_view message) {
    Brivok::Share::Instance().ShareTextWithWhatsApp(text, message);
}
void SendSmsMessage(std::string_view phoneNumber, std::string_view message) {
    Brivok::Share::Instance().SendSmsMessage(phoneNumber, message);
}
void DisposeShare() {
    Brivok::Share::Instance().Dispose();
}

}  // namespace

BRIVOK_LUA_BINDINGS(Devices) {
    registry.Class<FireBaseMgr, engine::Component>("Brivok", "FireBaseMgr")
        .SingleInstance()
        .Method<&FireBaseMgr::GetToken>("GetToken")
        .Method<&FireBaseMgr::OnReceivedMessage>("OnReceivedMessage", {"titleAndContent"})
        .Method<&OnTokenReceived>("OnTokenReceived", {"sender", "token"})
        .Field<&FireBaseMgr::onGetToken>("onGetToken");
    // The one sharing service; scripts call its operations on the class.
    registry.Class<Brivok::Share>("Brivok", "Share")
        .Static<&ShareText>("ShareText", {"text"})
        .Static<&ShareTextWithWhatsApp>("ShareTextWithWhatsApp", {"text", "message"})
        .Static<&SendSmsMessage>("SendSmsMessage", {"phoneNumber", "message"})
        .Static<&DisposeShare>("Dispose");
    registry.Class<Brivok::WebViewTool, engine::Component>("Brivok", "WebViewTool")
        .Method<&Brivok::WebViewTool::LoadUrl>("LoadUrl", {"url", "initCallBack"});
    registry.Class<Brivok::NativeGalleryHelper, engine::Component>("Brivok", "NativeGalleryHelper")
        .Method<&Brivok::NativeGalleryHelper::SaveImage>(
            "SaveImage", {"image", "album", "filename", "callback(success, message)"});
}
