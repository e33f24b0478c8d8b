// Recognising the sequences a report may hold, byte by byte as a terminal would.
#include "view/report_pieces.h"

#include <algorithm>

namespace marfin::view {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

constexpr std::string_view kDisplayCodes[] = {"@PAUSE@", "@MOREON@", "@MOREOFF@", "@BREAKON@",
                                              "@BREAKOFF@"};

bool IsParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// A control sequence a report may use: colour, or moving the cursor and erasing, with
// plain decimal parameters only. Private forms ("?1049h") and erasing the scrollback
// ("3J") are not among them.
PieceKind KindOfControlSequence(std::string_view parameters, std::string_view intermediates,
                                char final) {
    bool plain = std::all_of(parameters.begin(), parameters.end(),
                             [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
    if (!plain || !intermediates.empty()) return PieceKind::Dropped;
    if (final == 'm') return PieceKind::Colour;
    if (std::string_view("HfABCDsu").find(final) != std::string_view::npos) {
        return PieceKind::Cursor;
    }
    if (final == 'J' || final == 'K') {
        bool erase_in_view =
            parameters.empty() || parameters == "0" || parameters == "1" || parameters == "2";
        return erase_in_view ? PieceKind::Cursor : PieceKind::Dropped;
    }
    return PieceKind::Dropped;
}

// ESC [ parameters intermediates final, or 0 when text does not hold a whole one.
std::size_t ControlSequenceLength(std::string_view text, PieceKind& kind) {
    std::size_t i = 2;
    while (i < text.size() && IsParameter(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t intermediates_start = i;
    while (i < text.size() && IsIntermediate(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || !IsFinal(static_cast<unsigned char>(text[i]))) return 0;
    kind =
        KindOfControlSequence(text.substr(2, intermediates_start - 2),
                              text.substr(intermediates_start, i - intermediates_start), text[i]);
    return i + 1;
}

// A control string (ESC ] window title or clipboard, ESC P device control, ESC X, ESC ^,
// ESC _) up to its BEL or ESC \ terminator, or 0 when it is not terminated.
std::size_t ControlStringLength(std::string_view text) {
    for (std::size_t i = 2; i < text.size(); ++i) {
        if (text[i] == kBel) return i + 1;
        if (text[i] == kEsc && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
    }
    return 0;
}

// ESC intermediates final (ESC c resets the terminal, ESC 7 saves the cursor), or 0.
std::size_t EscapeSequenceLength(std::string_view text) {
    std::size_t i = 1;
    while (i < text.size() && IsIntermediate(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) return 0;
    auto c = static_cast<unsigned char>(text[i]);
    return c >= 0x30 && c <= 0x7E ? i + 1 : 0;
}

// The piece that begins at text[0], which is ESC; a lone ESC is its glyph.
Piece EscapePiece(std::string_view text) {
    if (text.size() >= 2) {
        PieceKind kind = PieceKind::Dropped;
        std::size_t n = 0;
        if (text[1] == '[') {
            n = ControlSequenceLength(text, kind);
        } else if (std::string_view("]PX^_").find(text[1]) != std::string_view::npos) {
            n = ControlStringLength(text);
        } else {
            n = EscapeSequenceLength(text);
        }
        if (n != 0) return {kind, text.substr(0, n)};
    }
    return {PieceKind::Glyph, text.substr(0, 1)};
}

}  // namespace

std::vector<Piece> SplitReport(std::string_view report) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < report.size();) {
        std::string_view rest = report.substr(i);
        Piece piece{PieceKind::Glyph, rest.substr(0, 1)};
        if (rest[0] == kEsc) {
            piece = EscapePiece(rest);
        } else if (rest.substr(0, 2) == "\r\n") {
            piece = {PieceKind::LineEnd, rest.substr(0, 2)};
        } else if (rest.substr(0, 5) == "@CLS@") {
            piece = {PieceKind::ClearScreen, rest.substr(0, 5)};
        } else if (rest[0] == '@') {
            for (std::string_view code : kDisplayCodes) {
                if (rest.substr(0, code.size()) == code) piece = {PieceKind::DisplayCode, code};
            }
        }
        pieces.push_back(piece);
        i += piece.bytes.size();
    }
    return pieces;
}

}  // namespace marfin::view
