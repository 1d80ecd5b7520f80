// What scripts reach of the hot update: the update manager's script-facing members, single
// downloads and HTTP requests.

#include "lua/LuaRegistry.h"
#include "update/AppConfig.h"
#include "update/DownLoadGame.h"
#include "update/DownLoadTask.h"
#include "update/HttpTool.h"
#include "update/InitDownLoadGame.h"
#include "update/Launcher.h"
#include "update/UpdateError.h"
#include "update/UpdateManager.h"
#include "update/VersionInfo.h"

// The text fields of a manifest row cross as Lua strings.
namespace lua {
// Both specialisations are templates over N, so a row text of any size crosses the same way and a
// new size needs no binding of its own.
template <std::size_t N>
struct IsSpecial<Brivok::BasicRowText<N>> : std::true_type {};
template <std::size_t N>
struct Stack<Brivok::BasicRowText<N>> : StackBase {
    static bool Is(lua_State* L, int i) { return Stack<std::string_view>::Is(L, i); }
    // The result is a view that owns nothing: it may be used only while the Lua string it came
    // from is alive, so whoever keeps the text must copy it.
    static std::string_view Check(lua_State* L, int i) {
        return Stack<std::string_view>::Check(L, i);
    }
    // The script receives a Lua string, not a reference to the row: changing the row later does
    // not alter a value already read.
    static void Push(lua_State* L, const Brivok::BasicRowText<N>& v) {
        Stack<std::string_view>::Push(L, v.view());
    }
    static LuaType Describe() { return {LuaType::Kind::String}; }
};
}  // namespace lua

namespace {

using Brivok::DownLoadTaskManager;
using Brivok::EUpdateError;
using Brivok::HttpTool;
using Brivok::UpdateManager;
using Brivok::VersionFileInfo;
using Brivok::VersionInfo;

// HttpPost is overloaded, and its bare address would be ambiguous as a template argument of the
// registry. This function and PostTable give each overload a name that can be bound.
void PostJson(HttpTool& self, const std::string& url, const std::string& jsonData) {
    self.HttpPost(url, jsonData);
}
void PostTable(HttpTool& self, const std::string& url, lua::Table fields) {
    // A script hands the form as a table of names to values; other entries are left out. Only
    // raw reads and conversions that cannot raise a Lua error run here.
    std::map<std::string, std::string> dic;
    // A missing state or a value that is not a table leaves the map empty; HttpPost is still
    // called with it.
    if (lua_State* L = fields.state(); L && fields.type() == LUA_TTABLE) {
        fields.Push(L);
        // A nil key starts the traversal. lua_next pops the key on top and pushes the next key and
        // its value, so inside the loop the value is at -1, the key at -2 and the table at -3.
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            const int valueType = lua_type(L, -1);
            // The key's type is tested before it is read because lua_tostring would turn a number
            // key into a string in place and upset the next lua_next. Converting a number value is
            // harmless, as only the copy on the stack changes. For example {name = "a", n = 5, ok
            // = true, [1] = "b"} gives name "a" and n "5"; the boolean and the entry with the
            // number key are left out.
            if (lua_type(L, -2) == LUA_TSTRING &&
                (valueType == LUA_TSTRING || valueType == LUA_TNUMBER)) {
                std::size_t size = 0;
                const char* value = lua_tolstring(L, -1, &size);
                dic.emplace(lua_tostring(L, -2), std::string(value, size));
            }
            // Only the value is popped; the key must stay on top for the next lua_next.
            lua_pop(L, 1);
        }
        // When lua_next ends the loop it has popped the last key and pushed nothing, so only the
        // table pushed above is left to remove.
        lua_pop(L, 1);
    }
    self.HttpPost(url, dic);
}
// An absent text is passed on as absent, which is different from an empty one. The view points
// into the parameter, which lives until the call has returned.
std::optional<std::string> UrlEncode(std::optional<std::string> text) {
    return HttpTool::UrlEncode(text ? std::optional<std::string_view>(*text) : std::nullopt);
}
std::optional<std::string> GetGameParam(const UpdateManager& self) {
    return self.GetGameParam();
}
// Scripts know this function as GerConnectServer, the name it is registered under below; a
// corrected spelling there would break every script that calls it.
std::optional<std::string> GetConnectServer(const UpdateManager& self) {
    return self.GerConnectServer();
}
// Error codes reach the script as plain integers, so NetError arrives as 3. The manager is handed
// a lambda even when the script gave no error callback; the test inside is needed because calling
// an empty std::function throws. The other two callbacks are passed on unchanged.
void StartUpdate(UpdateManager& self, UpdateManager::ProgressCallback progress,
                 std::function<void()> onUpdateSuccess, std::function<void(std::int32_t)> onError) {
    self.StartUpdate(std::move(progress), std::move(onUpdateSuccess),
                     [onError = std::move(onError)](EUpdateError e) {
                         if (onError) onError(static_cast<std::int32_t>(e));
                     });
}
// Adapts the callback as StartUpdate does: the error becomes an integer, 0 for None, and an absent
// callback is skipped. The version text is passed by reference and belongs to the caller, so it is
// only good during the call.
void StartCheckUpdate(
    UpdateManager& self,
    std::function<void(bool, const std::string&, std::uint64_t, std::int32_t)> onIsNeedUpdate) {
    self.StartCheckUpdate(
        [onIsNeedUpdate = std::move(onIsNeedUpdate)](bool need, const std::string& version,
                                                     std::uint64_t size, EUpdateError e) {
            if (onIsNeedUpdate) onIsNeedUpdate(need, version, size, static_cast<std::int32_t>(e));
        });
}

