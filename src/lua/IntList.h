#pragma once

// The list of int32 that scripts make and pass to the shell (Shell.System.IntList).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"

namespace lua {

// A growable list of 32-bit integers kept on the shell's side, indexed from 0 as the engine's
// lists are.
class IntList {
public:
    IntList() = default;
    explicit IntList(std::vector<std::int32_t> values) : values_(std::move(values)) {}

    int Count() const { return static_cast<int>(values_.size()); }
    void Add(std::int32_t value) { values_.push_back(value); }
    void AddRange(const std::vector<std::int32_t>& values) {
        values_.insert(values_.end(), values.begin(), values.end());
    }
    void Insert(int index, std::int32_t value) {
        if (index < 0 || index > Count()) OutOfRange(index);
        values_.insert(values_.begin() + index, value);
    }
    bool Remove(std::int32_t value) {
        const auto it = std::find(values_.begin(), values_.end(), value);
        if (it == values_.end()) return false;
        values_.erase(it);
        return true;
    }
    void RemoveAt(int index) {
        Check(index);
        values_.erase(values_.begin() + index);
    }
    void Clear() { values_.clear(); }
    bool Contains(std::int32_t value) const {
        return std::find(values_.begin(), values_.end(), value) != values_.end();
    }
    int IndexOf(std::int32_t value) const {
        const auto it = std::find(values_.begin(), values_.end(), value);
        return it == values_.end() ? -1 : static_cast<int>(it - values_.begin());
    }
    std::int32_t Get(int index) const {
        Check(index);
        return values_[static_cast<std::size_t>(index)];
    }
    void Set(int index, std::int32_t value) {
        Check(index);
        values_[static_cast<std::size_t>(index)] = value;
    }
    void Sort() { std::sort(values_.begin(), values_.end()); }
    // `comparison(a, b)` below 0 puts a first; stable. A merge sort of our own: it only ever
    // picks between two runs, so a comparison that contradicts itself gives some order of the
    // same values rather than reading past the list (as library sorts may).
    void SortBy(const std::function<std::int32_t(std::int32_t, std::int32_t)>& comparison) {
        if (!comparison) throw engine::ArgumentException("Sort needs a comparison");
        std::vector<std::int32_t> from = values_, to(values_.size());
        const std::size_t n = from.size();
        for (std::size_t width = 1; width < n; width *= 2) {
            for (std::size_t lo = 0; lo < n; lo += 2 * width) {
                const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
                std::size_t a = lo, b = mid, out = lo;
                while (a < mid && b < hi)
                    to[out++] = comparison(from[b], from[a]) < 0 ? from[b++] : from[a++];
                while (a < mid)
                    to[out++] = from[a++];
                while (b < hi)
                    to[out++] = from[b++];
            }
            from.swap(to);
        }
        values_ = std::move(from);
    }
    void Reverse() { std::reverse(values_.begin(), values_.end()); }
    // Calls `action` with each value; a list changed meanwhile raises an error.
    void ForEach(const std::function<void(std::int32_t)>& action) {
        const std::vector<std::int32_t> snapshot = values_;
        for (std::int32_t value : snapshot) {
            action(value);
            if (values_ != snapshot) {
                throw engine::InvalidOperationException("the list was changed during ForEach");
            }
        }
    }
    bool Exists(const std::function<bool(std::int32_t)>& match) const {
        return FindIndex(match) >= 0;
    }
    int FindIndex(const std::function<bool(std::int32_t)>& match) const {
        const std::vector<std::int32_t> snapshot = values_;
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            if (match(snapshot[i])) return static_cast<int>(i);
        }
        return -1;
    }
    int RemoveAll(const std::function<bool(std::int32_t)>& match) {
        std::vector<std::int32_t> kept;
        for (std::int32_t value : std::vector<std::int32_t>(values_)) {
            if (!match(value)) kept.push_back(value);
        }
        const int removed = Count() - static_cast<int>(kept.size());
        values_ = std::move(kept);
        return removed;
    }
    std::vector<std::int32_t> ToArray() const { return values_; }

private:
    void Check(int index) const {
        if (index < 0 || index >= Count()) OutOfRange(index);
    }
    [[noreturn]] void OutOfRange(int index) const {
        throw engine::IndexOutOfRangeException("index " + std::to_string(index) +
                                               " is outside the list of " +
                                               std::to_string(Count()));
    }
    std::vector<std::int32_t> values_;
};

}  // namespace lua
