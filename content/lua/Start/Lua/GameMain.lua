-- The entry module: the shell requires it, then calls GameMain.Start with its game parameter.
-- A small real session: it closes the loading screen, reads its settings with the rapidjson
-- module, connects to the game server (over TCP, or over WebSocket when session.json says
-- "transport": "websocket"), logs in, plays a few spins on the timer wheel with messages built
-- and read with ByteBuffer, plays each spin's result on the game boards, and quits the app.

-- Modules of other script bundles are required once their bundle is loaded.
if Shell and Shell.Brivok and Shell.Brivok.ResourcesManager then
    Shell.Brivok.ResourcesManager.Instance:LoadLuaModule("common")
end
local Util = require("Common.Util")
local Demo = Shell and Shell.Brivok and require("Common.CoinFlightDemo")
local Boards = Shell and Shell.Brivok and require("Common.BoardsDemo")

GameMain = {}

local LOGIN, SPIN = 1, 2

-- A packet: 32-bit length (code and body), 16-bit code, body.
local function Packet(code, body)
    local buffer = Shell.CustomDataStruct.ByteBuffer()
    buffer:WriteInt(2 + #body)
    buffer:WriteShort(code)
    buffer:WriteBytes(body)
    return buffer:ToBytes()
end

local function Int32(value)
    local buffer = Shell.CustomDataStruct.ByteBuffer()
    buffer:WriteInt(value)
    return buffer:ToBytes()
end

local function Log(text)
    Shell.Engine.Debug.Log("GameMain: " .. text)
end

local function CloseLoadingScreen()
    local launcher = Shell.Engine.GameObject.Find("GameLaunch")
    local launch = launcher and launcher:GetComponent("GameLaunch")
    if launch and launch.uiLoading and not launch.uiLoading:IsNull() then
        launch.uiLoading:Close()
        Log("loading screen closed")
    end
end

local function ReadSettings()
    local json = require("rapidjson")
    local settings = json.load(Shell.Engine.Application.streamingAssetsPath .. "/session.json")
    return settings or {player = "demo", bet = 10, spins = 3, spinIntervalMs = 200}
end

local function Quit(reason)
    local function Now()
        Log("quitting: " .. reason)
        if GameMain.close then GameMain.close() end
        Shell.Engine.Application.Quit()
    end
    local function AfterBoards()
        if Boards then Boards.WhenDone(Now) else Now() end
    end
    if Demo then Demo.WhenDone(AfterBoards) else AfterBoards() end
end

local function Spin()
    GameMain.send(Packet(SPIN, Int32(GameMain.settings.bet)))
end

local function OnPacket(code, body)
    local buffer = Shell.CustomDataStruct.ByteBuffer(body)
    if code == LOGIN then
        local balance = buffer:ReadInt()
        Log("logged in as " .. buffer:ReadString() .. " with balance " .. balance)
        Spin()
    elseif code == SPIN then
        local win, balance = buffer:ReadInt(), buffer:ReadInt()
        GameMain.spins = GameMain.spins + 1
        Log(string.format("spin %d: win %d, balance %d", GameMain.spins, win, balance))
        if Boards then Boards.Play(win) end
        if GameMain.spins >= GameMain.settings.spins then
            Quit("played " .. GameMain.spins .. " spins")
        else
            Shell.Brivok.LuaTimer.AddDelay(GameMain.settings.spinIntervalMs, function() Spin() end)
        end
    end
end

local function Connect()
    local server = Shell.Brivok.UpdateManager.Instance:GerConnectServer()
    local host, port = tostring(server):match("^(.+):(%d+)$")
    if not host then
        Quit("no game server configured")
        return
    end
    local client = Shell.Networks.HjTcpNetwork()
    GameMain.client = client
    GameMain.send = function(bytes) client:SendMessage(bytes) end
    GameMain.close = function() client:Close("session over") end
    client.ReceivePkgHandle = OnPacket
    client.OnConnect = function(_, result, message)
        if result == 0 then
            Log("connected to " .. server)
            client:SendMessage(Packet(LOGIN, GameMain.settings.player))
        else
            Quit("cannot reach the game server (" .. tostring(message) .. ")")
        end
    end
    client.OnClosed = function(_, result, message)
        Log("connection closed (" .. tostring(result) .. " " .. tostring(message) .. ")")
    end
    client:SetHostPort(host, tonumber(port))
    Shell.Brivok.XLuaManager.Instance:SetNetWork(client)
    client:Connect()
end

-- The same session over WebSocket: one binary message per packet, with the same framing.
local function ConnectWebSocket()
    local url = GameMain.settings.webSocketUrl or "ws://127.0.0.1:9001/"
    local ws = Shell.Brivok.BrivokWebSocket.Instance
    GameMain.send = function(bytes) ws:SendMessage(bytes) end
    GameMain.close = function() ws:CloseConnect() end
    ws.ReceivePkgHandle = OnPacket
    ws.OnConnect = function()
        Log("connected to " .. url)
        ws:SendMessage(Packet(LOGIN, GameMain.settings.player))
    end
    ws.OnError = function(message)
        Log("websocket error: " .. tostring(message))
    end
    ws.OnClosed = function(code, reason)
        Log("connection closed (" .. tostring(code) .. " " .. tostring(reason) .. ")")
        if GameMain.spins < GameMain.settings.spins then Quit("the game server went away") end
    end
    ws:StartConnect(url)
end

function GameMain.Start(gameParam)
    GameMain.gameParam = gameParam
    GameMain.started = Util.Greeting(gameParam)
    GameMain.spins = 0
    if not (Shell and Shell.Engine) then return end
    Log("Start: " .. GameMain.started)
    CloseLoadingScreen()
    if Demo then Demo.Show() end
    -- One scene load at a time: the resources manager keeps one completion callback.
    if Boards then
        if Demo then Demo.WhenDone(Boards.Show) else Boards.Show() end
    end
    GameMain.settings = ReadSettings()
    if GameMain.settings.transport == "websocket" then
        ConnectWebSocket()
    else
        Connect()
    end
end

function GameMain.OnApplicationFocus(hasFocus)
    GameMain.focused = hasFocus
end

function GameMain.OnApplicationQuit()
    GameMain.quitting = true
end

function GameMain.OnReceivedMessage(text)
    GameMain.lastMessage = text
end

return GameMain
