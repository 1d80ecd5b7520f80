#pragma once

// A small update server for the demo and for content authors: serves a folder (an update-server
// layout the content tool wrote) over HTTP on the loopback interface.

#include <filesystem>

namespace brivok::content {

// Serves `root` on 127.0.0.1:`port` until the process is interrupted. Returns non-zero (after a
// one-line reason on stderr) when the folder is missing or the port cannot be bound.
int Serve(const std::filesystem::path& root, int port);

}  // namespace brivok::content
