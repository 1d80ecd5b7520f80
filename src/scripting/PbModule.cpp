/*
 * Gives Lua scripts a protocol-buffers codec and a schema compiler, both built on libprotobuf
 * descriptors. Compiled .proto text and serialized descriptor sets go through LoadSet and AddFile
 * into a descriptor pool kept per Lua state; encoding and decoding then walk Lua tables by those
 * descriptors, without building libprotobuf message objects. Both modules share one PbState in the
 * registry, which also holds the options and cached field data per type. Descriptors live only as
 * long as the pool that made them, so whatever rebuilds the pool must also drop these caches.
 */
#include "scripting/PbModule.h"

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/common.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"

namespace Brivok {

namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// The first limit is 16 MiB, which also keeps a text's size well inside the int that the parser's
// input stream takes. The second counts import levels from 0 for the compiled text, so imports may
// go 32 levels below it.
constexpr std::size_t kMaxProtoFile = 16u << 20;
constexpr int kMaxImportDepth = 32;
// The addresses of these three serve as keys in the Lua registry, so they cannot clash with string
// keys, and their values do not matter. Each must stay a distinct object with static lifetime.
const char kStateKey = 's';
const char kNamesKey = 'n';
const char kTypesKey = 't';

// Pushes the table of field names that encode and decode read their keys from (cheaper than
// making each key string again). A rebuilt pool numbers its names from 1 again.
int PushNames(lua_State* L) {
    // Returns the absolute stack index of the table, which stays valid however much is pushed
    // above it. Callers keep the table there during the work and then overwrite the slot with
    // their result.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kNamesKey) == LUA_TTABLE) return lua_gettop(L);
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kNamesKey);
    return lua_gettop(L);
}

// Auto fills in absent fields that have no presence, such as plain proto3 scalars; Always also
// fills fields with presence; Never leaves absent fields nil. WantsDefault leaves out repeated
// fields, messages and oneof members in all three modes.
enum class Defaults { Auto, Always, Never };

// What a runtime has loaded: the files in load order and their pool.
struct PbState {
    // Kept beside the pool because a DescriptorPool cannot drop or replace a file: to do either,
    // the list is edited and the pool built again from it. Imports stand before the files that use
    // them, since AddFile appends a file after it has built.
    std::vector<gp::FileDescriptorProto> files;
    std::unique_ptr<gp::DescriptorPool> pool = std::make_unique<gp::DescriptorPool>();
    // These options belong to the Lua state, and Rebuild leaves them as they are.
    bool enumAsName = true;
    bool int64AsString = false;
    Defaults defaults = Defaults::Auto;
    // What encode and decode need of a message type, made on first use: its fields, the
    // numbers of the fields in number order, field indices by number (for numbers below 4096),
    // and the fields' names as Lua strings in the names table (see Names).
    struct MessageInfo;
    // A flat copy of the descriptor's answers. Fields are held in declaration order, so a position
    // in MessageInfo::fields equals the descriptor's index(), which IndexOf relies on.
    struct Field {
        const FD* field;
        int name;  // index in the names table
        // What decoding asks of the descriptor, read once.
        FD::Type type;
        // For a packable field this is the type of an unpacked value; Decoder::Field accepts wire
        // type 2 for it as well, because a reader has to take both forms.
        std::uint8_t wire;  // the wire type of one value
        bool repeated;
        bool packable;  // repeated numbers, enums and booleans
        // A map field is also repeated and a message, so the decoder has to test this flag before
        // those two.
        bool map;
        bool message;     // a message or a group
        bool checkUtf8;   // a proto3 string
        bool closedEnum;  // a proto2 enum: unknown numbers are dropped
        // Null for fields outside a oneof and also for proto3 optional fields, whose one-member
        // oneof is synthetic and is not shown to scripts.
        const gp::OneofDescriptor* oneof;
        // Mutable because the decoder holds its Field by const reference. The pointer stays good
        // while more types are added, as an unordered_map does not move its elements, and it goes
        // away with the infos when the pool is rebuilt.
        mutable const MessageInfo* sub = nullptr;  // the message type's, on first use
    };
    // Filled once by Info and shared by both directions: the encoder goes through sorted, the
    // decoder from a wire number through byNumber to fields. For fields declared with numbers 1, 2
    // and 5, byNumber is {0, 1, 2, 0, 0, 3}, so number 5 gives index 2 and number 3 gives none.
    struct MessageInfo {
        const gp::Descriptor* type = nullptr;
        std::vector<Field> fields;
        std::vector<int> sorted;
        std::vector<int> byNumber;  // index + 1, 0: none
        // The decoder's mask of fields met when every field was (of the first 64).
        std::uint64_t allSeen = 0;
    };
    // Keyed by descriptor address, so the entries mean nothing once the pool that owns the
    // descriptors is gone; Rebuild clears the map before it lets the old pool go.
    std::unordered_map<const gp::Descriptor*, MessageInfo> infos;
    // The last index used in the names table, counted across types, so two types with a field of
    // the same name still have separate slots.
    int names = 0;
    // Set when the pool is rebuilt: the type cache of the Lua state points into the old one.
    bool typesStale = false;
    // Returns the entry for a type, building it when try_emplace inserts a new one. namesTable
    // must be an absolute index, as the name is pushed on top before it is stored. Embedded types
    // are not visited here; SubInfo fetches them when first needed, so a type that contains itself
    // does not recurse.
    const MessageInfo& Info(lua_State* L, int namesTable, const gp::Descriptor* type) {
        auto [it, added] = infos.try_emplace(type);
        if (!added) return it->second;
        MessageInfo& info = it->second;
        info.type = type;
        for (int i = 0; i < type->field_count(); ++i) {
            const FD* field = type->field(i);
            lua_pushlstring(L, field->name().data(), field->name().size());
            lua_rawseti(L, namesTable, ++names);
            const bool message = field->cpp_type() == FD::CPPTYPE_MESSAGE;
            // The order must match the members of Field, since this is aggregate initialization.
            // Strings and bytes share CPPTYPE_STRING, so one test keeps both out of packable.
            info.fields.push_back(
                {field, names, field->type(), WireTypeOf(field), field->is_repeated(),
                 field->is_repeated() && !message && field->cpp_type() != FD::CPPTYPE_STRING,
                 field->is_map(), message,
                 field->type() == FD::TYPE_STRING &&
                     field->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3,
                 field->type() == FD::TYPE_ENUM &&
                     field->enum_type()->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2,
                 field->real_containing_oneof()});
            info.sorted.push_back(i);
            // The cut at 4096 bounds the direct table when a type uses large field numbers, which
            // may go up to 536870911; IndexOf looks those up through the descriptor. Storing i + 1
            // lets the zeros that resize adds mean "no field".
            if (field->number() < 4096) {
                const auto at = static_cast<std::size_t>(field->number());
                if (info.byNumber.size() <= at) info.byNumber.resize(at + 1);
                info.byNumber[at] = i + 1;
            }
        }
        const std::size_t count = info.fields.size();
        // With 3 fields the mask is binary 111. A shift by 64 would be undefined, hence all ones
        // from 64 fields on; FillDefaults uses the mask as a shortcut just for types of at most 64
        // fields.
        info.allSeen = count < 64 ? (std::uint64_t{1} << count) - 1 : ~std::uint64_t{0};
        // Declaration order can differ from number order. Sorting indices rather than the fields
        // themselves leaves fields in the order that byNumber refers to.
        std::sort(info.sorted.begin(), info.sorted.end(), [&](int a, int b) {
            return info.fields[static_cast<std::size_t>(a)].field->number() <
                   info.fields[static_cast<std::size_t>(b)].field->number();
        });
        return info;
    }
    // Looks the embedded type up in infos once per field and then answers from the field itself.
    // The field must have its message flag set, as others have no message type.
    const MessageInfo& SubInfo(lua_State* L, int namesTable, const Field& field) {
        if (!field.sub) field.sub = &Info(L, namesTable, field.field->message_type());
        return *field.sub;
    }
    // Gives -1 for a number the type does not have. The second test spares the descriptor lookup:
    // an existing number below 4096 is in byNumber, so one beyond the end of that table cannot
    // exist.
    static int IndexOf(const MessageInfo& info, std::uint32_t number) {
        if (number < info.byNumber.size()) return info.byNumber[number] - 1;
        if (number < 4096) return -1;
        const FD* field = info.type->FindFieldByNumber(static_cast<int>(number));
        return field ? field->index() : -1;
    }
    // Maps a declared type to the wire type of one unpacked value: 5 is four bytes, 1 is eight
    // bytes, 2 has a length in front and 3 opens a group. The default covers what travels as a
    // varint: the int, uint and sint types, booleans and enums.
    static std::uint8_t WireTypeOf(const FD* field) {
        switch (field->type()) {
            case FD::TYPE_FIXED32:
            case FD::TYPE_SFIXED32:
            case FD::TYPE_FLOAT:
                return 5;
            case FD::TYPE_FIXED64:
            case FD::TYPE_SFIXED64:
            case FD::TYPE_DOUBLE:
                return 1;
            case FD::TYPE_STRING:
            case FD::TYPE_BYTES:
            case FD::TYPE_MESSAGE:
                return 2;
            case FD::TYPE_GROUP:
                return 3;
            default:
                return 0;
        }
    }
};

// Runs the destructor alone, because the memory is a Lua userdata that the collector frees itself.
int CollectState(lua_State* L) {
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

// Finds the state through the registry, or makes it on first use. The registry entry keeps the
// userdata from being collected while the Lua state is open, so the returned reference outlives
// the stack slot popped here.
PbState& State(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kStateKey) == LUA_TUSERDATA) {
        auto* state = static_cast<PbState*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        return *state;
    }
    lua_pop(L, 1);
    void* memory = lua_newuserdatauv(L, sizeof(PbState), 0);
    auto* state = new (memory) PbState();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CollectState);
    // __gc has to be in the metatable before lua_setmetatable, since Lua marks an object for
    // finalization at that call; if it were added later, the destructor would not run.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kStateKey);
    return *state;
}

// Joins the messages of one build into a single line, as in "a.proto: pkg.Msg: text; a.proto:
// text", where the element is left out when empty. AddFile raises the text as its error; Rebuild
// does not report it.
class PoolErrors : public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gp::Message*,
                  ErrorLocation, const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

// Builds the pool again from `state.files`; files that no longer build are dropped.
void Rebuild(PbState& state) {
    // One pass in list order is enough, as imports come first. When an import is missing or fails
    // to build, the files that need it fail too and are dropped with it, which is how Clear also
    // removes the importers of a file.
    auto pool = std::make_unique<gp::DescriptorPool>();
    std::vector<gp::FileDescriptorProto> kept;
    for (auto& file : state.files) {
        PoolErrors errors;
        if (pool->BuildFileCollectingErrors(file, &errors)) kept.push_back(std::move(file));
    }
    // The caches point into the old pool and must be emptied with it. The type cache is a Lua
    // table that this function cannot reach without a lua_State, so a flag is set and MessageArg
    // replaces the table at its next call. Names restart at 1 and overwrite the old entries as
    // types are used again.
    state.infos.clear();
    state.typesStale = true;
    state.names = 0;
    state.files = std::move(kept);
    state.pool = std::move(pool);
}

