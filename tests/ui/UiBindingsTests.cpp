// What scripts reach of the screen and UI utilities and of the engine's UI set: every row of
// the surface lists resolves, and scripts drive the classes as the game would.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "launch/GameLaunch.h"
#include "lua/LuaRegistry.h"
#include "lua/LuaRuntime.h"
#include "lua/LuaStack.h"
#include "ui/BtnLongPress.h"
#include "ui/PointerRelays.h"
#include "ui/ScreenAdapter.h"
#include "ui/TxtCode.h"

#ifndef BRIVOK_SURFACE_DIR
#error "BRIVOK_SURFACE_DIR names tests/scripting/surface"
#endif

namespace {

using engine::GameObject;
using engine::Vector2;

// One line of a surface list: the full name of a class or enum, the member, and the form in which
// scripts use it.
struct Row {
    std::string path, member, form;
};

// A file that cannot be opened gives an empty list rather than an error; the caller's check on the
// number of rows catches that.
std::vector<Row> ReadRows(const std::string& topic) {
    std::ifstream in(std::string(BRIVOK_SURFACE_DIR) + "/" + topic + ".txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        // Fields are split at white space. Missing ones stay empty and fail to resolve later, and
        // anything after the third is ignored.
        fields >> row.path >> row.member >> row.form;
        rows.push_back(row);
    }
    return rows;
}

// The member of the class or of one of its bases, or null.
const lua::Member* FindMember(const lua::Registry& registry, const lua::ClassDesc* desc,
                              const std::string& name) {
    // The walk starts at the class itself, so its own member wins over one of the same name in a
    // base. It ends at a class without a base, or at a base that is not registered.
    for (; desc; desc = desc->baseType ? registry.Find(desc->baseType) : nullptr) {
        if (const lua::Member* member = desc->Find(name)) return member;
    }
    return nullptr;
}

// Checks a row against the registry: the class exists and has a member of the row's form.
std::string Unresolved(const lua::Registry& registry, const Row& row) {
    // Returns an empty string when the row resolves, otherwise the reason, which then appears in
    // the test's failure message. Enums are looked at first: once the path names one, the answer
    // is settled here and no class is searched.
    for (const lua::EnumDesc& e : registry.enums()) {
        if (e.fullName != row.path) continue;
        // Enum values count as static fields, so a row that lists one under another form is
        // reported as having no such value.
        for (const auto& [name, value] : e.values) {
            if (name == row.member && row.form == "static-field") return "";
        }
        return "no value " + row.member;
    }
    const lua::ClassDesc* desc = registry.FindByName(row.path);
    // The class found must carry the row's exact full name; a match under any other name is
    // reported as no class.
    if (!desc || desc->fullName != row.path) return "no class";
    // Constructors are registered under "new", so for that form the member column is not
    // consulted.
    const std::string name = row.form == "new" ? "new" : row.member;
    const lua::Member* member = FindMember(registry, desc, name);
    if (!member) return "no member";
    using K = lua::MemberKind;
    // Each form pairs with exactly one kind of member. A misspelt or empty form matches none and
    // is reported as another form.
    const bool fits = (row.form == "new" && member->kind == K::Constructor) ||
                      (row.form == "static" && member->kind == K::Static) ||
                      (row.form == "static-field" && member->kind == K::StaticProperty) ||
                      (row.form == "method" && member->kind == K::Method) ||
                      (row.form == "field" && member->kind == K::Property);
    return fits ? "" : "a member of another form";
}

class UiBindingsTest : public testing_support::EngineTest {
protected:
    // The adapter's state is static and outlasts a test, so it is reset both here and in the
    // destructor. The bindings are installed before the canvas is handed over as a global that the
    // scripts can parent their objects to.
    UiBindingsTest() {
        Brivok::ScreenAdapter::ResetState();
        runtime.InstallRegistered();
        engine::Screen::SetResolution(1000, 2000);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        runtime.Globals().Assign("canvas", canvas);
    }
    // The lookup is static and may hold a function from this test's runtime. It is cleared here
    // because the body of a destructor runs before the members, the runtime among them, are
    // destroyed.
    ~UiBindingsTest() override {
        Brivok::ScreenAdapter::ResetState();
        Brivok::TxtCode::OnGetLocalizeText = nullptr;
    }
    // A failed assert in the chunk leaves DoString as an exception and so fails the test. Globals
    // last from one Run to the next; locals end with their chunk.
    void Run(const char* chunk) { runtime.DoString(chunk); }

