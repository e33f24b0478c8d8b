// Code page 437 to UTF-8: the glyph the PC shows for each byte of the BBS's files, for a
// Linux terminal, a web page or a UTF-8 export.
#pragma once

#include <string>
#include <string_view>

namespace marfin {

// The UTF-8 text of the glyph the PC shows for byte (a blank for 0).
std::string_view Cp437Glyph(unsigned char byte);

// The UTF-8 text of code page 437 bytes, each as its glyph.
std::string Cp437Text(std::string_view cp437);

}  // namespace marfin
