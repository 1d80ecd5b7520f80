---@meta
-- Generated from the shell's binding registry.

Shell = {}
Shell.Engine = {}
Shell.Brivok = {}
Shell.Networks = {}
Shell.CustomDataStruct = {}

---@class Shell.Engine.Keyframe
---@overload fun(time: number, value: number): Shell.Engine.Keyframe
---@overload fun(time: number, value: number, inTangent: number, outTangent: number): Shell.Engine.Keyframe
---@field time number
---@field value number
---@field inTangent number
---@field outTangent number
Shell.Engine.Keyframe = {}

---@class Shell.Engine.AnimationCurve
---@overload fun(): Shell.Engine.AnimationCurve
---@overload fun(keys: Shell.Engine.Keyframe[]): Shell.Engine.AnimationCurve
---@field length integer
---@field keys Shell.Engine.Keyframe[]
Shell.Engine.AnimationCurve = {}

---@param timeStart number
---@param valueStart number
---@param timeEnd number
---@param valueEnd number
---@return Shell.Engine.AnimationCurve
function Shell.Engine.AnimationCurve.Linear(timeStart, valueStart, timeEnd, valueEnd) end

---@param timeStart number
---@param valueStart number
---@param timeEnd number
---@param valueEnd number
---@return Shell.Engine.AnimationCurve
function Shell.Engine.AnimationCurve.EaseInOut(timeStart, valueStart, timeEnd, valueEnd) end

---@param time number
---@return number
function Shell.Engine.AnimationCurve:Evaluate(time) end

---@param time number
---@param value number
---@return integer
function Shell.Engine.AnimationCurve:AddKey(time, value) end

---@param index integer
function Shell.Engine.AnimationCurve:RemoveKey(index) end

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

---@param track integer
---@return string
function Shell.Engine.SkeletonUIView:CurrentAnimation(track) end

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

---@class Shell.Engine.ParticleSystem : Shell.Engine.Component
---@field isPlaying boolean
---@field isStopped boolean
---@field particleCount integer
---@field time number
---@field sortingOrder integer
Shell.Engine.ParticleSystem = {}

---@overload fun(self: Shell.Engine.ParticleSystem, withChildren: boolean)
function Shell.Engine.ParticleSystem:Play() end

---@overload fun(self: Shell.Engine.ParticleSystem, withChildren: boolean, clear: boolean)
function Shell.Engine.ParticleSystem:Stop() end

function Shell.Engine.ParticleSystem:Clear() end

---@param withChildren boolean
function Shell.Engine.ParticleSystem:Pause(withChildren) end

---@param seconds number
function Shell.Engine.ParticleSystem:Simulate(seconds) end

---@param count integer
function Shell.Engine.ParticleSystem:Emit(count) end

---@class Shell.Engine.Animator : Shell.Engine.Component
---@field layerCount integer
---@field speed number
Shell.Engine.Animator = {}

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

---@class Shell.Engine.Camera : Shell.Engine.Component
---@field main Shell.Engine.Camera?
---@field aspect number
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

---@class Shell.Brivok.CommonSlotSymbol : Shell.Engine.Component
---@field imagesConfig Shell.Brivok.SymbolIconTemplate[]
---@field objectsConfig Shell.Brivok.SymbolObjectTemplate[]
---@field txtsConfig Shell.Brivok.SymbolTxtTemplate[]
---@field textsOldConfig Shell.Brivok.SymbolTextOldTemplate[]
Shell.Brivok.CommonSlotSymbol = {}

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

---@class Shell.Brivok.CommonSlotSymbolList : Shell.Engine.Component
---@field list Shell.Brivok.CommonSlotSymbol?[]
Shell.Brivok.CommonSlotSymbolList = {}

---@return integer
function Shell.Brivok.CommonSlotSymbolList:GetLength() end

---@param index integer
function Shell.Brivok.CommonSlotSymbolList:RemoveAt(index) end

---@param target Shell.Brivok.CommonSlotSymbol?
function Shell.Brivok.CommonSlotSymbolList:Add(target) end

---@param index integer
---@return Shell.Brivok.CommonSlotSymbol?
function Shell.Brivok.CommonSlotSymbolList:GetItem(index) end

---@param name string
---@return Shell.Engine.AnimationCurve?
function Shell.Brivok.CommonSlotSymbolList:GetCurve(name) end

---@class Shell.Brivok.PlinkoCreator : Shell.Engine.Component
---@field LineCount integer
Shell.Brivok.PlinkoCreator = {}

---@return Shell.Brivok.PlinkoNode?
function Shell.Brivok.PlinkoCreator:GetFirstNode() end

---@class Shell.Brivok.PlinkoNode : Shell.Engine.Component
---@field column integer
---@field row integer
---@field isSpecial boolean
Shell.Brivok.PlinkoNode = {}

function Shell.Brivok.PlinkoNode:ShowBlink() end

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

---@param lines integer
---@param creator Shell.Brivok.PlinkoCreator?
---@param ismineBall boolean
---@param pos integer
---@param hit boolean
---@param onHit fun(p1: integer)
---@param onHitBouns fun(p1: integer)
---@param onMoveComplate fun(p1: integer)
---@return integer
function Shell.Brivok.PlinkonBallCreator:RunBall(lines, creator, ismineBall, pos, hit, onHit, onHitBouns, onMoveComplate) end

function Shell.Brivok.PlinkonBallCreator:PauseMoveBalls() end

function Shell.Brivok.PlinkonBallCreator:ResumeMoveBalls() end

---@param speed number
function Shell.Brivok.PlinkonBallCreator:ChangeSpeed(speed) end

---@return boolean
function Shell.Brivok.PlinkonBallCreator:IsAllBallIdle() end

---@class Shell.LuckyWheel : Shell.Engine.Component
---@field State integer
Shell.LuckyWheel = {}

---@param velocity integer
---@param noneVelocity integer
---@param accelerateTime number
---@param minTime number
function Shell.LuckyWheel:Init(velocity, noneVelocity, accelerateTime, minTime) end

---@param endAngle number
---@param onFinish fun()
function Shell.LuckyWheel:SwitchStart(endAngle, onFinish) end

function Shell.LuckyWheel:SwitchNone() end

function Shell.LuckyWheel:SwitchStop() end

---@class Shell.BallController : Shell.Engine.Component
---@field intervals number
---@field autoIntervals number
Shell.BallController = {}

---@param lottery integer[]
---@param onMoveEnd fun(p1: integer)
---@param isAuto boolean
---@param randomArray integer[]
function Shell.BallController:RunALottery(lottery, onMoveEnd, isAuto, randomArray) end

---@class Shell.Brivok.FileTool
Shell.Brivok.FileTool = {}

---@param path string
---@param extension string
---@param exception string?
function Shell.Brivok.FileTool.DeleteAllFileByExtension(path, extension, exception) end

---@param folderName string
---@param extension string
---@param exception string?
---@return string[]
function Shell.Brivok.FileTool.CollectionFile(folderName, extension, exception) end

---@param folderName string
---@param isFullName boolean
---@return string[]
function Shell.Brivok.FileTool.CollectionFolder(folderName, isFullName) end

---@param folderName string
---@param isFullName boolean
---@return string[]
function Shell.Brivok.FileTool.CollectionBuildLuadFolder(folderName, isFullName) end

---@param folderName string
---@param isFullName boolean
---@return string[]
function Shell.Brivok.FileTool.CollectionBuildSubLuadFolder(folderName, isFullName) end

---@param fileName string
---@return string
function Shell.Brivok.FileTool.GetFileMd5(fileName) end

---@param bytes string
---@return string
function Shell.Brivok.FileTool.GetMD5Hash(bytes) end

---@param fileName string
---@return integer
function Shell.Brivok.FileTool.GetFileSize(fileName) end

---@param folderPath string
function Shell.Brivok.FileTool.MakeSureFolderExists(folderPath) end

---@param path string
---@return string
function Shell.Brivok.FileTool.FileRead(path) end

---@param srcdir string
---@param desPath string
---@param exception string
---@overload fun(srcdir: string, desPath: string, exceptions: string[])
function Shell.Brivok.FileTool.CopyDirectory(srcdir, desPath, exception) end

---@param srcdir string
---@param desPath string
function Shell.Brivok.FileTool.CopyDirectoryAll(srcdir, desPath) end

---@param srcdir string
---@param desPath string
---@param suffix string
---@param extension string
function Shell.Brivok.FileTool.CopyLua(srcdir, desPath, suffix, extension) end

---@param path string
function Shell.Brivok.FileTool.ClearFolder(path) end

---@param bytes string
---@param path string
---@param filePathName string
---@overload fun(path: string, allLine: string[])
function Shell.Brivok.FileTool.SaveFile(bytes, path, filePathName) end

---@param path string
---@return string[]
function Shell.Brivok.FileTool.ReadFile(path) end

---@param txt string
---@param path string
---@param fileName string
function Shell.Brivok.FileTool.SaveFileTest(txt, path, fileName) end