// Adds one file: a file of the same name and content is kept; other content replaces it.
void AddFile(PbState& state, const gp::FileDescriptorProto& file) {
    // An identical file returns before the pool is touched, so descriptors and caches stay in use.
    // Changed content takes the same position in the list, which keeps it ahead of its importers,
    // and the whole pool is built again.
    for (auto& known : state.files) {
        if (known.name() != file.name()) continue;
        if (known.SerializeAsString() == file.SerializeAsString()) return;
        known = file;
        Rebuild(state);
        // Rebuild reports nothing, so looking the file up by name is how a failed build shows
        // here.
        if (!state.pool->FindFileByName(file.name()))
            throw engine::FormatException("file '" + file.name() + "' does not build");
        return;
    }
    // Well-known imports that the set leaves out come from libprotobuf itself.
    for (const auto& dependency : file.dependency()) {
        // An import that is neither loaded nor built in is passed over, because building the file
        // below reports it. The recursive call brings in the imports of a built-in file before
        // that file itself.
        if (state.pool->FindFileByName(dependency)) continue;
        if (const auto* builtin =
                gp::DescriptorPool::generated_pool()->FindFileByName(dependency)) {
            gp::FileDescriptorProto proto;
            builtin->CopyTo(&proto);
            AddFile(state, proto);
        }
    }
    PoolErrors errors;
    // The file joins the list only after it has built, so the list and the pool hold the same
    // files.
    if (!state.pool->BuildFileCollectingErrors(file, &errors))
        throw engine::FormatException(errors.text);
    state.files.push_back(file);
}

// The size is checked first because ParseFromArray takes an int. Files are added in the order of
// the set, so an import has to stand before the files that use it, as AddWithImports writes them.
// When one file fails, those before it remain loaded.
void LoadSet(PbState& state, std::string_view bytes) {
    gp::FileDescriptorSet set;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
        throw engine::FormatException("not a serialized FileDescriptorSet");
    for (const auto& file : set.file())
        AddFile(state, file);
}

// "pkg.Msg" or ".pkg.Msg".
std::string_view TypeName(std::string_view name) {
    // The result is a view into the argument, so the caller must keep that text alive. One leading
    // dot is removed, no more.
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return name;
}

const gp::Descriptor* FindMessage(PbState& state, std::string_view name) {
    const auto* type = state.pool->FindMessageTypeByName(std::string(TypeName(name)));
    if (!type) throw engine::ArgumentException("unknown message type '" + std::string(name) + "'");
    return type;
}

// The message type named by the string argument at `index`, through a cache of the Lua state
// (type name → descriptor) so that encode and decode skip building the name again.
const gp::Descriptor* MessageArg(PbState& state, lua_State* L, int index) {
    // index must be an absolute position, as the cache table is pushed before the argument is read
    // again.
    if (lua_type(L, index) != LUA_TSTRING) lua::detail::ThrowTypeError(L, index, "string");
    // A set flag skips the lookup, so nothing has been pushed and there is nothing to pop;
    // otherwise the failed lookup left a value to remove. Either way a new cache goes into the
    // registry while a copy stays on the stack.
    if (state.typesStale || lua_rawgetp(L, LUA_REGISTRYINDEX, &kTypesKey) != LUA_TTABLE) {
        if (!state.typesStale) lua_pop(L, 1);
        state.typesStale = false;
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kTypesKey);
    }
    lua_pushvalue(L, index);
    // The key is the string as written, so ".pkg.Msg" and "pkg.Msg" take an entry each for the
    // same descriptor.
    if (lua_rawget(L, -2) == LUA_TLIGHTUSERDATA) {
        const auto* type = static_cast<const gp::Descriptor*>(lua_touserdata(L, -1));
        lua_pop(L, 2);
        return type;
    }
    lua_pop(L, 1);
    std::size_t size = 0;
    const char* name = lua_tolstring(L, index, &size);
    // An unknown name throws here, before anything is stored. That matters because adding a file
    // does not reset the cache: a remembered failure would hide a type that is loaded later.
    const gp::Descriptor* type = FindMessage(state, std::string_view(name, size));
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, const_cast<gp::Descriptor*>(type));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return type;
}

// Copies the text by its length, so zero bytes in it are kept. The type test refuses numbers,
// which lua_tolstring would turn into strings in place.
std::string ArgString(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) lua::detail::ThrowTypeError(L, index, "string");
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return std::string(text, size);
}

// ---- Lua → message ----

class FieldError : public engine::ArgumentException {
public:
    using engine::ArgumentException::ArgumentException;
};

// Raises a FieldError because the encoder catches that type at each level to put the field name or
// index in front.
[[noreturn]] void Expected(lua_State* L, int index, const char* what) {
    throw FieldError(std::string(what) + " expected, got " + lua::detail::TypeNameC(L, index));
}

// Takes Lua numbers without a fraction, so 3.0 passes and 3.5 does not, and text in decimal or 0x
// form. For unsigned 64-bit fields the result carries the bits: "18446744073709551615" comes back
// as -1 and the caller casts it to unsigned. A negative Lua number passes in the same way, whereas
// text with a minus sign is refused for such a field.
std::int64_t ToInteger(lua_State* L, int index, bool isUnsigned64) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        int exact = 0;
        const lua_Integer value = lua_tointegerx(L, index, &exact);
        if (!exact) throw FieldError("number has no integer representation");
        return value;
    }
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        std::string_view digits(text, size);
        int base = 10;
        bool negative = false;
        // The sign is taken off by hand because from_chars accepts none for an unsigned type. It
        // goes before the prefix, so "-0x10" is -16. A bare "0x" is too short for the prefix test
        // and fails as decimal text at the x.
        if (!digits.empty() && digits.front() == '-') {
            negative = true;
            digits.remove_prefix(1);
        }
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        std::uint64_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        // The text must be used up to its end, so "12a" is refused although from_chars reads 12
        // from it.
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
            throw FieldError("integer text expected, got '" + std::string(text, size) + "'");
        if (negative) {
            // 2^63 is allowed because it is the magnitude of the smallest int64. The negation
            // below is done in unsigned arithmetic, where it wraps; negating the signed value
            // could overflow.
            if (isUnsigned64 || value > (std::uint64_t{1} << 63))
                throw FieldError("integer out of range");
            return static_cast<std::int64_t>(0 - value);
        }
        if (!isUnsigned64 && value > static_cast<std::uint64_t>(INT64_MAX))
            throw FieldError("integer out of range");
        return static_cast<std::int64_t>(value);
    }
    Expected(L, index, "number");
}

template <class T>
T InRange(std::int64_t value) {
    // The limits of T are compared as int64, which suits the 32-bit types used here: 4294967295
    // for uint32 still fits. A negative value is thus refused for an unsigned field instead of
    // wrapping.
    if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        value > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        throw FieldError("integer out of range");
    return static_cast<T>(value);
}

// A string is looked up as a name, so "3" does not mean the number 3. For a number, null tells the
// caller that the enum has no such value but may carry it, and the caller writes the number
// itself; an enum of a proto2 file raises an error instead.
const gp::EnumValueDescriptor* EnumValue(lua_State* L, int index, const FD* field) {
    const gp::EnumDescriptor* type = field->enum_type();
    if (lua_type(L, index) == LUA_TSTRING) {
        const auto* value = type->FindValueByName(lua_tostring(L, index));
        if (!value)
            throw FieldError("no value '" + std::string(lua_tostring(L, index)) + "' in enum " +
                             type->full_name());
        return value;
    }
    const int number = InRange<std::int32_t>(ToInteger(L, index, false));
    const auto* value = type->FindValueByNumber(number);
    if (!value && type->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2)
        throw FieldError("no value " + std::to_string(number) + " in enum " + type->full_name());
    return value;
}

bool BoolValue(lua_State* L, int index) {
    // By Lua's own rule 0 counts as true, so anything but a real boolean is refused.
    if (lua_type(L, index) != LUA_TBOOLEAN) Expected(L, index, "boolean");
    return lua_toboolean(L, index) != 0;
}

double NumberValue(lua_State* L, int index) {
    // The type is tested first because lua_tonumber also converts numeric strings, and gives 0 for
    // what it cannot convert.
    if (lua_type(L, index) != LUA_TNUMBER) Expected(L, index, "number");
    return lua_tonumber(L, index);
}

std::string KeyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) return lua_tostring(L, index);
    if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
    return std::string("(") + lua::detail::TypeNameC(L, index) + ")";
}

// The wire bytes of a message, written straight from the table by the descriptors: the fields
// in number order, as libprotobuf writes them.
class Encoder {
public:
    Encoder(PbState& state, lua_State* L, int names) : state_(state), L_(L), names_(names) {}
    // One buffer for the whole message tree: embedded messages are appended in place, and just
    // their lengths are patched afterwards.
    std::string bytes;

