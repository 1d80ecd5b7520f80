#pragma once

// The base of the game-server clients: the connection state, the handlers the scripts set,
// the receive thread and its queue, the connection events, and the per-frame step that hands
// packets and events to the handlers on the main thread.
//
// Threads: the main thread makes every call below (unless a member says otherwise) and runs
// every handler, from UpdateNetwork only. The receive thread reads the socket and queues
// packets; the send thread and the connect completion of a derived client queue events. They
// meet the main thread only in locked queues, and no code holds two locks at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/ByteArray.h"
#include "net/PacketQueue.h"
#include "net/Socket.h"
#include "net/StreamBuffer.h"

namespace Networks {

using CustomDataStruct::ByteArray;
using CustomDataStruct::StreamBuffer;

enum class SOCKSTAT : int { CLOSED = 0, CONNECTING = 1, CONNECTED = 2 };

// The `result` of a connection event.
struct ESocketError {
    static constexpr int NORMAL = 0;
    static constexpr int ERROR_1 = -1;  // sending impossible or failed on a released socket
    static constexpr int ERROR_2 = -2;  // sending failed otherwise
    static constexpr int ERROR_3 = -3;  // the server did not answer the connect
    static constexpr int ERROR_4 = -4;  // connecting, receiving or closing failed
    static constexpr int ERROR_5 = -5;  // closed by Close
    static constexpr int ERROR_6 = -6;
    static constexpr int ERROR_7 = -7;
    static constexpr int ERROR_8 = -8;
};

class HjNetworkBase;

// (sender, result, msg): sender is the client that raised the event.
using NetworkEventHandler =
    std::function<void(HjNetworkBase* sender, int result, const std::string& msg)>;
// (code, body): the body array is reused for a later packet once the handler returns (one
// that the handler still holds goes back to the pool, cleared, after the frame's packets), so
// a handler copies whatever it keeps. Empty bodies share one empty array.
using ReceivePackageHandler = std::function<void(int code, const ByteArray& body)>;

// A connection-event handler field. The main thread assigns it (`client.OnClosed = fn;` or
// `= nullptr`); worker threads look at it when they queue an event, so it is locked.
class EventHandlerSlot {
public:
    EventHandlerSlot() = default;
    EventHandlerSlot(const EventHandlerSlot&) = delete;
    EventHandlerSlot& operator=(const EventHandlerSlot&) = delete;

    EventHandlerSlot& operator=(NetworkEventHandler handler);
    explicit operator bool() const;
    // A copy of the handler as it is now (empty when unset).
    NetworkEventHandler Get() const;

private:
    mutable std::mutex mutex_;
    NetworkEventHandler handler_;
};

// One queued connection event, with the handler it goes to as it was when it was queued.
struct HjNetworkEvt {
    HjNetworkBase* sender = nullptr;
    int result = ESocketError::NORMAL;
    std::string msg;
    NetworkEventHandler evtHandle;
};

// A latch the worker threads pass before their loops. OnConnected holds it shut while it starts
// the threads and puts the connected state in place: a thread whose connection ends at once
// (the server closed, reset or overflowed us during the accept) must find CONNECTED to turn
// into CLOSED, not have its CLOSED written over. Open unless a start is under way.
class StartGate {
public:
    void Shut();
    void Open();
    // Returns once the gate is open.
    void Pass();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
};

// Clients are plain objects held by std::shared_ptr; a binding layer that receives `sender`
// in an event turns it back into its holder with shared_from_this().
class HjNetworkBase : public std::enable_shared_from_this<HjNetworkBase> {
public:
    // Caps on what the receive thread lets pile up for the main thread. When either is
    // reached it stops reading until UpdateNetwork has taken the packets, so a server that
    // floods us is slowed down by the connection's own flow control instead of filling memory.
    static constexpr std::size_t kMaxQueuedPackets = 8192;
    static constexpr std::size_t kMaxQueuedPacketBytes = 8 * 1024 * 1024;

    // Called for a successful connection.
    EventHandlerSlot OnConnect;
    // Called for failures and closes.
    EventHandlerSlot OnClosed;
    // Called once per received packet. Main thread only. Replacing it from inside a handler
    // takes effect with the next UpdateNetwork; clearing it skips the rest of the packets.
    ReceivePackageHandler ReceivePkgHandle;

