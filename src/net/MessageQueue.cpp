#include "net/MessageQueue.h"

#include <iterator>
#include <utility>

#include "net/StreamBufferPool.h"

namespace Networks {

namespace {

// Appends `from` to `to` and leaves `from` empty. An empty target simply trades storage with
// the source, so in the steady state the two lists hand the same capacity back and forth and
// nothing is allocated.
template <class T>
void Transfer(std::vector<T>& from, std::vector<T>& to) {
    if (to.empty()) {
        to.swap(from);
    } else {
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
    }
    from.clear();
}

}  // namespace

MessageQueue::MessageQueue(int capacity) {
    const auto reserved = static_cast<std::size_t>(capacity > 0 ? capacity : 0);
    mCodeList.reserve(reserved);
    mMessageList.reserve(reserved);
}

void MessageQueue::Add(ByteArray o) {
    std::lock_guard lock(mMutex);
    byteCount_ += CustomDataStruct::LengthOf(o);
    footprint_ += CustomDataStruct::FootprintOf(o);
    mMessageList.push_back(std::move(o));
    count_ = mMessageList.size();
}

void MessageQueue::Add(int code, ByteArray o) {
    std::lock_guard lock(mMutex);
    byteCount_ += CustomDataStruct::LengthOf(o);
    footprint_ += CustomDataStruct::FootprintOf(o);
    mCodeList.push_back(code);
    mMessageList.push_back(std::move(o));
    count_ = mMessageList.size();
}

void MessageQueue::MoveTo(std::vector<ByteArray>& bytesList) {
    {
        std::lock_guard lock(mMutex);
        Transfer(mMessageList, bytesList);
        byteCount_ = 0;
        footprint_ = 0;
        count_ = 0;
    }
}

void MessageQueue::MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) {
    {
        std::lock_guard lock(mMutex);
        Transfer(mCodeList, codeList);
        Transfer(mMessageList, bytesList);
        byteCount_ = 0;
        footprint_ = 0;
        count_ = 0;
    }
}

bool MessageQueue::Empty() {
    return count_ == 0;
}

void MessageQueue::Dispose() {
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        disposedValue = true;
    }
    Recycle();
}

void MessageQueue::Recycle() {
    std::vector<ByteArray> unread;
    {
        std::lock_guard lock(mMutex);
        unread.swap(mMessageList);
        mCodeList.clear();
        byteCount_ = 0;
        footprint_ = 0;
        count_ = 0;
    }
    // Recycled outside the queue's lock: the pool takes its own, and no code holds two.
    CustomDataStruct::StreamBufferPool::RecycleBuffers(unread);
}

}  // namespace Networks
