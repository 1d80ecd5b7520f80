// Input and UI utilities, driven through the event system as a finger would: long presses,
// event-trigger codes, click points, drag relays, link clicks, localised labels, state
// switches.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "ui/BtnLongPress.h"
#include "ui/PointerRelays.h"
#include "ui/TxtCode.h"
#include "ui/UIStateUtils.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// Events go in through the event system at screen positions, so hit testing, drag thresholds and
// click rules take part in each test. The canvas has no scaler, so positions can be given in
// screen pixels.
class InputTest : public testing_support::EngineTest {
protected:
    InputTest() {
        engine::Screen::SetResolution(1000, 2000);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // The lookup is static and would outlive the test that set it, so a later test with a TxtCode
    // would otherwise meet it.
    ~InputTest() override { Brivok::TxtCode::OnGetLocalizeText = nullptr; }

    // A 200 x 100 element centred at (500, 500) that the pointer can hit.
    GameObject* Element(const char* name = "element") {
        GameObject* object = testing_support::PlaceUI(canvas, name, centre, {200, 100});
        object->AddComponent<engine::Image>();
        return object;
    }

    // Holds a finger on the centre for `frames` frames of 1/60 s.
    void Hold(int frames) {
        events->PointerDown(centre);
        Step(frames);
    }

    const Vector2 centre{500, 500};
    engine::EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
};

// --- long press --------------------------------------------------------------------------------

class LongPressTest : public InputTest {
protected:
    // The three listeners write into one list, so a test can check the order of the callbacks as
    // well as which ones came. The listener for the press also copies the current frame number.
    LongPressTest() {
        GameObject* object = Element("button");
        button = object->AddComponent<engine::Button>();
        press = object->AddComponent<Brivok::BtnLongPress>();
        press->onPress.AddListener([this] {
            seen.push_back("press");
            pressFrame = frame;
        });
        press->onClick.AddListener([this] { seen.push_back("click"); });
        press->onClickUp.AddListener([this] { seen.push_back("up"); });
        Step();  // Start takes the button
    }
    // The counter is a member so that the onPress listener can read it while Step runs. Frames
    // count from 1, and the finger is still down on return: the caller has to send PointerUp.
    void HoldAndCount(int frames) {
        events->PointerDown(centre);
        for (frame = 1; frame <= frames; ++frame)
            Step();
    }
    int frame = 0;
    // Stays 0 when no press is raised, which the lower bound in the timing test would then catch.
    int pressFrame = 0;
    engine::Button* button = nullptr;
    Brivok::BtnLongPress* press = nullptr;
    std::vector<std::string> seen;
};

// Half a second is below the 1 s threshold, so releasing counts as a click. The release is
// reported before the click.
TEST_F(LongPressTest, AShortPressClicksOnRelease) {
    HoldAndCount(30);  // 0.5 s
    events->PointerUp(centre);
    EXPECT_EQ(seen, (std::vector<std::string>{"up", "click"}));
}

// The hold runs on for almost a second after the press, so a press that repeated while the finger
// stays down would appear twice in the list.
TEST_F(LongPressTest, ALongHoldPressesOnceAfterTheExtraDelayAndSuppressesTheClick) {
    HoldAndCount(120);  // 2 s
    events->PointerUp(centre);
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "up"}));
    // Past 1 s at frame 61, then 0.1 s more of frame time: six frames, or seven when the
    // float sum of six 1/60 s falls a hair short.
    EXPECT_GE(pressFrame, 66);
    // Frame 61 counts as the first of the delay: six frames end at 66, seven at 67.
    EXPECT_LE(pressFrame, 67);
}

// At 63 frames the hold is past the 1 s threshold but only about 0.05 s into the 0.1 s delay. The
// click is already ruled out and the press has not come yet, so the release stands alone.
TEST_F(LongPressTest, AHoldReleasedBetweenTheThresholdAndThePressRaisesOnlyTheRelease) {
    HoldAndCount(63);  // 1.05 s
    events->PointerUp(centre);
    EXPECT_EQ(seen, (std::vector<std::string>{"up"}));
    // The next short press is a click again.
    seen.clear();
    // Ten frames are about 0.17 s. The click comes back only if the time and the long-press state
    // of the earlier hold were cleared.
    HoldAndCount(10);
    events->PointerUp(centre);
    EXPECT_EQ(seen, (std::vector<std::string>{"up", "click"}));
}

