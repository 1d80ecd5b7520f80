#include "net/HjNetworkBase.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::StreamBufferPool;

namespace {

// How long a worker waits before it looks again for a socket, or for room in a full queue.
constexpr auto kIdleWait = std::chrono::milliseconds(1);

}  // namespace

std::string HjNetworkBase::ErrorMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

EventHandlerSlot& EventHandlerSlot::operator=(NetworkEventHandler handler) {
    // The old handler is destroyed outside the lock: its captures are the caller's business.
    {
        std::lock_guard lock(mutex_);
        handler_.swap(handler);
    }
    return *this;
}

EventHandlerSlot::operator bool() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(handler_);
}

NetworkEventHandler EventHandlerSlot::Get() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

void StartGate::Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
}

void StartGate::Open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

void StartGate::Pass() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
}

namespace {

// Blocks of one receive buffer each may be in flight up to the byte cap, within bounds: every
// block that comes back is kept, so the cap is also what the queue holds on to.
std::size_t MaxBlocksInFlight(int maxReceiveBuffer) {
    const auto perBlock = static_cast<std::size_t>(std::max(maxReceiveBuffer, 1));
    return std::clamp<std::size_t>(HjNetworkBase::kMaxQueuedPacketBytes / perBlock, 4, 256);
}

}  // namespace

HjNetworkBase::HjNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer)
    : mMaxBytesOnceSent(maxBytesOnceSent),
      mMaxReceiveBuffer(maxReceiveBuffer),
      mReceiveMsgQueue(MaxBlocksInFlight(maxReceiveBuffer)) {
    mTempMsgList.reserve(MaxBlocksInFlight(maxReceiveBuffer));
}

HjNetworkBase::~HjNetworkBase() {
    // Only a safety net: a derived client stops its threads in its own destructor.
    HjNetworkBase::StopAllThread();
}

void HjNetworkBase::SetHostPort(std::string ip, int port) {
    mIp = std::move(ip);
    mPort = port;
}

bool HjNetworkBase::IsConnect() const {
    return mStatus == SOCKSTAT::CONNECTED;
}

std::shared_ptr<Socket> HjNetworkBase::ClientSocket() const {
    std::lock_guard lock(mSocketLock);
    return mClientSocket;
}

std::shared_ptr<Socket> HjNetworkBase::SetClientSocket(std::shared_ptr<Socket> socket) {
    std::lock_guard lock(mSocketLock);
    mClientSocket.swap(socket);
    return socket;
}

bool HjNetworkBase::MarkClosed() {
    auto connected = SOCKSTAT::CONNECTED;
    return mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

void HjNetworkBase::QueueEvent(const EventHandlerSlot& handler, int result, std::string msg) {
    auto handle = handler.Get();
    if (!handle) return;
    std::lock_guard lock(mNetworkEvtLock);
    mNetworkEvtList.push_back(HjNetworkEvt{this, result, std::move(msg), std::move(handle)});
    queuedEvents_ = mNetworkEvtList.size();
}

void HjNetworkBase::Connect() {
    Close("Connect");
    auto failed = [this](int result, std::string message) {
        mStatus = SOCKSTAT::CLOSED;
        if (OnConnect && OnClosed) QueueEvent(OnClosed, result, std::move(message));
    };
    try {
        DoConnect();
    } catch (const SocketReleasedException& e) {
        failed(ESocketError::ERROR_3, e.what());
    } catch (...) {
        failed(ESocketError::ERROR_4, ErrorMessage(std::current_exception()));
    }
}

void HjNetworkBase::OnConnected() {
    // The threads wait at the gate until the state and the connect event are in place, so
    // whatever ends their connection is reported after the connect, as its close.
    startGate_.Shut();
    struct Reopen {
        StartGate& gate;
        ~Reopen() { gate.Open(); }
    } reopen{startGate_};
    StartAllThread();
    mStatus = SOCKSTAT::CONNECTED;
    QueueEvent(OnConnect, ESocketError::NORMAL, "Connect successfully");
}

void HjNetworkBase::StartAllThread() {
    std::lock_guard lock(mThreadLock);
    if (mReceiveThread.joinable()) return;
    mReceiveWork = true;
    mReceiveThread = std::thread([this] { ReceiveLoop(); });
}

void HjNetworkBase::StopAllThread() {
    std::thread receive;
    {
        std::lock_guard lock(mThreadLock);
        receive.swap(mReceiveThread);
    }
    if (receive.joinable()) {
        mReceiveWork = false;
        // A read blocked on an open connection only returns once the socket is shut down.
        if (auto socket = ClientSocket()) socket->Release();
        receive.join();
    }
    // What the thread queued until it stopped belongs to a connection that is over: delivered
    // later, it would reach the handlers after that connection's close, or mixed into the next.
    mReceiveMsgQueue.Recycle();
}

void HjNetworkBase::DoClose() {
    if (auto socket = SetClientSocket(nullptr)) socket->Release();
    StopAllThread();
}

void HjNetworkBase::Close(const std::string& resson) {
    if (!ClientSocket()) return;
    try {
        mStatus = SOCKSTAT::CLOSED;
        DoClose();
        QueueEvent(OnClosed, ESocketError::ERROR_5, resson);
    } catch (...) {
        QueueEvent(OnClosed, ESocketError::ERROR_4, "try do close error");
    }
}

void HjNetworkBase::Dispose() {
    OnClosed = nullptr;
    ReceivePkgHandle = nullptr;
    OnConnect = nullptr;
    Close("Dispose");
}

void HjNetworkBase::SendMessage(const ByteArray&) {}

void HjNetworkBase::UpdateNetState() {
    if (!engine::Engine::TryCurrent()) return;
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable &&
        mStatus == SOCKSTAT::CONNECTED) {
        Close("network unreachable");
    }
}

