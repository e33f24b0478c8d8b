// A report cut into what a BBS caller's terminal acts on: glyph bytes, line ends, colour
// sequences, cursor codes and the BBS's @-codes. Any other control sequence in the data
// (device queries, the alternate screen, window titles, clipboard writes) is marked as
// dropped, so that no viewer ever hands it to the sysop's terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace marfin::view {

enum class PieceKind {
    Glyph,        // one code page 437 byte, shown as its glyph
    LineEnd,      // CR LF
    Colour,       // ESC [ ... m: select graphic rendition
    Cursor,       // ESC [ ... H, f, A to D, J or K (erase up to the whole screen), s, u
    ClearScreen,  // @CLS@
    DisplayCode,  // @PAUSE@, @MOREON@, @MOREOFF@, @BREAKON@, @BREAKOFF@: nothing shown
    Dropped,      // any other escape or control sequence: never passed on
};

struct Piece {
    PieceKind kind;
    std::string_view bytes;
};

// The pieces of a report one after another, in time linear in the report's length.
class PieceReader {
public:
    explicit PieceReader(std::string_view report) : report_(report) {}

    // The next piece, or false at the end of the report.
    bool Next(Piece& piece);
    // Where the next piece begins.
    std::size_t Position() const { return at_; }

private:
    std::size_t ControlStringLength(std::size_t start);

    std::string_view report_;
    std::size_t at_ = 0;
    // No control string that begins at or after this position is ever terminated.
    std::size_t unterminated_from_ = std::string_view::npos;
};

// The parameters of a colour sequence: the bytes between ESC [ and m.
std::string_view ColourParameters(const Piece& colour);

}  // namespace marfin::view
