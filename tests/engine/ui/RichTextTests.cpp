// The rich label: markup, the character layout, link hit tests and its authored fields.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "EngineFixture.h"
#include "UiPlacement.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RichText.h"

namespace engine {
// Readable failure messages for cells and boxes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace engine

namespace {

using engine::Color32;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::RichText;
using engine::Vector2;
using Anchor = engine::Text::Anchor;
using Overflow = RichText::HorizontalOverflow;

// Labels are built on one canvas, and parsing, layout and hits are then queried directly. Nothing
// here steps the clock: each query has to reflect the text, fields and rect as they are at that
// moment. With 10 x 20 cells a default label of 100 x 100 holds ten characters a line and five
// lines. CharacterRect answers in the label's local space with y upwards, while links and taps use
// screen pixels.
class RichTextTest : public testing_support::EngineTest {
protected:
    RichTextTest() {
        // Set before the canvas is made. One UI unit is one pixel here until the tap test adds a
        // scaler.
        engine::Screen::SetResolution(1000, 2000);
        // Taps are sent through this component, so it has to exist before a test uses `events`.
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateUI("Canvas")->AddComponent<engine::Canvas>();
    }

    // A label of `size` centred at `centre` (screen pixels) on the canvas, font size 20: every
    // plain cell is 10 wide and 20 high.
    RichText* Label(std::string text, Vector2 centre = {500, 1000}, Vector2 size = {100, 100}) {
        GameObject* object = testing_support::PlaceUI(canvas->gameObject(), "Label", centre, size);
        auto* label = object->AddComponent<RichText>();
        label->fontSize = 20;
        label->SetText(std::move(text));
        return label;
    }

    // Neither pointer is owned by the fixture; the components belong to their game objects.
    engine::EventSystem* events = nullptr;
    engine::Canvas* canvas = nullptr;
};

TEST_F(RichTextTest, MarkupIsRemovedAndWhatIsNoMarkupStaysLiteral) {
    struct Case {
        const char* markup;
        const char* parsed;
    };
    // A tag disappears only if it is known, well formed and closed; otherwise its characters stay
    // as typed, without spoiling valid tags beside it, as in "<<b>x</b>". A '>' inside a quoted
    // href does not end the tag. Entities are decoded once, so "&amp;amp;" gives "&amp;" and not
    // "&". The byte \xff, which is not valid UTF-8, passes through unchanged.
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>bold</b> <i>it</i> <B>caps</B>", "bold it caps"},
        {"<b><i>both</i></b>", "both"},
        {"<color=#ff000080>x</color><color=Red>y</color><size=20>z</size>", "xyz"},
        {"<a href=\"id\">go</a> <a href=id>on</a> <a href='x>y'>q</a>", "go on q"},
        {"<u>unknown</u>", "<u>unknown</u>"},
        {"<b>unclosed", "<b>unclosed"},
        {"stray</b> close", "stray</b> close"},
        {"a < b > c", "a < b > c"},
        {"<<b>x</b>", "<x"},
        {"<b <b>x</b>", "<b x"},
        {"<b>x", "<b>x"},
        {"<color=#12345>bad hex</color>", "<color=#12345>bad hex</color>"},
        {"<color=nosuch>name</color>", "<color=nosuch>name</color>"},
        {"<size=0>a</size><size=x>b</size>", "<size=0>a</size><size=x>b</size>"},
        {"<a>no href</a><a href=>empty</a>", "<a>no href</a><a href=>empty</a>"},
        {"<a href=\"open>never closed", "<a href=\"open>never closed"},
        // The inner tag is still open when the outer one closes, so it counts as unclosed.
        {"<b><i>x</b></i>", "<i>x</i>"},
        {"&lt;b&gt;shown&lt;/b&gt; &amp;amp; &quot;q&quot; &nbsp; & ;",
         "<b>shown</b> &amp; \"q\" &nbsp; & ;"},
        {"<b>ça</b> 日本 \xff!", "ça 日本 \xff!"},
    };
    for (const Case& c : cases) {
        RichText* label = Label(c.markup);
        EXPECT_EQ(label->parsedText(), c.parsed) << c.markup;
    }

