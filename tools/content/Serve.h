#pragma once

// A small update server for the demo and for content authors: serves a folder (an update-server
// layout the content tool wrote) over HTTP on the loopback interface.

#include <cstdint>
#include <filesystem>

namespace brivok::content {

// Serves `root` on 127.0.0.1:`port` until the process is interrupted; with a `rate` above 0,
// each response's body goes out at no more than that many bytes a second. Paths that lead
// out of `root` are not found. Returns non-zero (after a one-line reason on stderr) when the
// folder is missing or the port cannot be bound.
int Serve(const std::filesystem::path& root, int port, std::uint64_t rate = 0);

}  // namespace brivok::content
