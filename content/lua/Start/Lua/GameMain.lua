-- The entry module: the shell requires it, then calls GameMain.Start with its game parameter.
local Util = require("Common.Util")

GameMain = {}

function GameMain.Start(gameParam)
    GameMain.gameParam = gameParam
    GameMain.started = Util.Greeting(gameParam)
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
