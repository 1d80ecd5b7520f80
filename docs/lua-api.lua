---@meta
-- Generated from the shell's binding registry.

Shell = {}
Shell.Engine = {}
Shell.Brivok = {}
Shell.CustomDataStruct = {}
Shell.Networks = {}
Shell.System = {}
Shell.ScrollView = {}

---@class Shell.Engine.Keyframe
---@overload fun(time: number, value: number): Shell.Engine.Keyframe
---@overload fun(time: number, value: number, inTangent: number, outTangent: number): Shell.Engine.Keyframe
---@field time number
---@field value number
---@field inTangent number
---@field outTangent number
Shell.Engine.Keyframe = {}

--- Animation curves: keys joined by cubic Hermite segments, evaluated the way game engines do.
---@class Shell.Engine.AnimationCurve
---@overload fun(): Shell.Engine.AnimationCurve
---@overload fun(keys: Shell.Engine.Keyframe[]): Shell.Engine.AnimationCurve
---@field length integer
---@field keys Shell.Engine.Keyframe[]
Shell.Engine.AnimationCurve = {}

--- A straight line from (t0, v0) to (t1, v1); a single key when the times are equal.
---@param timeStart number
---@param valueStart number
---@param timeEnd number
---@param valueEnd number
---@return Shell.Engine.AnimationCurve
function Shell.Engine.AnimationCurve.Linear(timeStart, valueStart, timeEnd, valueEnd) end

--- From (t0, v0) to (t1, v1) with flat tangents: slow, fast, slow.
---@param timeStart number
---@param valueStart number
---@param timeEnd number
---@param valueEnd number
---@return Shell.Engine.AnimationCurve
function Shell.Engine.AnimationCurve.EaseInOut(timeStart, valueStart, timeEnd, valueEnd) end

--- 0 for a curve without keys; the key's value for a single key.
---@param time number
---@return number
function Shell.Engine.AnimationCurve:Evaluate(time) end

--- Inserts the key in time order; returns its index, or -1 (and changes nothing) when a key at that time exists.
---@param time number
---@param value number
---@return integer
function Shell.Engine.AnimationCurve:AddKey(time, value) end

--- Does nothing for an index out of range.
---@param index integer
function Shell.Engine.AnimationCurve:RemoveKey(index) end

--- A skeleton drawn inside a canvas.
---@class Shell.Engine.SkeletonUIView : Shell.Engine.Component
---@field skeletonColor Shell.Engine.Color
Shell.Engine.SkeletonUIView = {}

---@param track integer
---@param name string
---@param loop boolean
function Shell.Engine.SkeletonUIView:SetAnimation(track, name, loop) end

---@param track integer
---@param mixDuration number
function Shell.Engine.SkeletonUIView:SetEmptyAnimation(track, mixDuration) end

--- The name of what track `track` plays ("" for none or the empty animation).
---@param track integer
---@return string
function Shell.Engine.SkeletonUIView:CurrentAnimation(track) end

--- A skeleton drawn in the world as a mesh.
---@class Shell.Engine.SkeletonMeshView : Shell.Engine.Component
---@field skeletonColor Shell.Engine.Color
---@field sortingOrder integer
Shell.Engine.SkeletonMeshView = {}

---@param track integer
---@param name string
---@param loop boolean
function Shell.Engine.SkeletonMeshView:SetAnimation(track, name, loop) end

---@param track integer
---@param mixDuration number
function Shell.Engine.SkeletonMeshView:SetEmptyAnimation(track, mixDuration) end

---@param track integer
---@return string
function Shell.Engine.SkeletonMeshView:CurrentAnimation(track) end

--- Particle systems as state: whether they play, how long they have, how many particles are alive (emitted at `rateOverTime` per second plus bursts, each living `startLifetime` seconds, at most `maxParticles`), and a renderer sorting order.
---@class Shell.Engine.ParticleSystem : Shell.Engine.Component
---@field isPlaying boolean
---@field isStopped boolean
---@field particleCount integer Alive particles: what the renderer draws.
---@field time number Time in the current cycle.
---@field sortingOrder integer
Shell.Engine.ParticleSystem = {}

--- With children: every particle system below this one, in hierarchy order, too.
---@overload fun(self: Shell.Engine.ParticleSystem, withChildren: boolean)
function Shell.Engine.ParticleSystem:Play() end

---@overload fun(self: Shell.Engine.ParticleSystem, withChildren: boolean, clear: boolean)
function Shell.Engine.ParticleSystem:Stop() end

--- Removes every alive particle.
function Shell.Engine.ParticleSystem:Clear() end

---@param withChildren boolean
function Shell.Engine.ParticleSystem:Pause(withChildren) end

--- Runs `seconds` of the system at once (from time 0 when `restart`), leaving it paused.
---@param seconds number
function Shell.Engine.ParticleSystem:Simulate(seconds) end

--- Emits `count` particles now.
---@param count integer
function Shell.Engine.ParticleSystem:Emit(count) end

--- Animators as state: layers of named states, each a clip with a length, a loop flag and events at times.
---@class Shell.Engine.Animator : Shell.Engine.Component
---@field runtimeAnimatorController Shell.Engine.RuntimeAnimatorController
---@field layerCount integer
---@field speed number
Shell.Engine.Animator = {}

--- Plays `stateName` on `layer` from `normalizedTime` (0 = its beginning).
---@param stateName string
---@overload fun(self: Shell.Engine.Animator, stateName: string, layer: integer)
---@overload fun(self: Shell.Engine.Animator, stateName: string, layer: integer, normalizedTime: number)
function Shell.Engine.Animator:Play(stateName) end

---@param layer integer
---@param stateName string
---@return boolean
function Shell.Engine.Animator:HasState(layer, stateName) end

---@param layer integer
---@param stateName string
---@return boolean
function Shell.Engine.Animator:IsInState(layer, stateName) end

---@param layer integer
---@return string
function Shell.Engine.Animator:CurrentStateName(layer) end

---@param layer integer
---@return number
function Shell.Engine.Animator:CurrentNormalizedTime(layer) end

---@param layer integer
---@return Shell.Engine.AnimatorStateInfo
function Shell.Engine.Animator:GetCurrentAnimatorStateInfo(layer) end

---@class Shell.Engine.AnimatorStateInfo
---@field name string
---@field normalizedTime number
---@field length number
---@field loop boolean
Shell.Engine.AnimatorStateInfo = {}

---@param name string
---@return boolean
function Shell.Engine.AnimatorStateInfo:IsName(name) end

---@class Shell.Engine.RuntimeAnimatorController
---@field name string
---@field animationClips Shell.Engine.AnimationClip[]
Shell.Engine.RuntimeAnimatorController = {}

---@class Shell.Engine.AnimationClip
---@field name string
---@field length number
---@field isLooping boolean
---@field events Shell.Engine.AnimationEvent[]
Shell.Engine.AnimationClip = {}

--- An event of a clip: the receiving function's name and its parameters.
---@class Shell.Engine.AnimationEvent
---@field time number
---@field functionName string
---@field stringParameter string
---@field floatParameter number
---@field intParameter integer
Shell.Engine.AnimationEvent = {}

--- Cameras: what the renderer needs to know of one (its aspect ratio, its depth) and the image passes that treat what it has rendered.
---@class Shell.Engine.Camera : Shell.Engine.Component
---@field main Shell.Engine.Camera? The first enabled camera on an active object, or null.
---@field aspect number Width / height; the screen's unless set.
---@field depth number
---@field orthographicSize number
---@field backgroundColor Shell.Engine.Color
Shell.Engine.Camera = {}

---@class Shell.Brivok.SymbolIconTemplate
---@overload fun(): Shell.Brivok.SymbolIconTemplate
---@field iconName string
---@field icon Shell.Engine.Image?
Shell.Brivok.SymbolIconTemplate = {}

---@class Shell.Brivok.SymbolObjectTemplate
---@overload fun(): Shell.Brivok.SymbolObjectTemplate
---@field objectName string
---@field _object Shell.Engine.GameObject?
Shell.Brivok.SymbolObjectTemplate = {}

---@class Shell.Brivok.SymbolTxtTemplate
---@overload fun(): Shell.Brivok.SymbolTxtTemplate
---@field txtName string
---@field txt any?
Shell.Brivok.SymbolTxtTemplate = {}

---@class Shell.Brivok.SymbolTextOldTemplate
---@overload fun(): Shell.Brivok.SymbolTextOldTemplate
---@field textOldName string
---@field textOld Shell.Engine.Text?
Shell.Brivok.SymbolTextOldTemplate = {}

--- One cell: its named parts, registered once when the component is created.
---@class Shell.Brivok.CommonSlotSymbol : Shell.Engine.Component
---@field imagesConfig Shell.Brivok.SymbolIconTemplate[]
---@field objectsConfig Shell.Brivok.SymbolObjectTemplate[]
---@field txtsConfig Shell.Brivok.SymbolTxtTemplate[]
---@field textsOldConfig Shell.Brivok.SymbolTextOldTemplate[]
Shell.Brivok.CommonSlotSymbol = {}

--- Lookups by exact name among the parts registered at creation; null when unknown.
---@param name string
---@return Shell.Engine.Image?
function Shell.Brivok.CommonSlotSymbol:GetImage(name) end

---@param name string
---@return any?
function Shell.Brivok.CommonSlotSymbol:GetTxt(name) end

---@param name string
---@return Shell.Engine.GameObject?
function Shell.Brivok.CommonSlotSymbol:GetObject(name) end

---@param name string
---@return Shell.Engine.Transform?
function Shell.Brivok.CommonSlotSymbol:GetTransform(name) end

---@return integer
function Shell.Brivok.CommonSlotSymbol:GetId() end

---@param reelIndex integer
function Shell.Brivok.CommonSlotSymbol:SetReelIndex(reelIndex) end

---@return integer
function Shell.Brivok.CommonSlotSymbol:GetReelIndex() end

---@param name string
---@return Shell.Engine.Text?
function Shell.Brivok.CommonSlotSymbol:GetTextOld(name) end

--- One reel: its cells bottom to top.
---@class Shell.Brivok.CommonSlotSymbolList : Shell.Engine.Component
---@field list Shell.Brivok.CommonSlotSymbol?[]
Shell.Brivok.CommonSlotSymbolList = {}

---@return integer
function Shell.Brivok.CommonSlotSymbolList:GetLength() end

--- Nothing at or beyond the end; a negative index throws IndexOutOfRangeException.
---@param index integer
function Shell.Brivok.CommonSlotSymbolList:RemoveAt(index) end

---@param target Shell.Brivok.CommonSlotSymbol?
function Shell.Brivok.CommonSlotSymbolList:Add(target) end

--- Null at or beyond the end; a negative index throws IndexOutOfRangeException.
---@param index integer
---@return Shell.Brivok.CommonSlotSymbol?
function Shell.Brivok.CommonSlotSymbolList:GetItem(index) end

--- Null without a curve table (and before the first frame tick).
---@param name string
---@return Shell.Engine.AnimationCurve?
function Shell.Brivok.CommonSlotSymbolList:GetCurve(name) end

---@class Shell.Brivok.PlinkoCreator : Shell.Engine.Component
---@field LineCount integer
Shell.Brivok.PlinkoCreator = {}

--- Peg (1, 1): the first child of ItemParent, looked up once.
---@return Shell.Brivok.PlinkoNode?
function Shell.Brivok.PlinkoCreator:GetFirstNode() end

---@class Shell.Brivok.PlinkoNode : Shell.Engine.Component
---@field column integer
---@field row integer
---@field isSpecial boolean
Shell.Brivok.PlinkoNode = {}

function Shell.Brivok.PlinkoNode:ShowBlink() end

--- The two looks of the bonus peg.
---@class Shell.Brivok.PlinkoSpecialNode : Shell.Engine.Component
Shell.Brivok.PlinkoSpecialNode = {}

function Shell.Brivok.PlinkoSpecialNode:ShowNormal() end

function Shell.Brivok.PlinkoSpecialNode:ShowSpecial() end

---@class Shell.Brivok.PlinkoBall : Shell.Engine.Component
---@field Move boolean
---@field ballId integer
---@field moveSpeed number
Shell.Brivok.PlinkoBall = {}

---@return boolean
function Shell.Brivok.PlinkoBall:IsRuning() end

function Shell.Brivok.PlinkoBall:SetPause() end

function Shell.Brivok.PlinkoBall:SetResume() end

---@class Shell.Brivok.PlinkonBallCreator : Shell.Engine.Component
---@field moveSpeed number
Shell.Brivok.PlinkonBallCreator = {}

--- Starts a drop on `creator` towards bucket `pos` (through the bonus peg when `hit`) and returns its ball id (1 for the first drop).
---@param lines integer
---@param creator Shell.Brivok.PlinkoCreator?
---@param ismineBall boolean
---@param pos integer
---@param hit boolean
---@param onHit fun(arg1: integer)
---@param onHitBouns fun(arg1: integer)
---@param onMoveComplate fun(arg1: integer)
---@return integer
function Shell.Brivok.PlinkonBallCreator:RunBall(lines, creator, ismineBall, pos, hit, onHit, onHitBouns, onMoveComplate) end

function Shell.Brivok.PlinkonBallCreator:PauseMoveBalls() end

function Shell.Brivok.PlinkonBallCreator:ResumeMoveBalls() end

---@param speed number
function Shell.Brivok.PlinkonBallCreator:ChangeSpeed(speed) end

---@return boolean
function Shell.Brivok.PlinkonBallCreator:IsAllBallIdle() end

--- Two presentation pieces whose outcome is decided elsewhere, both run in fixed ticks: the prize wheel (LuckyWheel) that spins up, spins for a minimum time and eases into the angle it was given, and the keno draw (BallController, BallMovement) that rolls numbered balls along a track into their slots one after another.
---@class Shell.LuckyWheel : Shell.Engine.Component
---@field State integer
Shell.LuckyWheel = {}

--- One-time set-up of the concrete manager; called when the component is created.
---@param velocity integer
---@param noneVelocity integer
---@param accelerateTime number
---@param minTime number
function Shell.LuckyWheel:Init(velocity, noneVelocity, accelerateTime, minTime) end

--- Spins up and, after the minimum time, eases towards −720 − (|endAngle| mod 360); `onFinish` runs once at the stop.
---@param endAngle number
---@param onFinish fun()
function Shell.LuckyWheel:SwitchStart(endAngle, onFinish) end

function Shell.LuckyWheel:SwitchNone() end

--- Stops at the target at once; the callback runs (once) if it has not yet.
function Shell.LuckyWheel:SwitchStop() end

---@class Shell.BallController : Shell.Engine.Component
---@field intervals number
---@field autoIntervals number
Shell.BallController = {}

--- Discards the previous draw and rolls one ball per entry of `lottery`, faces and colours from `randomArray`.
---@param lottery integer[]
---@param onMoveEnd fun(arg1: integer)
---@param isAuto boolean
---@param randomArray integer[]
function Shell.BallController:RunALottery(lottery, onMoveEnd, isAuto, randomArray) end

--- File, hashing and folder-walking helpers for the update pipeline, the scripts and the content tools.
---@class Shell.Brivok.FileTool
Shell.Brivok.FileTool = {}

--- Deletes what CollectionFile collects.
---@param path string
---@param extension string
---@param exception string?
function Shell.Brivok.FileTool.DeleteAllFileByExtension(path, extension, exception) end

--- Appends, recursively, the names of the files below `folderName` (joined to it with "/") whose extension (".lua") equals `extension` (every file when it is empty), leaving out those whose name ends with "." + `exception` when `exception` is not empty.
---@param folderName string
---@param extension string
---@param exception string?
---@return string[]
function Shell.Brivok.FileTool.CollectionFile(folderName, extension, exception) end

--- The folders of the script tree: the immediate sub-folders named "Start" or "Lobby" or starting with "Game_" (full paths when `isFullName`, else bare names); for "Start", also every folder below it through CollectionBuildSubLuadFolder.
---@param folderName string
---@param isFullName boolean
---@return string[]
function Shell.Brivok.FileTool.CollectionFolder(folderName, isFullName) end

--- Like CollectionFolder, skipping ".vscode" folders.
---@param folderName string
---@param isFullName boolean
---@return string[]
function Shell.Brivok.FileTool.CollectionBuildLuadFolder(folderName, isFullName) end

--- Every sub-folder but ".vscode", then the same for every sub-folder, recursively.
---@param folderName string
---@param isFullName boolean
---@return string[]
function Shell.Brivok.FileTool.CollectionBuildSubLuadFolder(folderName, isFullName) end

--- MD5 of a file's content in the same form; "" when there is no such file.
---@param fileName string
---@return string
function Shell.Brivok.FileTool.GetFileMd5(fileName) end

--- MD5 of the bytes as 32 lowercase hexadecimal digits.
---@param bytes string
---@return string
function Shell.Brivok.FileTool.GetMD5Hash(bytes) end

--- The file's size in bytes.
---@param fileName string
---@return integer
function Shell.Brivok.FileTool.GetFileSize(fileName) end

--- Creates the folder (with its parents) when it is missing.
---@param folderPath string
function Shell.Brivok.FileTool.MakeSureFolderExists(folderPath) end

--- The whole file as text (a UTF-8 byte-order mark is dropped).
---@param path string
---@return string
function Shell.Brivok.FileTool.FileRead(path) end

--- Copies the tree, overwriting, without the files whose name ends with `exception` (none left out when it is empty); sub-folders are copied without their ".zip" files.
---@param srcdir string
---@param desPath string
---@param exception string
---@overload fun(srcdir: string, desPath: string, exceptions: string[])
function Shell.Brivok.FileTool.CopyDirectory(srcdir, desPath, exception) end

--- Copies the tree without overwriting existing files, leaving out ".meta" files.
---@param srcdir string
---@param desPath string
function Shell.Brivok.FileTool.CopyDirectoryAll(srcdir, desPath) end

--- Copies the files of `srcdir` (not below it) whose name ends with `suffix` (".lua"), but no ".meta" file, to `desPath` (created when missing), with `suffix` in the name replaced by `extension` (".lua" → ".bytes"), overwriting.
---@param srcdir string
---@param desPath string
---@param suffix string
---@param extension string
function Shell.Brivok.FileTool.CopyLua(srcdir, desPath, suffix, extension) end

--- Empties the folder (when it exists) and keeps it: sub-folders are cleared and removed, read-only files made writable and removed.
---@param path string
function Shell.Brivok.FileTool.ClearFolder(path) end

--- Writes `bytes` to `path + filePathName` (joined as they are, no separator added), creating the folder `path` and, when `filePathName` holds a "/", the folder `path + filePathName` up to its last "/".
---@param bytes string
---@param path string
---@param filePathName string
---@overload fun(path: string, allLine: string[])
function Shell.Brivok.FileTool.SaveFile(bytes, path, filePathName) end

--- All lines of the file ("\n", "\r\n" and "\r" end a line; a UTF-8 byte-order mark is dropped).
---@param path string
---@return string[]
function Shell.Brivok.FileTool.ReadFile(path) end

---@param txt string
---@param path string
---@param fileName string
function Shell.Brivok.FileTool.SaveFileTest(txt, path, fileName) end

--- The last "/"-separated element ("" after a trailing "/").
---@param fullPath string
---@return string
function Shell.Brivok.FileTool.GetFolderName(fullPath) end

--- The folder of `fullPath` relative to `startFolder`: "Assets/Lua/Game_A/main.lua" with start "Lua" gives "Game_A"; a file right in the start folder gives "".
---@param startFolder string
---@param fullPath string
---@return string
function Shell.Brivok.FileTool.CreateRelativePath(startFolder, fullPath) end

--- Moves the folder to its new path.
---@param oldFullPath string
---@param newFullPath string
function Shell.Brivok.FileTool.RenameFolder(oldFullPath, newFullPath) end

--- Rewrites the file with `srcStr` replaced by `desStr` in every line (lines end in "\n").
---@param path string
---@param srcStr string
---@param desStr string
function Shell.Brivok.FileTool.FileContentReplace(path, srcStr, desStr) end

--- For `resPath` "a/b/file", creates path + "/a" and path + "/a/b" when missing; does nothing when `resPath` holds no "/".
---@param path string
---@param resPath string
function Shell.Brivok.FileTool.CreatePath(path, resPath) end

--- Path, file and device helpers for the scripts and the shell.
---@class Shell.Brivok.GameUtility
Shell.Brivok.GameUtility = {}

--- Every "\" becomes "/".
---@param path string
---@return string
function Shell.Brivok.GameUtility.FormatToEnginePath(path) end

--- Every "/" becomes "\".
---@param path string
---@return string
function Shell.Brivok.GameUtility.FormatToSysFilePath(path) end

--- "Android" on Android, "IOS" on iOS, "Windows" on every other platform.
---@return string
function Shell.Brivok.GameUtility.GetPlatform() end

---@return boolean
function Shell.Brivok.GameUtility.IsMobile() end

--- 0 not reachable, 1 through a carrier data network, 2 through a local area network.
---@return integer
function Shell.Brivok.GameUtility.GetInternet() end

--- Screen sleep timeout "never" (-1).
function Shell.Brivok.GameUtility.NeverSleep() end

--- Current UTC time in whole Unix seconds, in decimal.
---@return string
function Shell.Brivok.GameUtility.GetTimeStamp() end

--- Whether the first finger on the screen is over a UI element of the current event system; without a finger down, whether any pointer (a mouse) is.
---@return boolean
function Shell.Brivok.GameUtility.IsPointerOverSceneObject() end

--- `pressObject` becomes the top-most UI element under the first finger (under the origin when no finger is down), and null when IsPointerOverSceneObject is false or nothing is hit there; the result says whether it was set.
---@return boolean
---@return Shell.Engine.GameObject?
function Shell.Brivok.GameUtility.GetPointerOverSceneObject() end

--- The first node below `parent` (depth first, a child before its own children and before its later siblings) named `name`; null when none, or when `parent` is null.
---@param parent Shell.Engine.Transform?
---@param name string
---@return Shell.Engine.Transform?
function Shell.Brivok.GameUtility.FindChildRecursion(parent, name) end

--- "Assets" + what follows the application's data folder in `full_path` (separators made "/"); none when the path does not lie in that folder.
---@param full_path string
---@return string?
function Shell.Brivok.GameUtility.FullPathToAssetPath(full_path) end

--- The extension with its dot, lowercased: "a/B.LUA" → ".lua"; "" when there is none.
---@param path string
---@return string
function Shell.Brivok.GameUtility.GetFileExtension(path) end

--- None for an empty path.
---@param path string
---@param pattern string
---@return string[]?
---@overload fun(path: string, extensions: string[], exclude: boolean?): string[]?
function Shell.Brivok.GameUtility.GetSpecifyFilesInFolder(path, pattern) end

--- Every file below the folder, its sub-folders included; none for an empty path.
---@param path string
---@return string[]?
function Shell.Brivok.GameUtility.GetAllFilesInFolder(path) end

--- Every folder below the folder, at any depth; none for an empty path.
---@param path string
---@return string[]?
function Shell.Brivok.GameUtility.GetAllDirsInFolder(path) end

--- Create the folder holding the file (or the folder itself) when missing; nothing for an empty path.
---@param filePath string
function Shell.Brivok.GameUtility.CheckFileAndCreateDirWhenNeeded(filePath) end

--- Creates the folder when it is missing; nothing for an empty path.
---@param folderPath string
function Shell.Brivok.GameUtility.CheckDirAndCreateWhenNeeded(folderPath) end

--- False for an empty path; otherwise the folder is created when needed and the file replaced (read-only or not).
---@param outFile string
---@param data string
---@return boolean
function Shell.Brivok.GameUtility.SafeWriteAllBytes(outFile, data) end

---@param outFile string
---@param data string[]
---@return boolean
function Shell.Brivok.GameUtility.SafeWriteAllLines(outFile, data) end

---@param outFile string
---@param data string
---@return boolean
function Shell.Brivok.GameUtility.SafeWriteAllText(outFile, data) end

--- None for an empty path or a missing file.
---@param inFile string
---@return string?
function Shell.Brivok.GameUtility.SafeReadAllBytes(inFile) end

--- The file's lines; none for an empty path or a missing file.
---@param inFile string
---@return string[]?
function Shell.Brivok.GameUtility.SafeReadAllLines(inFile) end

--- The file as text; none for an empty path or a missing file.
---@param inFile string
---@return string?
function Shell.Brivok.GameUtility.SafeReadAllText(inFile) end

--- Removes the folder with its whole content (read-only entries too).
---@param dirPath string
function Shell.Brivok.GameUtility.DeleteDirectory(dirPath) end

--- Deletes the folder's tree when it exists and makes the folder anew, empty.
---@param folderPath string
---@return boolean
function Shell.Brivok.GameUtility.SafeClearDir(folderPath) end