---@param fullPath string
---@return string
function Shell.Brivok.FileTool.GetFolderName(fullPath) end

---@param startFolder string
---@param fullPath string
---@return string
function Shell.Brivok.FileTool.CreateRelativePath(startFolder, fullPath) end

---@param oldFullPath string
---@param newFullPath string
function Shell.Brivok.FileTool.RenameFolder(oldFullPath, newFullPath) end

---@param path string
---@param srcStr string
---@param desStr string
function Shell.Brivok.FileTool.FileContentReplace(path, srcStr, desStr) end

---@param path string
---@param resPath string
function Shell.Brivok.FileTool.CreatePath(path, resPath) end

---@class Shell.Brivok.GameUtility
Shell.Brivok.GameUtility = {}

---@param path string
---@return string
function Shell.Brivok.GameUtility.FormatToEnginePath(path) end

---@param path string
---@return string
function Shell.Brivok.GameUtility.FormatToSysFilePath(path) end

---@return string
function Shell.Brivok.GameUtility.GetPlatform() end

---@return boolean
function Shell.Brivok.GameUtility.IsMobile() end

---@return integer
function Shell.Brivok.GameUtility.GetInternet() end

function Shell.Brivok.GameUtility.NeverSleep() end

---@return string
function Shell.Brivok.GameUtility.GetTimeStamp() end

---@return boolean
function Shell.Brivok.GameUtility.IsPointerOverSceneObject() end

---@return boolean
function Shell.Brivok.GameUtility.GetPointerOverSceneObject() end

---@param parent Shell.Engine.Transform?
---@param name string
---@return Shell.Engine.Transform?
function Shell.Brivok.GameUtility.FindChildRecursion(parent, name) end

---@param full_path string
---@return string?
function Shell.Brivok.GameUtility.FullPathToAssetPath(full_path) end

---@param path string
---@return string
function Shell.Brivok.GameUtility.GetFileExtension(path) end

---@param path string
---@param pattern string
---@return string[]?
---@overload fun(path: string, extensions: string[], exclude: boolean?): string[]?
function Shell.Brivok.GameUtility.GetSpecifyFilesInFolder(path, pattern) end

---@param path string
---@return string[]?
function Shell.Brivok.GameUtility.GetAllFilesInFolder(path) end

---@param path string
---@return string[]?
function Shell.Brivok.GameUtility.GetAllDirsInFolder(path) end

---@param filePath string
function Shell.Brivok.GameUtility.CheckFileAndCreateDirWhenNeeded(filePath) end

---@param folderPath string
function Shell.Brivok.GameUtility.CheckDirAndCreateWhenNeeded(folderPath) end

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

---@param inFile string
---@return string?
function Shell.Brivok.GameUtility.SafeReadAllBytes(inFile) end

---@param inFile string
---@return string[]?
function Shell.Brivok.GameUtility.SafeReadAllLines(inFile) end

---@param inFile string
---@return string?
function Shell.Brivok.GameUtility.SafeReadAllText(inFile) end

---@param dirPath string
function Shell.Brivok.GameUtility.DeleteDirectory(dirPath) end

---@param folderPath string
---@return boolean
function Shell.Brivok.GameUtility.SafeClearDir(folderPath) end

---@param folderPath string
---@return boolean
function Shell.Brivok.GameUtility.SafeDeleteDir(folderPath) end

---@param filePath string
---@return boolean
function Shell.Brivok.GameUtility.SafeDeleteFile(filePath) end

---@param sourceFileName string
---@param destFileName string
---@return boolean
function Shell.Brivok.GameUtility.SafeRenameFile(sourceFileName, destFileName) end

---@param fromFile string
---@param toFile string
---@return boolean
function Shell.Brivok.GameUtility.SafeCopyFile(fromFile, toFile) end

---@class Shell.Engine.Object
---@field name string
Shell.Engine.Object = {}

---@return boolean
function Shell.Engine.Object:IsNull() end

---@return integer
function Shell.Engine.Object:GetInstanceID() end

---@param object Shell.Engine.Object?
---@overload fun(object: Shell.Engine.Object?, delaySeconds: number)
function Shell.Engine.Object.Destroy(object) end

---@param object Shell.Engine.Object?
function Shell.Engine.Object.DestroyImmediate(object) end

---@class Shell.Engine.GameObject : Shell.Engine.Object
---@overload fun(): Shell.Engine.GameObject
---@overload fun(name: string): Shell.Engine.GameObject
---@field transform Shell.Engine.Transform?
---@field parent Shell.Engine.GameObject?
---@field activeSelf boolean
---@field activeInHierarchy boolean
Shell.Engine.GameObject = {}

---@param name string
---@return Shell.Engine.GameObject?
function Shell.Engine.GameObject.Create(name) end

---@param name string
---@return Shell.Engine.GameObject?
function Shell.Engine.GameObject.CreateUI(name) end

---@param name string
---@return Shell.Engine.GameObject?
function Shell.Engine.GameObject.Find(name) end

---@param object Shell.Engine.GameObject?
function Shell.Engine.GameObject.DontDestroyOnLoad(object) end

---@param active boolean
function Shell.Engine.GameObject:SetActive(active) end

---@param type table|string
---@return Shell.Engine.Component?
function Shell.Engine.GameObject:GetComponent(type) end

---@param type table|string
---@return Shell.Engine.Component?
function Shell.Engine.GameObject:AddComponent(type) end

---@class Shell.Engine.Component : Shell.Engine.Object
---@field gameObject Shell.Engine.GameObject?
---@field transform Shell.Engine.Transform?
---@field enabled boolean
---@field isActiveAndEnabled boolean
Shell.Engine.Component = {}

---@param type table|string
---@return Shell.Engine.Component?
function Shell.Engine.Component:GetComponent(type) end

---@param task fun()|table
---@return integer
---@overload fun(self: Shell.Engine.Component, name: string): integer
function Shell.Engine.Component:StartFrameTask(task) end

---@param handle integer
---@overload fun(self: Shell.Engine.Component, name: string)
function Shell.Engine.Component:StopFrameTask(handle) end

function Shell.Engine.Component:StopAllFrameTasks() end

---@param handle integer
---@return boolean
function Shell.Engine.Component:IsFrameTaskRunning(handle) end

---@param name string
---@param delaySeconds number
---@param call fun()
function Shell.Engine.Component:Invoke(name, delaySeconds, call) end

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

---@param parent Shell.Engine.Transform?
---@overload fun(self: Shell.Engine.Transform, parent: Shell.Engine.Transform?, worldPositionStays: boolean)
function Shell.Engine.Transform:SetParent(parent) end

---@param index integer
---@return Shell.Engine.Transform?
function Shell.Engine.Transform:GetChild(index) end

---@return integer
function Shell.Engine.Transform:GetSiblingIndex() end

---@param index integer
function Shell.Engine.Transform:SetSiblingIndex(index) end

function Shell.Engine.Transform:SetAsFirstSibling() end

function Shell.Engine.Transform:SetAsLastSibling() end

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

---@class Shell.Engine.RectTransform : Shell.Engine.Transform
---@field anchorMin Shell.Engine.Vector2
---@field anchorMax Shell.Engine.Vector2
---@field pivot Shell.Engine.Vector2
---@field anchoredPosition Shell.Engine.Vector2
---@field sizeDelta Shell.Engine.Vector2
---@field offsetMin Shell.Engine.Vector2
---@field offsetMax Shell.Engine.Vector2
Shell.Engine.RectTransform = {}

---@return Shell.Engine.Vector3[]
function Shell.Engine.RectTransform:GetWorldCorners() end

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

---@class Shell.Engine.WaitForSeconds
---@overload fun(seconds: number): Shell.Engine.WaitForSeconds
---@field seconds number
Shell.Engine.WaitForSeconds = {}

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

---@class Shell.Engine.Debug
Shell.Engine.Debug = {}

---@param message string
function Shell.Engine.Debug.Log(message) end

---@param message string
function Shell.Engine.Debug.LogWarning(message) end

---@param message string
function Shell.Engine.Debug.LogError(message) end

---@class Shell.Engine.Application
---@field persistentDataPath string
---@field streamingAssetsPath string
---@field dataPath string
---@field platform Shell.Engine.RuntimePlatform
---@field isMobilePlatform boolean
---@field identifier string
---@field version string
---@field productName string
---@field targetFrameRate integer
---@field internetReachability Shell.Engine.NetworkReachability
---@field isFocused boolean
---@field isQuitting boolean
Shell.Engine.Application = {}

function Shell.Engine.Application.Quit() end

---@param url string
function Shell.Engine.Application.OpenURL(url) end

---@class Shell.Engine.Asset : Shell.Engine.Object
Shell.Engine.Asset = {}

---@class Shell.Engine.TextAsset : Shell.Engine.Asset
---@field text string
---@field bytes string
Shell.Engine.TextAsset = {}

---@class Shell.Engine.Texture2D : Shell.Engine.Asset
---@field width integer
---@field height integer
Shell.Engine.Texture2D = {}

