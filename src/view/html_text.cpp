// Escaping, code page 437 glyphs and title text for the page; the colours from the VGA table.
#include "view/html_text.h"

#include <cstdint>

#include "common/cp437.h"
#include "common/pc_palette.h"
#include "common/utf8.h"

namespace marfin::view {

namespace {

// The noncharacters: U+FDD0 to U+FDEF and the last two code points of every plane.
bool IsNoncharacter(char32_t code) {
    // The mask drops the lowest bit and the plane number, so one test covers both code points in
    // each plane: 0x1FFFF becomes 0xFFFE.
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

}  // namespace

void AppendEscaped(TextOutput& out, std::string_view text) {
    // Going byte by byte cannot split a character: in UTF-8 every byte of a longer sequence is
    // 0x80 or above, so none equals these five.
    for (char c : text) {
        switch (c) {
            case '<':
                out << "&lt;";
                break;
            case '>':
                out << "&gt;";
                break;
            case '&':
                out << "&amp;";
                break;
            case '"':
                out << "&quot;";
                break;
            case '\'':
                out << "&#39;";
                break;
            default:
                out << c;
        }
    }
}

void AppendCp437(TextOutput& out, std::string_view bytes) {
    // A plain char may be signed; without the cast a byte from 0x80 up could reach the glyph
    // lookup as a negative number.
    for (char byte : bytes) AppendEscaped(out, Cp437Glyph(static_cast<unsigned char>(byte)));
}

void AppendHistoryText(TextOutput& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t code = 0;
        std::size_t n = Utf8CharacterLength(utf8.substr(i), code);
        if (n == 0) {
            out << "\xEF\xBF\xBD";
            // A length of 0 would leave i where it is and loop forever; stepping one byte gives
            // each bad byte its own replacement character.
            n = 1;
        } else if (code < 0x20 || code == 0x7F) {
            AppendEscaped(out, Cp437Glyph(static_cast<unsigned char>(code)));
        } else {
            AppendEscaped(out, utf8.substr(i, n));
        }
        i += n;
    }
}

// The result is not escaped: a '<' comes out as it went in, so markup still needs AppendEscaped.
std::string TitleText(std::string_view title) {
    std::string text;
    for (std::size_t i = 0; i < title.size();) {
        char32_t code = 0;
        std::size_t n = Utf8CharacterLength(title.substr(i), code);
        if (n == 0) {
            text += "\xEF\xBF\xBD";
            n = 1;
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            text += ' ';
        } else if (IsNoncharacter(code)) {
            // Noncharacters are well-formed UTF-8 and pass the length check, so they need this
            // test; the whole sequence becomes one replacement character.
            text += "\xEF\xBF\xBD";
        } else {
            text += title.substr(i, n);
        }
        i += n;
    }
    return text;
}

std::string ColourText(int pc_colour) {
    constexpr char kHex[] = "0123456789abcdef";
    // The mask keeps the index within 0 to 15 whatever number is passed.
    const Rgb& rgb = kVgaPalette[static_cast<std::size_t>(pc_colour) & 15];
    std::uint8_t channels[] = {rgb.red, rgb.green, rgb.blue};
    bool short_form = true;
    // One channel with unequal digits rules out the short form for all three: aa, 55, 00 shortens
    // to "#a50", but a single a5 forces six digits.
    for (std::uint8_t c : channels) short_form = short_form && (c >> 4) == (c & 15);
    std::string text = "#";
    for (std::uint8_t c : channels) {
        text += kHex[c >> 4];
        if (!short_form) text += kHex[c & 15];
    }
    return text;
}

}  // namespace marfin::view