    RichText* literal = Label("<b>x</b>&amp;");
    // Switched off after the text was set, so the next read has to obey the flag and not an
    // earlier parse. Entities stay undecoded as well.
    literal->supportRichText = false;
    EXPECT_EQ(literal->parsedText(), "<b>x</b>&amp;");
    EXPECT_TRUE(literal->links().empty());
}

TEST_F(RichTextTest, StylesNestAndEachRunCarriesItsOwn) {
    // A new run begins wherever the style changes: "r" is red, "rb" red and bold, "big" red, bold
    // and of size 30, "n" plain.
    RichText* label = Label("<color=#ff0000>r<b>rb<size=30>big</size></b></color>n");
    const auto& runs = label->runs();
    // Stops the test here, since the checks below index the runs.
    ASSERT_EQ(runs.size(), 4u);
    const Color32 red{255, 0, 0, 255};
    EXPECT_EQ(runs[0].text, "r");
    // Comparing as Color32 works in whole bytes and avoids float rounding.
    EXPECT_EQ(Color32::From(runs[0].style.color.value()), red);
    EXPECT_FALSE(runs[0].style.bold);
    EXPECT_EQ(runs[1].text, "rb");
    EXPECT_TRUE(runs[1].style.bold);
    EXPECT_EQ(runs[2].text, "big");
    EXPECT_EQ(runs[2].style.size, 30);
    EXPECT_TRUE(runs[2].style.bold);
    EXPECT_EQ(Color32::From(runs[2].style.color.value()), red);
    EXPECT_EQ(runs[3].text, "n");
    EXPECT_EQ(runs[3].style, RichText::Style{}) << "every tag closed: back to the label's style";
    // Positions count through the parsed text "rrbbign": one character and then two come before
    // "big". The end is exclusive, 3 + 3 = 6.
    EXPECT_EQ(runs[2].begin, 3u);
    EXPECT_EQ(runs[2].end, 6u);

    RichText* alpha = Label("<color=#00ff0080>g</color>");
    // Hexadecimal 80 is 128, so the last pair of digits is the alpha.
    EXPECT_EQ(Color32::From(alpha->runs()[0].style.color.value()), (Color32{0, 255, 0, 128}));
}

TEST_F(RichTextTest, LinksCountCodePointsAndNestedLinksKeepTheirOwnCharacters) {
    RichText* label = Label("€ <a href=\"a&amp;b\">€uro</a> <a href=out>x<a href=in>y</a>z</a>");
    EXPECT_EQ(label->parsedText(), "€ €uro xyz");
    // Links come in the order of their opening tags, so the outer link precedes the one nested in
    // it.
    const auto& links = label->links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].href, "a&b") << "entities are decoded in hrefs too";
    EXPECT_EQ(links[0].label, "€uro");
    // The first € and a space come before it. Counted in bytes this would be 4, as € takes three.
    EXPECT_EQ(links[0].begin, 2u);
    EXPECT_EQ(links[0].end, 6u);
    EXPECT_EQ(links[1].href, "out");
    // The outer link's label includes the text of the link inside it.
    EXPECT_EQ(links[1].label, "xyz");
    EXPECT_EQ(links[2].href, "in");
    EXPECT_EQ(links[2].begin, 8u);
    EXPECT_EQ(links[2].end, 9u);

    // Cells are 10 wide from the rect's left edge at 450: 'x' is character 7, 'y' 8.
    EXPECT_EQ(label->GetLinkAt({525, 1040}), "out");
    // x 535 falls into the cell from 530 to 540, character 8, which both links cover.
    EXPECT_EQ(label->GetLinkAt({535, 1040}), "in") << "the innermost link wins";
    // Character 0 is in no link: the result is an empty optional, not an empty string.
    EXPECT_EQ(label->GetLinkAt({455, 1040}), std::nullopt);
}

