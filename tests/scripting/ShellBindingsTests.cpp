// The shell's classes as scripts reach them through the environment manager's runtime.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "StepUntil.h"
#include "engine/platform/FileSystem.h"
#include "lua/LuaStack.h"
#include "net/HjTcpNetwork.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/XLuaManager.h"
#include "update/UpdateManager.h"
#include "update/VersionInfo.h"

namespace {

using Brivok::XLuaManager;

// Runs Lua chunks in the environment manager's own runtime and compares what they return, as text,
// with the expected values. The fixture creates that runtime without starting the game, so the
// bindings are tested with no entry script. Work that needs frames, such as sockets and web
// requests, is started by a chunk and then polled with StepUntil. Chunks share state only through
// Lua globals or through the C++ singletons they reach.
class ShellBindingsTest : public testing_support::EngineTest {
protected:
    ShellBindingsTest() {
        // The flag is set before InitLuaEnv so that simulation mode already holds when the runtime
        // is made.
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;  // no script bundles here
        XLuaManager::Instance().InitLuaEnv();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The flag is static, so leaving it set would carry simulation mode into later tests.
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    }
    lua::Runtime& runtime() { return *XLuaManager::Instance().luaEnv; }
    // Takes a whole chunk with its own return, and hands back the first result as text.
    // luaL_tolstring pushes the converted string above the value it converts, which is why two
    // slots are popped.
    std::string Eval(const std::string& chunk) {
        lua_State* L = runtime().state();
        lua::Value v = runtime().DoString(chunk).at(0);
        v.Push(L);
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }
};

TEST_F(ShellBindingsTest, ScriptsBuildAndReadMessages) {
    // Reads must follow the order of the writes. With 1, 4, 8 and 8 bytes for the numbers, 3 of
    // the 24 remain, the UTF-8 size of 'hé', which leaves no room for a length prefix. The long 1
    // << 40 has a zero low half, so a read cut to 32 bits would give 0 and fail the comparison.
    EXPECT_EQ(Eval("local CDS = Shell.CustomDataStruct\n"
                   "local out = CDS.ByteBuffer()\n"
                   "out:WriteByte(200) out:WriteInt(70000) out:WriteLong(1 << 40)\n"
                   "out:WriteDouble(0.5) out:WriteString('hé')\n"
                   "local bytes = out:ToBytes()\n"
                   "local inp = CDS.ByteBuffer(bytes)\n"
                   "return table.concat({#bytes, inp:ReadByte(), inp:ReadInt(), "
                   "tostring(inp:ReadLong() ~= 0),\n"
                   "  inp:ReadDouble(), inp:ReadString()}, ',')"),
              "24,200,70000,true,0.5,hé");
    // Four bytes go from source offset 0 to stream offset 2, and ToArray(2, 4) takes the same
    // range back. The part and its copy are joined after the stream is recycled, so neither may
    // depend on the stream's storage. The size is checked only as a lower bound of 16.
    EXPECT_EQ(Eval("local CDS = Shell.CustomDataStruct\n"
                   "local s = CDS.StreamBufferPool.GetStream(16, true, true)\n"
                   "s:CopyFrom('abcd', 0, 2, 4)\n"
                   "local part = s:ToArray(2, 4)\n"
                   "local copy = CDS.StreamBufferPool.DeepCopy(part)\n"
                   "CDS.StreamBufferPool.RecycleStream(s)\n"
                   "return part .. copy .. tostring(s.size >= 16)"),
              "abcdabcdtrue");
    // One byte is too short for an int, and the failed read reaches C++ as a Lua error.
    EXPECT_THROW(runtime().DoString("Shell.CustomDataStruct.ByteBuffer('x'):ReadInt()"),
                 lua::LuaException);
}

TEST_F(ShellBindingsTest, ScriptsMakeATcpClientAndSetItsHandlers) {
    // net and events are globals because later chunks read them, and the handler compares its
    // sender with net. The client is handed to the manager before Connect so that the frame tick
    // can report the outcome. Nothing is expected to listen on port 1, so the connection is
    // refused.
    runtime().DoString(
        "net = Shell.Networks.HjTcpNetwork(4096, 4096)\n"
        "events = {}\n"
        "net.OnClosed = function(sender, result, msg)\n"
        "  events[#events + 1] = tostring(sender == net) .. ':' .. result .. ':' .. msg end\n"
        "net.ReceivePkgHandle = function(code, body) end\n"
        "net:SetHostPort('127.0.0.1', 1)\n"
        "Shell.Brivok.XLuaManager.Instance:SetNetWork(net)\n"
        "net:Connect()");
    // A handler reads back as the function the script set.
    EXPECT_EQ(Eval("return type(net.OnClosed) .. ',' .. type(net.OnConnect) .. ',' .. "
                   "tostring(net.ReceivePkgHandle ~= nil)"),
              "function,nil,true");
    ASSERT_NE(XLuaManager::Instance().network, nullptr);
    // The refused connection is reported through the frame tick's UpdateNetwork.
    ASSERT_TRUE(
        testing_support::StepUntil(engine(), [&] { return Eval("return #events") != "0"; }));
    // Only the sender comparison is checked, since the result code and message text that follow it
    // are left open.
    EXPECT_EQ(Eval("return events[1]:sub(1, 5)"), "true:");
    // The client is closed by the test itself, before the fixture is torn down.
    runtime().DoString("net:Dispose()");
}

TEST_F(ShellBindingsTest, ScriptsReachTheUtilitiesAndManagers) {
    // This is the well-known MD5 digest of "abc", written in lower-case hex.
    EXPECT_EQ(Eval("return Shell.Brivok.FileTool.GetMD5Hash('abc')"),
              "900150983cd24fb0d6963f7d28e17f72");
    // Only the last extension counts, and it keeps its dot.
    EXPECT_EQ(Eval("return Shell.Brivok.GameUtility.GetFileExtension('a/b.lua.bytes')"), ".bytes");
    // A space becomes a plus sign, as in form encoding, rather than %20.
    EXPECT_EQ(Eval("return Shell.Brivok.HttpTool.UrlEncode('a b&c')"), "a+b%26c");
    EXPECT_EQ(Eval("return Shell.Brivok.UpdateManager.Instance:GetGameParam()"), "all");
    // Applying Decrypt twice gives the input back. The first half checks that one pass changes the
    // text, since a function that did nothing would also pass the round trip.
    EXPECT_EQ(Eval("local X = Shell.Brivok.XLuaManager\n"
                   "local once = X.Decrypt('twenty bytes of text')\n"
                   "return tostring(once ~= 'twenty bytes of text') .. X.Decrypt(once)"),
              "truetwenty bytes of text");
    // The module name is the first segment of the path, with its letter case kept.
    EXPECT_EQ(Eval("return Shell.Brivok.XLuaManager.GetModuleName('Games/Slot/Main.lua')"),
              "Games");
    EXPECT_EQ(Eval("return Shell.Brivok.ResourcesManager.Instance:GetMillonTicks() > 0"), "true");
    // The enum value reads as its number in a script, not as its name.
    EXPECT_EQ(Eval("return Shell.Brivok.EUpdateError.MD5Error"), "4");
    // The call gives a script two results, the flag and the object; with nothing under the pointer
    // the object is nil.
    EXPECT_EQ(Eval("local over, object = Shell.Brivok.GameUtility.GetPointerOverSceneObject()\n"
                   "return tostring(over) .. ',' .. tostring(object)"),
              "false,nil");
    // References that are not set read as nil instead of raising an error.
    EXPECT_EQ(Eval("local m = Shell.Brivok.UpdateManager.Instance\n"
                   "return tostring(m.gameLaunch) .. ',' .. tostring(m.frameTask_Runner)"),
              "nil,nil");
}

TEST_F(ShellBindingsTest, ScriptsReadStreamsManifestsAndTheUpdateManagersState) {
    // The writer, the reader and memStream work on one stream with one position, so it must be
    // rewound before reading. Four bytes for the int and two for "hi" leave the position at 6, the
    // digit after "hi" in the result.
    EXPECT_EQ(Eval("local s = Shell.CustomDataStruct.StreamBuffer(16, true, true)\n"
                   "s.binaryWriter:WriteInt32(258) s.binaryWriter:WriteBytes('hi')\n"
                   "s.memStream:SetPosition(0)\n"
                   "local r = s.binaryReader\n"
                   "return r:ReadInt32() .. r:ReadBytes(2) .. s.memStream:Position() .. "
                   "tostring(r.BaseStream == nil)"),
              "258hi6false");
    // The expected text is five values run together: size 3, row version 1.0.0, manifest version
    // 1.0.1, one row in infoList and two remote URLs. Lua tables assigned to m.remoteUrls and
    // objects assigned to m.localVersionInfo must both read back through the manager.
    EXPECT_EQ(Eval("local info = Shell.Brivok.VersionInfo()\n"
                   "info.version = '1.0.1'\n"
                   "info:AddFileInfo(Shell.Brivok.VersionFileInfo('a.bundle', 'ff', 3, '1.0.0'))\n"
                   "local row = info:GetVersionFileInfo('a.bundle')\n"
                   "local m = Shell.Brivok.UpdateManager.Instance\n"
                   "m.localVersionInfo = info\n"
                   "m.remoteUrls = {'http://a', 'http://b'}\n"
                   "return row.size .. row.version .. m.localVersionInfo.version .. "
                   "#m.localVersionInfo.infoList .. #m.remoteUrls"),
              "31.0.01.0.112");
    // GetTimeRandom is called once through the instance and once through the class. The second
    // call happens later and may give a larger value, so a difference of 1 is allowed.
    EXPECT_EQ(Eval("local m = Shell.Brivok.UpdateManager.Instance\n"
                   "return m:GetRemotePlatformPath('http://h') .. ' ' .. "
                   "tostring(m:GetTimeRandom() >= Shell.Brivok.UpdateManager.GetTimeRandom() - 1)"),
              "http://h/version/Android true");
    // The same function also works with a colon call on Instance, where Lua passes the object as
    // an extra first argument.
    EXPECT_EQ(Eval("return Shell.Brivok.HttpTool.Instance:UrlEncode('a b')"), "a+b");
    EXPECT_EQ(Eval("return Shell.Brivok.GameConfig.Instance:GetIpType() == "
                   "Shell.Brivok.GameIpType.WaiWang"),
              "true");
    // A Lua table assigned to list reads back with the entry and its holder intact, counted from 1
    // as in Lua.
    EXPECT_EQ(Eval("local r = Shell.Brivok.ResourcesManager.Instance\n"
                   "local entry = Shell.Brivok.ResCatch()\n"
                   "entry.bundleName = 'b' entry.assetName = 'a' entry:AddHolder('lobby')\n"
                   "r.list = {entry}\n"
                   "return #r.list .. r.list[1].holders[1]"),
              "1lobby");
}

TEST_F(ShellBindingsTest, ScriptsReadAndChangeTheRowsOfAManifestReadFromItsFile) {
    // The first line is the manifest's version; each row then gives path, MD5, size and version.
    Brivok::UpdateManager::Instance().remoteVersionInfo = Brivok::VersionInfo::Parse(
        "1.0.1\nluabytes/lobby/main.bytes,0123456789abcdef0123456789abcdef,12,1.0.0\n", false);
    // Rows made by parsing must accept new text of other lengths: a longer path, an MD5 of 40
    // characters instead of 32, then a short one. Reset replaces the MD5 and size but keeps the
    // path, so the row ends as 'ab' and 5. The variable long is read before Reset and must keep
    // its 40 characters.
    EXPECT_EQ(Eval("local row = Shell.Brivok.UpdateManager.Instance.remoteVersionInfo"
                   ":GetVersionFileInfo('luabytes/lobby/main.bytes')\n"
                   "local before = row.path .. ' ' .. row.md5 .. ' ' .. row.version\n"
                   "row.path = 'b/' .. row.path\n"
                   "row.md5 = string.rep('e', 40)\n"
                   "local long = row.md5\n"
                   "row:Reset('ab', 5)\n"
                   "return before .. ' | ' .. row.path .. ' ' .. #long .. ' ' .. row.md5 .. "
                   "row.size"),
              "luabytes/lobby/main.bytes 0123456789abcdef0123456789abcdef 1.0.0 | "
              "b/luabytes/lobby/main.bytes 40 ab5");
    Brivok::UpdateManager::Instance().remoteVersionInfo.reset();
}

TEST_F(ShellBindingsTest, ScriptsWaitForAWebRequestInAFrameTask) {
    engine::files::WriteFileAtomic(dir() / "hello.txt", "hello from a file");
    // The URL goes in as a global instead of being pasted into the chunk, so characters in the
    // path need no Lua escaping.
    runtime().Globals().Assign("url", "file://" + (dir() / "hello.txt").string());
    // Yielding what SendWebRequest returns suspends the task until the request is done. got is
    // assigned last, so a value other than nil shows that the task has run through.
    runtime().DoString(
        "host = Shell.Brivok.FrameTaskUtil.Instance\n"
        "host:StartFrameTask(function()\n"
        "  local request = Shell.Engine.WebRequest.Get(url)\n"
        "  coroutine.yield(request:SendWebRequest())\n"
        "  got = request.responseCode .. ':' .. request.text\n"
        "end)");
    ASSERT_TRUE(testing_support::StepUntil(engine(), [&] { return Eval("return got") != "nil"; }));
    // The pattern takes what follows the first colon, so the response code is not fixed by this
    // test.
    EXPECT_EQ(Eval("return got:match(':(.*)')"), "hello from a file");
}

// Reset is called from a chunk that is still running in the runtime being reset. The manager
// therefore keeps luaEnv until the next frame: the rest of the chunk runs and stillHere can be
// read, and only after Step is the pointer null.
TEST_F(ShellBindingsTest, AScriptResettingTheManagerDoesNotPullTheRuntimeFromUnderItself) {
    runtime().DoString("Shell.Brivok.XLuaManager.Instance:Reset() stillHere = true");
    ASSERT_NE(XLuaManager::Instance().luaEnv, nullptr);
    EXPECT_EQ(Eval("return stillHere"), "true");
    Step();
    EXPECT_EQ(XLuaManager::Instance().luaEnv, nullptr);
    EXPECT_TRUE(XLuaManager::Instance().reset);
}

}  // namespace
