// What scripts reach of the device services: push tokens and messages, sharing, the web view
// and the gallery.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lua/LuaRegistry.h"
#include "services/DeviceServices.h"

namespace {

using Brivok::FireBaseMgr;

void OnTokenReceived(FireBaseMgr& self, engine::Object* /*sender*/, std::string_view token) {
    self.OnTokenReceived(token);
}

// A message event as scripts hand it over: the sender's text form and its data as a table of
// strings. Entries whose key is not a string, or whose value is neither a string nor a number,
// are left out; the rest are logged in key order.
void OnMessageReceived(FireBaseMgr& self, engine::Object* /*sender*/, std::string_view from,
                       std::optional<lua::Table> data, lua_State* L) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (data) {
        data->Push(L);
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            const int valueType = lua_type(L, -1);
            if (lua_type(L, -2) == LUA_TSTRING &&
                (valueType == LUA_TSTRING || valueType == LUA_TNUMBER)) {
                lua_pushvalue(L, -1);  // a number is turned into text on a copy, not in the table
                std::size_t keyLength = 0, valueLength = 0;
                const char* key = lua_tolstring(L, -3, &keyLength);
                const char* value = lua_tolstring(L, -1, &valueLength);
                entries.emplace_back(std::string(key, keyLength), std::string(value, valueLength));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    std::sort(entries.begin(), entries.end());
    self.OnMessageReceived(from, entries);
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
        .Method<&OnMessageReceived>("OnMessageReceived", {"sender", "from", "data"})
        .Property<&FireBaseMgr::GetToken, &FireBaseMgr::SetToken>("token")
        .Field<&FireBaseMgr::onGetToken>("onGetToken");
    // The one sharing service: scripts call its operations on Share.Instance, and on the
    // class itself as well.
    registry.Class<Brivok::Share>("Brivok", "Share")
        .SingleInstance()
        .Method<&Brivok::Share::ShareText>("ShareText", {"text"})
        .Method<&Brivok::Share::ShareTextWithWhatsApp>("ShareTextWithWhatsApp", {"text", "message"})
        .Method<&Brivok::Share::SendSmsMessage>("SendSmsMessage", {"phoneNumber", "message"})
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
