// Text on the web page: every byte of a report or of the history a character of the page's
// text, escaped where HTML would take it for markup, and the PC's colours as the page
// writes them.
#pragma once

#include <string>
#include <string_view>

#include "view/text_output.h"

namespace marfin::view {

// text, UTF-8, with the five characters that HTML gives a meaning escaped.
void AppendEscaped(TextOutput& out, std::string_view text);

// A name of the BBS's files (code page 437 bytes) as its PC glyphs, escaped.
void AppendCp437(TextOutput& out, std::string_view bytes);

// A name from the mail history (UTF-8, a BBS name's glyphs) as page text, escaped: each
// well-formed character kept, a control character (C0 or DEL) as the PC's glyph of that
// byte, a byte that is no UTF-8 as the replacement character.
void AppendHistoryText(TextOutput& out, std::string_view utf8);

// A title as page text: well-formed UTF-8 kept, control characters (C0, DEL and C1) as
// blanks, noncharacters and any byte that is no UTF-8 as the replacement character.
std::string TitleText(std::string_view title);

// A PC colour (0 to 15) as CSS and SVG write it: three hex digits ("#a50") where each
// channel's two digits are the same, as in every VGA colour, else six.
std::string ColourText(int pc_colour);

}  // namespace marfin::view
