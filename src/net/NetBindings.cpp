// What scripts reach of networking: the TCP client, the message builder and reader, and the
// buffer pools. Byte arrays cross as Lua strings (copies).

#include "lua/LuaRegistry.h"
#include "net/ByteArrayLua.h"
#include "net/ByteBuffer.h"
#include "net/HjTcpNetwork.h"
#include "net/MemoryStream.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"

namespace {

using namespace CustomDataStruct;
using Networks::HjNetworkBase;
using Networks::HjTcpNetwork;

// The shape scripts hand over: (sender, result, message). The sender crosses as the shared
// client, so that a script can keep it.
using ScriptEventHandler =
    std::function<void(std::shared_ptr<HjNetworkBase>, int, const std::string&)>;

// Adapts a script's function to the raw-pointer signature of the event slots. It is a named type,
// not a lambda, so that Release and ScriptHandlerOf can ask a slot for target<ScriptEvent>() and
// get the script's own function back out.
struct ScriptEvent {
    ScriptEventHandler handler;
    void operator()(HjNetworkBase* sender, int result, const std::string& msg) const {
        // shared_from_this needs a sender that a shared_ptr already owns, and throws
        // std::bad_weak_ptr otherwise; the factories below create their clients that way.
        handler(sender ? sender->shared_from_this() : nullptr, result, msg);
    }
};

Networks::NetworkEventHandler Wrap(ScriptEventHandler handler) {
    // An empty handler must leave the slot empty. Wrapped, it would look like a set handler and
    // throw std::bad_function_call when the event fires.
    if (!handler) return {};
    return ScriptEvent{std::move(handler)};
}

void Release(Networks::EventHandlerSlot& slot, const lua::Runtime& closing) {
    // Works on a copy of the slot's handler: `event` points into that copy, so it stays valid
    // while the slot is being cleared. A handler set by the shell is not a ScriptEvent, gives a
    // null target and is left in place.
    const Networks::NetworkEventHandler handler = slot.Get();
    const auto* event = handler.target<ScriptEvent>();
    if (event && lua::ReleasedBy(event->handler, closing)) slot = nullptr;
}

// The clients that scripts gave handlers. When the runtime of those handlers closes they
// are let go, so that a client the shell still holds calls nothing of a closed runtime.
struct ScriptClients {
    // Weak, so that being listed here does not keep a client alive.
    std::vector<std::weak_ptr<HjNetworkBase>> clients;
    // The callback captures `this`, so the object must stay at one address for as long as it is
    // subscribed; Track keeps it in a static. Declared after `clients`, the subscription is made
    // after the list and destroyed before it.
    lua::CloseSubscription closing = lua::Runtime::OnClose([this](const lua::Runtime& runtime) {
        for (const auto& weak : clients) {
            // The lock holds the client through the three releases below; a client that is already
            // gone is skipped.
            const std::shared_ptr<HjNetworkBase> client = weak.lock();
            if (!client) continue;
            Release(client->OnConnect, runtime);
            Release(client->OnClosed, runtime);
            // This handler is stored as the script gave it, without a ScriptEvent around it, so it
            // needs no unwrapping first.
            lua::Release(client->ReceivePkgHandle, runtime);
        }
    });

