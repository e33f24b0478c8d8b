// A report cut into what a BBS caller's terminal acts on: glyph bytes, line ends, colour
// sequences, cursor codes and the BBS's @-codes. Any other control sequence in the data
// (device queries, the alternate screen, window titles, clipboard writes) is marked as
// dropped, so that no viewer ever hands it to the sysop's terminal.
#pragma once

#include <string_view>
#include <vector>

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

std::vector<Piece> SplitReport(std::string_view report);

}  // namespace marfin::view
