/*
 * Drives a WebSocket connection from the frame tick. Update dispatches the client's events; binary
 * messages are cut into packets and queued, then DeliverPackets moves the queue into two parallel
 * lists and hands the entries to ReceivePkgHandle. StartConnect creates both client and queue, and
 * parks a replaced client in retired_, where Update keeps dispatching it until it reports
 * finished.
 */
#include "net/BrivokWebSocket.h"

#include <exception>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "net/WebSocketFraming.h"

namespace Brivok {

using Networks::WebSocketClient;
using Networks::WebSocketState;

namespace {

// Rethrows to recover the exception's type, so the pointer must not be null.
std::string ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The callbacks capture the BrivokWebSocket, and a client is shared and may outlive it; clearing
// them keeps the client from calling into a destroyed object.
void Unsubscribe(WebSocketClient& client) {
    client.OnOpen = nullptr;
    client.OnMessage = nullptr;
    client.OnClose = nullptr;
    client.OnError = nullptr;
}

}  // namespace

BrivokWebSocket::~BrivokWebSocket() {
    // Clients in retired_ were already unsubscribed when StartConnect put them there.
    if (socket) Unsubscribe(*socket);
}

void BrivokWebSocket::Subscribe(WebSocketClient& client) {
    client.OnOpen = [this] {
        if (!OnConnect) return;
        // The handler runs from a copy, because it may reassign OnConnect and would otherwise
        // destroy the function being executed. The other handlers are copied for the same reason.
        const auto handler = OnConnect;
        handler();
    };
    client.OnMessage = [this](Networks::WebSocketMessageKind kind,
                              std::span<const std::uint8_t> bytes) { OnMessage(kind, bytes); };
    client.OnClose = [this](std::uint16_t code, const std::string& reason) {
        DeliverPackets();  // what arrived before the close goes first
        if (!OnClosed) return;
        const auto handler = OnClosed;
        handler(code, reason);
    };
    client.OnError = [this](const std::string& message) {
        DeliverPackets();
        if (!OnError) return;
        const auto handler = OnError;
        handler(message);
    };
}

void BrivokWebSocket::StartConnect(const std::string& address_) {
    address = address_;
    if (socket) {
        socket->Close();
        Unsubscribe(*socket);
        // Moving the pointer keeps the old client alive while it closes and leaves socket free for
        // the new one.
        retired_.push_back(std::move(socket));
    }
    socket = std::make_shared<WebSocketClient>(address, limits);
    Subscribe(*socket);
    // A fresh queue, together with the cleared lists, keeps packets of the old connection from
    // reaching the handler as if they came from the new one.
    mReceiveMsgQueue = std::make_unique<Networks::MessageQueue>(10);
    mTempMsgList.clear();
    mTemCodelList.clear();
    socket->Connect();
}

void BrivokWebSocket::CloseConnect() {
    if (!socket || socket->State() == WebSocketState::Closed) {
        engine::Debug::Log("CloseConnect  false");
        return;
    }
    socket->OnClose = nullptr;
    socket->OnError = nullptr;
    socket->Close();
}

void BrivokWebSocket::SendMessage(const ByteArray& msgObj) {
    if (!socket) return;
    const auto state = socket->State();
    if (state != WebSocketState::Open && state != WebSocketState::Connecting) return;
    if (!msgObj) {
        // A null array still goes out, as an empty message.
        socket->Send({});
        return;
    }
    socket->Send(*msgObj);
}

bool BrivokWebSocket::IsConnect() const {
    // Reachability is asked for only when an engine is current; without one, the socket's state
    // alone decides.
    if (engine::Engine::TryCurrent() &&
        engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        return false;
    }
    if (!socket) return false;
    const auto state = socket->State();
    return state == WebSocketState::Open || state == WebSocketState::Connecting;
}

void BrivokWebSocket::Dispose() {
    if (socket) socket->Close();
}

void BrivokWebSocket::OnMessage(Networks::WebSocketMessageKind kind,
                                std::span<const std::uint8_t> bytes) {
    if (kind == Networks::WebSocketMessageKind::Text) return;
    Networks::WebSocketPacket packet;
    std::string error;
    if (!Networks::CutWebSocketPacket(bytes, packet, error)) {
        engine::Debug::LogError(error);
        return;
    }
    mReceiveMsgQueue->Add(packet.code, std::move(packet.body));
}

void BrivokWebSocket::Update() {
    std::erase_if(retired_, [](const auto& client) {
        client->DispatchEvents();  // nothing is subscribed: this only empties its queue
        return client->Finished();
    });
    if (socket) {
        // Held here: a handler may replace the connection while its events are dispatched.
        const auto current = socket;
        try {
            current->DispatchEvents();
        } catch (...) {
            engine::Debug::LogError("Got the an exception :" + ErrorText(std::current_exception()));
        }
    }
    DeliverPackets();
}

void BrivokWebSocket::DeliverPackets() {
    if (!mReceiveMsgQueue || mReceiveMsgQueue->Empty()) return;
    mReceiveMsgQueue->MoveTo(mTemCodelList, mTempMsgList);
    for (std::size_t i = 0; i < mTempMsgList.size(); ++i) {
        // Without a handler the packets are discarded, not kept for a later one. The test is
        // repeated per packet because a handler may unset ReceivePkgHandle.
        if (!ReceivePkgHandle) continue;
        try {
            const auto handler = ReceivePkgHandle;
            handler(mTemCodelList[i], mTempMsgList[i]);
        } catch (...) {
            engine::Debug::LogError("Got the an exception :" + ErrorText(std::current_exception()));
            // An exception ends the batch: the packets after the failing one are cleared below and
            // not retried.
            break;
        }
    }
    mTempMsgList.clear();
    mTemCodelList.clear();
}

}  // namespace Brivok
