-- The entry module: the shell requires it, then calls GameMain.Start with its game parameter.
-- Modules of other script bundles are required once their bundle is loaded.
if Shell and Shell.Brivok and Shell.Brivok.ResourcesManager then
    Shell.Brivok.ResourcesManager.Instance:LoadLuaModule("common")
end
local Util = require("Common.Util")

GameMain = {}

function GameMain.Start(gameParam)
    GameMain.gameParam = gameParam
    GameMain.started = Util.Greeting(gameParam)
    if Shell and Shell.Engine and Shell.Engine.Debug then
        Shell.Engine.Debug.Log("GameMain.Start: " .. GameMain.started)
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
