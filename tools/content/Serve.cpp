#include "content/Serve.h"

// These must match how the system's cpp-httplib library was built, or its types differ.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <csignal>
#include <iostream>

namespace brivok::content {

namespace {
httplib::Server* g_server = nullptr;
void StopServer(int) {
    if (g_server) g_server->stop();
}
}  // namespace

int Serve(const std::filesystem::path& root, int port) {
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        std::cerr << "brivok-content: " << root.string() << " is not a folder\n";
        return 1;
    }
    httplib::Server server;
    // The mount point maps only paths below the folder: ".." and absolute paths are refused.
    if (!server.set_mount_point("/", root.string())) {
        std::cerr << "brivok-content: cannot serve " << root.string() << "\n";
        return 1;
    }
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::cout << response.status << " " << request.path << "\n" << std::flush;
    });
    if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "brivok-content: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    g_server = &server;
    std::signal(SIGINT, StopServer);
    std::signal(SIGTERM, StopServer);
    std::cout << "serving " << root.string() << " on http://127.0.0.1:" << port << "\n"
              << std::flush;
    server.listen_after_bind();
    g_server = nullptr;
    return 0;
}

}  // namespace brivok::content
