/*
 * Turns a JSON list of bundles and their direct dependencies into entries and back, and answers
 * dependency queries on them. Parse does the checking and returns plain entries; the constructor
 * stores whatever list it is given. The queries go through FindEntry, a linear scan by exact name,
 * and return copies, so callers never hold references into the manifest.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <set>

#include "engine/assets/BundleArchive.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<Entry> bundles)
    : Asset(std::move(name)), bundles_(std::move(bundles)) {}

std::vector<AssetBundleManifest::Entry> AssetBundleManifest::Parse(std::string_view json,
                                                                   std::string_view source) {
    // Builds the exception without throwing it, so each call site reads `throw bad(...)` and the
    // compiler sees that control ends there.
    auto bad = [&](const std::string& problem) -> FormatException {
        return FormatException(std::string(source) + ": " + problem);
    };
    rapidjson::Document document;
    // An empty string from the parser means success; anything else is the reason, passed on in the
    // message.
    if (const std::string error = engine::json::ParseFirstValue(document, json); !error.empty()) {
        throw bad("the manifest is not JSON (" + error + ")");
    }
    // The order of the tests matters: rapidjson's operator[] needs an object that has the member,
    // so HasMember must come first.
    if (!document.IsObject() || !document.HasMember("bundles") || !document["bundles"].IsArray()) {
        throw bad("the manifest needs a list 'bundles'");
    }
    std::vector<Entry> entries;
    std::set<std::string> names;
    for (const rapidjson::Value& bundle : document["bundles"].GetArray()) {
        if (!bundle.IsObject() || !bundle.HasMember("name") || !bundle["name"].IsString() ||
            !IsValidBundleName(bundle["name"].GetString())) {
            throw bad("every manifest entry needs a bundle 'name'");
        }
        Entry entry;
        entry.name = bundle["name"].GetString();
        if (!names.insert(entry.name).second) throw bad("'" + entry.name + "' is listed twice");
        // A bundle without the key simply has no dependencies; a key of another type is an error.
        if (bundle.HasMember("dependencies")) {
            const rapidjson::Value& deps = bundle["dependencies"];
            if (!deps.IsArray()) throw bad("'" + entry.name + "': 'dependencies' must be a list");
            for (const rapidjson::Value& dep : deps.GetArray()) {
                if (!dep.IsString()) throw bad("'" + entry.name + "': dependencies are names");
                entry.dependencies.emplace_back(dep.GetString(), dep.GetStringLength());
            }
        }
        entries.push_back(std::move(entry));
    }
    // A second pass, because a bundle may depend on one listed after it, so names is complete only
    // now. Cycles and self-references pass this check.
    for (const Entry& entry : entries) {
        for (const std::string& dep : entry.dependencies) {
            if (!names.count(dep)) {
                throw bad("'" + entry.name + "' depends on '" + dep + "', which is not listed");
            }
        }
    }
    return entries;
}

std::string AssetBundleManifest::Write(const std::vector<Entry>& bundles) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("bundles");
    w.StartArray();
    for (const Entry& entry : bundles) {
        w.StartObject();
        w.Key("name");
        w.String(entry.name.c_str());
        w.Key("dependencies");
        w.StartArray();
        for (const std::string& dep : entry.dependencies)
            w.String(dep.c_str());
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

const AssetBundleManifest::Entry* AssetBundleManifest::FindEntry(std::string_view bundle) const {
    for (const Entry& entry : bundles_) {
        if (entry.name == bundle) return &entry;
    }
    return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const Entry& entry : bundles_)
        names.push_back(entry.name);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    const Entry* entry = FindEntry(bundle);
    return entry ? entry->dependencies : std::vector<std::string>{};
}

// Walks the graph in post-order: a name is appended once its own dependencies are done. With a
// needing b and c, and b needing c, the stack grows a, b, c; c is finished first, then b, and a's
// own c is already seen, giving c, b.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::vector<std::string> order;
    const Entry* start = FindEntry(bundle);
    // Seeded with the bundle itself, so a cycle leading back to it never lists it as its own
    // dependency.
    if (!start) return order;
    // Depth first with an explicit stack, so that long chains cannot exhaust the call stack.
    std::set<std::string, std::less<>> seen{std::string(bundle)};
    struct Frame {
        const Entry* entry;
        std::size_t next;
    };
    std::vector<Frame> stack{{start, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.entry->dependencies.size()) {
            // The bottom frame is the queried bundle, which is not part of the answer.
            if (stack.size() > 1) order.push_back(top.entry->name);
            stack.pop_back();
            continue;
        }
        // next moves on before the push below, so this frame resumes at the following dependency.
        // The push may reallocate the stack and invalidate top, which must not be used after it.
        const std::string& dep = top.entry->dependencies[top.next++];
        if (!seen.insert(dep).second) continue;
        if (const Entry* child = FindEntry(dep)) {
            stack.push_back({child, 0});
        } else {
            // Reached for a name without an entry, possible when the list did not come from Parse;
            // it is kept as a leaf.
            order.push_back(dep);
        }
    }
    return order;
}

}  // namespace engine