--- Deletes the folder's tree when it exists; true when nothing is left of it.
---@param folderPath string
---@return boolean
function Shell.Brivok.GameUtility.SafeDeleteDir(folderPath) end

--- Deletes the file when it exists; true when nothing is left of it.
---@param filePath string
---@return boolean
function Shell.Brivok.GameUtility.SafeDeleteFile(filePath) end

--- Moves the file over any destination.
---@param sourceFileName string
---@param destFileName string
---@return boolean
function Shell.Brivok.GameUtility.SafeRenameFile(sourceFileName, destFileName) end

--- Copies the file over any destination, creating the destination's folder.
---@param fromFile string
---@param toFile string
---@return boolean
function Shell.Brivok.GameUtility.SafeCopyFile(fromFile, toFile) end

--- The toolkit's housekeeping: every pool is emptied whenever a scene is loaded, by a persistent component that Helper::Startup creates.
---@class Shell.CustomDataStruct.CustomDataStructHelper : Shell.Engine.Component
---@field Instance Shell.CustomDataStruct.CustomDataStructHelper The one instance.
Shell.CustomDataStruct.CustomDataStructHelper = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.CustomDataStruct.CustomDataStructHelper:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.CustomDataStruct.CustomDataStructHelper:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.CustomDataStruct.CustomDataStructHelper:Dispose() end

---@class Shell.Brivok.FireBaseMgr : Shell.Engine.Component
---@field Instance Shell.Brivok.FireBaseMgr The one instance.
---@field token string
---@field onGetToken fun(arg1: string)
Shell.Brivok.FireBaseMgr = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.FireBaseMgr:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.FireBaseMgr:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.FireBaseMgr:Dispose() end

---@return string
function Shell.Brivok.FireBaseMgr:GetToken() end

--- Hands a message's text to GameMain.OnReceivedMessage as one string value; nothing happens while no script runtime exists.
---@param titleAndContent string
function Shell.Brivok.FireBaseMgr:OnReceivedMessage(titleAndContent) end

--- The push service's events.
---@param sender Shell.Engine.Object?
---@param token string
function Shell.Brivok.FireBaseMgr:OnTokenReceived(sender, token) end

---@param sender Shell.Engine.Object?
---@param from string
---@param data table?
function Shell.Brivok.FireBaseMgr:OnMessageReceived(sender, from, data) end

---@class Shell.Brivok.Share
---@field Instance Shell.Brivok.Share? Creates the instance on first use and runs its Init once.
Shell.Brivok.Share = {}

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.Share:Dispose() end

--- Forgets the instance without disposing it: call Dispose first to free its resources.
function Shell.Brivok.Share.Release() end

---@param text string
function Shell.Brivok.Share:ShareText(text) end

--- Opens `text` + `message` percent-encoded as a URI component (RFC 3986).
---@param text string
---@param message string
function Shell.Brivok.Share:ShareTextWithWhatsApp(text, message) end

---@param phoneNumber string
---@param message string
function Shell.Brivok.Share:SendSmsMessage(phoneNumber, message) end

---@param text string
function Shell.Brivok.Share.ShareText(text) end

--- Opens `text` + `message` percent-encoded as a URI component (RFC 3986).
---@param text string
---@param message string
function Shell.Brivok.Share.ShareTextWithWhatsApp(text, message) end

---@param phoneNumber string
---@param message string
function Shell.Brivok.Share.SendSmsMessage(phoneNumber, message) end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.Share.Dispose() end

---@class Shell.Brivok.WebViewTool : Shell.Engine.Component
Shell.Brivok.WebViewTool = {}

--- Loads the page; once it has loaded, calls initCallBack (if any) and shows it.
---@param url string
---@param initCallBack fun()
function Shell.Brivok.WebViewTool:LoadUrl(url, initCallBack) end

---@class Shell.Brivok.NativeGalleryHelper : Shell.Engine.Component
Shell.Brivok.NativeGalleryHelper = {}

--- Stores nothing; answers the callback with (false, reason) at once.
---@param image Shell.Engine.Texture2D?
---@param album string
---@param filename string
---@param callback fun(success: boolean, message: string)
function Shell.Brivok.NativeGalleryHelper:SaveImage(image, album, filename, callback) end

--- Base of everything the engine owns, and the handle that shell code keeps across frames.
---@class Shell.Engine.Object
---@field name string
Shell.Engine.Object = {}

---@return boolean
function Shell.Engine.Object:IsNull() end

--- Unique for the life of the process; never reused.
---@return integer
function Shell.Engine.Object:GetInstanceID() end

--- Destroys at the end of the frame (or after `delaySeconds` of scaled time).
---@param object Shell.Engine.Object?
---@overload fun(object: Shell.Engine.Object?, delaySeconds: number)
function Shell.Engine.Object.Destroy(object) end

--- Destroys now: callbacks run, then every ref to it reads null.
---@param object Shell.Engine.Object?
function Shell.Engine.Object.DestroyImmediate(object) end

--- Scene objects: a name, an active flag, a transform, components and children.
---@class Shell.Engine.GameObject : Shell.Engine.Object
---@overload fun(): Shell.Engine.GameObject
---@overload fun(name: string): Shell.Engine.GameObject
---@field transform Shell.Engine.Transform?
---@field parent Shell.Engine.GameObject?
---@field activeSelf boolean
---@field activeInHierarchy boolean
Shell.Engine.GameObject = {}

--- Creates an active root object with a Transform in the active scene.
---@param name string
---@return Shell.Engine.GameObject?
function Shell.Engine.GameObject.Create(name) end

--- The same with a RectTransform, for UI objects.
---@param name string
---@return Shell.Engine.GameObject?
function Shell.Engine.GameObject.CreateUI(name) end

--- The first active object with this name, in scene order, depth first.
---@param name string
---@return Shell.Engine.GameObject?
function Shell.Engine.GameObject.Find(name) end

--- Moves a root object into the persistent scene, which survives scene changes.
---@param object Shell.Engine.GameObject?
function Shell.Engine.GameObject.DontDestroyOnLoad(object) end

--- Activation runs Awake/OnEnable through the newly active part of the hierarchy, parents before children; deactivation runs OnDisable likewise and stops their frame tasks.
---@param active boolean
function Shell.Engine.GameObject:SetActive(active) end

---@generic T
---@param type T
---@return T?
function Shell.Engine.GameObject:GetComponent(type) end

---@generic T
---@param type T
---@return T?
function Shell.Engine.GameObject:AddComponent(type) end

--- Components: behaviour attached to a scene object, called by the frame loop.
---@class Shell.Engine.Component : Shell.Engine.Object
---@field gameObject Shell.Engine.GameObject?
---@field transform Shell.Engine.Transform?
---@field enabled boolean
---@field isActiveAndEnabled boolean Enabled, and its object active in the hierarchy.
Shell.Engine.Component = {}

---@generic T
---@param type T
---@return T?
function Shell.Engine.Component:GetComponent(type) end

--- Frame tasks run on this component: they stop when it is destroyed or its object is deactivated.
---@param task fun()|table
---@return integer
---@overload fun(self: Shell.Engine.Component, name: string): integer
function Shell.Engine.Component:StartFrameTask(task) end

--- Stops every task started by name `name`.
---@param handle integer
---@overload fun(self: Shell.Engine.Component, name: string)
function Shell.Engine.Component:StopFrameTask(handle) end

function Shell.Engine.Component:StopAllFrameTasks() end

---@param handle integer
---@return boolean
function Shell.Engine.Component:IsFrameTaskRunning(handle) end

--- Delayed calls in scaled time.
---@param name string
---@param delaySeconds number
---@param call fun()
function Shell.Engine.Component:Invoke(name, delaySeconds, call) end

--- Throws ArgumentException when `periodSeconds` is not positive.
---@param name string
---@param delaySeconds number
---@param periodSeconds number
---@param call fun()
function Shell.Engine.Component:InvokeRepeating(name, delaySeconds, periodSeconds, call) end

---@overload fun(self: Shell.Engine.Component, name: string)
function Shell.Engine.Component:CancelInvoke() end

---@return boolean
---@overload fun(self: Shell.Engine.Component, name: string): boolean
function Shell.Engine.Component:IsInvoking() end

--- Position, rotation and scale of a scene object, relative to its parent.
---@class Shell.Engine.Transform : Shell.Engine.Component
---@field parent Shell.Engine.Transform?
---@field root Shell.Engine.Transform?
---@field childCount integer
---@field localPosition Shell.Engine.Vector3
---@field localScale Shell.Engine.Vector3
---@field localEulerAngles Shell.Engine.Vector3
---@field position Shell.Engine.Vector3
---@field eulerAngles Shell.Engine.Vector3
---@field lossyScale Shell.Engine.Vector3
---@field right Shell.Engine.Vector3
---@field up Shell.Engine.Vector3
---@field forward Shell.Engine.Vector3
Shell.Engine.Transform = {}

--- Reparents the object (null: to the root of its scene).
---@param parent Shell.Engine.Transform?
---@overload fun(self: Shell.Engine.Transform, parent: Shell.Engine.Transform?, worldPositionStays: boolean)
function Shell.Engine.Transform:SetParent(parent) end

--- Throws IndexOutOfRangeException for a bad index.
---@param index integer
---@return Shell.Engine.Transform?
function Shell.Engine.Transform:GetChild(index) end

---@return integer
function Shell.Engine.Transform:GetSiblingIndex() end

---@param index integer
function Shell.Engine.Transform:SetSiblingIndex(index) end

function Shell.Engine.Transform:SetAsFirstSibling() end

function Shell.Engine.Transform:SetAsLastSibling() end

--- A child by name, or a path of names ("a/b/c"), inactive children included.
---@param path string
---@return Shell.Engine.Transform?
function Shell.Engine.Transform:Find(path) end

---@param ancestor Shell.Engine.Transform?
---@return boolean
function Shell.Engine.Transform:IsChildOf(ancestor) end

---@param point Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Transform:TransformPoint(point) end

---@param point Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Transform:InverseTransformPoint(point) end

---@param direction Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Transform:TransformDirection(direction) end

---@param direction Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Transform:InverseTransformDirection(direction) end

---@param worldOffset Shell.Engine.Vector3
function Shell.Engine.Transform:Translate(worldOffset) end

--- The transform of UI objects: a rectangle placed inside the parent's rectangle by anchors and a pivot.
---@class Shell.Engine.RectTransform : Shell.Engine.Transform
---@field anchorMin Shell.Engine.Vector2
---@field anchorMax Shell.Engine.Vector2
---@field pivot Shell.Engine.Vector2
---@field anchoredPosition Shell.Engine.Vector2
---@field sizeDelta Shell.Engine.Vector2
---@field offsetMin Shell.Engine.Vector2 Lower-left corner relative to the lower-left anchor; upper-right relative to upper-right.
---@field offsetMax Shell.Engine.Vector2
Shell.Engine.RectTransform = {}

--- The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
---@return Shell.Engine.Vector3[]
function Shell.Engine.RectTransform:GetWorldCorners() end

--- Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
---@param axis integer
---@param size number
function Shell.Engine.RectTransform:SetSizeWithCurrentAnchors(axis, size) end

---@class Shell.Engine.Vector2
---@overload fun(): Shell.Engine.Vector2
---@overload fun(x: number, y: number): Shell.Engine.Vector2
---@field x number
---@field y number
---@field zero Shell.Engine.Vector2
---@field one Shell.Engine.Vector2
---@field magnitude number
---@field sqrMagnitude number
---@field normalized Shell.Engine.Vector2
---@operator add(Shell.Engine.Vector2): Shell.Engine.Vector2
---@operator sub(Shell.Engine.Vector2): Shell.Engine.Vector2
---@operator mul(number): Shell.Engine.Vector2
---@operator mul(Shell.Engine.Vector2): Shell.Engine.Vector2
---@operator div(number): Shell.Engine.Vector2
---@operator unm: Shell.Engine.Vector2
Shell.Engine.Vector2 = {}

---@param current Shell.Engine.Vector2
---@param target Shell.Engine.Vector2
---@param maxDistanceDelta number
---@return Shell.Engine.Vector2
function Shell.Engine.Vector2.MoveTowards(current, target, maxDistanceDelta) end

---@param a Shell.Engine.Vector2
---@param b Shell.Engine.Vector2
---@return number
function Shell.Engine.Vector2.Dot(a, b) end

---@param a Shell.Engine.Vector2
---@param b Shell.Engine.Vector2
---@return number
function Shell.Engine.Vector2.Distance(a, b) end

---@param a Shell.Engine.Vector2
---@param b Shell.Engine.Vector2
---@param t number
---@return Shell.Engine.Vector2
function Shell.Engine.Vector2.Lerp(a, b, t) end

---@class Shell.Engine.Vector3
---@overload fun(): Shell.Engine.Vector3
---@overload fun(x: number, y: number, z: number): Shell.Engine.Vector3
---@overload fun(x: number, y: number): Shell.Engine.Vector3
---@field x number
---@field y number
---@field z number
---@field up Shell.Engine.Vector3
---@field down Shell.Engine.Vector3
---@field left Shell.Engine.Vector3
---@field right Shell.Engine.Vector3
---@field forward Shell.Engine.Vector3
---@field back Shell.Engine.Vector3
---@field zero Shell.Engine.Vector3
---@field one Shell.Engine.Vector3
---@field magnitude number
---@field sqrMagnitude number
---@field normalized Shell.Engine.Vector3
---@operator add(Shell.Engine.Vector3): Shell.Engine.Vector3
---@operator sub(Shell.Engine.Vector3): Shell.Engine.Vector3
---@operator mul(number): Shell.Engine.Vector3
---@operator mul(Shell.Engine.Vector3): Shell.Engine.Vector3
---@operator div(number): Shell.Engine.Vector3
---@operator unm: Shell.Engine.Vector3
Shell.Engine.Vector3 = {}

---@param a Shell.Engine.Vector3
---@param b Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Vector3.Cross(a, b) end

---@param current Shell.Engine.Vector3
---@param target Shell.Engine.Vector3
---@param maxDistanceDelta number
---@return Shell.Engine.Vector3
function Shell.Engine.Vector3.MoveTowards(current, target, maxDistanceDelta) end

---@param a Shell.Engine.Vector3
---@param b Shell.Engine.Vector3
---@return number
function Shell.Engine.Vector3.Dot(a, b) end

---@param a Shell.Engine.Vector3
---@param b Shell.Engine.Vector3
---@return number
function Shell.Engine.Vector3.Distance(a, b) end

---@param a Shell.Engine.Vector3
---@param b Shell.Engine.Vector3
---@param t number
---@return Shell.Engine.Vector3
function Shell.Engine.Vector3.Lerp(a, b, t) end

---@class Shell.Engine.Vector4
---@overload fun(): Shell.Engine.Vector4
---@overload fun(x: number, y: number, z: number, w: number): Shell.Engine.Vector4
---@field x number
---@field y number
---@field z number
---@field w number
---@field zero Shell.Engine.Vector4
---@field one Shell.Engine.Vector4
---@field magnitude number
---@field sqrMagnitude number
---@field normalized Shell.Engine.Vector4
---@operator add(Shell.Engine.Vector4): Shell.Engine.Vector4
---@operator sub(Shell.Engine.Vector4): Shell.Engine.Vector4
---@operator mul(number): Shell.Engine.Vector4
---@operator mul(Shell.Engine.Vector4): Shell.Engine.Vector4
---@operator div(number): Shell.Engine.Vector4
---@operator unm: Shell.Engine.Vector4
Shell.Engine.Vector4 = {}

---@param a Shell.Engine.Vector4
---@param b Shell.Engine.Vector4
---@return number
function Shell.Engine.Vector4.Dot(a, b) end

---@param a Shell.Engine.Vector4
---@param b Shell.Engine.Vector4
---@return number
function Shell.Engine.Vector4.Distance(a, b) end

---@param a Shell.Engine.Vector4
---@param b Shell.Engine.Vector4
---@param t number
---@return Shell.Engine.Vector4
function Shell.Engine.Vector4.Lerp(a, b, t) end

---@class Shell.Engine.Color
---@overload fun(r: number, g: number, b: number): Shell.Engine.Color
---@overload fun(r: number, g: number, b: number, a: number): Shell.Engine.Color
---@field r number
---@field g number
---@field b number
---@field a number
---@field white Shell.Engine.Color
---@field black Shell.Engine.Color
---@field clear Shell.Engine.Color
Shell.Engine.Color = {}

--- The wait-for-seconds instruction as a type of its own: scripts create it and yield it.
---@class Shell.Engine.WaitForSeconds
---@overload fun(seconds: number): Shell.Engine.WaitForSeconds
---@field seconds number
Shell.Engine.WaitForSeconds = {}

--- Frame time, read by shell code as the engine's static clock.
---@class Shell.Engine.Time
---@field deltaTime number
---@field unscaledDeltaTime number
---@field fixedDeltaTime number
---@field time number
---@field unscaledTime number
---@field realtimeSinceStartup number
---@field frameCount integer
---@field timeScale number
Shell.Engine.Time = {}

--- The preference store as shell code reads it: the current engine's PlayerPrefsStore.
---@class Shell.Engine.PlayerPrefs
Shell.Engine.PlayerPrefs = {}

---@param key string
---@param value integer
function Shell.Engine.PlayerPrefs.SetInt(key, value) end

---@param key string
---@return integer
---@overload fun(key: string, defaultValue: integer): integer
function Shell.Engine.PlayerPrefs.GetInt(key) end

---@param key string
---@param value number
function Shell.Engine.PlayerPrefs.SetFloat(key, value) end

---@param key string
---@return number
---@overload fun(key: string, defaultValue: number): number
function Shell.Engine.PlayerPrefs.GetFloat(key) end

---@param key string
---@param value string
function Shell.Engine.PlayerPrefs.SetString(key, value) end

---@param key string
---@return string
---@overload fun(key: string, defaultValue: string): string
function Shell.Engine.PlayerPrefs.GetString(key) end

---@param key string
---@return boolean
function Shell.Engine.PlayerPrefs.HasKey(key) end

---@param key string
function Shell.Engine.PlayerPrefs.DeleteKey(key) end

function Shell.Engine.PlayerPrefs.DeleteAll() end

function Shell.Engine.PlayerPrefs.Save() end

--- The log.
---@class Shell.Engine.Debug
Shell.Engine.Debug = {}

---@param message string
function Shell.Engine.Debug.Log(message) end

---@param message string
function Shell.Engine.Debug.LogWarning(message) end

---@param message string
function Shell.Engine.Debug.LogError(message) end

--- The application as the shell sees it: paths, platform, identity, frame rate, reachability, focus, quit and opened URLs.
---@class Shell.Engine.Application
---@field persistentDataPath string Paths with forward slashes and no trailing slash.
---@field streamingAssetsPath string
---@field dataPath string
---@field platform Shell.Engine.RuntimePlatform
---@field isMobilePlatform boolean
---@field identifier string
---@field version string
---@field productName string
---@field targetFrameRate integer Frames per second the real clock aims at; 0 or less runs frames back to back.
---@field internetReachability Shell.Engine.NetworkReachability
---@field isFocused boolean
---@field isQuitting boolean
Shell.Engine.Application = {}

--- Ends the run after the current frame.
function Shell.Engine.Application.Quit() end

--- Headless: the URL is recorded (and logged) instead of opened.
---@param url string
function Shell.Engine.Application.OpenURL(url) end

--- Base of the engine's assets: texts, textures, sprites, audio clips, materials, shaders and the bundle manifest.
---@class Shell.Engine.Asset : Shell.Engine.Object
Shell.Engine.Asset = {}

--- A text or binary file from a bundle, held as it was stored (no decoding of any kind).
---@class Shell.Engine.TextAsset : Shell.Engine.Asset
---@field text string The file's content; text() and bytes() are the same bytes.
---@field bytes string
Shell.Engine.TextAsset = {}

--- Textures: RGBA, 8 bits per channel, row 0 at the bottom as engines store them.
---@class Shell.Engine.Texture2D : Shell.Engine.Asset
---@field width integer
---@field height integer
Shell.Engine.Texture2D = {}

--- The same, held by the engine (Asset::Adopt).
---@param width integer
---@param height integer
---@return Shell.Engine.Texture2D?
function Shell.Engine.Texture2D.Create(width, height) end

--- Sprites: a rectangle of a texture with a pivot.
---@class Shell.Engine.Sprite : Shell.Engine.Asset
---@field texture Shell.Engine.Texture2D?
---@field rect Shell.Engine.Rect
---@field pivot Shell.Engine.Vector2 In pixels from the rectangle's lower-left corner, as engines report it.
---@field border Shell.Engine.Vector4
---@field pixelsPerUnit number
Shell.Engine.Sprite = {}

--- The same, held by the engine (Asset::Adopt).
---@param texture Shell.Engine.Texture2D?
---@param rect Shell.Engine.Rect
---@param pivot Shell.Engine.Vector2
---@return Shell.Engine.Sprite?
function Shell.Engine.Sprite.Create(texture, rect, pivot) end

--- Audio clips: a sound's layout and length, and the encoded file it plays from.
---@class Shell.Engine.AudioClip : Shell.Engine.Asset
---@field length number Seconds.
---@field channels integer
---@field frequency integer
Shell.Engine.AudioClip = {}

--- Web requests: HTTP GET and POST over libcurl, and local files read the same way.
---@class Shell.Engine.WebRequest
---@field url string
---@field method string
---@field timeout integer
---@field isDone boolean
---@field result Shell.Engine.WebRequestResult
---@field error string Empty unless the request failed.
---@field responseCode integer The last HTTP status received; 200 for a file read; 0 when no response came.
---@field downloadProgress number Share of the body received, 0 to 1: 0 while the length is unknown, 1 once done.
---@field text string
---@field bytes string
---@field downloadHandlerError string
Shell.Engine.WebRequest = {}

---@param url string
---@return Shell.Engine.WebRequest?
function Shell.Engine.WebRequest.Get(url) end

--- POST of `body` as it is, labelled with `contentType` (no label when empty).
---@param url string
---@param body string
---@param contentType string
---@return Shell.Engine.WebRequest?
function Shell.Engine.WebRequest.Post(url, body, contentType) end

--- A request of any method with a buffer download handler and no body.
---@param url string
---@param method string
---@return Shell.Engine.WebRequest?
function Shell.Engine.WebRequest.Create(url, method) end

--- Setters throw InvalidOperationException once the request has been sent.
---@param name string
---@param value string
function Shell.Engine.WebRequest:SetRequestHeader(name, value) end

---@param name string
---@return string?
function Shell.Engine.WebRequest:GetRequestHeader(name) end

--- Replaces the body; sets "Content-Type" unless `contentType` is empty.
---@param body string
---@param contentType string
function Shell.Engine.WebRequest:SetUploadData(body, contentType) end

--- Seconds for the whole request, 0 for none.
---@param seconds integer
function Shell.Engine.WebRequest:SetTimeout(seconds) end

---@param onBody fun(body: string)
function Shell.Engine.WebRequest:SetDownloadHandlerScript(onBody) end

--- Starts the request.
---@return Shell.Engine.WebRequestAsyncOperation?
function Shell.Engine.WebRequest:SendWebRequest() end

--- Ends a running request at once as a connection error "Request aborted"; does nothing otherwise.
function Shell.Engine.WebRequest:Abort() end

--- Aborts a running request and drops the download handler; the request cannot be sent afterwards.
function Shell.Engine.WebRequest:Dispose() end

---@param name string
---@return string?
function Shell.Engine.WebRequest:GetResponseHeader(name) end

--- What SendWebRequest returns: a waitable (frame tasks `co_await` it) that keeps its request alive.
---@class Shell.Engine.WebRequestAsyncOperation
---@field isDone boolean
---@field progress number
---@field webRequest Shell.Engine.WebRequest?
Shell.Engine.WebRequestAsyncOperation = {}

--- Axis-aligned rectangle: position is the minimum corner.
---@class Shell.Engine.Rect
---@overload fun(): Shell.Engine.Rect
---@overload fun(x: number, y: number, width: number, height: number): Shell.Engine.Rect
---@field x number
---@field y number
---@field width number
---@field height number
---@field xMin number
---@field yMin number
---@field xMax number
---@field yMax number
---@field position Shell.Engine.Vector2
---@field size Shell.Engine.Vector2
---@field center Shell.Engine.Vector2
Shell.Engine.Rect = {}

---@param xmin number
---@param ymin number
---@param xmax number
---@param ymax number
---@return Shell.Engine.Rect
function Shell.Engine.Rect.MinMaxRect(xmin, ymin, xmax, ymax) end

--- Half-open on the maximum edges, as engines test points against rectangles.
---@param point Shell.Engine.Vector2
---@return boolean
---@overload fun(self: Shell.Engine.Rect, point: Shell.Engine.Vector3): boolean
function Shell.Engine.Rect:Contains(point) end

---@param other Shell.Engine.Rect
---@return boolean
function Shell.Engine.Rect:Overlaps(other) end

