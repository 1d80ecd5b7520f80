#pragma once

// Reading JSON that comes from outside (servers, content, downloaded and shipped files,
// preferences): one parse that neither recursion nor nesting depth can turn into a crash.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::json {

// Deepest nesting of arrays and objects accepted. Content nests a few dozen levels at most;
// the bound keeps every recursive walk over a parsed document (writers, template readers,
// the scripts' decoder) far from the end of the stack.
inline constexpr std::size_t kMaxDepth = 512;

// Offset of the bracket that opens a level deeper than `maxDepth`, or npos when there is none.
// Brackets inside strings do not count.
inline std::size_t FindTooDeep(std::string_view json, std::size_t maxDepth = kMaxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Parses `json` into `document` with the parser's iterative mode and the extra `Flags`.
// Returns an empty string on success, otherwise why it failed ("<what went wrong> at offset
// <n>"); nesting deeper than kMaxDepth is such a failure, whatever follows.
template <unsigned Flags = rapidjson::kParseNoFlags>
std::string Parse(rapidjson::Document& document, std::string_view json) {
    if (const std::size_t deep = FindTooDeep(json); deep != std::string_view::npos) {
        document.SetNull();
        return "nested deeper than " + std::to_string(kMaxDepth) + " levels at offset " +
               std::to_string(deep);
    }
    document.Parse<Flags | rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (!document.HasParseError()) return {};
    return std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset " +
           std::to_string(document.GetErrorOffset());
}

// The first JSON value of `json` (content files may carry trailing bytes); see Parse.
inline std::string ParseFirstValue(rapidjson::Document& document, std::string_view json) {
    return Parse<rapidjson::kParseStopWhenDoneFlag>(document, json);
}

// The member `name` of the JSON object `object`, or null when it has none.
inline const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace engine::json
