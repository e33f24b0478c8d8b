// A report as a BBS caller sees it, for a UTF-8 terminal: code page 437 bytes become
// their glyphs, colour sequences and cursor codes pass through, any other control
// sequence is dropped, the BBS's @-codes are acted on (@CLS@ clears the screen) or left
// out, and the attributes are reset at the end.
#pragma once

#include <string>
#include <string_view>

#include "view/text_output.h"

namespace marfin::view {

void RenderForTerminal(std::string_view report, TextOutput& out);
std::string RenderForTerminal(std::string_view report);

}  // namespace marfin::view