    void Add(HjNetworkBase& client) {
        // Drops expired entries and an earlier entry of the same client before adding it, so a
        // live client is listed once however many handlers it is given. With first, expired and
        // second in the list, adding first again leaves second, first.
        std::erase_if(clients, [&](const auto& weak) {
            const auto held = weak.lock();
            return !held || held.get() == &client;
        });
        clients.push_back(client.weak_from_this());
    }
};

void Track(HjNetworkBase& client) {
    // Built on the first call, so the subscription to closing runtimes begins when a handler is
    // first set through these bindings. The list has no lock: calls to Track and the closing of a
    // runtime must not overlap.
    static ScriptClients clients;
    clients.Add(client);
}

void SetOnConnect(HjNetworkBase& self, ScriptEventHandler handler) {
    // An empty handler clears the slot. The client is tracked even then, which does no more than
    // give Release an empty slot to look at.
    self.OnConnect = Wrap(std::move(handler));
    Track(self);
}
void SetOnClosed(HjNetworkBase& self, ScriptEventHandler handler) {
    self.OnClosed = Wrap(std::move(handler));
    Track(self);
}
// A handler reads back as what the script set (the shell's own as a function of that shape).
ScriptEventHandler ScriptHandlerOf(const Networks::EventHandlerSlot& slot) {
    Networks::NetworkEventHandler handler = slot.Get();
    if (!handler) return {};
    // Handing back the inner function means that a script which reads a handler and sets it again
    // gets one wrapper, not a growing chain of them.
    if (const auto* event = handler.target<ScriptEvent>()) return event->handler;
    // The shell's handler takes a raw pointer, so this lambda turns the shared sender back into
    // one. It owns its copy of the handler and keeps working after the slot is changed.
    return [handler = std::move(handler)](const std::shared_ptr<HjNetworkBase>& sender, int result,
                                          const std::string& msg) {
        handler(sender.get(), result, msg);
    };
}
ScriptEventHandler GetOnConnect(const HjNetworkBase& self) {
    return ScriptHandlerOf(self.OnConnect);
}
ScriptEventHandler GetOnClosed(const HjNetworkBase& self) {
    return ScriptHandlerOf(self.OnClosed);
}
void SetReceive(HjNetworkBase& self, Networks::ReceivePackageHandler handler) {
    // The receive handler has no sender to convert, so it goes in unwrapped. Tracking is still
    // needed, or the function would stay set after its runtime has closed.
    self.ReceivePkgHandle = std::move(handler);
    Track(self);
}
Networks::ReceivePackageHandler GetReceive(const HjNetworkBase& self) {
    return self.ReceivePkgHandle;
}

std::shared_ptr<HjTcpNetwork> NewTcp() {
    // make_shared is essential here: ScriptEvent calls shared_from_this on the client, and
    // ScriptClients lists it by weak_from_this, which would give an entry that is already expired
    // for a client no shared_ptr owns.
    return std::make_shared<HjTcpNetwork>();
}
std::shared_ptr<HjTcpNetwork> NewTcpSized(int maxBytesOnceSent, int maxReceiveBuffer) {
    return std::make_shared<HjTcpNetwork>(maxBytesOnceSent, maxReceiveBuffer);
}

std::shared_ptr<ByteBuffer> NewWriter() {
    return std::make_shared<ByteBuffer>();
}
std::shared_ptr<ByteBuffer> NewReader(ByteArray data) {
    return std::make_shared<ByteBuffer>(std::move(data));
}

// Lua has no out parameters: Read hands back the bytes it read.
ByteArray ReadStream(MemoryStream& self, int count) {
    // Checked before the cast below, which would turn -1 into the largest std::size_t.
    if (count < 0) throw engine::ArgumentException("a negative count of bytes to read");
    ByteArray bytes = NewByteArray(static_cast<std::size_t>(count));
    const int read = self.Read(*bytes);
    // Cuts the array to what was there: asking for 100 bytes with 30 left returns 30, and at the
    // end of the stream the result is an empty array, not a missing one.
    bytes->resize(static_cast<std::size_t>(read));
    return bytes;
}
void WriteStream(MemoryStream& self, const ByteArray& bytes) {
    // A missing array writes nothing and returns before the stream is touched, so even a closed or
    // read-only stream does not throw for it.
    if (bytes) self.Write(*bytes);
}
ByteArray StreamBufferOf(const MemoryStream& self) {
    // The stream's own array is returned, but it reaches the script as a string: changing the
    // stream's bytes takes a Write.
    return self.GetBuffer();
}
void WriterBytes(BinaryWriter& self, const ByteArray& bytes) {
    if (bytes) self.WriteBytes(*bytes);
}
std::shared_ptr<MemoryStream> ReaderStream(const BinaryReader& self) {
    // Shares ownership of the stream, so a script may keep it after the reader is gone; closing
    // the reader does not close it.
    return self.BaseStream();
}
std::shared_ptr<MemoryStream> WriterStream(const BinaryWriter& self) {
    return self.BaseStream();
}

ByteArray ToArray(StreamBuffer& self) {
    // ToArray is overloaded, so its address alone would not say which version to bind. This
    // function and the next each name one, and both are registered as "ToArray".
    return self.ToArray();
}
ByteArray ToArrayPart(StreamBuffer& self, int start, int length) {
    return self.ToArray(start, length);
}
ByteArray GetStreamBuffer(StreamBuffer& self) {
    return self.GetBuffer();
}
// Scripts get copies of byte arrays, so CopyTo hands the changed array back.
ByteArray CopyTo(StreamBuffer& self, ByteArray dst, int srcOffset, int dstOffset, int length) {
    self.CopyTo(dst, srcOffset, dstOffset, length);
    return dst;
}
ByteArray GetPoolBuffer(int expectedSize) {
    // The three pool functions from here on split the overloads of GetBuffer in the same way.
    return StreamBufferPool::GetBuffer(expectedSize);
}
ByteArray GetStreamPoolBuffer(StreamBuffer& stream) {
    return StreamBufferPool::GetBuffer(stream);
}
ByteArray GetStreamPoolBufferPart(StreamBuffer& stream, int start, int length) {
    return StreamBufferPool::GetBuffer(stream, start, length);
}

}  // namespace

