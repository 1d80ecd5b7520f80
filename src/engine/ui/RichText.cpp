/*
 * Turns markup into styled runs, per-character cells and link ranges, then answers which link lies
 * under a point. The queries go through Current(), which parses again when the text or
 * supportRichText has changed and lays out again when a layout input has changed. Parsing runs in
 * three passes: Tokenize splits the source, PairTags matches tags, and Parse walks the tokens with
 * a stack of styles. Layout then breaks the glyphs into lines and gives them cells in local space;
 * the link queries read those cells together with the link index in each run's style. The caches
 * are mutable, so const getters can refresh them.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Strings.h"

namespace engine {

namespace {

using strings::IsBlank;
using strings::ToLower;
using strings::Trim;

enum class TagKind { Bold, Italic, Color, Size, Link };

// A piece of the source: plain text, or a tag with its parsed value. raw is a view into the string
// given to Tokenize, so that string must outlive the tokens and stay unchanged; color, size and
// href matter only for an opening tag of the matching kind.
struct Token {
    enum class Type { Text, Open, Close };
    Type type = Type::Text;
    std::string_view raw;
    TagKind kind = TagKind::Bold;
    Color color;
    int size = 0;
    std::string href;
    // Set by PairTags on both halves of a matched pair. A tag left false is shown through raw, as
    // it was written.
    bool paired = false;
};

// Widths are sums of halves of whole sizes, so this only absorbs rounding in long lines.
constexpr float kFitSlack = 1e-3f;
constexpr int kMaxSize = 1000;

// Decodes in a single pass and never rescans its output, so "&amp;lt;" gives "&lt;" and not "<".
// An '&' that starts none of the four names is copied as it stands.
std::string DecodeEntities(std::string_view s) {
    static constexpr std::array<std::pair<std::string_view, char>, 4> kEntities{
        {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}}};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool decoded = false;
        if (s[i] == '&') {
            for (const auto& [name, c] : kEntities) {
                if (s.substr(i, name.size()) == name) {
                    out += c;
                    // Stops one short of the entity's end, because the loop's own ++i takes the
                    // last step.
                    i += name.size() - 1;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) out += s[i];
    }
    return out;
}

// A value after '=': quoted with " or ', or bare up to the end. Returns none when malformed.
std::optional<std::string_view> Value(std::string_view s) {
    s = Trim(s);
    if (s.empty()) return std::nullopt;
    if (s.front() == '"' || s.front() == '\'') {
        const std::size_t close = s.find(s.front(), 1);
        // The matching quote must be the last character. `"a"b` finds it at 2 where 3 is needed
        // and is refused; a lone quote finds none. `""` passes and yields an empty value, whereas
        // a bare empty value was refused above.
        if (close != s.size() - 1) return std::nullopt;
        return s.substr(1, close - 1);
    }
    if (std::any_of(s.begin(), s.end(), IsBlank) ||
        s.find_first_of("\"'") != std::string_view::npos) {
        return std::nullopt;
    }
    return s;
}

std::optional<Color> ParseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts opaque and is overwritten only when eight digits supply a fourth byte.
        std::array<unsigned char, 4> bytes{0, 0, 0, 255};
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            const char* begin = hex.data() + 2 * i;
            unsigned int byte = 0;
            const auto [end, error] = std::from_chars(begin, begin + 2, byte, 16);
            // from_chars stops quietly at the first character that is no hex digit, so the end is
            // checked too: "1g" converts only the "1" and is refused.
            if (error != std::errc() || end != begin + 2) return std::nullopt;
            bytes[i] = static_cast<unsigned char>(byte);
        }
        return Color32{bytes[0], bytes[1], bytes[2], bytes[3]}.ToColor();
    }
    static constexpr std::array<std::pair<std::string_view, unsigned int>, 22> kNames{{
        {"aqua", 0x00ffff},   {"black", 0x000000},     {"blue", 0x0000ff},    {"brown", 0xa52a2a},
        {"cyan", 0x00ffff},   {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"gray", 0x808080},
        {"grey", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff},
        {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xffa500},
        {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},  {"teal", 0x008080},
        {"white", 0xffffff},  {"yellow", 0xffff00},
    }};
    const std::string name = ToLower(value);
    for (const auto& [known, rgb] : kNames) {
        if (name == known) {
            // Splits 0xRRGGBB into bytes: orange, 0xffa500, gives 255, 165 and 0. Named colours
            // are opaque.
            return Color32{static_cast<unsigned char>(rgb >> 16),
                           static_cast<unsigned char>((rgb >> 8) & 0xff),
                           static_cast<unsigned char>(rgb & 0xff), 255}
                .ToColor();
        }
    }
    return std::nullopt;
}

// The tag written between '<' and '>', or none when `body` is no tag this label knows.
std::optional<Token> ParseTag(std::string_view body) {
    Token tag;
    const std::string lower = ToLower(Trim(body));
    if (lower.starts_with('/')) {
        tag.type = Token::Type::Close;
        // Trimmed again after the slash, so "</ B >" still closes a <b>.
        const std::string_view name = Trim(std::string_view(lower).substr(1));
        if (name == "b")
            tag.kind = TagKind::Bold;
        else if (name == "i")
            tag.kind = TagKind::Italic;
        else if (name == "color")
            tag.kind = TagKind::Color;
        else if (name == "size")
            tag.kind = TagKind::Size;
        else if (name == "a")
            tag.kind = TagKind::Link;
        else
            return std::nullopt;
        return tag;
    }
    tag.type = Token::Type::Open;
    if (lower == "b" || lower == "i") {
        tag.kind = lower == "b" ? TagKind::Bold : TagKind::Italic;
        return tag;
    }
    // Values keep their case (hrefs are ids), so they are cut from the untouched body.
    const std::string_view trimmed = Trim(body);
    // Only the first '=' separates name from value; later ones belong to the value, as in
    // href="a=b".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // The offset was found in trimmed but is applied to lower, so this relies on ToLower keeping
    // the byte count and positions of its input.
    const std::string name(Trim(std::string_view(lower).substr(0, equals)));
    const auto value = Value(trimmed.substr(equals + 1));
    if (!value) return std::nullopt;
    if (name == "color") {
        const auto color = ParseColor(*value);
        if (!color) return std::nullopt;
        tag.kind = TagKind::Color;
        tag.color = *color;
        return tag;
    }
    if (name == "size") {
        int size = 0;
        const auto [end, error] =
            std::from_chars(value->data(), value->data() + value->size(), size);
        // The whole value has to be a number in range: "20px" leaves characters over, "+5" is not
        // accepted by from_chars, and "0" is below 1. Each of them makes the tag plain text.
        if (error != std::errc() || end != value->data() + value->size() || size < 1 ||
            size > kMaxSize) {
            return std::nullopt;
        }
        tag.kind = TagKind::Size;
        tag.size = size;
        return tag;
    }
    // "a href": the tag name, at least one blank, the attribute.
    if (name.size() > 1 && name[0] == 'a' && IsBlank(name[1]) && Trim(name.substr(1)) == "href") {
        tag.kind = TagKind::Link;
        // Decoding comes after the quotes have been matched, so &quot; can put a double quote
        // inside a double-quoted href.
        tag.href = DecodeEntities(*value);
        return tag;
    }
    return std::nullopt;
}

// Splits markup into text and tags. A '<' that starts no known tag stays in the text.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> tokens;
    std::size_t textStart = 0;
    // Emits the text gathered since the last tag, if there is any. It must run before textStart
    // moves on, or that text would be lost.
    auto flush = [&](std::size_t end) {
        if (end <= textStart) return;
        Token text;
        text.raw = s.substr(textStart, end - textStart);
        tokens.push_back(std::move(text));
    };
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] != '<') {
            ++pos;
            continue;
        }
        // The tag ends at the first '>' outside quotes. A second '<' ends the search, which
        // keeps the scan linear however many stray '<' the text holds.
        std::size_t end = pos + 1;
        char quote = 0;
        for (; end < s.size(); ++end) {
            const char c = s[end];
            // This holds inside quotes as well, so an href that contains '<' has to write it as
            // &lt;.
            if (c == '<') break;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        std::optional<Token> tag;
        if (end < s.size() && s[end] == '>') tag = ParseTag(s.substr(pos + 1, end - pos - 1));
        if (!tag) {
            // Steps over this '<' alone, not over what was scanned. In "a < <b>x</b>" the first
            // '<' stays text and the search starts afresh at the second, which does open a tag.
            ++pos;
            continue;
        }
        flush(pos);
        // Keeps both angle brackets, so that an unpaired tag can be shown exactly as written.
        tag->raw = s.substr(pos, end + 1 - pos);
        tokens.push_back(std::move(*tag));
        pos = end + 1;
        textStart = pos;
    }
    flush(s.size());
    return tokens;
}

// A closing tag closes the nearest open tag of its kind; tags opened above it stay unpaired.
void PairTags(std::vector<Token>& tokens) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (token.type == Token::Type::Open) {
            open.push_back(i);
        } else if (token.type == Token::Type::Close) {
            // Searches from the innermost open tag outwards. In "<b><i>x</b></i>" the </b> skips
            // <i> and matches <b>; the later </i> then finds nothing open, so the result is a bold
            // "<i>x</i>" with the italic tags as literal text.
            for (std::size_t depth = open.size(); depth-- > 0;) {
                if (tokens[open[depth]].kind != token.kind) continue;
                tokens[open[depth]].paired = true;
                token.paired = true;
                // Drops the matched tag together with those opened above it. This is what makes
                // the remaining pairs nest, and Parse depends on that when it pops its style
                // stack.
                open.resize(depth);
                break;
            }
        }
    }
}

}  // namespace

const std::string& RichText::parsedText() const {
    return Current().text;
}

const std::vector<RichText::Run>& RichText::runs() const {
    return Current().runs;
}

const std::vector<RichText::Link>& RichText::links() const {
    return Current().links;
}

// The parse has to come first, since the layout works on its glyphs. Without a RectTransform the
// cells are cleared and laidOutFor_ stays empty, which the link queries take as the sign that
// there is no geometry to search.
const RichText::Parsed& RichText::Current() const {
    if (!parsed_ || parsed_->source != text() || parsed_->rich != supportRichText) Parse();
    RectTransform* rect = rectTransform();
    if (!rect) {
        for (Glyph& glyph : parsed_->glyphs)
            glyph.cell.reset();
        laidOutFor_.reset();
        lineCount_ = 0;
        return *parsed_;
    }
    // Holds the label fields that Layout depends on. The glyphs are not part of it, so Parse
    // resets laidOutFor_ instead. A new field that affects the layout has to be added here, or
    // changing it would leave stale cells.
    const LayoutKey key{fontSize, lineSpacing, horizontalOverflow, alignment, rect->rect()};
    if (laidOutFor_ != key) Layout(key);
    return *parsed_;
}

// Builds a fresh result in a local and moves it into parsed_ at the end. The stack starts with the
// default style, which is never popped because only paired tags push and pop.
void RichText::Parse() const {
    Parsed parsed;
    parsed.source = text();
    parsed.rich = supportRichText;
    std::vector<Style> styles{Style{}};
    // Byte offsets into parsed.text where the open links begin. Link::begin counts code points and
    // cannot be used to cut the label out of a UTF-8 string.
    std::vector<std::size_t> linkByteStart;

    auto append = [&](std::string_view bytes) {
        if (bytes.empty()) return;
        const Style& style = styles.back();
        // A run grows as long as the style is equal, even across tokens: "<b>a</b><b>b</b>" makes
        // one bold run. Two neighbouring links stay apart because their link indices differ.
        if (parsed.runs.empty() || parsed.runs.back().style != style) {
            Run run;
            run.style = style;
            run.begin = parsed.glyphs.size();
            parsed.runs.push_back(std::move(run));
        }
        Run& run = parsed.runs.back();
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t length = strings::NextCodePoint(bytes, i).length;
            Glyph glyph;
            // An index rather than a pointer, since parsed.runs may reallocate as it grows.
            glyph.run = parsed.runs.size() - 1;
            glyph.space = bytes[i] == ' ';
            glyph.newline = bytes[i] == '\n';
            parsed.glyphs.push_back(glyph);
            i += length;
        }
        run.text += bytes;
        run.end = parsed.glyphs.size();
        parsed.text += bytes;
    };

    if (!supportRichText) {
        append(parsed.source);
    } else {
        std::vector<Token> tokens = Tokenize(parsed.source);
        PairTags(tokens);
        for (const Token& token : tokens) {
            if (token.type == Token::Type::Text) {
                // Entities are decoded only after the tags have been split off, so "&lt;b&gt;"
                // shows as "<b>" and opens nothing.
                append(DecodeEntities(token.raw));
            } else if (!token.paired) {
                append(token.raw);
            } else if (token.type == Token::Type::Open) {
                // Starts from a copy of the enclosing style, so that nested tags add to it: a
                // <size> inside <b> stays bold.
                Style style = styles.back();
                switch (token.kind) {
                    case TagKind::Bold:
                        style.bold = true;
                        break;
                    case TagKind::Italic:
                        style.italic = true;
                        break;
                    case TagKind::Color:
                        style.color = token.color;
                        break;
                    case TagKind::Size:
                        style.size = token.size;
                        break;
                    case TagKind::Link:
                        // The link is added at its opening tag, which gives links() its order. Its
                        // end and label are filled in at the closing tag, and PairTags has made
                        // sure there is one.
                        style.link = static_cast<int>(parsed.links.size());
                        Link link;
                        link.href = token.href;
                        link.begin = parsed.glyphs.size();
                        parsed.links.push_back(std::move(link));
                        linkByteStart.push_back(parsed.text.size());
                        break;
                }
                styles.push_back(std::move(style));
            } else {
                // Pairs nest properly, so the style on top is the one this tag opened.
                if (token.kind == TagKind::Link) {
                    Link& link = parsed.links[static_cast<std::size_t>(styles.back().link)];
                    link.end = parsed.glyphs.size();
                    // Nothing has been appended since the link's last character, so its label runs
                    // to the end of the text. An outer link's label therefore includes that of a
                    // link nested in it.
                    link.label = parsed.text.substr(linkByteStart.back());
                    linkByteStart.pop_back();
                }
                styles.pop_back();
            }
        }
    }
    parsed_ = std::move(parsed);
    // The new glyphs have no cells yet, so a layout must follow even if the key is the same as
    // before.
    laidOutFor_.reset();
}

float RichText::SizeOf(const Glyph& glyph) const {
    const auto& size = parsed_->runs[glyph.run].style.size;
    return static_cast<float>(std::max(size ? *size : fontSize, 1));
}

// Works in three steps: distribute the glyphs over lines, add up the line heights, then walk down
// from the top giving out cells. The total has to be known first, because middle and lower
// alignment derive the starting height from it.
void RichText::Layout(const LayoutKey& key) const {
    std::vector<Glyph>& glyphs = parsed_->glyphs;
    // A rect without width turns wrapping off; otherwise each character of a word would land on a
    // line of its own.
    const bool wrap = key.overflow == HorizontalOverflow::Wrap && key.rect.width > 0;
    const float maxWidth = key.rect.width;

    struct Line {
        std::vector<std::size_t> glyphs;
        float width = 0;
        float maxSize = 0;
    };
    std::vector<Line> lines(1);
    auto width = [&](std::size_t i) { return SizeOf(glyphs[i]) * 0.5f; };
    auto place = [&](std::size_t i) {
        Line& line = lines.back();
        line.glyphs.push_back(i);
        line.width += width(i);
        line.maxSize = std::max(line.maxSize, SizeOf(glyphs[i]));
    };
    auto newLine = [&] { lines.emplace_back(); };

    // Spaces wait until the next word shows whether they end a line (and are dropped) or stay.
    std::vector<std::size_t> pending;
    float pendingWidth = 0;
    auto commitPending = [&] {
        for (std::size_t i : pending)
            place(i);
        pending.clear();
        pendingWidth = 0;
    };
    for (Glyph& glyph : glyphs)
        glyph.cell.reset();

    for (std::size_t i = 0; i < glyphs.size();) {
        if (glyphs[i].newline) {
            // Spaces before a "\n" keep their cells and count towards the line's width, unlike
            // those at an automatic break. A "\n" at the very end still opens a line, so "a\n" has
            // two.
            commitPending();
            glyphs[i].line = lines.size() - 1;
            newLine();
            ++i;
            continue;
        }
        if (glyphs[i].space) {
            pending.push_back(i);
            pendingWidth += width(i);
            ++i;
            continue;
        }
        std::size_t end = i;
        float wordWidth = 0;
        for (; end < glyphs.size() && !glyphs[end].space && !glyphs[end].newline; ++end)
            wordWidth += width(end);
        // The whole word is measured before any of it is placed. With 10-wide cells in a width of
        // 60, "ab cd" takes 50; adding a space and "ef" would make 80, so "ef" moves down. An
        // empty line never breaks here, as that would only leave a blank line above an overlong
        // word.
        if (wrap && !lines.back().glyphs.empty() &&
            lines.back().width + pendingWidth + wordWidth > maxWidth + kFitSlack) {
            for (std::size_t dropped : pending)
                glyphs[dropped].line = lines.size() - 1;
            pending.clear();
            pendingWidth = 0;
            newLine();
        } else {
            commitPending();
        }
        for (; i < end; ++i) {
            // Splits a word that is wider than the line: with 10-wide cells and a width of 25 it
            // puts two on each line. The check for an empty line guarantees progress when even one
            // cell is too wide.
            if (wrap && !lines.back().glyphs.empty() &&
                lines.back().width + width(i) > maxWidth + kFitSlack) {
                newLine();
            }
            place(i);
        }
    }
    // Spaces at the end of the text are kept, even where they run past the width.
    commitPending();

    const float defaultSize = static_cast<float>(std::max(key.fontSize, 1));
    float totalHeight = 0;
    for (Line& line : lines) {
        if (line.glyphs.empty()) line.maxSize = defaultSize;
        totalHeight += line.maxSize * key.lineSpacing;
    }
    // The division and remainder need Anchor to list left, centre and right within upper, middle
    // and lower. Value 5, for example, gives row 1 and column 2: middle right.
    const int anchor = static_cast<int>(key.alignment);
    const int vertical = anchor / 3;    // upper, middle, lower
    const int horizontal = anchor % 3;  // left, centre, right
    // y grows upwards, so lines are laid from top towards smaller values. In a rect from 0 to 100,
    // two 20-high lines in the middle start at 50 + 20 = 70 and end at 30.
    float top = vertical == 0   ? key.rect.yMax()
                : vertical == 1 ? key.rect.center().y + totalHeight / 2
                                : key.rect.yMin() + totalHeight;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const float height = line.maxSize * key.lineSpacing;
        const float bottom = top - height;
        float x = horizontal == 0   ? key.rect.xMin()
                  : horizontal == 1 ? key.rect.x + (key.rect.width - line.width) / 2
                                    : key.rect.xMax() - line.width;
        for (std::size_t i : line.glyphs) {
            // The cell takes the full height of its line, not the character's own size, so small
            // characters beside large ones can be hit over the whole line.
            glyphs[i].cell = Rect{x, bottom, width(i), height};
            glyphs[i].line = l;
            x += width(i);
        }
        top = bottom;
    }
    lineCount_ = lines.size();
    laidOutFor_ = key;
}

std::optional<Rect> RichText::CharacterRect(std::size_t index) const {
    const Parsed& parsed = Current();
    if (index >= parsed.glyphs.size()) return std::nullopt;
    return parsed.glyphs[index].cell;
}

std::size_t RichText::lineCount() const {
    // Called for its effect: it brings lineCount_ up to date before it is read.
    Current();
    return lineCount_;
}

// Transforms the four corners and returns the upright box around them, so for a rotated label the
// result is larger than the cell itself.
Rect RichText::ToScreen(const Rect& local) const {
    const Transform* t = transform();
    Vector2 min{0, 0}, max{0, 0};
    const std::array<Vector2, 4> corners{
        Vector2{local.xMin(), local.yMin()}, Vector2{local.xMin(), local.yMax()},
        Vector2{local.xMax(), local.yMax()}, Vector2{local.xMax(), local.yMin()}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector3 world = t->TransformPoint(Vector3(corners[i], 0));
        const Vector2 p{world.x, world.y};
        // The first corner seeds both limits; starting from (0, 0) would stretch the box to the
        // origin.
        min = i == 0 ? p : glm::min(min, p);
        max = i == 0 ? p : glm::max(max, p);
    }
    return Rect::MinMax(min.x, min.y, max.x, max.y);
}

std::vector<Rect> RichText::GetLinkBoxes(std::size_t index) const {
    const Parsed& parsed = Current();
    std::vector<Rect> boxes;
    // laidOutFor_ is empty when the label has no RectTransform, and then there are no cells to
    // gather.
    if (index >= parsed.links.size() || !laidOutFor_) return boxes;
    const Link& link = parsed.links[index];
    std::optional<std::size_t> line;
    Rect box;
    for (std::size_t i = link.begin; i < link.end; ++i) {
        const Glyph& glyph = parsed.glyphs[i];
        if (!glyph.cell) continue;
        if (line == glyph.line) {
            // Cells on a line follow each other from left to right and share their height, so only
            // the right edge has to move. Characters without a cell were skipped above and do not
            // split the box.
            box = Rect::MinMax(box.xMin(), box.yMin(), glyph.cell->xMax(), box.yMax());
            continue;
        }
        if (line) boxes.push_back(ToScreen(box));
        line = glyph.line;
        box = *glyph.cell;
    }
    if (line) boxes.push_back(ToScreen(box));
    return boxes;
}

const RichText::Link* RichText::FindLinkAt(Vector2 screenPoint) const {
    const Parsed& parsed = Current();
    if (!laidOutFor_) return nullptr;
    const Vector3 local = transform()->InverseTransformPoint(Vector3(screenPoint, 0));
    // Each character carries its innermost link, so nested links resolve by themselves.
    for (const Glyph& glyph : parsed.glyphs) {
        // The first cell in text order that contains the point decides. If its character belongs
        // to no link the answer is null, without looking further.
        if (!glyph.cell || !glyph.cell->Contains({local.x, local.y})) continue;
        const int link = parsed.runs[glyph.run].style.link;
        return link < 0 ? nullptr : &parsed.links[static_cast<std::size_t>(link)];
    }
    return nullptr;
}

std::optional<std::string> RichText::GetLinkAt(Vector2 screenPoint) const {
    if (const Link* link = FindLinkAt(screenPoint)) return link->href;
    return std::nullopt;
}

void RichText::OnPointerClick(PointerEventData& data) {
    // A copy: a listener may change the text, and with it the links.
    if (auto href = GetLinkAt(data.position)) onLinkClick.Invoke(*href);
}

void RichText::Reflect(FieldVisitor& visitor) {
    Text::Reflect(visitor);
    // The cached parse and layout need no reset when a field is written, because Current()
    // compares the fields with the values it last used.
    visitor.Field("supportRichText", supportRichText);
}

}  // namespace engine
