/*
 * Turns the text of config.bytes into an AppConfig and makes the copy of that text meant for the
 * log. Parse checks the document as a whole, then passes each key to a small reader that leaves
 * the field alone when the key is missing and throws when its type is wrong. WithoutCredentials
 * parses the text separately, so it also serves for text that Parse goes on to reject. Nothing is
 * kept between calls.
 */
#include "update/AppConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/core/Reflect.h"
#include "update/BuildSettings.h"

namespace Brivok {

namespace {

// Splits at spaces and semicolons and drops empty pieces. "a; b" gives "a", then meets the space
// at position 0 and skips it, then gives "b".
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto at = text.find_first_of(" ;");
        if (at != 0) items.emplace_back(text.substr(0, at));
        // The last piece must leave the loop here: npos + 1 wraps to 0, so remove_prefix would
        // take nothing away and the loop would never end.
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return items;
}

// The message names the key and the wanted type but not the value found, because the loader logs
// it and the key may be a credential.
[[noreturn]] void WrongType(const char* key, const char* wanted) {
    throw engine::FormatException(std::string("config.bytes: '") + key + "' must be " + wanted);
}

// The value of `key`, or null when the key is missing or its value is JSON null: a null
// leaves the key at its default.
const rapidjson::Value* Present(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = engine::json::Member(object, key);
    return value && !value->IsNull() ? value : nullptr;
}

void ReadString(const rapidjson::Value& object, const char* key, std::string& out) {
    const rapidjson::Value* value = Present(object, key);
    if (!value) return;
    if (!value->IsString()) WrongType(key, "a string");
    // Copies by length, so a string with an escaped zero character is not cut short.
    out.assign(value->GetString(), value->GetStringLength());
}

// A JSON null reads as none, as the file's object model holds it.
void ReadOptionalString(const rapidjson::Value& object, const char* key,
                        std::optional<std::string>& out) {
    // Looks the member up directly, since Present would make a missing key and a null look alike:
    // here a missing key keeps the old value and a null clears it.
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return;
    if (it->value.IsNull()) {
        out.reset();
        return;
    }
    if (!it->value.IsString()) WrongType(key, "a string");
    out.emplace(it->value.GetString(), it->value.GetStringLength());
}

void ReadBool(const rapidjson::Value& object, const char* key, bool& out) {
    const rapidjson::Value* value = Present(object, key);
    if (!value) return;
    if (!value->IsBool()) WrongType(key, "true or false");
    out = value->GetBool();
}

}  // namespace

// Fills a local object, so a wrong type anywhere throws and the caller gets no half-read
// configuration.
AppConfig AppConfig::Parse(std::string_view text) {
    rapidjson::Document document;
    if (!engine::json::Parse(document, text).empty() || !document.IsObject()) {
        throw engine::FormatException("config.bytes is not a JSON object");
    }
    AppConfig config;
    if (const rapidjson::Value* channel = Present(document, "channel")) {
        // IsInt refuses 1.0 as well as 3000000000, which does not fit in 32 bits.
        if (!channel->IsInt()) WrongType("channel", "a 32-bit integer");
        config.channel = channel->GetInt();
    }
    ReadOptionalString(document, "version", config.version);
    ReadOptionalString(document, "gameParam", config.gameParam);
    ReadOptionalString(document, "connectServer", config.connectServer);
    ReadString(document, "updateUrl", config.updateUrl);
    ReadBool(document, "openLog", config.openLog);
    ReadString(document, "adJustToken", config.adJustToken);
    ReadBool(document, "isAdJustSandBox", config.isAdJustSandBox);
    ReadString(document, "appsFlyerKey", config.appsFlyerKey);
    ReadString(document, "appVersionUrl", config.appVersionUrl);
    if (const rapidjson::Value* urls = Present(document, "updateUrls")) {
        if (!urls->IsArray()) WrongType("updateUrls", "an array of strings");
        // The field starts out with the placeholder addresses; a list in the file replaces them
        // rather than adding to them, and an empty list leaves none.
        config.updateUrls.clear();
        for (const auto& url : urls->GetArray()) {
            if (!url.IsString()) WrongType("updateUrls", "an array of strings");
            config.updateUrls.emplace_back(url.GetString(), url.GetStringLength());
        }
    }
    return config;
}

// Removes both members whole and writes the rest out again, so spacing and the order of members
// may differ from the file.
std::string AppConfig::WithoutCredentials(std::string_view text) {
    rapidjson::Document document;
    if (!engine::json::Parse(document, text).empty() || !document.IsObject()) {
        // Not a configuration: nothing in it can be trusted to be free of a credential.
        return "(" + std::to_string(text.size()) + " bytes that are not a JSON object)";
    }
    // RemoveMember takes the first of equal keys only; a file may repeat a key.
    while (document.RemoveMember("adJustToken")) {
    }
    while (document.RemoveMember("appsFlyerKey")) {
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

// Runs for each AppConfig that is built, as the default value of updateUrls.
std::vector<std::string> AppConfig::PlaceholderUpdateUrls() {
    return SplitList(BRIVOK_PLACEHOLDER_UPDATE_URLS);
}

std::string AppConfig::DefaultAdjustToken() {
    return BRIVOK_DEFAULT_ADJUST_TOKEN;
}

void GameConfig::Reflect(engine::FieldVisitor& visitor) {
    MonoSingleton<GameConfig>::Reflect(visitor);
    visitor.Field("ipType", ipType);
}

}  // namespace Brivok