BRIVOK_LUA_BINDINGS(Net) {
    // No factory is given for the base class: scripts create an HjTcpNetwork and use these methods
    // through it. The three handlers are bound through getter and setter functions, because
    // binding the fields directly would bypass Track and leave a closed runtime's functions in
    // place.
    registry.Class<HjNetworkBase>("Networks", "HjNetworkBase")
        .Method<&HjNetworkBase::SetHostPort>("SetHostPort", {"ip", "port"})
        .Method<&HjNetworkBase::Connect>("Connect")
        .Method<&HjNetworkBase::IsConnect>("IsConnect")
        .Method<&HjNetworkBase::Close>("Close", {"resson"})
        .Method<&HjNetworkBase::UpdateNetwork>("UpdateNetwork")
        .Method<&HjNetworkBase::UpdateNetState>("UpdateNetState")
        .Property<&GetOnConnect, &SetOnConnect>("OnConnect", {"sender", "result", "msg"})
        .Property<&GetOnClosed, &SetOnClosed>("OnClosed", {"sender", "result", "msg"})
        .Property<&GetReceive, &SetReceive>("ReceivePkgHandle", {"code", "body"});

    // Registers what the TCP client adds to the base. DoConnect, DoClose and DoReceive are not
    // bound; scripts go through Connect and Close. Without arguments the client gets the
    // constructor's defaults, 102400 and 5120.
    registry.Class<HjTcpNetwork, HjNetworkBase>("Networks", "HjTcpNetwork")
        .Factory<&NewTcp>()
        .Factory<&NewTcpSized>({"maxBytesOnceSent", "maxReceiveBuffer"})
        .Method<&HjTcpNetwork::Dispose>("Dispose")
        .Method<&HjTcpNetwork::StartAllThread>("StartAllThread")
        .Method<&HjTcpNetwork::StopAllThread>("StopAllThread")
        .Method<&HjTcpNetwork::SendMessage>("SendMessage", {"msgObj"});

    // The factory without arguments starts an empty buffer, the other takes the bytes of an
    // existing message.
    registry.Class<ByteBuffer>("CustomDataStruct", "ByteBuffer")
        .Factory<&NewWriter>()
        .Factory<&NewReader>({"data"})
        .Method<&ByteBuffer::Close>("Close")
        .Method<&ByteBuffer::WriteByte>("WriteByte", {"value"})
        .Method<&ByteBuffer::WriteInt>("WriteInt", {"value"})
        .Method<&ByteBuffer::WriteShort>("WriteShort", {"value"})
        .Method<&ByteBuffer::WriteLong>("WriteLong", {"value"})
        .Method<&ByteBuffer::WriteFloat>("WriteFloat", {"value"})
        .Method<&ByteBuffer::WriteDouble>("WriteDouble", {"value"})
        .Method<&ByteBuffer::WriteString>("WriteString", {"value"})
        .Method<&ByteBuffer::WriteBytes>("WriteBytes", {"value"})
        .Method<&ByteBuffer::ReadByte>("ReadByte")
        .Method<&ByteBuffer::ReadInt>("ReadInt")
        .Method<&ByteBuffer::ReadShort>("ReadShort")
        .Method<&ByteBuffer::ReadLong>("ReadLong")
        .Method<&ByteBuffer::ReadFloat>("ReadFloat")
        .Method<&ByteBuffer::ReadDouble>("ReadDouble")
        .Method<&ByteBuffer::ReadString>("ReadString")
        .Method<&ByteBuffer::ReadBytes>("ReadBytes")
        .Method<&ByteBuffer::ToBytes>("ToBytes")
        .Method<&ByteBuffer::Flush>("Flush");

    // CopyTo, ToArray and GetBuffer go through the functions above, the other methods are bound
    // directly. The last three properties hand out objects of the classes registered below.
    registry.Class<StreamBuffer>("CustomDataStruct", "StreamBuffer")
        .Constructor<int, bool, bool>({"bufferSize", "canWrite", "canRead"})
        .Method<&StreamBuffer::CopyFrom>("CopyFrom", {"src", "srcOffset", "dstOffest", "length"})
        .Method<&CopyTo>("CopyTo", {"dst", "srcOffset", "dstOffest", "length"})
        .Method<&StreamBuffer::Position>("Position")
        .Method<&ToArray>("ToArray")
        .Method<&ToArrayPart>("ToArray", {"start", "length"})
        .Method<&GetStreamBuffer>("GetBuffer")
        .Method<&StreamBuffer::ClearBuffer>("ClearBuffer")
        .Method<&StreamBuffer::ResetStream>("ResetStream")
        .Method<&StreamBuffer::SetPosition>("SetPosition", {"offset"})
        .Method<&StreamBuffer::Dispose>("Dispose")
        .Property<&StreamBuffer::canWrite>("canWrite")
        .Property<&StreamBuffer::canRead>("canRead")
        .Property<&StreamBuffer::size>("size")
        .Property<&StreamBuffer::memStream>("memStream")
        .Property<&StreamBuffer::binaryReader>("binaryReader")
        .Property<&StreamBuffer::binaryWriter>("binaryWriter");

    // The byte stream over a buffer, and its little-endian reader and writer.
    registry.Class<MemoryStream>("CustomDataStruct", "MemoryStream")
        .Method<&MemoryStream::Position>("Position")
        .Method<&MemoryStream::SetPosition>("SetPosition", {"position"})
        .Method<&MemoryStream::Length>("Length")
        .Method<&MemoryStream::CanWrite>("CanWrite")
        .Method<&ReadStream>("Read", {"count"})
        .Method<&MemoryStream::ReadByte>("ReadByte")
        .Method<&WriteStream>("Write", {"bytes"})
        .Method<&MemoryStream::WriteByte>("WriteByte", {"value"})
        .Method<&StreamBufferOf>("GetBuffer")
        .Method<&MemoryStream::Close>("Close");
    // Registered without a factory, like MemoryStream and BinaryWriter; StreamBuffer's properties
    // are the way to one here. A script must expect a fixed-width read to throw when too few bytes
    // are left, while ReadBytes returns a shorter string.
    registry.Class<BinaryReader>("CustomDataStruct", "BinaryReader")
        .Method<&BinaryReader::ReadByte>("ReadByte")
        .Method<&BinaryReader::ReadSByte>("ReadSByte")
        .Method<&BinaryReader::ReadBoolean>("ReadBoolean")
        .Method<&BinaryReader::ReadInt16>("ReadInt16")
        .Method<&BinaryReader::ReadUInt16>("ReadUInt16")
        .Method<&BinaryReader::ReadInt32>("ReadInt32")
        .Method<&BinaryReader::ReadUInt32>("ReadUInt32")
        .Method<&BinaryReader::ReadInt64>("ReadInt64")
        .Method<&BinaryReader::ReadUInt64>("ReadUInt64")
        .Method<&BinaryReader::ReadSingle>("ReadSingle")
        .Method<&BinaryReader::ReadDouble>("ReadDouble")
        .Method<&BinaryReader::ReadBytes>("ReadBytes", {"count"})
        .Property<&ReaderStream>("BaseStream")
        .Method<&BinaryReader::Close>("Close");
    // WriteBytes goes through WriterBytes, since the member takes a span and scripts supply a
    // ByteArray, possibly a missing one.
    registry.Class<BinaryWriter>("CustomDataStruct", "BinaryWriter")
        .Method<&BinaryWriter::WriteByte>("WriteByte", {"value"})
        .Method<&BinaryWriter::WriteSByte>("WriteSByte", {"value"})
        .Method<&BinaryWriter::WriteBoolean>("WriteBoolean", {"value"})
        .Method<&BinaryWriter::WriteInt16>("WriteInt16", {"value"})
        .Method<&BinaryWriter::WriteUInt16>("WriteUInt16", {"value"})
        .Method<&BinaryWriter::WriteInt32>("WriteInt32", {"value"})
        .Method<&BinaryWriter::WriteUInt32>("WriteUInt32", {"value"})
        .Method<&BinaryWriter::WriteInt64>("WriteInt64", {"value"})
        .Method<&BinaryWriter::WriteUInt64>("WriteUInt64", {"value"})
        .Method<&BinaryWriter::WriteSingle>("WriteSingle", {"value"})
        .Method<&BinaryWriter::WriteDouble>("WriteDouble", {"value"})
        .Method<&WriterBytes>("WriteBytes", {"bytes"})
        .Method<&BinaryWriter::Flush>("Flush")
        .Property<&WriterStream>("BaseStream")
        .Method<&BinaryWriter::Close>("Close");

    // Static functions only, so a script needs no pool object. Two of the three GetBuffer entries
    // take a single argument, so the number or stream passed has to decide between them.
    registry.Class<StreamBufferPool>("CustomDataStruct", "StreamBufferPool")
        .Static<&StreamBufferPool::GetStream>("GetStream", {"expectedSize", "canWrite", "canRead"})
        .Static<&StreamBufferPool::RecycleStream>("RecycleStream", {"stream"})
        .Static<&GetPoolBuffer>("GetBuffer", {"expectedSize"})
        .Static<&GetStreamPoolBuffer>("GetBuffer", {"streamBuffer"})
        .Static<&GetStreamPoolBufferPart>("GetBuffer", {"streamBuffer", "start", "length"})
        .Static<&StreamBufferPool::DeepCopy>("DeepCopy", {"bytes"})
        .Static<&StreamBufferPool::RecycleBuffer>("RecycleBuffer", {"buffer"});
}