    // `maxReceiveBuffer` is the size of the receive buffer, hence the largest frame (4 length
    // bytes included) the client can take. `maxBytesOnceSent` is kept for the scripts; sends
    // are never split by it.
    HjNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer);
    // A derived client must have stopped the worker threads (StopAllThread) by the time this
    // runs, since they call into its overrides.
    virtual ~HjNetworkBase();
    HjNetworkBase(const HjNetworkBase&) = delete;
    HjNetworkBase& operator=(const HjNetworkBase&) = delete;

    // Drops the three handlers and closes for good (the close reaches no handler).
    virtual void Dispose();
    // Starts a connection to the endpoint of SetHostPort. Throws on failure; Connect reports.
    virtual void DoConnect() = 0;
    // The connect completed: starts the worker threads, becomes CONNECTED and reports 0
    // "Connect successfully". Runs on the thread that completed the connect.
    virtual void OnConnected();
    // Starts whichever worker thread is not there yet; existing threads are left alone.
    virtual void StartAllThread();
    // Recycles the unread packets (the first time), shuts the socket down so that a blocked
    // read returns, and waits for the worker threads to end. Never call it from a handler
    // running on a worker thread (handlers never do: they run in UpdateNetwork).
    virtual void StopAllThread();
    // Releases the socket, forgets it and stops the worker threads.
    virtual void DoClose();
    // Closes the connection and reports -5 with `resson` to OnClosed; nothing happens when
    // there is no socket. A failure while closing reports -4 "try do close error" instead.
    virtual void Close(const std::string& resson);
    // Cuts the complete frames at the front of the receive buffer (the first `bufferCurLen`
    // bytes) into packets for the main thread and moves the incomplete rest to the front,
    // lowering `bufferCurLen`. Runs on the receive thread (tests and tools may call it on a
    // client without a connection).
    virtual void DoReceive(StreamBuffer& streamBuffer, int& bufferCurLen) = 0;
    // The per-frame step: the packets received since the last call go to ReceivePkgHandle,
    // then the queued connection events go to their handlers.
    virtual void UpdateNetwork();
    // Queues one message for sending; the base has no way to send and does nothing.
    virtual void SendMessage(const ByteArray& msgObj);

    // The endpoint of the next Connect: a host name or an IPv4 or IPv6 literal, and a port.
    void SetHostPort(std::string ip, int port);
    // Closes any current connection (reported as -5 "Connect") and starts a new one. Failures
    // are reported through OnClosed, never thrown.
    void Connect();
    bool IsConnect() const;
    // Closes with "network unreachable" when the device reports no network at all while we
    // are connected.
    void UpdateNetState();
    // The current socket, or null.
    std::shared_ptr<Socket> ClientSocket() const;

protected:
    // The text of an exception for logs and events ("unknown exception" for foreign ones).
    static std::string ErrorMessage(std::exception_ptr error);
    // Queues an event for `handler` if it is set now. Any thread.
    void QueueEvent(const EventHandlerSlot& handler, int result, std::string msg);
    void UpdatePacket();
    void UpdateEvt();
    // Sets the state to CLOSED; true if it was CONNECTED (exactly one caller sees true).
    bool MarkClosed();
    // Installs `socket` (null: none) and hands back the one it replaces.
    std::shared_ptr<Socket> SetClientSocket(std::shared_ptr<Socket> socket);

    std::deque<HjNetworkEvt> mNetworkEvtList;
    mutable std::mutex mNetworkEvtLock;
    // How many events mNetworkEvtList holds, written under its lock: UpdateNetwork runs every
    // frame and mostly finds nothing, which it can see without taking the lock.
    std::atomic<std::size_t> queuedEvents_{0};
    int mMaxBytesOnceSent;
    int mMaxReceiveBuffer;
    std::shared_ptr<Socket> mClientSocket;
    mutable std::mutex mSocketLock;  // guards mClientSocket
    std::string mIp;
    int mPort = 0;
    std::atomic<SOCKSTAT> mStatus{SOCKSTAT::CLOSED};
    std::thread mReceiveThread;
    std::atomic<bool> mReceiveWork{false};
    std::mutex mThreadLock;  // guards the thread handles of this class and derived ones
    StartGate startGate_;
    // Main thread: the blocks of the batch being delivered, and their bodies as arrays.
    std::vector<PacketBlockPtr> mTempMsgList;
    PacketBodies bodies_;
    bool updatingPackets_ = false;
    // Packets from the receive thread, one block per read. Its fields sit on cache lines of
    // their own, away from the main thread's above.
    PacketQueue mReceiveMsgQueue;

private:
    void ReceiveLoop();
};

}  // namespace Networks
