#include "update/VersionInfo.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "engine/core/Exceptions.h"
#include "engine/core/Strings.h"

namespace Brivok {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text`, lowercased (ASCII letters only, as the paths are), starts with `prefix`
// compared as it is: a prefix with capitals never matches.
bool LowerStartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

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

}  // namespace

VersionFileInfo::VersionFileInfo(std::string path_, std::string md5_, std::uint64_t size_,
                                 std::string version_)
    : path(std::move(path_)), md5(std::move(md5_)), size(size_), version(std::move(version_)) {}

void VersionFileInfo::Reset(std::string md5_, std::uint64_t size_) {
    md5 = std::move(md5_);
    size = size_;
}

void VersionInfo::AddFileInfo(VersionFileRef row) {
    infoList.push_back(std::move(row));
}

void VersionInfo::CreateDict() {
    entries_.clear();
    slots_.clear();
    indexedRows_ = 0;
    lastIndexed_ = nullptr;
    IndexRows();
}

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
    entries_.reserve(infoList.size());
    while (indexedRows_ < infoList.size())
        IndexRow(static_cast<std::uint32_t>(indexedRows_++));
    lastIndexed_ = infoList.back().get();
}

void VersionInfo::Grow() {
    std::size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
    while (capacity < (entries_.capacity() + 1) * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        std::size_t at = entries_[e].hash & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = static_cast<std::uint32_t>(e + 1);
    }
}

void VersionInfo::IndexRow(std::uint32_t row) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::string& path = infoList[row]->path;
    const std::size_t hash = std::hash<std::string_view>{}(path);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != 0) {
        PathEntry& entry = entries_[slots_[at] - 1];
        if (entry.hash == hash && infoList[entry.latestRow]->path == path) {
            entry.latestRow = row;
            return;
        }
        at = (at + 1) & mask;
    }
    entries_.push_back({row, row, hash});
    slots_[at] = static_cast<std::uint32_t>(entries_.size());
}

const VersionInfo::PathEntry* VersionInfo::Find(std::string_view path, std::size_t hash) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
        const PathEntry& entry = entries_[slots_[at] - 1];
        if (entry.hash == hash && infoList[entry.latestRow]->path == path) return &entry;
    }
    return nullptr;
}

const VersionInfo::PathEntry* VersionInfo::Find(std::string_view path) const {
    return Find(path, std::hash<std::string_view>{}(path));
}

VersionFileRef VersionInfo::GetVersionFileInfo(std::string_view fileName) {
    IndexRows();
    const PathEntry* entry = Find(fileName);
    return entry ? infoList[entry->latestRow] : nullptr;
}

template <class Keep>
std::optional<VersionQueue> VersionInfo::Compare(VersionInfo& target, std::uint64_t& size,
                                                 Keep keep) {
    IndexRows();
    target.IndexRows();
    VersionQueue queue;
    for (const PathEntry& entry : target.entries_) {
        const VersionFileRef& row = target.infoList[entry.latestRow];
        if (!keep(std::string_view(row->path))) continue;
        const PathEntry* local = Find(row->path, entry.hash);
        if (local && infoList[local->latestRow]->md5 == row->md5) continue;
        queue.push_back(row);
        size += row->size;
    }
    if (queue.empty()) return std::nullopt;
    return queue;
}

std::optional<VersionQueue> VersionInfo::Diff(VersionInfo& target, bool ignorePrefix,
                                              std::uint64_t& size) {
    return Compare(target, size, [ignorePrefix](std::string_view path) {
        return ignorePrefix ||
               !(LowerStartsWith(path, specialPrefix) || LowerStartsWith(path, specialPrefixLua));
    });
}

std::optional<VersionQueue> VersionInfo::DiffGame(VersionInfo& target, std::string_view gameName,
                                                  std::uint64_t& size) {
    const std::string luaPrefix = "luabytes/" + std::string(gameName);
    return Compare(target, size, [&](std::string_view path) {
        return LowerStartsWith(path, gameName) || LowerStartsWith(path, luaPrefix);
    });
}

std::optional<VersionQueue> VersionInfo::DiffAll(VersionInfo& target, std::uint64_t& size) {
    return Compare(target, size, [](std::string_view) { return true; });
}

void VersionInfo::UpdateVersionFileInfo(const VersionFileRef& row) {
    IndexRows();
    const PathEntry* entry = Find(row->path);
    if (!entry) {
        infoList.push_back(row);
        IndexRows();
        return;
    }
    const VersionFileRef& held = infoList[entry->latestRow];
    if (held != row) held->Reset(row->md5, row->size);
}

std::vector<Csv::Record> VersionInfo::CreateCsvFile() const {
    std::vector<Csv::Record> records;
    records.reserve(infoList.size() + 1);
    records.push_back({version});
    for (const VersionFileRef& row : infoList) {
        records.push_back({row->path, row->md5, std::to_string(row->size), row->version});
    }
    return records;
}

VersionInfo& VersionInfo::UpdateVersion(VersionInfo& target) {
    IndexRows();
    for (const VersionFileRef& row : target.infoList) {
        const PathEntry* local = Find(row->path);
        const VersionFileRef* held = local ? &infoList[local->latestRow] : nullptr;
        row->version = held && (*held)->md5 == row->md5 ? (*held)->version : target.version;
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
    if (const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', length))) {
        length = static_cast<std::size_t>(cr - begin);
        at += length + 1;
        if (at < text.size() && text[at] == '\n') ++at;
    } else {
        at += feed ? length + 1 : length;
    }
    return {begin, length};
}

// Rows are made in blocks that share one allocation; each row handed out keeps its block.
constexpr std::size_t kRowBlock = 1024;

}  // namespace

std::shared_ptr<VersionInfo> VersionInfo::Parse(std::string_view text, bool local) {
    text = engine::strings::WithoutByteOrderMark(text);
    std::size_t at = 0;
    const std::string_view first = at < text.size() ? NextLine(text, at) : std::string_view();
    if (first.empty())
        throw engine::FormatException("versions.csv has no version on its first line");
    auto manifest = std::make_shared<VersionInfo>();
    {
        const Csv::Record head = Csv::ReadRecord(first);
        if (head.empty() || head.front().empty()) {
            throw engine::FormatException("versions.csv has no version on its first line");
        }
        manifest->version = head.front();
    }
    manifest->infoList.reserve(text.size() / 48 + 1);

    std::shared_ptr<VersionFileInfo[]> block;
    std::size_t used = kRowBlock;
    std::string_view fields[4];
    Csv::Record quoted;
    std::size_t lineNumber = 1;
    while (at < text.size()) {
        const std::string_view line = NextLine(text, at);
        if (line.empty()) break;
        ++lineNumber;
        std::size_t count = 0;
        if (std::memchr(line.data(), '"', line.size()) == nullptr) {
            // No quotes: the fields are the stretches between commas (a trailing comma adds
            // none); fields past the fourth are not used.
            std::size_t from = 0;
            while (count < 4) {
                const auto* comma = static_cast<const char*>(
                    std::memchr(line.data() + from, ',', line.size() - from));
                const std::size_t stop =
                    comma ? static_cast<std::size_t>(comma - line.data()) : line.size();
                fields[count++] = line.substr(from, stop - from);
                if (!comma || stop + 1 == line.size()) break;
                from = stop + 1;
            }
        } else {
            quoted = Csv::ReadRecord(line);
            count = std::min<std::size_t>(quoted.size(), 4);
            for (std::size_t i = 0; i < count; ++i)
                fields[i] = quoted[i];
        }
        if (count < 3) {
            throw engine::FormatException("versions.csv line " + std::to_string(lineNumber) +
                                          " has fewer than 3 fields");
        }
        const std::uint64_t size = ParseSize(fields[2], lineNumber);
        if (used == kRowBlock) {
            block = std::make_shared<VersionFileInfo[]>(kRowBlock);
            used = 0;
        }
        VersionFileInfo& row = block[used];
        row.path.assign(fields[0]);
        row.md5.assign(fields[1]);
        row.size = size;
        if (count > 3) {
            row.version.assign(fields[3]);
        } else if (local) {
            row.version = manifest->version;
        }
        manifest->infoList.emplace_back(block, &row);
        ++used;
    }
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

int Compare(const ContentVersion& a, const ContentVersion& b) {
    for (std::size_t i = 0; i < 4; ++i) {
        const std::int64_t x = i < a.parts_.size() ? a.parts_[i] : -1;
        const std::int64_t y = i < b.parts_.size() ? b.parts_[i] : -1;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace Brivok