void HjNetworkBase::UpdateNetwork() {
    UpdatePacket();
    UpdateEvt();
}

void HjNetworkBase::UpdatePacket() {
    // A handler that calls UpdateNetwork again must not see this batch half delivered.
    if (updatingPackets_ || mReceiveMsgQueue.Empty()) return;
    updatingPackets_ = true;
    mReceiveMsgQueue.MoveTo(mTempMsgList);
    // Called through a copy: a handler may replace or clear the field (Dispose does), which
    // must not destroy the handler that is running.
    const ReceivePackageHandler handler = ReceivePkgHandle;
    try {
        for (const auto& block : mTempMsgList) {
            for (const auto& packet : block->index) {
                if (!ReceivePkgHandle) break;
                handler(packet.code, bodies_.Copy(block->Body(packet)));
            }
        }
    } catch (...) {
        engine::Debug::LogError("Got the an exception :" + ErrorMessage(std::current_exception()));
    }
    bodies_.EndBatch();
    mReceiveMsgQueue.GiveBack(mTempMsgList);
    updatingPackets_ = false;
}

void HjNetworkBase::UpdateEvt() {
    while (queuedEvents_ > 0) {
        HjNetworkEvt evt;
        {
            std::lock_guard lock(mNetworkEvtLock);
            if (mNetworkEvtList.empty()) return;
            evt = std::move(mNetworkEvtList.front());
            mNetworkEvtList.pop_front();
            queuedEvents_ = mNetworkEvtList.size();
        }
        // No lock while the handler runs: it may close the client, which waits for threads
        // that queue events under that lock.
        try {
            if (!evt.evtHandle) {
                throw engine::NullReferenceException("the event has no handler");
            }
            evt.evtHandle(evt.sender, evt.result, evt.msg);
        } catch (...) {
            engine::Debug::LogError("Got the an exception :" +
                                    ErrorMessage(std::current_exception()));
            std::deque<HjNetworkEvt> dropped;
            {
                std::lock_guard lock(mNetworkEvtLock);
                dropped.swap(mNetworkEvtList);
                queuedEvents_ = 0;
            }
            return;
        }
    }
}

void HjNetworkBase::ReceiveLoop() {
    startGate_.Pass();
    std::shared_ptr<StreamBuffer> stream;
    try {
        stream = StreamBufferPool::GetStream(mMaxReceiveBuffer, true, true);
        const auto& buffer = stream->GetBuffer();
        const int size = stream->size();
        int cur = 0;
        // Held for the whole connection: Close releases it, which ends the blocked read.
        std::shared_ptr<Socket> socket;
        while (mReceiveWork) {
            if (!socket) socket = ClientSocket();
            if (!socket) {
                std::this_thread::sleep_for(kIdleWait);
                continue;
            }
            // While the main thread has not taken enough, the server waits.
            if (!mReceiveMsgQueue.WaitForRoom(kMaxQueuedPackets, kMaxQueuedPacketBytes,
                                              kIdleWait)) {
                continue;
            }
            const auto free = static_cast<std::size_t>(size - cur);
            const int count = socket->Receive(std::span(buffer->data() + cur, free));
            if (count == 0) {
                mStatus = SOCKSTAT::CLOSED;
                break;
            }
            cur += count;
            DoReceive(*stream, cur);
            if (cur == size) {
                throw engine::IOException("Receive from sever no enough buff size:" +
                                          std::to_string(cur));
            }
        }
    } catch (const SocketReleasedException&) {
        mStatus = SOCKSTAT::CLOSED;
    } catch (...) {
        if (ClientSocket() && MarkClosed()) {
            QueueEvent(OnClosed, ESocketError::ERROR_4, ErrorMessage(std::current_exception()));
        }
    }
    if (stream) StreamBufferPool::RecycleStream(stream);
    MarkClosed();
}

}  // namespace Networks
