-- A small demo screen: a coin flies along a Bézier curve to the balance while a win label
-- blinks. Shown by GameMain once the loading screen is closed; the session waits for it before
-- it quits.
local Demo = {}

local E, B = Shell.Engine, Shell.Brivok
local pending = 0
local waiting = {}

local function Log(text)
    E.Debug.Log("CoinFlightDemo: " .. text)
end

local function Done()
    pending = pending - 1
    if pending > 0 then return end
    for _, callback in ipairs(waiting) do callback() end
    waiting = {}
end

local function Run()
    local coin = E.GameObject.Find("DemoCanvas/Coin")
    local balance = E.GameObject.Find("DemoCanvas/Balance")
    local label = E.GameObject.Find("DemoCanvas/WinLabel")
    if not (coin and balance and label) then
        Log("the demo scene is incomplete")
        pending = 0
        Done()
        return
    end
    local spin = E.GameObject.Find("DemoCanvas/Coin/Spin")
    local skeleton = spin and spin:GetComponent(E.SkeletonUIView)
    if skeleton then Log("the coin's skeleton plays " .. skeleton:CurrentAnimation(0)) end
    local from = coin.transform.position
    local to = balance.transform.position
    local pull = E.Vector3(from.x - 400, to.y, 0)
    pending = 2
    coin:GetComponent(B.BezierFly):Fly(from, pull, to, 24, 1.2, E.PathType.CatmullRom,
        function(node)
            Log(string.format("the coin reached the balance at (%.0f, %.0f)",
                node.position.x, node.position.y))
            Done()
        end)
    local blink = label:GetComponent(B.PlayBlink)
    blink:Play()
    -- Four disappearances of a quarter second, each followed by a quarter second shown.
    E.Tweens.Delay(blink.timeInterval * 2 * blink.blinkCount):OnComplete(function()
        Log("the win label blinked " .. blink.blinkCount .. " times")
        Done()
    end)
    Log("coin flight and blinking label shown")
end

-- Loads the demo scene next to the others and starts it.
function Demo.Show()
    pending = 1
    B.ResourcesManager.Instance:LoadScene("demo", "CoinFlight", E.LoadSceneMode.Additive, Run,
        "CoinFlightDemo")
    -- A scene that never arrives must not hold the session up.
    E.Tweens.Delay(10):SetUpdate(true):OnComplete(function()
        if pending > 0 then
            Log("the demo did not finish in time")
            pending = 1
            Done()
        end
    end)
end

-- Calls `callback` once the demo is over (at once when none is running).
function Demo.WhenDone(callback)
    if pending <= 0 then
        callback()
    else
        waiting[#waiting + 1] = callback
    end
end

return Demo
