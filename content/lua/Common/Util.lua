-- Small helpers shared by the other modules.
local Util = {}

function Util.Greeting(name)
    return "started with " .. tostring(name)
end

return Util
