#pragma once

// A version manifest (versions.csv) and its rows, and the comparison that yields the files to
// download. Rows are shared objects: a comparison hands out the remote manifest's own rows, and
// recording a new file puts that very row into the local manifest.

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "update/Csv.h"

namespace Brivok {

namespace detail {
// Byte equality of two short runs of the same length, eight bytes at a time, in line.
inline bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
    const auto load8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (load8(a + i) != load8(b + i)) return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace detail

// Text of a row. A row read from a manifest views bytes that its block of rows holds (no
// allocation of its own); text set by code or a script is copied: up to `Inline` bytes into the
// object itself, longer text onto the heap. A copy or a move always owns its bytes, so only the
// row itself ever views its block.
template <std::size_t Inline>
class BasicRowText {
public:
    BasicRowText() noexcept : ptr_(nullptr) {}
    explicit BasicRowText(std::string_view text) : ptr_(nullptr) { Set(text); }
    BasicRowText(const BasicRowText& other) : ptr_(nullptr) { Set(other.view()); }
    BasicRowText(BasicRowText&& other) : ptr_(nullptr) {
        if (other.mode_ == kHeap) {
            ptr_ = other.ptr_;
            size_ = other.size_;
            mode_ = kHeap;
            other.ptr_ = nullptr;
            other.size_ = 0;
            other.mode_ = kBorrowed;
        } else {
            Set(other.view());
        }
    }
    ~BasicRowText() { Free(); }
    BasicRowText& operator=(const BasicRowText& other) {
        if (this != &other) Assign(other.view());
        return *this;
    }
    BasicRowText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    BasicRowText& operator=(const std::string& text) { return *this = std::string_view(text); }
    BasicRowText& operator=(const char* text) { return *this = std::string_view(text); }

    const char* data() const noexcept { return mode_ == kInline ? inline_ : ptr_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::string_view view() const noexcept { return {data(), size_}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const BasicRowText& a, const BasicRowText& b) noexcept {
        return a.size_ == b.size_ && detail::SameBytes(a.data(), b.data(), a.size_);
    }
    friend bool operator==(const BasicRowText& a, std::string_view b) noexcept {
        return a.size_ == b.size() && detail::SameBytes(a.data(), b.data(), a.size_);
    }
    friend std::string operator+(const BasicRowText& a, std::string_view b) {
        std::string out;
        out.reserve(a.size() + b.size());
        return out.append(a.view()).append(b);
    }
    friend std::string operator+(std::string_view a, const BasicRowText& b) {
        std::string out;
        out.reserve(a.size() + b.size());
        return out.append(a).append(b.view());
    }
    friend std::string operator+(const BasicRowText& a, const BasicRowText& b) {
        return a + b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const BasicRowText& text) {
        return out << text.view();
    }

private:
    friend class VersionInfo;
    enum Mode : std::uint8_t { kBorrowed, kHeap, kInline };

    // Views bytes that outlive this object (the row's block).
    void Borrow(std::string_view bytes) noexcept {
        Free();
        ptr_ = bytes.data();
        size_ = static_cast<std::uint32_t>(bytes.size());
        mode_ = kBorrowed;
    }
    void Set(std::string_view text) {
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("row text too long");
        size_ = static_cast<std::uint32_t>(text.size());
        if (text.size() <= Inline && Inline > 0) {
            if (!text.empty()) std::memcpy(inline_, text.data(), text.size());
            mode_ = kInline;
        } else if (text.empty()) {
            ptr_ = nullptr;
            mode_ = kBorrowed;
        } else {
            char* bytes = new char[text.size()];
            std::memcpy(bytes, text.data(), text.size());
            ptr_ = bytes;
            mode_ = kHeap;
        }
    }
    // `text` may lie inside this object's own bytes.
    void Assign(std::string_view text) {
        BasicRowText made(text);
        Free();
        size_ = made.size_;
        mode_ = made.mode_;
        if (made.mode_ == kHeap) {
            ptr_ = made.ptr_;
            made.mode_ = kBorrowed;  // now this object's
        } else if (made.mode_ == kInline) {
            std::memcpy(inline_, made.inline_, made.size_);
        } else {
            ptr_ = nullptr;
        }
    }
    void Free() noexcept {
        if (mode_ == kHeap) delete[] ptr_;
        ptr_ = nullptr;
        size_ = 0;
        mode_ = kBorrowed;
    }

    union {
        const char* ptr_;
        char inline_[Inline > 0 ? Inline : 1];
    };
    std::uint32_t size_ = 0;
    Mode mode_ = kBorrowed;
};

// A path or a version label.
using RowText = BasicRowText<0>;
// An MD5 digest: 32 hexadecimal digits fit in the row; anything longer (a malformed manifest)
// is kept whole on the heap, never cut.
using RowDigest = BasicRowText<32>;

// One row: a content file with its digest, size and the version folder that holds it.
class VersionFileInfo {
public:
    // Relative to the persistent data folder and to the server's version folder, "/"-separated.
    RowText path;
    // 32 lowercase hexadecimal digits; compared exactly.
    RowDigest md5;
    std::uint64_t size = 0;
    // The content version whose server folder holds the file; "" means the latest one.
    RowText version;

