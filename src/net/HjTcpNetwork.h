#pragma once

// The TCP client of the game server. Incoming bytes are cut into packets by the frame
//     len (signed 32-bit, big-endian: the bytes after this field) | code (16-bit, big-endian,
//     signed) | body (len - 2 bytes)
// and handed to ReceivePkgHandle(code, body) from UpdateNetwork. Outgoing messages are sent
// exactly as given: framing them is the caller's business.
//
// One receive thread and one send thread per connection, started when the connect completes
// and stopped by Close, Connect, Dispose or StopAllThread. Connection events (results as in
// ESocketError):
//      0  OnConnect  connected                               "Connect successfully"
//     -1  OnClosed   SendMessage with no running send thread  "net disconnect"
//     -1  OnClosed   sending failed on a released socket      the error's text
//     -2  OnClosed   sending failed otherwise, or the send queue overflowed
//     -3  OnClosed   no answer within 300 ms                  "服务器没有开启"
//     -3  OnClosed   the connect failed                       "服务器没有开启" + the error's text
//     -4  OnClosed   resolving or creating the socket failed (only when OnConnect is set too),
//                    receiving failed while connected (e.g. "Receive from sever no enough buff
//                    size:5120" for a frame larger than the receive buffer), or closing failed
//     -5  OnClosed   Close(resson) closed a socket            resson
// A server that closes the connection cleanly raises no event: IsConnect() turns false. Once
// sending has failed (or overflowed), SendMessage reports -1 "net disconnect" until the next
// Connect, rather than queue for a send thread that has ended.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HjNetworkBase.h"
#include "net/MessageQueue.h"

namespace Networks {

// A counting semaphore; the test and the wait are one step, so no wake-up is lost.
class HjSemaphore {
public:
    // Blocks until `count` units are there, then takes them.
    void WaitResource(int count = 1);
    void ProduceResrouce(int count = 1);
    // Drops every unit (no waiter is woken).
    void Reset();

private:
    int mResource = 0;
    std::mutex mResourceObj;
    std::condition_variable changed_;
};

enum class AddressFamily { InterNetwork, InterNetworkV6 };

class IPv6SupportMidleware {
public:
    // IPv6 when the first address `serverIp` resolves to is an IPv6 address, else IPv4.
    // `serverPorts` is not used. Blocks while the name is resolved; throws SocketException
    // when it has no address.
    static void getIPType(const std::string& serverIp, const std::string& serverPorts,
                          AddressFamily& family);
};

class HjTcpNetwork : public HjNetworkBase {
public:
    // Above this much memory (FootprintOf each message) waiting for the server, queued or in
    // the send thread's hands, SendMessage gives up on the connection (-2) rather than let a
    // server that does not read fill our memory.
    static constexpr std::size_t kMaxQueuedSendBytes = 16 * 1024 * 1024;

    explicit HjTcpNetwork(int maxBytesOnceSent = 102400, int maxReceiveBuffer = 5120);
    // Closes without reporting anything.
    ~HjTcpNetwork() override;

    void Dispose() override;
    // Resolves the host (blocking), creates the socket and starts the connect, then waits at
    // most 300 ms for it; the attempt goes on after that and reports when it ends.
    void DoConnect() override;
    void DoClose() override;
    void StartAllThread() override;
    void StopAllThread() override;
    // Precondition: 0 <= bufferCurLen <= streamBuffer.size(); anything else is logged and
    // leaves the buffer as it was. One thread at a time (the receive thread, once connected). A
    // frame whose len is below 2 is logged and skipped: the next frame is sought 6 bytes on.
    void DoReceive(StreamBuffer& streamBuffer, int& bufferCurLen) override;
    // Logs "HjTcpNetwork send msg" and queues a copy of `msgObj` for the send thread. Without
    // a running send thread it reports -1 "net disconnect" and drops the message. A missing
    // array throws engine::ArgumentException.
    void SendMessage(const ByteArray& msgObj) override;

protected:
    std::thread mSendThread;
    std::atomic<bool> mSendWork{false};
    HjSemaphore mSendSemaphore;
    MessageQueue mSendMsgQueue{10};

private:
    struct ConnectAttempt;
    // Queues the complete frames of the first `cur` bytes; returns where the rest starts.
    int QueueFrames(const std::uint8_t* bytes, int cur);

    void ConnectCallback(const std::shared_ptr<Socket>& socket, const SocketAddress& address,
                         ConnectAttempt& attempt);
    // Stops waiting for a pending connect (its socket is released) and joins its thread.
    void EndConnectAttempt();
    void SendLoop();
    void Teardown();

    std::unique_ptr<ConnectAttempt> connectAttempt_;
    // Receive thread: the packets of the read being cut, kept for its capacity.
    std::vector<PacketIndex> cutIndex_;
    // The memory of the batch the send thread is sending (0 between batches).
    std::atomic<std::size_t> sendingFootprint_{0};
};

}  // namespace Networks
