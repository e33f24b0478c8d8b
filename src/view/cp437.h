// Code page 437 to UTF-8, for showing the BBS's files on a Linux terminal.
#pragma once

#include <string_view>

namespace marfin::view {

// The UTF-8 text of the glyph the PC shows for byte (a blank for 0).
std::string_view Cp437Glyph(unsigned char byte);

}  // namespace marfin::view