---@class Shell.Engine.Sprite : Shell.Engine.Asset
---@field texture Shell.Engine.Texture2D?
Shell.Engine.Sprite = {}

---@class Shell.Engine.AudioClip : Shell.Engine.Asset
---@field length number
---@field channels integer
---@field frequency integer
Shell.Engine.AudioClip = {}

---@class Shell.Engine.WebRequest
---@field url string
---@field method string
---@field timeout integer
---@field isDone boolean
---@field result Shell.Engine.WebRequestResult
---@field error string
---@field responseCode integer
---@field downloadProgress number
---@field text string
---@field bytes string
Shell.Engine.WebRequest = {}

---@param url string
---@return Shell.Engine.WebRequest
function Shell.Engine.WebRequest.Get(url) end

---@param url string
---@param body string
---@param contentType string
---@return Shell.Engine.WebRequest
function Shell.Engine.WebRequest.Post(url, body, contentType) end

---@param url string
---@param method string
---@return Shell.Engine.WebRequest
function Shell.Engine.WebRequest.Create(url, method) end

---@param name string
---@param value string
function Shell.Engine.WebRequest:SetRequestHeader(name, value) end

---@param name string
---@return string?
function Shell.Engine.WebRequest:GetRequestHeader(name) end

---@param body string
---@param contentType string
function Shell.Engine.WebRequest:SetUploadData(body, contentType) end

---@param seconds integer
function Shell.Engine.WebRequest:SetTimeout(seconds) end

---@return Shell.Engine.WebRequestAsyncOperation
function Shell.Engine.WebRequest:SendWebRequest() end

function Shell.Engine.WebRequest:Abort() end

function Shell.Engine.WebRequest:Dispose() end

---@param name string
---@return string?
function Shell.Engine.WebRequest:GetResponseHeader(name) end

---@class Shell.Engine.WebRequestAsyncOperation
---@field isDone boolean
---@field progress number
---@field webRequest Shell.Engine.WebRequest
Shell.Engine.WebRequestAsyncOperation = {}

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

---@param point Shell.Engine.Vector2
---@return boolean
---@overload fun(self: Shell.Engine.Rect, point: Shell.Engine.Vector3): boolean
function Shell.Engine.Rect:Contains(point) end

---@param other Shell.Engine.Rect
---@return boolean
function Shell.Engine.Rect:Overlaps(other) end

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

---@param point Shell.Engine.Vector3
---@return boolean
function Shell.Engine.Bounds:Contains(point) end

---@param bounds Shell.Engine.Bounds
---@return boolean
function Shell.Engine.Bounds:Intersects(bounds) end

---@param point Shell.Engine.Vector3
---@overload fun(self: Shell.Engine.Bounds, bounds: Shell.Engine.Bounds)
function Shell.Engine.Bounds:Encapsulate(point) end

---@param amount number
function Shell.Engine.Bounds:Expand(amount) end

---@param point Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.Engine.Bounds:ClosestPoint(point) end

---@class Shell.Engine.Canvas : Shell.Engine.Component
---@field sortingOrder integer
---@field overrideSorting boolean
---@field scaleFactor number
---@field isRootCanvas boolean
---@field renderMode Shell.Engine.RenderMode
Shell.Engine.Canvas = {}

function Shell.Engine.Canvas:Refresh() end

---@class Shell.Engine.CanvasScaler : Shell.Engine.Component
---@field uiScaleMode Shell.Engine.ScaleMode
---@field scaleFactor number
---@field referenceResolution Shell.Engine.Vector2
---@field screenMatchMode Shell.Engine.ScreenMatchMode
---@field matchWidthOrHeight number
Shell.Engine.CanvasScaler = {}

---@return number
function Shell.Engine.CanvasScaler:ComputeScaleFactor() end

function Shell.Engine.CanvasScaler:Apply() end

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

---@class Shell.Engine.GraphicRaycaster : Shell.Engine.Component
---@field ignoreReversedGraphics boolean
Shell.Engine.GraphicRaycaster = {}

---@param screenPoint Shell.Engine.Vector2
---@return Shell.Engine.RaycastResult[]
function Shell.Engine.GraphicRaycaster:Raycast(screenPoint) end

---@class Shell.Engine.Graphic : Shell.Engine.Component
---@field color Shell.Engine.Color
---@field raycastTarget boolean
---@field material any?
---@field rectTransform Shell.Engine.RectTransform?
---@field canvas Shell.Engine.Canvas?
Shell.Engine.Graphic = {}

---@class Shell.Engine.Image : Shell.Engine.Graphic
---@field sprite Shell.Engine.Sprite?
---@field type Shell.Engine.ImageType
---@field fillAmount number
---@field preserveAspect boolean
Shell.Engine.Image = {}

function Shell.Engine.Image:SetNativeSize() end

---@class Shell.Engine.RawImage : Shell.Engine.Graphic
---@field texture Shell.Engine.Texture2D?
---@field uvRect Shell.Engine.Rect
Shell.Engine.RawImage = {}

function Shell.Engine.RawImage:SetNativeSize() end

---@class Shell.Engine.Text : Shell.Engine.Graphic
---@field text string
---@field fontSize integer
Shell.Engine.Text = {}

---@class Shell.Engine.Selectable : Shell.Engine.Component
---@field interactable boolean
Shell.Engine.Selectable = {}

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

---@param call fun(p1: boolean)
---@return integer
function Shell.Engine.ToggleEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ToggleEvent:RemoveListener(id) end

function Shell.Engine.ToggleEvent:RemoveAllListeners() end

---@param p1 boolean
function Shell.Engine.ToggleEvent:Invoke(p1) end

---@class Shell.Engine.Toggle : Shell.Engine.Selectable
---@field isOn boolean
---@field group Shell.Engine.ToggleGroup?
---@field onValueChanged Shell.Engine.ToggleEvent
Shell.Engine.Toggle = {}

---@param value boolean
function Shell.Engine.Toggle:SetIsOnWithoutNotify(value) end

---@class Shell.Engine.ToggleGroup : Shell.Engine.Component
---@field allowSwitchOff boolean
Shell.Engine.ToggleGroup = {}

---@param toggle Shell.Engine.Toggle?
function Shell.Engine.ToggleGroup:RegisterToggle(toggle) end

---@param toggle Shell.Engine.Toggle?
function Shell.Engine.ToggleGroup:UnregisterToggle(toggle) end

---@param toggle Shell.Engine.Toggle?
function Shell.Engine.ToggleGroup:NotifyToggleOn(toggle) end

---@return boolean
function Shell.Engine.ToggleGroup:AnyTogglesOn() end

---@return Shell.Engine.Toggle?[]
function Shell.Engine.ToggleGroup:ActiveToggles() end

function Shell.Engine.ToggleGroup:SetAllTogglesOff() end

---@class Shell.Engine.SliderEvent
---@field listenerCount integer
Shell.Engine.SliderEvent = {}

---@param call fun(p1: number)
---@return integer
function Shell.Engine.SliderEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.SliderEvent:RemoveListener(id) end

function Shell.Engine.SliderEvent:RemoveAllListeners() end

---@param p1 number
function Shell.Engine.SliderEvent:Invoke(p1) end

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

---@param call fun(p1: string)
---@return integer
function Shell.Engine.InputFieldChangeEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.InputFieldChangeEvent:RemoveListener(id) end

function Shell.Engine.InputFieldChangeEvent:RemoveAllListeners() end

---@param p1 string
function Shell.Engine.InputFieldChangeEvent:Invoke(p1) end

---@class Shell.Engine.InputFieldEndEditEvent
---@field listenerCount integer
Shell.Engine.InputFieldEndEditEvent = {}

---@param call fun(p1: string)
---@return integer
function Shell.Engine.InputFieldEndEditEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.InputFieldEndEditEvent:RemoveListener(id) end

function Shell.Engine.InputFieldEndEditEvent:RemoveAllListeners() end

---@param p1 string
function Shell.Engine.InputFieldEndEditEvent:Invoke(p1) end

---@class Shell.Engine.InputFieldSubmitEvent
---@field listenerCount integer
Shell.Engine.InputFieldSubmitEvent = {}

---@param call fun(p1: string)
---@return integer
function Shell.Engine.InputFieldSubmitEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.InputFieldSubmitEvent:RemoveListener(id) end

function Shell.Engine.InputFieldSubmitEvent:RemoveAllListeners() end

---@param p1 string
function Shell.Engine.InputFieldSubmitEvent:Invoke(p1) end

---@class Shell.Engine.InputField : Shell.Engine.Selectable
---@field text string
---@field textComponent Shell.Engine.Text?
---@field placeholder Shell.Engine.Graphic?
---@field contentType Shell.Engine.InputFieldContentType
---@field lineType Shell.Engine.InputFieldLineType
---@field characterLimit integer
---@field readOnly boolean
---@field isFocused boolean
---@field onValueChanged Shell.Engine.InputFieldChangeEvent
---@field onEndEdit Shell.Engine.InputFieldEndEditEvent
---@field onSubmit Shell.Engine.InputFieldSubmitEvent
Shell.Engine.InputField = {}

