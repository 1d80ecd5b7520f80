// Script functions handed to the shell's operations, one case per callback shape: the shell
// calls the function on the main thread with the arguments the operation promises, and an
// error raised in it comes out of the operation that called it (thrown to its caller, or, for
// an operation the frame loop runs, logged by the engine with the script's message).

#include <gtest/gtest.h>

#include <thread>

#include "../net/LoopbackPeer.h"
#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "StepUntil.h"
#include "TestHttpServer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Selectable.h"
#include "games/PlayBlink.h"
#include "lua/LuaRegistry.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/LuaTimer.h"
#include "scripting/XLuaManager.h"
#include "ui/TxtCode.h"

namespace {

// Feeds tables of small Lua scripts to RunCase, which plays each one in a restarted engine, once
// with a recording function that returns and once with the same function raising an error. A
// case's setup hands the function over in Lua, its drive makes C++ call it, and the globals left
// by Record are then compared with the expected text. mainThread is set by the fixture's
// constructor and read by ThreadProbe, which Record asks on every call. The order inside a run
// matters: environment, recorder, fail flag, setup, drive, checks.
std::thread::id mainThread;

// Lets a script ask which thread it runs on. The answer is right only once the fixture's
// constructor has stored the id of the thread that runs the tests.
struct ThreadProbe {
    static bool OnMainThread() { return std::this_thread::get_id() == mainThread; }
};

// Holds script functions of the shapes that no shell operation of ours takes, and calls them
// as an operation of the engine would.
struct ShapeHolder {
    static inline std::function<void(double)> number;
    static inline std::function<void(std::int32_t, std::int32_t)> twoInts;
    static inline std::function<void(std::int16_t, const std::string&)> shortAndText;
    static inline std::function<double(double, double)> combine;
    // The members are static, so a script function assigned by one case stays in its slot until it
    // is overwritten or dropped here. The test calls this after its table of cases and again after
    // the conversion check.
    static void Clear() {
        number = nullptr;
        twoInts = nullptr;
        shortAndText = nullptr;
        combine = nullptr;
    }
};

}  // namespace

// Puts both helpers under Shell.Test for scripts: Record calls
// Shell.Test.ThreadProbe.OnMainThread(), and the holder's cases assign to Shell.Test.ShapeHolder.
// Renaming a class or property here means changing those Lua strings too, since nothing ties them
// together at compile time.
BRIVOK_LUA_BINDINGS(CallbackShapeProbe) {
    registry.Class<ThreadProbe>("Test", "ThreadProbe")
        .Static<&ThreadProbe::OnMainThread>("OnMainThread");
    // The same static member serves as getter and setter of its property. Assigning a Lua function
    // therefore goes through the conversion to the member's std::function type, which is the
    // bridge under test, and C++ can then call the member directly.
    registry.Class<ShapeHolder>("Test", "ShapeHolder")
        .StaticProperty<&ShapeHolder::number, &ShapeHolder::number>("number")
        .StaticProperty<&ShapeHolder::twoInts, &ShapeHolder::twoInts>("twoInts")
        .StaticProperty<&ShapeHolder::shortAndText, &ShapeHolder::shortAndText>("shortAndText")
        .StaticProperty<&ShapeHolder::combine, &ShapeHolder::combine>("combine");
}

