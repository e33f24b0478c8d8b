// Recognising the sequences a report may hold, byte by byte as a terminal would.
#include "view/report_pieces.h"

#include <algorithm>
#include <cstddef>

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

// ESC intermediates final (ESC c resets the terminal, ESC 7 saves the cursor), or 0.
std::size_t EscapeSequenceLength(std::string_view text) {
    std::size_t i = 1;
    while (i < text.size() && IsIntermediate(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) return 0;
    auto c = static_cast<unsigned char>(text[i]);
    return c >= 0x30 && c <= 0x7E ? i + 1 : 0;
}

}  // namespace

// A control string (ESC ] window title or clipboard, ESC P device control, ESC X, ESC ^,
// ESC _) up to its BEL or ESC \ terminator, or 0 when it is not terminated. A search that
// finds no terminator is not made again for a later start: none would find one either.
std::size_t PieceReader::ControlStringLength(std::size_t start) {
    if (start >= unterminated_from_) return 0;
    for (std::size_t i = start + 2; i < report_.size(); ++i) {
        if (report_[i] == kBel) return i + 1 - start;
        if (report_[i] == kEsc && i + 1 < report_.size() && report_[i + 1] == '\\') {
            return i + 2 - start;
        }
    }
    unterminated_from_ = start;
    return 0;
}

bool PieceReader::Next(Piece& piece) {
    if (at_ >= report_.size()) return false;
    std::string_view rest = report_.substr(at_);
    piece = {PieceKind::Glyph, rest.substr(0, 1)};
    if (rest[0] == kEsc && rest.size() >= 2) {
        // The piece that begins with ESC; a lone ESC is its glyph.
        PieceKind kind = PieceKind::Dropped;
        std::size_t n = 0;
        if (rest[1] == '[') {
            n = ControlSequenceLength(rest, kind);
        } else if (std::string_view("]PX^_").find(rest[1]) != std::string_view::npos) {
            n = ControlStringLength(at_);
        } else {
            n = EscapeSequenceLength(rest);
        }
        if (n != 0) piece = {kind, rest.substr(0, n)};
    } else if (rest[0] == '\r' && rest.size() >= 2 && rest[1] == '\n') {
        piece = {PieceKind::LineEnd, rest.substr(0, 2)};
    } else if (rest[0] == '@') {
        // Most bytes are glyphs: only an @ begins a display code.
        if (rest.starts_with("@CLS@")) {
            piece = {PieceKind::ClearScreen, rest.substr(0, 5)};
        } else {
            for (std::string_view code : kDisplayCodes) {
                if (rest.starts_with(code)) piece = {PieceKind::DisplayCode, code};
            }
        }
    }
    at_ += piece.bytes.size();
    return true;
}

std::string_view ColourParameters(const Piece& colour) {
    return colour.bytes.substr(2, colour.bytes.size() - 3);
}

}  // namespace marfin::view
