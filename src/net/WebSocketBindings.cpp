// What scripts reach of the WebSocket client (the single instance, its operations and its
// handler fields) and of the URL start parameters. Byte arrays cross as Lua strings (copies).

#include "lua/LuaRegistry.h"
#include "net/BrivokWebSocket.h"
#include "net/ByteArrayLua.h"
#include "net/WebGLManager.h"

namespace {

using Brivok::BrivokWebSocket;

// Its address is a template argument of StaticProperty below, so it has to be a named function
// known at compile time.
BrivokWebSocket& Instance() {
    return BrivokWebSocket::Instance();
}
// Needs a name of its own, because two functions that differ only in their return type can't be
// overloaded.
Brivok::WebGLManager& WebGL() {
    return Brivok::WebGLManager::Instance();
}

}  // namespace

// The quoted names are what scripts use: a C++ member can be renamed freely, while changing a
// string breaks the scripts that use it. The handler fields pass their member twice, for reading
// and for writing; address, socket and the two lists pass it once.
BRIVOK_LUA_BINDINGS(WebSocket) {
    registry.Class<BrivokWebSocket, engine::Component>("Brivok", "BrivokWebSocket")
        .StaticProperty<&Instance>("Instance")
        .Method<&BrivokWebSocket::Startup>("Startup")
        .Method<&BrivokWebSocket::DestroySelf>("DestroySelf")
        .Method<&BrivokWebSocket::StartConnect>("StartConnect", {"address"})
        .Method<&BrivokWebSocket::CloseConnect>("CloseConnect")
        .Method<&BrivokWebSocket::SendMessage>("SendMessage", {"msgObj"})
        .Method<&BrivokWebSocket::IsConnect>("IsConnect")
        .Method<&BrivokWebSocket::Dispose>("Dispose")
        .Property<&BrivokWebSocket::ReceivePkgHandle, &BrivokWebSocket::ReceivePkgHandle>(
            "ReceivePkgHandle")
        .Property<&BrivokWebSocket::OnConnect, &BrivokWebSocket::OnConnect>("OnConnect")
        .Property<&BrivokWebSocket::OnClosed, &BrivokWebSocket::OnClosed>("OnClosed")
        .Property<&BrivokWebSocket::OnError, &BrivokWebSocket::OnError>("OnError")
        .Property<&BrivokWebSocket::address>("address")
        .Property<&BrivokWebSocket::socket>("socket")
        .Property<&BrivokWebSocket::mTempMsgList>("mTempMsgList")
        .Property<&BrivokWebSocket::mTemCodelList>("mTemCodelList");
    // The connection object, for reading its state.
    registry.Enum<Networks::WebSocketState>("Networks", "WebSocketState",
                                            {{"Connecting", Networks::WebSocketState::Connecting},
                                             {"Open", Networks::WebSocketState::Open},
                                             {"Closing", Networks::WebSocketState::Closing},
                                             {"Closed", Networks::WebSocketState::Closed}});
    // State is the one method registered, and its result is compared with the enum values above.
    // Sending and closing go through the BrivokWebSocket methods.
    registry.Class<Networks::WebSocketClient>("Networks", "WebSocketClient")
        .Method<&Networks::WebSocketClient::State>("State");

    // OnUrlCallback is bound so that a script can feed in a URL itself; it then runs the same
    // splitting and fills the same map.
    registry.Class<Brivok::WebGLReceiver, engine::Component>("Brivok", "WebGLReceiver")
        .Property<&Brivok::WebGLReceiver::Inited, &Brivok::WebGLReceiver::Inited>("Inited")
        .Method<&Brivok::WebGLReceiver::Init>("Init")
        .Method<&Brivok::WebGLReceiver::OnUrlCallback>("OnUrlCallback", {"url"});
    // dict is not bound, so scripts reach the start parameters through GetKey and AddKey, which
    // keeps the set-once rule in force for them. Startup and DestroySelf are not declared in
    // WebGLManager itself but inherited.
    registry.Class<Brivok::WebGLManager, engine::Component>("Brivok", "WebGLManager")
        .StaticProperty<&WebGL>("Instance")
        .Method<&Brivok::WebGLManager::Startup>("Startup")
        .Method<&Brivok::WebGLManager::DestroySelf>("DestroySelf")
        .Property<&Brivok::WebGLManager::receiver>("receiver")
        .Method<&Brivok::WebGLManager::GetKey>("GetKey", {"key"})
        .Method<&Brivok::WebGLManager::AddKey>("AddKey", {"key", "keyValue"})
        .Method<&Brivok::WebGLManager::UrlEncode>("UrlEncode", {"url"});
}