TEST_F(RichTextTest, CharactersAreLaidOutByTheDocumentedRule) {
    // The label's rect is 100 x 100 with its pivot in the middle: local x and y run -50..50.
    struct Case {
        const char* what;
        const char* text;
        Anchor alignment;
        Overflow overflow;
        float lineSpacing;
        std::size_t index;
        // Empty for a character that takes no place, such as a newline or the space dropped at a
        // break.
        std::optional<Rect> cell;
        std::size_t lines;
    };
    const Anchor ul = Anchor::UpperLeft;
    const Case cases[] = {
        {"first cell", "hello world again", ul, Overflow::Wrap, 1, 0, Rect{-50, 30, 10, 20}, 3},
        {"the space at a break is dropped", "hello world again", ul, Overflow::Wrap, 1, 5,
         std::nullopt, 3},
        {"a word that does not fit starts the next line", "hello world again", ul, Overflow::Wrap,
         1, 6, Rect{-50, 10, 10, 20}, 3},
        {"a word that fits exactly stays", "hello abcd", ul, Overflow::Wrap, 1, 9,
         Rect{40, 30, 10, 20}, 1},
        {"a word wider than the rect breaks", "abcdefghijkl", ul, Overflow::Wrap, 1, 10,
         Rect{-50, 10, 10, 20}, 2},
        {"leading spaces stay", "  a", ul, Overflow::Wrap, 1, 2, Rect{-30, 30, 10, 20}, 1},
        {"overflow keeps one line", "hello world again", ul, Overflow::Overflow, 1, 16,
         Rect{110, 30, 10, 20}, 1},
        {"newline breaks and has no cell", "ab\ncd", ul, Overflow::Wrap, 1, 2, std::nullopt, 2},
        {"after a newline", "ab\ncd", ul, Overflow::Wrap, 1, 3, Rect{-50, 10, 10, 20}, 2},
        {"empty lines are a font size high", "\n\nx", ul, Overflow::Wrap, 1.5f, 2,
         Rect{-50, -40, 10, 30}, 3},
        {"middle centre", "ab", Anchor::MiddleCenter, Overflow::Wrap, 1, 0, Rect{-10, -10, 10, 20},
         1},
        {"lower right", "ab", Anchor::LowerRight, Overflow::Wrap, 1, 1, Rect{40, -50, 10, 20}, 1},
        {"upper centre of a wrapped line", "hello world", Anchor::UpperCenter, Overflow::Wrap, 1, 6,
         Rect{-25, 10, 10, 20}, 2},
        {"a sized character widens its cell and heightens its line", "a\n<size=40>B</size>c", ul,
         Overflow::Wrap, 1.5f, 2, Rect{-50, -40, 20, 60}, 2},
        {"its neighbour shares the line's height", "a\n<size=40>B</size>c", ul, Overflow::Wrap,
         1.5f, 3, Rect{-30, -40, 10, 60}, 2},
        {"code points, not bytes", "日本語", ul, Overflow::Wrap, 1, 2, Rect{-30, 30, 10, 20}, 1},
    };
    for (const Case& c : cases) {
        RichText* label = Label(c.text);
        // These three fields change after the text was set, so the queries below have to lay it
        // out with the new values.
        label->alignment = c.alignment;
        label->horizontalOverflow = c.overflow;
        label->lineSpacing = c.lineSpacing;
        // Two empty optionals compare equal, so a single check covers characters with and without
        // a cell.
        EXPECT_EQ(label->CharacterRect(c.index), c.cell) << c.what;
        EXPECT_EQ(label->lineCount(), c.lines) << c.what;
    }
    EXPECT_EQ(Label("ab")->CharacterRect(2), std::nullopt) << "past the end";
}

TEST_F(RichTextTest, TheLayoutFollowsChangesToTheTextAndTheRect) {
    RichText* label = Label("hello world");
    EXPECT_EQ(label->lineCount(), 2u);
    // The new width takes 20 cells, enough for all 11. The cast relies on the label having been
    // placed as a UI object.
    static_cast<RectTransform*>(label->transform())->SetSizeDelta({200, 100});
    EXPECT_EQ(label->lineCount(), 1u);
    // The left edge moved to -100, so character 6 starts at -100 + 60 = -40. The height is
    // unchanged, and so is y.
    EXPECT_EQ(label->CharacterRect(6), (Rect{-40, 30, 10, 20}));
    label->SetText("<a href=x>link</a>");
    EXPECT_EQ(label->parsedText(), "link");
    EXPECT_EQ(label->CharacterRect(0), (Rect{-100, 30, 10, 20}));
}