    // Appends the fields of the table at `table`, an absolute index, with no tag or length around
    // them; callers add those. The depth limit also stops a table that contains itself. Lookups
    // are raw, so metamethods do not run.
    void Message(int table, const gp::Descriptor* type, int depth) {
        if (depth > PbModule::kMaxDepth)
            throw FieldError("messages nest deeper than " + std::to_string(PbModule::kMaxDepth));
        // Asked for at each level, because Lua promises a C function just 20 free slots and
        // nesting can use more.
        if (!lua_checkstack(L_, 8)) throw FieldError("out of Lua stack");
        const PbState::MessageInfo& info = state_.Info(L_, names_, type);
        for (const int i : info.sorted) {
            const FD* field = info.fields[static_cast<std::size_t>(i)].field;
            const std::string& name = field->name();
            lua_rawgeti(L_, names_, info.fields[static_cast<std::size_t>(i)].name);
            // A nil field is absent and writes nothing. Walking the descriptor's fields instead of
            // the table gives the number order and passes over keys that name no field.
            if (lua_rawget(L_, table) != LUA_TNIL) {
                try {
                    Field(lua_gettop(L_), field, depth);
                } catch (const FieldError& e) {
                    // Each level puts its name in front as the error passes, without a colon
                    // before an index. A wrong id in the second card becomes "[2]: id: ..." in the
                    // repeated field and then "cards[2]: id: ..." here. The Lua stack is not
                    // tidied, since the error ends the whole encoding.
                    const char* what = e.what();
                    throw FieldError(name + (what[0] == '[' ? "" : ": ") + what);
                }
            }
            lua_pop(L_, 1);
        }
    }

private:
    void Varint(std::uint64_t v) {
        // Seven bits go into each byte, lowest first, with the top bit set on all but the last.
        // For 300 the first byte is 300 | 0x80 cut to 0xAC, and 300 >> 7 = 2 gives the second,
        // 0x02.
        while (v >= 0x80) {
            bytes += static_cast<char>(v | 0x80);
            v >>= 7;
        }
        bytes += static_cast<char>(v);
    }
    void Tag(const FD* field, int wire) {
        // Field number and wire type share one varint: number 1 with wire type 2 is 0x0A, and
        // number 16 with wire type 0 is 128, which takes the two bytes 0x80 0x01.
        Varint(static_cast<std::uint64_t>(field->number()) << 3 | static_cast<unsigned>(wire));
    }
    template <class T>
    void Fixed(T v) {
        // The bytes are copied in the machine's own order, which is the wire order on a
        // little-endian machine.
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    // Reserves a one-byte length at `at`, to be fixed by EndLength.
    std::size_t BeginLength() {
        bytes += '\0';
        return bytes.size();
    }
    void EndLength(std::size_t start) {
        // A length below 128 fits the placeholder. A longer one replaces it with a varint and
        // moves the content up: 300 becomes 0xAC 0x02, one byte more. Enclosing messages stay
        // right, because their start positions lie before this one and their lengths are taken
        // later.
        const std::size_t length = bytes.size() - start;
        if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw FieldError("the message is larger than 2 GiB");
        if (length < 0x80) {
            bytes[start - 1] = static_cast<char>(length);
            return;
        }
        char prefix[10];
        std::size_t n = 0;
        for (std::uint64_t v = length;; v >>= 7) {
            prefix[n++] = static_cast<char>(v >= 0x80 ? (v | 0x80) : v);
            if (v < 0x80) break;
        }
        bytes.replace(start - 1, 1, prefix, n);
    }
    static int WireType(const FD* field) { return PbState::WireTypeOf(field); }
    // Writes the value at `index` without its tag; false when it is a default that a field
    // without presence leaves out.
    bool Value(int index, const FD* field, int depth) {
        // Writes singular, repeated and map values alike. Single is the caller that uses the
        // result, so defaults inside lists and map entries are still written. index must be
        // absolute, because an embedded message pushes above it.
        switch (field->type()) {
            case FD::TYPE_INT32: {
                const auto v = InRange<std::int32_t>(ToInteger(L_, index, false));
                // Widened with its sign first, so -1 takes ten bytes, as the format asks of a
                // negative int32.
                Varint(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
                return v != 0;
            }
            case FD::TYPE_INT64: {
                const auto v = ToInteger(L_, index, false);
                Varint(static_cast<std::uint64_t>(v));
                return v != 0;
            }
            case FD::TYPE_UINT32: {
                const auto v = InRange<std::uint32_t>(ToInteger(L_, index, false));
                Varint(v);
                return v != 0;
            }
            case FD::TYPE_UINT64: {
                const auto v = static_cast<std::uint64_t>(ToInteger(L_, index, true));
                Varint(v);
                return v != 0;
            }
            case FD::TYPE_SINT32: {
                const auto v = InRange<std::int32_t>(ToInteger(L_, index, false));
                // Zigzag: the shift by 31 gives all ones for a negative number and zero otherwise,
                // so 1 becomes 2, -1 becomes 1 and -2 becomes 3. Small negative numbers stay short
                // that way.
                Varint((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
                return v != 0;
            }
            case FD::TYPE_SINT64: {
                const auto v = ToInteger(L_, index, false);
                Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
                return v != 0;
            }
            case FD::TYPE_FIXED32: {
                const auto v = InRange<std::uint32_t>(ToInteger(L_, index, false));
                Fixed(v);
                return v != 0;
            }
            case FD::TYPE_SFIXED32: {
                const auto v = InRange<std::int32_t>(ToInteger(L_, index, false));
                Fixed(v);
                return v != 0;
            }
            case FD::TYPE_FIXED64: {
                const auto v = static_cast<std::uint64_t>(ToInteger(L_, index, true));
                Fixed(v);
                return v != 0;
            }
            case FD::TYPE_SFIXED64: {
                const auto v = ToInteger(L_, index, false);
                Fixed(v);
                return v != 0;
            }
            case FD::TYPE_FLOAT: {
                const auto v = static_cast<float>(NumberValue(L_, index));
                Fixed(v);
                // Minus zero compares equal to zero but has other bits, so it is written even for
                // a field without presence.
                return !(v == 0 && !std::signbit(v));
            }
            case FD::TYPE_DOUBLE: {
                const double v = NumberValue(L_, index);
                Fixed(v);
                return !(v == 0 && !std::signbit(v));
            }
            case FD::TYPE_BOOL: {
                const bool v = BoolValue(L_, index);
                bytes += static_cast<char>(v);
                return v;
            }
            case FD::TYPE_ENUM: {
                // When EnumValue returns null, the number has already passed its range check, so
                // reading it again and narrowing it loses nothing.
                const auto* value = EnumValue(L_, index, field);
                const int number =
                    value ? value->number() : static_cast<int>(ToInteger(L_, index, false));
                Varint(static_cast<std::uint64_t>(static_cast<std::int64_t>(number)));
                return number != 0;
            }
            case FD::TYPE_STRING:
            case FD::TYPE_BYTES: {
                if (lua_type(L_, index) != LUA_TSTRING) Expected(L_, index, "string");
                std::size_t size = 0;
                const char* text = lua_tolstring(L_, index, &size);
                if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
                    throw FieldError("the text is larger than 2 GiB");
                // proto3 requires string fields to be UTF-8, so other text is refused here. Bytes
                // fields and proto2 strings go through unchecked.
                if (field->type() == FD::TYPE_STRING &&
                    field->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 &&
                    !gp::internal::IsStructurallyValidUTF8(text, static_cast<int>(size)))
                    throw FieldError("text that is not UTF-8");
                Varint(size);
                bytes.append(text, size);
                return size != 0;
            }
            case FD::TYPE_MESSAGE: {
                if (lua_type(L_, index) != LUA_TTABLE) Expected(L_, index, "table");
                // The length is not known until the content is written, hence the placeholder. An
                // empty table gives a length of 0 and still returns true, so a message that is
                // present but empty is kept.
                const std::size_t start = BeginLength();
                Message(index, field->message_type(), depth + 1);
                EndLength(start);
                return true;
            }
            case FD::TYPE_GROUP: {
                if (lua_type(L_, index) != LUA_TTABLE) Expected(L_, index, "table");
                // A group has no length: the caller wrote its start tag, and an end tag with the
                // same number and wire type 4 closes it.
                Message(index, field->message_type(), depth + 1);
                Tag(field, 4);
                return true;
            }
        }
        return true;
    }
    // A singular value with its tag, left out when it is a default without presence.
    void Single(int index, const FD* field, int depth) {
        // The value is written first and taken back if it proves to be a default; resizing to mark
        // removes the tag with it. A 0 in a plain proto3 int32 thus leaves nothing, while a 0 in a
        // proto2 optional int32 stays.
        const std::size_t mark = bytes.size();
        Tag(field, WireType(field));
        if (!Value(index, field, depth) && !field->has_presence()) bytes.resize(mark);
    }
    void MapEntry(int key, int value, const FD* field, int depth) {
        // An entry travels as a small message with the key in field 1 and the value in field 2,
        // both written even when they are defaults. depth + 1 counts the entry as a level of its
        // own, as the decoder does, so both sides stop at the same nesting.
        const gp::Descriptor* entry = field->message_type();
        Tag(field, 2);
        const std::size_t start = BeginLength();
        const FD* keyField = entry->map_key();
        const FD* valueField = entry->map_value();
        Tag(keyField, WireType(keyField));
        Value(key, keyField, depth + 1);
        Tag(valueField, WireType(valueField));
        Value(value, valueField, depth + 1);
        EndLength(start);
    }
    void Field(int value, const FD* field, int depth) {
        if (field->is_map()) {
            if (lua_type(L_, value) != LUA_TTABLE) Expected(L_, value, "table");
            // Entries come in the order of lua_next, which Lua does not fix, so equal maps may
            // give different bytes. The key must stay on the stack unchanged for the next step;
            // Value tests the type before it reads text, so a number key is not turned into a
            // string in place.
            lua_pushnil(L_);
            while (lua_next(L_, value)) {
                const int k = lua_gettop(L_) - 1;
                try {
                    MapEntry(k, k + 1, field, depth);
                } catch (const FieldError& e) {
                    throw FieldError("[" + KeyText(L_, k) + "]: " + e.what());
                }
                lua_pop(L_, 1);
            }
            return;
        }
        if (!field->is_repeated()) {
            Single(value, field, depth);
            return;
        }
        if (lua_type(L_, value) != LUA_TTABLE) Expected(L_, value, "table");
        // A nil inside the raw length reaches Value and is refused with its index. An empty list
        // returns before a tag is written, as absent and empty lists are the same on the wire.
        const lua_Integer size = static_cast<lua_Integer>(lua_rawlen(L_, value));
        if (size == 0) return;
        std::size_t start = 0;
        // Packed items share one tag and one length, while unpacked items get a tag each.
        // is_packed follows the schema, including proto3's packing by default.
        if (field->is_packed()) {
            Tag(field, 2);
            start = BeginLength();
        }
        for (lua_Integer i = 1; i <= size; ++i) {
            lua_rawgeti(L_, value, i);
            try {
                if (!field->is_packed()) Tag(field, WireType(field));
                Value(lua_gettop(L_), field, depth);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
            lua_pop(L_, 1);
        }
        if (field->is_packed()) EndLength(start);
    }

    PbState& state_;
    lua_State* L_;
    int names_;
};

// ---- message → Lua ----

void PushInt64Text(lua_State* L, std::int64_t value, bool isUnsigned);

// Lua integers are signed, so as a number an unsigned value of 2^63 or more shows as negative; as
// text it keeps its decimal form. ToInteger takes both forms, so a decoded value can be encoded
// again.
inline void PushInt64(PbState& state, lua_State* L, std::int64_t value, bool isUnsigned) {
    if (!state.int64AsString) {
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        return;
    }
    PushInt64Text(L, value, isUnsigned);
}

void PushInt64Text(lua_State* L, std::int64_t value, bool isUnsigned) {
    // Either form needs at most twenty characters ("-9223372036854775808" or
    // "18446744073709551615"), so to_chars cannot run out of room. It writes no terminator, hence
    // the explicit length below.
    char text[24];
    const auto [end, error] =
        isUnsigned ? std::to_chars(text, text + sizeof text, static_cast<std::uint64_t>(value))
                   : std::to_chars(text, text + sizeof text, value);
    lua_pushlstring(L, text, static_cast<std::size_t>(end - text));
}

void PushEnum(PbState& state, lua_State* L, const FD* field, int number) {
    // A number without a name in the schema is given as an integer even when names are wanted, so
    // it is not lost.
    if (state.enumAsName) {
        if (const auto* value = field->enum_type()->FindValueByNumber(number)) {
            lua_pushlstring(L, value->name().data(), value->name().size());
            return;
        }
    }
    lua_pushinteger(L, number);
}

bool WantsDefault(PbState& state, const FD* field) {
    // containing_oneof includes the synthetic oneof of a proto3 optional field, so such a field
    // stays nil when absent even under Always. Under Auto, a plain proto3 int32 gets 0 and a
    // proto2 optional int32 stays nil.
    if (field->is_repeated() || field->cpp_type() == FD::CPPTYPE_MESSAGE ||
        field->containing_oneof())
        return false;
    switch (state.defaults) {
        case Defaults::Always:
            return true;
        case Defaults::Never:
            return false;
        case Defaults::Auto:
            return !field->has_presence();
    }
    return false;
}

void PushDefault(PbState& state, lua_State* L, const FD* field);

// UTF-8 as libprotobuf checks it; text of ASCII alone (the common case) is looked at eight
// bytes at a time.
bool IsUtf8(const char* text, std::size_t size) {
    // The mask tests the top bits of eight bytes in one step. When one is set, or fewer than eight
    // bytes are left, the scan goes on byte by byte. What lies before the first byte of 0x80 or
    // more is whole ASCII characters, so the full check may start right there.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return gp::internal::IsStructurallyValidUTF8(text + i, static_cast<int>(size - i));
    }
    return true;
}

[[noreturn]] void BadBytes(const gp::Descriptor* type) {
    throw engine::FormatException("the bytes are not a valid " + type->full_name());
}

// Reads wire bytes straight into Lua tables by the descriptors. Every length is checked
// against the bytes left, varints are at most ten bytes, and messages and groups nest at most
// kMaxDepth deep (unknown groups that are skipped included).
class Decoder {
public:
    Decoder(PbState& state, lua_State* L, const gp::Descriptor* root, int names)
        : state_(state), L_(L), root_(root), names_(names) {}

    // Decodes [p, end) into the table at `table`; a group ends at its end tag instead.
    // `roomChecked`: the caller made sure of the stack space a message needs.
    const std::uint8_t* Message(const std::uint8_t* p, const std::uint8_t* end,
                                const PbState::MessageInfo& info, int table, int depth, bool fresh,
                                int group = 0, bool roomChecked = false) {
        // Fields are stored in the order of the bytes, into a table at an absolute index. For a
        // message with a length, `end` is its own end; for a group it is the end of the
        // surrounding range, and the end tag decides.
        if (depth > PbModule::kMaxDepth || (!roomChecked && !lua_checkstack(L_, kRoom))) Fail();
        std::uint64_t seen = 0;  // the first 64 fields met
        while (p < end) {
            const std::uint64_t tag = Varint(p, end);
            const auto number = static_cast<std::uint32_t>(tag >> 3);
            const int wire = static_cast<int>(tag & 7);
            // Field number 0 does not exist, and a tag over 32 bits would mean a number above
            // 536870911. Repeated relies on this limit for its five-byte tag buffer.
            if (number == 0 || tag >> 32) Fail();
            if (wire == 4) {
                // Outside a group, `group` is 0, which no number can equal after the test above,
                // so a stray end tag fails here too.
                if (static_cast<int>(number) != group) Fail();
                FillDefaults(info, table, seen, fresh);
                return p;
            }
            const int index = PbState::IndexOf(info, number);
            // Fields the schema does not know are stepped over and leave no trace in the table, so
            // they are gone if the table is encoded again.
            if (index < 0) {
                p = Skip(p, end, wire, static_cast<int>(number), depth);
                continue;
            }
            if (index < 64) seen |= std::uint64_t{1} << index;
            p = Field(p, end, info.fields[static_cast<std::size_t>(index)], tag, wire, table,
                      depth);
        }
        // Reaching the end of the bytes inside a group means its end tag is missing.
        if (group != 0) Fail();
        FillDefaults(info, table, seen, fresh);
        return p;
    }
    const PbState::MessageInfo& Info(const gp::Descriptor* type) {
        return state_.Info(L_, names_, type);
    }

private:
    static constexpr int kRoom = 8;  // the stack slots one message uses, besides those below it

    // Names the type the script asked for, even when the fault lies in an embedded message.
    [[noreturn]] void Fail() const { BadBytes(root_); }

    // Most tags and small numbers take one byte: that case is inlined.
    [[gnu::always_inline]] std::uint64_t Varint(const std::uint8_t*& p,
                                                const std::uint8_t* end) const {
        if (p < end && *p < 0x80) [[likely]]
            return *p++;
        return LongVarint(p, end);
    }
    [[gnu::noinline]] std::uint64_t LongVarint(const std::uint8_t*& p,
                                               const std::uint8_t* end) const {
        // Shifts 0 to 63 make ten bytes, and an eleventh fails. 0xAC 0x02 gives 0x2C + (2 << 7) =
        // 300. An exhausted range also lands here, since the fast path needs p < end, and fails at
        // the first test.
        std::uint64_t value = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            if (p >= end) Fail();
            const std::uint8_t byte = *p++;
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return value;
        }
        Fail();
    }
    template <class T>
    T Fixed(const std::uint8_t*& p, const std::uint8_t* end) const {
        // The room is compared as a difference, so no pointer past the end is formed. memcpy is
        // used because wire data need not be aligned for T.
        if (end - p < static_cast<std::ptrdiff_t>(sizeof(T))) Fail();
        T value;
        std::memcpy(&value, p, sizeof(T));
        p += sizeof(T);
        return value;
    }
    // Steps p past a block with a length in front and returns its start, so the block is [result,
    // p). The length is compared with what is left before it is added, which keeps p inside the
    // range however large the number is.
    const std::uint8_t* Length(const std::uint8_t*& p, const std::uint8_t* end) const {
        const std::uint64_t length = Varint(p, end);
        if (length > static_cast<std::uint64_t>(end - p)) Fail();
        const std::uint8_t* start = p;
        p += length;
        return start;
    }
    // Steps over one value whose tag has been read. A group has no length, so it is read tag by
    // tag until the end tag with its own number; nested groups recurse, bounded by depth. Wire
    // types 4, 6 and 7 do not start a value and fail.
    const std::uint8_t* Skip(const std::uint8_t* p, const std::uint8_t* end, int wire, int number,
                             int depth) const {
        switch (wire) {
            case 0:
                Varint(p, end);
                return p;
            case 1:
                Fixed<std::uint64_t>(p, end);
                return p;
            case 5:
                Fixed<std::uint32_t>(p, end);
                return p;
            case 2:
                Length(p, end);
                return p;
            case 3: {
                if (depth + 1 > PbModule::kMaxDepth) Fail();
                while (true) {
                    const std::uint64_t tag = Varint(p, end);
                    const int w = static_cast<int>(tag & 7);
                    if ((tag >> 3) == 0 || tag >> 32) Fail();
                    if (w == 4) {
                        if (static_cast<int>(tag >> 3) != number) Fail();
                        return p;
                    }
                    p = Skip(p, end, w, static_cast<int>(tag >> 3), depth + 1);
                }
            }
            default:
                Fail();
        }
    }
    // Whether the bytes at p start with the tag's.
    static bool StartsWith(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* tag,
                           std::size_t tagSize) {
        // A tag written in more bytes than it needs does not match. That just ends the run:
        // Message then reads the tag in the normal way and the list is continued.
        if (end - p < static_cast<std::ptrdiff_t>(tagSize) || p[0] != tag[0]) return false;
        for (std::size_t i = 1; i < tagSize; ++i) {
            if (p[i] != tag[i]) return false;
        }
        return true;
    }
    // How many values of a repeated field follow from `p` (the first value, its tag read):
    // a hint for sizing the list, so it never fails; bad bytes are found when decoded.
    static int CountRun(const std::uint8_t* p, const std::uint8_t* end, const std::uint8_t* tag,
                        std::size_t tagSize, int wire) {
        // For the tag 0x08, the bytes 05 08 07 08 09 count as 3: value, tag, value, tag, value.
        // Where the data breaks off, the failed value is counted and the scan stops, so a false
        // length cannot ask for a list much larger than the data.
        int n = 0;
        while (true) {
            // One value.
            if (wire == 0) {
                while (p < end && (*p & 0x80))
                    ++p;
                if (p >= end) return n + 1;
                ++p;
            } else if (wire == 1 || wire == 5) {
                const std::ptrdiff_t size = wire == 1 ? 8 : 4;
                if (end - p < size) return n + 1;
                p += size;
            } else if (wire == 3) {
                return 1;  // groups: not worth a scan
            } else {
                std::uint64_t length = 0;
                int shift = 0;
                // Nine continuation bytes at most are taken here and a tenth after the loop, so
                // the shift stays below 64.
                while (p < end && (*p & 0x80) && shift < 63) {
                    length |= static_cast<std::uint64_t>(*p++ & 0x7f) << shift;
                    shift += 7;
                }
                if (p >= end) return n + 1;
                length |= static_cast<std::uint64_t>(*p++) << shift;
                if (length > static_cast<std::uint64_t>(end - p)) return n + 1;
                p += length;
            }
            ++n;
            if (!StartsWith(p, end, tag, tagSize)) return n;
            p += tagSize;
        }
    }
    // The values of a packed block of `field`.
    static int CountPacked(const std::uint8_t* p, const std::uint8_t* end,
                           const PbState::Field& field) {
        // For fixed-size items the block's size gives the count. A varint ends at its first byte
        // below 0x80, so counting such bytes counts the values: AC 02 05 holds two, 300 and 5.
        const auto size = static_cast<std::size_t>(end - p);
        if (field.wire == 1) return static_cast<int>(size / 8);
        if (field.wire == 5) return static_cast<int>(size / 4);
        int n = 0;
        for (; p < end; ++p)
            n += *p < 0x80;
        return n;
    }
    // Pushes one scalar value; false (nothing pushed) for a closed enum's unknown number, which
    // is dropped as libprotobuf drops it.
    bool Scalar(const std::uint8_t*& p, const std::uint8_t* end, const PbState::Field& field) {
        // p moves past the value even when false is returned, so the caller can go on with the
        // next one. The caller has already matched the wire type, so each case reads its own form
        // without asking.
        switch (field.type) {
            case FD::TYPE_INT32:
                // Cutting to 32 bits turns the ten-byte form of -1 back into -1.
                lua_pushinteger(L_, static_cast<std::int32_t>(Varint(p, end)));
                break;
            case FD::TYPE_INT64:
                PushInt64(state_, L_, static_cast<std::int64_t>(Varint(p, end)), false);
                break;
            case FD::TYPE_UINT32:
                lua_pushinteger(L_, static_cast<std::uint32_t>(Varint(p, end)));
                break;
            case FD::TYPE_UINT64:
                PushInt64(state_, L_, static_cast<std::int64_t>(Varint(p, end)), true);
                break;
            case FD::TYPE_SINT32: {
                const auto v = static_cast<std::uint32_t>(Varint(p, end));
                // Undoes zigzag: 0 - (v & 1) is all ones for an odd number, so 3 gives 1 ^
                // 0xFFFFFFFF, which is -2 as an int32.
                lua_pushinteger(L_, static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1))));
                break;
            }
            case FD::TYPE_SINT64: {
                const std::uint64_t v = Varint(p, end);
                PushInt64(state_, L_, static_cast<std::int64_t>((v >> 1) ^ (0 - (v & 1))), false);
                break;
            }
            case FD::TYPE_FIXED32:
                lua_pushinteger(L_, Fixed<std::uint32_t>(p, end));
                break;
            case FD::TYPE_SFIXED32:
                lua_pushinteger(L_, Fixed<std::int32_t>(p, end));
                break;
            case FD::TYPE_FIXED64:
                PushInt64(state_, L_, static_cast<std::int64_t>(Fixed<std::uint64_t>(p, end)),
                          true);
                break;
            case FD::TYPE_SFIXED64:
                PushInt64(state_, L_, Fixed<std::int64_t>(p, end), false);
                break;
            case FD::TYPE_FLOAT:
                lua_pushnumber(L_, static_cast<double>(Fixed<float>(p, end)));
                break;
            case FD::TYPE_DOUBLE:
                lua_pushnumber(L_, Fixed<double>(p, end));
                break;
            case FD::TYPE_BOOL:
                lua_pushboolean(L_, Varint(p, end) != 0);
                break;
            case FD::TYPE_ENUM: {
                const auto number = static_cast<std::int32_t>(Varint(p, end));
                // The number has been read by now, so dropping it does not lose the place in the
                // bytes.
                if (field.closedEnum && !field.field->enum_type()->FindValueByNumber(number))
                    return false;
                PushEnum(state_, L_, field.field, number);
                break;
            }
            case FD::TYPE_STRING:
            case FD::TYPE_BYTES: {
                const std::uint8_t* start = Length(p, end);
                const auto size = static_cast<std::size_t>(p - start);
                const char* text = reinterpret_cast<const char*>(start);
                if (field.checkUtf8 && !IsUtf8(text, size)) Fail();
                lua_pushlstring(L_, text, size);
                break;
            }
            default:
                Fail();
        }
        return true;
    }
    // The table for a message of `type`, sized for its fields.
    void NewMessageTable(const PbState::MessageInfo& info) {
        lua_createtable(L_, 0, static_cast<int>(info.fields.size()));
    }
    // The table at t[name], made with room for `items` list items or `fields` fields when it is
    // not a table yet; left on the stack. True when it was made.
    bool SubTable(int table, int name, int items = 0, int fields = 0) {
        // Leaves one value more on the stack than before. Something else than a table under that
        // name, possible in a table given to decode, is replaced. An existing table is kept, which
        // lets lists grow and messages merge when a field turns up again later in the bytes.
        lua_rawgeti(L_, names_, name);
        if (lua_rawget(L_, table) == LUA_TTABLE) return false;
        lua_pop(L_, 1);
        lua_createtable(L_, items, fields);
        lua_rawgeti(L_, names_, name);
        lua_pushvalue(L_, -2);
        lua_rawset(L_, table);
        return true;
    }
    // Decodes an embedded message (or group) into the table at `sub`, the top of the stack;
    // `fresh`: the table was made for it.
    const std::uint8_t* Embedded(const std::uint8_t* p, const std::uint8_t* end,
                                 const PbState::Field& field, const PbState::MessageInfo& info,
                                 int sub, int wire, int depth, bool fresh,
                                 bool roomChecked = false) {
        // A group is read from the surrounding range, and Message returns the place after its end
        // tag. With a length, the inner range is [start, p) and p already stands at the next
        // field, so the inner result is not needed.
        if (wire == 3)
            return Message(p, end, info, sub, depth + 1, fresh, field.field->number(), roomChecked);
        const std::uint8_t* start = Length(p, end);
        Message(start, p, info, sub, depth + 1, fresh, 0, roomChecked);
        return p;
    }
    // A repeated field: this value (its tag read) and the values of the same field that come
    // right after it, appended to the field's list.
    const std::uint8_t* Repeated(const std::uint8_t* p, const std::uint8_t* end,
                                 const PbState::Field& field, std::uint64_t tag, int wire,
                                 int table, int depth) {
        // The tag is written out again in its shortest form so that the tags that follow can be
        // compared as bytes instead of decoded.
        std::uint8_t tagBytes[5];
        std::size_t tagSize = 0;
        for (std::uint64_t v = tag;; v >>= 7) {
            tagBytes[tagSize++] = static_cast<std::uint8_t>(v >= 0x80 ? (v | 0x80) : v);
            if (v < 0x80) break;
        }
        // The wire decides here, not the schema: numbers, enums and booleans may come packed or
        // one by one, however the field is declared.
        const bool packed = wire == 2 && field.packable;
        bool made;
        if (!packed) {
            made = SubTable(table, field.name, CountRun(p, end, tagBytes, tagSize, wire));
        } else {
            // Counting works on a copy of the position, because the loop below reads the length at
            // p again.
            const std::uint8_t* q = p;
            const std::uint8_t* start = Length(q, end);
            made = SubTable(table, field.name, CountPacked(start, q, field));
        }
        const int list = lua_gettop(L_);
        // A list from an earlier run of the field, or from the table given to decode, is continued
        // after its last item.
        auto n = made ? lua_Integer{0} : static_cast<lua_Integer>(lua_rawlen(L_, list));
        const PbState::MessageInfo* info =
            field.message ? &state_.SubInfo(L_, names_, field) : nullptr;
        // Room for each message of the run and what it uses, made once.
        if (info && !lua_checkstack(L_, 1 + kRoom)) Fail();
        while (true) {
            if (info) {
                NewMessageTable(*info);
                // list is the top of the stack between items, so list + 1 is the table just
                // pushed. It is new, hence fresh, and its stack room was taken before the loop.
                p = Embedded(p, end, field, *info, list + 1, wire, depth, true, true);
                lua_rawseti(L_, list, ++n);
            } else if (packed) {
                const std::uint8_t* start = Length(p, end);
                // The end of the block is the limit for its items, so a value cannot run over into
                // the next field.
                for (const std::uint8_t* q = start; q < p;) {
                    if (Scalar(q, p, field)) lua_rawseti(L_, list, ++n);
                }
            } else if (Scalar(p, end, field)) {
                lua_rawseti(L_, list, ++n);
            }
            // Staying here while the same tag follows saves looking up the field and its list for
            // each item. At another tag, p still stands before it, ready for Message.
            if (!StartsWith(p, end, tagBytes, tagSize)) break;
            p += tagSize;
        }
        lua_pop(L_, 1);
        return p;
    }
    const std::uint8_t* Field(const std::uint8_t* p, const std::uint8_t* end,
                              const PbState::Field& field, std::uint64_t tag, int wire, int table,
                              int depth) {
        // A value with an unexpected wire type is stepped over rather than converted. This has to
        // come first, as the code below trusts the wire type.
        if (wire != field.wire && !(field.packable && wire == 2))
            return Skip(p, end, wire, field.field->number(), depth);
        if (field.map) {
            const std::uint8_t* start = Length(p, end);
            // Entries of a map arrive as separate values, so the table is fetched again for each
            // one; a later entry with the same key replaces the earlier one.
            SubTable(table, field.name);
            const int map = lua_gettop(L_);
            MapEntry(start, p, field.field->message_type(), map, depth + 1);
            lua_pop(L_, 1);
            return p;
        }
        if (field.repeated) return Repeated(p, end, field, tag, wire, table, depth);
        if (field.message) {
            const PbState::MessageInfo& info = state_.SubInfo(L_, names_, field);
            // A message seen twice merges.
            const bool made = SubTable(table, field.name, 0, static_cast<int>(info.fields.size()));
            p = Embedded(p, end, field, info, lua_gettop(L_), wire, depth, made);
            lua_pop(L_, 1);
        } else {
            // lua_rawset wants the key below the value, so the name is pushed first. When the
            // value is dropped, the name has to go too, and returning there leaves the oneof as it
            // was.
            lua_rawgeti(L_, names_, field.name);
            if (!Scalar(p, end, field)) {
                lua_pop(L_, 1);
                return p;
            }
            lua_rawset(L_, table);
        }
        // The oneof's own name is a key as well and holds the name of the member that is set. With
        // members a and b sent in that order, t.a is stored first; at b the old name "a" is read,
        // t.a is cleared, and the key then holds "b". The encoder does not read this key, as it
        // looks up field names.
        if (const auto* oneof = field.oneof) {
            // The member set last is the one that holds.
            const std::string& name = field.field->name();
            lua_pushlstring(L_, oneof->name().data(), oneof->name().size());
            if (lua_rawget(L_, table) == LUA_TSTRING && name != lua_tostring(L_, -1)) {
                lua_pushnil(L_);
                lua_rawset(L_, table);  // the previous member's name is on the stack
            } else {
                lua_pop(L_, 1);
            }
            lua_pushlstring(L_, oneof->name().data(), oneof->name().size());
            lua_pushlstring(L_, name.data(), name.size());
            lua_rawset(L_, table);
        }
        return p;
    }
    // Collects key and value in two fixed stack slots, base + 1 and base + 2, so the field number
    // picks the slot and the two may come in either order; the last rawset takes both. An entry
    // type declares its key first, which is why fields[0] is the key.
    void MapEntry(const std::uint8_t* p, const std::uint8_t* end, const gp::Descriptor* entry,
                  int map, int depth) {
        if (depth > PbModule::kMaxDepth) Fail();
        const PbState::MessageInfo& entryInfo = Info(entry);
        const PbState::Field& keyField = entryInfo.fields[0];
        const PbState::Field& valueField = entryInfo.fields[1];
        const int base = lua_gettop(L_);
        lua_pushnil(L_);  // key
        lua_pushnil(L_);  // value
        while (p < end) {
            const std::uint64_t tag = Varint(p, end);
            const int wire = static_cast<int>(tag & 7);
            const std::uint64_t number = tag >> 3;
            const PbState::Field* field = number == 1   ? &keyField
                                          : number == 2 ? &valueField
                                                        : nullptr;
            if (number == 0 || tag >> 32) Fail();
            // An end tag goes this way too and fails in Skip, since an entry is bounded by its
            // length.
            if (!field || wire != field->wire) {
                p = Skip(p, end, wire, static_cast<int>(number), depth);
                continue;
            }
            const int slot = base + static_cast<int>(number);
            if (field->message) {
                const PbState::MessageInfo& info = state_.SubInfo(L_, names_, *field);
                // A message value sent twice is merged into the table made the first time. The
                // table is therefore not passed as fresh, and FillDefaults looks before it writes.
                if (!lua_istable(L_, slot)) {
                    NewMessageTable(info);
                    lua_replace(L_, slot);
                }
                lua_pushvalue(L_, slot);
                const std::uint8_t* start = Length(p, end);
                Message(start, p, info, lua_gettop(L_), depth + 1, false);
                lua_pop(L_, 1);
            } else if (Scalar(p, end, *field)) {
                lua_replace(L_, slot);
            }
        }
        for (int i = 1; i <= 2; ++i) {
            // A writer may leave out a key or value that is a default, so an empty slot gets the
            // default whatever the options say: Lua cannot store a nil key, and a nil value would
            // lose the entry.
            if (!lua_isnil(L_, base + i)) continue;
            const PbState::Field& field = i == 1 ? keyField : valueField;
            if (field.message) {
                const PbState::MessageInfo& info = state_.SubInfo(L_, names_, field);
                NewMessageTable(info);
                // With an empty range, Message does nothing but fill in the defaults the options
                // ask for.
                Message(nullptr, nullptr, info, lua_gettop(L_), depth + 1, true);
            } else {
                PushDefault(state_, L_, field.field);
            }
            lua_replace(L_, base + i);
        }
        lua_rawset(L_, map);
    }
    // Defaults for the fields the bytes left out; a table made here needs no look first.
    void FillDefaults(const PbState::MessageInfo& info, int table, std::uint64_t seen, bool fresh) {
        if (state_.defaults == Defaults::Never) return;
        // With 3 fields allSeen is 7; if seen is 5, the loop goes on to look at field index 1.
        if (info.fields.size() <= 64 && seen == info.allSeen) return;  // every field was there
        for (std::size_t i = 0; i < info.fields.size(); ++i) {
            const FD* field = info.fields[i].field;
            if ((i < 64 && (seen >> i & 1)) || !WantsDefault(state_, field)) continue;
            // A table given to decode may already hold a value, and fields from the 65th on have
            // no bit in the mask, so in both cases the table itself is asked.
            if (!fresh || i >= 64) {
                lua_rawgeti(L_, names_, info.fields[i].name);
                const bool present = lua_rawget(L_, table) != LUA_TNIL;
                lua_pop(L_, 1);
                if (present) continue;
            }
            lua_rawgeti(L_, names_, info.fields[i].name);
            PushDefault(state_, L_, field);
            lua_rawset(L_, table);
        }
    }

