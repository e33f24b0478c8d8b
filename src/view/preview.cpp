// Rendering a .BBS or .ANS report for the terminal.
#include "view/preview.h"

#include "common/cp437.h"
#include "view/report_pieces.h"

namespace marfin::view {

std::string RenderForTerminal(std::string_view report) {
    std::string out;
    // Only an estimate to save reallocations: a code page 437 byte above 0x7F takes two or three
    // bytes in UTF-8, and the string still grows when needed.
    out.reserve(report.size() * 2);
    for (const Piece& piece : SplitReport(report)) {
        switch (piece.kind) {
            case PieceKind::Glyph:
                // The cast keeps bytes from 0x80 up from turning negative where char is signed.
                out += Cp437Glyph(static_cast<unsigned char>(piece.bytes[0]));
                break;
            case PieceKind::LineEnd:
                out += "\n";
                break;
            case PieceKind::Colour:
            case PieceKind::Cursor:
                out += piece.bytes;
                break;
            case PieceKind::ClearScreen:
                // Homes the cursor, then erases the screen.
                out += "\x1b[H\x1b[2J";
                break;
            case PieceKind::DisplayCode:
            case PieceKind::Dropped:
                break;
        }
    }
    out += "\x1b[0m";
    return out;
}

}  // namespace marfin::view
