#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Strings.h"

namespace engine::strings {
namespace {

TEST(StringsTest, CaseFoldingTouchesOnlyAsciiLetters) {
    EXPECT_EQ(ToLower("Content-TYPE 1\xC3\x9C"), "content-type 1\xC3\x9C");
    EXPECT_TRUE(EqualsIgnoreCase("Content-Type", "content-type"));
    EXPECT_FALSE(EqualsIgnoreCase("Content-Type", "content-typ"));
    EXPECT_TRUE(StartsWithIgnoreCase("FILE:///data", "file://"));
    EXPECT_FALSE(StartsWithIgnoreCase("fil", "file://"));
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \n "), "");
}

TEST(StringsTest, TakeSegmentWalksAPath) {
    std::string_view path = "a/bc//d";
    std::vector<std::string_view> segments;
    while (!path.empty())
        segments.push_back(TakeSegment(path));
    EXPECT_EQ(segments, (std::vector<std::string_view>{"a", "bc", "", "d"}));
    std::string_view last = "x/";
    EXPECT_EQ(TakeSegment(last), "x");
    EXPECT_EQ(last, "");
}

TEST(StringsTest, CodePointsAndMalformedBytes) {
    struct Case {
        std::string text;
        char32_t value;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {"\xC3\xBC", U'\u00FC', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x8E\xB0", U'\U0001F3B0', 4},
        // Each of these stands for itself, one byte long.
        {"\x80", 0x80, 1},                  // a continuation byte
        {"\xF8\x88\x80\x80\x80", 0xF8, 1},  // no lead byte of UTF-8
        {"\xE2\x82", 0xE2, 1},              // cut short by the end
        {"\xE2(\xAC", 0xE2, 1},             // broken by a byte that is no continuation
    };
    for (const Case& c : cases) {
        const CodePoint point = NextCodePoint(c.text, 0);
        EXPECT_EQ(point.value, c.value) << c.text;
        EXPECT_EQ(point.length, c.length) << c.text;
    }
    // Walking a whole text steps over every byte exactly once.
    const std::string_view text = "a\xC3\xBC\x80\xE2\x82\xAC";
    std::vector<char32_t> walked;
    for (std::size_t i = 0; i < text.size(); i += NextCodePoint(text, i).length)
        walked.push_back(NextCodePoint(text, i).value);
    EXPECT_EQ(walked, (std::vector<char32_t>{U'a', U'\u00FC', 0x80, U'\u20AC'}));
}

}  // namespace
}  // namespace engine::strings