TEST_F(RichTextTest, TapsOnLinksRaiseTheirHrefAndTapsElsewhereNothing) {
    // Laid out in a rect spanning x 100..200, y 200..300, ten cells a line:
    //   line 1 (y 280..300): "read the"   -- "the" at x 150..180
    //   line 2 (y 260..280): "terms and"  -- "terms" at x 100..150, "and" at x 160..190
    //   line 3 (y 240..260): "help"       -- x 100..140
    RichText* label =
        Label("read <a href=terms>the terms</a> and <a href=help>help</a>", {150, 250});
    std::vector<std::string> clicked;
    label->onLinkClick.AddListener([&](const std::string& href) { clicked.push_back(href); });

    // A link broken across lines has one box for each line, in screen pixels. The space dropped at
    // the break belongs to neither.
    EXPECT_EQ(label->GetLinkBoxes(0),
              (std::vector<Rect>{Rect{150, 280, 30, 20}, Rect{100, 260, 50, 20}}));
    EXPECT_EQ(label->GetLinkBoxes(1), (std::vector<Rect>{Rect{100, 240, 40, 20}}));
    // An index past the last link gives an empty list.
    EXPECT_TRUE(label->GetLinkBoxes(2).empty());

    events->Tap({165, 290});  // "the", line 1
    events->Tap({120, 270});  // "terms", line 2
    events->Tap({155, 270});  // the space after the link
    events->Tap({175, 270});  // "and", between the links
    events->Tap({110, 290});  // "read"
    events->Tap({190, 210});  // inside the rect, below the text
    events->Tap({110, 250});  // "help"
    // Both halves of the broken link raise the same href, in the order of the taps.
    EXPECT_EQ(clicked, (std::vector<std::string>{"terms", "terms", "help"}));

    // Under a scaled canvas, UI units are two pixels: hits follow the label on the screen.
    auto* scaler = canvas->gameObject()->AddComponent<engine::CanvasScaler>();
    // 1000 / 500 and 2000 / 1000 both give a factor of 2. The label's centre moves from (150, 250)
    // to (300, 500), and "help" covers x 200 to 280 and y 480 to 520.
    scaler->referenceResolution = {500, 1000};
    // Applied by hand, because no step runs before the boxes are read.
    scaler->Apply();
    EXPECT_EQ(label->GetLinkBoxes(1), (std::vector<Rect>{Rect{200, 480, 80, 40}}));
    clicked.clear();
    events->Tap({210, 500});
    // Where "help" was before scaling; the label now begins at x 200, so this tap hits nothing.
    events->Tap({110, 250});
    EXPECT_EQ(clicked, (std::vector<std::string>{"help"}));
}

TEST_F(RichTextTest, ItsFieldsComeFromTemplatesAndSurviveCloning) {
    engine::Scene holder("templates", false, true);
    // A resolver that finds nothing is enough, as the template below refers to no other object.
    const auto none = [](std::string_view, std::string_view,
                         const std::function<bool(const engine::Object*)>&) -> engine::Object* {
        return nullptr;
    };
    // Enumerations are stored as numbers: alignment 2 reads back as UpperRight and
    // horizontalOverflow 1 as Overflow.
    GameObject* templ = engine::ReadObjectTemplate(
        R"({"name": "Label", "rectTransform": {"sizeDelta": [100, 100]},
            "components": [{"type": "RichText", "fields": {
              "text": "<a href=go>go on</a>", "fontSize": 20, "alignment": 2,
              "lineSpacing": 1.5, "horizontalOverflow": 1, "supportRichText": true}}]})",
        holder, "label.prefab", none);
    // The checks look at the clone, so a value has to survive both the reading and the copying.
    GameObject* clone = engine::Instantiate(templ);
    auto* label = clone->GetComponent<RichText>();
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->lineSpacing, 1.5f);
    EXPECT_EQ(label->horizontalOverflow, Overflow::Overflow);
    EXPECT_EQ(label->alignment, Anchor::UpperRight);
    ASSERT_EQ(label->links().size(), 1u);
    EXPECT_EQ(label->links()[0].label, "go on");
    // "go on" is 50 wide and ends at the right edge, 50, so it starts at 0. The line is 20 × 1.5 =
    // 30 high and hangs from 50, which puts y at 20.
    EXPECT_EQ(label->CharacterRect(0), (Rect{0, 20, 10, 30})) << "right-aligned, 1.5 lines";

    // The order of the captured fields matters: the last four names are compared, so a field added
    // or moved at the end fails the check below.
    const auto fields = engine::CaptureFields(*label);
    std::vector<std::string> names;
    for (const auto& [name, value] : fields)
        names.push_back(name);
    // Line spacing and overflow are every label's; the rich label's own field comes after.
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"lineSpacing", "horizontalOverflow",
                                              "verticalOverflow", "supportRichText"}))
        << "after the plain label's fields";
}

}  // namespace
