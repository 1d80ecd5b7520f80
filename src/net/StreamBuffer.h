#pragma once

// A fixed-size byte array with an in-memory stream, a little-endian reader and a writer made
// over it on demand. The TCP client keeps its receive buffer in one; the pool hands them out
// and takes them back. Not thread-safe: one thread uses a buffer at a time.

#include <cstdint>
#include <memory>

#include "net/ByteArray.h"
#include "net/MemoryStream.h"

namespace CustomDataStruct {

class StreamBuffer {
public:
    // Allocates `bufferSize` zero bytes. Throws engine::ArgumentException "expectedSize must >
    // 0!" when `bufferSize` is below 1.
    StreamBuffer(int bufferSize, bool canWrite, bool canRead);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Every member below throws engine::NullReferenceException once the buffer is disposed.

    // Replaces the two flags (the pool does this when it hands a buffer out again).
    void SetOperate(bool canWrite, bool canRead);
    // Whether the buffer may be written.
    bool canWrite() const;
    // Whether the buffer may be read.
    bool canRead() const;
    // The length of the storage, fixed at construction.
    int size() const;

    // The stream over the whole buffer (writable, never growing), created on first use.
    // Throws engine::InvalidOperationException "The stream buffer can not read and can not
    // write!" when both flags are false.
    std::shared_ptr<MemoryStream> memStream();
    // Throws engine::InvalidOperationException "The stream buffer can not read!" when canRead
    // is false.
    std::shared_ptr<BinaryReader> binaryReader();
    // Throws engine::InvalidOperationException "The stream buffer can not write!" when
    // canWrite is false.
    std::shared_ptr<BinaryWriter> binaryWriter();

    // Copies `length` bytes of `src` from `srcOffset` into this buffer at `dstOffest`; the
    // source may be this buffer's own array (overlap is handled as a memory move). Ranges
    // outside either array, a negative value or a missing `src` throw
    // engine::ArgumentException and copy nothing.
    void CopyFrom(const ByteArray& src, int srcOffset, int dstOffest, int length);
    // The same in the other direction, from this buffer into `dst`.
    void CopyTo(const ByteArray& dst, int srcOffset, int dstOffest, int length);

    // The stream's position. Throws engine::NullReferenceException when the stream has not
    // been created yet (memStream, binaryReader, binaryWriter or ResetStream create it).
    std::int64_t Position() const;
    // Moves the stream to `offset`; throws as Position does when it has not been created yet.
    void SetPosition(std::int64_t offset);

    // A pooled array of `size` bytes holding a copy of the whole buffer.
    ByteArray ToArray();
    // A pooled array holding [start, start + length). Asks the pool for `length` bytes first,
    // so a length below 1 throws engine::ArgumentException "expectedSize must > 0!"; a range
    // outside the buffer throws engine::ArgumentException (the array then goes back to the
    // pool).
    ByteArray ToArray(int start, int length);
    // The storage itself, no copy.
    const ByteArray& GetBuffer() const;

    // Sets every byte of the storage to zero.
    void ClearBuffer();
    // Seeks the stream (created if needed, whatever the flags) to 0.
    void ResetStream();

    // Drops the storage and closes the stream, reader and writer. A disposed buffer must not
    // be used or given back to the pool; a second Dispose does nothing.
    void Dispose();

private:
    void ThrowIfDisposed() const;
    MemoryStream& Stream() const;

    ByteArray mBuffer;
    std::shared_ptr<MemoryStream> mMemStream;
    std::shared_ptr<BinaryReader> mBinaryReader;
    std::shared_ptr<BinaryWriter> mBinaryWriter;
    bool canWrite_;
    bool canRead_;
};

}  // namespace CustomDataStruct