--- Padding of a layout group, in UI units.
---@class Shell.Engine.RectOffset
---@overload fun(): Shell.Engine.RectOffset
---@overload fun(left: integer, right: integer, top: integer, bottom: integer): Shell.Engine.RectOffset
---@field left integer
---@field right integer
---@field top integer
---@field bottom integer
---@field horizontal integer
---@field vertical integer
Shell.Engine.RectOffset = {}

---@class Shell.Engine.Quaternion
---@overload fun(): Shell.Engine.Quaternion
---@overload fun(x: number, y: number, z: number, w: number): Shell.Engine.Quaternion
---@field x number
---@field y number
---@field z number
---@field w number
---@field identity Shell.Engine.Quaternion
---@field eulerAngles Shell.Engine.Vector3
---@operator mul(Shell.Engine.Quaternion): Shell.Engine.Quaternion
---@operator mul(Shell.Engine.Vector3): Shell.Engine.Vector3
Shell.Engine.Quaternion = {}

---@param x number
---@param y number
---@param z number
---@return Shell.Engine.Quaternion
---@overload fun(euler: Shell.Engine.Vector3): Shell.Engine.Quaternion
function Shell.Engine.Quaternion.Euler(x, y, z) end

---@param angle number
---@param axis Shell.Engine.Vector3
---@return Shell.Engine.Quaternion
function Shell.Engine.Quaternion.AngleAxis(angle, axis) end

---@param rotation Shell.Engine.Quaternion
---@return Shell.Engine.Quaternion
function Shell.Engine.Quaternion.Inverse(rotation) end

---@param a Shell.Engine.Quaternion
---@param b Shell.Engine.Quaternion
---@param t number
---@return Shell.Engine.Quaternion
function Shell.Engine.Quaternion.Slerp(a, b, t) end

---@param a Shell.Engine.Quaternion
---@param b Shell.Engine.Quaternion
---@param t number
---@return Shell.Engine.Quaternion
function Shell.Engine.Quaternion.Lerp(a, b, t) end

---@param a Shell.Engine.Quaternion
---@param b Shell.Engine.Quaternion
---@return number
function Shell.Engine.Quaternion.Angle(a, b) end

---@param a Shell.Engine.Quaternion
---@param b Shell.Engine.Quaternion
---@return number
function Shell.Engine.Quaternion.Dot(a, b) end

--- A half-line from `origin` along `direction`, which is kept at length 1 (zero stays zero).
---@class Shell.Engine.Ray
---@overload fun(origin: Shell.Engine.Vector3, direction: Shell.Engine.Vector3): Shell.Engine.Ray
---@field origin Shell.Engine.Vector3
---@field direction Shell.Engine.Vector3
Shell.Engine.Ray = {}

---@param distance number
---@return Shell.Engine.Vector3
function Shell.Engine.Ray:GetPoint(distance) end

---@class Shell.Engine.Ray2D
---@overload fun(origin: Shell.Engine.Vector2, direction: Shell.Engine.Vector2): Shell.Engine.Ray2D
---@field origin Shell.Engine.Vector2
---@field direction Shell.Engine.Vector2
Shell.Engine.Ray2D = {}

---@param distance number
---@return Shell.Engine.Vector2
function Shell.Engine.Ray2D:GetPoint(distance) end

--- An axis-aligned box by its centre and half its size.
---@class Shell.Engine.Bounds
---@overload fun(center: Shell.Engine.Vector3, size: Shell.Engine.Vector3): Shell.Engine.Bounds
---@field center Shell.Engine.Vector3
---@field extents Shell.Engine.Vector3
---@field size Shell.Engine.Vector3
---@field min Shell.Engine.Vector3
---@field max Shell.Engine.Vector3
Shell.Engine.Bounds = {}

---@param min Shell.Engine.Vector3
---@param max Shell.Engine.Vector3
function Shell.Engine.Bounds:SetMinMax(min, max) end

--- Edges included.
---@param point Shell.Engine.Vector3
---@return boolean
function Shell.Engine.Bounds:Contains(point) end

---@param bounds Shell.Engine.Bounds
---@return boolean
function Shell.Engine.Bounds:Intersects(bounds) end

--- Grows to take in `point`.
---@param point Shell.Engine.Vector3
---@overload fun(self: Shell.Engine.Bounds, bounds: Shell.Engine.Bounds)
function Shell.Engine.Bounds:Encapsulate(point) end

--- Grows by `amount` along every axis (half on each side).
---@param amount number
function Shell.Engine.Bounds:Expand(amount) end

---@param point Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Bounds:ClosestPoint(point) end

--- The root of a piece of UI.
---@class Shell.Engine.Canvas : Shell.Engine.Component
---@field sortingOrder integer
---@field overrideSorting boolean A nested canvas sorts on its own only when this is set.
---@field scaleFactor number Screen pixels per UI unit; a CanvasScaler sets it.
---@field isRootCanvas boolean
---@field renderMode Shell.Engine.RenderMode
Shell.Engine.Canvas = {}

--- Lays a root canvas over the screen at its scale factor.
function Shell.Engine.Canvas:Refresh() end

--- Scales a canvas to the screen: a constant factor, or relative to a reference resolution matching width or height (or a blend of both).
---@class Shell.Engine.CanvasScaler : Shell.Engine.Component
---@field uiScaleMode Shell.Engine.ScaleMode
---@field scaleFactor number
---@field referenceResolution Shell.Engine.Vector2
---@field screenMatchMode Shell.Engine.ScreenMatchMode
---@field matchWidthOrHeight number
Shell.Engine.CanvasScaler = {}

--- The factor the current screen gets.
---@return number
function Shell.Engine.CanvasScaler:ComputeScaleFactor() end

function Shell.Engine.CanvasScaler:Apply() end

--- Fades and blocks a subtree of UI as one.
---@class Shell.Engine.CanvasGroup : Shell.Engine.Component
---@field alpha number
---@field interactable boolean
---@field blocksRaycasts boolean
---@field ignoreParentGroups boolean
Shell.Engine.CanvasGroup = {}

---@class Shell.Engine.RaycastResult
---@field gameObject Shell.Engine.GameObject?
---@field sortingOrder integer
---@field depth integer
Shell.Engine.RaycastResult = {}

--- Ray casts against the graphics of its own canvas only (the event system casts against all).
---@class Shell.Engine.GraphicRaycaster : Shell.Engine.Component
---@field ignoreReversedGraphics boolean
Shell.Engine.GraphicRaycaster = {}

--- Every element of this raycaster's canvas under the point, top-most first.
---@param screenPoint Shell.Engine.Vector2
---@return Shell.Engine.RaycastResult[]
function Shell.Engine.GraphicRaycaster:Raycast(screenPoint) end

--- Visible UI elements.
---@class Shell.Engine.Graphic : Shell.Engine.Component
---@field color Shell.Engine.Color
---@field raycastTarget boolean Whether the element can be hit by the pointer.
---@field material any?
---@field rectTransform Shell.Engine.RectTransform?
---@field canvas Shell.Engine.Canvas? The nearest canvas at or above this object, or null when the element is outside any.
Shell.Engine.Graphic = {}

--- A sprite.
---@class Shell.Engine.Image : Shell.Engine.Graphic
---@field sprite Shell.Engine.Sprite?
---@field type Shell.Engine.ImageType
---@field fillAmount number
---@field preserveAspect boolean
Shell.Engine.Image = {}

--- Sizes the element to the sprite's pixel size (at 100 pixels per UI unit, as sprites are authored).
function Shell.Engine.Image:SetNativeSize() end

--- A whole texture.
---@class Shell.Engine.RawImage : Shell.Engine.Graphic
---@field texture Shell.Engine.Texture2D?
---@field uvRect Shell.Engine.Rect
Shell.Engine.RawImage = {}

--- Sizes the element to the texture's pixel size times the uv rectangle's size.
function Shell.Engine.RawImage:SetNativeSize() end

--- A plain text label.
---@class Shell.Engine.Text : Shell.Engine.Graphic
---@field text string
---@field fontSize integer
Shell.Engine.Text = {}

--- UI controls: buttons, toggles and sliders, driven by the event system's pointer events.
---@class Shell.Engine.Selectable : Shell.Engine.Component
---@field interactable boolean
Shell.Engine.Selectable = {}

--- Interactable itself, active and enabled, and not switched off by a canvas group above.
---@return boolean
function Shell.Engine.Selectable:IsInteractable() end

---@class Shell.Engine.ButtonClickedEvent
---@field listenerCount integer
Shell.Engine.ButtonClickedEvent = {}

---@param call fun()
---@return integer
function Shell.Engine.ButtonClickedEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ButtonClickedEvent:RemoveListener(id) end

function Shell.Engine.ButtonClickedEvent:RemoveAllListeners() end

function Shell.Engine.ButtonClickedEvent:Invoke() end

---@class Shell.Engine.Button : Shell.Engine.Selectable
---@field onClick Shell.Engine.ButtonClickedEvent
Shell.Engine.Button = {}

---@class Shell.Engine.ToggleEvent
---@field listenerCount integer
Shell.Engine.ToggleEvent = {}

---@param call fun(arg1: boolean)
---@return integer
function Shell.Engine.ToggleEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ToggleEvent:RemoveListener(id) end

function Shell.Engine.ToggleEvent:RemoveAllListeners() end

---@param arg1 boolean
function Shell.Engine.ToggleEvent:Invoke(arg1) end

---@class Shell.Engine.Toggle : Shell.Engine.Selectable
---@field isOn boolean
---@field group Shell.Engine.ToggleGroup?
---@field onValueChanged Shell.Engine.ToggleEvent
Shell.Engine.Toggle = {}

---@param value boolean
function Shell.Engine.Toggle:SetIsOnWithoutNotify(value) end

--- At most one toggle of a group on at a time; without allowSwitchOff, one always stays on.
---@class Shell.Engine.ToggleGroup : Shell.Engine.Component
---@field allowSwitchOff boolean
Shell.Engine.ToggleGroup = {}

--- Joins `toggle` to this group (leaving any other group).
---@param toggle Shell.Engine.Toggle?
function Shell.Engine.ToggleGroup:RegisterToggle(toggle) end

---@param toggle Shell.Engine.Toggle?
function Shell.Engine.ToggleGroup:UnregisterToggle(toggle) end

--- Turns every other toggle off.
---@param toggle Shell.Engine.Toggle?
function Shell.Engine.ToggleGroup:NotifyToggleOn(toggle) end

---@return boolean
function Shell.Engine.ToggleGroup:AnyTogglesOn() end

---@return Shell.Engine.Toggle?[]
function Shell.Engine.ToggleGroup:ActiveToggles() end

--- Turns every toggle off, whether switching off is allowed or not.
function Shell.Engine.ToggleGroup:SetAllTogglesOff() end

---@class Shell.Engine.SliderEvent
---@field listenerCount integer
Shell.Engine.SliderEvent = {}

---@param call fun(arg1: number)
---@return integer
function Shell.Engine.SliderEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.SliderEvent:RemoveListener(id) end

function Shell.Engine.SliderEvent:RemoveAllListeners() end

---@param arg1 number
function Shell.Engine.SliderEvent:Invoke(arg1) end

--- A horizontal slider, minimum on the left.
---@class Shell.Engine.Slider : Shell.Engine.Selectable
---@field minValue number
---@field maxValue number
---@field wholeNumbers boolean
---@field value number
---@field normalizedValue number
---@field onValueChanged Shell.Engine.SliderEvent
Shell.Engine.Slider = {}

---@param value number
function Shell.Engine.Slider:SetValueWithoutNotify(value) end

---@class Shell.Engine.InputFieldChangeEvent
---@field listenerCount integer
Shell.Engine.InputFieldChangeEvent = {}

---@param call fun(arg1: string)
---@return integer
function Shell.Engine.InputFieldChangeEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.InputFieldChangeEvent:RemoveListener(id) end

function Shell.Engine.InputFieldChangeEvent:RemoveAllListeners() end

---@param arg1 string
function Shell.Engine.InputFieldChangeEvent:Invoke(arg1) end

---@class Shell.Engine.InputFieldEndEditEvent
---@field listenerCount integer
Shell.Engine.InputFieldEndEditEvent = {}

---@param call fun(arg1: string)
---@return integer
function Shell.Engine.InputFieldEndEditEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.InputFieldEndEditEvent:RemoveListener(id) end

function Shell.Engine.InputFieldEndEditEvent:RemoveAllListeners() end

---@param arg1 string
function Shell.Engine.InputFieldEndEditEvent:Invoke(arg1) end

---@class Shell.Engine.InputFieldSubmitEvent
---@field listenerCount integer
Shell.Engine.InputFieldSubmitEvent = {}

---@param call fun(arg1: string)
---@return integer
function Shell.Engine.InputFieldSubmitEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.InputFieldSubmitEvent:RemoveListener(id) end

function Shell.Engine.InputFieldSubmitEvent:RemoveAllListeners() end

---@param arg1 string
function Shell.Engine.InputFieldSubmitEvent:Invoke(arg1) end

--- A single-line or multi-line text entry.
---@class Shell.Engine.InputField : Shell.Engine.Selectable
---@field text string
---@field textComponent Shell.Engine.Text?
---@field placeholder Shell.Engine.Graphic?
---@field contentType Shell.Engine.InputFieldContentType
---@field lineType Shell.Engine.InputFieldLineType
---@field characterLimit integer Code points; 0 for no limit.
---@field readOnly boolean
---@field isFocused boolean
---@field onValueChanged Shell.Engine.InputFieldChangeEvent
---@field onEndEdit Shell.Engine.InputFieldEndEditEvent
---@field onSubmit Shell.Engine.InputFieldSubmitEvent
Shell.Engine.InputField = {}

---@param text string
function Shell.Engine.InputField:SetTextWithoutNotify(text) end

function Shell.Engine.InputField:ActivateInputField() end

--- Ends the edit: raises onEndEdit with the text.
function Shell.Engine.InputField:DeactivateInputField() end

--- Typed characters: "\b" deletes the last character; "\n" submits a single-line or multi-line-submit field (onSubmit, then the edit ends) and breaks the line otherwise.
---@param typed string
function Shell.Engine.InputField:ProcessText(typed) end

---@class Shell.Engine.ScrollEvent
---@field listenerCount integer
Shell.Engine.ScrollEvent = {}

---@param call fun(arg1: number)
---@return integer
function Shell.Engine.ScrollEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ScrollEvent:RemoveListener(id) end

function Shell.Engine.ScrollEvent:RemoveAllListeners() end

---@param arg1 number
function Shell.Engine.ScrollEvent:Invoke(arg1) end

---@class Shell.Engine.Scrollbar : Shell.Engine.Selectable
---@field value number
---@field size number The handle's share of the bar, [0, 1].
---@field numberOfSteps integer
---@field direction Shell.Engine.ScrollbarDirection
---@field handleRect Shell.Engine.RectTransform?
---@field onValueChanged Shell.Engine.ScrollEvent
Shell.Engine.Scrollbar = {}

---@param value number
function Shell.Engine.Scrollbar:SetValueWithoutNotify(value) end

---@class Shell.Engine.ScrollRectEvent
---@field listenerCount integer
Shell.Engine.ScrollRectEvent = {}

---@param call fun(arg1: Shell.Engine.Vector2)
---@return integer
function Shell.Engine.ScrollRectEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ScrollRectEvent:RemoveListener(id) end

function Shell.Engine.ScrollRectEvent:RemoveAllListeners() end

---@param arg1 Shell.Engine.Vector2
function Shell.Engine.ScrollRectEvent:Invoke(arg1) end

--- Scroll views and scroll bars.
---@class Shell.Engine.ScrollRect : Shell.Engine.Component
---@field content Shell.Engine.RectTransform?
---@field viewport Shell.Engine.RectTransform? The visible window; its own rectangle when unset.
---@field horizontal boolean
---@field vertical boolean
---@field movementType Shell.Engine.MovementType
---@field elasticity number
---@field inertia boolean
---@field decelerationRate number
---@field scrollSensitivity number
---@field horizontalScrollbar Shell.Engine.Scrollbar?
---@field verticalScrollbar Shell.Engine.Scrollbar?
---@field velocity Shell.Engine.Vector2
---@field normalizedPosition Shell.Engine.Vector2
---@field horizontalNormalizedPosition number
---@field verticalNormalizedPosition number
---@field onValueChanged Shell.Engine.ScrollRectEvent Raised with the normalised position whenever the content moves.
Shell.Engine.ScrollRect = {}

function Shell.Engine.ScrollRect:StopMovement() end

---@class Shell.Engine.GridLayoutGroup : Shell.Engine.Component
---@field padding Shell.Engine.RectOffset
---@field cellSize Shell.Engine.Vector2
---@field spacing Shell.Engine.Vector2
---@field startCorner Shell.Engine.GridLayoutCorner
---@field startAxis Shell.Engine.GridLayoutAxis
---@field childAlignment Shell.Engine.TextAnchor
---@field constraint Shell.Engine.GridLayoutConstraint
---@field constraintCount integer
Shell.Engine.GridLayoutGroup = {}

function Shell.Engine.GridLayoutGroup:SetLayout() end

---@param axis integer
---@return number
function Shell.Engine.GridLayoutGroup:GetPreferredSize(axis) end

--- Sizes its own rectangle along each axis to the minimum or preferred size of what it holds: a layout group on the same object, else a layout element, else a text label.
---@class Shell.Engine.ContentSizeFitter : Shell.Engine.Component
---@field horizontalFit Shell.Engine.FitMode
---@field verticalFit Shell.Engine.FitMode
Shell.Engine.ContentSizeFitter = {}

function Shell.Engine.ContentSizeFitter:SetLayoutHorizontal() end

function Shell.Engine.ContentSizeFitter:SetLayoutVertical() end

--- Size wishes of one element for the layout around it; -1 leaves a value unset.
---@class Shell.Engine.LayoutElement : Shell.Engine.Component
---@field ignoreLayout boolean
---@field minWidth number
---@field minHeight number
---@field preferredWidth number
---@field preferredHeight number
---@field flexibleWidth number
---@field flexibleHeight number
---@field layoutPriority integer
Shell.Engine.LayoutElement = {}

---@class Shell.Engine.PointerEventData
---@field pointerId integer
---@field position Shell.Engine.Vector2
---@field delta Shell.Engine.Vector2
---@field pressPosition Shell.Engine.Vector2
---@field pressWorldPosition Shell.Engine.Vector3
---@field pointerEnter Shell.Engine.GameObject?
---@field pointerPress Shell.Engine.GameObject?
---@field rawPointerPress Shell.Engine.GameObject?
---@field pointerDrag Shell.Engine.GameObject?
---@field eligibleForClick boolean
---@field dragging boolean
Shell.Engine.PointerEventData = {}

--- Pointer input for UI.
---@class Shell.Engine.EventSystem : Shell.Engine.Component
---@field current Shell.Engine.EventSystem? The first enabled event system on an active object, or null.
---@field pixelDragThreshold number
Shell.Engine.EventSystem = {}

--- Every UI element under the point that can take input, top-most first: higher canvas sorting order first, then later in drawing order first.
---@param screenPoint Shell.Engine.Vector2
---@return Shell.Engine.RaycastResult[]
function Shell.Engine.EventSystem:RaycastAll(screenPoint) end

--- Whether the pointer's last position lies over a UI element; -1 asks about any pointer.
---@return boolean
---@overload fun(self: Shell.Engine.EventSystem, pointerId: integer): boolean
function Shell.Engine.EventSystem:IsPointerOverGameObject() end

--- Down and up at the same point.
---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:Tap(screenPoint) end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:PointerDown(screenPoint) end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:PointerMove(screenPoint) end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:PointerUp(screenPoint) end

--- Pointer events of one element, each kind handed to the listeners of its entries.
---@class Shell.Engine.EventTrigger : Shell.Engine.Component
---@field entryCount integer
Shell.Engine.EventTrigger = {}

---@param eventID Shell.Engine.EventTriggerType
---@param call fun(arg1: Shell.Engine.PointerEventData)
---@return integer
function Shell.Engine.EventTrigger:AddListener(eventID, call) end

--- Switches its object's scale between 1 and 0: shown, then hidden every `timeInterval` seconds, `blinkCount` times, and shown again at the end when `endShow`.
---@class Shell.Brivok.PlayBlink : Shell.Engine.Component
---@field timeInterval number
---@field blinkCount integer
---@field endShow boolean
Shell.Brivok.PlayBlink = {}

--- Starts a blink from the beginning, whatever it was doing.
function Shell.Brivok.PlayBlink:Play() end

--- A full-screen water ripple drawn as an image pass of the camera it sits on: up to three droplets at a time (reused round-robin), a wave profile baked once into a 2048 × 1 alpha texture, and seven shader parameters refreshed every frame:   "_Drop1" … "_Drop3"  (x × aspect, y, age in seconds, 0) of droplets 0 … 2   "_SeaLevel"          seaLevel   "_Reflection"        reflectionColor   "_Params1"           (aspect, 1, 1 / waveSpeed, 0)   "_Params2"           (1, 1 / aspect, refractionStrength, reflectionStrength) and the profile in "_GradTex".
---@class Shell.Brivok.RippleEffect : Shell.Engine.Component
---@field Instance Shell.Brivok.RippleEffect The one instance.
---@field c Shell.Engine.Camera?
---@field seaLevel number
---@field waveform Shell.Engine.AnimationCurve
---@field refractionStrength number
---@field reflectionColor Shell.Engine.Color
---@field reflectionStrength number
---@field waveSpeed number
Shell.Brivok.RippleEffect = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.RippleEffect:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.RippleEffect:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.RippleEffect:Dispose() end

---@param seaLevel_ number
function Shell.Brivok.RippleEffect:SetSeaLevel(seaLevel_) end

--- A droplet at (x, y) with age 0: droplet number dropCount modulo 3.
---@param x number
---@param y number
function Shell.Brivok.RippleEffect:Emit(x, y) end

--- Hands the animation events named "Event" to the scripts' callback, with the event's string.
---@class Shell.Brivok.AnimatorEvent : Shell.Engine.Component
---@field OnEvent fun(arg1: string)
Shell.Brivok.AnimatorEvent = {}

---@param _eventName string
function Shell.Brivok.AnimatorEvent:Event(_eventName) end

--- The base of the recycling list and grid views: reveals items one after another at intervals read from a curve, and can size its own content rectangle from the item count.
---@class Shell.ABaseLoopView : Shell.Engine.Component
Shell.ABaseLoopView = {}

function Shell.ABaseLoopView:ResetDisplayInterval() end

---@return integer
function Shell.ABaseLoopView:GetLastDisplayIndex() end

--- With ControlSelfSize: the view's size delta becomes (2·padding.x + padding.width + childSize.x × count, 2·padding.y + padding.height + childSize.y × count).
---@param count integer
function Shell.ABaseLoopView:CalculateSize(count) end

--- A minimal recycling list: items are made by the supplier for the indices inside the window [first, first + visibleCount) and handed back (deactivated, kept for reuse) when the window moves past them.
---@class Shell.RecyclingListView : Shell.ABaseLoopView
---@field itemCount integer
---@field visibleCount integer
Shell.RecyclingListView = {}

---@param itemCount integer
---@param supplier fun(arg1: Shell.RecyclingListView, arg2: integer): Shell.Engine.GameObject?
function Shell.RecyclingListView:InitListView(itemCount, supplier) end

--- Sizes the content first (CalculateSize) when the count changes.
---@param itemCount integer
function Shell.RecyclingListView:SetListItemCount(itemCount) end

--- Scrolls so that `index` is the first visible item.
---@param index integer
function Shell.RecyclingListView:MovePanelToItemIndex(index) end

--- The item shown for an index, or null.
---@param index integer
---@return Shell.Engine.GameObject?
function Shell.RecyclingListView:GetShownItemByItemIndex(index) end

--- A recycled item to reuse (deactivated), or null.
---@return Shell.Engine.GameObject?
function Shell.RecyclingListView:TakeRecycledItem() end

--- A minimal recycling grid: cells in rows of `columnCount`; item index = row × columnCount + column.
---@class Shell.RecyclingGridView : Shell.ABaseLoopView
---@field columnCount integer
---@field visibleRows integer
Shell.RecyclingGridView = {}

---@param itemCount integer
---@param supplier fun(arg1: Shell.RecyclingGridView, arg2: integer, arg3: integer, arg4: integer): Shell.Engine.GameObject?
function Shell.RecyclingGridView:InitGridView(itemCount, supplier) end

---@param itemCount integer
function Shell.RecyclingGridView:SetListItemCount(itemCount) end

---@param row integer
function Shell.RecyclingGridView:MovePanelToRow(row) end

---@param index integer
---@return Shell.Engine.GameObject?
function Shell.RecyclingGridView:GetShownItemByItemIndex(index) end

