/*
 * Keeps typed preferences in one map and mirrors that map to a JSON file. The constructor fills
 * the map through Load(), with the whole file or nothing of it; the getters then look only at the
 * map, while setters and deletes change it and raise dirty_ when something really changed. Save()
 * turns the map back into three sections, writes the file and lowers dirty_. Load() and Save()
 * must agree on section names and value forms, or a saved file would be set aside as corrupt at
 * the next start.
 */
#include "engine/platform/PlayerPrefsStore.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"
#include "engine/platform/FileSystem.h"

namespace engine {

// The file is one JSON object with a member per type, each an object of key → value:
//   {"int": {"coins": 250}, "float": {"volume": 0.8}, "string": {"name": "Ann"}}
// Floats are written as the shortest decimal that reads back as the same double, and a float
// widened to double and back is exact. NaN and the infinities are written as NaN, Infinity
// and -Infinity, which only this reader (RapidJSON with kParseNanAndInfFlag) accepts.

namespace {

constexpr const char* kIntSection = "int";
constexpr const char* kFloatSection = "float";
constexpr const char* kStringSection = "string";

// Full precision makes the parser round correctly; its faster default may be off in the last
// digits, and a float could then come back changed.
constexpr unsigned kParseFlags =
    rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag;
// Without this flag the writer refuses NaN and infinities and writes nothing after the key, which
// would break the whole file.
constexpr unsigned kWriteFlags = rapidjson::kWriteNanAndInfFlag;

using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                 rapidjson::CrtAllocator, kWriteFlags>;

bool SameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
    // Must come first: past it both hold the same type, so std::get<float>(b) below cannot throw.
    if (a.index() != b.index()) return false;
    // Bits, not ==: -0 must replace +0, and a NaN is the same NaN.
    if (const auto* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) ==
               std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

}  // namespace

PlayerPrefsStore::PlayerPrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) Load();
}

void PlayerPrefsStore::Load() {
    const std::optional<std::string> read = files::ReadFileIfExists(file_);
    if (!read) return;  // first run
    const std::string& text = *read;

    rapidjson::Document document;
    std::string problem = json::Parse<kParseFlags>(document, text);
    if (problem.empty() && !document.IsObject()) {
        problem = "the top level is not an object";
    }

    // Filled in place of values_, so that a fault in a late section leaves no half-loaded
    // preferences behind.
    decltype(values_) loaded;
    // Reads one section unless an earlier step failed; the first problem is the one reported. A
    // missing section counts as empty, but one value of the wrong type rejects the whole file.
    const auto readSection = [&](const char* section, auto&& accept) {
        if (!problem.empty()) return;
        const auto member = document.FindMember(section);
        if (member == document.MemberEnd()) return;
        if (!member->value.IsObject()) {
            problem = std::string("\"") + section + "\" is not an object";
            return;
        }
        for (const auto& entry : member->value.GetObject()) {
            // Taken with its length, as a key may contain a NUL.
            std::string key(entry.name.GetString(), entry.name.GetStringLength());
            if (!accept(entry.value, key)) {
                problem = std::string("the ") + section + " value of \"" + key + "\" is invalid";
                return;
            }
        }
    };
    readSection(kIntSection, [&](const rapidjson::Value& value, std::string& key) {
        // Refuses 2.5 and also 3000000000, which does not fit an int.
        if (!value.IsInt()) return false;
        // A key found in several sections ends with the last one read, in the order int, float,
        // string, since a key holds one type.
        loaded.insert_or_assign(std::move(key), value.GetInt());
        return true;
    });
    readSection(kFloatSection, [&](const rapidjson::Value& value, std::string& key) {
        // Whole numbers pass too: a hand-written 1 loads as 1.0f.
        if (!value.IsNumber()) return false;
        loaded.insert_or_assign(std::move(key), static_cast<float>(value.GetDouble()));
        return true;
    });
    readSection(kStringSection, [&](const rapidjson::Value& value, std::string& key) {
        if (!value.IsString()) return false;
        loaded.insert_or_assign(std::move(key),
                                std::string(value.GetString(), value.GetStringLength()));
        return true;
    });

    if (problem.empty()) {
        // dirty_ stays false, as the map now matches the file.
        values_ = std::move(loaded);
        return;
    }

    // Keep the unreadable file for whoever wants to look at it, and start over.
    auto aside = file_;
    aside += ".corrupt";
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    if (error) {
        throw IOException("cannot read preferences '" + file_.string() + "' (" + problem +
                          ") nor move it aside to '" + aside.string() + "': " + error.message());
    }
    Debug::LogError("PlayerPrefs: cannot read '" + file_.string() + "' (" + problem +
                    "); moved it to '" + aside.string() + "' and starting empty");
}

template <class T>
const T* PlayerPrefsStore::Find(std::string_view key) const {
    // The map's std::less<> lets a string_view be looked up without building a string. A missing
    // key and a value of another type both give null, which the getters turn into their default.
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : std::get_if<T>(&found->second);
}

int PlayerPrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto* value = Find<int>(key);
    return value != nullptr ? *value : defaultValue;
}

float PlayerPrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto* value = Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

std::string PlayerPrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* value = Find<std::string>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

// Marks the store dirty only for a real change. With "coins" at int 250, setting int 250 again
// costs no file write, while setting float 250 replaces the value and does.
void PlayerPrefsStore::Set(std::string_view key, Value value) {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (!SameValue(found->second, value)) {
        found->second = std::move(value);
    } else {
        return;
    }
    dirty_ = true;
}

void PlayerPrefsStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void PlayerPrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void PlayerPrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool PlayerPrefsStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void PlayerPrefsStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) return;
    values_.erase(found);
    dirty_ = true;
}

void PlayerPrefsStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

void PlayerPrefsStore::Save() {
    // An in-memory store returns here with dirty_ still set.
    if (file_.empty() || !dirty_) return;

    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    // Walks the whole map once per section, and each `write` skips values of other types. Sections
    // without values are still written, as empty objects.
    const auto writeSection = [&](const char* section, auto&& write) {
        writer.Key(section);
        writer.StartObject();
        for (const auto& [name, value] : values_)
            write(name, value);
        writer.EndObject();
    };
    const auto key = [&](const std::string& name) {
        writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    };
    writer.StartObject();
    writeSection(kIntSection, [&](const std::string& name, const Value& value) {
        if (const auto* number = std::get_if<int>(&value)) {
            key(name);
            writer.Int(*number);
        }
    });
    writeSection(kFloatSection, [&](const std::string& name, const Value& value) {
        if (const auto* number = std::get_if<float>(&value)) {
            key(name);
            // The widened value gets more digits than the float was given: 0.8f goes out as
            // 0.800000011920929, which narrows to the same float on load.
            writer.Double(static_cast<double>(*number));
        }
    });
    writeSection(kStringSection, [&](const std::string& name, const Value& value) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            key(name);
            writer.String(text->data(), static_cast<rapidjson::SizeType>(text->size()));
        }
    });
    writer.EndObject();

    // A bare file name has an empty parent path, and there is then no folder to create.
    if (const auto folder = file_.parent_path(); !folder.empty()) files::EnsureDirectory(folder);
    files::WriteFileAtomic(file_, std::string_view(buffer.GetString(), buffer.GetSize()));
    // Reached only when the write did not throw, so after a failure the next Save() tries again.
    dirty_ = false;
}

}  // namespace engine
