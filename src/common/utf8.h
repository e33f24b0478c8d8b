// UTF-8 as Linux terminals and web pages read it: which bytes make one well-formed
// character, for the cause lines and the web page's title.
#pragma once

#include <cstddef>
#include <string_view>

namespace marfin {

// The length of the well-formed UTF-8 character that text begins with (1 to 4 bytes), and
// its code point in code; 0 when the bytes there are not one: a stray continuation byte,
// an overlong form, a surrogate, a value past U+10FFFF, a sequence cut short, or no byte.
std::size_t Utf8CharacterLength(std::string_view text, char32_t& code);

}  // namespace marfin
