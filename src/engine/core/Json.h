#pragma once

// Internal to the engine layer: reading the JSON that content and bundles carry.

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <string>
#include <string_view>

namespace engine::detail {

// Parses the first JSON value of `json` into `document`; false on a syntax error. The parser
// does not recurse, so however deeply the input nests it cannot exhaust the stack.
inline bool ParseContentJson(rapidjson::Document& document, std::string_view json) {
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(json.data(),
                                                                                       json.size());
    return !document.HasParseError();
}

// "<what went wrong> at offset <n>" for a document that failed to parse.
inline std::string JsonErrorText(const rapidjson::Document& document) {
    return std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at offset " +
           std::to_string(document.GetErrorOffset());
}

// The member `name` of the JSON object `object`, or null when it has none.
inline const rapidjson::Value* JsonMember(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace engine::detail