// The tool itself is not used. With this form beside the static one, scripts can write the call
// with a dot on the class or with a colon on an instance.
std::optional<std::string> UrlEncodeOf(HttpTool&, std::optional<std::string> text) {
    return UrlEncode(std::move(text));
}
// Serves the same purpose for GetTimeRandom: a call on the manager instance ends in the static
// function.
std::int64_t GetTimeRandomOf(UpdateManager&) {
    return UpdateManager::GetTimeRandom();
}
// The domain probe's frame tasks run on the manager, as the scripts start them.
engine::FrameTaskHandle StartCheckValidDomain(UpdateManager& self) {
    // The member returns a task that still has to be started; the handle of the started task goes
    // back to the script.
    return self.StartFrameTask(self.StartCheckValidDomain());
}
engine::FrameTaskHandle ValidDomain(UpdateManager& self, std::string url) {
    return self.StartFrameTask(self.ValidDomain(std::move(url)));
}
// Rows are created under shared ownership, so a script variable and another holder can keep the
// same row, and the last of them frees it.
std::shared_ptr<VersionFileInfo> NewFileInfo() {
    return std::make_shared<VersionFileInfo>();
}
std::shared_ptr<VersionFileInfo> NewFileInfoOf(std::string path, std::string md5,
                                               std::uint64_t size, std::string version) {
    return std::make_shared<VersionFileInfo>(std::move(path), std::move(md5), size,
                                             std::move(version));
}
std::shared_ptr<VersionFileInfo> GetVersionFileInfo(VersionInfo& self, std::string_view fileName) {
    return self.GetVersionFileInfo(fileName);
}

// The restart is a frame task of the launcher's own. It closes the runtime of the script
// that asks for it, so it waits for the frame's safe point (once, with the update manager's).
void LauncherRestar(Brivok::Launcher& self) {
    // The script's call only queues the restart. The launcher may be gone when the queued function
    // runs, so the Ref is tested at that moment, and without a launcher nothing is started.
    lua::Runtime::OutsideScripts(&self, "Restar",
                                 [launcher = engine::Ref<Brivok::Launcher>(&self)] {
                                     if (launcher) launcher->StartFrameTask(launcher->Restar());
                                 });
}

}  // namespace