namespace {

using Brivok::XLuaManager;

// Every case's function records what it was called with (as text) and whether it ran on the
// main thread; with `fail` set it raises "boom" after recording.
constexpr const char* kRecorder = R"lua(
function Show(v)
  if type(v) == 'userdata' then
    local ok, name = pcall(function() return v.name end)
    return (ok and name) and ('object ' .. name) or 'object'
  end
  return tostring(v)
end
calls = 0
function Record(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = Show((select(i, ...))) end
  got = table.concat(parts, ',')
  calls = calls + 1
  onMain = Shell.Test.ThreadProbe.OnMainThread()
  if fail then error('boom from a script callback', 0) end
  return result
end
)lua";

// The using declarations make the base members public because RunCase is a free function and the
// drives reach the fixture through a plain reference.
class CallbackShapeTest : public testing_support::EngineTest {
public:
    using EngineTest::engine;
    using EngineTest::log;
    using EngineTest::Restart;
    // The bundle switch is set before InitLuaEnv so that it already holds while the environment
    // starts, and the recorder comes last because it needs a runtime to be defined in. Tests that
    // go through RunCase replace this runtime; the IsNull test works on it directly.
    CallbackShapeTest() {
        mainThread = std::this_thread::get_id();
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;  // no script bundles here
        XLuaManager::Instance().InitLuaEnv();
        runtime().DoString(kRecorder);
    }
    // The switch is a static that outlives the fixture, so it is put back for whatever test runs
    // next in the process, after the base class has shut its part down.
    void TearDown() override {
        EngineTest::TearDown();
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    }
    // Looks luaEnv up on every call because RunCase restarts the engine and initialises the
    // environment again for each run. A reference kept across such a restart must not be used;
    // InitLuaEnv has to have run before the first call.
    lua::Runtime& runtime() { return *XLuaManager::Instance().luaEnv; }
    // Evaluates one Lua expression and gives its first result as text, so nil reads "nil" and a
    // float keeps its point, as in "4.0". The argument is pasted after "return ", so statements
    // have to be wrapped in a function that is called at once.
    std::string Eval(const std::string& expression) {
        lua_State* L = runtime().state();
        lua::Value v = runtime().DoString("return " + expression).at(0);
        v.Push(L);
        // luaL_tolstring pushes the converted string above the original value, which is why two
        // slots are popped below. The text is copied into the std::string first, since the pointer
        // belongs to the pushed Lua string.
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }
    // Steps frames until Record has counted a call. The drives ignore the result, because
    // RunCase's own check of the counter reports a call that did not come.
    bool StepUntilCalled() {
        return testing_support::StepUntil(engine(), [&] { return Eval("calls") != "0"; });
    }
};

// One row of a test table. Both setup and expected run in the same runtime, expected after the
// call, so it can use globals that setup stored, such as sn or id, and even got itself when part
// of a text is not fixed.
struct Case {
    const char* shape;
    // Lua: hands Record (or a function calling it) to the operation.
    std::string setup;
    // Makes the shell run the operation that calls the function.
    std::function<void(CallbackShapeTest&)> drive;
    // Lua expression compared with `got` (what the function was called with).
    std::string expected;
};

// Runs the case twice on fresh runtimes: once to see the call, once with the function
// raising, to see the error come out of the operation.
// `prelude` is Lua run on each fresh runtime first.
void RunCase(CallbackShapeTest& test, const Case& c, const std::string& prelude = {}) {
    // Adds the shape to every failure reported below; without it a failed row of a table could not
    // be told from its neighbours.
    SCOPED_TRACE(c.shape);
    for (const bool fail : {false, true}) {
        test.Restart();  // a fresh scene and runtime for each run
        XLuaManager::Instance().InitLuaEnv();
        // Recorder and prelude run as one chunk, and what they define is global, so the setup, run
        // as a separate chunk, still sees Record and names such as URL.
        test.runtime().DoString(std::string(kRecorder) + prelude);
        // Record reads this global at the moment it is called, so it must be set before the setup,
        // which may already cause the call.
        test.runtime().DoString(std::string("fail = ") + (fail ? "true" : "false"));
        // Drops what the restart logged, so that both searches for "boom" below look at lines of
        // this run alone.
        test.log().Clear();
        std::string thrown;
        try {
            // An operation may call back at once (an image already stored, say).
            test.runtime().DoString(c.setup);
            c.drive(test);
        } catch (const lua::LuaException& e) {
            thrown = e.message();
        }
        // Exactly one call is required, so a callback fired twice fails as well. Record counts
        // before it raises, which makes the number 1 in both runs. ASSERT leaves RunCase here
        // because got and onMain mean nothing without a call.
        ASSERT_EQ(test.Eval("calls"), "1") << (fail ? "raising" : "plain");
        EXPECT_EQ(test.Eval("got"), test.Eval(c.expected));
        EXPECT_EQ(test.Eval("onMain"), "true");
        if (fail) {
            // Either way out is accepted: an operation called directly throws to the drive, while
            // one run by the frame loop has no script caller and leaves the message in the log.
            EXPECT_TRUE(thrown.find("boom from a script callback") != std::string::npos ||
                        test.log().ContainsPart("boom from a script callback"))
                << "the error went nowhere";
        } else {
            EXPECT_EQ(thrown, "");
            EXPECT_FALSE(test.log().ContainsPart("boom"));
        }
    }
}

// The setup must have created the named object in the current scene, with the component on it,
// before a drive asks for it. EXPECT is used because gtest's ASSERT needs a function returning
// void; it names the object in the failure.
template <class T>
T& ComponentOn(const char* objectName) {
    engine::GameObject* object = engine::GameObject::Find(objectName);
    EXPECT_NE(object, nullptr) << objectName;
    return *object->GetComponent<T>();
}

TEST_F(CallbackShapeTest, ShellOperationsCallScriptFunctionsOfEachShape) {
    // These operations need no network: a drive either calls the C++ side itself or steps a few
    // frames. Object names can be reused between runs because each run starts with a fresh scene.
    const Case cases[] = {
        {"() -> nothing: a button's click event",
         "local b = Shell.Engine.GameObject('button'):AddComponent(Shell.Engine.Button)\n"
         "b.onClick:AddListener(Record)",
         [](CallbackShapeTest&) { ComponentOn<engine::Button>("button").onClick.Invoke(); }, "''"},
        {"() -> nothing: the update manager's fixed-update callback",
         "Shell.Brivok.UpdateManager.Instance:AddFixedUpdateCallBack(Record)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "''"},
        {"(string) -> nothing: an animator event",
         "local e = Shell.Engine.GameObject('animated'):AddComponent(Shell.Brivok.AnimatorEvent)\n"
         "e.OnEvent = Record",
         [](CallbackShapeTest&) { ComponentOn<Brivok::AnimatorEvent>("animated").Event("hit"); },
         "'hit'"},
        {"(int32) -> nothing: a delayed timer handler",
         "sn = Shell.Brivok.LuaTimer.AddDelay(100, Record)",
         [](CallbackShapeTest&) { Brivok::LuaTimer::tick(0.2f); }, "tostring(sn)"},
        {"(int32) -> nothing: the event-trigger relay's pointer code",
         "local pad = Shell.Engine.GameObject('pad')\n"
         "local util = pad:AddComponent(Shell.Brivok.EventTriggerUtil)\n"
         "util.eventTrigger = pad:AddComponent(Shell.Engine.EventTrigger)\n"
         "util.onEvent = Record",
         [](CallbackShapeTest& t) {
             t.engine().Step(1.0 / 60.0, 1);  // the relay subscribes in its Start
             engine::PointerEventData data;
             ComponentOn<engine::EventTrigger>("pad").OnPointerDown(data);
         },
         "'1'"},
        {"(int32) -> bool: a repeating timer handler stopped by its result",
         "result = false\n"
         "sn = Shell.Brivok.LuaTimer.Add(100, 100, Record)",
         [](CallbackShapeTest&) {
             // 150 ms covers the first delay of 100 ms, and the further 300 ms would cover the
             // repeat interval too. Had the false result been ignored, calls would reach 2 and the
             // count in RunCase would fail.
             Brivok::LuaTimer::tick(0.15f);
             Brivok::LuaTimer::tick(0.3f);  // false stopped it: no second call
         },
         "tostring(sn)"},
        {"(bool, string) -> nothing: saving an image to the gallery",
         "helper = Shell.Engine.GameObject('gallery'):AddComponent("
         "Shell.Brivok.NativeGalleryHelper)",
         [](CallbackShapeTest& t) {
             // With no image given, the callback reports false and a message. The expected text
             // pins only the flag: "false," is six characters long, so got:sub(7) is the message
             // itself, whatever its wording.
             t.runtime().DoString("helper:SaveImage(nil, 'album', 'shot.png', Record)");
         },
         "'false,' .. got:sub(7)"},
        {"(bool) -> nothing: a toggle's value event",
         "local toggle = Shell.Engine.GameObject('toggle'):AddComponent(Shell.Engine.Toggle)\n"
         "toggle.onValueChanged:AddListener(Record)",
         [](CallbackShapeTest&) { ComponentOn<engine::Toggle>("toggle").SetIsOn(true); }, "'true'"},
        {"(float) -> nothing: a slider's value event",
         "local slider = Shell.Engine.GameObject('slider'):AddComponent(Shell.Engine.Slider)\n"
         "slider.onValueChanged:AddListener(Record)",
         [](CallbackShapeTest&) { ComponentOn<engine::Slider>("slider").SetValue(0.25f); },
         "'0.25'"},
        {"(string) -> string: the labels' localisation function",
         "Shell.Brivok.TxtCode.OnGetLocalizeText = function(key) Record(key) return 'T' end\n"
         "Shell.Engine.GameObject('label'):AddComponent(Shell.Brivok.TxtCode).key = 'greeting'",
         [](CallbackShapeTest&) { ComponentOn<Brivok::TxtCode>("label").Localize(); },
         "'greeting'"},
        {"enumerator table: a frame task on the frame-task host",
         "task = {n = 0}\n"
         "function task:MoveNext() self.n = self.n + 1\n"
         "  if self.n == 3 then Record(self.n) end return self.n < 3 end\n"
         "Shell.Brivok.FrameTaskUtil.Instance:StartFrameTask(task)",
         [](CallbackShapeTest& t) { t.engine().Step(1.0 / 60.0, 4); }, "'3'"},
    };
    // An ASSERT that fails in RunCase leaves only that function, so the remaining shapes are still
    // tried.
    for (const Case& c : cases)
        RunCase(*this, c);
}

TEST_F(CallbackShapeTest, NetworkAndHttpOperationsCallBackFromTheFrameLoop) {
    // The server and the listener live outside the runs: the restarts replace the engine and the
    // runtime, while the addresses in the prelude stay valid for the whole table.
    testing_support::TestHttpServer server(dir() / "www");
    server.Serve("/hello.txt", "hello there");
    server.Serve("/picture.png", asset_files::Png(4, 2));
    net_testing::Listener listener;
    int closedPort = 0;
    {
        // Binds a port just to learn its number and gives it up at the end of the block. The
        // WebSocket cases connect to it to be refused, which yields close code 1006 and an error
        // message.
        net_testing::Listener gone;
        closedPort = gone.port();
    }
    // Every run has a new runtime, so the addresses are defined again as Lua globals each time.
    // The leading newline keeps them apart from the recorder's text.
    const std::string prelude = "\nURL = '" + server.Url() + "' HOST = '" + listener.host() +
                                "' PORT = " + std::to_string(listener.port()) +
                                " CLOSED_PORT = " + std::to_string(closedPort);
    const Case cases[] = {
        {"(int32, string) -> nothing: an HTTP GET's content callback",
         "id = Shell.Brivok.HttpTool.Instance:HttpGet(URL .. '/hello.txt', Record, nil)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "tostring(id) .. ',hello there'"},
        {"(int32, string) -> nothing: an HTTP GET's error callback",
         "id = Shell.Brivok.HttpTool.Instance:HttpGet(URL .. '/missing.txt', nil,\n"
         "  function(i, text) Record(i, text ~= '') end)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "tostring(id) .. ',true'"},
        {"(object, int32, string) -> nothing: the TCP client's close handler",
         "net = Shell.Networks.HjTcpNetwork()\n"
         "net.OnClosed = function(sender, result, msg) Record(sender ~= nil, result, msg) end\n"
         "net:SendMessage('x')\n"
         "Shell.Brivok.XLuaManager.Instance:SetNetWork(net)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "'true,-1,net disconnect'"},
        {"(int32, bytes) -> nothing: the TCP client's packet handler",
         "net = Shell.Networks.HjTcpNetwork()\n"
         "net.ReceivePkgHandle = Record\n"
         "net:SetHostPort(HOST, PORT)\n"
         "net:Connect()\n"
         "Shell.Brivok.XLuaManager.Instance:SetNetWork(net)",
         [&listener](CallbackShapeTest& t) {
             // Takes the connection that the setup's net:Connect() opened. The listener is shared
             // by the plain and the raising run, and each accepts a connection of its own.
             net_testing::Peer peer = listener.Accept();
             // ASSERT inside a lambda returns from the lambda only. The run then goes on to the
             // count of calls in RunCase, which fails too.
             ASSERT_TRUE(peer.valid());
             const std::string body = "a\0b";
             ASSERT_TRUE(peer.Send(
                 net_testing::Frame(7, net_testing::Bytes(body.begin(), body.begin() + 3))));
             t.StepUntilCalled();
         },
         "'7,a\\0b'"},
        {"(unsigned 16, string) -> nothing: the WebSocket client's close handler",
         "local ws = Shell.Brivok.BrivokWebSocket.Instance\n"
         "ws.OnError = function() end\n"
         "ws.OnClosed = Record\n"
         "ws:StartConnect('ws://127.0.0.1:' .. CLOSED_PORT)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "'1006,' .. got:sub(6)"},
        {"(bytes) -> nothing: a web request's body handed to a script handler",
         "request = Shell.Engine.WebRequest.Get(URL .. '/hello.txt')\n"
         "request:SetDownloadHandlerScript(Record)\n"
         "request:SendWebRequest()",
         [](CallbackShapeTest& t) {
             t.StepUntilCalled();
             if (t.Eval("fail") == "true") {
                 // The handler refused the body: the request ends with the script's error.
                 ASSERT_TRUE(testing_support::StepUntil(
                     t.engine(), [&] { return t.Eval("request.isDone") == "true"; }));
                 EXPECT_EQ(t.Eval("request.result == Shell.Engine.WebRequestResult."
                                  "DataProcessingError"),
                           "true");
                 // The request keeps the script's error as its own result. RunCase looks for the
                 // message in a LuaException or in the log, so the drive carries the stored text
                 // into an exception of that type.
                 throw lua::LuaException(t.Eval("request.downloadHandlerError"), "");
             }
         },
         "'hello there'"},
        {"(string) -> nothing: the WebSocket client's error handler",
         "local ws = Shell.Brivok.BrivokWebSocket.Instance\n"
         "ws.OnError = Record\n"
         "ws.OnClosed = function() end\n"
         "ws:StartConnect('ws://127.0.0.1:' .. CLOSED_PORT)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "#got > 0 and got or 'no message'"},
        {"(string) -> nothing: the HTTP tool's POST content callback",
         "local http = Shell.Brivok.HttpTool.Instance\n"
         "http.netHttpPostContent = Record\n"
         "http:HttpPost(URL .. '/hello.txt', '{}')",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "'hello there'"},
        {"() -> nothing: the web view's page-loaded callback",
         "Shell.Engine.GameObject('web'):AddComponent(Shell.Brivok.WebViewTool):LoadUrl(\n"
         "  URL .. '/hello.txt', Record)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "''"},
        {"(texture) -> nothing: a remote image delivered as a texture",
         "Shell.Brivok.ResourcesManager.Instance:LoadImageFromLocalOrURL('picture',\n"
         "  URL .. '/picture.png', function(texture) Record(texture.width .. 'x' ..\n"
         "  texture.height) end)",
         [](CallbackShapeTest& t) { t.StepUntilCalled(); }, "'4x2'"},
    };
    for (const Case& c : cases)
        RunCase(*this, c, prelude);
}

// The remaining shapes of the engine's facilities go through the same bridge; with no shell
// operation of their own, a holder stands in for the operation.
TEST_F(CallbackShapeTest, TheOtherEngineShapesAreBridgedToo) {
    // The values sit at the edges of their types: -2147483648 for 32 bits, written as -2147483647
    // - 1 because the literal 2147483648 does not fit an int, and -32768 for 16. For combine, 1.5
    // * 4.0 must come back as 6.0; in the raising run the exception leaves the call before that
    // comparison.
    const Case cases[] = {
        {"(double) -> nothing", "Shell.Test.ShapeHolder.number = Record",
         [](CallbackShapeTest&) { ShapeHolder::number(0.1); }, "'0.1'"},
        {"(int32, int32) -> nothing", "Shell.Test.ShapeHolder.twoInts = Record",
         [](CallbackShapeTest&) { ShapeHolder::twoInts(-2147483647 - 1, 7); }, "'-2147483648,7'"},
        {"(signed 16, string) -> nothing", "Shell.Test.ShapeHolder.shortAndText = Record",
         [](CallbackShapeTest&) { ShapeHolder::shortAndText(-32768, "bye"); }, "'-32768,bye'"},
        {"(double, double) -> double",
         "Shell.Test.ShapeHolder.combine = function(a, b) Record(a, b) return a * b end",
         [](CallbackShapeTest&) { EXPECT_EQ(ShapeHolder::combine(1.5, 4.0), 6.0); }, "'1.5,4.0'"},
    };
    for (const Case& c : cases)
        RunCase(*this, c);
    ShapeHolder::Clear();
    // A result of the wrong type is an error of the call, not a silent zero.
    runtime().DoString("Shell.Test.ShapeHolder.combine = function() return 'many' end");
    // The error appears when C++ calls the function and its string has to become a double; the
    // assignment in Lua has already succeeded by then.
    EXPECT_ANY_THROW(ShapeHolder::combine(1, 2));
    // Empties the slot again, so that no script function is left in a static when the fixture
    // tears the runtime down.
    ShapeHolder::Clear();
}

TEST_F(CallbackShapeTest, EveryEngineObjectClassAnswersIsNull) {
    std::vector<std::string> missing;
    for (const lua::ClassDesc& desc : lua::Registry::Registered()->classes()) {
        // Only classes stored as engine objects are held to the rule, since those are the ones
        // that can be destroyed while a script still refers to them.
        if (desc.storage != lua::Storage::Engine) continue;
        const lua::ClassDesc* c = &desc;
        bool found = false;
        // Climbs from the class through its bases until one of them has IsNull or the chain ends,
        // so an inherited method counts as an answer.
        for (; c && !found; c = static_cast<const lua::ClassDesc*>(c->base))
            found = c->Find("IsNull") != nullptr;
        if (!found) missing.push_back(desc.fullName);
    }
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(missing.empty()) << missing.size() << " without IsNull, first " << missing.front();
    // The Lua variable outlives the destroyed object, and asking it must give true rather than
    // raise. The steps are wrapped in a function called at once because Eval takes an expression.
    EXPECT_EQ(Eval("(function() local o = Shell.Engine.GameObject('gone')\n"
                   "  Shell.Engine.Object.DestroyImmediate(o) return o:IsNull() end)()"),
              "true");
}

}  // namespace