    VersionFileInfo() = default;
    VersionFileInfo(std::string_view path_, std::string_view md5_, std::uint64_t size_,
                    std::string_view version_);

    void Reset(std::string_view md5_, std::uint64_t size_);
};

using VersionFileRef = std::shared_ptr<VersionFileInfo>;
using VersionQueue = std::deque<VersionFileRef>;

class VersionInfo {
public:
    // Paths with these prefixes (lowercased) belong to individually downloaded games.
    static constexpr std::string_view specialPrefix = "game_";
    static constexpr std::string_view specialPrefixLua = "luabytes/game_";

    std::string version;
    // Rows in file order; new rows are appended.
    std::vector<VersionFileRef> infoList;

    // Appends to infoList only; the path map takes the new rows in at the next lookup or
    // comparison.
    void AddFileInfo(VersionFileRef row);
    // Rebuilds the path map from infoList (a path listed twice: the later row wins, at the
    // earlier row's position). The map is kept up to date by itself for rows appended to
    // infoList; a list shortened or replaced in the middle, or a row's path changed, needs this.
    void CreateDict();
    // The row of that path (case-sensitive), or null.
    VersionFileRef GetVersionFileInfo(std::string_view fileName);

    // The rows of `target` that this (local) manifest lacks or holds with another MD5, in the
    // target's order, each size added to `size` (which is never reset). Nothing when none
    // differs. With `ignorePrefix` false, the per-game rows are left out.
    std::optional<VersionQueue> Diff(VersionInfo& target, bool ignorePrefix, std::uint64_t& size);
    // The same for the rows of one game: lowercased path starting with `gameName` or with
    // "luabytes/" + `gameName` (the name itself is not lowercased).
    std::optional<VersionQueue> DiffGame(VersionInfo& target, std::string_view gameName,
                                         std::uint64_t& size);
    // The same over every row.
    std::optional<VersionQueue> DiffAll(VersionInfo& target, std::uint64_t& size);

    // Records a downloaded file: a new path takes the row object itself (appended at the end);
    // a known path gets the row's MD5 and size and keeps its own version label.
    void UpdateVersionFileInfo(const VersionFileRef& row);

    // The manifest as records: the version, then path, md5, size, version per row.
    std::vector<Csv::Record> CreateCsvFile() const;
    // `target` with each row's version label taken from the local row of the same path and
    // MD5, otherwise `target.version`.
    VersionInfo& UpdateVersion(VersionInfo& target);

    // Parses manifest text. `local` decides the version of 3-field rows (the manifest's own
    // version, or "" for a remote manifest). Throws engine::FormatException on an empty text or
    // first line, a row with fewer than 3 fields or a size that is not a 32-bit unsigned
    // decimal number.
    static std::shared_ptr<VersionInfo> Parse(std::string_view text, bool local);

private:
    class RowBlock;

    template <class Keep>
    std::optional<VersionQueue> Compare(VersionInfo& target, std::uint64_t& size, Keep keep);

    // The path map: an open-addressed table over `entries_`, one entry per distinct path in
    // order of first appearance, built once and then extended as rows are appended. A slot
    // holds the upper half of its path's hash beside the entry's index + 1 (0: free), so a
    // probe reads a row only when the hashes agree.
    struct PathEntry {
        std::uint32_t firstRow;   // where the path first appears in infoList
        std::uint32_t latestRow;  // the row that holds it (the last one listed)
        std::uint64_t hash;
    };
    void IndexRows();
    void IndexRow(std::uint32_t row, std::uint64_t hash);
    // Makes the table large enough for `paths` paths and puts the entries back in.
    void Grow(std::size_t paths);
    const PathEntry* Find(std::string_view path, std::uint64_t hash) const;
    const PathEntry* Find(std::string_view path) const;

    std::vector<PathEntry> entries_;
    std::vector<std::uint64_t> slots_;
    std::size_t indexedRows_ = 0;  // infoList rows taken into the map
    const VersionFileInfo* lastIndexed_ = nullptr;
};

// "1.0.2" style version numbers: two to four dot-separated non-negative integers. Throws
// engine::FormatException for anything else.
class ContentVersion {
public:
    explicit ContentVersion(std::string_view text);
    // Number by number from the left; a missing trailing number is lower than any present one.
    friend int Compare(const ContentVersion& a, const ContentVersion& b);
    friend bool operator>(const ContentVersion& a, const ContentVersion& b) {
        return Compare(a, b) > 0;
    }

private:
    std::vector<std::int64_t> parts_;
};

}  // namespace Brivok