// The finger leaves after 0.5 s and stays down for another 1.5 s, which would be long enough for a
// press if leaving did not cancel it. The release is still reported, though it happens far outside
// the element, which spans x 400..600 and y 450..550.
TEST_F(LongPressTest, DraggingOffTheElementCancelsPressAndClick) {
    HoldAndCount(30);
    events->PointerMove({900, 1500});  // off the element
    for (int i = 0; i < 90; ++i)
        Step();
    events->PointerUp({900, 1500});
    EXPECT_EQ(seen, (std::vector<std::string>{"up"}));
}

// One hold is long enough for a press and the other short enough for a click. Neither comes while
// the button is not interactable, so a listener for the release must not assume that the button
// was usable.
TEST_F(LongPressTest, ANonInteractableButtonOnlyReportsTheRelease) {
    button->SetInteractable(false);
    HoldAndCount(120);
    events->PointerUp(centre);
    HoldAndCount(5);
    events->PointerUp(centre);
    EXPECT_EQ(seen, (std::vector<std::string>{"up", "up"}));
}

// --- pointer relays ----------------------------------------------------------------------------

TEST_F(InputTest, EventTriggerUtilReportsPressReleaseAndLeaveAsOneTwoThree) {
    GameObject* object = Element();
    auto* trigger = object->AddComponent<engine::EventTrigger>();
    std::vector<std::string> seen;
    trigger->Add(engine::EventTriggerType::PointerClick,
                 [&](engine::PointerEventData&) { seen.push_back("authored click"); });
    // The util adds its own entries to the trigger and must leave those already there alone: the
    // authored click still runs, between codes 2 and 3.
    auto* util = object->AddComponent<Brivok::EventTriggerUtil>();
    util->eventTrigger = trigger;
    util->onEvent = [&](int code) { seen.push_back(std::to_string(code)); };
    Step();

    events->PointerDown(centre);
    events->PointerUp(centre);  // a lifted finger leaves the element
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "authored click", "3"}));

    // Without a callback the codes are dropped.
    util->onEvent = nullptr;
    events->Tap(centre);
    // Four entries came from the first tap. The second adds only the authored click, which does
    // not depend on onEvent.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(InputTest, ButtonClickPointReportsWhereThePressBegan) {
    GameObject* object = Element();
    // A depth of 4 shows where the world point gets its z: from the element, as a screen position
    // has none.
    object->transform()->SetLocalPosition(
        {object->transform()->localPosition().x, object->transform()->localPosition().y, 4});
    auto* point = object->AddComponent<Brivok::ButtonClickPoint>();
    std::vector<Vector2> screen;
    std::vector<engine::Vector3> world;
    point->OnPointClick = [&](Vector2 p) { screen.push_back(p); };
    point->OnPointClickWordlPosition = [&](engine::Vector3 p) { world.push_back(p); };

    events->PointerDown({480, 510});
    // The finger moves by (4, 3), a distance of 5 pixels. The reported point must still be (480,
    // 510), where it went down, not (484, 513), where it was lifted.
    events->PointerMove({484, 513});  // below the drag threshold: still a click
    events->PointerUp({484, 513});
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0], Vector2(480, 510));
    ASSERT_EQ(world.size(), 1u);
    // The x and y equal the screen point because a unit of this canvas is one pixel.
    EXPECT_EQ(world[0], engine::Vector3(480, 510, 4));
}

TEST_F(InputTest, UIDragHandlerRelaysEveryPointerAndDragEventInOrder) {
    GameObject* object = Element();
    auto* handler = object->AddComponent<Brivok::UIDragHandler>();
    std::vector<std::string> seen;
    auto record = [&](const char* name) {
        // The inner function outlives the call that makes it, so name is captured by value; seen
        // belongs to the test and can be held by reference.
        return [&seen, name](const engine::PointerEventData& e) {
            seen.push_back(std::string(name) + "@" +
                           std::to_string(static_cast<int>(e.position.x)));
        };
    };
    handler->OnPointerDownAction = record("down");
    handler->OnPointerClickAction = record("click");
    handler->OnPointerUpAction = record("up");
    handler->OnBeginDragAction = record("begin");
    handler->OnDragAction = record("drag");
    handler->OnEndDragAction = record("end");
    // GetID gives the id of the game object, not that of the handler component.
    EXPECT_EQ(handler->GetID(), object->GetInstanceID());

    // A tap gives down, up and click. In the drag, the first move is 30 pixels, past the
    // threshold, so it raises begin and drag at the same position, x 530. On release, up comes
    // before end, and no click follows a drag.
    events->Tap(centre);
    events->PointerDown(centre);
    events->PointerMove({530, 500});
    events->PointerMove({560, 500});
    events->PointerUp({560, 500});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"down@500", "up@500", "click@500", "down@500", "begin@530",
                                        "drag@530", "drag@560", "up@560", "end@560"}));
    // Unset callbacks drop their events.
    handler->OnPointerDownAction = nullptr;
    events->PointerDown(centre);
    EXPECT_EQ(seen.size(), 9u);
    // The two static helpers work on each component separately: (3, 4, 5) less (1, 1, 1) is (2, 3,
    // 4).
    EXPECT_EQ(Brivok::UIDragHandler::Sub({3, 4, 5}, {1, 1, 1}), engine::Vector3(2, 3, 4));
    EXPECT_EQ(Brivok::UIDragHandler::Add({3, 4, 5}, {1, 1, 1}), engine::Vector3(4, 5, 6));
}

