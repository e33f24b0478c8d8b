// The reports' box style: display file text built line by line, code page 437 single-line
// boxes, and the colour of each piece named and looked up in a palette, which holds the
// ANSI colour sequences for a colour display file and nothing for a plain one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_columns.h"

namespace marfin::report {

// The colours of the colour sequence table, and the red of a bulletin's drop.
enum class Colour : std::uint8_t { DarkGrey, Blue, Green, Cyan, White, Yellow, Red };

// What each colour puts into the text.
struct Palette {
    std::array<std::string_view, 7> sequences;
    std::string_view operator[](Colour c) const { return sequences[static_cast<std::size_t>(c)]; }
};

Palette PlainPalette();         // nothing for every colour
Palette ColourSequenceTable();  // ESC "[1;30m", "[34m", "[32m", "[36m", "[37m", "[1;33m", "[31m"

// The box style's own colours: the frame, and the headings inside a box.
constexpr Colour kFrame = Colour::Blue;
constexpr Colour kHeading = Colour::Yellow;

// Code page 437 single-line box drawing.
namespace glyph {
constexpr char kTopLeft = '\xDA', kHorizontal = '\xC4', kTopRight = '\xBF', kVertical = '\xB3',
               kBottomLeft = '\xC0', kBottomRight = '\xD9', kRuleLeft = '\xC3', kRuleRight = '\xB4',
               kDividerTop = '\xC2', kDividerBottom = '\xC1';
}

// The text of a display file: pieces appended in order, each line ended by CR LF.
class DisplayText {
public:
    explicit DisplayText(const Palette& palette) : palette_(palette) {}
    DisplayText& operator<<(std::string_view text) {
        out_ += text;
        return *this;
    }
    DisplayText& operator<<(char c) {
        out_ += c;
        return *this;
    }
    DisplayText& operator<<(Colour c) {
        out_ += palette_[c];
        return *this;
    }
    DisplayText& Blanks(std::size_t n) {
        out_.append(n, ' ');
        return *this;
    }
    DisplayText& Repeat(std::size_t n, char c) {
        out_.append(n, c);
        return *this;
    }
    void EndLine() { out_ += "\r\n"; }
    void Reserve(std::size_t bytes) { out_.reserve(bytes); }
    std::string Take() { return std::move(out_); }

private:
    const Palette& palette_;
    std::string out_;
};

// A horizontal edge of a box: its top, a rule inside it, or its bottom.
enum class Edge { Top, Rule, Bottom };

// A box: the blanks to its left and the width between its sides. Each call writes one
// whole line; lead is the colour put out first, where the line needs one (a line without
// it is written while the frame colour is still in force).
struct Box {
    std::size_t margin = 0;
    std::size_t inner = columns::kBoxInner;

    // Corner, a horizontal line across, corner.
    void Line(DisplayText& text, Edge edge, std::optional<Colour> lead = {}) const;
    // The same, divided in the middle into two cells of a network box.
    void DividedLine(DisplayText& text, Edge edge, std::optional<Colour> lead = {}) const;
    // The top with a label between blanks in the label's colour, then the line on in the
    // frame colour.
    void LabelledTop(DisplayText& text, std::string_view label, Colour label_colour) const;
    // The left side (after the margin and lead), for a line whose inside the caller writes.
    void Open(DisplayText& text, std::optional<Colour> lead = {}) const;
    // The right side in the frame colour, and the line end.
    void Close(DisplayText& text) const;
    // A whole line of text inside the box, text being exactly inner characters.
    void TextLine(DisplayText& text, std::string_view inside, Colour colour,
                  std::optional<Colour> lead = {}) const;
};

// Stops the run, naming what and where ("the totals box"), when value is wider than its
// column of width characters.
void CheckFigureWidth(std::int64_t value, std::size_t width, const std::string& what,
                      std::string_view where);

// A text right-aligned in its column, with its colour and the blanks after it. The text
// must fit: the model that holds it has checked its width.
void RightAligned(DisplayText& text, std::string_view value, columns::Column column, Colour colour);
// A figure the same way.
void Figure(DisplayText& text, std::int64_t value, columns::Column column, Colour colour);

// The blanks of a line with no box: before each box and before the pause code.
void BlankLine(DisplayText& text, std::size_t width);

// What every display file of the box style begins with: the display codes that clear the
// caller's screen and let the BBS pause it, and the product line.
void OpeningLines(DisplayText& text);
// And what it ends with: the footer, the closing blank line and the pause code.
void ClosingLines(DisplayText& text);

// A line of the title box: pieces of text, each in its colour.
struct TitlePiece {
    Colour colour;
    std::string_view text;
};
using TitleLine = std::vector<TitlePiece>;

// The title box, centred over the boxes below it and as wide as its longest line: each
// line centred in it (an odd blank to the right), a colour put out only where it changes.
void TitleBox(DisplayText& text, std::span<const TitleLine> lines);

// A box of two cells to a row under a label, as a network's conferences are shown: the
// label, the cell headings, a rule divided in the middle, the rows, the divided bottom.
// Each row has its left cell; the first right_cells rows have a right cell too. cell
// writes one cell's 35 characters between its blanks, with the number colour in force.
using CellWriter = std::function<void(DisplayText& text, std::size_t row, bool right)>;
void CellBox(DisplayText& text, std::string_view label, std::size_t rows, std::size_t right_cells,
             const CellWriter& cell);

}  // namespace marfin::report