    PbState& state_;
    lua_State* L_;
    const gp::Descriptor* root_;
    int names_;
};

// ---- the module's functions ----

int Load(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        // The argument is read outside the try, so a wrong argument type leaves as an exception,
        // while bytes that do not parse or build give false and a message.
        const std::string bytes = ArgString(L, 1);
        try {
            LoadSet(State(L), bytes);
        } catch (const engine::FormatException& e) {
            lua_pushboolean(L, false);
            lua_pushstring(L, e.what());
            return 2;
        }
        lua_pushboolean(L, true);
        return 1;
    });
}

int LoadFile(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string path = ArgString(L, 1);
        try {
            // The catch below is wider than in Load, because reading the file can fail as well as
            // loading it.
            LoadSet(State(L), engine::files::ReadFile(path));
        } catch (const engine::Exception& e) {
            lua_pushboolean(L, false);
            lua_pushstring(L, e.what());
            return 2;
        }
        lua_pushboolean(L, true);
        return 1;
    });
}

int Encode(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        // Type and table are checked before the names table is pushed. The buffer is complete
        // before it is handed to Lua, so a failed encode gives no partial bytes; the result then
        // takes the slot of the names table.
        const gp::Descriptor* type = MessageArg(pb, L, 1);
        if (!lua_istable(L, 2)) lua::detail::ThrowTypeError(L, 2, "table");
        const int names = PushNames(L);
        Encoder encoder(pb, L, names);
        encoder.Message(2, type, 1);
        lua_pushlstring(L, encoder.bytes.data(), encoder.bytes.size());
        lua_replace(L, names);
        return 1;
    });
}