TEST_F(InputTest, UIDragComponentMovesItsElementByThePointersMovement) {
    GameObject* object = Element();
    object->AddComponent<Brivok::UIDragComponent>();
    Step();
    auto* rect = static_cast<engine::RectTransform*>(object->transform());
    events->PointerDown(centre);
    events->PointerMove({520, 470});
    events->PointerMove({560, 440});
    events->PointerUp({560, 440});
    // The element starts at (500, 500) and the pointer travels (60, -60) in all. Ending at exactly
    // (560, 440) means that the first move, which also starts the drag, is not lost.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(560, 440));
}

// --- rich text and localisation ----------------------------------------------------------------

TEST_F(InputTest, TextLinkProcessReportsTheClickedLinksIdAndTextOnly) {
    GameObject* object = testing_support::PlaceUI(canvas, "label", {500, 500}, {400, 100});
    auto* label = object->AddComponent<engine::RichText>();
    label->fontSize = 20;  // cells 10 wide, 20 high, from the upper left
    label->SetText("Read <a href=\"terms\">the terms</a> now");
    auto* links = object->AddComponent<Brivok::TextLinkProcess>();
    // Finding the link has to work without a camera, as it does for the taps below.
    EXPECT_FALSE(links->cam());  // no "UICamera" object
    std::vector<std::pair<std::string, std::string>> clicks;
    links->clickCallBack = [&](const std::string& id, const std::string& text) {
        clicks.emplace_back(id, text);
    };
    // The label's rect spans x 300..700 and y 450..550; the link covers characters 5..14.
    events->Tap({300 + 7 * 10, 540});
    // Both taps are at y 540, inside the first row of text, 530..550. Here x is 310, character 1;
    // the tap before was at 370, character 7. Tags take up no cells, so positions count only the
    // characters shown.
    events->Tap({300 + 1 * 10, 540});  // "Read": no link
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (std::pair<std::string, std::string>{"terms", "the terms"}));
}

TEST_F(InputTest, TxtCodeFillsItsLabelThroughTheScriptsLookup) {
    GameObject* object = testing_support::PlaceUI(canvas, "label", centre, {400, 100});
    // The object is inactive while it is put together, because enabling it localises the label and
    // the key has to be there by then.
    object->SetActive(false);
    auto* label = object->AddComponent<engine::RichText>();
    label->SetText("authored");
    auto* code = object->AddComponent<Brivok::TxtCode>();
    code->key = "hello";

    // No lookup yet: the authored text stays, nothing is logged.
    object->SetActive(true);
    EXPECT_EQ(label->text(), "authored");
    // The lookup can give three outcomes: a text, no text for an unknown key, or an exception.
    // Only the first may change the label.
    Brivok::TxtCode::OnGetLocalizeText = [](const std::string& key) -> std::optional<std::string> {
        if (key == "hello") return "Olá";
        if (key == "broken") throw engine::InvalidOperationException("no table");
        return std::nullopt;
    };
    code->key = "";
    code->Localize();
    EXPECT_EQ(label->text(), "authored");
    EXPECT_TRUE(log().Messages(engine::LogLevel::Error).empty());

    // Every enabling localises again.
    code->key = "hello";
    // Nothing calls Localize here: switching the object off and on is enough, so a label shown
    // again picks up the current lookup.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(label->text(), "Olá");

    // An unknown key leaves the text that was there, "Olá", instead of clearing it or showing the
    // key. The failing lookup below does the same, and its exception does not leave Localize: it
    // is logged with "123" in front of the message.
    code->key = "unknown";
    code->Localize();
    EXPECT_EQ(label->text(), "Olá");
    code->key = "broken";
    code->Localize();
    EXPECT_EQ(label->text(), "Olá");
    EXPECT_TRUE(log().Contains("123no table"));
}