--- Flies its own object with an ease identifier; the flight can be cancelled or completed.
---@class Shell.Brivok.FlyTool : Shell.Engine.Component
---@field ease Shell.Engine.Ease
Shell.Brivok.FlyTool = {}

---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyTool:FlyPos(startPos, tarPos, time, oncomplate) end

---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyTool:FlyLocalPos(startPos, tarPos, time, oncomplate) end

---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyTool:FlyTF(start, tar, time, oncomplate) end

---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyTool:FlyTFRandom(start, tar, time, oncomplate) end

--- Stops the flight where it is; its callback never runs.
function Shell.Brivok.FlyTool:CancelFly() end

--- Runs the flight's end now (final placement and callback, once) and stops it.
function Shell.Brivok.FlyTool:CompleteFly() end

--- The same flights with an animation curve as the ease.
---@class Shell.Brivok.FlyToolAnimationCurve : Shell.Engine.Component
---@field curve Shell.Engine.AnimationCurve
Shell.Brivok.FlyToolAnimationCurve = {}

---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyToolAnimationCurve:FlyPos(startPos, tarPos, time, oncomplate) end

---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyToolAnimationCurve:FlyLocalPos(startPos, tarPos, time, oncomplate) end

---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyToolAnimationCurve:FlyTF(start, tar, time, oncomplate) end

---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyToolAnimationCurve:FlyTFRandom(start, tar, time, oncomplate) end

--- World and local flights with a curve as the ease, stopped explicitly with Dispose.
---@class Shell.Brivok.FlyCurveTool : Shell.Engine.Component
---@field Curve Shell.Engine.AnimationCurve
Shell.Brivok.FlyCurveTool = {}

---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyCurveTool:FlyPos(startPos, tarPos, time, oncomplate) end

---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.FlyCurveTool:FlyLocalPos(startPos, tarPos, time, oncomplate) end

--- Stops the flight without completing it.
function Shell.Brivok.FlyCurveTool:Dispose() end

--- Static flights of any node with a given ease; each returns its tween, which the caller stops when it wants to.
---@class Shell.Brivok.FlyToolStatic
Shell.Brivok.FlyToolStatic = {}

---@param transform Shell.Engine.Transform?
---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween?
function Shell.Brivok.FlyToolStatic.FlyPos(transform, startPos, tarPos, time, ease, oncomplate) end

---@param transform Shell.Engine.Transform?
---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween?
function Shell.Brivok.FlyToolStatic.FlyLocalPos(transform, startPos, tarPos, time, ease, oncomplate) end

---@param transform Shell.Engine.Transform?
---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween?
function Shell.Brivok.FlyToolStatic.FlyTF(transform, start, tar, time, ease, oncomplate) end

---@param transform Shell.Engine.Transform?
---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween?
function Shell.Brivok.FlyToolStatic.FlyTFRandom(transform, start, tar, time, ease, oncomplate) end

--- Flies its object along a quadratic Bézier curve sampled into a path: from `start` through the pull of `mid` to `end`.
---@class Shell.Brivok.BezierFly : Shell.Engine.Component
---@field ease Shell.Engine.Ease
Shell.Brivok.BezierFly = {}

--- Stops a previous flight (without completing it), then tweens the world position through PathPoints(start, mid, end, count) over `timeLength` seconds (full 3-D path, resolution 10).
---@param start Shell.Engine.Vector3
---@param mid Shell.Engine.Vector3
---@param end Shell.Engine.Vector3
---@param count integer
---@param timeLength number
---@param pathType Shell.Engine.PathType
---@param callBack fun(arg1: Shell.Engine.Transform?)
function Shell.Brivok.BezierFly:Fly(start, mid, end, count, timeLength, pathType, callBack) end

--- A two-phase particle flight: first along authored points while growing from a tenth of its size, then, `delayFly` seconds after the start, from wherever it is to a target that shares its parent.
---@class Shell.ParMove : Shell.Engine.Component
Shell.ParMove = {}

--- Restarts the flight towards `target` from the position recorded before the first frame.
---@param target Shell.Engine.Transform?
function Shell.ParMove:Play(target) end

--- Skeleton helpers placed in object templates: one UI skeleton with its counter label and flight tool (SkelecionGraphicUtil); one world-space skeleton with the effects and canvases around it (SpineParam); a list of particle systems (EffectLayer).
---@class Shell.Brivok.SkelecionGraphicUtil : Shell.Engine.Component
---@field skelecionGraphic Shell.Engine.SkeletonUIView?
Shell.Brivok.SkelecionGraphicUtil = {}

--- Track 1, looping.
---@param name string
function Shell.Brivok.SkelecionGraphicUtil:PlaySpineAnimation(name) end

--- The empty animation (no mix) on every track from 0 to the number of animations the skeleton's data has, that number included.
function Shell.Brivok.SkelecionGraphicUtil:PauseSpineAniamtion() end

--- The counter label shows `content`.
---@param content string
function Shell.Brivok.SkelecionGraphicUtil:SetTimes(content) end

--- Flies the flight tool from where it is to `tarPos`; at the end the counter label goes back to (0, 0, 0) and empties, then `oncomplate` runs.
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.SkelecionGraphicUtil:FlyPos(tarPos, time, oncomplate) end

---@class Shell.Brivok.SpineParam : Shell.Engine.Component
Shell.Brivok.SpineParam = {}

--- The skeleton's renderer gets `order`, the effects `order` − 2 (behind it).
---@param order integer
function Shell.Brivok.SpineParam:SetOrderinLayer(order) end

--- The skeleton and the effects all get `order`.
---@param order integer
function Shell.Brivok.SpineParam:SetOrderinLayerSame(order) end

---@param order integer
function Shell.Brivok.SpineParam:SetEffectLayer(order) end

---@param order integer
function Shell.Brivok.SpineParam:SetEffectHigher(order) end

function Shell.Brivok.SpineParam:HideEffect() end

function Shell.Brivok.SpineParam:ShowEffect() end

function Shell.Brivok.SpineParam:HideHigherEffect() end

function Shell.Brivok.SpineParam:ShowHigherEffect() end

function Shell.Brivok.SpineParam:ReShowEffect() end

function Shell.Brivok.SpineParam:ReShowHigerEffect() end

---@param order integer
function Shell.Brivok.SpineParam:SetCanvasLayer(order) end

---@param order integer
function Shell.Brivok.SpineParam:SetTopCanvas(order) end

--- Fades the skeleton colour's alpha from `value` to `target` over `time` seconds; the callback runs at the end.
---@param value number
---@param target number
---@param time number
---@param ease Shell.Engine.Ease
---@param callback fun()
function Shell.Brivok.SpineParam:SetSpineAlpha(value, target, time, ease, callback) end

function Shell.Brivok.SpineParam:SetSpineColorGray() end

function Shell.Brivok.SpineParam:SetSpineColorWhite() end

---@class Shell.Brivok.EffectLayer : Shell.Engine.Component
Shell.Brivok.EffectLayer = {}

--- Entry i gets `order` + i with `recursion`, `order` without.
---@param order integer
---@param recursion boolean
function Shell.Brivok.EffectLayer:SetOrderinLayer(order, recursion) end

--- Stops and clears every system (with its children), then rewinds and plays every one (`isAll`) or only the first.
---@param isAll boolean
function Shell.Brivok.EffectLayer:Play(isAll) end

--- Bars (the direct children, each a layout rectangle) whose heights jump to random values five times a second while the effect runs.
---@class Shell.SoundWaveEffect : Shell.Engine.Component
Shell.SoundWaveEffect = {}

function Shell.SoundWaveEffect:PlayEffect() end

--- The bars keep their last sizes.
function Shell.SoundWaveEffect:StopEffect() end

--- Lays its children along a line: child i at (xDistance × i, yDistance × i, 0).
---@class Shell.ItemHeap : Shell.Engine.Component
---@field xDistance number
---@field yDistance number
Shell.ItemHeap = {}

function Shell.ItemHeap:RefreshItem() end

--- Destroys every child now.
function Shell.ItemHeap:ClearChild() end

---@class Shell.Brivok.PokerGroupItem : Shell.Engine.Component
Shell.Brivok.PokerGroupItem = {}

---@return integer
function Shell.Brivok.PokerGroupItem:GetID() end

--- A remote image placed by content authors: the component shows the image named in its authored fields in the raw-image element of its own scene object, without script code.
---@class Shell.Brivok.LoadImageTool : Shell.Engine.Component
Shell.Brivok.LoadImageTool = {}

--- The disk copy of `imageName`, else one download of `imageUrl`; `callBack` gets the texture once it is at hand.
---@param imageName string
---@param imageUrl string
---@param callBack fun(texture: Shell.Engine.Texture2D?)
function Shell.Brivok.LoadImageTool:LoadImageFromLocalOrURL(imageName, imageUrl, callBack) end

--- The app-version prompt the scripts hand over.
---@class Shell.Brivok.AppVersionConfig
---@overload fun(): Shell.Brivok.AppVersionConfig
---@field version string
---@field forceUpdate boolean
---@field url string
---@field content string
Shell.Brivok.AppVersionConfig = {}

--- The loading screen: the shell's only UI of its own.
---@class Shell.Brivok.UIInitLoading : Shell.Engine.Component
Shell.Brivok.UIInitLoading = {}

---@param status string
function Shell.Brivok.UIInitLoading:SetStatus(status) end

function Shell.Brivok.UIInitLoading:ShowWaiting() end

function Shell.Brivok.UIInitLoading:HideWaiting() end

--- Moves a bar still at exactly 0 to 0.2; the argument is not used.
---@param _tips string
function Shell.Brivok.UIInitLoading:CheckUpdate(_tips) end

--- Byte progress: percentage and "(x.xxKB/y.yyKB)" or MB from 1 MiB of maximum up.
---@param curValue integer
---@param maxValue integer
---@overload fun(self: Shell.Brivok.UIInitLoading, curValue: number, maxValue: number)
function Shell.Brivok.UIInitLoading:UpdateProgress(curValue, maxValue) end

--- The error dialog; its confirm button will run `callBack`.
---@param errorCode Shell.Brivok.EUpdateError
---@param callBack fun()
function Shell.Brivok.UIInitLoading:UpdateError(errorCode, callBack) end

--- The app-version prompt.
---@param config Shell.Brivok.AppVersionConfig
---@param confirmCallBack fun()
---@param cancelCallBack fun()
function Shell.Brivok.UIInitLoading:UpdateAppVersion(config, confirmCallBack, cancelCallBack) end

--- Loads and shows the logo: from the persistent data folder if the bundle file is there, otherwise from the read-only data folder.
---@return integer
function Shell.Brivok.UIInitLoading:ShowLogo() end

---@param content string
function Shell.Brivok.UIInitLoading:SetTips(content) end

--- Hides the dialog.
function Shell.Brivok.UIInitLoading:ShowLogin() end

--- Hides the whole loading screen.
function Shell.Brivok.UIInitLoading:Close() end

--- The entry of the shell's own logic.
---@class Shell.Brivok.GameLaunch : Shell.Brivok.Launcher
---@field uiLoading Shell.Brivok.UIInitLoading?
---@field scaler Shell.Engine.CanvasScaler?
---@field uiloadingPath string
Shell.Brivok.GameLaunch = {}

---@param config Shell.Brivok.AppVersionConfig
---@param confirmCallBack fun()
---@param cancelCallBack fun()
function Shell.Brivok.GameLaunch:UpdateAppVersion(config, confirmCallBack, cancelCallBack) end

--- Clients are plain objects held by std::shared_ptr; a binding layer that receives `sender` in an event turns it back into its holder with shared_from_this().
---@class Shell.Networks.HjNetworkBase
---@field OnConnect fun(sender: Shell.Networks.HjNetworkBase?, result: integer, msg: string) Called for a successful connection.
---@field OnClosed fun(sender: Shell.Networks.HjNetworkBase?, result: integer, msg: string) Called for failures and closes.
---@field ReceivePkgHandle fun(code: integer, body: string) Called once per received packet.
Shell.Networks.HjNetworkBase = {}

--- The endpoint of the next Connect: a host name or an IPv4 or IPv6 literal, and a port.
---@param ip string
---@param port integer
function Shell.Networks.HjNetworkBase:SetHostPort(ip, port) end

--- Closes any current connection (reported as -5 "Connect") and starts a new one.
function Shell.Networks.HjNetworkBase:Connect() end

---@return boolean
function Shell.Networks.HjNetworkBase:IsConnect() end

--- Closes the connection and reports -5 with `resson` to OnClosed; nothing happens when there is no socket.
---@param resson string
function Shell.Networks.HjNetworkBase:Close(resson) end

--- The per-frame step: the packets received since the last call go to ReceivePkgHandle, then the queued connection events go to their handlers.
function Shell.Networks.HjNetworkBase:UpdateNetwork() end

--- Closes with "network unreachable" when the device reports no network at all while we are connected.
function Shell.Networks.HjNetworkBase:UpdateNetState() end

--- The TCP client of the game server.
---@class Shell.Networks.HjTcpNetwork : Shell.Networks.HjNetworkBase
---@overload fun(): Shell.Networks.HjTcpNetwork
---@overload fun(maxBytesOnceSent: integer, maxReceiveBuffer: integer): Shell.Networks.HjTcpNetwork
Shell.Networks.HjTcpNetwork = {}

--- Drops the three handlers and closes for good (the close reaches no handler).
function Shell.Networks.HjTcpNetwork:Dispose() end

--- Starts whichever worker thread is not there yet; existing threads are left alone.
function Shell.Networks.HjTcpNetwork:StartAllThread() end

--- Recycles the unread packets (the first time), shuts the socket down so that a blocked read returns, and waits for the worker threads to end.
function Shell.Networks.HjTcpNetwork:StopAllThread() end

--- Logs "HjTcpNetwork send msg" and queues a copy of `msgObj` for the send thread.
---@param msgObj string
function Shell.Networks.HjTcpNetwork:SendMessage(msgObj) end

--- The scripts' message builder and reader.
---@class Shell.CustomDataStruct.ByteBuffer
---@overload fun(): Shell.CustomDataStruct.ByteBuffer
---@overload fun(data: string): Shell.CustomDataStruct.ByteBuffer
Shell.CustomDataStruct.ByteBuffer = {}

--- Ends the buffer's life.
function Shell.CustomDataStruct.ByteBuffer:Close() end

--- Appends one byte.
---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteByte(value) end

--- Appends a 32-bit integer, big-endian.
---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteInt(value) end

--- Appends a 16-bit integer, big-endian.
---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteShort(value) end

--- Appends a 64-bit integer, big-endian.
---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteLong(value) end

--- Appends a single-precision real, big-endian.
---@param value number
function Shell.CustomDataStruct.ByteBuffer:WriteFloat(value) end

--- Appends a double-precision real, big-endian.
---@param value number
function Shell.CustomDataStruct.ByteBuffer:WriteDouble(value) end

--- The bytes of `value` as they are (UTF-8 text), no length, no terminator.
---@param value string
function Shell.CustomDataStruct.ByteBuffer:WriteString(value) end

--- The bytes as they are, no length.
---@param value string
function Shell.CustomDataStruct.ByteBuffer:WriteBytes(value) end

--- Reads one byte.
---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadByte() end

--- Reads a 32-bit integer, big-endian.
---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadInt() end

--- Reads an unsigned 16-bit integer, little-endian.
---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadShort() end

--- Reads a 64-bit integer, little-endian.
---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadLong() end

--- Reads a single-precision real, big-endian.
---@return number
function Shell.CustomDataStruct.ByteBuffer:ReadFloat() end

--- Reads a double-precision real, big-endian.
---@return number
function Shell.CustomDataStruct.ByteBuffer:ReadDouble() end

--- Every byte left, decoded as UTF-8; an invalid sequence becomes U+FFFD.
---@return string
function Shell.CustomDataStruct.ByteBuffer:ReadString() end

--- Every byte left, in a new array.
---@return string
function Shell.CustomDataStruct.ByteBuffer:ReadBytes() end

--- A new array with everything written so far; later writes append to the same message.
---@return string
function Shell.CustomDataStruct.ByteBuffer:ToBytes() end

--- Writes go straight to the message; kept for callers that flush before ToBytes.
function Shell.CustomDataStruct.ByteBuffer:Flush() end

--- A fixed-size byte array with an in-memory stream, a little-endian reader and a writer made over it on demand.
---@class Shell.CustomDataStruct.StreamBuffer
---@overload fun(bufferSize: integer, canWrite: boolean, canRead: boolean): Shell.CustomDataStruct.StreamBuffer
---@field canWrite boolean Whether the buffer may be written.
---@field canRead boolean Whether the buffer may be read.
---@field size integer The length of the storage, fixed at construction.
---@field memStream Shell.CustomDataStruct.MemoryStream? The stream over the whole buffer (writable, never growing), created on first use.
---@field binaryReader Shell.CustomDataStruct.BinaryReader? Throws engine::InvalidOperationException "The stream buffer can not read!" when canRead is false.
---@field binaryWriter Shell.CustomDataStruct.BinaryWriter? Throws engine::InvalidOperationException "The stream buffer can not write!" when canWrite is false.
Shell.CustomDataStruct.StreamBuffer = {}

--- Copies `length` bytes of `src` from `srcOffset` into this buffer at `dstOffest`; the source may be this buffer's own array (overlap is handled as a memory move).
---@param src string
---@param srcOffset integer
---@param dstOffest integer
---@param length integer
function Shell.CustomDataStruct.StreamBuffer:CopyFrom(src, srcOffset, dstOffest, length) end

--- The same in the other direction, from this buffer into `dst`.
---@param dst string
---@param srcOffset integer
---@param dstOffest integer
---@param length integer
---@return string
function Shell.CustomDataStruct.StreamBuffer:CopyTo(dst, srcOffset, dstOffest, length) end

--- The stream's position.
---@return integer
function Shell.CustomDataStruct.StreamBuffer:Position() end

--- A pooled array of `size` bytes holding a copy of the whole buffer.
---@return string
---@overload fun(self: Shell.CustomDataStruct.StreamBuffer, start: integer, length: integer): string
function Shell.CustomDataStruct.StreamBuffer:ToArray() end

--- The storage itself, no copy.
---@return string
function Shell.CustomDataStruct.StreamBuffer:GetBuffer() end

--- Sets every byte of the storage to zero.
function Shell.CustomDataStruct.StreamBuffer:ClearBuffer() end

--- Seeks the stream (created if needed, whatever the flags) to 0.
function Shell.CustomDataStruct.StreamBuffer:ResetStream() end

--- Moves the stream to `offset`; throws as Position does when it has not been created yet.
---@param offset integer
function Shell.CustomDataStruct.StreamBuffer:SetPosition(offset) end

--- Drops the storage and closes the stream, reader and writer.
function Shell.CustomDataStruct.StreamBuffer:Dispose() end

--- A stream over the whole of one array: it reads and writes in place and never grows.
---@class Shell.CustomDataStruct.MemoryStream
Shell.CustomDataStruct.MemoryStream = {}

--- Every member below throws engine::InvalidOperationException once the stream is closed.
---@return integer
function Shell.CustomDataStruct.MemoryStream:Position() end

--- Throws engine::ArgumentException for a negative position.
---@param position integer
function Shell.CustomDataStruct.MemoryStream:SetPosition(position) end

--- The length of the array: the stream never grows.
---@return integer
function Shell.CustomDataStruct.MemoryStream:Length() end

--- Whether writes are allowed.
---@return boolean
function Shell.CustomDataStruct.MemoryStream:CanWrite() end

--- Copies up to dst.size() bytes from the position into `dst`, advances, and returns how many were copied (0 at the end).
---@param count integer
---@return string
function Shell.CustomDataStruct.MemoryStream:Read(count) end

--- The byte at the position (advancing), or -1 at the end.
---@return integer
function Shell.CustomDataStruct.MemoryStream:ReadByte() end

--- Writes all of `src` at the position and advances.
---@param bytes string
function Shell.CustomDataStruct.MemoryStream:Write(bytes) end

--- Writes one byte at the position and advances.
---@param value integer
function Shell.CustomDataStruct.MemoryStream:WriteByte(value) end

--- The backing array itself, no copy.
---@return string
function Shell.CustomDataStruct.MemoryStream:GetBuffer() end

--- Ends the stream's life; a second Close does nothing.
function Shell.CustomDataStruct.MemoryStream:Close() end

--- Reads little-endian fields from a stream.
---@class Shell.CustomDataStruct.BinaryReader
---@field BaseStream Shell.CustomDataStruct.MemoryStream? The stream underneath.
Shell.CustomDataStruct.BinaryReader = {}

--- All reads throw engine::InvalidOperationException after Close (or when the stream is closed).
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadByte() end

--- Reads a signed byte.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadSByte() end

--- Reads one byte: true when it is not zero.
---@return boolean
function Shell.CustomDataStruct.BinaryReader:ReadBoolean() end

--- Reads a signed 16-bit integer.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadInt16() end

--- Reads an unsigned 16-bit integer.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadUInt16() end

--- Reads a signed 32-bit integer.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadInt32() end

--- Reads an unsigned 32-bit integer.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadUInt32() end

--- Reads a signed 64-bit integer.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadInt64() end

--- Reads an unsigned 64-bit integer.
---@return integer
function Shell.CustomDataStruct.BinaryReader:ReadUInt64() end

--- Reads a single-precision real.
---@return number
function Shell.CustomDataStruct.BinaryReader:ReadSingle() end

--- Reads a double-precision real.
---@return number
function Shell.CustomDataStruct.BinaryReader:ReadDouble() end

--- Up to `count` bytes (fewer at the end) in a new array.
---@param count integer
---@return string
function Shell.CustomDataStruct.BinaryReader:ReadBytes(count) end

--- Ends the reader's life; the stream stays open for its owner.
function Shell.CustomDataStruct.BinaryReader:Close() end

--- Writes little-endian fields into a stream.
---@class Shell.CustomDataStruct.BinaryWriter
---@field BaseStream Shell.CustomDataStruct.MemoryStream? The stream underneath.
Shell.CustomDataStruct.BinaryWriter = {}

--- All writes throw engine::InvalidOperationException after Close (or when the stream is closed).
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteByte(value) end

--- Writes a signed byte.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteSByte(value) end

--- Writes one byte: 1 for true, 0 for false.
---@param value boolean
function Shell.CustomDataStruct.BinaryWriter:WriteBoolean(value) end

--- Writes a signed 16-bit integer.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteInt16(value) end

--- Writes an unsigned 16-bit integer.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteUInt16(value) end

--- Writes a signed 32-bit integer.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteInt32(value) end

--- Writes an unsigned 32-bit integer.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteUInt32(value) end

--- Writes a signed 64-bit integer.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteInt64(value) end

--- Writes an unsigned 64-bit integer.
---@param value integer
function Shell.CustomDataStruct.BinaryWriter:WriteUInt64(value) end

--- Writes a single-precision real.
---@param value number
function Shell.CustomDataStruct.BinaryWriter:WriteSingle(value) end

--- Writes a double-precision real.
---@param value number
function Shell.CustomDataStruct.BinaryWriter:WriteDouble(value) end

--- Writes the bytes as they are.
---@param bytes string
function Shell.CustomDataStruct.BinaryWriter:WriteBytes(bytes) end

--- Writes go straight to the stream; kept for callers that flush by habit.
function Shell.CustomDataStruct.BinaryWriter:Flush() end

--- Ends the writer's life; the stream stays open for its owner.
function Shell.CustomDataStruct.BinaryWriter:Close() end

--- The process-wide pools of StreamBuffers and of plain byte arrays, both keyed by exact size.
---@class Shell.CustomDataStruct.StreamBufferPool
Shell.CustomDataStruct.StreamBufferPool = {}

--- A buffer of exactly `expectedSize` bytes, recycled (zeroed, stream at 0, the given flags) or new.
---@param expectedSize integer
---@param canWrite boolean
---@param canRead boolean
---@return Shell.CustomDataStruct.StreamBuffer?
function Shell.CustomDataStruct.StreamBufferPool.GetStream(expectedSize, canWrite, canRead) end

--- Takes a buffer back: zeroes it and rewinds its stream.
---@param stream Shell.CustomDataStruct.StreamBuffer?
function Shell.CustomDataStruct.StreamBufferPool.RecycleStream(stream) end

--- A zero-filled array of exactly `expectedSize` bytes, recycled or new.
---@param expectedSize integer
---@return string
---@overload fun(streamBuffer: Shell.CustomDataStruct.StreamBuffer): string
---@overload fun(streamBuffer: Shell.CustomDataStruct.StreamBuffer, start: integer, length: integer): string
function Shell.CustomDataStruct.StreamBufferPool.GetBuffer(expectedSize) end

--- A copy of `bytes` in a pooled array; a missing array gives a missing result and an empty one a new empty array.
---@param bytes string
---@return string
function Shell.CustomDataStruct.StreamBufferPool.DeepCopy(bytes) end