int Decode(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        const gp::Descriptor* type = MessageArg(pb, L, 1);
        std::size_t size = 0;
        const char* bytes = "";
        // Absent bytes mean an empty message. The Lua string stays at index 2 during the decoding,
        // which keeps the pointer into it good while tables are made.
        if (!lua_isnoneornil(L, 2)) {
            if (lua_type(L, 2) != LUA_TSTRING) lua::detail::ThrowTypeError(L, 2, "string");
            bytes = lua_tolstring(L, 2, &size);
        }
        if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw engine::FormatException("the bytes are larger than 2 GiB");
        // A given table is filled in place and returned: lists grow, messages merge, and keys the
        // bytes do not touch stay. It is not passed as fresh, so defaults do not overwrite what it
        // holds. A third argument that is not a table is ignored.
        const bool given = lua_istable(L, 3);
        const int names = PushNames(L);
        if (given)
            lua_pushvalue(L, 3);
        else
            lua_createtable(L, 0, type->field_count());
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        Decoder decoder(pb, L, type, names);
        decoder.Message(begin, begin + size, decoder.Info(type), lua_gettop(L), 1, !given);
        lua_replace(L, names);
        return 1;
    });
}

int Clear(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        if (lua_isnoneornil(L, 1)) {
            pb.files.clear();
            Rebuild(pb);
            return 0;
        }
        // A type stands for its whole file, so the other types of that file go too. An unknown
        // name does nothing. Erasing from the list leaves the pool unchanged until Rebuild runs.
        const std::string name(TypeName(ArgString(L, 1)));
        const gp::FileDescriptor* file = nullptr;
        if (const auto* message = pb.pool->FindMessageTypeByName(name)) file = message->file();
        if (const auto* type = pb.pool->FindEnumTypeByName(name)) file = type->file();
        if (!file) return 0;
        const std::string fileName = file->name();
        std::erase_if(pb.files, [&](const auto& proto) { return proto.name() == fileName; });
        Rebuild(pb);
        return 0;
    });
}