---@param text string
function Shell.Engine.InputField:SetTextWithoutNotify(text) end

function Shell.Engine.InputField:ActivateInputField() end

function Shell.Engine.InputField:DeactivateInputField() end

---@param typed string
function Shell.Engine.InputField:ProcessText(typed) end

---@class Shell.Engine.ScrollEvent
---@field listenerCount integer
Shell.Engine.ScrollEvent = {}

---@param call fun(p1: number)
---@return integer
function Shell.Engine.ScrollEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ScrollEvent:RemoveListener(id) end

function Shell.Engine.ScrollEvent:RemoveAllListeners() end

---@param p1 number
function Shell.Engine.ScrollEvent:Invoke(p1) end

---@class Shell.Engine.Scrollbar : Shell.Engine.Selectable
---@field value number
---@field size number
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

---@param call fun(p1: Shell.Engine.Vector2)
---@return integer
function Shell.Engine.ScrollRectEvent:AddListener(call) end

---@param id integer
---@return boolean
function Shell.Engine.ScrollRectEvent:RemoveListener(id) end

function Shell.Engine.ScrollRectEvent:RemoveAllListeners() end

---@param p1 Shell.Engine.Vector2
function Shell.Engine.ScrollRectEvent:Invoke(p1) end

---@class Shell.Engine.ScrollRect : Shell.Engine.Component
---@field content Shell.Engine.RectTransform?
---@field viewport Shell.Engine.RectTransform?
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
---@field onValueChanged Shell.Engine.ScrollRectEvent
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

---@class Shell.Engine.ContentSizeFitter : Shell.Engine.Component
---@field horizontalFit Shell.Engine.FitMode
---@field verticalFit Shell.Engine.FitMode
Shell.Engine.ContentSizeFitter = {}

function Shell.Engine.ContentSizeFitter:SetLayoutHorizontal() end

function Shell.Engine.ContentSizeFitter:SetLayoutVertical() end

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

---@class Shell.Engine.EventSystem : Shell.Engine.Component
---@field current Shell.Engine.EventSystem?
---@field pixelDragThreshold number
Shell.Engine.EventSystem = {}

---@param screenPoint Shell.Engine.Vector2
---@return Shell.Engine.RaycastResult[]
function Shell.Engine.EventSystem:RaycastAll(screenPoint) end

---@return boolean
---@overload fun(self: Shell.Engine.EventSystem, pointerId: integer): boolean
function Shell.Engine.EventSystem:IsPointerOverGameObject() end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:Tap(screenPoint) end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:PointerDown(screenPoint) end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:PointerMove(screenPoint) end

---@param screenPoint Shell.Engine.Vector2
function Shell.Engine.EventSystem:PointerUp(screenPoint) end

---@class Shell.Engine.EventTrigger : Shell.Engine.Component
---@field entryCount integer
Shell.Engine.EventTrigger = {}

---@param eventID Shell.Engine.EventTriggerType
---@param call fun(p1: Shell.Engine.PointerEventData)
---@return integer
function Shell.Engine.EventTrigger:AddListener(eventID, call) end

---@class Shell.Brivok.PlayBlink : Shell.Engine.Component
---@field timeInterval number
---@field blinkCount integer
---@field endShow boolean
Shell.Brivok.PlayBlink = {}

function Shell.Brivok.PlayBlink:Play() end

---@class Shell.Brivok.RippleEffect : Shell.Engine.Component
---@field Instance Shell.Brivok.RippleEffect
---@field c Shell.Engine.Camera?
---@field seaLevel number
---@field waveform Shell.Engine.AnimationCurve
---@field refractionStrength number
---@field reflectionColor Shell.Engine.Color
---@field reflectionStrength number
---@field waveSpeed number
Shell.Brivok.RippleEffect = {}

---@param seaLevel_ number
function Shell.Brivok.RippleEffect:SetSeaLevel(seaLevel_) end

---@param x number
---@param y number
function Shell.Brivok.RippleEffect:Emit(x, y) end

---@class Shell.Brivok.AnimatorEvent : Shell.Engine.Component
---@field OnEvent fun(p1: string)
Shell.Brivok.AnimatorEvent = {}

---@param _eventName string
function Shell.Brivok.AnimatorEvent:Event(_eventName) end

---@class Shell.ABaseLoopView : Shell.Engine.Component
Shell.ABaseLoopView = {}

function Shell.ABaseLoopView:ResetDisplayInterval() end

---@return integer
function Shell.ABaseLoopView:GetLastDisplayIndex() end

---@param count integer
function Shell.ABaseLoopView:CalculateSize(count) end

---@class Shell.RecyclingListView : Shell.ABaseLoopView
---@field itemCount integer
---@field visibleCount integer
Shell.RecyclingListView = {}

---@param itemCount integer
---@param supplier fun(p1: Shell.RecyclingListView, p2: integer): Shell.Engine.GameObject?
function Shell.RecyclingListView:InitListView(itemCount, supplier) end

---@param itemCount integer
function Shell.RecyclingListView:SetListItemCount(itemCount) end

---@param index integer
function Shell.RecyclingListView:MovePanelToItemIndex(index) end

---@param index integer
---@return Shell.Engine.GameObject?
function Shell.RecyclingListView:GetShownItemByItemIndex(index) end

---@return Shell.Engine.GameObject?
function Shell.RecyclingListView:TakeRecycledItem() end

---@class Shell.RecyclingGridView : Shell.ABaseLoopView
---@field columnCount integer
---@field visibleRows integer
Shell.RecyclingGridView = {}

---@param itemCount integer
---@param supplier fun(p1: Shell.RecyclingGridView, p2: integer, p3: integer, p4: integer): Shell.Engine.GameObject?
function Shell.RecyclingGridView:InitGridView(itemCount, supplier) end

---@param itemCount integer
function Shell.RecyclingGridView:SetListItemCount(itemCount) end

---@param row integer
function Shell.RecyclingGridView:MovePanelToRow(row) end

---@param index integer
---@return Shell.Engine.GameObject?
function Shell.RecyclingGridView:GetShownItemByItemIndex(index) end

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

function Shell.Brivok.FlyTool:CancelFly() end

function Shell.Brivok.FlyTool:CompleteFly() end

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

function Shell.Brivok.FlyCurveTool:Dispose() end

---@class Shell.Brivok.FlyToolStatic
Shell.Brivok.FlyToolStatic = {}

---@param transform Shell.Engine.Transform?
---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween
function Shell.Brivok.FlyToolStatic.FlyPos(transform, startPos, tarPos, time, ease, oncomplate) end

---@param transform Shell.Engine.Transform?
---@param startPos Shell.Engine.Vector3
---@param tarPos Shell.Engine.Vector3
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween
function Shell.Brivok.FlyToolStatic.FlyLocalPos(transform, startPos, tarPos, time, ease, oncomplate) end

---@param transform Shell.Engine.Transform?
---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween
function Shell.Brivok.FlyToolStatic.FlyTF(transform, start, tar, time, ease, oncomplate) end

---@param transform Shell.Engine.Transform?
---@param start Shell.Engine.Transform?
---@param tar Shell.Engine.Transform?
---@param time number
---@param ease Shell.Engine.Ease
---@param oncomplate fun()
---@return Shell.Engine.Tween
function Shell.Brivok.FlyToolStatic.FlyTFRandom(transform, start, tar, time, ease, oncomplate) end

---@class Shell.Brivok.BezierFly : Shell.Engine.Component
---@field ease Shell.Engine.Ease
Shell.Brivok.BezierFly = {}

---@param start Shell.Engine.Vector3
---@param mid Shell.Engine.Vector3
---@param end Shell.Engine.Vector3
---@param count integer
---@param timeLength number
---@param pathType Shell.Engine.PathType
---@param callBack fun(p1: Shell.Engine.Transform?)
function Shell.Brivok.BezierFly:Fly(start, mid, end, count, timeLength, pathType, callBack) end

---@class Shell.ParMove : Shell.Engine.Component
Shell.ParMove = {}

---@param target Shell.Engine.Transform?
function Shell.ParMove:Play(target) end

---@class Shell.Brivok.SkelecionGraphicUtil : Shell.Engine.Component
---@field skelecionGraphic Shell.Engine.SkeletonUIView?
Shell.Brivok.SkelecionGraphicUtil = {}

---@param name string
function Shell.Brivok.SkelecionGraphicUtil:PlaySpineAnimation(name) end

function Shell.Brivok.SkelecionGraphicUtil:PauseSpineAniamtion() end

---@param content string
function Shell.Brivok.SkelecionGraphicUtil:SetTimes(content) end

---@param tarPos Shell.Engine.Vector3
---@param time number
---@param oncomplate fun()
function Shell.Brivok.SkelecionGraphicUtil:FlyPos(tarPos, time, oncomplate) end

---@class Shell.Brivok.SpineParam : Shell.Engine.Component
Shell.Brivok.SpineParam = {}

---@param order integer
function Shell.Brivok.SpineParam:SetOrderinLayer(order) end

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

