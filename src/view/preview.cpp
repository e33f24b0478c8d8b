// Rendering a .BBS or .ANS report for the terminal.
#include "view/preview.h"

#include "common/cp437.h"
#include "view/report_pieces.h"

namespace marfin::view {

void RenderForTerminal(std::string_view report, TextOutput& out) {
    PieceReader pieces(report);
    for (Piece piece{}; pieces.Next(piece);) {
        switch (piece.kind) {
            case PieceKind::Glyph:
                out << Cp437Glyph(static_cast<unsigned char>(piece.bytes[0]));
                break;
            case PieceKind::LineEnd:
                out << '\n';
                break;
            case PieceKind::Colour:
            case PieceKind::Cursor:
                out << piece.bytes;
                break;
            case PieceKind::ClearScreen:
                out << "\x1b[H\x1b[2J";
                break;
            case PieceKind::DisplayCode:
            case PieceKind::Dropped:
                break;
        }
    }
    out << "\x1b[0m";
}

std::string RenderForTerminal(std::string_view report) {
    std::string text;
    TextOutput out(AppendTo(text));
    RenderForTerminal(report, out);
    out.Flush();
    return text;
}

}  // namespace marfin::view
