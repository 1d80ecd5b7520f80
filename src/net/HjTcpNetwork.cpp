#include "net/HjTcpNetwork.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <span>

#include "engine/core/Debug.h"
#include "net/ByteOrder.h"
#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::StreamBufferPool;

namespace {

constexpr int kConnectWaitMs = 300;
constexpr auto kIdleWait = std::chrono::milliseconds(1);
constexpr char kServerNotOpen[] = "服务器没有开启";

}  // namespace

void HjSemaphore::WaitResource(int count) {
    std::unique_lock lock(mResourceObj);
    changed_.wait(lock, [&] { return mResource >= count; });
    mResource -= count;
}

void HjSemaphore::Reset() {
    std::lock_guard lock(mResourceObj);
    mResource = 0;
}

void HjSemaphore::ProduceResrouce(int count) {
    {
        std::lock_guard lock(mResourceObj);
        mResource += count;
    }
    changed_.notify_all();
}

void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string&,
                                     AddressFamily& family) {
    family = AddressFamily::InterNetwork;
    const auto addresses = ResolveHost(serverIp, 0);
    if (addresses.front().family() == AF_INET6) family = AddressFamily::InterNetworkV6;
}

// One connect in flight. The thread owns the wait; DoConnect waits only for `waitOver`, which
// comes when the connect ended or 300 ms passed (after the -3 of that case was queued, so the
// events keep their order).
struct HjTcpNetwork::ConnectAttempt {
    std::shared_ptr<Socket> socket;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool waitOver = false;
    bool finished = false;

    void Signal(bool ended) {
        {
            std::lock_guard lock(mutex);
            waitOver = true;
            finished = finished || ended;
        }
        changed.notify_all();
    }
};

HjTcpNetwork::HjTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer)
    : HjNetworkBase(maxBytesOnceSent, maxReceiveBuffer) {}

HjTcpNetwork::~HjTcpNetwork() {
    Teardown();
}

void HjTcpNetwork::Teardown() {
    OnConnect = nullptr;
    OnClosed = nullptr;
    ReceivePkgHandle = nullptr;
    if (auto socket = ClientSocket()) socket->Release();
    EndConnectAttempt();
    HjTcpNetwork::StopAllThread();
}

void HjTcpNetwork::Dispose() {
    mSendMsgQueue.Dispose();
    HjNetworkBase::Dispose();
}

void HjTcpNetwork::DoConnect() {
    // The family follows the first address, as IPv6SupportMidleware::getIPType chooses it.
    const auto addresses = ResolveHost(mIp, mPort);
    EndConnectAttempt();
    // Units left by the last connection's messages would wake the new send thread for nothing.
    mSendSemaphore.Reset();
    auto socket = std::make_shared<Socket>(addresses.front().family());
    SetClientSocket(socket);
    auto attempt = std::make_unique<ConnectAttempt>();
    attempt->socket = socket;
    auto& started = *attempt;
    attempt->thread = std::thread([this, socket, address = addresses.front(), &started] {
        ConnectCallback(socket, address, started);
    });
    connectAttempt_ = std::move(attempt);
    bool finished;
    {
        std::unique_lock lock(started.mutex);
        started.changed.wait(lock, [&] { return started.waitOver; });
        finished = started.finished;
    }
    if (finished) EndConnectAttempt();
}

void HjTcpNetwork::ConnectCallback(const std::shared_ptr<Socket>& socket,
                                   const SocketAddress& address, ConnectAttempt& attempt) {
    try {
        if (!socket->BeginConnect(address) && !socket->WaitConnected(kConnectWaitMs)) {
            // Not cancelled: if the server answers later, the connected event follows.
            QueueEvent(OnClosed, ESocketError::ERROR_3, kServerNotOpen);
            attempt.Signal(false);
            socket->WaitConnected(-1);
        }
        OnConnected();
    } catch (const SocketReleasedException& e) {
        engine::Debug::Log(e.what());
    } catch (...) {
        QueueEvent(OnClosed, ESocketError::ERROR_3,
                   kServerNotOpen + ErrorMessage(std::current_exception()));
    }
    attempt.Signal(true);
}

