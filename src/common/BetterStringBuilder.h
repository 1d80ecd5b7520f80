#pragma once

// A string builder that reuses the strings it produces: ToString looks for an equal string it
// made before (in its own list, in the list shared by all builders, or both) and hands that
// one back, so the same text built every frame costs one string, not one per frame.
//
// Each list keeps at most POOL_SIZE_LIMIT strings; a full list stores nothing more. Numbers are
// written digit by digit straight into the buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace CustomDataStruct {

enum class BetterStringBuilderBufferType : int {
    None = 0,
    GlobalOnly = 0,
    LocalOnly = 1,
    Both = 2,
};

class BetterStringBuilder {
public:
    using Text = std::shared_ptr<const std::string>;
    static constexpr std::size_t POOL_SIZE_LIMIT = 1000;
    static constexpr std::size_t GLOBAL_BUFFER_CAPACITY = 1024;

    // The local list gets `localBufferCapacity` (32 when below 1) for LocalOnly and Both; the
    // shared list is created for GlobalOnly and Both when it does not exist.
    explicit BetterStringBuilder(
        int stringCapacity = 16, int localBufferCapacity = 32,
        BetterStringBuilderBufferType bufferType = BetterStringBuilderBufferType::Both);

    BetterStringBuilder& Append(bool value);
    BetterStringBuilder& Append(char value);
    BetterStringBuilder& Append(char value, int repeatCount);
    BetterStringBuilder& Append(std::string_view value);
    BetterStringBuilder& Append(const char* value) {
        return Append(std::string_view(value ? value : ""));
    }
    BetterStringBuilder& Append(const std::string& value) {
        return Append(std::string_view(value));
    }
    // `count` characters of `value` from `startIndex`.
    BetterStringBuilder& Append(const char* value, int startIndex, int count);
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> &&
             !std::is_same_v<I, char>) BetterStringBuilder& Append(I value) {
        if constexpr (std::is_signed_v<I>) {
            return AppendInteger(static_cast<std::int64_t>(value));
        } else {
            return AppendUnsigned(static_cast<std::uint64_t>(value));
        }
    }
    // Integer part, a point and the fraction rounded to `precision` digits (0 to 9).
    BetterStringBuilder& Append(double value, int precision = 6);
    BetterStringBuilder& Append(float value, int precision = 6) {
        return Append(static_cast<double>(value), precision);
    }
    BetterStringBuilder& Append(const BetterStringBuilder& other) {
        return Append(std::string_view(other.mStringBuilder));
    }

    // Copies `format`, putting the arguments where "{0}", "{1}" and "{2}" start. Other braces
    // are copied as they are.
    template <class... Args>
    requires(sizeof...(Args) >= 1 &&
             sizeof...(Args) <= 3) BetterStringBuilder& AppendFormat(std::string_view format,
                                                                     const Args&... args) {
        for (std::size_t i = 0; i < format.size(); ++i) {
            const int index = PatternAt(format, i, sizeof...(Args));
            if (index < 0) {
                mStringBuilder.push_back(format[i]);
                continue;
            }
            AppendNth(index, args...);
            i += 2;
        }
        return *this;
    }
    BetterStringBuilder& AppendLine() { return Append('\n'); }
    BetterStringBuilder& AppendLine(std::string_view value) { return Append(value).Append('\n'); }

    // Throws ArgumentOutOfRangeException outside 0 .. Length.
    BetterStringBuilder& Insert(int index, std::string_view value);
    template <class V>
    BetterStringBuilder& Insert(int index, const V& value) {
        BetterStringBuilder piece(16, 1, BetterStringBuilderBufferType::LocalOnly);
        piece.Append(value);
        return Insert(index, std::string_view(piece.mStringBuilder));
    }
    BetterStringBuilder& Insert(int index, double value, int precision);
    // Throws ArgumentOutOfRangeException for a range outside the content.
    BetterStringBuilder& Remove(int startIndex, int length);
    BetterStringBuilder& Replace(char oldChar, char newChar);
    BetterStringBuilder& Replace(char oldChar, char newChar, int startIndex, int count);
    // An empty `oldValue` throws ArgumentException.
    BetterStringBuilder& Replace(std::string_view oldValue, std::string_view newValue);
    BetterStringBuilder& Replace(std::string_view oldValue, std::string_view newValue,
                                 int startIndex, int count);
    BetterStringBuilder& Clear();
    void CopyTo(int sourceIndex, char* destination, int destinationIndex, int count) const;
    int EnsureCapacity(int capacity);

    int Length() const { return static_cast<int>(mStringBuilder.size()); }
    // Longer keeps the content and pads with '\0'; shorter cuts it.
    void SetLength(int length);
    int Capacity() const { return static_cast<int>(mStringBuilder.capacity()); }
    int MaxCapacity() const;
    char operator[](int index) const;
    char& operator[](int index);

    bool Equals(const BetterStringBuilder& other) const {
        return mStringBuilder == other.mStringBuilder;
    }
    bool Equals(std::string_view text) const { return mStringBuilder == text; }
    // Whether the content from `startIndex`, `length` characters long, equals `text`.
    bool PartEquals(int startIndex, int length, std::string_view text) const;

    // Reverses the characters from `startIndex` to `endIndex`, both included.
    BetterStringBuilder& Wrap(int startIndex, int endIndex);
    // Rotates the characters from `startIndex` to `endIndex` (both included) by `shift`
    // places towards the end (negative: towards the start).
    BetterStringBuilder& LoopShift(int startIndex, int endIndex, int shift);
    BetterStringBuilder& ToLower();
    BetterStringBuilder& ToUpper();

    // The content as a stored string: the same string for the same content, while stored.
    Text ToString();
    // A part of the content, stored the same way.
    Text ToString(int startIndex, int length);
    std::string_view view() const { return mStringBuilder; }

    // Empties the local list.
    void ClearBuffer();
    // Strings in the local list.
    int BufferSize() const { return static_cast<int>(mLocalBuffer.size()); }
    BetterStringBuilderBufferType bufferType() const { return mBufferType; }

    // Empties and drops the shared list; the next builder that needs it makes a new one.
    static void Cleanup();
    // Strings in the shared list (-1 while it does not exist).
    static int GlobalBufferSize();

private:
    static int PatternAt(std::string_view format, std::size_t i, std::size_t argumentCount);
    template <class First, class... Rest>
    void AppendNth(int index, const First& first, const Rest&... rest) {
        if (index == 0) {
            Append(first);
        } else if constexpr (sizeof...(Rest) > 0) {
            AppendNth(index - 1, rest...);
        }
    }
    BetterStringBuilder& AppendInteger(std::int64_t value);
    BetterStringBuilder& AppendUnsigned(std::uint64_t value);
    void CheckRange(int startIndex, int count) const;
    bool UsesLocal() const;
    bool UsesGlobal() const;
    Text Store(std::string_view content);

    std::string mStringBuilder;
    BetterStringBuilderBufferType mBufferType;
    std::vector<Text> mLocalBuffer;

    static inline std::mutex globalLock;
    static inline std::unique_ptr<std::vector<Text>> mGlobalBuffer;
};

}  // namespace CustomDataStruct
