/*
 * Reads a content manifest from text, keeps its rows findable by path, and works out which rows of
 * one manifest differ from another's. Parse cuts the text into rows whose strings sit in shared
 * blocks and puts them into infoList. Over that list lies an index: entries_ has one item per
 * distinct path, and slots_ is an open-addressing hash table that points into entries_. IndexRows
 * brings it up to date and has to run before Find; lookups and comparisons do so themselves. Where
 * a path occurs twice, the later row counts. ContentVersion orders dotted version numbers by
 * value.
 */
#include "update/VersionInfo.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <random>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"

namespace Brivok {

namespace {

// Independent of the locale; bytes of multi-byte characters pass through unchanged.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text`, lowercased (ASCII letters only, as the paths are), starts with `prefix`
// compared as it is: a prefix with capitals never matches.
bool LowerStartsWith(std::string_view text, std::string_view prefix) {
    // "Game/a" matches the prefix "game" but not "Game", since only the text is lowercased. An
    // empty prefix matches any text.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

// The whole field must be digits: "12 ", "+12" and "-1" are refused, as is an empty field.
// 4294967295 is the largest size accepted, although the value is held in 64 bits. The line number
// serves the message only.
std::uint64_t ParseSize(std::string_view field, std::size_t line) {
    std::uint64_t value = 0;
    const char* begin = field.data();
    const char* end = begin + field.size();
    const auto [at, error] = std::from_chars(begin, end, value);
    if (field.empty() || error != std::errc() || at != end ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        throw engine::FormatException("versions.csv line " + std::to_string(line) + ": size '" +
                                      std::string(field) + "' is not a 32-bit unsigned number");
    }
    return value;
}

// A hash of the path for the path map: eight bytes at a time, with a key drawn once per
// process, so a manifest cannot be written to make its paths collide.
std::uint64_t HashKey() {
    // Drawn on first use and then fixed for the process. All manifests therefore hash alike, which
    // lets Compare look up one manifest's stored hash in another's table; the hashes differ from
    // run to run and must not be saved.
    static const std::uint64_t key = [] {
        std::random_device source;
        return (std::uint64_t{source()} << 32) ^ source() ^ 0x9e3779b97f4a7c15ull;
    }();
    return key;
}

// The two halves of a 128-bit product folded together.
std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
    // For example 2^32 times 2^33 is 2^65: the low half is 0, the high half is 2, and the result
    // is 2. Taking the low half alone would lose the upper bits of the product.
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t Load8(const char* at) {
    std::uint64_t word;
    // Copied bytewise because a path may start at any address, where a direct 64-bit read would
    // need alignment.
    std::memcpy(&word, at, 8);
    return word;
}

std::uint64_t Load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

// Sixteen bytes per multiplication; the last sixteen (or fewer) bytes are read as two words
// that may overlap. The key goes into both factors of every product, so no input can be
// chosen to zero one of them.
std::uint64_t HashPath(std::string_view path) {
    constexpr std::uint64_t kOdd1 = 0xa0761d6478bd642full;
    constexpr std::uint64_t kOdd2 = 0xe7037ed1a0b428dbull;
    const char* at = path.data();
    const std::size_t size = path.size();
    std::uint64_t state = HashKey();
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    // Short paths are covered by two reads that may overlap: 10 bytes are read as bytes 0-7 and
    // 2-9, 5 bytes as 0-3 and 1-4. An empty path leaves both words 0.
    if (size <= 16) {
        if (size >= 8) {
            a = Load8(at);
            b = Load8(at + size - 8);
        } else if (size >= 4) {
            a = Load4(at);
            b = Load4(at + size - 4);
        } else if (size > 0) {
            // For one to three bytes the first, middle and last are taken: one byte is used three
            // times, two bytes give the first once and the second twice.
            a = (std::uint64_t{static_cast<unsigned char>(at[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8) |
                static_cast<unsigned char>(at[size - 1]);
        }
    } else {
        std::size_t left = size;
        const char* from = at;
        // Strictly more than 16, so that the final read has its own bytes left: 32 bytes take one
        // round and then bytes 16-31; 40 bytes take two rounds and then bytes 24-39, eight of
        // which were already mixed in.
        while (left > 16) {
            state = Fold(Load8(from) ^ state ^ kOdd1, Load8(from + 8) ^ state ^ kOdd2);
            from += 16;
            left -= 16;
        }
        a = Load8(at + size - 16);
        b = Load8(at + size - 8);
    }
    // The length goes in because the words alone can coincide: "a" and "aaa" yield the same a and
    // b.
    return Fold(kOdd2 ^ size, Fold(a ^ state ^ kOdd1, b ^ state ^ kOdd2));
}

// A slot holds the upper half of the hash as a tag and, below it, the entry's number plus one. The
// plus one keeps entry 0 from producing 0, the mark of a free slot; the row limit in IndexRows
// keeps the sum within 32 bits.
constexpr std::uint64_t SlotOf(std::uint64_t hash, std::size_t entry) {
    return (hash & 0xffffffff00000000ull) | static_cast<std::uint32_t>(entry + 1);
}

}  // namespace

VersionFileInfo::VersionFileInfo(std::string_view path_, std::string_view md5_, std::uint64_t size_,
                                 std::string_view version_)
    : path(path_), md5(md5_), size(size_), version(version_) {}

// The path is left alone: the index has stored its hash, and a changed path would no longer be
// found. The version label stays as well.
void VersionFileInfo::Reset(std::string_view md5_, std::uint64_t size_) {
    md5 = md5_;
    size = size_;
}

// The row is not indexed here; the next lookup or comparison takes it in through IndexRows.
void VersionInfo::AddFileInfo(VersionFileRef row) {
    infoList.push_back(std::move(row));
}

// Builds the index from nothing. This is needed after changes that IndexRows cannot notice, such
// as replacing a row before the last indexed one.
void VersionInfo::CreateDict() {
    entries_.clear();
    slots_.clear();
    indexedRows_ = 0;
    lastIndexed_ = nullptr;
    IndexRows();
}

// Cheap to call before each lookup: when no row was added and the last indexed one is still in
// place, it returns at once.
void VersionInfo::IndexRows() {
    // Rows appended since the last call are taken in; a list that no longer holds the last
    // indexed row where it was has been replaced, and is indexed afresh.
    if (indexedRows_ > infoList.size() ||
        (indexedRows_ > 0 && infoList[indexedRows_ - 1].get() != lastIndexed_)) {
        entries_.clear();
        slots_.clear();
        indexedRows_ = 0;
    }
    if (indexedRows_ == infoList.size()) return;
    if (infoList.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
        throw engine::FormatException("versions.csv has too many rows");
    }
    const std::size_t first = indexedRows_;
    const std::size_t last = infoList.size();
    // The number of rows is an upper bound for the number of distinct paths, so the entries need
    // not be moved while the rows go in.
    if (entries_.empty()) entries_.reserve(last);
    // Room for every new path at once: the table keeps its place while the rows go in.
    if ((entries_.size() + (last - first) + 1) * 2 > slots_.size())
        Grow(entries_.size() + (last - first));
    // The slot of a row a few places ahead is fetched from memory while this one goes in.
    constexpr std::size_t kAhead = 8;
    // A ring of hashes computed ahead, row r at place r % 8. The mask is taken after the table has
    // grown and stays valid because nothing grows inside the loops.
    std::uint64_t ahead[kAhead];
    const std::size_t mask = slots_.size() - 1;
    const auto look = [&](std::size_t row) {
        const std::uint64_t hash = HashPath(infoList[row]->path);
        ahead[row % kAhead] = hash;
        __builtin_prefetch(&slots_[hash & mask]);
    };
    // Fills the ring for the first eight rows, or fewer; the main loop then keeps it eight rows
    // ahead.
    for (std::size_t row = first; row < std::min(last, first + kAhead); ++row)
        look(row);
    for (std::size_t row = first; row < last; ++row) {
        // Read before the next look: row + 8 falls on the same place of the ring and overwrites
        // this hash.
        const std::uint64_t hash = ahead[row % kAhead];
        if (row + kAhead < last) look(row + kAhead);
        IndexRow(static_cast<std::uint32_t>(row), hash);
    }
    indexedRows_ = last;
    // The list cannot be empty here, as an empty one has returned above. The pointer serves only
    // to recognise the row at the next call.
    lastIndexed_ = infoList.back().get();
}

// Makes a table with at least twice as many slots as paths: 100 paths need 202, so 64 doubles to
// 128 and then 256. Being a power of two lets the mask replace a division, and the free half
// ensures that a probe meets an empty slot and ends.
void VersionInfo::Grow(std::size_t paths) {
    std::size_t capacity = 64;
    while (capacity < (paths + 1) * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    // The entries are distinct and carry their hashes, so they are placed again without reading or
    // comparing any path.
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        std::size_t at = entries_[e].hash & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = SlotOf(entries_[e].hash, e);
    }
}

// Enters one row, or makes it the latest row of a path already known. Rows a, b, a give two
// entries, with a still first but now pointing to the third row. The caller must have made room,
// since the table does not grow here.
void VersionInfo::IndexRow(std::uint32_t row, std::uint64_t hash) {
    const std::string_view path = infoList[row]->path;
    const std::uint64_t tag = hash & 0xffffffff00000000ull;
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != 0) {
        // The tag rules out most other paths without touching the entry or the row; the full hash
        // and then the path itself decide.
        if ((slots_[at] & 0xffffffff00000000ull) == tag) {
            PathEntry& entry = entries_[static_cast<std::uint32_t>(slots_[at]) - 1];
            if (entry.hash == hash && infoList[entry.latestRow]->path == path) {
                entry.latestRow = row;
                return;
            }
        }
        at = (at + 1) & mask;
    }
    slots_[at] = SlotOf(hash, entries_.size());
    entries_.push_back({row, row, hash});
}

// Does not update the index, so the caller runs IndexRows first. Slots are not freed one by one,
// so the first empty slot proves that the path is absent.
const VersionInfo::PathEntry* VersionInfo::Find(std::string_view path, std::uint64_t hash) const {
    // Without a table the size minus one would wrap around to a huge mask.
    if (slots_.empty()) return nullptr;
    const std::uint64_t tag = hash & 0xffffffff00000000ull;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
        if ((slots_[at] & 0xffffffff00000000ull) != tag) continue;
        const PathEntry& entry = entries_[static_cast<std::uint32_t>(slots_[at]) - 1];
        if (entry.hash == hash && infoList[entry.latestRow]->path == path) return &entry;
    }
    return nullptr;
}

const VersionInfo::PathEntry* VersionInfo::Find(std::string_view path) const {
    return Find(path, HashPath(path));
}

// Returns the latest row of the path, or null. The path is compared exactly, capitals included.
VersionFileRef VersionInfo::GetVersionFileInfo(std::string_view fileName) {
    IndexRows();
    const PathEntry* entry = Find(fileName);
    return entry ? infoList[entry->latestRow] : nullptr;
}

// Queues the target's rows that are missing here or have another md5, in the order their paths
// first appear in the target. If a has changed with size 10 and b is new with size 5, both are
// queued and size grows by 15. Paths found only in this manifest are not mentioned. size is added
// to, not set, so the caller chooses its starting value. An empty result is returned as no queue.
template <class Keep>
std::optional<VersionQueue> VersionInfo::Compare(VersionInfo& target, std::uint64_t& size,
                                                 Keep keep) {
    IndexRows();
    target.IndexRows();
    VersionQueue queue;
    const std::size_t count = target.entries_.size();
    constexpr std::size_t kAhead = 8;
    const std::size_t mask = slots_.empty() ? 0 : slots_.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        // The local slot of a path a few places ahead is fetched while this one is compared.
        if (i + kAhead < count && !slots_.empty())
            __builtin_prefetch(&slots_[target.entries_[i + kAhead].hash & mask]);
        const PathEntry& entry = target.entries_[i];
        const VersionFileRef& row = target.infoList[entry.latestRow];
        if (!keep(row->path.view())) continue;
        // The target's stored hash is reused, which spares hashing the path again.
        const PathEntry* local = Find(row->path, entry.hash);
        if (local && infoList[local->latestRow]->md5 == row->md5) continue;
        // The queue shares the row objects with the target; a later change to such a row shows in
        // both.
        queue.push_back(row);
        size += row->size;
    }
    if (queue.empty()) return std::nullopt;
    return queue;
}

std::optional<VersionQueue> VersionInfo::Diff(VersionInfo& target, bool ignorePrefix,
                                              std::uint64_t& size) {
    // With ignorePrefix the result is that of DiffAll; otherwise paths under the two special
    // prefixes are left out of both the queue and the size.
    return Compare(target, size, [ignorePrefix](std::string_view path) {
        return ignorePrefix ||
               !(LowerStartsWith(path, specialPrefix) || LowerStartsWith(path, specialPrefixLua));
    });
}

std::optional<VersionQueue> VersionInfo::DiffGame(VersionInfo& target, std::string_view gameName,
                                                  std::uint64_t& size) {
    // For the game "abc" this selects "abc/x" and "luabytes/abc/x". The name has to be in lower
    // case, since the prefix is compared as given.
    const std::string luaPrefix = "luabytes/" + std::string(gameName);
    return Compare(target, size, [&](std::string_view path) {
        return LowerStartsWith(path, gameName) || LowerStartsWith(path, luaPrefix);
    });
}

std::optional<VersionQueue> VersionInfo::DiffAll(VersionInfo& target, std::uint64_t& size) {
    return Compare(target, size, [](std::string_view) { return true; });
}

// Records a row in this manifest. An unknown path gets the given row itself, shared with the
// caller; a known one keeps its own row object, which takes over md5 and size but not the version
// label.
void VersionInfo::UpdateVersionFileInfo(const VersionFileRef& row) {
    IndexRows();
    const PathEntry* entry = Find(row->path);
    if (!entry) {
        infoList.push_back(row);
        IndexRows();
        return;
    }
    const VersionFileRef& held = infoList[entry->latestRow];
    // Changed in place, so other holders of that row see the new values. If both are the same
    // object there is nothing to copy.
    if (held != row) held->Reset(row->md5, row->size);
}

// Gives the layout Parse reads: the version alone in the first record, then path, md5, size and
// label per row. Rows keep their list order, and repeated paths are written as often as they
// occur.
std::vector<Csv::Record> VersionInfo::CreateCsvFile() const {
    std::vector<Csv::Record> records;
    records.reserve(infoList.size() + 1);
    records.push_back({version});
    for (const VersionFileRef& row : infoList) {
        records.push_back(
            {row->path.str(), row->md5.str(), std::to_string(row->size), row->version.str()});
    }
    return records;
}

// Relabels the target's rows and returns the target; the rows of this manifest are only read. A
// file with an unchanged md5 keeps the label held here, any other gets the target's version. Going
// from "1.0" to "1.2", an unchanged file stays at "1.0" and a new one is marked "1.2".
VersionInfo& VersionInfo::UpdateVersion(VersionInfo& target) {
    IndexRows();
    for (const VersionFileRef& row : target.infoList) {
        const PathEntry* local = Find(row->path);
        const VersionFileRef* held = local ? &infoList[local->latestRow] : nullptr;
        if (held && (*held)->md5 == row->md5) {
            row->version = (*held)->version;
        } else {
            row->version = target.version;
        }
    }
    return target;
}

namespace {

// The next line of `text` from `at` (a line ends at "\n", "\r\n" or a lone "\r"); `at` moves
// past its end.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const char* begin = text.data() + at;
    const std::size_t left = text.size() - at;
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', left));
    std::size_t length = feed ? static_cast<std::size_t>(feed - begin) : left;
    // Searched only up to the line feed, so a carriage return of a later line is not taken for
    // this one's end. For "a\r\nb" the line is "a" and at ends up at 3, the start of "b".
    if (const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', length))) {
        length = static_cast<std::size_t>(cr - begin);
        at += length + 1;
        if (at < text.size() && text[at] == '\n') ++at;
    } else {
        at += feed ? length + 1 : length;
    }
    return {begin, length};
}

// Finds the bytes that shape a manifest line (',', '"', '\r', '\n'), sixteen at a time.
class LineBytes {
public:
    // base_ is the start of the current window of up to 16 bytes, and mask_ has a bit for each
    // shaping byte in it not yet handed out.
    LineBytes(const char* at, const char* end) : end_(end) { Restart(at); }
    // Looks from `at` on.
    void Restart(const char* at) {
        base_ = at;
        Load();
    }
    // The next such byte, or the end.
    const char* Next() {
        while (mask_ == 0) {
            // The window already reached the end. base_ moves there, so further calls keep
            // answering with the end.
            if (end_ - base_ <= 16) {
                base_ = end_;
                return end_;
            }
            base_ += 16;
            Load();
        }
        // The lowest set bit is the earliest byte, and the next line clears it. A mask of binary
        // 10010 yields the bytes at offsets 1 and 4, in that order.
        const char* found = base_ + std::countr_zero(mask_);
        mask_ &= mask_ - 1;
        return found;
    }

private:
    static bool Shapes(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }
    void Load() {
        mask_ = 0;
        if (end_ - base_ >= 16) {
#if defined(__SSE2__)
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base_));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
            mask_ = static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
            return;
#else
            for (int i = 0; i < 16; ++i)
                if (Shapes(base_[i])) mask_ |= 1u << i;
            return;
#endif
        }
        // Fewer than 16 bytes are left, so they are tested one at a time; a full load would read
        // past the end of the text.
        for (std::ptrdiff_t i = 0; i < end_ - base_; ++i)
            if (Shapes(base_[i])) mask_ |= 1u << i;
    }