// For a map field the schema gets a nested entry type with this option set. Such types are listed
// too, and the kind tells them apart.
const char* KindOf(const gp::Descriptor* type) {
    return type->options().map_entry() ? "map" : "message";
}

void PushTypeRow(lua_State* L, const std::string& fullName, const std::string& name,
                 const char* kind) {
    // TypeName takes the leading dot off again when a script passes the name back.
    lua_pushstring(L, ("." + fullName).c_str());
    lua_pushlstring(L, name.data(), name.size());
    lua_pushstring(L, kind);
}

// An iterator over the rows of `rows` (a table of tables of `width` values).
int RowIterator(lua_State* L) {
    // The upvalues are the rows, the number of the last row given, and the width. The first
    // missing row returns nothing, which ends a Lua for loop. The width is stored because a row
    // may hold nil, for a default or a oneof, so its length would not tell how many values it has.
    const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2)) + 1;
    lua_pushinteger(L, next);
    lua_replace(L, lua_upvalueindex(2));
    if (lua_rawgeti(L, lua_upvalueindex(1), next) != LUA_TTABLE) return 0;
    const int row = lua_gettop(L);
    const auto width = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
    for (int i = 1; i <= width; ++i)
        lua_rawgeti(L, row, i);
    return width;
}

// Takes the rows table on the top of the stack and leaves the iterator in its place.
void PushIterator(lua_State* L, int width) {
    // The closure takes the three values on top as upvalues in the order pushed, so the rows table
    // must lie directly below. The rows are complete by then, so a script may load or clear types
    // inside its loop without disturbing it.
    lua_pushinteger(L, 0);
    lua_pushinteger(L, width);
    lua_pushcclosure(L, &RowIterator, 3);
}

void CollectRow(lua_State* L, int rows, int width) {
    // Takes `width` values off the stack. With width 3, the new table T is moved below the values
    // to give T a b c; then c goes to T[3], b to T[2] and a to T[1], with T at -4, -3 and -2 in
    // turn as each store pops one. rows must be an absolute index.
    lua_createtable(L, width, 0);
    lua_insert(L, -width - 1);
    for (int i = width; i >= 1; --i)
        lua_rawseti(L, -i - 1, i);
    lua_rawseti(L, rows, static_cast<lua_Integer>(lua_rawlen(L, rows)) + 1);
}

void CollectTypes(lua_State* L, int rows, const gp::Descriptor* type) {
    // A type comes before what it contains: first its own row, then its enums, then its nested
    // types with their content.
    PushTypeRow(L, type->full_name(), type->name(), KindOf(type));
    CollectRow(L, rows, 3);
    for (int i = 0; i < type->enum_type_count(); ++i) {
        PushTypeRow(L, type->enum_type(i)->full_name(), type->enum_type(i)->name(), "enum");
        CollectRow(L, rows, 3);
    }
    for (int i = 0; i < type->nested_type_count(); ++i)
        CollectTypes(L, rows, type->nested_type(i));
}

int Types(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        lua_newtable(L);
        const int rows = lua_gettop(L);
        // Going through the file list gives the types in load order, including those of built-in
        // files that AddFile brought in.
        for (const auto& proto : pb.files) {
            const gp::FileDescriptor* file = pb.pool->FindFileByName(proto.name());
            if (!file) continue;
            for (int i = 0; i < file->message_type_count(); ++i)
                CollectTypes(L, rows, file->message_type(i));
            for (int i = 0; i < file->enum_type_count(); ++i) {
                PushTypeRow(L, file->enum_type(i)->full_name(), file->enum_type(i)->name(), "enum");
                CollectRow(L, rows, 3);
            }
        }
        PushIterator(L, 3);
        return 1;
    });
}

int Type(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        const std::string name(TypeName(ArgString(L, 1)));
        if (const auto* type = pb.pool->FindMessageTypeByName(name)) {
            PushTypeRow(L, type->full_name(), type->name(), KindOf(type));
            return 3;
        }
        if (const auto* type = pb.pool->FindEnumTypeByName(name)) {
            PushTypeRow(L, type->full_name(), type->name(), "enum");
            return 3;
        }
        lua_pushnil(L);
        return 1;
    });
}

// The leading dot tells a declared type from a scalar, as in ".game.Card" against "int32".
std::string FieldTypeName(const FD* field) {
    if (field->type() == FD::TYPE_MESSAGE || field->type() == FD::TYPE_GROUP)
        return "." + field->message_type()->full_name();
    if (field->type() == FD::TYPE_ENUM) return "." + field->enum_type()->full_name();
    return field->type_name();
}