---@param order integer
---@param recursion boolean
function Shell.Brivok.EffectLayer:SetOrderinLayer(order, recursion) end

---@param isAll boolean
function Shell.Brivok.EffectLayer:Play(isAll) end

---@class Shell.SoundWaveEffect : Shell.Engine.Component
Shell.SoundWaveEffect = {}

function Shell.SoundWaveEffect:PlayEffect() end

function Shell.SoundWaveEffect:StopEffect() end

---@class Shell.ItemHeap : Shell.Engine.Component
---@field xDistance number
---@field yDistance number
Shell.ItemHeap = {}

function Shell.ItemHeap:RefreshItem() end

function Shell.ItemHeap:ClearChild() end

---@class Shell.Brivok.PokerGroupItem : Shell.Engine.Component
Shell.Brivok.PokerGroupItem = {}

---@return integer
function Shell.Brivok.PokerGroupItem:GetID() end

---@class Shell.Brivok.AppVersionConfig
---@overload fun(): Shell.Brivok.AppVersionConfig
---@field version string
---@field forceUpdate boolean
---@field url string
---@field content string
Shell.Brivok.AppVersionConfig = {}

---@class Shell.Brivok.UIInitLoading : Shell.Engine.Component
Shell.Brivok.UIInitLoading = {}

---@param status string
function Shell.Brivok.UIInitLoading:SetStatus(status) end

function Shell.Brivok.UIInitLoading:ShowWaiting() end

function Shell.Brivok.UIInitLoading:HideWaiting() end

---@param _tips string
function Shell.Brivok.UIInitLoading:CheckUpdate(_tips) end

---@param curValue number
---@param maxValue number
function Shell.Brivok.UIInitLoading:UpdateProgress(curValue, maxValue) end

---@param content string
function Shell.Brivok.UIInitLoading:SetTips(content) end

function Shell.Brivok.UIInitLoading:ShowLogin() end

function Shell.Brivok.UIInitLoading:Close() end

---@class Shell.Brivok.GameLaunch : Shell.Brivok.Launcher
---@field uiLoading Shell.Brivok.UIInitLoading?
---@field scaler Shell.Engine.CanvasScaler?
---@field uiloadingPath string
Shell.Brivok.GameLaunch = {}

---@param config Shell.Brivok.AppVersionConfig
---@param confirmCallBack fun()
---@param cancelCallBack fun()
function Shell.Brivok.GameLaunch:UpdateAppVersion(config, confirmCallBack, cancelCallBack) end

---@class Shell.Networks.HjNetworkBase
---@field OnConnect boolean
---@field OnClosed boolean
---@field ReceivePkgHandle boolean
Shell.Networks.HjNetworkBase = {}

---@param ip string
---@param port integer
function Shell.Networks.HjNetworkBase:SetHostPort(ip, port) end

function Shell.Networks.HjNetworkBase:Connect() end

---@return boolean
function Shell.Networks.HjNetworkBase:IsConnect() end

---@param resson string
function Shell.Networks.HjNetworkBase:Close(resson) end

function Shell.Networks.HjNetworkBase:UpdateNetwork() end

---@class Shell.Networks.HjTcpNetwork : Shell.Networks.HjNetworkBase
---@overload fun(): Shell.Networks.HjTcpNetwork
---@overload fun(maxBytesOnceSent: integer, maxReceiveBuffer: integer): Shell.Networks.HjTcpNetwork
Shell.Networks.HjTcpNetwork = {}

function Shell.Networks.HjTcpNetwork:Dispose() end

function Shell.Networks.HjTcpNetwork:StartAllThread() end

function Shell.Networks.HjTcpNetwork:StopAllThread() end

---@param msgObj string
function Shell.Networks.HjTcpNetwork:SendMessage(msgObj) end

---@class Shell.CustomDataStruct.ByteBuffer
---@overload fun(): Shell.CustomDataStruct.ByteBuffer
---@overload fun(data: string): Shell.CustomDataStruct.ByteBuffer
Shell.CustomDataStruct.ByteBuffer = {}

function Shell.CustomDataStruct.ByteBuffer:Close() end

---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteByte(value) end

---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteInt(value) end

---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteShort(value) end

---@param value integer
function Shell.CustomDataStruct.ByteBuffer:WriteLong(value) end

---@param value number
function Shell.CustomDataStruct.ByteBuffer:WriteFloat(value) end

---@param value number
function Shell.CustomDataStruct.ByteBuffer:WriteDouble(value) end

---@param value string
function Shell.CustomDataStruct.ByteBuffer:WriteString(value) end

---@param value string
function Shell.CustomDataStruct.ByteBuffer:WriteBytes(value) end

---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadByte() end

---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadInt() end

---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadShort() end

---@return integer
function Shell.CustomDataStruct.ByteBuffer:ReadLong() end

---@return number
function Shell.CustomDataStruct.ByteBuffer:ReadFloat() end

---@return number
function Shell.CustomDataStruct.ByteBuffer:ReadDouble() end

---@return string
function Shell.CustomDataStruct.ByteBuffer:ReadString() end

---@return string
function Shell.CustomDataStruct.ByteBuffer:ReadBytes() end

---@return string
function Shell.CustomDataStruct.ByteBuffer:ToBytes() end

function Shell.CustomDataStruct.ByteBuffer:Flush() end

---@class Shell.CustomDataStruct.StreamBuffer
---@overload fun(bufferSize: integer, canWrite: boolean, canRead: boolean): Shell.CustomDataStruct.StreamBuffer
---@field canWrite boolean
---@field canRead boolean
---@field size integer
Shell.CustomDataStruct.StreamBuffer = {}

---@param src string
---@param srcOffset integer
---@param dstOffest integer
---@param length integer
function Shell.CustomDataStruct.StreamBuffer:CopyFrom(src, srcOffset, dstOffest, length) end

---@param dst string
---@param srcOffset integer
---@param dstOffest integer
---@param length integer
---@return string
function Shell.CustomDataStruct.StreamBuffer:CopyTo(dst, srcOffset, dstOffest, length) end

---@return integer
function Shell.CustomDataStruct.StreamBuffer:Position() end

---@return string
---@overload fun(self: Shell.CustomDataStruct.StreamBuffer, start: integer, length: integer): string
function Shell.CustomDataStruct.StreamBuffer:ToArray() end

---@return string
function Shell.CustomDataStruct.StreamBuffer:GetBuffer() end

function Shell.CustomDataStruct.StreamBuffer:ClearBuffer() end

function Shell.CustomDataStruct.StreamBuffer:ResetStream() end

---@param offset integer
function Shell.CustomDataStruct.StreamBuffer:SetPosition(offset) end

function Shell.CustomDataStruct.StreamBuffer:Dispose() end

---@class Shell.CustomDataStruct.StreamBufferPool
Shell.CustomDataStruct.StreamBufferPool = {}

---@param expectedSize integer
---@param canWrite boolean
---@param canRead boolean
---@return Shell.CustomDataStruct.StreamBuffer
function Shell.CustomDataStruct.StreamBufferPool.GetStream(expectedSize, canWrite, canRead) end

---@param stream Shell.CustomDataStruct.StreamBuffer
function Shell.CustomDataStruct.StreamBufferPool.RecycleStream(stream) end

---@param expectedSize integer
---@return string
---@overload fun(streamBuffer: Shell.CustomDataStruct.StreamBuffer): string
---@overload fun(streamBuffer: Shell.CustomDataStruct.StreamBuffer, start: integer, length: integer): string
function Shell.CustomDataStruct.StreamBufferPool.GetBuffer(expectedSize) end

---@param bytes string
---@return string
function Shell.CustomDataStruct.StreamBufferPool.DeepCopy(bytes) end

---@param buffer string
function Shell.CustomDataStruct.StreamBufferPool.RecycleBuffer(buffer) end

---@class Shell.Brivok.ResourcesManager : Shell.Engine.Component
---@field Instance Shell.Brivok.ResourcesManager
Shell.Brivok.ResourcesManager = {}

function Shell.Brivok.ResourcesManager:Startup() end

function Shell.Brivok.ResourcesManager:DestroySelf() end

function Shell.Brivok.ResourcesManager:Dispose() end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.Sprite?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSpriteSync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.Texture2D?, p2: string)
---@param requesterName string
---@overload fun(self: Shell.Brivok.ResourcesManager, bundleName: string, assetName: string, requesterName: string): Shell.Engine.Texture2D?
function Shell.Brivok.ResourcesManager:GetRawImageSync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.GameObject?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTemplateSync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.TextAsset?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTextSync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.AudioClip?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSoundSync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.Sprite?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSpriteAsync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.Texture2D?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetRawImageAsync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.GameObject?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTemplateAsync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.TextAsset?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetTextAsync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param assetName string
---@param callBack fun(p1: Shell.Engine.AudioClip?, p2: string)
---@param requesterName string
function Shell.Brivok.ResourcesManager:GetSoundAsync(bundleName, assetName, callBack, requesterName) end

