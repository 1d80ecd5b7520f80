#pragma once

// Small text helpers that several parts of the shell need: ASCII case folding and comparison,
// trimming blanks, and walking UTF-8 text one code point at a time. Case folding goes byte by
// byte through the C library's tolower; bytes of multi-byte characters are left as they are.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::strings {

inline char ToLower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

inline std::string ToLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = ToLower(c);
    return lower;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToLower(x) == ToLower(y);
           });
}

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Space, tab, carriage return and line feed.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `text` without the blanks at either end.
inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Takes the part of `path` up to its first `separator` off the front and returns it; `path`
// keeps what follows the separator (nothing when there was none).
inline std::string_view TakeSegment(std::string_view& path, char separator = '/') {
    const auto at = path.find(separator);
    const std::string_view segment = path.substr(0, at);
    path = at == std::string_view::npos ? std::string_view{} : path.substr(at + 1);
    return segment;
}

// UTF-8's byte-order mark, which some editors put at the start of a text file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `text` without a byte-order mark at its start.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;  // in bytes
};

// The code point that starts at text[pos]; precondition: pos < text.size(). A byte that starts
// no well-formed sequence (a continuation byte, a lead byte of 0xF8 or above, a sequence cut
// short by the end of the text or by a byte that is no continuation) is a code point of its
// own, one byte long, whose value is that byte: malformed text is shown rather than lost.
// Overlong forms and surrogates are not singled out.
inline CodePoint NextCodePoint(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x06 ? 2
                               : (lead >> 4) == 0x0E ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length <= 1 || pos + length > text.size()) return {lead, 1};
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next & 0xC0) != 0x80) return {lead, 1};
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length};
}

}  // namespace engine::strings
