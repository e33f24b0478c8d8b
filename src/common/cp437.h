// Code page 437 to UTF-8 and back: the glyph the PC shows for each byte of the BBS's files,
// for a Linux terminal, a web page, the mail history or a UTF-8 export.
#pragma once

#include <string>
#include <string_view>

namespace marfin {

// The UTF-8 text of the glyph the PC shows for byte (a blank for 0).
std::string_view Cp437Glyph(unsigned char byte);

// The UTF-8 text of code page 437 bytes, each as its glyph.
std::string Cp437Text(std::string_view cp437);

// Whether Cp437Text of the bytes brings them back through Cp437Bytes: every byte but NUL,
// whose glyph is a blank.
bool Cp437RoundTrips(std::string_view cp437);

// The code page 437 bytes of UTF-8 text: each glyph of the table as its byte (the blank as
// 32); a character that is no glyph of the table, or a byte that is not UTF-8, as unknown.
std::string Cp437Bytes(std::string_view text, char unknown = '?');

// Whether UTF-8 name a comes before b in the order of their code page 437 bytes: the order
// the BBS's names had before they were stored as UTF-8.
bool Cp437Less(std::string_view a, std::string_view b);

}  // namespace marfin