---@param bundleName string
---@param sceneName string
---@param loadSceneMode Shell.Engine.LoadSceneMode
---@param callBack fun()
---@param requesterName string
function Shell.Brivok.ResourcesManager:LoadScene(bundleName, sceneName, loadSceneMode, callBack, requesterName) end

---@param sceneName string
function Shell.Brivok.ResourcesManager:UnloadScene(sceneName) end

---@param assetBundleName string
function Shell.Brivok.ResourcesManager:UnloadAsset(assetBundleName) end

---@param path string
---@return string?
function Shell.Brivok.ResourcesManager:GetStreamingPathStr(path) end

---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.Sprite?
function Shell.Brivok.ResourcesManager:GetSprite(bundleName, assetName, requesterName) end

---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.TextAsset?
function Shell.Brivok.ResourcesManager:GetText(bundleName, assetName, requesterName) end

---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.GameObject?
function Shell.Brivok.ResourcesManager:GetTemplate(bundleName, assetName, requesterName) end

---@param bundleName string
---@param assetName string
---@param requesterName string
---@return Shell.Engine.AudioClip?
function Shell.Brivok.ResourcesManager:GetSound(bundleName, assetName, requesterName) end

---@param requesterName string
function Shell.Brivok.ResourcesManager:ReleaseRequester(requesterName) end

function Shell.Brivok.ResourcesManager:Rest() end

---@return integer
function Shell.Brivok.ResourcesManager:GetMillonTicks() end

---@param module string
function Shell.Brivok.ResourcesManager:LoadLuaModule(module) end

---@param module string
function Shell.Brivok.ResourcesManager:UnLoadLuaModule(module) end

---@param assetBundleName string
---@param requesterName string
function Shell.Brivok.ResourcesManager:PreLeadAsset(assetBundleName, requesterName) end

function Shell.Brivok.ResourcesManager:ClearLoadImage() end

---@class Shell.Brivok.LuaTimer
Shell.Brivok.LuaTimer = {}

function Shell.Brivok.LuaTimer.init() end

---@param deltaTime number
function Shell.Brivok.LuaTimer.tick(deltaTime) end

---@param delay integer
---@param cycle integer
---@param handler fun(p1: integer): boolean
---@return integer
function Shell.Brivok.LuaTimer.Add(delay, cycle, handler) end

---@param delay integer
---@param handler fun(p1: integer)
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
---@param handler fun(p1: integer): boolean
---@return integer
function Shell.Brivok.LuaTimerAndScale.Add(delay, cycle, handler) end

---@param delay integer
---@param handler fun(p1: integer)
---@return integer
function Shell.Brivok.LuaTimerAndScale.AddDelay(delay, handler) end

---@param sn integer
---@return integer
function Shell.Brivok.LuaTimerAndScale.Delete(sn) end

---@return integer
function Shell.Brivok.LuaTimerAndScale.now() end

---@class Shell.Brivok.FrameTaskUtil : Shell.Engine.Component
---@field Instance Shell.Brivok.FrameTaskUtil
Shell.Brivok.FrameTaskUtil = {}

function Shell.Brivok.FrameTaskUtil:Startup() end

function Shell.Brivok.FrameTaskUtil:DestroySelf() end

function Shell.Brivok.FrameTaskUtil:Dispose() end

---@param methodName string
---@return integer
function Shell.Brivok.FrameTaskUtil:StartFrameTask1(methodName) end

---@class Shell.Brivok.XLuaManager : Shell.Engine.Component
---@field Instance Shell.Brivok.XLuaManager
---@field reset boolean
Shell.Brivok.XLuaManager = {}

function Shell.Brivok.XLuaManager:Startup() end

function Shell.Brivok.XLuaManager:DestroySelf() end

function Shell.Brivok.XLuaManager:Dispose() end

---@return table
function Shell.Brivok.XLuaManager:GetLuaEnv() end

---@param net Shell.Networks.HjNetworkBase
function Shell.Brivok.XLuaManager:SetNetWork(net) end

---@param filepath string
---@return string?
function Shell.Brivok.XLuaManager.CustomLoader(filepath) end

function Shell.Brivok.XLuaManager:StartGame() end

---@param scriptName string
function Shell.Brivok.XLuaManager:LoadScript(scriptName) end

---@param scriptContent string
function Shell.Brivok.XLuaManager:SafeDoString(scriptContent) end

---@param luaPath string
---@return table
function Shell.Brivok.XLuaManager:DoFile(luaPath) end

---@param luaPath string
---@return table
function Shell.Brivok.XLuaManager:Require(luaPath) end

function Shell.Brivok.XLuaManager:Reset() end

function Shell.Brivok.XLuaManager:DisposeLuaEnv() end

---@param luaName string
---@param funcName string
---@return function
---@overload fun(self: Shell.Brivok.XLuaManager, funcName: string): function
function Shell.Brivok.XLuaManager:GetGlobalFunction(luaName, funcName) end

---@param data string
---@return string
function Shell.Brivok.XLuaManager.Decrypt(data) end

---@param module string
function Shell.Brivok.XLuaManager:LoadLuaAssetBundle(module) end

---@param module string
function Shell.Brivok.XLuaManager:UnLoadLuaAssetBundle(module) end

---@param filepath string
---@return string
function Shell.Brivok.XLuaManager.GetLuaFileName(filepath) end

---@param filepath string
---@return string
function Shell.Brivok.XLuaManager.GetModuleName(filepath) end

---@class Shell.Brivok.LuaVessel : Shell.Engine.Component
Shell.Brivok.LuaVessel = {}

---@param vessel table
function Shell.Brivok.LuaVessel:Inject(vessel) end

---@class Shell.Brivok.ADJustMgr : Shell.Engine.Component
---@field Instance Shell.Brivok.ADJustMgr
Shell.Brivok.ADJustMgr = {}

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

---@class Shell.Brivok.AppsFlyerMgr : Shell.Engine.Component
---@field Instance Shell.Brivok.AppsFlyerMgr
Shell.Brivok.AppsFlyerMgr = {}

---@param eventName string
---@param _key string
---@param _value string
function Shell.Brivok.AppsFlyerMgr:AddEvent(eventName, _key, _value) end

---@class Shell.Engine.AudioSource : Shell.Engine.Component
---@field clip Shell.Engine.AudioClip?
---@field volume number
---@field mute boolean
---@field loop boolean
---@field playOnAwake boolean
---@field isPlaying boolean
---@field time number
Shell.Engine.AudioSource = {}

function Shell.Engine.AudioSource:Play() end

---@param clip Shell.Engine.AudioClip?
---@overload fun(self: Shell.Engine.AudioSource, clip: Shell.Engine.AudioClip?, volumeScale: number)
function Shell.Engine.AudioSource:PlayOneShot(clip) end

function Shell.Engine.AudioSource:Stop() end

function Shell.Engine.AudioSource:Pause() end

function Shell.Engine.AudioSource:UnPause() end

---@class Shell.Engine.AudioListener : Shell.Engine.Component
---@field volume number
Shell.Engine.AudioListener = {}

---@class Shell.Brivok.SoundPlayerManager : Shell.Engine.Component
---@field Instance Shell.Brivok.SoundPlayerManager
---@field bgAudioSource Shell.Engine.AudioSource?
---@field gameSourceList Shell.Engine.AudioSource?[]
---@field loopSound Shell.Engine.AudioSource?
---@field curAbName string
---@field dict table
---@field canPlayGameSound boolean
Shell.Brivok.SoundPlayerManager = {}

function Shell.Brivok.SoundPlayerManager:Startup() end

function Shell.Brivok.SoundPlayerManager:DestroySelf() end

---@param mute boolean
function Shell.Brivok.SoundPlayerManager:SetMute(mute) end

---@param abName string
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayMusic(abName, clipName) end

---@param abName string
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayGameSound(abName, clipName) end

---@param abName string
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayLoopGameSound(abName, clipName) end

function Shell.Brivok.SoundPlayerManager:StopLoopSound() end

---@return Shell.Engine.AudioSource?
function Shell.Brivok.SoundPlayerManager:GetIdleSource() end

---@param clipName string
function Shell.Brivok.SoundPlayerManager:StopSound(clipName) end

---@param source Shell.Engine.AudioSource?
---@param clip Shell.Engine.AudioClip?
---@param clipName string
function Shell.Brivok.SoundPlayerManager:PlayClicp(source, clip, clipName) end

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

---@param abName string
---@param clipName string
---@param clip Shell.Engine.AudioClip?
function Shell.Brivok.SoundPlayerManager:AddAudioClip(abName, clipName, clip) end

---@param abName string
---@param clipName string
---@return Shell.Engine.AudioClip?
function Shell.Brivok.SoundPlayerManager:GetAudioClip(abName, clipName) end

function Shell.Brivok.SoundPlayerManager:Dispose() end

---@class Shell.Brivok.ClickSound : Shell.Engine.Component
---@field Trigger Shell.Brivok.UIPlaySoundTrigger
---@field UISound Shell.Brivok.UISoundMode
Shell.Brivok.ClickSound = {}

