// Box lines of the reports' style, and the two palettes.
#include "report/box_lines.h"

#include "common/number.h"

namespace marfin::report {

namespace {

struct Corners {
    char left, right, divider;
};

constexpr Corners CornersOf(Edge edge) {
    switch (edge) {
        case Edge::Top:
            return {glyph::kTopLeft, glyph::kTopRight, glyph::kDividerTop};
        case Edge::Rule:
            return {glyph::kRuleLeft, glyph::kRuleRight, glyph::kDividerTop};
        case Edge::Bottom:
            break;
    }
    return {glyph::kBottomLeft, glyph::kBottomRight, glyph::kDividerBottom};
}

}  // namespace

Palette PlainPalette() { return {}; }

Palette ColourSequenceTable() {
    return {{"\x1b[1;30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[37m", "\x1b[1;33m"}};
}

void Box::Line(DisplayText& text, Edge edge, std::optional<Colour> lead) const {
    Corners c = CornersOf(edge);
    if (lead) text << *lead;
    text.Blanks(margin) << c.left;
    text.Repeat(inner, glyph::kHorizontal) << c.right;
    text.EndLine();
}

void Box::DividedLine(DisplayText& text, Edge edge, std::optional<Colour> lead) const {
    Corners c = CornersOf(edge);
    std::size_t left = (inner - 1) / 2;
    if (lead) text << *lead;
    text.Blanks(margin) << c.left;
    text.Repeat(left, glyph::kHorizontal) << c.divider;
    text.Repeat(inner - 1 - left, glyph::kHorizontal) << c.right;
    text.EndLine();
}

void Box::LabelledTop(DisplayText& text, std::string_view label, Colour label_colour) const {
    // A label too long for the box (never one of the report's) gets no line after it.
    std::size_t used = label.size() + 2;
    text << kFrame;
    text.Blanks(margin) << glyph::kTopLeft << label_colour << ' ' << label << ' ' << kFrame;
    text.Repeat(used < inner ? inner - used : 0, glyph::kHorizontal) << glyph::kTopRight;
    text.EndLine();
}

void Box::Open(DisplayText& text, std::optional<Colour> lead) const {
    if (lead) text << *lead;
    text.Blanks(margin) << glyph::kVertical;
}

void Box::Close(DisplayText& text) const {
    text << kFrame << glyph::kVertical;
    text.EndLine();
}

void Box::TextLine(DisplayText& text, std::string_view inside, Colour colour,
                   std::optional<Colour> lead) const {
    Open(text, lead);
    text << colour << inside;
    Close(text);
}

void Figure(DisplayText& text, std::int64_t value, columns::Column column, Colour colour) {
    std::string digits = DecimalText(value);
    text.Blanks(digits.size() < column.width ? column.width - digits.size() : 0);
    text << colour << digits;
    text.Blanks(column.blanks_after);
}

void BlankLine(DisplayText& text, std::size_t width) {
    text.Blanks(width);
    text.EndLine();
}

}  // namespace marfin::report
