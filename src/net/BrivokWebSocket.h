#pragma once

// The scripts' WebSocket connection to the game server: one binary message per packet, each
// carrying the TCP framing (see WebSocketFraming.h). The single instance holds at most one
// connection. Every handler runs on the main thread, from the frame tick, in the order things
// happened on the connection: OnConnect, then the packets to ReceivePkgHandle, then OnClosed
// or OnError (packets received before a close reach ReceivePkgHandle before OnClosed). After
// an error, OnClosed follows with 1006.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/MonoSingleton.h"
#include "net/ByteArray.h"
#include "net/MessageQueue.h"
#include "net/WebSocketClient.h"

namespace Brivok {

using CustomDataStruct::ByteArray;

class BrivokWebSocket : public MonoSingleton<BrivokWebSocket> {
public:
    // Called once per received packet; the body is a new array the handler may keep.
    std::function<void(int code, const ByteArray& body)> ReceivePkgHandle;
    std::function<void()> OnConnect;
    std::function<void(std::uint16_t code, const std::string& reason)> OnClosed;
    std::function<void(const std::string& message)> OnError;

    // The connection, or null.
    std::shared_ptr<Networks::WebSocketClient> socket;
    // The URL of the last StartConnect.
    std::string address;
    std::unique_ptr<Networks::MessageQueue> mReceiveMsgQueue;
    std::vector<ByteArray> mTempMsgList;
    std::vector<int> mTemCodelList;

    ~BrivokWebSocket() override;

    // Opens a new connection to `address` (ws:// or wss://), replacing any earlier one, whose
    // events and unread packets are dropped.
    void StartConnect(const std::string& address);
    // Closes the connection; neither OnClosed nor OnError is called for it.
    void CloseConnect();
    // Sends the bytes as one binary message (no framing added), also while connecting;
    // dropped silently without a connection or once it is closing.
    void SendMessage(const ByteArray& msgObj);
    // False without network, without a connection, or unless it is open or connecting.
    bool IsConnect() const;
    // Starts closing the connection; OnClosed still follows if the frame tick runs again.
    void Dispose() override;

    void Update() override;

    // Limits of the connections StartConnect makes (tests and tools lower them).
    Networks::WebSocketLimits limits;

private:
    void Subscribe(Networks::WebSocketClient& client);
    void OnMessage(Networks::WebSocketMessageKind kind, std::span<const std::uint8_t> bytes);
    void DeliverPackets();

    // Replaced connections whose close handshake may still run; dropped once finished.
    std::vector<std::shared_ptr<Networks::WebSocketClient>> retired_;
};

}  // namespace Brivok
