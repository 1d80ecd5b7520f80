-- The game boards screen: a five-reel slot machine, a plinko board of 8 rows and a prize wheel.
-- Each spin result of the game server plays once on all three: the reels run on their spin
-- curve and stop on symbols chosen from the win, a ball drops into a bucket chosen from it and
-- the wheel turns to a segment chosen from it. Results queue while the boards are busy; the
-- session waits for the queue before it quits.
local Boards = {}

local E, B = Shell.Engine, Shell.Brivok
local SYMBOLS = {"cherry", "gem", "bar", "seven", "star"}
local ROWS, REELS, CELL = 3, 5, 160

local view = nil       -- the scene's parts, once loaded
local sprites = {}     -- symbol name → sprite
local queue = {}       -- spin results waiting to play
local busy = false
local waiting = {}
local played = 0

local function Log(text)
    E.Debug.Log("BoardsDemo: " .. text)
end

local function Find(path)
    return E.GameObject.Find("BoardsCanvas/" .. path)
end

local function SetText(path, text)
    local object = Find(path)
    if object then object:GetComponent(E.Text).text = text end
end

local function Idle()
    if busy or #queue > 0 then return end
    for _, callback in ipairs(waiting) do callback() end
    waiting = {}
end

-- Sets the symbol shown by a cell.
local function Show(cell, name)
    local icon = cell:GetImage("icon")
    if icon and sprites[name] then icon.sprite = sprites[name] end
end

-- The symbols each reel stops on, bottom to top: a win puts one symbol across the middle row.
local function Stops(win, n)
    local stops = {}
    local lucky = SYMBOLS[(win // 10) % #SYMBOLS + 1]
    for reel = 1, REELS do
        stops[reel] = {}
        for row = 1, ROWS do
            stops[reel][row] = SYMBOLS[(reel * 3 + row * 2 + n) % #SYMBOLS + 1]
        end
        if win > 0 then stops[reel][2] = lucky end
    end
    return stops, lucky
end

-- Runs one reel: the strip moves `turns` cells on the reel's spin curve, cells that leave at the
-- bottom come back at the top showing the next symbol, and the last ones shown are `stop`.
local function SpinReel(reel, turns, duration, stop, done)
    local curve = reel:GetCurve("spin")
    local height = CELL * ROWS
    local count = reel:GetLength()
    local shown = 0
    E.Tweens.Float(0, 1, duration, function(t)
        local run = (curve and curve:Evaluate(t) or t) * turns * CELL
        for j = 0, count - 1 do
            local cell = reel:GetItem(j)
            local y = (CELL * j - run) % height
            cell.transform.localPosition = E.Vector3(0, y, 0)
        end
        -- Every cell that wrapped since the last step shows the next symbol of the strip, so
        -- the strip ends on the stop symbols.
        local wrapped = math.floor(run / CELL)
        while shown < wrapped do
            shown = shown + 1
            local left = turns - shown
            local cell = reel:GetItem((shown - 1) % count)
            local row = (shown - 1) % count + 1
            Show(cell, left < count and stop[row] or SYMBOLS[shown % #SYMBOLS + 1])
        end
    end):OnComplete(done)
end

local function SpinReels(win, n, done)
    local stops, lucky = Stops(win, n)
    local pending = REELS
    for i = 1, REELS do
        local object = Find("Slot/Reels/Reel_" .. i)
        local reel = object:GetComponent(B.CommonSlotSymbolList)
        SpinReel(reel, ROWS * (3 + i), 0.8 + 0.25 * i, stops[i], function()
            pending = pending - 1
            if pending > 0 then return end
            local middle = {}
            for r = 1, REELS do middle[r] = stops[r][2] end
            local line = table.concat(middle, " ")
            Log(string.format("spin %d: reels stopped on %s", n, line))
            SetText("SlotResult", win > 0 and ("WIN " .. win .. ": five " .. lucky) or line)
            done()
        end)
    end
end

local function DropBall(win, n, done)
    local board = Find("Plinko"):GetComponent(B.PlinkoCreator)
    local launcher = Find("Plinko/Launcher"):GetComponent(B.PlinkonBallCreator)
    local bucket = (win // 5 + n) % 9
    local bonus = bucket >= 2 and bucket <= 6 and win > 0
    local hits, bonusHits = 0, 0
    local id
    id = launcher:RunBall(8, board, false, bucket, bonus,
        function() hits = hits + 1 end,
        function() bonusHits = bonusHits + 1 end,
        function(ballId)
            Log(string.format("ball %d landed in bucket %d after %d pegs%s", ballId, bucket,
                hits + bonusHits, bonusHits > 0 and " (through the bonus peg)" or ""))
            SetText("PlinkoResult", "BALL " .. ballId .. " → BUCKET " .. bucket)
            done()
        end)
    Log(string.format("ball %d dropped towards bucket %d", id, bucket))
end

local function TurnWheel(win, n, done)
    local wheel = Find("Wheel"):GetComponent(Shell.LuckyWheel)
    local segment = (win // 10 + n * 3) % 8
    wheel:Init(720, 40, 0.6, 1.4)
    wheel:SwitchStart(segment * 45, function()
        Log(string.format("wheel stopped on segment %d", segment))
        SetText("WheelResult", "SEGMENT " .. segment)
        done()
    end)
end

local function PlayNext()
    if busy or not view or #queue == 0 then
        Idle()
        return
    end
    busy = true
    local win = table.remove(queue, 1)
    played = played + 1
    local n = played
    local pending = 3
    local function Finished()
        pending = pending - 1
        if pending > 0 then return end
        busy = false
        PlayNext()
    end
    SpinReels(win, n, Finished)
    DropBall(win, n, Finished)
    TurnWheel(win, n, Finished)
end

local function Ready()
    local canvas = E.GameObject.Find("BoardsCanvas")
    if not canvas then
        Log("the boards scene is incomplete")
        queue = {}
        Idle()
        return
    end
    for _, name in ipairs(SYMBOLS) do
        B.ResourcesManager.Instance:GetSpriteSync("boards", name, function(sprite)
            sprites[name] = sprite
        end, "BoardsDemo")
    end
    view = canvas
    local bonus = Find("Plinko/Pegs/5_3")
    if bonus then bonus:GetComponent(B.PlinkoSpecialNode):ShowSpecial() end
    Log("boards shown")
    PlayNext()
end

-- Loads the boards scene next to the others.
function Boards.Show()
    B.ResourcesManager.Instance:LoadScene("boards", "Boards", E.LoadSceneMode.Additive, Ready,
        "BoardsDemo")
    -- A scene that never arrives must not hold the session up.
    E.Tweens.Delay(10):SetUpdate(true):OnComplete(function()
        if not view then
            Log("the boards did not load in time")
            queue = {}
            Idle()
        end
    end)
end

-- Plays a spin result of the game server on the boards (after those before it).
function Boards.Play(win)
    queue[#queue + 1] = win
    PlayNext()
end

-- Calls `callback` once every result has played (at once when none is waiting).
function Boards.WhenDone(callback)
    waiting[#waiting + 1] = callback
    Idle()
end

return Boards