--- Takes any array back, pooled or not: it is zeroed and handed out again by a GetBuffer of its length.
---@param buffer string
function Shell.CustomDataStruct.StreamBufferPool.RecycleBuffer(buffer) end

--- One cache entry: an asset by bundle and asset name, and the requesters that hold it.
---@class Shell.Brivok.ResCatch
---@overload fun(): Shell.Brivok.ResCatch
---@field bundleName string
---@field assetName string
---@field res Shell.Engine.Object?
---@field holders string[]
Shell.Brivok.ResCatch = {}

--- Appends unless empty or present.
---@param holder string
function Shell.Brivok.ResCatch:AddHolder(holder) end

--- Removes if present; an empty name is ignored.
---@param holder string
function Shell.Brivok.ResCatch:RemoveHolder(holder) end

--- The typed front of the bundle manager that components and scripts use: sprites, raw-image textures, object templates, texts and sound clips by bundle and asset name, always on behalf of a requester; a small cache of sprites, textures and sounds with their holders; scenes that live in bundles; and the hand-over of script-bundle loads to the Lua host.
---@class Shell.Brivok.ResourcesManager : Shell.Engine.Component
---@field Instance Shell.Brivok.ResourcesManager The one instance.
---@field LoadtImageTimeOut integer Request timeout handed to every loader, seconds.
---@field retryCount integer Attempt limit of the manager's own download sequence.
---@field loadImageRromURLTimeOut integer Request timeout of the manager's own download sequence, seconds.
---@field list Shell.Brivok.ResCatch[] The asset cache, in the order entries were added.
Shell.Brivok.ResourcesManager = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.ResourcesManager:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.ResourcesManager:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.ResourcesManager:Dispose() end

--- Callback getters: the cache first (sprites, textures, sounds), then the bundle manager's GetAsset (which opens the bundle at once if needed), then a background load.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.Sprite?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSpriteSync(bundleName, assetName, callBack, requesterName) end

--- Callback getters: the cache first (sprites, textures, sounds), then the bundle manager's GetAsset (which opens the bundle at once if needed), then a background load.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.Texture2D?, assetName: string)
---@param requesterName string
---@overload fun(self: Shell.Brivok.ResourcesManager, bundleName: string, assetName: string, requesterName: string): Shell.Engine.Texture2D?
function Shell.Brivok.ResourcesManager:GetRawImageSync(bundleName, assetName, callBack, requesterName) end

--- Callback getters: the cache first (sprites, textures, sounds), then the bundle manager's GetAsset (which opens the bundle at once if needed), then a background load.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.GameObject?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTemplateSync(bundleName, assetName, callBack, requesterName) end

--- Callback getters: the cache first (sprites, textures, sounds), then the bundle manager's GetAsset (which opens the bundle at once if needed), then a background load.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.TextAsset?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTextSync(bundleName, assetName, callBack, requesterName) end

--- Callback getters: the cache first (sprites, textures, sounds), then the bundle manager's GetAsset (which opens the bundle at once if needed), then a background load.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.AudioClip?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSoundSync(bundleName, assetName, callBack, requesterName) end

--- The same, but the immediate attempt only reads a bundle that is loaded already.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.Sprite?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSpriteAsync(bundleName, assetName, callBack, requesterName) end

--- The same, but the immediate attempt only reads a bundle that is loaded already.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.Texture2D?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetRawImageAsync(bundleName, assetName, callBack, requesterName) end

--- The same, but the immediate attempt only reads a bundle that is loaded already.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.GameObject?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTemplateAsync(bundleName, assetName, callBack, requesterName) end

--- The same, but the immediate attempt only reads a bundle that is loaded already.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.TextAsset?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTextAsync(bundleName, assetName, callBack, requesterName) end

--- The same, but the immediate attempt only reads a bundle that is loaded already.
---@param bundleName string
---@param assetName string
---@param callBack fun(asset: Shell.Engine.AudioClip?, assetName: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSoundAsync(bundleName, assetName, callBack, requesterName) end

--- Scenes Stores `callBack` as the pending scene-loaded callback (replacing one still pending), then loads the bundle in the background for `requesterName` and loads the scene from it in `loadSceneMode`.
---@param bundleName string
---@param sceneName string
---@param loadSceneMode Shell.Engine.LoadSceneMode
---@param callBack fun()
---@param requesterName string
function Shell.Brivok.ResourcesManager:LoadScene(bundleName, sceneName, loadSceneMode, callBack, requesterName) end

--- Unloads the loaded scene of that name in the next frame; the result is not followed (a failure is logged by the frame loop).
---@param sceneName string
function Shell.Brivok.ResourcesManager:UnloadScene(sceneName) end

--- Does nothing.
---@param assetBundleName string
function Shell.Brivok.ResourcesManager:UnloadAsset(assetBundleName) end

--- Reads a text through the web request facility, blocking the caller for at most HttpTool's timeOut seconds (at least one).
---@param path string
---@return string?
function Shell.Brivok.ResourcesManager:GetStreamingPathStr(path) end

--- Direct getters: the bundle manager's GetAsset, no cache.
---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.Sprite?
function Shell.Brivok.ResourcesManager:GetSprite(bundleName, assetName, requesterName) end

--- Direct getters: the bundle manager's GetAsset, no cache.
---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.TextAsset?
function Shell.Brivok.ResourcesManager:GetText(bundleName, assetName, requesterName) end

--- Direct getters: the bundle manager's GetAsset, no cache.
---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.GameObject?
function Shell.Brivok.ResourcesManager:GetTemplate(bundleName, assetName, requesterName) end

--- Direct getters: the bundle manager's GetAsset, no cache.
---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.AudioClip?
function Shell.Brivok.ResourcesManager:GetSound(bundleName, assetName, requesterName) end

--- Drops the requester's cache holds (entries left without holders go), then its bundle holds in the bundle manager.
---@param requesterName string
function Shell.Brivok.ResourcesManager:ReleaseRequester(requesterName) end

--- Logs every holder still in the cache as a leak ("注意这里" + holder + "没释放", one error line each, in cache order), then ClearLoadImage.
function Shell.Brivok.ResourcesManager:Rest() end

--- Milliseconds since 1970-01-01 UTC.
---@return integer
function Shell.Brivok.ResourcesManager:GetMillonTicks() end

--- Open / close a script bundle through the Lua host.
---@param module string
function Shell.Brivok.ResourcesManager:LoadLuaModule(module) end

--- Other operations
---@param module string
function Shell.Brivok.ResourcesManager:UnLoadLuaModule(module) end

--- Other operations
---@param assetBundleName string
---@param requesterName string
function Shell.Brivok.ResourcesManager:PreLeadAsset(assetBundleName, requesterName) end

--- Shows an image: from memory, from the disk copy, or downloaded by a loader of its own.
---@param imageName string
---@param imageUrl string
---@param callBack fun(texture: Shell.Engine.Texture2D?)
function Shell.Brivok.ResourcesManager:LoadImageFromLocalOrURL(imageName, imageUrl, callBack) end

--- Prefetch into the disk copy (and the memory cache), no callback.
---@param imageName string
---@param imageUrl string
function Shell.Brivok.ResourcesManager:LoadImageOnly(imageName, imageUrl) end

--- The end of a prefetch: its loader goes.
---@param imageName string
function Shell.Brivok.ResourcesManager:OnImageLoaded(imageName) end

---@param imageName string
---@param texture Shell.Engine.Texture2D?
function Shell.Brivok.ResourcesManager:AddCatchImage(imageName, texture) end

--- Destroys every image loader and forgets the textures kept in memory.
function Shell.Brivok.ResourcesManager:ClearLoadImage() end

--- The per-panel safe area: ScreenResolutionRatio switches orientation and the canvases' reference resolution; every SafeArea panel re-anchors itself each fixed tick inside the device's safe area and aspect limits; ScreenBlack sizes the bars around it.
---@class Shell.ScreenResolutionRatio : Shell.Engine.Component
---@field Instance Shell.ScreenResolutionRatio The one instance.
---@field height integer
---@field width integer
---@field standardHight integer Design resolution.
---@field standardWidth integer
---@field InitStateHengping boolean Start in landscape.
Shell.ScreenResolutionRatio = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.ScreenResolutionRatio:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.ScreenResolutionRatio:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.ScreenResolutionRatio:Dispose() end

--- Landscape: orientation 3, both landscapes allowed, reference (1920, 1080) matching height.
function Shell.ScreenResolutionRatio:HengPing() end

--- Portrait: orientation 1, both portraits allowed, reference (1080, 1920) matching width.
function Shell.ScreenResolutionRatio:ShuPing() end

function Shell.ScreenResolutionRatio:OpenAutoRoation() end

function Shell.ScreenResolutionRatio:CloseAutoRoation() end

function Shell.ScreenResolutionRatio:ChangeScreen() end

--- Bars around a SafeArea panel.
---@class Shell.ScreenBlack : Shell.Engine.Component
---@field Instance Shell.ScreenBlack The one instance.
Shell.ScreenBlack = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.ScreenBlack:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.ScreenBlack:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.ScreenBlack:Dispose() end

--- Left and right take half the gap along the long side, top and bottom half the gap along the short side; a bar is shown only when its gap is positive.
---@param safeArea Shell.Engine.RectTransform?
---@param island boolean
function Shell.ScreenBlack:SetRectInfo(safeArea, island) end

--- The scripts' timers: a hierarchical timing wheel that calls a handler after a delay in milliseconds, once or repeatedly, and cancels by serial number.
---@class Shell.Brivok.LuaTimer
Shell.Brivok.LuaTimer = {}

function Shell.Brivok.LuaTimer.init() end

---@param deltaTime number
function Shell.Brivok.LuaTimer.tick(deltaTime) end

---@param delay integer
---@param cycle integer
---@param handler fun(sn: integer): boolean
---@return integer
function Shell.Brivok.LuaTimer.Add(delay, cycle, handler) end

---@param delay integer
---@param handler fun(sn: integer)
---@return integer
function Shell.Brivok.LuaTimer.AddDelay(delay, handler) end

---@param sn integer
---@return integer
function Shell.Brivok.LuaTimer.Delete(sn) end

---@return integer
function Shell.Brivok.LuaTimer.now() end

---@class Shell.Brivok.LuaTimerAndScale
Shell.Brivok.LuaTimerAndScale = {}

function Shell.Brivok.LuaTimerAndScale.init() end

---@param deltaTime number
function Shell.Brivok.LuaTimerAndScale.tick(deltaTime) end

---@param delay integer
---@param cycle integer
---@param handler fun(sn: integer): boolean
---@return integer
function Shell.Brivok.LuaTimerAndScale.Add(delay, cycle, handler) end

---@param delay integer
---@param handler fun(sn: integer)
---@return integer
function Shell.Brivok.LuaTimerAndScale.AddDelay(delay, handler) end

---@param sn integer
---@return integer
function Shell.Brivok.LuaTimerAndScale.Delete(sn) end

---@return integer
function Shell.Brivok.LuaTimerAndScale.now() end

--- A persistent single-instance component that hosts frame tasks for code without a component of its own (the scripts): tasks started here outlive scene changes.
---@class Shell.Brivok.FrameTaskUtil : Shell.Engine.Component
---@field Instance Shell.Brivok.FrameTaskUtil The one instance.
Shell.Brivok.FrameTaskUtil = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.FrameTaskUtil:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.FrameTaskUtil:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.FrameTaskUtil:Dispose() end

--- Starts the frame task registered on this component under `methodName`, with no argument.
---@param methodName string
---@return integer
function Shell.Brivok.FrameTaskUtil:StartFrameTask1(methodName) end

--- The owner of the one Lua runtime in which the games and the lobby run: it serves script modules out of per-module script bundles, starts the entry module, forwards focus and quit to it, and drives the script timers and the TCP client's main-thread update every frame.
---@class Shell.Brivok.XLuaManager : Shell.Engine.Component
---@field Instance Shell.Brivok.XLuaManager The one instance.
---@field reset boolean Set by Reset, cleared by StartGame: while set, focus and quit do not reach the scripts.
Shell.Brivok.XLuaManager = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.XLuaManager:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.XLuaManager:DestroySelf() end

--- The single-instance release: disposes the runtime.
function Shell.Brivok.XLuaManager:Dispose() end

--- The runtime, or null.
---@return table
function Shell.Brivok.XLuaManager:GetLuaEnv() end

---@param net Shell.Networks.HjNetworkBase?
function Shell.Brivok.XLuaManager:SetNetWork(net) end

--- The module loader: rewrites "A.B.C" to "A/B/C.lua" and returns the module's bytes, or nothing (with a log line when the module's bundle is not open, or reading it failed).
---@param filepath string
---@return string?
function Shell.Brivok.XLuaManager.CustomLoader(filepath) end

--- Clears `reset`, creates the runtime, requires the entry module and calls GameMain.Start with the update manager's GameParam as a string value (an unset parameter is the empty string).
function Shell.Brivok.XLuaManager:StartGame() end

--- SafeDoString("require('" + scriptName + "')").
---@param scriptName string
function Shell.Brivok.XLuaManager:LoadScript(scriptName) end

--- Runs `scriptContent` as a chunk named "chunk" when a runtime exists; a script error is logged (its message, then its stack trace on the next line) and swallowed.
---@param scriptContent string
function Shell.Brivok.XLuaManager:SafeDoString(scriptContent) end

--- Runs a module file read through CustomLoader (which rewrites `luaPath`) as a chunk named after the rewritten path.
---@param luaPath string
---@return table
function Shell.Brivok.XLuaManager:DoFile(luaPath) end

--- The runtime's require(luaPath): the module's table, or an empty Table when it returned something else, when there is no runtime, or when require failed (the message is logged as an error).
---@param luaPath string
---@return table
function Shell.Brivok.XLuaManager:Require(luaPath) end

--- Closes every script bundle, sets `reset` and disposes the runtime.
function Shell.Brivok.XLuaManager:Reset() end

--- Disposes the runtime; an error while doing so is logged.
function Shell.Brivok.XLuaManager:DisposeLuaEnv() end

--- The function at the dotted path `funcName` inside the table at the dotted path `luaName` of the globals (empty when either is missing or there is no runtime).
---@param luaName string
---@param funcName string
---@return function
---@overload fun(self: Shell.Brivok.XLuaManager, funcName: string): function
function Shell.Brivok.XLuaManager:GetGlobalFunction(luaName, funcName) end

--- XORs `data` in place with the repeating secretKey; applying it twice restores the input.
---@param data string
---@return string
function Shell.Brivok.XLuaManager.Decrypt(data) end

--- Opens the script bundle of `module` (any letter case) unless it is open already or the simulation switch is on.
---@param module string
function Shell.Brivok.XLuaManager:LoadLuaAssetBundle(module) end

--- Closes the script bundle of `module` (any letter case) with every asset loaded from it; nothing when it is not open or the simulation switch is on.
---@param module string
function Shell.Brivok.XLuaManager:UnLoadLuaAssetBundle(module) end

---@param filepath string
---@return string
function Shell.Brivok.XLuaManager.GetLuaFileName(filepath) end

---@param filepath string
---@return string
function Shell.Brivok.XLuaManager.GetModuleName(filepath) end

--- Named scene objects for a script: content authors list names and objects on a scene object (usually inside an object template), and the script that drives it receives them as fields of one of its tables.
---@class Shell.Brivok.LuaVessel : Shell.Engine.Component
Shell.Brivok.LuaVessel = {}

--- Vessel[names[i]] = values[i] for every value (a destroyed object goes in as nil).
---@param vessel table
function Shell.Brivok.LuaVessel:Inject(vessel) end

--- Adjust attribution: starts the SDK and reports the scripts' events, translating their names into Adjust event tokens with the mapping file "adjust/<app token>.txt" of the read-only data folder ("name:token" entries separated by "\r\n" or "|").
---@class Shell.Brivok.ADJustMgr : Shell.Engine.Component
---@field Instance Shell.Brivok.ADJustMgr The one instance.
Shell.Brivok.ADJustMgr = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.ADJustMgr:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.ADJustMgr:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.ADJustMgr:Dispose() end

---@param eventName string
function Shell.Brivok.ADJustMgr:AddEvent(eventName) end

---@param eventName string
---@param amount number
---@param currency string
function Shell.Brivok.ADJustMgr:AddDeposit(eventName, amount, currency) end

---@param eventName string
---@param key string
---@param value string
function Shell.Brivok.ADJustMgr:AddEventWithParameter(eventName, key, value) end

--- AppsFlyer attribution: starts the SDK and forwards named events with one key/value pair.
---@class Shell.Brivok.AppsFlyerMgr : Shell.Engine.Component
---@field Instance Shell.Brivok.AppsFlyerMgr The one instance.
Shell.Brivok.AppsFlyerMgr = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.AppsFlyerMgr:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.AppsFlyerMgr:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.AppsFlyerMgr:Dispose() end

--- Dropped silently before Launch.
---@param eventName string
---@param _key string
---@param _value string
function Shell.Brivok.AppsFlyerMgr:AddEvent(eventName, _key, _value) end

--- Audio sources: a component that plays clips through the mixer (engine/audio/AudioOutput.h), and the listener's master volume.
---@class Shell.Engine.AudioSource : Shell.Engine.Component
---@field clip Shell.Engine.AudioClip?
---@field volume number
---@field mute boolean A muted source plays on in silence (its volume is kept).
---@field loop boolean Takes effect at the next Play.
---@field playOnAwake boolean Plays the clip when the source becomes enabled.
---@field isPlaying boolean The clip or a one-shot is sounding (not paused, not finished).
---@field time number Seconds into the clip (within the clip when it loops); when stopped or finished, where the next Play starts (0 unless SetTime said otherwise).
Shell.Engine.AudioSource = {}

--- Starts the clip from its beginning, replacing what the source played (one-shots go on).
function Shell.Engine.AudioSource:Play() end

--- Plays `clip` once over whatever the source plays, at the source's volume times `volumeScale`.
---@param clip Shell.Engine.AudioClip?
---@overload fun(self: Shell.Engine.AudioSource, clip: Shell.Engine.AudioClip?, volumeScale: number)
function Shell.Engine.AudioSource:PlayOneShot(clip) end

--- Stops the clip and every one-shot; time goes back to 0.
function Shell.Engine.AudioSource:Stop() end

--- Holds the clip where it is; UnPause (or Play) goes on.
function Shell.Engine.AudioSource:Pause() end

function Shell.Engine.AudioSource:UnPause() end

--- The ears of the scene: one master volume over every source (kept across devices).
---@class Shell.Engine.AudioListener : Shell.Engine.Component
---@field volume number
Shell.Engine.AudioListener = {}

--- The app's sounds: background music on one source, short game sounds on the first idle source of a set, and a looping sound on a source of its own.
---@class Shell.Brivok.SoundPlayerManager : Shell.Engine.Component
---@field Instance Shell.Brivok.SoundPlayerManager The one instance.
---@field bgAudioSource Shell.Engine.AudioSource? The sources: wired by the scene setup (see CreateSoundPlayer) or set by the scripts.
---@field gameSourceList Shell.Engine.AudioSource?[]
---@field loopSound Shell.Engine.AudioSource? Whether it loops is the source's own setting.
---@field curAbName string The bundle of the latest play request that had to load its clip (kept for the scripts; the loads themselves carry their own bundle).
---@field dict table Clip cache: bundle name → clip name → clip (null for a load that failed).
---@field canPlayGameSound boolean False: PlayGameSound neither loads nor plays (sounds already playing go on).
Shell.Brivok.SoundPlayerManager = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.SoundPlayerManager:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.SoundPlayerManager:DestroySelf() end

--- Mutes or unmutes the music source only.
---@param mute boolean
function Shell.Brivok.SoundPlayerManager:SetMute(mute) end

--- Plays the clip on the music source, from the cache or once it has loaded.
---@param abName string
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayMusic(abName, clipName) end

--- Plays the clip once on the first idle game source (dropped when all are busy).
---@param abName string
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayGameSound(abName, clipName) end

--- Plays the clip on the loop source; not gated by canPlayGameSound.
---@param abName string
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayLoopGameSound(abName, clipName) end

function Shell.Brivok.SoundPlayerManager:StopLoopSound() end

--- The first game source, in list order, that is not playing; null when all are busy.
---@return Shell.Engine.AudioSource?
function Shell.Brivok.SoundPlayerManager:GetIdleSource() end

--- Stops every playing game source whose clip has that name, in any case.
---@param clipName string
function Shell.Brivok.SoundPlayerManager:StopSound(clipName) end

--- Puts `clip` on `source` and starts it from the beginning.
---@param source Shell.Engine.AudioSource?
---@param clip Shell.Engine.AudioClip?
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayClicp(source, clip, clipName) end

--- The music source's volume: 1 when `isPlay`, else 0 (it plays on, silent).
---@param isPlay boolean
function Shell.Brivok.SoundPlayerManager:IsPlayBgMusic(isPlay) end

---@param clip Shell.Engine.AudioClip?
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayBgMusic(clip, clipName) end

---@param clip Shell.Engine.AudioClip?
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlaySound(clip, clipName) end

---@param clip Shell.Engine.AudioClip?
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayLoopSound(clip, clipName) end

--- Files `clip` (null too) under the bundle and clip name, replacing an earlier entry.
---@param abName string
---@param clipName string
---@param clip Shell.Engine.AudioClip?
function Shell.Brivok.SoundPlayerManager:AddAudioClip(abName, clipName, clip) end

--- The cached clip, or null.
---@param abName string
---@param clipName string
---@return Shell.Engine.AudioClip?
function Shell.Brivok.SoundPlayerManager:GetAudioClip(abName, clipName) end

--- Stops the music and every playing game source (not the loop source), then drops the cache.
function Shell.Brivok.SoundPlayerManager:Dispose() end

--- On a touchable UI element: plays the UI click sound (a game sound, so canPlayGameSound silences it) at the pointer notification `Trigger` names.
---@class Shell.Brivok.ClickSound : Shell.Engine.Component
---@field Trigger Shell.Brivok.UIPlaySoundTrigger
---@field UISound Shell.Brivok.UISoundMode
Shell.Brivok.ClickSound = {}

--- The device screen: size in pixels, safe area, orientation and sleep settings.
---@class Shell.Engine.Screen
---@field width integer
---@field height integer
---@field dpi number
---@field safeArea Shell.Engine.Rect
---@field orientation Shell.Engine.ScreenOrientation
---@field autorotateToPortrait boolean
---@field autorotateToPortraitUpsideDown boolean
---@field autorotateToLandscapeLeft boolean
---@field autorotateToLandscapeRight boolean
---@field sleepTimeout integer
Shell.Engine.Screen = {}

--- A device rotating, or a test resizing the window.
---@param width integer
---@param height integer
function Shell.Engine.Screen.SetResolution(width, height) end

---@class Shell.Engine.SleepTimeout
---@field NeverSleep integer
---@field SystemSetting integer
Shell.Engine.SleepTimeout = {}

--- What the device is: model, name, operating system, processor and memory, read from the host the shell runs on, and an identifier of the installation that stays the same from run to run.
---@class Shell.Engine.SystemInfo
---@field deviceModel string The machine's product name (DMI), or its architecture when the host does not say.
---@field deviceName string The host name.
---@field deviceType Shell.Engine.DeviceType
---@field deviceUniqueIdentifier string 32 lower-case hexadecimal digits, made at random on first use and kept in the persistent data folder, so that it lasts as long as the installation's data.
---@field operatingSystem string "Linux 6.1.0-13-amd64 #1 SMP ..." : the kernel's name, release and version.
---@field processorCount integer
---@field processorType string The processor's model name, or its architecture when the host does not say.
---@field systemMemorySize integer Physical memory in MiB.
---@field graphicsDeviceName string The headless engine draws into memory.
---@field batteryLevel number Between 0 and 1, or -1 when the device has no battery it reports.
---@field unsupportedIdentifier boolean False while the device has no unique identifier it can give (never here).
Shell.Engine.SystemInfo = {}

---@class Shell.Engine.Mathf
---@field PI number
---@field Deg2Rad number
---@field Rad2Deg number
---@field Epsilon number
---@field Infinity number
---@field NegativeInfinity number
Shell.Engine.Mathf = {}

---@param f number
---@return number
function Shell.Engine.Mathf.Abs(f) end

---@param a number
---@param b number
---@return number
function Shell.Engine.Mathf.Min(a, b) end

---@param a number
---@param b number
---@return number
function Shell.Engine.Mathf.Max(a, b) end

---@param f number
---@return number
function Shell.Engine.Mathf.Sqrt(f) end

---@param f number
---@param p number
---@return number
function Shell.Engine.Mathf.Pow(f, p) end

---@param power number
---@return number
function Shell.Engine.Mathf.Exp(power) end