void HjTcpNetwork::EndConnectAttempt() {
    auto attempt = std::move(connectAttempt_);
    if (!attempt) return;
    bool finished;
    {
        std::lock_guard lock(attempt->mutex);
        finished = attempt->finished;
    }
    if (!finished) attempt->socket->Release();
    attempt->thread.join();
}

void HjTcpNetwork::DoClose() {
    // A connect still in flight must be over before the threads it may start are stopped.
    if (auto socket = ClientSocket()) socket->Release();
    EndConnectAttempt();
    HjNetworkBase::DoClose();
    mStatus = SOCKSTAT::CLOSED;
}

void HjTcpNetwork::StartAllThread() {
    HjNetworkBase::StartAllThread();
    std::lock_guard lock(mThreadLock);
    if (mSendThread.joinable()) return;
    mSendWork = true;
    mSendThread = std::thread([this] { SendLoop(); });
}

void HjTcpNetwork::StopAllThread() {
    bool running;
    {
        std::lock_guard lock(mThreadLock);
        running = mReceiveThread.joinable() || mSendThread.joinable();
    }
    // Either thread may be blocked in the socket (a send to a server that does not read):
    // shutting it down is what makes those calls return.
    if (running) {
        if (auto socket = ClientSocket()) socket->Release();
    }
    HjNetworkBase::StopAllThread();
    mSendMsgQueue.Dispose();
    std::thread send;
    {
        std::lock_guard lock(mThreadLock);
        send.swap(mSendThread);
    }
    if (send.joinable()) {
        mSendWork = false;
        mSendSemaphore.ProduceResrouce(1);
        send.join();
    }
    // Messages meant for the server of this connection; the next one may be another server.
    mSendMsgQueue.Recycle();
}

void HjTcpNetwork::SendMessage(const ByteArray& msgObj) {
    engine::Debug::Log("HjTcpNetwork send msg");
    if (!msgObj)
        throw engine::ArgumentException("HjTcpNetwork.SendMessage: the message is missing");
    if (!mSendWork) {
        mStatus = SOCKSTAT::CLOSED;
        QueueEvent(OnClosed, ESocketError::ERROR_1, "net disconnect");
        return;
    }
    // In memory, not in payload bytes: a flood of small messages is mostly their bookkeeping.
    // The batch the send thread holds still waits for the server too.
    const auto waiting = mSendMsgQueue.Footprint() + sendingFootprint_;
    if (waiting > 0 && waiting + CustomDataStruct::FootprintOf(msgObj) > kMaxQueuedSendBytes) {
        // The server has stopped reading. The connection is given up like one whose send
        // failed; from now on SendMessage reports "net disconnect".
        mSendWork = false;
        mSendSemaphore.ProduceResrouce(1);
        mStatus = SOCKSTAT::CLOSED;
        QueueEvent(OnClosed, ESocketError::ERROR_2,
                   "Send queue overflow: messages holding " + std::to_string(waiting) +
                       " bytes of memory are still waiting for the server");
        return;
    }
    mSendMsgQueue.Add(StreamBufferPool::DeepCopy(msgObj));
    mSendSemaphore.ProduceResrouce(1);
}

