/*
 * Keeps one byte array of fixed length and builds a stream, a reader and a writer over it the
 * first time each is asked for. Reader and writer are made over the same memory stream, so they
 * share its position. A null mBuffer marks a disposed buffer, which is why the members test it
 * before they touch anything else. Copies in and out go straight between arrays, while ToArray
 * takes its result from the pool.
 */
#include "net/StreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Exceptions.h"
#include "net/StreamBufferPool.h"

namespace CustomDataStruct {

namespace {

// True when [offset, offset + length) lies inside an array of `size` bytes.
bool RangeInside(std::size_t size, int offset, int length) {
    // The sum is made in 64 bits: offset 2147483647 with length 1 compares as 2147483648 instead
    // of overflowing an int. An empty range at the very end passes, such as offset 8, length 0 in
    // an array of 8.
    return offset >= 0 && length >= 0 &&
           static_cast<std::int64_t>(offset) + length <= static_cast<std::int64_t>(size);
}

void CheckRange(const char* what, std::size_t size, int offset, int length) {
    if (!RangeInside(size, offset, length)) {
        throw engine::ArgumentException(std::string("StreamBuffer: ") + what + " range [" +
                                        std::to_string(offset) + ", +" + std::to_string(length) +
                                        ") lies outside an array of " + std::to_string(size) +
                                        " bytes");
    }
}

// Copies [srcOffset, srcOffset + length) of `src` to `dstOffset` of `dst`; either range
// outside its array throws and copies nothing. The two may be the same array.
void CopyRange(const ByteArray& src, int srcOffset, const ByteArray& dst, int dstOffset,
               int length) {
    CheckRange("source", src->size(), srcOffset, length);
    CheckRange("destination", dst->size(), dstOffset, length);
    // An empty range is valid but skipped, because data() of an empty array may be null and
    // memmove must not be given null. It is memmove and not memcpy because both ranges may lie in
    // one array and overlap.
    if (length > 0) {
        std::memmove(dst->data() + dstOffset, src->data() + srcOffset,
                     static_cast<std::size_t>(length));
    }
}

}  // namespace

StreamBuffer::StreamBuffer(int bufferSize, bool canWrite, bool canRead)
    : canWrite_(canWrite), canRead_(canRead) {
    // Tested before the cast below, which would turn -1 into an enormous unsigned size.
    if (bufferSize < 1) throw engine::ArgumentException("expectedSize must > 0!");
    mBuffer = NewByteArray(static_cast<std::size_t>(bufferSize));
}

StreamBuffer::~StreamBuffer() {
    Dispose();
}

void StreamBuffer::ThrowIfDisposed() const {
    if (!mBuffer) throw engine::NullReferenceException("StreamBuffer: the buffer is disposed");
}

void StreamBuffer::SetOperate(bool canWrite, bool canRead) {
    // The flags are looked at when a stream, reader or writer is asked for, so pointers handed out
    // earlier are not affected by a change here.
    ThrowIfDisposed();
    canWrite_ = canWrite;
    canRead_ = canRead;
}

bool StreamBuffer::canWrite() const {
    ThrowIfDisposed();
    return canWrite_;
}

bool StreamBuffer::canRead() const {
    ThrowIfDisposed();
    return canRead_;
}

int StreamBuffer::size() const {
    ThrowIfDisposed();
    return static_cast<int>(mBuffer->size());
}

std::shared_ptr<MemoryStream> StreamBuffer::memStream() {
    ThrowIfDisposed();
    if (!canWrite_ && !canRead_) {
        throw engine::InvalidOperationException(
            "The stream buffer can not read and can not write!");
    }
    if (!mMemStream) mMemStream = std::make_shared<MemoryStream>(mBuffer, true);
    return mMemStream;
}

std::shared_ptr<BinaryReader> StreamBuffer::binaryReader() {
    ThrowIfDisposed();
    if (!canRead_) throw engine::InvalidOperationException("The stream buffer can not read!");
    // memStream() can't throw for the flags here, since canRead_ has just been found true.
    if (!mBinaryReader) mBinaryReader = std::make_shared<BinaryReader>(memStream());
    return mBinaryReader;
}

std::shared_ptr<BinaryWriter> StreamBuffer::binaryWriter() {
    ThrowIfDisposed();
    if (!canWrite_) throw engine::InvalidOperationException("The stream buffer can not write!");
    if (!mBinaryWriter) mBinaryWriter = std::make_shared<BinaryWriter>(memStream());
    return mBinaryWriter;
}

void StreamBuffer::CopyFrom(const ByteArray& src, int srcOffset, int dstOffest, int length) {
    ThrowIfDisposed();
    if (!src) throw engine::ArgumentException("StreamBuffer.CopyFrom: the source is missing");
    CopyRange(src, srcOffset, mBuffer, dstOffest, length);
}

void StreamBuffer::CopyTo(const ByteArray& dst, int srcOffset, int dstOffest, int length) {
    ThrowIfDisposed();
    if (!dst) throw engine::ArgumentException("StreamBuffer.CopyTo: the destination is missing");
    CopyRange(mBuffer, srcOffset, dst, dstOffest, length);
}

MemoryStream& StreamBuffer::Stream() const {
    ThrowIfDisposed();
    // Unlike memStream(), this does not create the stream, so asking for a position needs an
    // earlier call that did.
    if (!mMemStream) throw engine::NullReferenceException("StreamBuffer: the stream is missing");
    return *mMemStream;
}

std::int64_t StreamBuffer::Position() const {
    return Stream().Position();
}

void StreamBuffer::SetPosition(std::int64_t offset) {
    Stream().SetPosition(offset);
}

ByteArray StreamBuffer::ToArray() {
    ThrowIfDisposed();
    return ToArray(0, size());
}

ByteArray StreamBuffer::ToArray(int start, int length) {
    ThrowIfDisposed();
    auto array = StreamBufferPool::GetBuffer(length);
    // Tested without throwing first, so that the pooled array can go back before CheckRange
    // repeats the test and throws. With 8 bytes, start 6 and length 4 end at 10 and take this
    // path.
    if (!RangeInside(mBuffer->size(), start, length)) {
        StreamBufferPool::RecycleBuffer(array);
        CheckRange("ToArray", mBuffer->size(), start, length);
    }
    std::memcpy(array->data(), mBuffer->data() + start, static_cast<std::size_t>(length));
    return array;
}

// The reference is to the member itself and reads as null after Dispose. A caller that needs the
// array for longer must keep its own ByteArray.
const ByteArray& StreamBuffer::GetBuffer() const {
    ThrowIfDisposed();
    return mBuffer;
}

void StreamBuffer::ClearBuffer() {
    ThrowIfDisposed();
    std::fill(mBuffer->begin(), mBuffer->end(), std::uint8_t{0});
}

void StreamBuffer::ResetStream() {
    ThrowIfDisposed();
    // The flags govern what is handed out, not the pool's own housekeeping: a buffer taken
    // with both flags off must still go back to the pool.
    if (!mMemStream) mMemStream = std::make_shared<MemoryStream>(mBuffer, true);
    mMemStream->SetPosition(0);
}

void StreamBuffer::Dispose() {
    // Reader and writer are closed before the stream they were built over. Closing matters as well
    // as dropping the pointers, because callers may still hold shared ones. The null tests let the
    // destructor run after an explicit Dispose.
    if (mBinaryReader) mBinaryReader->Close();
    if (mBinaryWriter) mBinaryWriter->Close();
    if (mMemStream) mMemStream->Close();
    mBinaryReader.reset();
    mBinaryWriter.reset();
    mMemStream.reset();
    mBuffer.reset();
}

}  // namespace CustomDataStruct
