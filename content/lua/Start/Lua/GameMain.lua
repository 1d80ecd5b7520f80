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
        -- The lobby would come up here; the loading screen is ours to close.
        local launcher = Shell.Engine.GameObject.Find("GameLaunch")
        local launch = launcher and launcher:GetComponent("GameLaunch")
        if launch and launch.uiLoading and not launch.uiLoading:IsNull() then
            launch.uiLoading:Close()
            Shell.Engine.Debug.Log("GameMain: loading screen closed")
        end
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
