#pragma once

// Records what a client hands to its handlers, in order, and opens up the parts of the client
// that tests look at.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/HjTcpNetwork.h"

namespace net_testing {

struct Packet {
    int code;
    CustomDataStruct::ByteVector body;
    bool operator==(const Packet&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Packet& packet) {
    out << "(" << packet.code << ", " << packet.body.size() << " bytes)";
    return out;
}

struct Event {
    std::string handler;
    int result;
    std::string msg;
};

// Installs the three handlers. They run on the main thread only, so nothing here is locked.
class Recorder {
public:
    explicit Recorder(Networks::HjNetworkBase& client) : client_(client) {
        client.ReceivePkgHandle = [this](int code, const CustomDataStruct::ByteArray& body) {
            packets.push_back({code, *body});
            timeline.push_back("packet " + std::to_string(code));
        };
        client.OnConnect = [this](Networks::HjNetworkBase* sender, int result,
                                  const std::string& msg) {
            Record("OnConnect", sender, result, msg);
        };
        client.OnClosed = [this](Networks::HjNetworkBase* sender, int result,
                                 const std::string& msg) {
            Record("OnClosed", sender, result, msg);
        };
    }

    bool Has(int result) const { return Find(result) != nullptr; }
    const Event* Find(int result) const {
        for (const auto& event : events) {
            if (event.result == result) return &event;
        }
        return nullptr;
    }

    std::vector<Packet> packets;
    std::vector<Event> events;
    std::vector<std::string> timeline;
    int foreignSenders = 0;

private:
    void Record(const char* handler, Networks::HjNetworkBase* sender, int result,
                const std::string& msg) {
        if (sender != &client_) ++foreignSenders;
        events.push_back({handler, result, msg});
        timeline.push_back(std::string(handler) + " " + std::to_string(result) + " " + msg);
    }

    Networks::HjNetworkBase& client_;
};

// The client with its queues and threads in view.
class ProbedClient : public Networks::HjTcpNetwork {
public:
    using HjTcpNetwork::HjTcpNetwork;
    std::size_t QueuedPackets() { return mReceiveMsgQueue.Count(); }
    // Blocks of received packets not back for reuse: queued, or held by a delivery.
    std::size_t PacketBlocksInUse() {
        return mReceiveMsgQueue.BlockCount() - mReceiveMsgQueue.FreeBlockCount();
    }
    std::size_t QueuedSendBytes() { return mSendMsgQueue.ByteCount(); }
    bool HasWorkerThreads() {
        std::lock_guard lock(mThreadLock);
        return mReceiveThread.joinable() || mSendThread.joinable();
    }
};

}  // namespace net_testing
