// What scripts reach of the WebSocket client: every row of its surface list resolves, and a
// script connects, receives packets as strings, sends and closes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "WebSocketServer.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "lua/LuaSurface.h"
#include "net/BrivokWebSocket.h"

#ifndef BRIVOK_SURFACE_DIR
#error "BRIVOK_SURFACE_DIR names tests/scripting/surface"
#endif

namespace {

using testing_support::StepUntil;

class WebSocketBindingsTest : public testing_support::EngineTest {
protected:
    // The bindings go in before a test runs its first script, since scripts reach the client
    // through the Shell table.
    WebSocketBindingsTest() { runtime.InstallRegistered(); }
    // Turns a Lua condition into a bool by running it inside assert. A script error, such as
    // indexing nil, also gives false, so a mistyped condition looks the same as one that does not
    // hold.
    bool Check(const std::string& condition) {
        try {
            runtime.DoString("assert(" + condition + ")");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    lua::Runtime runtime;
};

TEST_F(WebSocketBindingsTest, EveryListedMemberResolves) {
    std::ifstream in(std::string(BRIVOK_SURFACE_DIR) + "/websocket.txt");
    std::string line;
    int rows = 0;
    // A row is three fields separated by blanks: path, member and form. Empty lines and lines
    // starting with # are not counted. CheckReach answers with an empty string when the member
    // resolves, and otherwise its text shows up in the failure.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string path, member, form;
        fields >> path >> member >> form;
        ++rows;
        EXPECT_EQ(lua::CheckReach(runtime, path, member, form), "") << line;
    }
    // The exact count guards against a list that could not be opened: the loop would then run zero
    // times and check nothing. A row added to the list has to be added here as well.
    EXPECT_EQ(rows, 31);
}

TEST_F(WebSocketBindingsTest, AScriptTalksToTheServer) {
    ws_testing::Server server;
    runtime.Globals().Assign("url", server.url());
    // got is a global so that later Check calls can read it; ws is local to this chunk, which is
    // why those calls spell out the full path. The raw literal leaves the backslashes to Lua,
    // which turns them into the bytes 0 0 0 2 0 9. The message is sent while the socket is still
    // connecting.
    runtime.DoString(R"(
        local ws = Shell.Brivok.BrivokWebSocket.Instance
        got = {}
        ws.OnConnect = function() got[#got + 1] = "open" end
        ws.ReceivePkgHandle = function(code, body) got[#got + 1] = code .. ":" .. body end
        ws.OnClosed = function(code, reason) got[#got + 1] = "closed " .. code .. " " .. reason end
        ws.OnError = function(message) got[#got + 1] = "error" end
        ws:StartConnect(url)
        ws:SendMessage("\0\0\0\2\0\9")
        assert(ws:IsConnect())
        assert(ws.address == url)
        assert(ws.socket:State() == Shell.Networks.WebSocketState.Connecting)
        assert(#ws.mTempMsgList == 0 and #ws.mTemCodelList == 0)
    )");
    auto peer = server.Accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->Read(), std::optional<std::vector<std::uint8_t>>({0, 0, 0, 2, 0, 9}));
    // Length 4 covers the two code bytes and the two letters, so the handler gets code 7 and the
    // string hi.
    ASSERT_TRUE(peer->SendBinary({0, 0, 0, 4, 0, 7, 'h', 'i'}));
    ASSERT_TRUE(peer->Close(1000, "done"));
    // The handlers append to got while the engine is stepped, so the test steps until open, packet
    // and close have all arrived.
    ASSERT_TRUE(StepUntil(engine(), [&] { return Check("#got == 3"); }));
    EXPECT_TRUE(Check("got[1] == 'open' and got[2] == '7:hi' and got[3] == 'closed 1000 done'"));
    EXPECT_TRUE(Check("not Shell.Brivok.BrivokWebSocket.Instance:IsConnect()"));
    EXPECT_TRUE(
        Check("Shell.Brivok.BrivokWebSocket.Instance.socket:State() == "
              "Shell.Networks.WebSocketState.Closed"));
}

}  // namespace
