#include "update/AppConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Reflect.h"
#include "update/BuildSettings.h"

namespace Brivok {

namespace {

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto at = text.find_first_of(" ;");
        if (at != 0) items.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return items;
}

[[noreturn]] void WrongType(const char* key, const char* wanted) {
    throw engine::FormatException(std::string("config.bytes: '") + key + "' must be " + wanted);
}

void ReadString(const rapidjson::Value& object, const char* key, std::string& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return;
    if (!it->value.IsString()) WrongType(key, "a string");
    out.assign(it->value.GetString(), it->value.GetStringLength());
}

// A JSON null reads as none, as the file's object model holds it.
void ReadOptionalString(const rapidjson::Value& object, const char* key,
                        std::optional<std::string>& out) {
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
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return;
    if (!it->value.IsBool()) WrongType(key, "true or false");
    out = it->value.GetBool();
}

}  // namespace

AppConfig AppConfig::Parse(std::string_view text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        throw engine::FormatException("config.bytes is not a JSON object");
    }
    AppConfig config;
    if (auto it = document.FindMember("channel"); it != document.MemberEnd()) {
        if (!it->value.IsInt()) WrongType("channel", "a 32-bit integer");
        config.channel = it->value.GetInt();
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
    if (auto it = document.FindMember("updateUrls"); it != document.MemberEnd()) {
        if (!it->value.IsArray()) WrongType("updateUrls", "an array of strings");
        config.updateUrls.clear();
        for (const auto& url : it->value.GetArray()) {
            if (!url.IsString()) WrongType("updateUrls", "an array of strings");
            config.updateUrls.emplace_back(url.GetString(), url.GetStringLength());
        }
    }
    return config;
}

std::string AppConfig::WithoutCredentials(std::string_view text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        // Not a configuration: nothing in it can be trusted to be free of a credential.
        return "(" + std::to_string(text.size()) + " bytes that are not a JSON object)";
    }
    document.RemoveMember("adJustToken");
    document.RemoveMember("appsFlyerKey");
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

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