---@param f number
---@return number
---@overload fun(f: number, base: number): number
function Shell.Engine.Mathf.Log(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Log10(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Sin(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Cos(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Tan(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Asin(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Acos(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Atan(f) end

---@param y number
---@param x number
---@return number
function Shell.Engine.Mathf.Atan2(y, x) end

---@param f number
---@return number
function Shell.Engine.Mathf.Floor(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Ceil(f) end

---@param f number
---@return number
function Shell.Engine.Mathf.Round(f) end

---@param f number
---@return integer
function Shell.Engine.Mathf.FloorToInt(f) end

---@param f number
---@return integer
function Shell.Engine.Mathf.CeilToInt(f) end

---@param f number
---@return integer
function Shell.Engine.Mathf.RoundToInt(f) end

---@param value integer
---@return boolean
function Shell.Engine.Mathf.IsPowerOfTwo(value) end

---@param value integer
---@return integer
function Shell.Engine.Mathf.NextPowerOfTwo(value) end

---@param value integer
---@return integer
function Shell.Engine.Mathf.ClosestPowerOfTwo(value) end

---@param value number
---@param min number
---@param max number
---@return number
function Shell.Engine.Mathf.Clamp(value, min, max) end

---@param value number
---@return number
function Shell.Engine.Mathf.Clamp01(value) end

---@param a number
---@param b number
---@param t number
---@return number
function Shell.Engine.Mathf.Lerp(a, b, t) end

---@param a number
---@param b number
---@param t number
---@return number
function Shell.Engine.Mathf.LerpUnclamped(a, b, t) end

---@param a number
---@param b number
---@param value number
---@return number
function Shell.Engine.Mathf.InverseLerp(a, b, value) end

--- Compares with a tolerance scaled to the magnitudes, as engines do.
---@param a number
---@param b number
---@return boolean
function Shell.Engine.Mathf.Approximately(a, b) end

---@param current number
---@param target number
---@param maxDelta number
---@return number
function Shell.Engine.Mathf.MoveTowards(current, target, maxDelta) end

---@param t number
---@param length number
---@return number
function Shell.Engine.Mathf.Repeat(t, length) end

---@param t number
---@param length number
---@return number
function Shell.Engine.Mathf.PingPong(t, length) end

---@param f number
---@return number
function Shell.Engine.Mathf.Sign(f) end

---@param current number
---@param target number
---@return number
function Shell.Engine.Mathf.DeltaAngle(current, target) end

---@param a number
---@param b number
---@param t number
---@return number
function Shell.Engine.Mathf.LerpAngle(a, b, t) end

---@param from number
---@param to number
---@param t number
---@return number
function Shell.Engine.Mathf.SmoothStep(from, to, t) end

--- A growable list of 32-bit integers kept on the shell's side, indexed from 0 as the engine's lists are.
---@class Shell.System.IntList
---@overload fun(): Shell.System.IntList
---@overload fun(values: integer[]): Shell.System.IntList
---@field Count integer
Shell.System.IntList = {}

---@param value integer
function Shell.System.IntList:Add(value) end

---@param values integer[]
function Shell.System.IntList:AddRange(values) end

---@param index integer
---@param value integer
function Shell.System.IntList:Insert(index, value) end

---@param value integer
---@return boolean
function Shell.System.IntList:Remove(value) end

---@param index integer
function Shell.System.IntList:RemoveAt(index) end

function Shell.System.IntList:Clear() end

---@param value integer
---@return boolean
function Shell.System.IntList:Contains(value) end

---@param value integer
---@return integer
function Shell.System.IntList:IndexOf(value) end

---@param index integer
---@return integer
function Shell.System.IntList:get_Item(index) end

---@param index integer
---@param value integer
function Shell.System.IntList:set_Item(index, value) end

---@overload fun(self: Shell.System.IntList, comparison: fun(a: integer, b: integer): integer)
function Shell.System.IntList:Sort() end

function Shell.System.IntList:Reverse() end

--- Calls `action` with each value; a list changed meanwhile raises an error.
---@param action fun(value: integer)
function Shell.System.IntList:ForEach(action) end

---@param match fun(value: integer): boolean
---@return boolean
function Shell.System.IntList:Exists(match) end

---@param match fun(value: integer): boolean
---@return integer
function Shell.System.IntList:FindIndex(match) end

---@param match fun(value: integer): boolean
---@return integer
function Shell.System.IntList:RemoveAll(match) end

---@return integer[]
function Shell.System.IntList:ToArray() end

--- Built-in resources: files shipped with the player in the "Resources" folder of its data folder, loaded by path without extension ("ui/logo" finds ui/logo.png).
---@class Shell.Engine.Resources
Shell.Engine.Resources = {}

--- The asset at `path` of that kind, or null when there is none (or the path leads out of the folder).
---@param path string
---@return Shell.Engine.Asset?
---@overload fun(path: string, type: T): T?
function Shell.Engine.Resources.Load(path) end

--- Destroys an asset that Load returned.
---@param asset Shell.Engine.Asset?
function Shell.Engine.Resources.UnloadAsset(asset) end

--- Destroys every asset loaded here; returns how many there were.
---@return integer
function Shell.Engine.Resources.UnloadUnusedAssets() end

--- Sprite atlases: named sprites kept together (usually cut from one texture), looked up by name.
---@class Shell.Engine.SpriteAtlas : Shell.Engine.Asset
---@field spriteCount integer
Shell.Engine.SpriteAtlas = {}

--- An atlas of `sprites`, held by the engine (Asset::Adopt).
---@param name string
---@param sprites Shell.Engine.Sprite?[]
---@return Shell.Engine.SpriteAtlas?
function Shell.Engine.SpriteAtlas.Create(name, sprites) end

--- Adds `sprite`, or replaces the one of the same name.
---@param sprite Shell.Engine.Sprite?
function Shell.Engine.SpriteAtlas:Add(sprite) end

--- The sprite of that name, or null.
---@param name string
---@return Shell.Engine.Sprite?
function Shell.Engine.SpriteAtlas:GetSprite(name) end

--- The sprites still alive, in the order they were added.
---@return Shell.Engine.Sprite?[]
function Shell.Engine.SpriteAtlas:GetSprites() end

--- Whether `sprite` is one of this atlas's.
---@param sprite Shell.Engine.Sprite?
---@return boolean
function Shell.Engine.SpriteAtlas:CanBindTo(sprite) end

--- What every renderer has: sorting, material, and bounds in world space.
---@class Shell.Engine.Renderer : Shell.Engine.Component
---@field enabled boolean
---@field sortingOrder integer
---@field sortingLayerName string
---@field material any?
---@field isVisible boolean Enabled, on an active object, and drawing something.
---@field bounds Shell.Engine.Bounds The local bounds through the object's transform (position and lossy scale).
---@field localBounds Shell.Engine.Bounds Bounds in the object's own space, before its transform.
Shell.Engine.Renderer = {}

--- A mesh deformed by bones: its bounds follow the bones it has.
---@class Shell.Engine.SkinnedMeshRenderer : Shell.Engine.Renderer
---@field rootBone Shell.Engine.Transform?
---@field bones Shell.Engine.Transform?[]
---@field updateWhenOffscreen boolean Bounds recomputed from the bones every time they are read, even off screen.
---@field quality integer Bones per vertex: 0 (automatic), 1, 2 or 4.
---@field boneCount integer
Shell.Engine.SkinnedMeshRenderer = {}

--- A light in the scene: its kind, colour, strength and reach, and how strongly it reaches a point.
---@class Shell.Engine.Light : Shell.Engine.Component
---@field type Shell.Engine.LightType
---@field color Shell.Engine.Color
---@field intensity number
---@field range number
---@field spotAngle number
---@field shadows Shell.Engine.LightShadows
---@field shadowStrength number
---@field cullingMask integer Only objects on these layers are lit (bit per layer).
Shell.Engine.Light = {}

--- How strongly the light reaches `point` (world space), 0 to `intensity`: directional lights reach everything; point and spot lights fall off with the square of the distance over `range` and end there; a spot light also ends outside its cone (along the object's forward direction).
---@param point Shell.Engine.Vector3
---@return number
function Shell.Engine.Light:IntensityAt(point) end

--- A line through points, with a width and a colour at each end.
---@class Shell.Engine.LineRenderer : Shell.Engine.Renderer
---@field positionCount integer
---@field length number Sum of the segments' lengths, the closing one included when looping.
---@field startWidth number
---@field endWidth number
---@field widthMultiplier number
---@field startColor Shell.Engine.Color
---@field endColor Shell.Engine.Color
---@field loop boolean Joins the last point back to the first.
---@field useWorldSpace boolean Points are in world space (otherwise in the object's own space).
Shell.Engine.LineRenderer = {}

--- Throws ArgumentOutOfRangeException for an index outside [0, positionCount).
---@param index integer
---@return Shell.Engine.Vector3
function Shell.Engine.LineRenderer:GetPosition(index) end

---@param index integer
---@param position Shell.Engine.Vector3
function Shell.Engine.LineRenderer:SetPosition(index, position) end

---@return Shell.Engine.Vector3[]
function Shell.Engine.LineRenderer:GetPositions() end

--- Replaces every point (and the count).
---@param positions Shell.Engine.Vector3[]
function Shell.Engine.LineRenderer:SetPositions(positions) end

--- The width `t` of the way along (0 start, 1 end), multiplier included.
---@param t number
---@return number
function Shell.Engine.LineRenderer:WidthAt(t) end

--- Tweens: a value driven from its start to an end over a duration through an ease, advanced once per frame at the frame loop's tween step (after frame tasks resume, before LateUpdate).
---@class Shell.Engine.Tween
---@field isBackwards boolean
---@field id string
---@field tweenType Shell.Engine.TweenType
---@field updateType Shell.Engine.UpdateType
---@field isRelative boolean
---@field isIndependentUpdate boolean
---@field loopType Shell.Engine.LoopType
Shell.Engine.Tween = {}

--- Unset picks the layer's default ease (Tweens::defaultEase).
---@param ease Shell.Engine.Ease
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, ease: Shell.Engine.Ease, overshoot: number): Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, ease: Shell.Engine.Ease, overshoot: number, period: number): Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, curve: Shell.Engine.AnimationCurve): Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, easeFunction: Shell.Engine.EaseFunction): Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, customEase: fun(arg1: number): number): Shell.Engine.Tween?
function Shell.Engine.Tween:SetEase(ease) end

--- Driven by the unscaled frame time, so the engine's time scale does not slow it.
---@param updateType Shell.Engine.UpdateType
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, updateType: Shell.Engine.UpdateType, ignoreTimeScale: boolean): Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, ignoreTimeScale: boolean): Shell.Engine.Tween?
function Shell.Engine.Tween:SetUpdate(updateType) end

---@param axisConstraint Shell.Engine.AxisConstraint
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, axisConstraint: Shell.Engine.AxisConstraint, snapping: boolean): Shell.Engine.Tween?
function Shell.Engine.Tween:SetOptions(axisConstraint) end

--- Value tweens: every value written is rounded to whole numbers.
---@param snapping boolean
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetSnapping(snapping) end

--- Value tweens of that value's type: a new end (or start) value; false for other tweens (and for start values of tweens that have started).
---@param endValue number
---@return boolean
---@overload fun(self: Shell.Engine.Tween, endValue: Shell.Engine.Vector2): boolean
---@overload fun(self: Shell.Engine.Tween, endValue: Shell.Engine.Vector3): boolean
---@overload fun(self: Shell.Engine.Tween, endValue: Shell.Engine.Color): boolean
function Shell.Engine.Tween:ChangeEndValue(endValue) end

---@param startValue number
---@return boolean
---@overload fun(self: Shell.Engine.Tween, startValue: Shell.Engine.Vector2): boolean
---@overload fun(self: Shell.Engine.Tween, startValue: Shell.Engine.Vector3): boolean
---@overload fun(self: Shell.Engine.Tween, startValue: Shell.Engine.Color): boolean
function Shell.Engine.Tween:ChangeStartValue(startValue) end

--- Path tweens: the moved object turns to face the point `lookAhead` (a share of the path, 0 … 1) further along, as its path mode says (Full3D: its forward axis along the way; TopDown2D: about y only; Sidescroller2D: its x axis along the way, about z only).
---@param lookAhead number
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetLookAhead(lookAhead) end

--- Value tweens: runs backwards, from the given end value (counted from the current value when `relative`) to the value the object has when the tween starts.
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, relative: boolean): Shell.Engine.Tween?
function Shell.Engine.Tween:From() end

--- Takes the settings of `params` (ease, loops, delay, relative, update, auto-kill, id, target, time scale, callbacks): what is unset there stays as it is.
---@param params Shell.Engine.TweenParams?
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, tween: Shell.Engine.Tween?): Shell.Engine.Tween?
function Shell.Engine.Tween:SetAs(params) end

--- `loops` passes (-1: for ever; 0 counts as 1).
---@param loops integer
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, loops: integer, loopType: Shell.Engine.LoopType): Shell.Engine.Tween?
function Shell.Engine.Tween:SetLoops(loops) end

---@param seconds number
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetDelay(seconds) end

--- The end value counts from the start value (end = start + given end).
---@return Shell.Engine.Tween?
---@overload fun(self: Shell.Engine.Tween, relative: boolean): Shell.Engine.Tween?
function Shell.Engine.Tween:SetRelative() end

--- Killed when it completes (the default).
---@param autoKill boolean
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetAutoKill(autoKill) end

--- Ties the tween to an object: once that is destroyed the tween stops, and Tweens::Kill finds tweens by it.
---@param target Shell.Engine.Object?
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetTarget(target) end

---@param id string
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetId(id) end

--- The tween's own speed factor (1 by default; applied on top of the frame time).
---@param scale number
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:SetTimeScale(scale) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnStart(callback) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnUpdate(callback) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnStepComplete(callback) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnComplete(callback) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnKill(callback) end

--- When Play or Pause changes whether it plays, and when it is rewound (Rewind, or playing backwards back to its start).
---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnPlay(callback) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnPause(callback) end

---@param callback fun()
---@return Shell.Engine.Tween?
function Shell.Engine.Tween:OnRewind(callback) end

--- Plays towards the start: the timeline runs backwards, writing the values on the way, and pauses at the start (delay included).
function Shell.Engine.Tween:PlayBackwards() end

function Shell.Engine.Tween:PlayForward() end

--- Turns the direction round without changing whether it plays.
function Shell.Engine.Tween:Flip() end

function Shell.Engine.Tween:Play() end

function Shell.Engine.Tween:Pause() end

function Shell.Engine.Tween:TogglePause() end

--- Back to the start (delay included) and playing.
function Shell.Engine.Tween:Restart() end

--- Back to the start and paused.
function Shell.Engine.Tween:Rewind() end

--- Goes to the end at once: the end value is written and the completion callback runs (a tween that loops for ever ends after its current pass).
function Shell.Engine.Tween:Complete() end

--- Ends the tween: with `complete`, it first goes to its end (Complete).
---@overload fun(self: Shell.Engine.Tween, complete: boolean)
function Shell.Engine.Tween:Kill() end

--- Moves to `seconds` after the delay (loops included), without callbacks.
---@param seconds number
---@overload fun(self: Shell.Engine.Tween, seconds: number, andPlay: boolean)
function Shell.Engine.Tween:Goto(seconds) end

---@return boolean
function Shell.Engine.Tween:IsActive() end

---@return boolean
function Shell.Engine.Tween:IsPlaying() end

---@return boolean
function Shell.Engine.Tween:IsComplete() end

--- One pass, or every pass (infinity when looping for ever); delay excluded.
---@return number
---@overload fun(self: Shell.Engine.Tween, includeLoops: boolean): number
function Shell.Engine.Tween:Duration() end

--- Time since the delay ended, of this pass or of all passes.
---@return number
---@overload fun(self: Shell.Engine.Tween, includeLoops: boolean): number
function Shell.Engine.Tween:Elapsed() end

---@return number
---@overload fun(self: Shell.Engine.Tween, includeLoops: boolean): number
function Shell.Engine.Tween:ElapsedPercentage() end

---@return integer
function Shell.Engine.Tween:CompletedLoops() end

---@return integer
function Shell.Engine.Tween:Loops() end

---@return number
function Shell.Engine.Tween:Delay() end

--- Tweens, callbacks and intervals placed on one timeline, run as one tween.
---@class Shell.Engine.Sequence : Shell.Engine.Tween
Shell.Engine.Sequence = {}

--- After everything so far.
---@param tween Shell.Engine.Tween?
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:Append(tween) end