// The quoted names are what scripts call, unusual spellings such as "Restar" and "JosonError"
// included, so they must stay stable even if the C++ names change. Members whose signature suits
// Lua are bound directly; the functions above stand in where an overload, an enum argument or a
// frame task needs adapting. The texts in braces name the parameters, and for callbacks also their
// arguments; they are plain strings, so they have to be kept in step with the signatures by hand.
BRIVOK_LUA_BINDINGS(Update) {
    // The values are the integers that StartUpdate and StartCheckUpdate hand to their callbacks,
    // for example 4 for MD5Error. Renumbering the enum would therefore change what scripts see.
    registry.Enum<EUpdateError>("Brivok", "EUpdateError",
                                {{"None", EUpdateError::None},
                                 {"ReadLocalVersionError", EUpdateError::ReadLocalVersionError},
                                 {"HttpUrlError", EUpdateError::HttpUrlError},
                                 {"NetError", EUpdateError::NetError},
                                 {"MD5Error", EUpdateError::MD5Error},
                                 {"JosonError", EUpdateError::JosonError}});

    registry.Enum<Brivok::GameIpType>("Brivok", "GameIpType",
                                      {{"NeiWang1", Brivok::GameIpType::NeiWang1},
                                       {"NeiWang2", Brivok::GameIpType::NeiWang2},
                                       {"WaiWang", Brivok::GameIpType::WaiWang}});
    registry.Class<Brivok::GameConfig, engine::Component>("Brivok", "GameConfig")
        .SingleInstance()
        .Field<&Brivok::GameConfig::ipType>("ipType")
        .Method<&Brivok::GameConfig::GetIpType>("GetIpType");

    // The manifests the update manager holds: read and changed in place by the scripts.
    registry.Class<VersionFileInfo>("Brivok", "VersionFileInfo")
        .Factory<&NewFileInfo>()
        .Factory<&NewFileInfoOf>({"path", "md5", "size", "version"})
        .Field<&VersionFileInfo::path>("path")
        .Field<&VersionFileInfo::md5>("md5")
        .Field<&VersionFileInfo::size>("size")
        .Field<&VersionFileInfo::version>("version")
        .Method<&VersionFileInfo::Reset>("Reset", {"md5", "size"});
    // A script can build an empty manifest and fill it through AddFileInfo with rows from the two
    // factories above. The lookup is bound through the free function, which takes the name as a
    // view and returns the row as a shared pointer.
    registry.Class<VersionInfo>("Brivok", "VersionInfo")
        .Constructor<>()
        .Field<&VersionInfo::version>("version")
        .Field<&VersionInfo::infoList>("infoList")
        .Method<&VersionInfo::AddFileInfo>("AddFileInfo", {"row"})
        .Method<&GetVersionFileInfo>("GetVersionFileInfo", {"fileName"});

    // Neither class lists members of its own here: a script can hold such an object and use what
    // Component offers, but a call such as InitDownLoadGame::StartDownLoad stays on the C++ side.
    registry.Class<Brivok::DownLoadGame, engine::Component>("Brivok", "DownLoadGame");
    registry.Class<Brivok::InitDownLoadGame, engine::Component>("Brivok", "InitDownLoadGame");

    // AddTask is bound without an adapter, so its error callback receives the type AddTask itself
    // declares, not the integer that StartUpdate's wrapper makes.
    registry.Class<DownLoadTaskManager, engine::Component>("Brivok", "DownLoadTaskManager")
        .SingleInstance()
        .Method<&DownLoadTaskManager::AddTask>(
            "AddTask", {"remoteUrl", "fileName", "progress(current, total)", "onUpdateError(error)",
                        "onDownSuccess(fileName)"});

    // HttpPost is registered twice under one name: a string as second argument is meant for
    // PostJson and a table for PostTable. UrlEncode likewise has a static and an instance entry,
    // and both end in the same function.
    registry.Class<HttpTool, engine::Component>("Brivok", "HttpTool")
        .SingleInstance()
        .Method<&HttpTool::HttpGet>("HttpGet",
                                    {"url", "httpGetContent(id, text)", "onError(id, error)"})
        .Method<&PostJson>("HttpPost", {"url", "jsonData"})
        .Method<&PostTable>("HttpPost", {"url", "dic"})
        .Static<&UrlEncode>("UrlEncode", {"text"})
        .Method<&UrlEncodeOf>("UrlEncode", {"text"})
        .Field<&HttpTool::netHttpGetContent>("netHttpGetContent", {"text"})
        .Field<&HttpTool::netHttpPostContent>("netHttpPostContent", {"text"})
        .Field<&HttpTool::httpError>("httpError", {"error"})
        .Field<&HttpTool::openGm>("openGm")
        .Field<&HttpTool::timeOut>("timeOut");

    // The virtual Restar only returns a frame task, so binding it directly would leave a script
    // with a task nobody runs. LauncherRestar starts it, after the running scripts have been left.
    registry.Class<Brivok::Launcher, engine::Component>("Brivok", "Launcher")
        .Method<&LauncherRestar>("Restar");
    registry.Class<Brivok::FrameTask_Runner, engine::Component>("Brivok", "FrameTask_Runner");

    // The update check, the update itself and the domain probes go through the adapters above, as
    // do GetGameParam and GerConnectServer; the other methods are bound straight to the manager.
    // The fields at the end are bound as data members with no setter between, so a script that
    // assigns one changes the manager's own state.
    registry.Class<UpdateManager, engine::Component>("Brivok", "UpdateManager")
        .SingleInstance()
        .Method<&UpdateManager::IsNotificationEnabled>("IsNotificationEnabled")
        .Method<&UpdateManager::GotoNotificationSetting>("GotoNotificationSetting")
        .Method<&StartCheckUpdate>("StartCheckUpdate",
                                   {"onIsNeedUpdate(isNeedUpdate, version, updateSize, eError)"})
        .Method<&StartUpdate>("StartUpdate",
                              {"progress(cur, total)", "onUpdateSuccess", "onUpdateError(eError)"})
        .Method<&UpdateManager::EnterGame>("EnterGame")
        .Method<&UpdateManager::Restar>("Restar")
        .Method<&UpdateManager::GetChannel>("GetChannel")
        .Method<&UpdateManager::AddFixedUpdateCallBack>("AddFixedUpdateCallBack", {"callBack"})
        .Method<&UpdateManager::GetRemotePlatformPath>("GetRemotePlatformPath", {"url"})
        .Method<&UpdateManager::RequestRemoteVersion>("RequestRemoteVersion", {"url"})
        .Method<&UpdateManager::RequestRemoteVersionInfo>("RequestRemoteVersionInfo")
        .Method<&UpdateManager::GetValidDomain>("GetValidDomain")
        .Method<&StartCheckValidDomain>("StartCheckValidDomain")
        .Method<&ValidDomain>("ValidDomain", {"url"})
        .Method<&UpdateManager::StartCheckGameUpdate>("StartCheckGameUpdate",
                                                      {"gameNames", "needDownLoad(gameName, size)"})
        .Method<&UpdateManager::StartCheckOneGameUpdate>(
            "StartCheckOneGameUpdate", {"gameName", "needDownLoad(gameName, size)"})
        .Method<&UpdateManager::StartDownLoadGame>(
            "StartDownLoadGame",
            {"gameName", "downloadProgress(gameName, cur, total)", "onResult(gameName, ok)"})
        .Method<&UpdateManager::FileInfoExist>("FileInfoExist", {"fileName"})
        .Method<&GetGameParam>("GetGameParam")
        .Method<&GetConnectServer>("GerConnectServer")
        .Method<&UpdateManager::LogIsOpen>("LogIsOpen")
        .Static<&UpdateManager::GetTimeRandom>("GetTimeRandom")
        .Method<&GetTimeRandomOf>("GetTimeRandom")
        .Method<&UpdateManager::ClearFolder>("ClearFolder")
        .Method<&UpdateManager::QuitApp>("QuitApp")
        .Field<&UpdateManager::remoteUrls>("remoteUrls")
        .Field<&UpdateManager::localVersionInfo>("localVersionInfo")
        .Field<&UpdateManager::remoteVersionInfo>("remoteVersionInfo")
        .Field<&UpdateManager::downLoadGameTem>("downLoadGameTem")
        .Field<&UpdateManager::initDownLoadGame>("initDownLoadGame")
        .Field<&UpdateManager::OnInLobbyUpdate>("OnInLobbyUpdate")
        .Field<&UpdateManager::latestVersion>("latestVersion")
        .Field<&UpdateManager::channel>("channel")
        .Field<&UpdateManager::resVersion>("resVersion")
        .Field<&UpdateManager::appVersionUrl>("appVersionUrl")
        .Field<&UpdateManager::CheckUpdateCD>("CheckUpdateCD")
        .Field<&UpdateManager::inLobby>("inLobby")
        .Field<&UpdateManager::openLog>("openLog")
        .Field<&UpdateManager::frameTask_Runner>("frameTask_Runner")
        .Field<&UpdateManager::gameLaunch>("gameLaunch");
}