---@class Shell.Engine.Tween
---@field id string
Shell.Engine.Tween = {}

---@param ease Shell.Engine.Ease
---@return Shell.Engine.Tween
---@overload fun(self: Shell.Engine.Tween, ease: Shell.Engine.Ease, overshoot: number): Shell.Engine.Tween
---@overload fun(self: Shell.Engine.Tween, ease: Shell.Engine.Ease, overshoot: number, period: number): Shell.Engine.Tween
function Shell.Engine.Tween:SetEase(ease) end

---@param loops integer
---@return Shell.Engine.Tween
---@overload fun(self: Shell.Engine.Tween, loops: integer, loopType: Shell.Engine.LoopType): Shell.Engine.Tween
function Shell.Engine.Tween:SetLoops(loops) end

---@param seconds number
---@return Shell.Engine.Tween
function Shell.Engine.Tween:SetDelay(seconds) end

---@return Shell.Engine.Tween
---@overload fun(self: Shell.Engine.Tween, relative: boolean): Shell.Engine.Tween
function Shell.Engine.Tween:SetRelative() end

---@param ignoreTimeScale boolean
---@return Shell.Engine.Tween
function Shell.Engine.Tween:SetUpdate(ignoreTimeScale) end

---@param autoKill boolean
---@return Shell.Engine.Tween
function Shell.Engine.Tween:SetAutoKill(autoKill) end

---@param target Shell.Engine.Object?
---@return Shell.Engine.Tween
function Shell.Engine.Tween:SetTarget(target) end

---@param id string
---@return Shell.Engine.Tween
function Shell.Engine.Tween:SetId(id) end

---@param scale number
---@return Shell.Engine.Tween
function Shell.Engine.Tween:SetTimeScale(scale) end

---@param callback fun()
---@return Shell.Engine.Tween
function Shell.Engine.Tween:OnStart(callback) end

---@param callback fun()
---@return Shell.Engine.Tween
function Shell.Engine.Tween:OnUpdate(callback) end

---@param callback fun()
---@return Shell.Engine.Tween
function Shell.Engine.Tween:OnStepComplete(callback) end

---@param callback fun()
---@return Shell.Engine.Tween
function Shell.Engine.Tween:OnComplete(callback) end

---@param callback fun()
---@return Shell.Engine.Tween
function Shell.Engine.Tween:OnKill(callback) end

function Shell.Engine.Tween:Play() end

function Shell.Engine.Tween:Pause() end

function Shell.Engine.Tween:TogglePause() end

function Shell.Engine.Tween:Restart() end

function Shell.Engine.Tween:Rewind() end

function Shell.Engine.Tween:Complete() end

---@overload fun(self: Shell.Engine.Tween, complete: boolean)
function Shell.Engine.Tween:Kill() end

---@param seconds number
---@overload fun(self: Shell.Engine.Tween, seconds: number, andPlay: boolean)
function Shell.Engine.Tween:Goto(seconds) end

---@return boolean
function Shell.Engine.Tween:IsActive() end

---@return boolean
function Shell.Engine.Tween:IsPlaying() end

---@return boolean
function Shell.Engine.Tween:IsComplete() end

---@return number
---@overload fun(self: Shell.Engine.Tween, includeLoops: boolean): number
function Shell.Engine.Tween:Duration() end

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

---@class Shell.Engine.Sequence : Shell.Engine.Tween
Shell.Engine.Sequence = {}

---@param tween Shell.Engine.Tween
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:Append(tween) end

---@param tween Shell.Engine.Tween
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:Prepend(tween) end

---@param tween Shell.Engine.Tween
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:Join(tween) end

---@param atSeconds number
---@param tween Shell.Engine.Tween
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:Insert(atSeconds, tween) end

---@param callback fun()
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:AppendCallback(callback) end

---@param callback fun()
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:PrependCallback(callback) end

---@param atSeconds number
---@param callback fun()
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:InsertCallback(atSeconds, callback) end

---@param seconds number
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:AppendInterval(seconds) end

---@param seconds number
---@return Shell.Engine.Sequence
function Shell.Engine.Sequence:PrependInterval(seconds) end

---@class Shell.Engine.Tweens
---@field defaultEase Shell.Engine.Ease
Shell.Engine.Tweens = {}

---@param getter fun(): number
---@param setter fun(p1: number)
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween
---@overload fun(getter: fun(): Shell.Engine.Vector2, setter: fun(p1: Shell.Engine.Vector2), endValue: Shell.Engine.Vector2, duration: number): Shell.Engine.Tween
---@overload fun(getter: fun(): Shell.Engine.Vector3, setter: fun(p1: Shell.Engine.Vector3), endValue: Shell.Engine.Vector3, duration: number): Shell.Engine.Tween
---@overload fun(getter: fun(): Shell.Engine.Vector4, setter: fun(p1: Shell.Engine.Vector4), endValue: Shell.Engine.Vector4, duration: number): Shell.Engine.Tween
---@overload fun(getter: fun(): Shell.Engine.Color, setter: fun(p1: Shell.Engine.Color), endValue: Shell.Engine.Color, duration: number): Shell.Engine.Tween
function Shell.Engine.Tweens.To(getter, setter, endValue, duration) end

---@param from number
---@param to number
---@param duration number
---@param setter fun(p1: number)
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.Float(from, to, duration, setter) end

---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.Delay(duration) end

---@return Shell.Engine.Sequence
function Shell.Engine.Tweens.Sequence() end

