#pragma once

// The content build: a content source tree and its build description in, bundles, the
// "manifest" bundle, script bundles, versions.csv and FileInfos.txt out (the read-only data
// folder), and optionally the update server's folders for the version.
//
// The build description (JSON, "build.json" in the source tree by default):
//
//     {"version": "1.0.0", "platform": "Android", "channels": [2019999],
//      "bundles": [{"name": "uiinitloading", "files": ["ui/uiinitloading"]}],
//      "scripts": "lua",
//      "files": ["config.bytes"]}
//
// "files" of a bundle lists files and folders (taken whole, recursively) of the source tree.
// An asset's kind comes from its file's extension; its name is "assets/" + its path in the
// source tree. "scripts" is a folder of Lua modules: A/B/C.lua goes into the bundle
// "luabytes/" + lower-case A as the text asset "assets/luabytes/A/B/C.lua.bytes". "files" at
// the top are copied as they are. docs/bundle-format.md tells the whole story.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivok::content {

// A build that cannot go on; the message names the file and the problem.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BuildOptions {
    std::filesystem::path source;
    // Empty: source / "build.json".
    std::filesystem::path description;
    // The read-only data folder to write.
    std::filesystem::path output;
    // When set: the update server's root, which gets version/<platform>/... for this version.
    std::optional<std::filesystem::path> server;
    // Override the description's version and platform when not empty.
    std::string version;
    std::string platform;
    // When not empty: the secret signing key (hexadecimal) whose detached signature of the
    // server's versions.csv is written beside it as versions.csv.sig.
    std::string signingKey;
};

struct BuiltFile {
    std::string path;  // relative to the data folder, "/" separated
    std::string md5;   // 32 lowercase hexadecimal digits
    std::uint64_t size = 0;
};

struct BuildResult {
    std::string version;
    std::string platform;
    std::vector<int> channels;
    // Every file listed in versions.csv, in its order.
    std::vector<BuiltFile> files;
};

// Runs the whole build. Throws ContentError.
BuildResult BuildContent(const BuildOptions& options);

// Copies the data folder's manifest and files into server/version/<platform>/<version>/ and
// records the version for each channel in server/version/<platform>/version.txt (entries of
// other channels are kept). Throws ContentError.
void LayOutServer(const BuildResult& build, const std::filesystem::path& dataFolder,
                  const std::filesystem::path& server, const std::string& signingKey = {});

// A readable listing of a bundle file's index, for the inspect command.
std::string DescribeBundle(const std::filesystem::path& bundle);

}  // namespace brivok::content