// Pushes exactly one value whatever the type, which callers rely on to keep keys and values
// paired. Where the schema sets no default, libprotobuf gives 0, false, empty text or the first
// enum value. 64-bit integers and enums follow the same options as decoded values.
void PushDefault(PbState& state, lua_State* L, const FD* field) {
    switch (field->cpp_type()) {
        case FD::CPPTYPE_INT32:
            lua_pushinteger(L, field->default_value_int32());
            break;
        case FD::CPPTYPE_UINT32:
            lua_pushinteger(L, field->default_value_uint32());
            break;
        case FD::CPPTYPE_INT64:
            PushInt64(state, L, field->default_value_int64(), false);
            break;
        case FD::CPPTYPE_UINT64:
            PushInt64(state, L, static_cast<std::int64_t>(field->default_value_uint64()), true);
            break;
        case FD::CPPTYPE_DOUBLE:
            lua_pushnumber(L, field->default_value_double());
            break;
        case FD::CPPTYPE_FLOAT:
            lua_pushnumber(L, field->default_value_float());
            break;
        case FD::CPPTYPE_BOOL:
            lua_pushboolean(L, field->default_value_bool());
            break;
        case FD::CPPTYPE_ENUM:
            PushEnum(state, L, field, field->default_value_enum()->number());
            break;
        case FD::CPPTYPE_STRING:
            lua_pushlstring(L, field->default_value_string().data(),
                            field->default_value_string().size());
            break;
        case FD::CPPTYPE_MESSAGE:
            lua_pushnil(L);
            break;
    }
}

// name, number, type, default, label, oneof: six values.
void PushFieldRow(PbState& state, lua_State* L, const FD* field) {
    lua_pushlstring(L, field->name().data(), field->name().size());
    lua_pushinteger(L, field->number());
    lua_pushstring(L, FieldTypeName(field).c_str());
    // Repeated fields have no default to ask for; nil holds the place, so the row keeps its six
    // values.
    if (field->is_repeated())
        lua_pushnil(L);
    else
        PushDefault(state, L, field);
    // The tests go from narrow to wide: a map or packed field is also repeated and would get that
    // label if it were asked first.
    lua_pushstring(L, field->is_map()        ? "map"
                      : field->is_packed()   ? "packed"
                      : field->is_repeated() ? "repeated"
                      : field->is_required() ? "required"
                                             : "optional");
    if (const auto* oneof = field->real_containing_oneof())
        lua_pushlstring(L, oneof->name().data(), oneof->name().size());
    else
        lua_pushnil(L);
}

int Fields(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        const gp::Descriptor* type = MessageArg(pb, L, 1);
        lua_newtable(L);
        const int rows = lua_gettop(L);
        for (int i = 0; i < type->field_count(); ++i) {
            PushFieldRow(pb, L, type->field(i));
            CollectRow(L, rows, 6);
        }
        PushIterator(L, 6);
        return 1;
    });
}

int Field(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        const gp::Descriptor* type = MessageArg(pb, L, 1);
        const FD* field = nullptr;
        // The Lua type decides the lookup, so the text "5" is taken as a name and not as number 5.
        if (lua_type(L, 2) == LUA_TNUMBER)
            field = type->FindFieldByNumber(static_cast<int>(luaL_checkinteger(L, 2)));
        else
            field = type->FindFieldByName(ArgString(L, 2));
        if (!field) {
            lua_pushnil(L);
            return 1;
        }
        PushFieldRow(pb, L, field);
        return 6;
    });
}

int Enum(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        const std::string name(TypeName(ArgString(L, 1)));
        const gp::EnumDescriptor* type = pb.pool->FindEnumTypeByName(name);
        if (!type) throw engine::ArgumentException("unknown enum type '" + name + "'");
        const gp::EnumValueDescriptor* value = nullptr;
        if (lua_type(L, 2) == LUA_TSTRING) {
            value = type->FindValueByName(lua_tostring(L, 2));
            if (value) lua_pushinteger(L, value->number());
        } else {
            int exact = 0;
            const lua_Integer number = lua_tointegerx(L, 2, &exact);
            if (!exact) lua::detail::ThrowTypeError(L, 2, "string or integer");
            // Enum numbers have 32 bits. A larger one counts as not found instead of being cut
            // down to the number of some other value.
            if (number >= INT32_MIN && number <= INT32_MAX)
                value = type->FindValueByNumber(static_cast<int>(number));
            if (value) lua_pushlstring(L, value->name().data(), value->name().size());
        }
        if (!value) lua_pushnil(L);
        return 1;
    });
}

int DefaultsOf(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        PbState& pb = State(L);
        const gp::Descriptor* type = MessageArg(pb, L, 1);
        lua_newtable(L);
        for (int i = 0; i < type->field_count(); ++i) {
            const FD* field = type->field(i);
            // Unlike the defaults that decode fills in, these include oneof members and fields
            // with presence, and they do not depend on the default options.
            if (field->is_repeated() || field->cpp_type() == FD::CPPTYPE_MESSAGE) continue;
            lua_pushlstring(L, field->name().data(), field->name().size());
            PushDefault(pb, L, field);
            lua_rawset(L, -3);
        }
        return 1;
    });
}

// The options, and what each sets.
int Option(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        // Options are kept per Lua state and hold for later calls on any type, until another name
        // of the same group is set. An unknown name raises an error and changes nothing.
        PbState& pb = State(L);
        const std::string name = ArgString(L, 1);
        if (name == "enum_as_name")
            pb.enumAsName = true;
        else if (name == "enum_as_value")
            pb.enumAsName = false;
        else if (name == "int64_as_number")
            pb.int64AsString = false;
        else if (name == "int64_as_string")
            pb.int64AsString = true;
        else if (name == "auto_default_values")
            pb.defaults = Defaults::Auto;
        else if (name == "use_default_values")
            pb.defaults = Defaults::Always;
        else if (name == "no_default_values")
            pb.defaults = Defaults::Never;
        else
            throw engine::ArgumentException("unknown option '" + name + "'");
        return 0;
    });
}

int ToHex(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string bytes = ArgString(L, 1);
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(bytes.size() * 3);
        for (const char c : bytes) {
            // Through unsigned char, as a negative char would give a negative index into digits.
            const auto b = static_cast<unsigned char>(c);
            if (!text.empty()) text += ' ';
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

int FromHex(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string text = ArgString(L, 1);
        std::string bytes;
        // Holds the first digit of a pair, or -1 between pairs. "4 1" gives the single byte 0x41,
        // since white space is skipped inside a pair as well; a digit left over at the end is an
        // error.
        int high = -1;
        for (const char c : text) {
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            else
                throw engine::FormatException(std::string("not a hex digit: '") + c + "'");
            if (high < 0) {
                high = v;
            } else {
                bytes += static_cast<char>(high << 4 | v);
                high = -1;
            }
        }
        if (high >= 0) throw engine::FormatException("an odd number of hex digits");
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

// ---- protoc ----

class ParseErrors : public gp::io::ErrorCollector {
public:
    explicit ParseErrors(std::string file) : file_(std::move(file)) {}
    // The tokenizer counts lines and columns from 0, hence the additions.
    void AddError(int line, gp::io::ColumnNumber column, const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += file_ + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " +
                message;
    }
    std::string text;

private:
    std::string file_;
};

gp::FileDescriptorProto ParseProto(const std::string& text, const std::string& name) {
    // The stream reads the text where it lies, so the text must outlive the parse; callers have
    // limited its size. Tokenizer and parser share one collector, and a message in it counts as
    // failure even when Parse returns true.
    gp::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
    ParseErrors errors(name);
    gp::io::Tokenizer tokenizer(&input, &errors);
    gp::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    gp::FileDescriptorProto file;
    if (!parser.Parse(&tokenizer, &file) || !errors.text.empty())
        throw engine::FormatException(errors.text.empty() ? name + ": cannot parse" : errors.text);
    // The parser is not told the file name, but the pool and imports go by it, so it is set here.
    file.set_name(name);
    return file;
}

// What one compile shares across its recursion: seen holds the names already taken up, finished or
// not, and set receives the files, each one after the imports read from disk for it.
struct Compilation {
    std::vector<std::filesystem::path> paths;
    PbState* state;
    std::set<std::string> seen;
    gp::FileDescriptorSet set;
};

void AddWithImports(Compilation& c, gp::FileDescriptorProto file, int depth) {
    if (depth > kMaxImportDepth) throw engine::FormatException("imports nest too deep");
    // The name is marked before the imports are followed, so files that import each other do not
    // recurse without end, and a file reached in two ways is added once. If a imports b and c and
    // both import d, the set gets d, b, c, a, the order LoadSet needs.
    c.seen.insert(file.name());
    for (const auto& dependency : file.dependency()) {
        // What is loaded already wins over the files in the search paths, so an edited import is
        // not read again while its old form is loaded.
        if (c.seen.count(dependency) || c.state->pool->FindFileByName(dependency)) continue;
        // A built-in file is added without following its own imports; AddFile supplies those when
        // the set is loaded.
        if (const auto* builtin =
                gp::DescriptorPool::generated_pool()->FindFileByName(dependency)) {
            gp::FileDescriptorProto proto;
            builtin->CopyTo(&proto);
            c.seen.insert(dependency);
            *c.set.add_file() = std::move(proto);
            continue;
        }
        std::optional<std::string> text;
        // The first folder that has the file wins. A folder for which ResolveInside gives no path
        // is passed over.
        for (const auto& dir : c.paths) {
            const auto path = engine::files::ResolveInside(dir, dependency);
            if (path && (text = engine::files::ReadFileIfExists(*path))) break;
        }
        if (!text) throw engine::IOException("import '" + dependency + "' not found");
        if (text->size() > kMaxProtoFile)
            throw engine::FormatException("'" + dependency + "' is too large");
        AddWithImports(c, ParseProto(*text, dependency), depth + 1);
    }
    *c.set.add_file() = std::move(file);
}

// The compiler's search paths (self.paths), "." when there are none.
std::vector<std::filesystem::path> Paths(lua_State* L, int self) {
    std::vector<std::filesystem::path> paths;
    // Read anew at each compile, so a script may also change the paths field directly. Entries
    // that are not strings are skipped.
    if (lua_istable(L, self) && lua_getfield(L, self, "paths") == LUA_TTABLE) {
        const lua_Integer size = static_cast<lua_Integer>(lua_rawlen(L, -1));
        for (lua_Integer i = 1; i <= size; ++i) {
            if (lua_rawgeti(L, -1, i) == LUA_TSTRING) paths.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    if (paths.empty()) paths.emplace_back(".");
    return paths;
}

std::string CompileText(lua_State* L, const std::string& text, const std::string& name) {
    if (text.size() > kMaxProtoFile) throw engine::FormatException("'" + name + "' is too large");
    // The search paths come from argument 1, the compiler table, whichever method called. The
    // result holds the text and the imports the pool lacks, so it depends on what is loaded at the
    // time.
    Compilation c{Paths(L, 1), &State(L), {}, {}};
    AddWithImports(c, ParseProto(text, name), 0);
    return c.set.SerializeAsString();
}

std::string OptionalName(lua_State* L, int index, const char* fallback) {
    return lua_isnoneornil(L, index) ? fallback : ArgString(L, index);
}

int Compile(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string bytes =
            CompileText(L, ArgString(L, 2), OptionalName(L, 3, "input.proto"));
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    });
}

int CompileAndLoad(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        // The set takes the same serialized road as the "load" of "pb", but errors are not turned
        // into false. Text without a name is called "input.proto", so a second unnamed text
        // replaces the first along with its types.
        LoadSet(State(L), CompileText(L, ArgString(L, 2), OptionalName(L, 3, "input.proto")));
        lua_pushboolean(L, true);
        return 1;
    });
}

int CompileFile(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        const std::string file = ArgString(L, 2);
        // A file that opens as given is known by its last part alone: "protos/game.proto" becomes
        // "game.proto". One found under a search path keeps the name as given, which is the form
        // an import would use, so a later import finds it loaded.
        std::optional<std::string> text = engine::files::ReadFileIfExists(file);
        std::string name = std::filesystem::path(file).filename().string();
        if (!text) {
            for (const auto& dir : Paths(L, 1)) {
                if (const auto path = engine::files::ResolveInside(dir, file);
                    path && (text = engine::files::ReadFileIfExists(*path))) {
                    name = file;
                    break;
                }
            }
        }
        if (!text) throw engine::IOException("'" + file + "' not found");
        LoadSet(State(L), CompileText(L, *text, name));
        lua_pushboolean(L, true);
        return 1;
    });
}

