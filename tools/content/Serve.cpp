#include "content/Serve.h"

// These must match how the system's cpp-httplib library was built, or its types differ.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "engine/platform/FileSystem.h"

namespace brivok::content {

namespace {
httplib::Server* g_server = nullptr;

// "HH:MM:SS.mmm" in local time, as the player's log lines start.
std::string LocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}
void StopServer(int) {
    if (g_server) g_server->stop();
}

// Files of the folder, each sent at no more than `rate` bytes a second, as a slow mobile
// network would: the client's progress, speed and time left can be watched.
void ServePaced(httplib::Server& server, const std::filesystem::path& root, std::uint64_t rate) {
    server.Get(".*", [root, rate](const httplib::Request& request, httplib::Response& response) {
        const std::string_view relative = std::string_view(request.path).substr(1);
        const auto path = engine::files::ResolveInside(root, relative);
        std::error_code error;
        if (!path || !std::filesystem::is_regular_file(*path, error)) {
            response.status = 404;
            return;
        }
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(*path, error));
        auto file = std::make_shared<std::ifstream>(*path, std::ios::binary);
        if (error || !*file) {
            response.status = 500;
            return;
        }
        // Small slices keep the pace even; at least a tenth of a second's worth each.
        const std::size_t slice = std::max<std::size_t>(1024, static_cast<std::size_t>(rate / 10));
        response.set_content_provider(
            size, "application/octet-stream",
            [file, slice, rate](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                std::string buffer(std::min(length, slice), '\0');
                file->seekg(static_cast<std::streamoff>(offset));
                file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                if (file->gcount() <= 0) return false;
                buffer.resize(static_cast<std::size_t>(file->gcount()));
                std::this_thread::sleep_for(
                    std::chrono::microseconds(static_cast<std::int64_t>(buffer.size()) * 1'000'000 /
                                              static_cast<std::int64_t>(rate)));
                return sink.write(buffer.data(), buffer.size());
            });
    });
}
}  // namespace

int Serve(const std::filesystem::path& root, int port, std::uint64_t rate) {
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        std::cerr << "brivok-content: " << root.string() << " is not a folder\n";
        return 1;
    }
    httplib::Server server;
    // The mount point maps only paths below the folder: ".." and absolute paths are refused.
    if (rate > 0) {
        ServePaced(server, root, rate);
    } else if (!server.set_mount_point("/", root.string())) {
        std::cerr << "brivok-content: cannot serve " << root.string() << "\n";
        return 1;
    }
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::cout << LocalTime() << " " << request.method << " " << request.path << " "
                  << response.status << "\n"
                  << std::flush;
    });
    // Address reuse only: the library's default also shares the port with any other server
    // on it, which would then answer some of the requests unseen.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (!server.bind_to_port("127.0.0.1", port)) {
        std::cerr << "brivok-content: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    g_server = &server;
    std::signal(SIGINT, StopServer);
    std::signal(SIGTERM, StopServer);
    std::cout << "serving " << root.string() << " on http://127.0.0.1:" << port;
    if (rate > 0) std::cout << " at " << rate << " bytes a second per download";
    std::cout << "\n" << std::flush;
    server.listen_after_bind();
    g_server = nullptr;
    return 0;
}

}  // namespace brivok::content
