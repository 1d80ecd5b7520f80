#pragma once

// A text label with markup and links. Nothing is drawn, but the label lays its characters out
// by a fixed rule, so that content, the shell and tests can tell which link lies under a
// screen point.
//
// Markup (when supportRichText is set):
//
//     <b>bold</b>  <i>italic</i>  <size=20>big</size>
//     <color=#RRGGBB>…</color>  <color=#RRGGBBAA>…</color>  <color=red>…</color>
//     <a href="id">label</a>  <a href=id>label</a>  (also href='id')
//
// Tag and colour names ignore case. Colour names: aqua, black, blue, brown, cyan, darkblue,
// fuchsia, gray, grey, lightblue, lime, magenta, maroon, navy, olive, orange, purple, red,
// silver, teal, white, yellow (their usual web values). Sizes are whole numbers from 1 to 1000.
// Tags nest; a closing tag closes the nearest open tag of its kind, and tags opened inside it
// that were still open count as unclosed. An unknown, malformed, unclosed or unmatched tag, and
// any '<' that starts no tag, shows as the literal characters it was written with: markup
// never throws and never loses text. The entities &lt; &gt; &amp; &quot; stand for < > & ";
// they are decoded in text and in href values; any other '&' is a literal '&'. Without
// supportRichText the whole text is shown as written.
//
// Layout (all in the RectTransform's local space; the label needs one to be laid out):
//
// - Every character of the parsed text (one UTF-8 code point; a byte that starts no valid code
//   point counts as one character) takes a cell size * 0.5 wide, where size is its <size> or
//   else fontSize (a fontSize below 1 counts as 1). There is no kerning, and bold or italic
//   change nothing.
// - A line is lineSpacing * (the largest size among its characters) high; a line without
//   characters is lineSpacing * fontSize high. Lines stack downwards with no gap.
// - "\n" ends a line; it has no cell.
// - With horizontalOverflow Wrap and a rect width above 0, lines break at spaces: a word that
//   would end past the rect's width starts the next line, and the spaces before it are dropped
//   (they have no cell). A word wider than the rect on a line of its own breaks at the
//   character that would end past the width (one character per line at least). Spaces at the
//   start of the text or after a "\n" are kept. With Overflow, only "\n" breaks lines.
// - Horizontally a line is placed at the rect's left edge, centred, or against its right edge,
//   after Text::alignment; its width is the sum of its cells. Vertically the block of lines
//   starts at the rect's top, is centred, or ends at its bottom. Lines may extend past the rect.
//
// For example, fontSize 20 in a 100-wide rect at the upper left: every cell is 10 wide and 20
// high, "hello world" lays "hello" on line 1 (0..50 from the left edge) and "world" on line 2.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RichText : public Text, public IPointerClickHandler {
public:
    struct Style {
        bool bold = false;
        bool italic = false;
        std::optional<Color> color;  // none: the label's colour
        std::optional<int> size;     // none: fontSize
        int link = -1;               // index into links(), -1 outside any link
        friend bool operator==(const Style&, const Style&) = default;
    };

    // A stretch of parsed text in one style. Character indices count code points.
    struct Run {
        std::string text;
        Style style;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // A link: its href, its visible text, and the characters [begin, end) of the parsed text
    // (code point indices) it covers. A link nested in another takes its own characters.
    struct Link {
        std::string href;
        std::string label;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // lineSpacing and horizontalOverflow are the label's own (Text).
    bool supportRichText = true;

    // Raised with the href when a click lands on a link.
    Event<const std::string&> onLinkClick;

    // The visible text, tags removed and entities decoded. The references these return (and
    // FindLinkAt's pointer) stay valid until the next call after the text or supportRichText
    // has changed.
    const std::string& parsedText() const;
    const std::vector<Run>& runs() const;
    // In the order their opening tags appear.
    const std::vector<Link>& links() const;

    // The cell of character `index` of the parsed text in local space, or none for a "\n", a
    // space dropped at a line break, an index past the end, or a label without RectTransform.
    std::optional<Rect> CharacterRect(std::size_t index) const;
    // The number of laid-out lines (at least 1 for a label with a RectTransform, 0 without).
    std::size_t lineCount() const;
    // The boxes of link `index` in screen space, one per line it has characters on, top line
    // first; empty for an unknown index or a label without RectTransform.
    std::vector<Rect> GetLinkBoxes(std::size_t index) const;

    // The link under a screen point (under a root canvas, UI world units are screen pixels), or
    // null. Where nested links overlap, the innermost wins.
    const Link* FindLinkAt(Vector2 screenPoint) const;
    std::optional<std::string> GetLinkAt(Vector2 screenPoint) const;

    // A click on a link raises onLinkClick with its href; a click elsewhere raises nothing.
    void OnPointerClick(PointerEventData& data) override;
    void Reflect(FieldVisitor& visitor) override;

private:
    struct Glyph {
        std::size_t run = 0;
        bool space = false;
        bool newline = false;
        std::optional<Rect> cell;  // local space; none when the glyph shows nothing
        std::size_t line = 0;
    };

    struct Parsed {
        std::string source;
        bool rich = true;
        std::string text;
        std::vector<Run> runs;
        std::vector<Link> links;
        std::vector<Glyph> glyphs;
    };

    struct LayoutKey {
        int fontSize = 0;
        float lineSpacing = 0;
        HorizontalOverflow overflow = HorizontalOverflow::Wrap;
        Anchor alignment = Anchor::UpperLeft;
        Rect rect;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };

    // Brings the parse and the layout up to date with the current fields.
    const Parsed& Current() const;
    void Parse() const;
    void Layout(const LayoutKey& key) const;
    float SizeOf(const Glyph& glyph) const;
    Rect ToScreen(const Rect& local) const;

    mutable std::optional<Parsed> parsed_;
    mutable std::optional<LayoutKey> laidOutFor_;
    mutable std::size_t lineCount_ = 0;
};

}  // namespace engine
