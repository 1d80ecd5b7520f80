/*
 * Converts the shipped file list between JSON text and PathAndName entries. ReadList parses the
 * whole text first and then checks entry by entry; the first bad one throws, so a caller gets a
 * complete list or none. WriteList lays out the array by hand and leaves each object to RapidJSON,
 * and its output can be read back by ReadList.
 */
#include "update/PathAndName.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/core/Strings.h"

namespace Brivok {

PathAndName PathAndName::ForFile(std::string_view pathName) {
    // The last slash splits the name: "a/b/c.txt" gives the path "a/b" without a trailing slash,
    // and "c.txt" gives "".
    const auto slash = pathName.rfind('/');
    return {
        slash == std::string_view::npos ? std::string() : std::string(pathName.substr(0, slash)),
        std::string(pathName)};
}

std::vector<PathAndName> PathAndName::ReadList(std::string_view json) {
    json = engine::strings::WithoutByteOrderMark(json);
    rapidjson::Document document;
    if (const std::string error = engine::json::ParseFirstValue(document, json); !error.empty()) {
        throw engine::FormatException("FileInfos.txt is not JSON (" + error + ")");
    }
    if (!document.IsArray()) throw engine::FormatException("FileInfos.txt is not a JSON array");
    std::vector<PathAndName> entries;
    for (const rapidjson::Value& entry : document.GetArray()) {
        const std::size_t position = entries.size();
        // IsObject has to be tested first, because RapidJSON's member lookup asserts on any other
        // kind of value. The position in the message counts from 0, and the string is built with
        // its length so that an embedded zero does not cut it.
        auto member = [&](const char* name) {
            if (!entry.IsObject() || !entry.HasMember(name) || !entry[name].IsString()) {
                throw engine::FormatException("FileInfos.txt: entry " + std::to_string(position) +
                                              " needs a string '" + name + "'");
            }
            return std::string(entry[name].GetString(), entry[name].GetStringLength());
        };
        PathAndName item;
        item.path = member("path");
        item.pathName = member("pathName");
        entries.push_back(std::move(item));
    }
    return entries;
}

std::string PathAndName::WriteList(const std::vector<PathAndName>& entries) {
    std::string text = "[\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A RapidJSON writer takes one root value, so each entry gets its own buffer and writer.
        // The writer also escapes quotes and backslashes in the paths.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("path");
        w.String(entries[i].path.c_str(), static_cast<rapidjson::SizeType>(entries[i].path.size()));
        w.Key("pathName");
        w.String(entries[i].pathName.c_str(),
                 static_cast<rapidjson::SizeType>(entries[i].pathName.size()));
        w.EndObject();
        text += "  ";
        text.append(buffer.GetString(), buffer.GetSize());
        // JSON allows no comma after the last entry. An empty list skips the loop and becomes "["
        // and "]" on two lines, which ReadList accepts.
        text += i + 1 < entries.size() ? ",\n" : "\n";
    }
    text += "]\n";
    return text;
}

}  // namespace Brivok