---@param transform Shell.Engine.Transform?
---@param endValue Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.Move(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.LocalMove(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endValue number
---@param duration number
---@return Shell.Engine.Tween
---@overload fun(transform: Shell.Engine.Transform?, endValue: Shell.Engine.Vector3, duration: number): Shell.Engine.Tween
function Shell.Engine.Tweens.Scale(transform, endValue, duration) end

---@param transform Shell.Engine.Transform?
---@param endEuler Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.Rotate(transform, endEuler, duration) end

---@param transform Shell.Engine.Transform?
---@param endEuler Shell.Engine.Vector3
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.LocalRotate(transform, endEuler, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue Shell.Engine.Vector2
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.SizeDelta(rectTransform, endValue, duration) end

---@param rectTransform Shell.Engine.RectTransform?
---@param endValue Shell.Engine.Vector2
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.AnchorPos(rectTransform, endValue, duration) end

---@param graphic Shell.Engine.Component?
---@param endValue Shell.Engine.Color
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.Color(graphic, endValue, duration) end

---@param graphicOrGroup Shell.Engine.Component?
---@param endAlpha number
---@param duration number
---@return Shell.Engine.Tween
function Shell.Engine.Tweens.Fade(graphicOrGroup, endAlpha, duration) end

---@param label Shell.Engine.Component?
---@param endText string
---@param duration number
---@return Shell.Engine.Tween
---@overload fun(label: Shell.Engine.Component?, endText: string, duration: number, scrambleMode: Shell.Engine.ScrambleMode): Shell.Engine.Tween
function Shell.Engine.Tweens.Text(label, endText, duration) end

---@param transform Shell.Engine.Transform?
---@param waypoints Shell.Engine.Vector3[]
---@param duration number
---@return Shell.Engine.Tween
---@overload fun(transform: Shell.Engine.Transform?, waypoints: Shell.Engine.Vector3[], duration: number, pathType: Shell.Engine.PathType, pathMode: Shell.Engine.PathMode, resolution: integer): Shell.Engine.Tween
function Shell.Engine.Tweens.Path(transform, waypoints, duration) end

---@param transform Shell.Engine.Transform?
---@param waypoints Shell.Engine.Vector3[]
---@param duration number
---@return Shell.Engine.Tween
---@overload fun(transform: Shell.Engine.Transform?, waypoints: Shell.Engine.Vector3[], duration: number, pathType: Shell.Engine.PathType, pathMode: Shell.Engine.PathMode, resolution: integer): Shell.Engine.Tween
function Shell.Engine.Tweens.LocalPath(transform, waypoints, duration) end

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

---@return integer
function Shell.Engine.Tweens.ActiveCount() end

---@param ease Shell.Engine.Ease
---@param t number
---@return number
function Shell.Engine.Tweens.EaseValue(ease, t) end

---@class Shell.SafeAreaRect : Shell.Engine.Component
---@field OperatorMaxRate number
---@field OperatorMinRate number
---@field ClipUnSafeArea boolean
---@field order integer
Shell.SafeAreaRect = {}

function Shell.SafeAreaRect:ApplySafeArea() end

---@class Shell.UIRectUtility : Shell.Engine.Component
---@field Instance Shell.UIRectUtility
Shell.UIRectUtility = {}

function Shell.UIRectUtility:Startup() end

function Shell.UIRectUtility:DestroySelf() end

function Shell.UIRectUtility:Dispose() end

---@param one Shell.Engine.RectTransform?
---@param two Shell.Engine.Transform?
---@return Shell.Engine.Vector3
function Shell.UIRectUtility:ToLocalPoint(one, two) end

---@param one Shell.Engine.RectTransform?
---@param position Shell.Engine.Vector3
---@return Shell.Engine.Vector3
function Shell.UIRectUtility:ToLocalPointByPos(one, position) end

---@param rt1 Shell.Engine.RectTransform?
---@param rt2 Shell.Engine.RectTransform?
---@return boolean
function Shell.UIRectUtility:JudgeOverlap(rt1, rt2) end

---@class Shell.ScreenAdapter : Shell.Engine.Component
---@field SafeWidth number
---@field SafeHeight number
---@field ClipUnsafeAreaByGame boolean
---@field MaskArea Shell.Engine.Rect
---@field ShowArea Shell.Engine.Rect
---@field currentIsLand boolean
---@field instance Shell.ScreenAdapter?
Shell.ScreenAdapter = {}

function Shell.ScreenAdapter.Init() end

---@param orientation integer
function Shell.ScreenAdapter.SetOrientation(orientation) end

---@return boolean
function Shell.ScreenAdapter.IsLandscape() end

---@param wrate number
---@param hrate number
---@return Shell.Engine.Vector2
function Shell.ScreenAdapter.GetLimitRange(wrate, hrate) end

---@param wrate number
---@param hrate number
---@return Shell.Engine.Vector2
function Shell.ScreenAdapter.GetSafeLimitRange(wrate, hrate) end

function Shell.ScreenAdapter.RefreshExistUI() end

---@param safe Shell.SafeAreaRect?
function Shell.ScreenAdapter.AttachNeedMaskUI(safe) end

---@param safe Shell.SafeAreaRect?
function Shell.ScreenAdapter.DetachNeedMaskUI(safe) end

function Shell.ScreenAdapter.TryUpdateMaskRect() end

---@param info string
function Shell.ScreenAdapter.LogInfo(info) end

---@class Shell.Brivok.TxtCode : Shell.Engine.Component
---@field key string
---@field OnGetLocalizeText fun(p1: string): string?
Shell.Brivok.TxtCode = {}

function Shell.Brivok.TxtCode:Localize() end

---@class Shell.Brivok.UIDragHandler : Shell.Engine.Component
---@field OnPointerDownAction fun(p1: Shell.Engine.PointerEventData)
---@field OnPointerClickAction fun(p1: Shell.Engine.PointerEventData)
---@field OnPointerUpAction fun(p1: Shell.Engine.PointerEventData)
---@field OnBeginDragAction fun(p1: Shell.Engine.PointerEventData)
---@field OnDragAction fun(p1: Shell.Engine.PointerEventData)
---@field OnEndDragAction fun(p1: Shell.Engine.PointerEventData)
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

---@class Shell.Brivok.BtnLongPress : Shell.Engine.Component
---@field pressDurationTime number
---@field onPress Shell.Brivok.BtnLongPressPressEvent
---@field onClick Shell.Brivok.BtnLongPressClickEvent
---@field onClickUp Shell.Brivok.BtnLongPressClickUpEvent
Shell.Brivok.BtnLongPress = {}

---@class Shell.Brivok.EventTriggerUtil : Shell.Engine.Component
---@field eventTrigger Shell.Engine.EventTrigger?
---@field onEvent fun(p1: integer)
Shell.Brivok.EventTriggerUtil = {}

---@class Shell.Brivok.ButtonClickPoint : Shell.Engine.Component
---@field OnPointClick fun(p1: Shell.Engine.Vector2)
---@field OnPointClickWordlPosition fun(p1: Shell.Engine.Vector3)
Shell.Brivok.ButtonClickPoint = {}

---@class Shell.UIDragComponent : Shell.Engine.Component
Shell.UIDragComponent = {}

---@class Shell.UIList : Shell.Engine.Component
Shell.UIList = {}

---@return integer
function Shell.UIList:GetLength() end

---@param target Shell.Engine.Transform?
function Shell.UIList:Add(target) end

---@param index integer
function Shell.UIList:RemoveAt(index) end

---@param index integer
---@return Shell.Engine.Transform?
function Shell.UIList:GetItem(index) end

---@class Shell.TextLinkProcess : Shell.Engine.Component
---@field clickCallBack fun(p1: string, p2: string)
---@field uiCamPath string
Shell.TextLinkProcess = {}

---@class Shell.ChangeImageColor : Shell.Engine.Component
---@field target Shell.Engine.Color
Shell.ChangeImageColor = {}

function Shell.ChangeImageColor:ChangeColor() end

function Shell.ChangeImageColor:Reset() end

---@class Shell.ToggleUtil : Shell.Engine.Component
Shell.ToggleUtil = {}

---@class Shell.ShowByLanguage : Shell.Engine.Component
---@field languageId integer
---@field showOnLaungeId Shell.Language
Shell.ShowByLanguage = {}

---@class Shell.Brivok.DownLoadTaskManager : Shell.Engine.Component
---@field Instance Shell.Brivok.DownLoadTaskManager
Shell.Brivok.DownLoadTaskManager = {}

function Shell.Brivok.DownLoadTaskManager:Startup() end

function Shell.Brivok.DownLoadTaskManager:DestroySelf() end

function Shell.Brivok.DownLoadTaskManager:Dispose() end

---@param remoteUrl string
---@param fileName string
---@param progress fun(p1: integer, p2: integer)
---@param onUpdateError fun(p1: integer)
---@param onDownSuccess fun(p1: string)
function Shell.Brivok.DownLoadTaskManager:AddTask(remoteUrl, fileName, progress, onUpdateError, onDownSuccess) end

---@class Shell.Brivok.HttpTool : Shell.Engine.Component
---@field Instance Shell.Brivok.HttpTool
---@field netHttpGetContent fun(p1: string)
---@field netHttpPostContent fun(p1: string)
---@field httpError fun(p1: string)
---@field openGm fun()
---@field timeOut integer
Shell.Brivok.HttpTool = {}

function Shell.Brivok.HttpTool:Startup() end

function Shell.Brivok.HttpTool:DestroySelf() end

function Shell.Brivok.HttpTool:Dispose() end

---@param url string
---@param httpGetContent fun(p1: integer, p2: string)
---@param onError fun(p1: integer, p2: string)
---@return integer
function Shell.Brivok.HttpTool:HttpGet(url, httpGetContent, onError) end

---@param url string
---@param jsonData string
---@overload fun(self: Shell.Brivok.HttpTool, url: string, dic: table)
function Shell.Brivok.HttpTool:HttpPost(url, jsonData) end

---@param text string?
---@return string?
function Shell.Brivok.HttpTool.UrlEncode(text) end

---@class Shell.Brivok.Launcher : Shell.Engine.Component
Shell.Brivok.Launcher = {}

function Shell.Brivok.Launcher:Restar() end

---@class Shell.Brivok.FrameTask_Runner : Shell.Engine.Component
Shell.Brivok.FrameTask_Runner = {}

---@class Shell.Brivok.UpdateManager : Shell.Engine.Component
---@field Instance Shell.Brivok.UpdateManager
---@field OnInLobbyUpdate fun()
---@field latestVersion string
---@field channel integer
---@field resVersion string
---@field appVersionUrl string
---@field CheckUpdateCD integer
---@field inLobby boolean
---@field openLog boolean
---@field frameTask_Runner Shell.Brivok.FrameTask_Runner?
---@field gameLaunch Shell.Brivok.Launcher?
Shell.Brivok.UpdateManager = {}

function Shell.Brivok.UpdateManager:Startup() end

function Shell.Brivok.UpdateManager:DestroySelf() end

function Shell.Brivok.UpdateManager:Dispose() end

---@param onIsNeedUpdate fun(p1: boolean, p2: string, p3: integer, p4: integer)
function Shell.Brivok.UpdateManager:StartCheckUpdate(onIsNeedUpdate) end

---@param progress fun(p1: integer, p2: integer)
---@param onUpdateSuccess fun()
---@param onUpdateError fun(p1: integer)
function Shell.Brivok.UpdateManager:StartUpdate(progress, onUpdateSuccess, onUpdateError) end

function Shell.Brivok.UpdateManager:EnterGame() end

function Shell.Brivok.UpdateManager:Restar() end

---@return integer
function Shell.Brivok.UpdateManager:GetChannel() end

---@param callBack fun()
function Shell.Brivok.UpdateManager:AddFixedUpdateCallBack(callBack) end

---@param gameNames string[]
---@param needDownLoad fun(p1: string, p2: integer)
function Shell.Brivok.UpdateManager:StartCheckGameUpdate(gameNames, needDownLoad) end

---@param gameName string
---@param needDownLoad fun(p1: string, p2: integer)
function Shell.Brivok.UpdateManager:StartCheckOneGameUpdate(gameName, needDownLoad) end

---@param gameName string
---@param downloadProgress fun(p1: string, p2: integer, p3: integer)
---@param onResult fun(p1: string, p2: boolean)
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

function Shell.Brivok.UpdateManager:ClearFolder() end

function Shell.Brivok.UpdateManager:QuitApp() end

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

---@enum Shell.Language
Shell.Language = {
    English = 1,
    Portuguese = 2,
    Other = 3,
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
