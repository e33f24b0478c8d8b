// Code page 437 as the PC shows it: every byte a glyph, the control range included, and
// each glyph back to its byte.
#include "common/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/utf8.h"

namespace marfin {

namespace {
// Eight glyphs to a row, bytes 0x00 to 0xFF.
// clang-format off
const char* const kGlyphs[256] = {
    "\x20", "\xE2\x98\xBA", "\xE2\x98\xBB", "\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3", "\xE2\x99\xA0", "\xE2\x80\xA2",
    "\xE2\x97\x98", "\xE2\x97\x8B", "\xE2\x97\x99", "\xE2\x99\x82", "\xE2\x99\x80", "\xE2\x99\xAA", "\xE2\x99\xAB", "\xE2\x98\xBC",
    "\xE2\x96\xBA", "\xE2\x97\x84", "\xE2\x86\x95", "\xE2\x80\xBC", "\xC2\xB6", "\xC2\xA7", "\xE2\x96\xAC", "\xE2\x86\xA8",
    "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90", "\xE2\x88\x9F", "\xE2\x86\x94", "\xE2\x96\xB2", "\xE2\x96\xBC",
    "\x20", "\x21", "\x22", "\x23", "\x24", "\x25", "\x26", "\x27",
    "\x28", "\x29", "\x2A", "\x2B", "\x2C", "\x2D", "\x2E", "\x2F",
    "\x30", "\x31", "\x32", "\x33", "\x34", "\x35", "\x36", "\x37",
    "\x38", "\x39", "\x3A", "\x3B", "\x3C", "\x3D", "\x3E", "\x3F",
    "\x40", "\x41", "\x42", "\x43", "\x44", "\x45", "\x46", "\x47",
    "\x48", "\x49", "\x4A", "\x4B", "\x4C", "\x4D", "\x4E", "\x4F",
    "\x50", "\x51", "\x52", "\x53", "\x54", "\x55", "\x56", "\x57",
    "\x58", "\x59", "\x5A", "\x5B", "\x5C", "\x5D", "\x5E", "\x5F",
    "\x60", "\x61", "\x62", "\x63", "\x64", "\x65", "\x66", "\x67",
    "\x68", "\x69", "\x6A", "\x6B", "\x6C", "\x6D", "\x6E", "\x6F",
    "\x70", "\x71", "\x72", "\x73", "\x74", "\x75", "\x76", "\x77",
    "\x78", "\x79", "\x7A", "\x7B", "\x7C", "\x7D", "\x7E", "\xE2\x8C\x82",
    "\xC3\x87", "\xC3\xBC", "\xC3\xA9", "\xC3\xA2", "\xC3\xA4", "\xC3\xA0", "\xC3\xA5", "\xC3\xA7",
    "\xC3\xAA", "\xC3\xAB", "\xC3\xA8", "\xC3\xAF", "\xC3\xAE", "\xC3\xAC", "\xC3\x84", "\xC3\x85",
    "\xC3\x89", "\xC3\xA6", "\xC3\x86", "\xC3\xB4", "\xC3\xB6", "\xC3\xB2", "\xC3\xBB", "\xC3\xB9",
    "\xC3\xBF", "\xC3\x96", "\xC3\x9C", "\xC2\xA2", "\xC2\xA3", "\xC2\xA5", "\xE2\x82\xA7", "\xC6\x92",
    "\xC3\xA1", "\xC3\xAD", "\xC3\xB3", "\xC3\xBA", "\xC3\xB1", "\xC3\x91", "\xC2\xAA", "\xC2\xBA",
    "\xC2\xBF", "\xE2\x8C\x90", "\xC2\xAC", "\xC2\xBD", "\xC2\xBC", "\xC2\xA1", "\xC2\xAB", "\xC2\xBB",
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1", "\xE2\x95\xA2", "\xE2\x95\x96",
    "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97", "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90",
    "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xE2\x95\xA7",
    "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99", "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB",
    "\xE2\x95\xAA", "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",
    "\xCE\xB1", "\xC3\x9F", "\xCE\x93", "\xCF\x80", "\xCE\xA3", "\xCF\x83", "\xC2\xB5", "\xCF\x84",
    "\xCE\xA6", "\xCE\x98", "\xCE\xA9", "\xCE\xB4", "\xE2\x88\x9E", "\xCF\x86", "\xCE\xB5", "\xE2\x88\xA9",
    "\xE2\x89\xA1", "\xC2\xB1", "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "\xC3\xB7", "\xE2\x89\x88",
    "\xC2\xB0", "\xE2\x88\x99", "\xC2\xB7", "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2", "\xE2\x96\xA0", "\xC2\xA0",
};
// clang-format on
}  // namespace

// An unsigned char spans exactly the 256 entries of the table, so no range check is needed; a
// plain char would have to be cast first, as Cp437Text does.
std::string_view Cp437Glyph(unsigned char byte) { return kGlyphs[byte]; }

std::string Cp437Text(std::string_view cp437) {
    std::string text;
    // This is a lower bound only, since a glyph outside ASCII takes two or three bytes of UTF-8.
    text.reserve(cp437.size());
    for (char byte : cp437) {
        auto code = static_cast<unsigned char>(byte);
        // 0x7F is left out of the shortcut because the table gives it a glyph of its own, as it
        // does the bytes below 0x20.
        if (code >= 0x20 && code < 0x7F) {
            text += byte;  // printable ASCII is its own glyph
        } else {
            text += Cp437Glyph(code);
        }
    }
    return text;
}

// A NUL becomes a blank in Cp437Text and comes back as 32, so one NUL anywhere breaks the round
// trip. Empty input passes.
bool Cp437RoundTrips(std::string_view cp437) { return cp437.find('\0') == std::string_view::npos; }

namespace {

// Every glyph but the blank of byte 0, with its byte, in the order of the glyphs' code points.
using GlyphByte = std::pair<char32_t, unsigned char>;
// Inverts kGlyphs for Cp437Bytes. Byte 0 is left out because it shares its blank with byte 32,
// which leaves a single entry for code point 32.
std::array<GlyphByte, 255> GlyphBytes() {
    std::array<GlyphByte, 255> table{};
    for (int byte = 1; byte < 256; ++byte) {
        char32_t code = 0;
        Utf8CharacterLength(kGlyphs[byte], code);
        // Bytes start at 1 and slots at 0, so byte 1 goes to slot 0 and byte 255 to slot 254,
        // filling the array.
        table[static_cast<std::size_t>(byte - 1)] = {code, static_cast<unsigned char>(byte)};
    }
    // Pairs compare by code point first, which is the order the binary search in Cp437Bytes
    // depends on.
    std::sort(table.begin(), table.end());
    return table;
}

}  // namespace

std::string Cp437Bytes(std::string_view text, char unknown) {
    // Built on the first call and shared by later ones; the language makes this initialization
    // happen once even with several threads.
    static const std::array<GlyphByte, 255> kBytes = GlyphBytes();
    std::string bytes;
    bytes.reserve(text.size());
    // The loop has no step of its own: every path through the body must move at forward, by one
    // byte or by a whole character.
    for (std::size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {  // printable ASCII is its own glyph
            bytes += text[at++];
            continue;
        }
        // Control bytes also come this way. A line feed, code point 10, is no entry of the table
        // and so comes out as unknown, not as itself.
        char32_t code = 0;
        std::size_t length = Utf8CharacterLength(text.substr(at), code);
        // Only one byte is passed over when the text is malformed, so decoding can pick up again
        // at the very next byte. Three bad bytes in a row give three unknowns.
        if (length == 0) {
            bytes += unknown;
            ++at;
            continue;
        }
        at += length;
        // 0 is below every byte in the table, so {code, 0} sorts just before the entry for that
        // code point, and lower_bound lands on it if it exists.
        auto found = std::lower_bound(kBytes.begin(), kBytes.end(), GlyphByte{code, 0});
        // A miss leaves found at the end or at the next higher code point. The end test must come
        // first, since the end may not be dereferenced.
        bytes += found != kBytes.end() && found->first == code ? static_cast<char>(found->second)
                                                               : unknown;
    }
    return bytes;
}

// std::string compares its characters as unsigned bytes, so 0x80 and above sort after ASCII.
// Characters without a byte all count as '?', so two different names may compare as neither before
// the other; a container ordered by this would take them for one key.
bool Cp437Less(std::string_view a, std::string_view b) { return Cp437Bytes(a) < Cp437Bytes(b); }

}  // namespace marfin