    const char* base_ = nullptr;
    const char* end_;
    std::uint32_t mask_ = 0;
};

// Rows are made in blocks of this many that share one allocation, with the bytes of their
// paths and version labels; each row handed out keeps its block alive.
constexpr std::size_t kRowBlock = 1024;

// A row read but not yet made: views into the text (or into a quoted line's record).
struct PendingRow {
    std::string_view path;
    std::string_view md5;
    std::string_view version;
    std::uint64_t size;
};

}  // namespace

// Rows and the bytes they view, in one allocation.
class VersionInfo::RowBlock {
public:
    // The rows lie at the front, where the allocation is aligned for them, and the character bytes
    // follow. The storage is raw: no row exists until Make builds it.
    RowBlock(std::size_t rows, std::size_t bytes)
        : storage_(::operator new(rows * sizeof(VersionFileInfo) + bytes)) {}
    // Destroys just the rows that were made, which may be fewer than there is room for, and then
    // releases the storage.
    ~RowBlock() {
        for (std::size_t i = 0; i < made_; ++i)
            Rows()[i].~VersionFileInfo();
        ::operator delete(storage_);
    }
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    VersionFileInfo* Rows() { return static_cast<VersionFileInfo*>(storage_); }
    // Needs the same row count as the constructor was given, or the bytes would overlap the rows.
    char* Bytes(std::size_t rows) {
        return static_cast<char*>(storage_) + rows * sizeof(VersionFileInfo);
    }
    // A default row in the next place.
    VersionFileInfo& Make() {
        return *::new (static_cast<void*>(Rows() + made_++)) VersionFileInfo;
    }

private:
    void* storage_;
    std::size_t made_ = 0;
};

