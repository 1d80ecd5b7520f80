#include "update/VersionInfo.h"

#include <charconv>
#include <limits>

#include "engine/core/Exceptions.h"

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

std::uint64_t ParseSize(const std::string& field, std::size_t line) {
    std::uint64_t value = 0;
    const char* begin = field.data();
    const char* end = begin + field.size();
    const auto [at, error] = std::from_chars(begin, end, value);
    if (field.empty() || error != std::errc() || at != end ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        throw engine::FormatException("versions.csv line " + std::to_string(line) + ": size '" +
                                      field + "' is not a 32-bit unsigned number");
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
    infoDict.clear();
    dictOrder.clear();
    infoDict.reserve(infoList.size());
    dictOrder.reserve(infoList.size());
    for (const VersionFileRef& row : infoList) {
        auto [it, added] = infoDict.insert_or_assign(row->path, row);
        if (added) dictOrder.push_back(row->path);
    }
}

VersionFileRef VersionInfo::GetVersionFileInfo(std::string_view fileName) {
    if (infoDict.empty()) CreateDict();
    const auto it = infoDict.find(std::string(fileName));
    return it == infoDict.end() ? nullptr : it->second;
}

template <class Keep>
std::optional<VersionQueue> VersionInfo::Compare(VersionInfo& target, std::uint64_t& size,
                                                 Keep keep) {
    CreateDict();
    target.CreateDict();
    VersionQueue queue;
    for (const std::string& path : target.dictOrder) {
        const VersionFileRef& row = target.infoDict.at(path);
        if (!keep(path)) continue;
        const auto local = infoDict.find(path);
        if (local != infoDict.end() && local->second->md5 == row->md5) continue;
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
    if (infoDict.empty()) CreateDict();
    const auto it = infoDict.find(row->path);
    if (it == infoDict.end()) {
        infoDict.emplace(row->path, row);
        dictOrder.push_back(row->path);
        infoList.push_back(row);
        return;
    }
    if (it->second != row) it->second->Reset(row->md5, row->size);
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
    CreateDict();
    for (const VersionFileRef& row : target.infoList) {
        const auto local = infoDict.find(row->path);
        row->version = local != infoDict.end() && local->second->md5 == row->md5
                           ? local->second->version
                           : target.version;
    }
    return target;
}

std::shared_ptr<VersionInfo> VersionInfo::Parse(std::string_view text, bool local) {
    const std::vector<Csv::Record> records = Csv::Read(text);
    if (records.empty() || records.front().empty() || records.front().front().empty()) {
        throw engine::FormatException("versions.csv has no version on its first line");
    }
    auto manifest = std::make_shared<VersionInfo>();
    manifest->version = records.front().front();
    manifest->infoList.reserve(records.size() - 1);
    for (std::size_t i = 1; i < records.size(); ++i) {
        const Csv::Record& record = records[i];
        if (record.size() < 3) {
            throw engine::FormatException("versions.csv line " + std::to_string(i + 1) +
                                          " has fewer than 3 fields");
        }
        std::string rowVersion = record.size() > 3 ? record[3] : (local ? manifest->version : "");
        manifest->AddFileInfo(std::make_shared<VersionFileInfo>(
            record[0], record[1], ParseSize(record[2], i + 1), std::move(rowVersion)));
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