--- Before everything so far (which moves later by the tween's length).
---@param tween Shell.Engine.Tween?
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:Prepend(tween) end

--- At the same time as the last tween appended, prepended, joined or inserted.
---@param tween Shell.Engine.Tween?
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:Join(tween) end

---@param atSeconds number
---@param tween Shell.Engine.Tween?
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:Insert(atSeconds, tween) end

---@param callback fun()
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:AppendCallback(callback) end

---@param callback fun()
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:PrependCallback(callback) end

---@param atSeconds number
---@param callback fun()
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:InsertCallback(atSeconds, callback) end

---@param seconds number
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:AppendInterval(seconds) end

---@param seconds number
---@return Shell.Engine.Sequence?
function Shell.Engine.Sequence:PrependInterval(seconds) end

---@class Shell.Engine.EaseFunction
Shell.Engine.EaseFunction = {}

---@param t number
---@return number
function Shell.Engine.EaseFunction:Evaluate(t) end

---@class Shell.Engine.EaseFactory
Shell.Engine.EaseFactory = {}

---@param curve Shell.Engine.AnimationCurve
---@return Shell.Engine.EaseFunction
function Shell.Engine.EaseFactory.FromCurve(curve) end

---@param ease fun(arg1: number): number
---@return Shell.Engine.EaseFunction
function Shell.Engine.EaseFactory.FromFunction(ease) end

---@param fps number
---@param ease Shell.Engine.Ease
---@param duration number
---@return Shell.Engine.EaseFunction
function Shell.Engine.EaseFactory.StopMotion(fps, ease, duration) end

--- Settings kept apart from any tween and given to many with Tween::SetAs.
---@class Shell.Engine.TweenParams
---@overload fun(): Shell.Engine.TweenParams
Shell.Engine.TweenParams = {}

---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:Clear() end

---@param ease Shell.Engine.Ease
---@return Shell.Engine.TweenParams?
---@overload fun(self: Shell.Engine.TweenParams, ease: Shell.Engine.Ease, overshoot: number): Shell.Engine.TweenParams?
---@overload fun(self: Shell.Engine.TweenParams, curve: Shell.Engine.AnimationCurve): Shell.Engine.TweenParams?
---@overload fun(self: Shell.Engine.TweenParams, easeFunction: Shell.Engine.EaseFunction): Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetEase(ease) end

---@param loops integer
---@return Shell.Engine.TweenParams?
---@overload fun(self: Shell.Engine.TweenParams, loops: integer, loopType: Shell.Engine.LoopType): Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetLoops(loops) end

---@param seconds number
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetDelay(seconds) end

---@return Shell.Engine.TweenParams?
---@overload fun(self: Shell.Engine.TweenParams, relative: boolean): Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetRelative() end

---@param ignoreTimeScale boolean
---@return Shell.Engine.TweenParams?
---@overload fun(self: Shell.Engine.TweenParams, updateType: Shell.Engine.UpdateType, ignoreTimeScale: boolean): Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetUpdate(ignoreTimeScale) end

---@param autoKill boolean
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetAutoKill(autoKill) end

---@param id string
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetId(id) end

---@param target Shell.Engine.Object?
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetTarget(target) end

---@param scale number
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:SetTimeScale(scale) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnStart(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnUpdate(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnStepComplete(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnComplete(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnKill(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnPlay(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnPause(callback) end

---@param callback fun()
---@return Shell.Engine.TweenParams?
function Shell.Engine.TweenParams:OnRewind(callback) end

--- What new tweens get unless told otherwise.
---@class Shell.Engine.TweenSettings
---@field defaultEase Shell.Engine.Ease
---@field defaultEaseOvershoot number
---@field defaultEasePeriod number
---@field defaultAutoKill boolean
---@field defaultLoopType Shell.Engine.LoopType
---@field defaultUpdateType Shell.Engine.UpdateType
---@field defaultTimeScaleIndependent boolean
---@field timeScale number Applied to every tween on top of the frame time and the tween's own time scale.
---@field logBehaviour Shell.Engine.LogBehaviour
Shell.Engine.TweenSettings = {}

--- Back to the values above.
function Shell.Engine.TweenSettings.Reset() end

---@class Shell.Engine.TweenAnimationEvent
---@field listenerCount integer
Shell.Engine.TweenAnimationEvent = {}

---@param call fun()
---@return integer
function Shell.Engine.TweenAnimationEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.TweenAnimationEvent:RemoveListener(id) end

function Shell.Engine.TweenAnimationEvent:RemoveAllListeners() end

function Shell.Engine.TweenAnimationEvent:Invoke() end

--- A tween authored on a scene object: its fields say what to tween (the object's own transform, layout rectangle, graphic, canvas group or text label, or the component given in `target`), to which end value, for how long and how.
---@class Shell.Engine.TweenAnimation : Shell.Engine.Component
---@field onComplete Shell.Engine.TweenAnimationEvent
---@field animationType Shell.Engine.TweenAnimationType
---@field target Shell.Engine.Component? What is tweened; the object's own component of the needed kind when unset.
---@field duration number
---@field delay number
---@field ease Shell.Engine.Ease
---@field loops integer
---@field loopType Shell.Engine.LoopType
---@field id string
---@field isRelative boolean
---@field ignoreTimeScale boolean
---@field autoPlay boolean
---@field autoKill boolean
---@field endValueFloat number The end value, read by the kind of tween: a float (Fade, uniform Scale when useUniformScale), a 3-vector (moves, rotations, Scale), a 2-vector (AnchorPos, SizeDelta), a colour (Color) or a string (Text).
---@field endValueV3 Shell.Engine.Vector3
---@field endValueV2 Shell.Engine.Vector2
---@field endValueColor Shell.Engine.Color
---@field endValueString string
---@field useUniformScale boolean
---@field tween Shell.Engine.Tween?
Shell.Engine.TweenAnimation = {}

--- Makes the tween from the fields as they are now (killing one made before), paused unless autoPlay; null when there is nothing to tween.
---@return Shell.Engine.Tween?
function Shell.Engine.TweenAnimation:CreateTween() end

--- Plays the tween, made first when there is none (or it has ended).
function Shell.Engine.TweenAnimation:Play() end

function Shell.Engine.TweenAnimation:Pause() end

function Shell.Engine.TweenAnimation:Restart() end

function Shell.Engine.TweenAnimation:Rewind() end

function Shell.Engine.TweenAnimation:Complete() end

function Shell.Engine.TweenAnimation:Kill() end

--- Making tweens: of any value through a getter and a setter, and shortcuts for the usual properties of transforms, layout rectangles, graphics and canvas groups.
---@class Shell.Engine.Tweens
---@field defaultEase Shell.Engine.Ease
Shell.Engine.Tweens = {}

---@param from number
---@param to number
---@param duration number
---@param onUpdate fun(arg1: number)
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.VirtualFloat(from, to, duration, onUpdate) end

---@param from Shell.Engine.Vector2
---@param to Shell.Engine.Vector2
---@param duration number
---@param onUpdate fun(arg1: Shell.Engine.Vector2)
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.VirtualVector2(from, to, duration, onUpdate) end

---@param from Shell.Engine.Vector3
---@param to Shell.Engine.Vector3
---@param duration number
---@param onUpdate fun(arg1: Shell.Engine.Vector3)
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.VirtualVector3(from, to, duration, onUpdate) end

---@param from Shell.Engine.Color
---@param to Shell.Engine.Color
---@param duration number
---@param onUpdate fun(arg1: Shell.Engine.Color)
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.VirtualColor(from, to, duration, onUpdate) end

--- Calls `callback` once after `delay` seconds (unscaled time with `ignoreTimeScale`).
---@param delay number
---@param callback fun()
---@return Shell.Engine.Tween?
---@overload fun(delay: number, callback: fun(), ignoreTimeScale: boolean): Shell.Engine.Tween?
function Shell.Engine.Tweens.DelayedCall(delay, callback) end

--- The value of an ease between two values at a share of the way, without a tween.
---@param from number
---@param to number
---@param percentage number
---@param ease Shell.Engine.Ease
---@return number
function Shell.Engine.Tweens.EasedValue(from, to, percentage, ease) end

--- Steps the tweens set to UpdateType::Manual.
---@param deltaTime number
---@param unscaledDeltaTime number
function Shell.Engine.Tweens.ManualUpdate(deltaTime, unscaledDeltaTime) end

--- Euler angles in degrees, each axis the short way round.
---@param transform Shell.Engine.Transform?
---@param endEuler Shell.Engine.Vector3
---@param duration number
---@param rotateMode Shell.Engine.RotateMode
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, endEuler: Shell.Engine.Vector3, duration: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.Rotate(transform, endEuler, duration, rotateMode) end

---@param transform Shell.Engine.Transform?
---@param endEuler Shell.Engine.Vector3
---@param duration number
---@param rotateMode Shell.Engine.RotateMode
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, endEuler: Shell.Engine.Vector3, duration: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.LocalRotate(transform, endEuler, duration, rotateMode) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.MoveX(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.MoveY(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.MoveZ(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.LocalMoveX(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.LocalMoveY(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.LocalMoveZ(transform, endValue, duration) end

--- Up by `power` and down again `jumps` times on the way to `end` (world position).
---@param transform Shell.Engine.Transform?
---@param endValue Shell.Engine.Vector3
---@param power number
---@param jumps integer
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Jump(transform, endValue, power, jumps, duration) end

--- Swings the local scale out by `punch` and back, `vibrato` times, weaker each time (elasticity 0 … 1: how far each swing goes past the rest value).
---@param transform Shell.Engine.Transform?
---@param punch Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, punch: Shell.Engine.Vector3, duration: number, vibrato: integer, elasticity: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.PunchScale(transform, punch, duration) end

--- Pause, play or restart the tweens tied to `target` (or of that id, or all); each returns how many it changed (Play and Pause count only those that were not so already).
---@param target Shell.Engine.Object?
---@return integer
function Shell.Engine.Tweens.Pause(target) end

---@param target Shell.Engine.Object?
---@return integer
function Shell.Engine.Tweens.Play(target) end

---@param target Shell.Engine.Object?
---@return integer
function Shell.Engine.Tweens.Restart(target) end

---@param id string
---@return integer
function Shell.Engine.Tweens.PauseById(id) end

---@param id string
---@return integer
function Shell.Engine.Tweens.PlayById(id) end

---@return integer
function Shell.Engine.Tweens.PauseAll() end

---@return integer
function Shell.Engine.Tweens.PlayAll() end

--- Whether a live tween has that id (playing or paused).
---@param id string
---@return boolean
function Shell.Engine.Tweens.IsTweeningId(id) end

--- The live tweens tied to `target`.
---@param target Shell.Engine.Object?
---@return Shell.Engine.Tween?[]
function Shell.Engine.Tweens.TweensOf(target) end

--- The same swings of the local position, Euler angles (degrees) or scale.
---@param transform Shell.Engine.Transform?
---@param part Shell.Engine.TransformPart
---@param punch Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, part: Shell.Engine.TransformPart, punch: Shell.Engine.Vector3, duration: number, vibrato: integer, elasticity: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.Punch(transform, part, punch, duration) end

--- Jolts the local value `vibrato` times in random directions, at most `strength` away on each axis and weaker as it goes, and puts it back at its rest value at the end.
---@param transform Shell.Engine.Transform?
---@param part Shell.Engine.TransformPart
---@param strength Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, part: Shell.Engine.TransformPart, strength: Shell.Engine.Vector3, duration: number, vibrato: integer, randomness: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.Shake(transform, part, strength, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.AnchorPosX(rectTransform, endValue, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.AnchorPosY(rectTransform, endValue, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue Shell.Engine.Vector2
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Pivot(rectTransform, endValue, duration) end

---@param label Shell.Engine.Component?
---@param endText string
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(label: Shell.Engine.Component?, endText: string, duration: number, scrambleMode: Shell.Engine.ScrambleMode): Shell.Engine.Tween?
function Shell.Engine.Tweens.RichText(label, endText, duration) end

---@param material Shell.Engine.Object?
---@param endValue Shell.Engine.Color
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(material: Shell.Engine.Object?, endValue: Shell.Engine.Color, duration: number, property: string): Shell.Engine.Tween?
function Shell.Engine.Tweens.MaterialColor(material, endValue, duration) end

---@param material Shell.Engine.Object?
---@param endAlpha number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.MaterialFade(material, endAlpha, duration) end

---@param material Shell.Engine.Object?
---@param property string
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.MaterialFloat(material, property, endValue, duration) end

---@param material Shell.Engine.Object?
---@param property string
---@param endValue Shell.Engine.Vector4
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.MaterialVector(material, property, endValue, duration) end

---@param audioSource Shell.Engine.Component?
---@param endVolume number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.AudioFade(audioSource, endVolume, duration) end

--- A tween of any value from what `getter` gives at its start to `end`.
---@param getter fun(): number
---@param setter fun(arg1: number)
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(getter: fun(): Shell.Engine.Vector2, setter: fun(arg1: Shell.Engine.Vector2), endValue: Shell.Engine.Vector2, duration: number): Shell.Engine.Tween?
---@overload fun(getter: fun(): Shell.Engine.Vector3, setter: fun(arg1: Shell.Engine.Vector3), endValue: Shell.Engine.Vector3, duration: number): Shell.Engine.Tween?
---@overload fun(getter: fun(): Shell.Engine.Vector4, setter: fun(arg1: Shell.Engine.Vector4), endValue: Shell.Engine.Vector4, duration: number): Shell.Engine.Tween?
---@overload fun(getter: fun(): Shell.Engine.Color, setter: fun(arg1: Shell.Engine.Color), endValue: Shell.Engine.Color, duration: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.To(getter, setter, endValue, duration) end

--- A tween of a float from `from` to `to` (no getter: the start is given).
---@param from number
---@param to number
---@param duration number
---@param setter fun(arg1: number)
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Float(from, to, duration, setter) end

--- A tween that writes nothing: a timer with an ease, for its callbacks.
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Delay(duration) end

---@return Shell.Engine.Sequence?
function Shell.Engine.Tweens.Sequence() end

---@param transform Shell.Engine.Transform?
---@param endValue Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Move(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.LocalMove(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, endValue: Shell.Engine.Vector3, duration: number): Shell.Engine.Tween?
function Shell.Engine.Tweens.Scale(transform, endValue, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue Shell.Engine.Vector2
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.SizeDelta(rectTransform, endValue, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue Shell.Engine.Vector2
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.AnchorPos(rectTransform, endValue, duration) end

--- A colour, a float or a vector property of a material (Color and Fade: "_Color").
---@param graphic Shell.Engine.Component?
---@param endValue Shell.Engine.Color
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Color(graphic, endValue, duration) end

---@param graphicOrGroup Shell.Engine.Component?
---@param endAlpha number
---@param duration number
---@return Shell.Engine.Tween?
function Shell.Engine.Tweens.Fade(graphicOrGroup, endAlpha, duration) end

--- Writes `endText` into the label character by character (code points) over the duration; the part not yet written shows the old text's rest, or scrambled characters.
---@param label Shell.Engine.Component?
---@param endText string
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(label: Shell.Engine.Component?, endText: string, duration: number, scrambleMode: Shell.Engine.ScrambleMode): Shell.Engine.Tween?
function Shell.Engine.Tweens.Text(label, endText, duration) end

--- Along waypoints (see TweenPath): world or local position.
---@param transform Shell.Engine.Transform?
---@param waypoints Shell.Engine.Vector3[]
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, waypoints: Shell.Engine.Vector3[], duration: number, pathType: Shell.Engine.PathType, pathMode: Shell.Engine.PathMode, resolution: integer): Shell.Engine.Tween?
function Shell.Engine.Tweens.Path(transform, waypoints, duration) end

---@param transform Shell.Engine.Transform?
---@param waypoints Shell.Engine.Vector3[]
---@param duration number
---@return Shell.Engine.Tween?
---@overload fun(transform: Shell.Engine.Transform?, waypoints: Shell.Engine.Vector3[], duration: number, pathType: Shell.Engine.PathType, pathMode: Shell.Engine.PathMode, resolution: integer): Shell.Engine.Tween?
function Shell.Engine.Tweens.LocalPath(transform, waypoints, duration) end

--- Kills the tweens tied to `target` (with `complete`, they first jump to their end); returns how many.
---@param target Shell.Engine.Object?
---@return integer
---@overload fun(target: Shell.Engine.Object?, complete: boolean): integer
function Shell.Engine.Tweens.Kill(target) end

---@param id string
---@return integer
function Shell.Engine.Tweens.KillById(id) end

---@return integer
---@overload fun(complete: boolean): integer
function Shell.Engine.Tweens.KillAll() end

---@param target Shell.Engine.Object?
---@return integer
function Shell.Engine.Tweens.Complete(target) end

---@param target Shell.Engine.Object?
---@return boolean
function Shell.Engine.Tweens.IsTweening(target) end

--- Tweens the tween step visits now (see TweenManager::activeCount).
---@return integer
function Shell.Engine.Tweens.ActiveCount() end

---@param ease Shell.Engine.Ease
---@param t number
---@return number
function Shell.Engine.Tweens.EaseValue(ease, t) end

--- A panel that must stay inside the safe window.
---@class Shell.SafeAreaRect : Shell.Engine.Component
---@field OperatorMaxRate number
---@field OperatorMinRate number
---@field ClipUnSafeArea boolean
---@field order integer
Shell.SafeAreaRect = {}

--- Anchors the panel inside the aspect window for its rates (x and y exchanged in portrait); offsets stay as authored.
function Shell.SafeAreaRect:ApplySafeArea() end

--- Screen points and UI rectangles, for UI drawn without a camera (under a root canvas, world units are screen pixels).
---@class Shell.UIRectUtility : Shell.Engine.Component
---@field Instance Shell.UIRectUtility The one instance.
Shell.UIRectUtility = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.UIRectUtility:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.UIRectUtility:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.UIRectUtility:Dispose() end

--- The world position of `two`, taken as a screen point, in `one`'s local coordinates: (x, y, 0).
---@param one Shell.Engine.RectTransform?
---@param two Shell.Engine.Transform?
---@return Shell.Engine.Vector3
function Shell.UIRectUtility:ToLocalPoint(one, two) end

--- The same for a screen position.
---@param one Shell.Engine.RectTransform?
---@param position Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.UIRectUtility:ToLocalPointByPos(one, position) end

--- Whether a world corner of `rt2`, taken as a screen point, lies inside `rt1`.
---@param rt1 Shell.Engine.RectTransform?
---@param rt2 Shell.Engine.RectTransform?
---@return boolean
function Shell.UIRectUtility:JudgeOverlap(rt1, rt2) end

--- The common mask: one component holding four black bars that keep the game inside a window of 20:9 at most and 4:3 at least (long side to short side), optionally narrowed by the device's safe area, plus the panels (SafeAreaRect) that anchor themselves inside that window.
---@class Shell.ScreenAdapter : Shell.Engine.Component
---@field SafeWidth number
---@field SafeHeight number
---@field ClipUnsafeAreaByGame boolean
---@field MaskArea Shell.Engine.Rect Aspect window: (lx, ly, 1 - lx, 1 - ly).
---@field ShowArea Shell.Engine.Rect The aspect window narrowed by the horizontal safe-area inset: (m, ly, 1 - m, 1 - ly).
---@field currentIsLand boolean
---@field instance Shell.ScreenAdapter?
Shell.ScreenAdapter = {}

--- Takes the screen's long and short side, switches to landscape, then computes the areas.
function Shell.ScreenAdapter.Init() end

--- Switches between landscape and portrait; does nothing when the wanted landscape-ness is already the current one.
---@param orientation integer
function Shell.ScreenAdapter.SetOrientation(orientation) end

--- The physical screen is in landscape (3 or 4).
---@return boolean
function Shell.ScreenAdapter.IsLandscape() end

--- Cut fractions that keep the screen between `wrate` (widest) and `hrate` (narrowest).
---@param wrate number
---@param hrate number
---@return Shell.Engine.Vector2
function Shell.ScreenAdapter.GetLimitRange(wrate, hrate) end

--- GetLimitRange, widened to at least ShowArea's cut.
---@param wrate number
---@param hrate number
---@return Shell.Engine.Vector2
function Shell.ScreenAdapter.GetSafeLimitRange(wrate, hrate) end

--- Re-anchors every registered panel, last to first, then refreshes the bars.
function Shell.ScreenAdapter.RefreshExistUI() end

--- Registers a panel after the last one of lower order (an equal order goes right after the first panel of that order), then refreshes the bars.
---@param safe Shell.SafeAreaRect?
function Shell.ScreenAdapter.AttachNeedMaskUI(safe) end

--- Unregisters a panel; refreshes the bars only when it was the top-most one.
---@param safe Shell.SafeAreaRect?
function Shell.ScreenAdapter.DetachNeedMaskUI(safe) end

--- Shows and sizes the bars for the top-most panel's wish.
function Shell.ScreenAdapter.TryUpdateMaskRect() end

--- Writes "[Screen Adapter] " + info to the log in builds that define SCREEN_ADAPTER_INFO.
---@param info string
function Shell.ScreenAdapter.LogInfo(info) end

--- Rich text labels driven by the scripts: TxtCode fills one with the localised text of a key, through a lookup the scripts install; TextLinkProcess reports clicks on its links.
---@class Shell.Brivok.TxtCode : Shell.Engine.Component
---@field key string
---@field OnGetLocalizeText fun(arg1: string): string?
Shell.Brivok.TxtCode = {}

--- Sets the label to the lookup's text for `key`.
function Shell.Brivok.TxtCode:Localize() end

--- Relays press, click, release and the three drag events to six optional callbacks.
---@class Shell.Brivok.UIDragHandler : Shell.Engine.Component
---@field OnPointerDownAction fun(arg1: Shell.Engine.PointerEventData)
---@field OnPointerClickAction fun(arg1: Shell.Engine.PointerEventData)
---@field OnPointerUpAction fun(arg1: Shell.Engine.PointerEventData)
---@field OnBeginDragAction fun(arg1: Shell.Engine.PointerEventData)
---@field OnDragAction fun(arg1: Shell.Engine.PointerEventData)
---@field OnEndDragAction fun(arg1: Shell.Engine.PointerEventData)
Shell.Brivok.UIDragHandler = {}

---@return integer
function Shell.Brivok.UIDragHandler:GetID() end

---@param v1 Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Brivok.UIDragHandler:Add(v1) end

---@param v1 Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Brivok.UIDragHandler:Sub(v1) end

---@class Shell.Brivok.BtnLongPressPressEvent
---@field listenerCount integer
Shell.Brivok.BtnLongPressPressEvent = {}

---@param call fun()
---@return integer
function Shell.Brivok.BtnLongPressPressEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Brivok.BtnLongPressPressEvent:RemoveListener(id) end

function Shell.Brivok.BtnLongPressPressEvent:RemoveAllListeners() end

function Shell.Brivok.BtnLongPressPressEvent:Invoke() end

---@class Shell.Brivok.BtnLongPressClickEvent
---@field listenerCount integer
Shell.Brivok.BtnLongPressClickEvent = {}

---@param call fun()
---@return integer
function Shell.Brivok.BtnLongPressClickEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Brivok.BtnLongPressClickEvent:RemoveListener(id) end

function Shell.Brivok.BtnLongPressClickEvent:RemoveAllListeners() end

function Shell.Brivok.BtnLongPressClickEvent:Invoke() end

---@class Shell.Brivok.BtnLongPressClickUpEvent
---@field listenerCount integer
Shell.Brivok.BtnLongPressClickUpEvent = {}

---@param call fun()
---@return integer
function Shell.Brivok.BtnLongPressClickUpEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Brivok.BtnLongPressClickUpEvent:RemoveListener(id) end

function Shell.Brivok.BtnLongPressClickUpEvent:RemoveAllListeners() end

function Shell.Brivok.BtnLongPressClickUpEvent:Invoke() end

--- A button with separate click, release and long-press events.
---@class Shell.Brivok.BtnLongPress : Shell.Engine.Component
---@field pressDurationTime number
---@field onPress Shell.Brivok.BtnLongPressPressEvent
---@field onClick Shell.Brivok.BtnLongPressClickEvent
---@field onClickUp Shell.Brivok.BtnLongPressClickUpEvent
Shell.Brivok.BtnLongPress = {}

--- Adds press (1), release (2) and exit (3) entries to an event trigger, each reporting its code to `onEvent`.
---@class Shell.Brivok.EventTriggerUtil : Shell.Engine.Component
---@field eventTrigger Shell.Engine.EventTrigger?
---@field onEvent fun(arg1: integer)
Shell.Brivok.EventTriggerUtil = {}

--- Reports where a click was pressed (not where it was released): in screen pixels, then in world space.
---@class Shell.Brivok.ButtonClickPoint : Shell.Engine.Component
---@field OnPointClick fun(arg1: Shell.Engine.Vector2)
---@field OnPointClickWordlPosition fun(arg1: Shell.Engine.Vector3)
Shell.Brivok.ButtonClickPoint = {}

--- Makes its element follow drags, pixel for pixel (no correction for the canvas scale).
---@class Shell.UIDragComponent : Shell.Engine.Component
Shell.UIDragComponent = {}

--- An ordered, authored list of scene nodes.
---@class Shell.UIList : Shell.Engine.Component
Shell.UIList = {}

---@return integer
function Shell.UIList:GetLength() end

---@param target Shell.Engine.Transform?
function Shell.UIList:Add(target) end

--- Nothing outside 0 .. length - 1.
---@param index integer
function Shell.UIList:RemoveAt(index) end

--- Null outside 0 .. length - 1.
---@param index integer
---@return Shell.Engine.Transform?
function Shell.UIList:GetItem(index) end

---@class Shell.TextLinkProcess : Shell.Engine.Component
---@field clickCallBack fun(arg1: string, arg2: string)
---@field uiCamPath string
Shell.TextLinkProcess = {}

---@class Shell.ChangeImageColor : Shell.Engine.Component
---@field target Shell.Engine.Color
Shell.ChangeImageColor = {}

function Shell.ChangeImageColor:ChangeColor() end

--- Back to white.
function Shell.ChangeImageColor:Reset() end

--- Shows `isOnShow` and hides `isOnHide` while the toggle is on, and the other way round.
---@class Shell.ToggleUtil : Shell.Engine.Component
Shell.ToggleUtil = {}

--- Shows its object only for one language: the stored choice "languageid" (default 2), read once before the first frame.
---@class Shell.ShowByLanguage : Shell.Engine.Component
---@field languageId integer
---@field showOnLaungeId Shell.Language
Shell.ShowByLanguage = {}

--- A colour gradient over a UI graphic of the same scene object (image, raw image, text, anything the renderer draws as a graphic): the renderer colours the graphic's vertices by where they lie along the gradient's axis, cutting the graphic at the colour stops.
---@class Shell.Engine.GradientEffect : Shell.Engine.Component
---@field direction Shell.Engine.GradientDirection
---@field blend Shell.Engine.GradientBlend
---@field colors Shell.Engine.Color[]
Shell.Engine.GradientEffect = {}

--- Two colours: the first at the top (or left) edge, the second at the bottom (right).
---@param first Shell.Engine.Color
---@param second Shell.Engine.Color
function Shell.Engine.GradientEffect:SetColors(first, second) end

--- The gradient's colour at share `t` of the way along its axis (0 … 1, clamped); white when it has no colour.
---@param t number
---@return Shell.Engine.Color
function Shell.Engine.GradientEffect:Evaluate(t) end

--- Put on every item a view shows: where it stands and which template it came from.
---@class Shell.ScrollView.ScrollViewItem : Shell.Engine.Component
---@field itemIndex integer
---@field row integer
---@field column integer
---@field templateName string
---@field userIntData integer Free for the provider's own bookkeeping.
---@field userStringData string
---@field view Shell.ScrollView.RecyclingScrollView?
Shell.ScrollView.ScrollViewItem = {}

---@class Shell.ScrollView.RecyclingScrollView : Shell.Engine.Component
---@field itemCount integer
---@field shownItemCount integer
---@field createdItemCount integer Items made from templates so far (shown and recycled).
---@field scrollPosition number How far the content is scrolled from its start, in pixels.
---@field contentLength number
---@field initialized boolean
---@field itemTemplates Shell.Engine.GameObject?[] Authored: the objects items are cloned from (kept inactive; their names name them).
---@field snapToItems boolean Once a drag and its glide are over, the view glides in `snapSeconds` to put the nearest item's start at the viewport's start edge.
---@field snapSeconds number
---@field snapSpeed number Below this speed (pixels per second) a glide counts as over.
Shell.ScrollView.RecyclingScrollView = {}

--- Starts the view with `itemCount` items, at its start.
---@param itemCount integer
---@param itemProvider fun(arg1: Shell.ScrollView.RecyclingScrollView?, arg2: integer): Shell.Engine.GameObject?
function Shell.ScrollView.RecyclingScrollView:Init(itemCount, itemProvider) end

--- Changes the count; the shown items are asked for again.
---@param itemCount integer
---@overload fun(self: Shell.ScrollView.RecyclingScrollView, itemCount: integer, resetPosition: boolean)
function Shell.ScrollView.RecyclingScrollView:SetItemCount(itemCount) end

--- Asks the provider again for every shown item, or for one (when it is shown).
function Shell.ScrollView.RecyclingScrollView:RefreshAllShownItems() end

---@param index integer
function Shell.ScrollView.RecyclingScrollView:RefreshItemByIndex(index) end

--- Puts the item's start `offset` pixels from the viewport's start edge (at once), as far as the content reaches.
---@param index integer
---@overload fun(self: Shell.ScrollView.RecyclingScrollView, index: integer, offset: number)
function Shell.ScrollView.RecyclingScrollView:MovePanelToItemIndex(index) end

--- The same, gliding there over `seconds` (0: at once).
---@param index integer
---@param seconds number
---@overload fun(self: Shell.ScrollView.RecyclingScrollView, index: integer, seconds: number, offset: number)
function Shell.ScrollView.RecyclingScrollView:ScrollToItemIndex(index, seconds) end

--- For the provider: an item of the named template (the first template for an empty name), recycled or newly made, active, below the content.
---@return Shell.Engine.GameObject?
---@overload fun(self: Shell.ScrollView.RecyclingScrollView, templateName: string): Shell.Engine.GameObject?
function Shell.ScrollView.RecyclingScrollView:NewItem() end

--- The item shown for an index, or null.
---@param index integer
---@return Shell.Engine.GameObject?
function Shell.ScrollView.RecyclingScrollView:GetShownItemByIndex(index) end

--- Items one after another, each as long as its own rectangle, `spacing` apart, stretched across the view.
---@class Shell.ScrollView.ListView : Shell.ScrollView.RecyclingScrollView
---@field spacing number
---@field defaultItemSize number The length of an item not yet made; the first template's when 0.
Shell.ScrollView.ListView = {}

--- Cells of one size in lines of `columnCount` across the view; item index = row × columnCount + column.
---@class Shell.ScrollView.GridView : Shell.ScrollView.RecyclingScrollView
---@field columnCount integer
---@field cellSize Shell.Engine.Vector2
---@field spacing Shell.Engine.Vector2
Shell.ScrollView.GridView = {}

--- Items in `columnCount` lanes of equal width; each item goes into the lane that is the shortest so far (the leftmost of equals), as long as its own rectangle.
---@class Shell.ScrollView.StaggeredGridView : Shell.ScrollView.RecyclingScrollView
---@field columnCount integer
---@field spacing Shell.Engine.Vector2
---@field defaultItemSize number
Shell.ScrollView.StaggeredGridView = {}

--- Which network the scripts' game server lies in; set in the scene, read by the scripts only.
---@class Shell.Brivok.GameConfig : Shell.Engine.Component
---@field Instance Shell.Brivok.GameConfig The one instance.
---@field ipType Shell.Brivok.GameIpType
Shell.Brivok.GameConfig = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.GameConfig:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.GameConfig:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.GameConfig:Dispose() end

---@return integer
function Shell.Brivok.GameConfig:GetIpType() end

--- One row: a content file with its digest, size and the version folder that holds it.
---@class Shell.Brivok.VersionFileInfo
---@overload fun(): Shell.Brivok.VersionFileInfo
---@overload fun(path: string, md5: string, size: integer, version: string): Shell.Brivok.VersionFileInfo
---@field path string Relative to the persistent data folder and to the server's version folder, "/"-separated.
---@field md5 string 32 lowercase hexadecimal digits; compared exactly.
---@field size integer
---@field version string The content version whose server folder holds the file; "" means the latest one.
Shell.Brivok.VersionFileInfo = {}

---@param md5 string
---@param size integer
function Shell.Brivok.VersionFileInfo:Reset(md5, size) end

--- A version manifest (versions.csv) and its rows, and the comparison that yields the files to download.
---@class Shell.Brivok.VersionInfo
---@overload fun(): Shell.Brivok.VersionInfo
---@field version string
---@field infoList Shell.Brivok.VersionFileInfo?[] Rows in file order; new rows are appended.
Shell.Brivok.VersionInfo = {}

--- Appends to infoList only; the path map takes the new rows in at the next lookup or comparison.
---@param row Shell.Brivok.VersionFileInfo?
function Shell.Brivok.VersionInfo:AddFileInfo(row) end

--- The row of that path (case-sensitive), or null.
---@param fileName string
---@return Shell.Brivok.VersionFileInfo?
function Shell.Brivok.VersionInfo:GetVersionFileInfo(fileName) end

--- The per-game download: the rows of one game (lowercased path starting with the game's name, or with "luabytes/" + the name), fetched in parallel from the update server with a task per file (11 requests per attempt, pauses of 0.1 s, 0.2 s, ... 1.0 s).
---@class Shell.Brivok.DownLoadGame : Shell.Engine.Component
Shell.Brivok.DownLoadGame = {}

--- The batch download of the main update: every file of the queue an update check produced, each with its own retrying task (31 requests at most, 0.01 s more pause before each retry), in parallel up to maxTransfers at once, one new file started per frame.
---@class Shell.Brivok.InitDownLoadGame : Shell.Engine.Component
Shell.Brivok.InitDownLoadGame = {}

---@class Shell.Brivok.DownLoadTaskManager : Shell.Engine.Component
---@field Instance Shell.Brivok.DownLoadTaskManager The one instance.
Shell.Brivok.DownLoadTaskManager = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.DownLoadTaskManager:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.DownLoadTaskManager:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.DownLoadTaskManager:Dispose() end

--- Starts the download of `fileName` (a path of the remote manifest) from `remoteUrl` and returns at once.
---@param remoteUrl string
---@param fileName string
---@param progress fun(current: integer, total: integer)
---@param onUpdateError fun(error: integer)
---@param onDownSuccess fun(fileName: string)
function Shell.Brivok.DownLoadTaskManager:AddTask(remoteUrl, fileName, progress, onUpdateError, onDownSuccess) end

--- The shell's small HTTP client: text GETs with ids and callbacks of their own, and POSTs (a JSON body, or form fields) whose results go to shared callbacks.
---@class Shell.Brivok.HttpTool : Shell.Engine.Component
---@field Instance Shell.Brivok.HttpTool The one instance.
---@field netHttpGetContent fun(text: string) Set by the scripts; never called here.
---@field netHttpPostContent fun(text: string) The response text of every successful POST.
---@field httpError fun(error: string) The error text of every failed form POST.
---@field openGm fun()
---@field timeOut integer Seconds allowed for a GET or a JSON POST.
Shell.Brivok.HttpTool = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.HttpTool:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.HttpTool:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.HttpTool:Dispose() end

--- Starts a GET and returns its id (1 for the first of this component, then one more each time).
---@param url string
---@param httpGetContent fun(id: integer, text: string)
---@param onError fun(id: integer, error: string)
---@return integer
function Shell.Brivok.HttpTool:HttpGet(url, httpGetContent, onError) end

--- POSTs `jsonData` as "application/json"; the response text goes to netHttpPostContent, a failure only to the log as a warning.
---@param url string
---@param jsonData string
---@overload fun(self: Shell.Brivok.HttpTool, url: string, dic: table)
function Shell.Brivok.HttpTool:HttpPost(url, jsonData) end

--- URL encoding of the UTF-8 bytes: letters, digits and - _ . ! * ( ) stay, a space becomes "+", every other byte "%XX" with upper-case hexadecimal digits.
---@param text string?
---@return string?
function Shell.Brivok.HttpTool.UrlEncode(text) end

--- URL encoding of the UTF-8 bytes: letters, digits and - _ . ! * ( ) stay, a space becomes "+", every other byte "%XX" with upper-case hexadecimal digits.
---@param text string?
---@return string?
function Shell.Brivok.HttpTool:UrlEncode(text) end

--- What the update manager knows of the launcher, which lives in the layer above: its scene object holds the update manager, and the scripts reach its restart through the manager.
---@class Shell.Brivok.Launcher : Shell.Engine.Component
Shell.Brivok.Launcher = {}

--- Shows the loading screen, tears the scripts and every bundle down, and goes through the first-start copy decision, the update check and the script start again.
function Shell.Brivok.Launcher:Restar() end

---@class Shell.Brivok.FrameTask_Runner : Shell.Engine.Component
Shell.Brivok.FrameTask_Runner = {}

--- The update check and the organisation of downloads.
---@class Shell.Brivok.UpdateManager : Shell.Engine.Component
---@field Instance Shell.Brivok.UpdateManager The one instance.
---@field remoteUrls string[]? Candidate base URLs, tried in order; none or empty: remoteUrl alone is used.
---@field localVersionInfo Shell.Brivok.VersionInfo? The local manifest (read at most once per launch) and the remote one of the last successful check: the same objects as GloablVersionTool's.
---@field remoteVersionInfo Shell.Brivok.VersionInfo?
---@field downLoadGameTem Shell.Brivok.DownLoadGame? Object template of a per-game downloader; when unset a plain one is made.
---@field initDownLoadGame Shell.Brivok.InitDownLoadGame? The batch downloader of the main update; when unset one is made below this object.
---@field OnInLobbyUpdate fun()
---@field latestVersion string
---@field channel integer
---@field resVersion string
---@field appVersionUrl string
---@field CheckUpdateCD integer
---@field inLobby boolean
---@field openLog boolean
---@field frameTask_Runner Shell.Brivok.FrameTask_Runner? A host for the scripts' frame tasks; not used here.
---@field gameLaunch Shell.Brivok.Launcher? The launcher; when unset at creation, the one on this object's parent.
Shell.Brivok.UpdateManager = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.UpdateManager:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.UpdateManager:DestroySelf() end

--- The manager's release of its resources; called by DestroySelf only.
function Shell.Brivok.UpdateManager:Dispose() end

--- Logs "开启了推送" / "关闭了推送" and answers; a device that cannot tell logs "IsNotificationEnabled error…" and answers false.
---@return boolean
function Shell.Brivok.UpdateManager:IsNotificationEnabled() end

--- Opens the system page of the app's notification settings.
function Shell.Brivok.UpdateManager:GotoNotificationSetting() end

--- Starts a check; `onIsNeedUpdate(isNeedUpdate, version, size, error)` is called once at its end (not at all when inLobby is set and a manifest arrived: OnInLobbyUpdate instead).
---@param onIsNeedUpdate fun(isNeedUpdate: boolean, version: string, updateSize: integer, eError: integer)
function Shell.Brivok.UpdateManager:StartCheckUpdate(onIsNeedUpdate) end

--- Downloads the queue of the last check; `progress` after each file, then exactly one of the end callbacks.
---@param progress fun(cur: integer, total: integer)
---@param onUpdateSuccess fun()
---@param onUpdateError fun(eError: integer)
function Shell.Brivok.UpdateManager:StartUpdate(progress, onUpdateSuccess, onUpdateError) end

--- Forgets the check and success callbacks.
function Shell.Brivok.UpdateManager:EnterGame() end

--- Leaves the lobby state and runs the launcher's restart on this component.
function Shell.Brivok.UpdateManager:Restar() end

---@return integer
function Shell.Brivok.UpdateManager:GetChannel() end

---@param callBack fun()
function Shell.Brivok.UpdateManager:AddFixedUpdateCallBack(callBack) end

--- (`url`, or the server in use when empty) + "/version/" + platform.
---@param url string
---@return string
function Shell.Brivok.UpdateManager:GetRemotePlatformPath(url) end

---@param url string
function Shell.Brivok.UpdateManager:RequestRemoteVersion(url) end

function Shell.Brivok.UpdateManager:RequestRemoteVersionInfo() end

function Shell.Brivok.UpdateManager:GetValidDomain() end

---@return integer
function Shell.Brivok.UpdateManager:StartCheckValidDomain() end

---@param url string
---@return integer
function Shell.Brivok.UpdateManager:ValidDomain(url) end

---@param gameNames string[]
---@param needDownLoad fun(gameName: string, size: integer)
function Shell.Brivok.UpdateManager:StartCheckGameUpdate(gameNames, needDownLoad) end

---@param gameName string
---@param needDownLoad fun(gameName: string, size: integer)
function Shell.Brivok.UpdateManager:StartCheckOneGameUpdate(gameName, needDownLoad) end

--- Does nothing for a game that no check has registered.
---@param gameName string
---@param downloadProgress fun(gameName: string, cur: integer, total: integer)
---@param onResult fun(gameName: string, ok: boolean)
function Shell.Brivok.UpdateManager:StartDownLoadGame(gameName, downloadProgress, onResult) end

---@param fileName string
---@return boolean
function Shell.Brivok.UpdateManager:FileInfoExist(fileName) end

---@return string?
function Shell.Brivok.UpdateManager:GetGameParam() end

---@return string?
function Shell.Brivok.UpdateManager:GerConnectServer() end

---@return boolean
function Shell.Brivok.UpdateManager:LogIsOpen() end

---@return integer
function Shell.Brivok.UpdateManager.GetTimeRandom() end

---@return integer
function Shell.Brivok.UpdateManager:GetTimeRandom() end

--- Deletes the persistent data folder with everything in it.
function Shell.Brivok.UpdateManager:ClearFolder() end

function Shell.Brivok.UpdateManager:QuitApp() end

--- The scripts' WebSocket connection to the game server: one binary message per packet, each carrying the TCP framing (see WebSocketFraming.h).
---@class Shell.Brivok.BrivokWebSocket : Shell.Engine.Component
---@field Instance Shell.Brivok.BrivokWebSocket The one instance.
---@field ReceivePkgHandle fun(arg1: integer, arg2: string)
---@field OnConnect fun()
---@field OnClosed fun(arg1: integer, arg2: string)
---@field OnError fun(arg1: string)
---@field address string The URL of the last StartConnect.
---@field socket Shell.Networks.WebSocketClient? The connection, or null.
---@field mTempMsgList string[]
---@field mTemCodelList integer[]
Shell.Brivok.BrivokWebSocket = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.BrivokWebSocket:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.BrivokWebSocket:DestroySelf() end

--- Opens a new connection to `address` (ws:// or wss://), replacing any earlier one, whose events and unread packets are dropped.
---@param address string
function Shell.Brivok.BrivokWebSocket:StartConnect(address) end

--- Closes the connection; neither OnClosed nor OnError is called for it.
function Shell.Brivok.BrivokWebSocket:CloseConnect() end

--- Sends the bytes as one binary message (no framing added), also while connecting; dropped silently without a connection or once it is closing.
---@param msgObj string
function Shell.Brivok.BrivokWebSocket:SendMessage(msgObj) end

--- False without network, without a connection, or unless it is open or connecting.
---@return boolean
function Shell.Brivok.BrivokWebSocket:IsConnect() end

--- Starts closing the connection; OnClosed still follows if the frame tick runs again.
function Shell.Brivok.BrivokWebSocket:Dispose() end

--- A WebSocket client (RFC 6455) for ws:// and wss:// URLs, on Boost.Beast.
---@class Shell.Networks.WebSocketClient
Shell.Networks.WebSocketClient = {}

---@return Shell.Networks.WebSocketState
function Shell.Networks.WebSocketClient:State() end

---@class Shell.Brivok.WebGLReceiver : Shell.Engine.Component
---@field Inited boolean
Shell.Brivok.WebGLReceiver = {}

--- One-time set-up of the concrete manager; called when the component is created.
function Shell.Brivok.WebGLReceiver:Init() end

--- Takes a full URL or a bare query string: the text between the first "?" and the next (or the end) is split at "&", and every piece with "=" is added as key and value (text after a second "=" is dropped).
---@param url string
function Shell.Brivok.WebGLReceiver:OnUrlCallback(url) end

--- Start parameters handed to the app through a URL: WebGLReceiver splits the URL's query into key/value pairs for WebGLManager, which keeps them for the scripts and turns `lang` into the stored language choice ("languageid": 1 English, 2 Portuguese).
---@class Shell.Brivok.WebGLManager : Shell.Engine.Component
---@field Instance Shell.Brivok.WebGLManager The one instance.
---@field receiver Shell.Brivok.WebGLReceiver?
Shell.Brivok.WebGLManager = {}

--- Does nothing; `X::Instance().Startup()` brings the instance into existence at a chosen moment.
function Shell.Brivok.WebGLManager:Startup() end

--- Disposes the manager, forgets it and destroys its object (at the end of the frame).
function Shell.Brivok.WebGLManager:DestroySelf() end

---@param key string
---@return string?
function Shell.Brivok.WebGLManager:GetKey(key) end

--- A key is set once: a later value for it is logged and dropped ("lang" still stores the language each time).
---@param key string
---@param keyValue string
function Shell.Brivok.WebGLManager:AddKey(key, keyValue) end

--- Form encoding of the UTF-8 bytes: letters, digits and - _ . ! * ( ) stay, a space becomes "+", every other byte "%XX".
---@param url string?
---@return string?
function Shell.Brivok.WebGLManager:UrlEncode(url) end

---@enum Shell.Engine.RuntimePlatform
Shell.Engine.RuntimePlatform = {
    Android = 0,
    IPhonePlayer = 1,
    WindowsPlayer = 2,
    OSXPlayer = 3,
    LinuxPlayer = 4,
    WebGLPlayer = 5,
    WindowsEditor = 6,
    OSXEditor = 7,
    LinuxEditor = 8,
}

---@enum Shell.Engine.NetworkReachability
Shell.Engine.NetworkReachability = {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
}

---@enum Shell.Engine.WebRequestResult
Shell.Engine.WebRequestResult = {
    InProgress = 0,
    Success = 1,
    ConnectionError = 2,
    ProtocolError = 3,
    DataProcessingError = 4,
}

---@enum Shell.Engine.RenderMode
Shell.Engine.RenderMode = {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
}

---@enum Shell.Engine.ScaleMode
Shell.Engine.ScaleMode = {
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
}

---@enum Shell.Engine.ScreenMatchMode
Shell.Engine.ScreenMatchMode = {
    MatchWidthOrHeight = 0,
    Expand = 1,
    Shrink = 2,
}

---@enum Shell.Engine.ImageType
Shell.Engine.ImageType = {
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
}

---@enum Shell.Engine.InputFieldContentType
Shell.Engine.InputFieldContentType = {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
}

---@enum Shell.Engine.InputFieldLineType
Shell.Engine.InputFieldLineType = {
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
}

---@enum Shell.Engine.ScrollbarDirection
Shell.Engine.ScrollbarDirection = {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
}

---@enum Shell.Engine.MovementType
Shell.Engine.MovementType = {
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
}

---@enum Shell.Engine.TextAnchor
Shell.Engine.TextAnchor = {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
}

---@enum Shell.Engine.GridLayoutCorner
Shell.Engine.GridLayoutCorner = {
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
}

---@enum Shell.Engine.GridLayoutAxis
Shell.Engine.GridLayoutAxis = {
    Horizontal = 0,
    Vertical = 1,
}

---@enum Shell.Engine.GridLayoutConstraint
Shell.Engine.GridLayoutConstraint = {
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
}

---@enum Shell.Engine.FitMode
Shell.Engine.FitMode = {
    Unconstrained = 0,
    MinSize = 1,
    PreferredSize = 2,
}

---@enum Shell.Engine.EventTriggerType
Shell.Engine.EventTriggerType = {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    BeginDrag = 13,
    EndDrag = 14,
}

---@enum Shell.Engine.LoadSceneMode
Shell.Engine.LoadSceneMode = {
    Single = 0,
    Additive = 1,
}

---@enum Shell.Brivok.UIPlaySoundTrigger
Shell.Brivok.UIPlaySoundTrigger = {
    PointerClick = 0,
    PointerDown = 1,
    PointerUp = 4,
}

---@enum Shell.Brivok.UISoundMode
Shell.Brivok.UISoundMode = {
    click = 1,
    confirm = 2,
    cancel = 3,
    close = 4,
}

---@enum Shell.Engine.ScreenOrientation
Shell.Engine.ScreenOrientation = {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
}

---@enum Shell.Engine.DeviceType
Shell.Engine.DeviceType = {
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
}

---@enum Shell.Engine.LightType
Shell.Engine.LightType = {
    Spot = 0,
    Directional = 1,
    Point = 2,
    Area = 3,
}

---@enum Shell.Engine.LightShadows
Shell.Engine.LightShadows = {
    None = 0,
    Hard = 1,
    Soft = 2,
}

---@enum Shell.Engine.Ease
Shell.Engine.Ease = {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
}

---@enum Shell.Engine.LoopType
Shell.Engine.LoopType = {
    Restart = 0,
    Yoyo = 1,
    Incremental = 2,
}

---@enum Shell.Engine.PathType
Shell.Engine.PathType = {
    Linear = 0,
    CatmullRom = 1,
    CubicBezier = 2,
}

---@enum Shell.Engine.PathMode
Shell.Engine.PathMode = {
    Ignore = 0,
    Full3D = 1,
    TopDown2D = 2,
    Sidescroller2D = 3,
}

---@enum Shell.Engine.ScrambleMode
Shell.Engine.ScrambleMode = {
    None = 0,
    All = 1,
    Uppercase = 2,
    Lowercase = 3,
    Numerals = 4,
}

---@enum Shell.Engine.TransformPart
Shell.Engine.TransformPart = {
    Position = 0,
    Rotation = 1,
    Scale = 2,
}

---@enum Shell.Engine.RotateMode
Shell.Engine.RotateMode = {
    Fast = 0,
    FastBeyond360 = 1,
    WorldAxisAdd = 2,
    LocalAxisAdd = 3,
}

---@enum Shell.Engine.UpdateType
Shell.Engine.UpdateType = {
    Normal = 0,
    Late = 1,
    Fixed = 2,
    Manual = 3,
}

---@enum Shell.Engine.TweenType
Shell.Engine.TweenType = {
    Tweener = 0,
    Sequence = 1,
    Callback = 2,
}

---@enum Shell.Engine.AxisConstraint
Shell.Engine.AxisConstraint = {
    None = 0,
    X = 2,
    Y = 4,
    Z = 8,
    W = 16,
}

---@enum Shell.Engine.LogBehaviour
Shell.Engine.LogBehaviour = {
    Default = 0,
    Verbose = 1,
    ErrorsOnly = 2,
}

---@enum Shell.Engine.TweenAnimationType
Shell.Engine.TweenAnimationType = {
    None = 0,
    Move = 1,
    LocalMove = 2,
    Rotate = 3,
    LocalRotate = 4,
    Scale = 5,
    Color = 6,
    Fade = 7,
    Text = 8,
    AnchorPos = 9,
    SizeDelta = 10,
}

---@enum Shell.Language
Shell.Language = {
    English = 1,
    Portuguese = 2,
    Other = 3,
}

---@enum Shell.Engine.GradientDirection
Shell.Engine.GradientDirection = {
    Vertical = 0,
    Horizontal = 1,
}

---@enum Shell.Engine.GradientBlend
Shell.Engine.GradientBlend = {
    Multiply = 0,
    Override = 1,
}

---@enum Shell.Brivok.EUpdateError
Shell.Brivok.EUpdateError = {
    None = 0,
    ReadLocalVersionError = 1,
    HttpUrlError = 2,
    NetError = 3,
    MD5Error = 4,
    JosonError = 5,
}

---@enum Shell.Brivok.GameIpType
Shell.Brivok.GameIpType = {
    NeiWang1 = 1,
    NeiWang2 = 2,
    WaiWang = 3,
}

---@enum Shell.Networks.WebSocketState
Shell.Networks.WebSocketState = {
    Connecting = 0,
    Open = 1,
    Closing = 2,
    Closed = 3,
}

--- The scripts' JSON codec: `local json = require("rapidjson")`. Integers stay integers both ways; nesting deeper than 1000 levels is an error.
---@class rapidjsonlib
---@field null lightuserdata JSON null: decode gives it, encode takes it.
local rapidjsonlib = {}

--- The JSON text of a value; raises an error for what JSON cannot hold (options: pretty, sort_keys, empty_table_as_array).
---@param value any
---@param options? {pretty: boolean?, sort_keys: boolean?, empty_table_as_array: boolean?}
---@return string
function rapidjsonlib.encode(value, options) end

--- The value of a JSON text, or nil and the error message.
---@param text string
---@return any value
---@return string? message
function rapidjsonlib.decode(text) end

--- The value of a JSON file, or nil and the error message.
---@param file string
---@return any value
---@return string? message
function rapidjsonlib.load(file) end

--- Writes the JSON text of a value to a file: true, or false and the error message.
---@param value any
---@param file string
---@param options? {pretty: boolean?, sort_keys: boolean?, empty_table_as_array: boolean?}
---@return boolean ok
---@return string? message
function rapidjsonlib.dump(value, file, options) end

--- Marks a table to encode as an object.
---@param t table
---@return table
function rapidjsonlib.object(t) end

--- Marks a table to encode as an array.
---@param t table
---@return table
function rapidjsonlib.array(t) end

--- The scripts' protocol-buffers codec on libprotobuf: `local pb = require("pb")`. Types come from serialized FileDescriptorSets or from .proto text through "protoc"; type names may start with a dot. Messages nest at most 64 deep.
---@class pblib
local pblib = {}

--- Loads the types of a serialized FileDescriptorSet: true, or false and the error message. A file of a name already loaded replaces it.
---@param bytes string
---@return boolean ok
---@return string? message
function pblib.load(bytes) end

--- Loads a serialized FileDescriptorSet from a file: true, or false and the message.
---@param file string
---@return boolean ok
---@return string? message
function pblib.loadfile(file) end

--- The wire bytes of a message given as a table (enums by name or number, 64-bit integers also as decimal or 0x text, maps as tables, keys that are no field are ignored); raises an error naming the field for a value the type cannot hold.
---@param type string a message type, like "game.Card"
---@param table table
---@return string bytes
function pblib.encode(type, table) end

--- The message of wire bytes as a table (into `table` when given); a oneof's name holds the name of its field that is set. Raises an error for bytes that are not a valid message of the type.
---@param type string a message type, like "game.Card"
---@param bytes string
---@param table? table
---@return table
function pblib.decode(type, bytes, table) end

--- Forgets every loaded type, or the file that defines `type` (and the files that import it).
---@param type? string
function pblib.clear(type) end

--- An iterator over the loaded types: full name (with a leading dot), short name and kind ("message", "map" or "enum").
---@return fun(): string, string, string
function pblib.types() end

--- The full name, short name and kind of a type, or nil when it is not loaded.
---@param type string
---@return string? name
---@return string? basename
---@return string? kind
function pblib.type(type) end

--- An iterator over a message's fields: name, number, type (a scalar's name or a type's full name), default, label ("optional", "required", "repeated", "packed" or "map") and oneof name.
---@param type string a message type, like "game.Card"
---@return fun(): string, integer, string, any, string, string?
function pblib.fields(type) end

--- The row of `fields` for one field by name or number, or nil.
---@param type string a message type, like "game.Card"
---@param field string|integer
---@return string name
---@return integer number
---@return string type
---@return any default
---@return string label
---@return string? oneof
function pblib.field(type, field) end

--- The number of an enum value's name, or the name of its number; nil when the enum has no such value.
---@param type string
---@param value string|integer
---@return integer|string|nil
function pblib.enum(type, value) end

--- A table of the default values of the message's singular scalar and enum fields.
---@param type string a message type, like "game.Card"
---@return table
function pblib.defaults(type) end

--- Sets how decode and the type queries give values: enum_as_name (the default) or enum_as_value; int64_as_number (the default) or int64_as_string; auto_default_values (the default: absent fields without presence get their defaults), use_default_values or no_default_values.
---@param name string
function pblib.option(name) end

--- The bytes as hex pairs separated by spaces ("0A 0B").
---@param bytes string
---@return string
function pblib.tohex(bytes) end

--- The bytes of hex digits (white space between them is skipped).
---@param text string
---@return string
function pblib.fromhex(text) end

--- The schema compiler of "pb", on libprotobuf's own .proto parser: `local protoc = require("protoc")`, then `protoc:load(text)`. The module is a compiler itself; protoc.new() makes others with their own paths. Imports come from the types already loaded, libprotobuf's well-known types and the files in `paths` (default: the working folder). Errors are raised with the file, line and column.
---@class protoclib
---@field paths string[] The folders searched for imports and files.
local protoclib = {}

--- A compiler with paths of its own.
---@return protoclib
function protoclib.new() end

--- The serialized FileDescriptorSet of .proto text (named `name`, default "input.proto") with the imports it found that are not loaded yet.
---@param self protoclib
---@param text string
---@param name? string
---@return string
function protoclib.compile(self, text, name) end

--- Compiles .proto text and loads it into "pb"; true, or raises the error.
---@param self protoclib
---@param text string
---@param name? string
---@return boolean
function protoclib.load(self, text, name) end

--- Compiles and loads a .proto file, found as given or under `paths`.
---@param self protoclib
---@param file string
---@return boolean
function protoclib.loadfile(self, file) end

--- Adds a folder to `paths`.
---@param self protoclib
---@param dir string
function protoclib.addpath(self, dir) end