// Reads a whole manifest or throws FormatException; one bad line refuses all of it. Rows without a
// fourth field get the manifest's own version as label when local is set, and an empty label
// otherwise. A first line with a version and nothing after it gives a valid manifest without rows.
std::shared_ptr<VersionInfo> VersionInfo::Parse(std::string_view text, bool local) {
    text = engine::strings::WithoutByteOrderMark(text);
    std::size_t at = 0;
    const std::string_view first = at < text.size() ? NextLine(text, at) : std::string_view();
    if (first.empty())
        throw engine::FormatException("versions.csv has no version on its first line");
    auto manifest = std::make_shared<VersionInfo>();
    {
        // Read as a CSV record, so the version may be quoted; further fields on that line are
        // ignored.
        const Csv::Record head = Csv::ReadRecord(first);
        if (head.empty() || head.front().empty()) {
            throw engine::FormatException("versions.csv has no version on its first line");
        }
        manifest->version = head.front();
    }
    // Only a starting capacity: 4800 bytes of text reserve 101 rows, and the list still grows if
    // there are more.
    manifest->infoList.reserve(text.size() / 48 + 1);
    const std::string_view ownVersion = local ? std::string_view(manifest->version) : "";

    std::vector<PendingRow> pending;
    pending.reserve(kRowBlock);
    // Quoted lines, read into records that stay in place until their block is made.
    std::deque<Csv::Record> quoted;

    // Makes the pending rows: their paths and labels are copied once, into their block (a label
    // the row before has too is shared).
    const auto makeBlock = [&] {
        // The first pass measures and the second copies, so both must decide alike when a label is
        // shared. Labels "1.0", "1.0", "1.1" take 6 bytes, because the second row reuses the first
        // one's copy.
        std::size_t bytes = 0;
        std::string_view previous;
        for (const PendingRow& row : pending) {
            bytes += row.path.size();
            if (row.version != previous) bytes += row.version.size();
            previous = row.version;
        }
        auto block = std::make_shared<RowBlock>(pending.size(), bytes);
        char* into = block->Bytes(pending.size());
        previous = {};
        std::string_view label;
        for (const PendingRow& pendingRow : pending) {
            VersionFileInfo& row = block->Make();
            if (!pendingRow.path.empty())
                std::memcpy(into, pendingRow.path.data(), pendingRow.path.size());
            row.path.Borrow({into, pendingRow.path.size()});
            into += pendingRow.path.size();
            row.md5.Set(pendingRow.md5);
            row.size = pendingRow.size;
            // The second condition gives the first row a label inside the block even when its
            // version is empty and so equals the empty starting value.
            if (pendingRow.version != previous || label.data() == nullptr) {
                if (!pendingRow.version.empty())
                    std::memcpy(into, pendingRow.version.data(), pendingRow.version.size());
                label = {into, pendingRow.version.size()};
                into += pendingRow.version.size();
                previous = pendingRow.version;
            }
            row.version.Borrow(label);
            // The reference points to the row but shares ownership of the block, so the borrowed
            // path and label stay valid as long as any row of the block is held.
            manifest->infoList.emplace_back(block, &row);
        }
        // The pending views may point into the quoted records, so both are emptied together, after
        // the bytes have been copied.
        pending.clear();
        quoted.clear();
    };

    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* line = begin + at;
    LineBytes shapes(line, end);
    std::string_view fields[4];
    std::size_t lineNumber = 1;
    while (line < end) {
        ++lineNumber;
        std::size_t count = 0;
        const char* field = line;
        const char* next = nullptr;  // the start of the line after this one
        bool emptyLine = false;
        for (;;) {
            const char* found = shapes.Next();
            // The end of the text counts as a line feed, so a last line without a line end is
            // still read.
            const char c = found < end ? *found : '\n';
            if (c == ',') {
                // Commas after the fourth field are passed over, and what follows them is ignored.
                if (count < 4) fields[count++] = {field, static_cast<std::size_t>(found - field)};
                field = found + 1;
                continue;
            }
            if (c == '"') {
                // Quoted fields: the line goes through the full field reader.
                std::size_t from = static_cast<std::size_t>(line - begin);
                // The line is read again from its start, replacing the fields cut so far. It is
                // cut at the first line end, so a quoted field cannot run across lines.
                const std::string_view whole = NextLine(text, from);
                const Csv::Record& record = quoted.emplace_back(Csv::ReadRecord(whole));
                count = std::min<std::size_t>(record.size(), 4);
                for (std::size_t i = 0; i < count; ++i)
                    fields[i] = record[i];
                next = begin + from;
                // The scanner still stands just behind the quote; the remaining commas and quotes
                // of this line must not be taken for those of the next.
                shapes.Restart(next);
                break;
            }
            // The line ends here. An empty line ends the file; a trailing comma adds no field.
            if (found == line) {
                emptyLine = true;
                break;
            }
            // "a,b,5," gives three fields, the same as "a,b,5", so both get the default label. An
            // empty field in the middle still counts, as it was added at its comma.
            if (count < 4 && !(count > 0 && field == found))
                fields[count++] = {field, static_cast<std::size_t>(found - field)};
            next = found < end ? found + 1 : end;
            if (c == '\r' && next < end && *next == '\n') {
                // Consumed here, or the scan of the next line would first return this byte, which
                // lies before that line.
                shapes.Next();  // the line feed of this line end
                ++next;
            }
            break;
        }
        if (emptyLine) break;
        if (count < 3) {
            throw engine::FormatException("versions.csv line " + std::to_string(lineNumber) +
                                          " has fewer than 3 fields");
        }
        // The views go into the text or a quoted record; nothing is copied until the block is
        // made.
        pending.push_back({fields[0], fields[1], count > 3 ? fields[3] : ownVersion,
                           ParseSize(fields[2], lineNumber)});
        if (pending.size() == kRowBlock) makeBlock();
        line = next;
    }
    // The last block is as large as the rows left over, not a full kRowBlock.
    if (!pending.empty()) makeBlock();
    return manifest;
}

ContentVersion::ContentVersion(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        const auto dot = text.find('.', at);
        const std::string_view part =
            text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 0 ||
            value > std::numeric_limits<std::int32_t>::max()) {
            throw engine::FormatException("'" + std::string(text) + "' is not a version number");
        }
        parts_.push_back(value);
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    if (parts_.size() < 2 || parts_.size() > 4) {
        throw engine::FormatException("'" + std::string(text) + "' is not a version number");
    }
}

// Returns -1, 0 or 1, comparing part by part as numbers, so "1.10" comes after "1.9". A missing
// part counts as -1 and thus sorts below an explicit 0: "1.2" comes before "1.2.0".
int Compare(const ContentVersion& a, const ContentVersion& b) {
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int64_t x = i < a.parts_.size() ? a.parts_[i] : -1;
        const std::int64_t y = i < b.parts_.size() ? b.parts_[i] : -1;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace Brivok