// --- state switches ----------------------------------------------------------------------------

TEST_F(InputTest, ToggleUtilShowsOneSetAndHidesTheOtherWithTheToggle) {
    GameObject* object = Element();
    auto* toggle = object->AddComponent<engine::Toggle>();
    GameObject* shown = GameObject::Create("shown");
    GameObject* hidden = GameObject::Create("hidden");
    auto* util = object->AddComponent<Brivok::ToggleUtil>();
    util->toggle = toggle;
    // The empty entry stands for an unassigned slot in the list and has to be skipped.
    util->isOnShow = {shown, nullptr};
    util->isOnHide = {hidden};
    Step();  // the current state (off) applies once
    // While the toggle is off the two sets change roles: isOnShow is hidden and isOnHide is shown.
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    // The tap goes to the toggle, not to the util, so the sets can follow only if the util listens
    // for the change.
    events->Tap(centre);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
}

TEST_F(InputTest, UIListReadsAndEditsWithinItsBoundsOnly) {
    auto* list = GameObject::Create("list")->AddComponent<Brivok::UIList>();
    GameObject* a = GameObject::Create("a");
    list->Add(a->transform());
    // A null entry is stored and counted. GetItem also returns null outside the range, so only
    // GetLength tells an empty entry at index 1 from the missing one at index 2.
    list->Add(nullptr);
    EXPECT_EQ(list->GetLength(), 2);
    EXPECT_EQ(list->GetItem(0), a->transform());
    EXPECT_EQ(list->GetItem(2), nullptr);
    EXPECT_EQ(list->GetItem(-1), nullptr);
    list->RemoveAt(5);
    list->RemoveAt(-1);
    EXPECT_EQ(list->GetLength(), 2);
    list->RemoveAt(0);
    // Removing closes the gap: the null entry moves from index 1 to 0.
    EXPECT_EQ(list->GetItem(0), nullptr);
    EXPECT_EQ(list->GetLength(), 1);
}

TEST_F(InputTest, ChangeImageColorPaintsTheGroupAndResetsItToWhite) {
    GameObject* object = Element();
    auto* first = object->GetComponent<engine::Image>();
    auto* second = Element("other")->GetComponent<engine::Image>();
    auto* change = object->AddComponent<Brivok::ChangeImageColor>();
    // The empty entry stands between the two images, so a loop that stopped at it would leave the
    // second one unpainted.
    change->images = {first, nullptr, second};
    change->target = {0.5f, 0, 0, 1};
    change->ChangeColor();
    EXPECT_EQ(first->color, change->target);
    EXPECT_EQ(second->color, change->target);
    change->Reset();
    EXPECT_EQ(second->color, engine::Color::White());
}

TEST_F(InputTest, ShowByLanguageFollowsTheStoredLanguageOnce) {
    struct Case {
        std::optional<int> stored;
        bool shown;
    };
    for (const Case& c :
         {Case{std::nullopt, true}, Case{2, true}, Case{1, false}, Case{3, false}}) {
        // Stored preferences carry over from one round to the next, so the key is deleted first.
        // Without that, a case with nothing stored would depend on what ran before it.
        engine::PlayerPrefs::DeleteKey("languageid");
        if (c.stored) engine::PlayerPrefs::SetInt("languageid", *c.stored);
        // Each case needs a new object, because the component looks at the language only once.
        GameObject* object = GameObject::Create("portuguese only");
        object->AddComponent<Brivok::ShowByLanguage>();
        Step();
        EXPECT_EQ(object->activeSelf(), c.shown) << c.stored.value_or(0);
    }
    // Evaluated once: a later change does not bring a hidden object back.
    GameObject* object = GameObject::Create("late");
    // The last case of the loop left 3 stored, so this object hides in the coming step. Then 2, a
    // value that would have shown it, is stored too late to matter.
    object->AddComponent<Brivok::ShowByLanguage>();
    Step();
    engine::PlayerPrefs::SetInt("languageid", 2);
    Step();
    EXPECT_FALSE(object->activeSelf());
}

}  // namespace
