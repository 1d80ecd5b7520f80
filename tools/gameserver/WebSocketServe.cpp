// The WebSocket front end of the demo game server: each binary message carries one packet in
// the client's framing, and each reply goes back as one binary message. Text messages and
// unknown packets are ignored; a message whose framing does not fit ends the connection.

#include <poll.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <thread>

#include "Games.h"

namespace gameserver {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

void Session(tcp::socket socket) {
    try {
        websocket::stream<tcp::socket> ws(std::move(socket));
        ws.read_message_max(4 + kMaxFrame);
        ws.accept();
        ws.binary(true);
        Player player;
        beast::flat_buffer buffer;
        for (;;) {
            ws.read(buffer);
            const std::string message = beast::buffers_to_string(buffer.cdata());
            buffer.consume(buffer.size());
            if (ws.got_text()) continue;
            if (message.size() < 6) break;
            const auto length = static_cast<std::uint32_t>(GetInt32(message, 0));
            if (length < 2 || length - 2 > message.size() - 6) break;
            const auto code =
                static_cast<std::int16_t>((static_cast<unsigned char>(message[4]) << 8) |
                                          static_cast<unsigned char>(message[5]));
            const std::string reply = Reply(player, code, message.substr(6, length - 2));
            if (!reply.empty()) ws.write(asio::buffer(reply));
        }
        ws.close(websocket::close_code::protocol_error);
    } catch (const std::exception&) {
        // the client went away
    }
}

}  // namespace

bool ServeWebSocket(int port, const std::atomic<bool>& stop) {
    static asio::io_context io;
    auto acceptor = std::make_shared<tcp::acceptor>(io);
    try {
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                                     static_cast<unsigned short>(port));
        acceptor->open(endpoint.protocol());
        acceptor->set_option(tcp::acceptor::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen();
    } catch (const std::exception& e) {
        Say("brivok-gameserver: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
            e.what());
        return false;
    }
    Say("serving games over websocket on 127.0.0.1:" + std::to_string(port));
    std::thread([acceptor, &stop] {
        while (!stop) {
            pollfd ready{acceptor->native_handle(), POLLIN, 0};
            if (::poll(&ready, 1, 200) <= 0) continue;
            beast::error_code ec;
            tcp::socket socket(io);
            acceptor->accept(socket, ec);
            // One thread per player; they end with their connection or the process.
            if (!ec) std::thread(Session, std::move(socket)).detach();
        }
    }).detach();
    return true;
}

}  // namespace gameserver