void HjTcpNetwork::SendLoop() {
    startGate_.Pass();
    std::vector<ByteArray> batch;
    batch.reserve(10);
    while (mSendWork) {
        auto socket = ClientSocket();
        if (!socket || !socket->Connected()) {
            std::this_thread::sleep_for(kIdleWait);
            continue;
        }
        mSendSemaphore.WaitResource(1);
        // One wake-up takes every queued message, so units can outnumber messages.
        if (mSendMsgQueue.Empty()) continue;
        mSendMsgQueue.MoveTo(batch);
        std::size_t footprint = 0;
        for (const auto& message : batch)
            footprint += CustomDataStruct::FootprintOf(message);
        sendingFootprint_ = footprint;
        bool failed = true;
        try {
            // In groups, so that a stop is seen between them; within a group the messages go
            // out gathered, which keeps the system calls per message low.
            constexpr std::size_t kGroup = 256;
            const std::span<const ByteArray> all(batch);
            for (std::size_t at = 0; at < all.size() && mSendWork; at += kGroup) {
                socket->SendAll(all.subspan(at, std::min(kGroup, all.size() - at)));
            }
            failed = false;
        } catch (const SocketReleasedException& e) {
            mStatus = SOCKSTAT::CLOSED;
            QueueEvent(OnClosed, ESocketError::ERROR_1, e.what());
        } catch (...) {
            mStatus = SOCKSTAT::CLOSED;
            QueueEvent(OnClosed, ESocketError::ERROR_2, ErrorMessage(std::current_exception()));
        }
        StreamBufferPool::RecycleBuffers(batch);
        sendingFootprint_ = 0;
        if (failed) {
            // Nobody sends for this connection any more; SendMessage must say so instead of
            // queuing for a thread that has gone.
            mSendWork = false;
            break;
        }
    }
    MarkClosed();
}

void HjTcpNetwork::DoReceive(StreamBuffer& streamBuffer, int& bufferCurLen) {
    try {
        streamBuffer.ResetStream();
        const auto& array = streamBuffer.GetBuffer();
        if (bufferCurLen < 0 || bufferCurLen > streamBuffer.size()) {
            throw engine::ArgumentException("the buffered length " + std::to_string(bufferCurLen) +
                                            " does not fit the receive buffer");
        }
        const int cur = bufferCurLen;
        if (cur < 6) return;
        const int rest = QueueFrames(array->data(), cur);
        if (rest > 0) {
            // The incomplete frame moves to the front, where the next read continues it.
            streamBuffer.CopyFrom(array, rest, 0, cur - rest);
            bufferCurLen = cur - rest;
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Tcp receive package err : ") + e.what() + "\n " +
                                engine::DescribeException(e));
    }
}

int HjTcpNetwork::QueueFrames(const std::uint8_t* bytes, int cur) {
    namespace byte_order = CustomDataStruct::byte_order;
    // The frames of the read go over in one copy and one locked step, with the index of their
    // bodies: not a copy and a lock per packet.
    cutIndex_.clear();
    int start = 0;
    do {
        const auto len = byte_order::LoadBigEndian<std::int32_t>(bytes + start);
        const auto code = byte_order::LoadBigEndian<std::int16_t>(bytes + start + 4);
        // 64-bit, so that no len can wrap the end around.
        const std::int64_t bodyLength = std::int64_t{len} - 2;
        const std::int64_t end = start + 6 + bodyLength;
        if (end > cur) break;  // incomplete: it stays for the next read
        if (bodyLength < 0) {
            // No body to take; the next frame is sought right after this header.
            engine::Debug::LogError("Tcp receive package catch-> err111  : op=" +
                                    std::to_string(code) + "|len=" + std::to_string(len) + " |" +
                                    std::to_string(start + 6) + "  error = expectedSize must > 0!");
            start += 6;
            continue;
        }
        cutIndex_.push_back(
            {code, static_cast<std::uint32_t>(start + 6), static_cast<std::uint32_t>(bodyLength)});
        start = static_cast<int>(end);
    } while (start + 6 <= cur);
    if (!cutIndex_.empty()) {
        const auto last = cutIndex_.back();
        mReceiveMsgQueue.AddSpan(std::span(bytes, last.offset + last.length), cutIndex_);
        mReceiveMsgQueue.Flush();
    }
    return start;
}

}  // namespace Networks
