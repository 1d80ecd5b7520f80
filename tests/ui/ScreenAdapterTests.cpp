// Screen adaptation: the aspect window and its bars, safe-area insets, panel registration,
// orientation switches, the per-panel safe area and the rectangle helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "ui/DeviceProfiles.h"
#include "ui/ScreenAdapter.h"
#include "ui/ScreenResolutionRatio.h"
#include "ui/UIRectUtility.h"

namespace {

using Brivok::SafeAreaRect;
using Brivok::ScreenAdapter;
using engine::GameObject;
using engine::RectTransform;
using engine::Screen;
using engine::Vector2;

// The cast is unchecked, so this is only for objects whose transform is a RectTransform, as it is
// for those made with CreateUI or PlaceUI.
RectTransform* RectOf(GameObject* object) {
    return static_cast<RectTransform*>(object->transform());
}

// The adapter keeps its mask, areas and list of panels in static members shared by the whole
// process. They are reset before and after each test, so that no test starts with the panels or
// areas of another.
class ScreenAdapterTest : public testing_support::EngineTest {
protected:
    ScreenAdapterTest() {
        ScreenAdapter::ResetState();
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    ~ScreenAdapterTest() override { ScreenAdapter::ResetState(); }

    // The common mask with its four bars, each pivoted on its screen-edge side.
    ScreenAdapter* MakeMask() {
        GameObject* object = GameObject::CreateUI("CommonMask");
        object->transform()->SetParent(canvas->transform(), false);
        // The component registers itself as the mask when it is added, before the bars exist. They
        // are filled in below, so nothing that has to show a bar may run until this method
        // returns.
        mask = object->AddComponent<ScreenAdapter>();
        auto bar = [&](const char* name, Vector2 pivot) {
            GameObject* child = GameObject::CreateUI(name);
            child->transform()->SetParent(object->transform(), false);
            // The pivot fixes which way a bar grows. The left bar has its pivot at x 0, so placed
            // on the left screen edge it widens towards the middle; a centred pivot would push
            // half of it off the screen.
            RectOf(child)->SetPivot(pivot);
            return RectOf(child);
        };
        mask->left = bar("left", {0, 0.5f});
        mask->right = bar("right", {1, 0.5f});
        mask->top = bar("top", {0.5f, 1});
        mask->bottom = bar("bottom", {0.5f, 0});
        return mask;
    }

    SafeAreaRect* MakePanel(const char* name, int order, bool clip = false) {
        GameObject* object = GameObject::CreateUI(name);
        // Enabling the panel is what registers it, at a place chosen by its order. The order and
        // the clip flag therefore have to be set while it is still inactive.
        object->SetActive(false);
        object->transform()->SetParent(canvas->transform(), false);
        auto* panel = object->AddComponent<SafeAreaRect>();
        panel->order = order;
        panel->SetClipUnSafeArea(clip);
        object->SetActive(true);
        return panel;
    }

    // A device held upright, as the player starts it.
    static void Device(int width, int height, std::optional<engine::Rect> safe = {}) {
        // Width, height and safe area are all given for the upright device. Init then turns the
        // screen to landscape, after which Screen::width() is the height passed here and the safe
        // area has turned as well.
        Screen::SetOrientation(engine::ScreenOrientation::Portrait);
        Screen::SetResolution(width, height);
        if (safe) Screen::SetSafeArea(*safe);
    }

    bool Shown(const engine::Ref<RectTransform>& bar) const {
        // This reads the bar's own switch, so the answer does not depend on whether the mask or
        // the canvas above it is active.
        return bar->gameObject()->activeSelf();
    }

    GameObject* canvas = nullptr;
    ScreenAdapter* mask = nullptr;
};

// Bar sizes are pixels for one bar of a pair, as seen after the turn to landscape: side bars stand
// left and right, end bars lie at the top and bottom.
struct AspectCase {
    int width, height;  // held upright
    float sideBar;      // 0: none
    float endBar;       // 0: none
};

// The long side may be at most 20/9 of the short one and at least 4/3 of it. With 1080 the longest
// allowed is 2400, so 2960 loses 560 pixels, 280 at each side. With a long side of 1024 the short
// one may be 768, so 1000 loses 232, 116 at each end.
TEST_F(ScreenAdapterTest, TheAspectWindowGivesSideBarsToWideScreensAndEndBarsToSquareOnes) {
    const AspectCase cases[] = {
        {1080, 2400, 0, 0},    // 20:9 exactly
        {1080, 2960, 280, 0},  // wider: 560 pixels too long
        {768, 1024, 0, 0},     // 4:3 exactly
        {1000, 1024, 0, 116},  // squarer: 232 pixels too tall
    };
    MakeMask();
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ScreenAdapter::ResetState();
        // One mask serves every case. Its component is not added anew, so it has to be named as
        // the instance again after each reset.
        ScreenAdapter::instance = mask;
        Device(c.width, c.height);
        ScreenAdapter::Init();
        EXPECT_TRUE(ScreenAdapter::IsLandscape());
        EXPECT_EQ(Screen::width(), c.height);
        ScreenAdapter::TryUpdateMaskRect();  // the areas apply from the refresh after Init

        // After the turn, L is the width of the screen and S its height.
        const auto L = static_cast<float>(c.height);
        const auto S = static_cast<float>(c.width);
        EXPECT_EQ(Shown(mask->left), c.sideBar > 0);
        EXPECT_EQ(Shown(mask->right), c.sideBar > 0);
        EXPECT_EQ(Shown(mask->top), c.endBar > 0);
        EXPECT_EQ(Shown(mask->bottom), c.endBar > 0);
        if (c.sideBar > 0) {
            // MaskArea holds fractions of the screen, not pixels: 280 of 2960 is about 0.0946, and
            // multiplying by L gives the pixels back.
            EXPECT_NEAR(ScreenAdapter::MaskArea.x * L, c.sideBar, 1e-2);
            EXPECT_NEAR(mask->left->sizeDelta().x, c.sideBar, 1e-2);
            EXPECT_NEAR(mask->right->sizeDelta().x, c.sideBar, 1e-2);
            EXPECT_FLOAT_EQ(mask->left->sizeDelta().y, S);
            // Bar positions count from the centre of the screen, so the left edge is at -1480 and
            // the right one at 1480 for a length of 2960.
            EXPECT_FLOAT_EQ(mask->left->localPosition().x, -std::ceil(L / 2));
            EXPECT_FLOAT_EQ(mask->right->localPosition().x, std::ceil(L / 2));
        }
        if (c.endBar > 0) {
            // Here the fraction is of the short side: 116 of 1000 is 0.116.
            EXPECT_NEAR(ScreenAdapter::MaskArea.y, 0.116, 1e-5);
            EXPECT_FLOAT_EQ(mask->top->sizeDelta().y, c.endBar);
            EXPECT_FLOAT_EQ(mask->bottom->sizeDelta().y, c.endBar);
            EXPECT_FLOAT_EQ(mask->top->sizeDelta().x, L);
            EXPECT_FLOAT_EQ(mask->top->localPosition().y, S / 2);
            EXPECT_FLOAT_EQ(mask->bottom->localPosition().y, -std::ceil(S / 2));
        }
    }
}

TEST_F(ScreenAdapterTest, ANotchNarrowsTheShownAreaAndBarsCoverItOnlyForPanelsThatAsk) {
    MakeMask();
    // A 90-pixel notch at the top of an upright 1080 x 2400 phone: on its left once turned.
    Device(1080, 2400, engine::Rect{0, 0, 1080, 2310});
    ScreenAdapter::Init();
    // The screen turns to the left, so the notch at the upright top comes to lie at x 0..90, and
    // the safe area starts at 90.
    EXPECT_FLOAT_EQ(Screen::safeArea().x, 90);
    // The ratio is exactly 20:9, so the aspect window cuts nothing and MaskArea stays 0. Only
    // ShowArea takes in the notch: 90 of 2400 is 0.0375.
    EXPECT_FLOAT_EQ(ScreenAdapter::MaskArea.x, 0);
    EXPECT_FLOAT_EQ(ScreenAdapter::ShowArea.x, 0.0375f);
    // The margin is taken from both sides although the notch is on one only, which keeps the
    // content centred: 2220 pixels remain.
    EXPECT_FLOAT_EQ(ScreenAdapter::SafeWidth(), 2400 - 2 * 90);

    SafeAreaRect* plain = MakePanel("plain", 0);
    EXPECT_FALSE(Shown(mask->left));
    EXPECT_FALSE(Shown(mask->right));
    // Panels keep out of the unsafe margin whether they clip or not.
    EXPECT_FLOAT_EQ(plain->rectTransform()->anchorMin().x, 0.0375f);

    // This panel has the higher order, so it is on top and its clip flag decides. The bars appear
    // at once, without a frame in between.
    SafeAreaRect* clipping = MakePanel("clipping", 1, true);
    ASSERT_TRUE(Shown(mask->left));
    ASSERT_TRUE(Shown(mask->right));
    EXPECT_NEAR(mask->left->sizeDelta().x, 90, 1e-3);
    // The right side has no notch, but its bar is as wide as the left one, to match the symmetric
    // margin.
    EXPECT_NEAR(mask->right->sizeDelta().x, 90, 1e-3);

    // The bars follow the top-most panel: back to none when the clipping one goes.
    clipping->gameObject()->SetActive(false);
    EXPECT_FALSE(Shown(mask->left));
    // The game-wide switch asks for the cover on behalf of every panel.
    ScreenAdapter::SetClipUnsafeAreaByGame(true);
    // The panel left on top does not clip, so the bar can only come from the switch.
    EXPECT_TRUE(Shown(mask->left));
}

TEST_F(ScreenAdapterTest, PanelsRegisterInOrderAndALaterEqualOrderGoesBeforeTheEarlier) {
    struct Case {
        std::vector<int> before;
        int added;
        std::vector<std::string> expected;
    };
    // A lower order goes to the front and a higher one to the end. Where the orders are equal, the
    // place depends on the list: a new 5 goes before the old one in {0, 5}, but after it in {5,
    // 7}.
    const Case cases[] = {
        {{0, 5}, 5, {"0", "new", "5"}}, {{5, 7}, 3, {"new", "5", "7"}},
        {{5, 7}, 5, {"5", "new", "7"}}, {{}, 4, {"new"}},
        {{1, 2}, 9, {"1", "2", "new"}},
    };
    for (const Case& c : cases) {
        // Panels of earlier cases are still on the canvas, but the reset takes them off safeUI, so
        // the names collected below belong to this case alone.
        ScreenAdapter::ResetState();
        std::vector<std::string> names;
        for (int order : c.before)
            MakePanel(std::to_string(order).c_str(), order);
        MakePanel("new", c.added);
        for (const auto& panel : ScreenAdapter::safeUI)
            names.push_back(panel->gameObject()->name());
        EXPECT_EQ(names, c.expected);
        // The one on top decides the bars.
        EXPECT_EQ(ScreenAdapter::lastTick->gameObject()->name(), c.expected.back());
    }
}

TEST_F(ScreenAdapterTest, SwitchingToPortraitTurnsTheScreenAndReanchorsPanelsWithXAndYExchanged) {
    MakeMask();
    // With a short side of 1000 the longest allowed is about 2222.2, so 2960 loses about 368.9
    // pixels at each side and lx is about 0.1246.
    Device(1000, 2960);
    ScreenAdapter::Init();
    SafeAreaRect* panel = MakePanel("panel", 0);
    RectTransform* rect = panel->rectTransform();
    const float lx = ScreenAdapter::MaskArea.x;
    ASSERT_GT(lx, 0.01f);
    EXPECT_FLOAT_EQ(rect->anchorMin().x, lx);

    // Already landscape: nothing changes, not even the screen's orientation request.
    const auto before = Screen::orientation();
    // The anchor is moved to 0.3, a value that no layout would give, so that any re-anchoring by
    // the next call would show.
    rect->SetAnchorMin({0.3f, 0.3f});
    ScreenAdapter::SetOrientation(4);
    EXPECT_EQ(Screen::orientation(), before);
    EXPECT_FLOAT_EQ(rect->anchorMin().x, 0.3f);

    // Argument 4 asks for landscape and 1 for portrait. The turn, the anchors and the bars are all
    // done when the call returns: no frame passes before the checks.
    ScreenAdapter::SetOrientation(1);
    EXPECT_FALSE(ScreenAdapter::currentIsLand);
    EXPECT_FALSE(ScreenAdapter::IsLandscape());
    EXPECT_EQ(Screen::width(), 1000);
    // Portrait is not fixed directly: the screen is set to rotate by itself, with upright portrait
    // allowed and the checked alternatives switched off.
    EXPECT_EQ(Screen::orientation(), engine::ScreenOrientation::AutoRotation);
    EXPECT_TRUE(Screen::autorotateToPortrait());
    EXPECT_FALSE(Screen::autorotateToLandscapeLeft());
    EXPECT_FALSE(Screen::autorotateToPortraitUpsideDown());
    // The cut stays on the long side of the device, which is now the height. The fraction
    // therefore moves from x to y, and x has no margin left.
    EXPECT_FLOAT_EQ(rect->anchorMin().x, 0);
    EXPECT_FLOAT_EQ(rect->anchorMin().y, lx);
    EXPECT_FLOAT_EQ(rect->anchorMax().y, 1 - lx);
    // In portrait the long-side cut becomes the top and bottom bars.
    EXPECT_FALSE(Shown(mask->left));
    ASSERT_TRUE(Shown(mask->top));
    ASSERT_TRUE(Shown(mask->bottom));
    // Bar sizes are rounded up to whole pixels: about 368.9 becomes 369, so no line of pixels
    // stays uncovered between bar and panel.
    EXPECT_FLOAT_EQ(mask->top->sizeDelta().y, std::ceil(lx * 2960));
    EXPECT_FLOAT_EQ(mask->top->sizeDelta().x, 1000);
    EXPECT_FLOAT_EQ(mask->top->localPosition().y, 2960 / 2.0f);
}

TEST_F(ScreenAdapterTest, BarsLieInScreenPixelsWhateverTheCanvasScalesBy) {
    // A square foldable under a canvas scaled for a 1080-wide layout (1840 / 1080 ≈ 1.7).
    canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {1080, 1920};
    Device(1840, 1840);
    // The scaler has to apply before the mask is made. The mask is then attached under a canvas
    // scaled by about 1.7, a scale it would take over unless the adapter undoes it.
    Step(1);
    MakeMask();
    ScreenAdapter::Init();
    ScreenAdapter::SetOrientation(1);  // upright again: 230 pixels off each side
    // For a square of 1840 the short side may be 1840 x 3/4 = 1380, so 460 pixels go, 230 on each
    // side.
    ASSERT_TRUE(Shown(mask->left) && Shown(mask->right));
    const auto left = mask->left->GetWorldCorners();  // world units are screen pixels
    const auto right = mask->right->GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right, so these two give the whole extent
    // of a bar. The right one starts at 1840 - 230 = 1610.
    EXPECT_NEAR(left[0].x, 0, 0.01);
    EXPECT_NEAR(left[2].x, 230, 0.01);
    EXPECT_NEAR(left[0].y, 0, 0.01);
    EXPECT_NEAR(left[2].y, 1840, 0.01);
    EXPECT_NEAR(right[0].x, 1610, 0.01);
    EXPECT_NEAR(right[2].x, 1840, 0.01);

    // A canvas that scales again later (a new screen size) leaves the mask at one pixel a unit.
    Screen::SetResolution(920, 920);
    Step(1);
    // The adapter itself is not called after the new resolution: the frame alone has to bring the
    // scale back to 1 and put the mask at the new centre, 920 / 2 = 460.
    EXPECT_NEAR(mask->transform()->lossyScale().x, 1, 1e-4);
    EXPECT_NEAR(mask->transform()->position().x, 460, 0.01);
}

TEST_F(ScreenAdapterTest, AMaskWithoutBarsFailsOnlyWhenThereIsSomethingToApply) {
    GameObject* object = GameObject::CreateUI("CommonMask");
    object->AddComponent<ScreenAdapter>();
    Device(1080, 2960);
    // Before Init the areas are zero, as last applied: registering needs no bars.
    EXPECT_NO_THROW(MakePanel("panel", 0));
    EXPECT_NO_THROW(ScreenAdapter::SetClipUnsafeAreaByGame(false));  // no change
    // 1080 x 2960 needs side bars of 280 pixels, and this mask has none assigned. The screen size
    // matters to the test, since the failure comes from placing a bar.
    EXPECT_THROW(ScreenAdapter::Init(), engine::NullReferenceException);
}

TEST_F(ScreenAdapterTest, ASecondMaskIsRefusedAndTheFirstStays) {
    ScreenAdapter* first = MakeMask();
    GameObject::CreateUI("AnotherMask")->AddComponent<ScreenAdapter>();
    EXPECT_TRUE(log().ContainsPart("commommask can only be one"));
    // The second mask only logs; it neither throws nor replaces the first. Code that reaches the
    // bars through instance keeps the ones it had.
    EXPECT_EQ(ScreenAdapter::instance.get(), first);
}

// The order of the arguments matters. small spans 475..525 and lies within large, 300..700, so its
// corners are found there. The other way round, no corner of large lies within small and the
// answer is false, although the two overlap.
TEST_F(ScreenAdapterTest, JudgeOverlapTestsTheSecondRectanglesCornersInsideTheFirst) {
    auto& util = Brivok::UIRectUtility::Instance();
    RectTransform* large =
        RectOf(testing_support::PlaceUI(canvas, "large", {500, 500}, {400, 400}));
    RectTransform* small = RectOf(testing_support::PlaceUI(canvas, "small", {500, 500}, {50, 50}));
    RectTransform* apart = RectOf(testing_support::PlaceUI(canvas, "apart", {900, 900}, {50, 50}));
    EXPECT_TRUE(util.JudgeOverlap(large, small));
    EXPECT_FALSE(util.JudgeOverlap(small, large));
    EXPECT_FALSE(util.JudgeOverlap(large, apart));
    EXPECT_THROW(util.JudgeOverlap(nullptr, small), engine::NullReferenceException);

    // Screen points into a rectangle's local space, its pivot at the origin.
    const engine::Vector3 local = util.ToLocalPointByPos(large, {510, 480, 7});
    // The centre of large is at (500, 500), so (510, 480) becomes (10, -20). The depth of the
    // screen point, 7, is dropped.
    EXPECT_FLOAT_EQ(local.x, 10);
    EXPECT_FLOAT_EQ(local.y, -20);
    EXPECT_FLOAT_EQ(local.z, 0);
    const engine::Vector3 fromNode = util.ToLocalPoint(large, apart);
    // The point converted is the position of the second element: 900 - 500 = 400 on both axes.
    EXPECT_FLOAT_EQ(fromNode.x, 400);
    EXPECT_FLOAT_EQ(fromNode.y, 400);
}

// --- the per-panel generation ----------------------------------------------------------------

TEST_F(ScreenAdapterTest, PresetsSetOrientationScalersAndThePanelsLandscapeFlag) {
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    GameObject* panelObject = testing_support::PlaceUI(canvas, "panel", {0, 0}, {10, 10});
    auto* area = panelObject->AddComponent<Brivok::SafeArea>();
    area->rect = RectOf(panelObject);
    auto& ratio = Brivok::ScreenResolutionRatio::Instance();
    ratio.canvasScalers = {scaler};
    ratio.safeAreas = {area};

    ratio.HengPing();
    EXPECT_EQ(Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_TRUE(Screen::autorotateToLandscapeRight());
    EXPECT_FALSE(Screen::autorotateToPortrait());
    EXPECT_EQ(scaler->referenceResolution, Vector2(1920, 1080));
    // A match of 1 scales by height and 0 by width. Together with the swapped reference sizes,
    // each preset fits the layout to its side of 1080 units and lets the other side vary with the
    // screen.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1);
    // Mind the sense of island: it is false after the landscape preset and true after the portrait
    // one. The calls to SetLand in the next test go the same way, false for the wide screen and
    // true for the tall one.
    EXPECT_FALSE(area->island);
    // The limits turn with the preset: 2400 caps the width in landscape and the height in
    // portrait, where 768 is the least width.
    EXPECT_EQ(area->Max_Screen_Width, 2400);
    EXPECT_EQ(ratio.width(), 1920);

    ratio.ShuPing();
    EXPECT_EQ(Screen::orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_EQ(scaler->referenceResolution, Vector2(1080, 1920));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0);
    EXPECT_TRUE(area->island);
    EXPECT_EQ(area->Max_Screen_Hight, 2400);
    EXPECT_EQ(area->Min_Screen_Width, 768);
    EXPECT_EQ(ratio.width(), 1080);

    ratio.OpenAutoRoation();
    EXPECT_EQ(Screen::orientation(), engine::ScreenOrientation::AutoRotation);
    EXPECT_TRUE(Screen::autorotateToPortraitUpsideDown());
    EXPECT_TRUE(Screen::autorotateToLandscapeLeft());
}

TEST_F(ScreenAdapterTest, ASafeAreaPanelKeepsInsideTheAspectLimitsWithBarsAroundIt) {
    GameObject* black = GameObject::CreateUI("black");
    black->transform()->SetParent(canvas->transform(), false);
    auto& bars = Brivok::ScreenBlack::Instance();
    auto bar = [&](const char* name) {
        GameObject* object = testing_support::PlaceUI(black, name, {0, 0}, {0, 0});
        // The bars start inactive, so one that is found active later was switched on by the panel.
        object->SetActive(false);
        return RectOf(object);
    };
    bars.left = bar("left");
    bars.right = bar("right");
    bars.top = bar("top");
    bars.bottom = bar("bottom");
    GameObject* panelObject = testing_support::PlaceUI(canvas, "panel", {0, 0}, {10, 10});
    auto* area = panelObject->AddComponent<Brivok::SafeArea>();
    area->rect = RectOf(panelObject);

    // Landscape 2960 x 1080: wider than 2400:1080, so 280 pixels come off each side.
    Screen::SetResolution(2960, 1080);
    canvas->GetComponent<engine::Canvas>()->Refresh();  // fixed ticks come before the canvas's
    area->SetLand(false);
    Step(1, 0.05);  // a fixed tick
    // k is the fraction cut from each side: 2.222 / 2.741 is about 0.811, so about 0.0946 goes on
    // either side. Of 2960 pixels that is 280, which leaves the 2400 checked below.
    const float k = (1 - (2400.0f / 1080) / (2960.0f / 1080)) * 0.5f;
    EXPECT_NEAR(area->rect->anchorMin().x, k, 1e-6);
    EXPECT_NEAR(area->rect->anchorMax().x, 1 - k, 1e-6);
    EXPECT_NEAR(area->rect->rect().width, 2400, 1e-2);
    EXPECT_TRUE(bars.left->gameObject()->activeSelf());
    EXPECT_NEAR(bars.left->sizeDelta().x, 280, 1e-2);
    // Only the width is over the limit, so the other pair of bars stays off.
    EXPECT_FALSE(bars.top->gameObject()->activeSelf());

    // Portrait 1080 x 2400 with a 90-pixel notch: the panel starts below it.
    Screen::SetResolution(1080, 2400);
    // y counts from the bottom, so a safe height of 2310 out of 2400 leaves the notch at the top.
    Screen::SetSafeArea({0, 0, 1080, 2310});
    canvas->GetComponent<engine::Canvas>()->Refresh();
    area->SetLand(true);
    Step(1, 0.05);
    EXPECT_NEAR(area->rect->anchorMin().y, 90.0f / 2400, 1e-6);
    // The margin is the same at both ends, 90 / 2400 = 0.0375, although only one end has a notch.
    EXPECT_NEAR(area->rect->anchorMax().y, 1 - 90.0f / 2400, 1e-6);
    EXPECT_FLOAT_EQ(area->rect->sizeDelta().x, 0);
}

TEST_F(ScreenAdapterTest, FixedInsetsApplyOnlyOnTheIphoneXScreens) {
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    auto place = [&] {
        GameObject* object = testing_support::PlaceUI(canvas, "inset", {0, 0}, {10, 10});
        // The inset is applied when the object is enabled, so mCanvas has to be set before that.
        // The screen size must also be in place before this function is called, because no frame
        // runs afterwards.
        object->SetActive(false);
        auto* inset = object->AddComponent<Brivok::AutoSetAnchorPosForIphonex>();
        inset->mCanvas = canvas->GetComponent<engine::Canvas>();
        object->SetActive(true);
        return RectOf(object);
    };
    Screen::SetResolution(1125, 2436);
    RectTransform* portrait = place();
    // The 132 device pixels are converted to layout units along the height: 1920 x 132 / 2436 is
    // about 104, taken off both the bottom and the top.
    EXPECT_NEAR(portrait->offsetMin().y, 1920 * 132.0f / 2436, 1e-2);
    EXPECT_NEAR(portrait->offsetMax().y, -1920 * 132.0f / 2436, 1e-2);

    Screen::SetResolution(2436, 1125);
    RectTransform* landscape = place();
    // In landscape the side inset is 1920 / 1125 x 132, about 225.3 units, and the bottom one is a
    // share of the layout height, 1920 x 0.056 = 107.5.
    EXPECT_NEAR(landscape->offsetMin().x, 1920.0f / 1125 * 132, 1e-2);
    EXPECT_NEAR(landscape->offsetMin().y, 1920 * 0.056f, 1e-2);

    Screen::SetResolution(1080, 1920);
    RectTransform* other = place();
    // An element 10 units high, centred on its anchor, has its lower edge at -5, so the component
    // changed nothing.
    EXPECT_FLOAT_EQ(other->offsetMin().y, -5);  // as placed
}

TEST_F(ScreenAdapterTest, TheFullScreenBackdropIsAFifthLargerThanTheScreen) {
    Screen::SetResolution(1000, 2000);
    GameObject* object = testing_support::PlaceUI(canvas, "backdrop", {0, 0}, {10, 10});
    auto* helper = object->AddComponent<Brivok::FullScreenHelper>();
    // Adding the component sets the size at once, without a frame: 1000 x 1.2 = 1200 and 2000 x
    // 1.2 = 2400.
    EXPECT_EQ(RectOf(object)->sizeDelta(), Vector2(1200, 2400));
    EXPECT_EQ(RectOf(object)->anchorMin(), Vector2(0.5f, 0.5f));
    Screen::SetResolution(2000, 1000);
    Step();
    EXPECT_EQ(RectOf(object)->sizeDelta(), Vector2(1200, 2400));  // applied once
    // With this flag the size is worked out again in the frame update, so the backdrop follows the
    // screen size set above.
    helper->isActiveInUpdate = true;
    Step();
    EXPECT_EQ(RectOf(object)->sizeDelta(), Vector2(2400, 1200));
}

TEST(DeviceProfiles, EachNamedDeviceHasASafeAreaInsideItsScreen) {
    std::set<std::string> names;
    for (const Brivok::DeviceProfile& p : Brivok::DeviceProfiles()) {
        SCOPED_TRACE(std::string(p.name));
        // insert reports false for a name that is already in the set, so two profiles with one
        // name would fail here.
        EXPECT_TRUE(names.insert(std::string(p.name)).second);
        EXPECT_GE(p.safeArea.x, 0);
        EXPECT_GE(p.safeArea.y, 0);
        EXPECT_LE(p.safeArea.xMax(), static_cast<float>(p.width));
        EXPECT_LE(p.safeArea.yMax(), static_cast<float>(p.height));
        // This holds in both directions: a profile with a notch must have a safe area shorter than
        // its screen, and one without must keep the full height.
        EXPECT_EQ(p.notch > 0, p.safeArea.height < static_cast<float>(p.height));
    }
    EXPECT_EQ(names.size(), 5u);
    // The lookup ignores case but needs the whole name: "phone" only begins one and finds nothing.
    // The first check is an ASSERT because the result is dereferenced next.
    ASSERT_TRUE(Brivok::FindDeviceProfile("PHONE-20x9-NOTCH"));
    EXPECT_EQ(Brivok::FindDeviceProfile("phone-20x9-notch")->height, 2400);
    EXPECT_FALSE(Brivok::FindDeviceProfile("phone"));
}

}  // namespace
