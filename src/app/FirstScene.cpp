// The first scene as the phone app's scene file holds it: the launcher with the update manager
// below it, the UI root with its canvas and scaler, the resources manager, the sound player with
// its sources, the event system and the in-app log viewer; and the wiring between layers that
// the app assembles.

#include "app/Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "games/GameComponents.h"
#include "launch/GameLaunch.h"
#include "launch/InAppLogViewer.h"
#include "net/NetComponents.h"
#include "resources/ResourcesComponents.h"
#include "resources/ResourcesManager.h"
#include "scripting/XLuaManager.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/DeviceServices.h"
#include "services/SoundPlayerManager.h"
#include "ui/UiComponents.h"
#include "update/UpdateManager.h"

namespace brivok {

namespace {

engine::GameObject* Child(engine::GameObject* parent, const char* name, bool ui = false) {
    engine::GameObject* object =
        ui ? engine::GameObject::CreateUI(name) : engine::GameObject::Create(name);
    object->transform()->SetParent(parent->transform(), false);
    return object;
}

void Stretch(engine::GameObject* object) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(object->transform())) {
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
}

// The services sit above the update layer, which starts them from the configuration; the
// launcher starts the scripts through the Lua environment manager.
void WireLayers() {
    RegisterTemplateComponents();
    Brivok::UpdateManager::startAdjust = [](const std::string& token, bool sandbox) {
        Brivok::ADJustMgr::Instance().Launch(token, sandbox);
    };
    Brivok::UpdateManager::startAppsFlyer = [](const std::string& key) {
        Brivok::AppsFlyerMgr::Instance().Launch(key);
    };
    Brivok::GameLaunch::scripts.StartGame = [] { Brivok::XLuaManager::Instance().StartGame(); };
    Brivok::GameLaunch::scripts.Reset = [] { Brivok::XLuaManager::Instance().Reset(); };
    Brivok::GameLaunch::scripts.StartError = [] {
        return Brivok::XLuaManager::Instance().entryModuleError();
    };
}

}  // namespace

void RegisterTemplateComponents() {
    Brivok::RegisterLaunchComponents();
    Brivok::RegisterUiComponents();
    Brivok::RegisterGameComponents();
    Brivok::RegisterResourcesComponents();
    Brivok::RegisterNetComponents();
    Brivok::RegisterDeviceComponents();
    engine::ComponentTypes::Register<Brivok::InAppLogViewer>();
}

void BuildFirstScene(engine::Scene& /*scene*/, const PlayerOptions& /*options*/) {
    WireLayers();

    engine::GameObject* uiRoot = engine::GameObject::CreateUI("UIRoot");
    uiRoot->AddComponent<engine::Canvas>();
    auto* scaler = uiRoot->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};

    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::GameObject::Create("ResourcesManager")->AddComponent<Brivok::ResourcesManager>();
    Brivok::CreateSoundPlayer();

    engine::GameObject* viewer = Child(uiRoot, Brivok::UpdateManager::kLogViewerName, true);
    Stretch(viewer);
    viewer->SetActive(false);  // the configuration shows it
    auto* console = Child(viewer, "Console", true)->AddComponent<engine::Text>();
    console->raycastTarget = false;
    Stretch(console->gameObject());
    viewer->AddComponent<Brivok::InAppLogViewer>()->console = console;

    // The launcher wakes only once its fields are in place, as a scene file's objects do.
    engine::GameObject* launcher = engine::GameObject::Create("GameLaunch");
    launcher->SetActive(false);
    launcher->AddComponent<Brivok::DontDestroy>();
    auto* launch = launcher->AddComponent<Brivok::GameLaunch>();
    launch->scaler = scaler;
    engine::GameObject* updater = Child(launcher, "UpdateManager");
    auto* manager = updater->AddComponent<Brivok::UpdateManager>();
    manager->frameTask_Runner =
        Child(updater, "FrameTask_Runner")->AddComponent<Brivok::FrameTask_Runner>();
    launcher->SetActive(true);
}

}  // namespace brivok