int AddPath(lua_State* state) {
    return lua::Boundary(state, [](lua_State* L) {
        luaL_checktype(L, 1, LUA_TTABLE);
        const std::string dir = ArgString(L, 2);
        // A compiler whose paths field is missing or not a table gets a new one, so the append
        // below has a table to work on.
        if (lua_getfield(L, 1, "paths") != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, 1, "paths");
        }
        lua_pushlstring(L, dir.data(), dir.size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
        lua_pop(L, 1);
        return 0;
    });
}

const luaL_Reg kCompilerMethods[] = {
    {"compile", &Compile}, {"load", &CompileAndLoad}, {"loadfile", &CompileFile},
    {"addpath", &AddPath}, {nullptr, nullptr},
};

// A compiler is a plain table with its own paths list and the methods copied in, without a
// metatable. Compilers in one Lua state share the loaded types and nothing else.
int NewCompiler(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    lua_setfield(L, -2, "paths");
    luaL_setfuncs(L, kCompilerMethods, 0);
    return 1;
}

}  // namespace

// The state is made here although State would also make it on demand. "protoc" finds the same one
// through the registry, which is how types compiled there reach this module.
int PbModule::Open(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"load", &Load},   {"loadfile", &LoadFile}, {"encode", &Encode},       {"decode", &Decode},
        {"clear", &Clear}, {"types", &Types},       {"type", &Type},           {"fields", &Fields},
        {"field", &Field}, {"enum", &Enum},         {"defaults", &DefaultsOf}, {"option", &Option},
        {"tohex", &ToHex}, {"fromhex", &FromHex},   {nullptr, nullptr},
    };
    State(L);
    luaL_newlib(L, functions);
    lua_pushstring(L, kName);
    lua_setfield(L, -2, "_NAME");
    return 1;
}

// NewCompiler is called directly to build the module table itself, so the module works as a
// compiler; compilers made by `new` do not have that function.
int PbModule::OpenCompiler(lua_State* L) {
    State(L);
    NewCompiler(L);
    lua_pushcfunction(L, &NewCompiler);
    lua_setfield(L, -2, "new");
    lua_pushstring(L, kCompilerName);
    lua_setfield(L, -2, "_NAME");
    return 1;
}

namespace {

// libprotobuf's own lines (the .proto parser's warnings, mostly) go to the engine log instead
// of stderr.
void ToEngineLog(gp::LogLevel level, const char*, int, const std::string& message) {
    // Starting from Error means that fatal messages, and levels not named below, are logged as
    // errors.
    engine::LogLevel to = engine::LogLevel::Error;
    if (level == gp::LOGLEVEL_INFO)
        to = engine::LogLevel::Info;
    else if (level == gp::LOGLEVEL_WARNING)
        to = engine::LogLevel::Warning;
    engine::Debug::Write(to, "libprotobuf: " + message);
}

}  // namespace

void PbModule::RouteLibraryLog() {
    // libprotobuf has one handler for the whole process, while Register may run for several
    // runtimes, so call_once installs it a single time even when threads meet here.
    static std::once_flag once;
    std::call_once(once, [] { gp::SetLogHandler(&ToEngineLog); });
}

void PbModule::Register(lua::Runtime& runtime) {
    RouteLibraryLog();
    runtime.AddNativeModule(kName, &Open);
    runtime.AddNativeModule(kCompilerName, &OpenCompiler);
}

lua::ModuleDoc PbModule::Doc() {
    using Entry = lua::ModuleDoc::Entry;
    // Nothing ties these entries to the function table in Open, so a function that is added,
    // renamed or changed there needs its entry changed here by hand.
    lua::ModuleDoc doc;
    doc.name = kName;
    doc.description =
        "The scripts' protocol-buffers codec on libprotobuf: `local pb = require(\"pb\")`. Types "
        "come from serialized FileDescriptorSets or from .proto text through \"protoc\"; type "
        "names may start with a dot. Messages nest at most 64 deep.";
    const std::string type = "---@param type string a message type, like \"game.Card\"\n";
    // These six follow the order in which PushFieldRow leaves its values.
    const std::string row =
        "---@return string name\n---@return integer number\n---@return string type\n"
        "---@return any default\n---@return string label\n---@return string? oneof\n";
    doc.entries = {
        Entry{"load", "(bytes: string): boolean, string?", "", "(bytes)",
              "---@param bytes string\n---@return boolean ok\n---@return string? message\n",
              "Loads the types of a serialized FileDescriptorSet: true, or false and the error "
              "message. A file of a name already loaded replaces it."},
        Entry{"loadfile", "(file: string): boolean, string?", "", "(file)",
              "---@param file string\n---@return boolean ok\n---@return string? message\n",
              "Loads a serialized FileDescriptorSet from a file: true, or false and the message."},
        Entry{"encode", "(type: string, table: table): string", "", "(type, table)",
              type + "---@param table table\n---@return string bytes\n",
              "The wire bytes of a message given as a table (enums by name or number, 64-bit "
              "integers also as decimal or 0x text, maps as tables, keys that are no field are "
              "ignored); raises an error naming the field for a value the type cannot hold."},
        Entry{"decode", "(type: string, bytes: string, table?: table): table", "",
              "(type, bytes, table)",
              type + "---@param bytes string\n---@param table? table\n---@return table\n",
              "The message of wire bytes as a table (into `table` when given); a oneof's name "
              "holds the name of its field that is set. Raises an error for bytes that are not "
              "a valid message of the type."},
        Entry{"clear", "(type?: string)", "", "(type)", "---@param type? string\n",
              "Forgets every loaded type, or the file that defines `type` (and the files that "
              "import it)."},
        Entry{"types", "(): fun(): string, string, string", "", "()",
              "---@return fun(): string, string, string\n",
              "An iterator over the loaded types: full name (with a leading dot), short name and "
              "kind (\"message\", \"map\" or \"enum\")."},
        Entry{"type", "(type: string): string?, string?, string?", "", "(type)",
              "---@param type string\n---@return string? name\n---@return string? basename\n"
              "---@return string? kind\n",
              "The full name, short name and kind of a type, or nil when it is not loaded."},
        Entry{"fields", "(type: string): fun(): string, integer, string, any, string, string?", "",
              "(type)", type + "---@return fun(): string, integer, string, any, string, string?\n",
              "An iterator over a message's fields: name, number, type (a scalar's name or a "
              "type's full name), default, label (\"optional\", \"required\", \"repeated\", "
              "\"packed\" or \"map\") and oneof name."},
        Entry{
            "field",
            "(type: string, field: string|integer): string?, integer, string, any, string, string?",
            "", "(type, field)", type + "---@param field string|integer\n" + row,
            "The row of `fields` for one field by name or number, or nil."},
        Entry{"enum", "(type: string, value: string|integer): integer|string|nil", "",
              "(type, value)",
              "---@param type string\n---@param value string|integer\n---@return "
              "integer|string|nil\n",
              "The number of an enum value's name, or the name of its number; nil when the enum "
              "has no such value."},
        Entry{"defaults", "(type: string): table", "", "(type)", type + "---@return table\n",
              "A table of the default values of the message's singular scalar and enum fields."},
        Entry{"option", "(name: string)", "", "(name)", "---@param name string\n",
              "Sets how decode and the type queries give values: enum_as_name (the default) or "
              "enum_as_value; int64_as_number (the default) or int64_as_string; "
              "auto_default_values (the default: absent fields without presence get their "
              "defaults), use_default_values or no_default_values."},
        Entry{"tohex", "(bytes: string): string", "", "(bytes)",
              "---@param bytes string\n---@return string\n",
              "The bytes as hex pairs separated by spaces (\"0A 0B\")."},
        Entry{"fromhex", "(text: string): string", "", "(text)",
              "---@param text string\n---@return string\n",
              "The bytes of hex digits (white space between them is skipped)."},
    };
    return doc;
}

lua::ModuleDoc PbModule::CompilerDoc() {
    using Entry = lua::ModuleDoc::Entry;
    // Describes the table that NewCompiler builds and the `new` that OpenCompiler adds; the
    // entries have to be kept in step with both by hand.
    lua::ModuleDoc doc;
    doc.name = kCompilerName;
    doc.description =
        "The schema compiler of \"pb\", on libprotobuf's own .proto parser: `local protoc = "
        "require(\"protoc\")`, then `protoc:load(text)`. The module is a compiler itself; "
        "protoc.new() makes others with their own paths. Imports come from the types already "
        "loaded, libprotobuf's well-known types and the files in `paths` (default: the "
        "working folder). Errors are raised with the file, line and column.";
    const std::string self = "---@param self protoclib\n";
    doc.entries = {
        Entry{"paths", "", "string[]", "", "", "The folders searched for imports and files."},
        Entry{"new", "(): protoclib", "", "()", "---@return protoclib\n",
              "A compiler with paths of its own."},
        Entry{"compile", "(self, text: string, name?: string): string", "", "(self, text, name)",
              self + "---@param text string\n---@param name? string\n---@return string\n",
              "The serialized FileDescriptorSet of .proto text (named `name`, default "
              "\"input.proto\") with the imports it found that are not loaded yet."},
        Entry{"load", "(self, text: string, name?: string): boolean", "", "(self, text, name)",
              self + "---@param text string\n---@param name? string\n---@return boolean\n",
              "Compiles .proto text and loads it into \"pb\"; true, or raises the error."},
        Entry{"loadfile", "(self, file: string): boolean", "", "(self, file)",
              self + "---@param file string\n---@return boolean\n",
              "Compiles and loads a .proto file, found as given or under `paths`."},
        Entry{"addpath", "(self, dir: string)", "", "(self, dir)", self + "---@param dir string\n",
              "Adds a folder to `paths`."},
    };
    return doc;
}

}  // namespace Brivok