    lua::Runtime runtime;
    engine::EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(UiBindingsTest, EveryListedMemberResolves) {
    const auto registry = lua::Registry::Registered();
    for (const char* topic : {"ui", "engine-ui"}) {
        const std::vector<Row> rows = ReadRows(topic);
        // Guards against a missing or shortened list, with which the loop below would pass while
        // checking little or nothing.
        EXPECT_GT(rows.size(), 50u) << topic;
        for (const Row& row : rows) {
            EXPECT_EQ(Unresolved(*registry, row), "")
                << row.path << " " << row.member << " " << row.form;
            // Class-level members resolve from Lua too.
            if (row.form == "static") {
                // Only static functions can be checked by name alone; methods and fields would
                // need an object. Reading the type also shows that the path resolves through the
                // nested Lua tables.
                EXPECT_NO_THROW(runtime.DoString("assert(type(" + row.path + "." + row.member +
                                                 ") == 'function')"))
                    << row.path << "." << row.member;
            }
        }
    }
}

TEST_F(UiBindingsTest, ScriptsAdaptTheScreenAndMeasureRectangles) {
    // Replaces the fixture's resolution before the script calls Init, as the expected cuts are
    // worked out from 1080 and 2960.
    engine::Screen::SetResolution(1080, 2960);
    // The first limit allows 2.2222223 * 1080 = 2400 of the 2960 pixels, so (2960 - 2400) / 2 =
    // 280 are cut at each end, and cut.x is that as a share of 2960. A minimum rate of 3 allows
    // 2960 / 3 = 986.67 across, which cuts 46.67 of 1080 on each side; the anchor changes on the
    // assignment, without another ApplySafeArea. JudgeOverlap depends on the order of its
    // arguments: the larger rectangle has to come first.
    Run(R"(
        local panelObject = Shell.Engine.GameObject.CreateUI("panel")
        panelObject.transform:SetParent(canvas.transform, false)
        panel = panelObject:AddComponent(Shell.SafeAreaRect)
        panel.order = 3
        Shell.ScreenAdapter.Init()
        panel:ApplySafeArea()
        assert(Shell.ScreenAdapter.IsLandscape())
        local cut = Shell.ScreenAdapter.GetLimitRange(2.2222223, 1.3333334)
        assert(math.abs(cut.x * 2960 - 280) < 0.01, cut.x)
        assert(math.abs(Shell.ScreenAdapter.MaskArea.x - cut.x) < 1e-6)
        assert(math.abs(panelObject.transform.anchorMin.x - cut.x) < 1e-6)
        -- A squarer limit than 4:3 cuts the short side too, at once.
        panel.OperatorMinRate = 3
        local y = panelObject.transform.anchorMin.y
        assert(math.abs(y - (1080 - 2960 / 3) * 0.5 / 1080) < 1e-5, y)
        assert(panel.ClipUnSafeArea == false)

        local util = Shell.UIRectUtility.Instance
        local big = Shell.Engine.GameObject.CreateUI("big").transform
        big:SetParent(canvas.transform, false)
        local small = Shell.Engine.GameObject.CreateUI("small").transform
        small:SetParent(big, false)
        small.sizeDelta = Shell.Engine.Vector2(10, 10)
        assert(util:JudgeOverlap(big, small) == true)
        assert(util:JudgeOverlap(small, big) == false)
        local p = util:ToLocalPointByPos(big, big.position + Shell.Engine.Vector3(5, 6, 0))
        assert(p.x == 5 and p.y == 6 and p.z == 0)
    )");
    // Only one object in this test was given a SafeAreaRect.
    EXPECT_EQ(Brivok::ScreenAdapter::safeUI.size(), 1u);
}

TEST_F(UiBindingsTest, ScriptsInstallTheLocalisationLookup) {
    GameObject* object = testing_support::PlaceUI(canvas, "label", {500, 500}, {300, 50});
    // The label stays inactive until the key and the lookup are set, so that its first activation
    // already finds both.
    object->SetActive(false);
    object->AddComponent<engine::RichText>()->SetText("authored");
    auto* code = object->AddComponent<Brivok::TxtCode>();
    runtime.Globals().Assign("code", code);
    // `texts` is local to the chunk, but the lookup function keeps it alive after the chunk has
    // ended.
    Run(R"(
        local texts = { welcome = "Bem-vindo" }
        Shell.Brivok.TxtCode.OnGetLocalizeText = function(key) return texts[key] end
        code.key = "welcome"
    )");
    // Activation alone replaces the authored text; the script has not called Localize yet.
    object->SetActive(true);
    EXPECT_EQ(object->GetComponent<engine::RichText>()->text(), "Bem-vindo");
    // The lookup now raises an error. Localize has to keep it to itself, as an exception passing
    // through Run would end the test here.
    Run(R"(
        Shell.Brivok.TxtCode.OnGetLocalizeText = function(key) error("no table for " .. key) end
        code:Localize()
    )");
    // A failed lookup leaves the last good text in place, and the script's message goes to the
    // log.
    EXPECT_EQ(object->GetComponent<engine::RichText>()->text(), "Bem-vindo");
    EXPECT_TRUE(log().ContainsPart("123")) << testing::PrintToString(log().Messages());
    EXPECT_TRUE(log().ContainsPart("no table for welcome"));
}

TEST_F(UiBindingsTest, ScriptsListenToButtonsLongPressesAndDrags) {
    GameObject* object = testing_support::PlaceUI(canvas, "button", {500, 500}, {200, 100});
    object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    // Shares the object with the button, so one tap has to reach both components.
    auto* press = object->AddComponent<Brivok::BtnLongPress>();
    GameObject* dragObject = testing_support::PlaceUI(canvas, "drag", {500, 1500}, {200, 100});
    dragObject->AddComponent<engine::Image>();
    auto* drag = dragObject->AddComponent<Brivok::UIDragHandler>();
    runtime.Globals().Assign("button", button);
    runtime.Globals().Assign("press", press);
    runtime.Globals().Assign("drag", drag);
    // AddListener returns an id, which is what RemoveListener takes later. It is copied to the
    // global `removeId` because the local would be gone by the next chunk. The drag handler
    // instead takes a single function by assignment.
    Run(R"(
        clicks, ups, moved = 0, 0, {}
        local id = button.onClick:AddListener(function() clicks = clicks + 1 end)
        assert(button.onClick.listenerCount == 1)
        press.onClickUp:AddListener(function() ups = ups + 1 end)
        drag.OnDragAction = function(e) moved[#moved + 1] = e.position.x end
        assert(drag:GetID() == drag.gameObject:GetInstanceID())
        removeId = id
    )");
    Step();
    events->Tap({500, 500});
    events->PointerDown({500, 1500});
    // The one move of 40 pixels makes one drag call with x = 540; neither the press nor the
    // release adds another.
    events->PointerMove({540, 1500});
    events->PointerUp({540, 1500});
    // Invoke calls the listeners without a pointer. The count staying at 1 shows that the removed
    // function is no longer among them.
    Run(R"(
        assert(clicks == 1 and ups == 1, clicks .. " " .. ups)
        assert(#moved == 1 and moved[1] == 540)
        assert(button.onClick:RemoveListener(removeId))
        button.onClick:Invoke()
        assert(clicks == 1)
    )");
}

// Checks the value types by their results, since scripts depend on the conventions as much as on
// the names.
TEST_F(UiBindingsTest, ScriptsUseTheGeometryValues) {
    // Rect takes a corner and a size, so x ends at 10 + 100 = 110, and that edge is outside. A
    // turn of 90 degrees about y takes +x to -z. Bounds takes a centre and a full size: a size of
    // 2 spans -1 to 1 until the point at 3 stretches it. Ray normalises its direction, so
    // GetPoint(2) is at 2 although the direction had length 5. RectOffset sums 1 + 2 across and 3
    // + 4 down. Enum values compare as plain numbers.
    Run(R"(
        local E = Shell.Engine
        local r = E.Rect(10, 20, 100, 50)
        assert(r.xMax == 110 and r.center.y == 45 and r:Contains(E.Vector2(50, 30)))
        assert(not r:Contains(E.Vector2(110, 30)))
        assert(E.Rect.MinMaxRect(0, 0, 2, 3) == E.Rect(0, 0, 2, 3))
        local q = E.Quaternion.Euler(0, 90, 0)
        local v = q * E.Vector3(1, 0, 0)
        assert(math.abs(v.z + 1) < 1e-5, tostring(v))
        assert(math.abs(E.Quaternion.Angle(E.Quaternion.identity, q) - 90) < 1e-3)
        local b = E.Bounds(E.Vector3(0, 0, 0), E.Vector3(2, 2, 2))
        b:Encapsulate(E.Vector3(3, 0, 0))
        assert(b.max.x == 3 and b:Contains(E.Vector3(2.5, 0, 0)))
        local ray = E.Ray(E.Vector3(0, 0, 0), E.Vector3(0, 0, 5))
        assert(ray:GetPoint(2).z == 2)
        local pad = E.RectOffset(1, 2, 3, 4)
        assert(pad.horizontal == 3 and pad.vertical == 7)
        assert(E.RenderMode.ScreenSpaceOverlay == 0 and E.MovementType.Clamped == 2)
    )");
}

TEST_F(UiBindingsTest, ScriptsReachTheLaunchersCanvasScaler) {
    GameObject* launcher = GameObject::Create("GameLaunch");
    // Has to come before AddComponent, so that the component is added to an object that is already
    // inactive.
    launcher->SetActive(false);  // only the bindings
    auto* launch = launcher->AddComponent<Brivok::GameLaunch>();
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    runtime.Globals().Assign("launch", launch);
    runtime.Globals().Assign("scaler", scaler);
    // The field is nil until it is assigned. After that, writes through launch.scaler land on the
    // component itself and not on a copy, which the C++ checks below confirm.
    Run(R"(
        assert(launch.scaler == nil)
        launch.scaler = scaler
        launch.scaler.matchWidthOrHeight = 1
        launch.scaler.referenceResolution = Shell.Engine.Vector2(1920, 1080)
    )");
    // Compares identity: the launcher refers to the very component the test added.
    EXPECT_EQ(launch->scaler.get(), scaler);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1);
    EXPECT_EQ(scaler->referenceResolution, Vector2(1920, 1080));
}

// Runs a grid, a size fitter and a scroll view together, as the scroll range exists only once the
// first two have sized the content.
TEST_F(UiBindingsTest, ScriptsBuildAGridInsideAScrollView) {
    // The list stretches to the view's 300 pixels, room for three columns of 100. Nine cells make
    // three lines, 300 high; the tenth opens a fourth, and SetLayout brings the height to 400 at
    // once. That leaves 400 - 300 = 100 to scroll: normalised position 1 is the top and 0 the
    // bottom, where the content sits at y = 100. The listener is added after the move to 0, so
    // `seen` can only come from the move back to 1.
    Run(R"(
        local E = Shell.Engine
        local view = E.GameObject.CreateUI("view")
        view.transform:SetParent(canvas.transform, false)
        view.transform.sizeDelta = E.Vector2(300, 300)
        local scroll = view:AddComponent(E.ScrollRect)
        local list = E.GameObject.CreateUI("list")
        list.transform:SetParent(view.transform, false)
        list.transform.anchorMin = E.Vector2(0, 1)
        list.transform.anchorMax = E.Vector2(1, 1)
        list.transform.pivot = E.Vector2(0.5, 1)
        list.transform.sizeDelta = E.Vector2(0, 0)
        local grid = list:AddComponent(E.GridLayoutGroup)
        grid.cellSize = E.Vector2(100, 100)
        grid.constraint = E.GridLayoutConstraint.FixedColumnCount
        grid.constraintCount = 3
        local fitter = list:AddComponent(E.ContentSizeFitter)
        fitter.verticalFit = E.FitMode.PreferredSize
        for i = 1, 9 do
            E.GameObject.CreateUI("cell" .. i).transform:SetParent(list.transform, false)
        end
        grid:SetLayout()
        assert(list.transform.sizeDelta.y == 300, list.transform.sizeDelta.y)
        E.GameObject.CreateUI("cell10").transform:SetParent(list.transform, false)
        grid:SetLayout()
        assert(list.transform.sizeDelta.y == 400)
        scroll.content = list.transform
        scroll.horizontal = false
        assert(scroll.verticalNormalizedPosition == 1)
        scroll.verticalNormalizedPosition = 0
        assert(math.abs(list.transform.anchoredPosition.y - 100) < 1e-3)
        local seen
        scroll.onValueChanged:AddListener(function(p) seen = p end)
        scroll.verticalNormalizedPosition = 1
        assert(seen and seen.y == 1)
    )");
}

}  // namespace
