// Box lines of the reports' style, and the two palettes.
#include "report/box_lines.h"

#include <algorithm>

#include "common/error.h"
#include "common/number.h"
#include "common/version.h"

namespace marfin::report {

namespace {

// Builds boxed report text by appending to one DisplayText, piece after piece and line after line.
// A colour stays in force until the next one is put out, and the drawing functions share that
// state: Box::Close and the edge lines leave the frame colour behind, so a following line may go
// without a lead. A caller that writes its own inside calls Open, then exactly inner characters,
// then Close. TitleBox and CellBox put whole boxes together from these calls.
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
    // Bottom breaks out of the switch to reach this return, so the function has a result on every
    // path.
    return {glyph::kBottomLeft, glyph::kBottomRight, glyph::kDividerBottom};
}

}  // namespace

// Value-initialised views are empty, so putting out a colour appends nothing and the same drawing
// calls give plain text.
Palette PlainPalette() { return {}; }

Palette ColourSequenceTable() {
    // The order must follow the Colour enumerators, whose values index this array: Cyan is 3 and
    // picks "\x1b[36m".
    return {
        {"\x1b[1;30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[37m", "\x1b[1;33m", "\x1b[31m"}};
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
    // The divider takes one of the inner characters. An inner width of 75 gives 37 on each side of
    // it; an even width puts the extra character on the right. inner must be at least 1, as the
    // subtraction is unsigned.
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
    // The comparison keeps the unsigned subtraction from wrapping. With inner at 75, a label of 6
    // characters uses 8 with its blanks and leaves 67 to draw.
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

void CheckFigureWidth(std::int64_t value, std::size_t width, const std::string& what,
                      std::string_view where) {
    if (!FitsWidth(value, width)) {
        throw Error(what + " " + DecimalText(value) + " is wider than its " +
                    std::to_string(width) + "-character column in " + std::string(where));
    }
}

void RightAligned(DisplayText& text, std::string_view value, columns::Column column,
                  Colour colour) {
    // A value as wide as its column or wider gets no blanks and is written whole. In a column of
    // width 13, "123" gets 10 blanks before it.
    text.Blanks(value.size() < column.width ? column.width - value.size() : 0);
    text << colour << value;
    text.Blanks(column.blanks_after);
}

void Figure(DisplayText& text, std::int64_t value, columns::Column column, Colour colour) {
    RightAligned(text, DecimalText(value), column, colour);
}

void BlankLine(DisplayText& text, std::size_t width) {
    text.Blanks(width);
    text.EndLine();
}

void OpeningLines(DisplayText& text) {
    text << Colour::White << "@MOREON@@BREAKON@@CLS@";
    text.EndLine();
    text.Blanks(columns::kProductIndent)
        << Colour::Green << "MarrowfinchTallySheet " << kShortVersion;
    text.EndLine();
}

void ClosingLines(DisplayText& text) {
    text << Colour::DarkGrey;
    text.Blanks(columns::kFooterIndent)
        << "Marfin " << kShortVersion << " * Oakmire Software * (555) 555-0147";
    text.EndLine();
    BlankLine(text, columns::kClosingWidth);
    text << Colour::White << "@PAUSE@";
    text.EndLine();
}

namespace {

std::size_t LengthOf(const TitleLine& line) {
    std::size_t length = 0;
    for (const TitlePiece& piece : line) length += piece.text.size();
    return length;
}

}  // namespace

void TitleBox(DisplayText& text, std::span<const TitleLine> lines) {
    std::size_t inner = 0;
    for (const TitleLine& line : lines) inner = std::max(inner, LengthOf(line));
    std::size_t width = inner + 2;
    // With a kBoxWidth of 77, a longest line of 41 makes the title 43 wide and the margin 17. A
    // title at least as wide as the boxes below starts at the left edge.
    Box title{width < columns::kBoxWidth ? (columns::kBoxWidth - width) / 2 : 0, inner};
    title.Line(text, Edge::Top, kFrame);
    for (const TitleLine& line : lines) {
        std::size_t fill = inner - LengthOf(line);
        title.Open(text);
        // The loop below puts the left half of the fill after the first piece's colour; a line
        // without pieces skips that loop and needs it here.
        if (line.empty()) text.Blanks(fill / 2);
        std::optional<Colour> in_force;
        for (const TitlePiece& piece : line) {
            // An empty in_force differs from every colour, so the first piece puts its colour out
            // even when it is the frame's.
            if (piece.colour != in_force) text << piece.colour;
            if (!in_force) text.Blanks(fill / 2);
            in_force = piece.colour;
            text << piece.text;
        }
        // The right half takes what the division dropped: a fill of 5 is 2 on the left and 3 here.
        text.Blanks(fill - fill / 2);
        title.Close(text);
    }
    title.Line(text, Edge::Bottom);
}

void CellBox(DisplayText& text, std::string_view label, std::size_t rows, std::size_t right_cells,
             const CellWriter& cell) {
    Box box;
    BlankLine(text, columns::kSpacerWidth);
    box.LabelledTop(text, label, Colour::White);
    box.TextLine(text, columns::kCellHeadings, kHeading, kFrame);
    box.DividedLine(text, Edge::Rule);
    for (std::size_t row = 0; row < rows; ++row) {
        // The left cell's number colour follows its blank, the right cell's comes before it.
        box.Open(text, kFrame);
        text << ' ' << Colour::Cyan;
        cell(text, row, false);
        text << ' ' << kFrame << glyph::kVertical;
        // Five cells come as 3 rows with 2 right cells, so row 2 takes the other branch, where
        // kCell blanks stand for the cell and the blank on either side of it.
        if (row < right_cells) {
            text << Colour::Cyan << ' ';
            cell(text, row, true);
            text << ' ';
        } else {
            text.Blanks(columns::kCell);
        }
        box.Close(text);
    }
    box.DividedLine(text, Edge::Bottom, kFrame);
}

}  // namespace marfin::report
