// Number forms: the count rule used wherever a count is read from text, the shortest
// decimal text, and right-justified decimal in a fixed-width field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marfin {

// Skip leading blanks, tabs and line feeds; an optional sign; digits, optionally "." and
// digits. Anything else ends the number; no digits gives 0; a fraction counts as its whole
// part. Values too large for 64 bits stop growing at the limit.
std::int64_t ParseCount(std::string_view text);

// Shortest decimal text: no blank, a minus sign for a negative value.
std::string DecimalText(std::int64_t value);

// Whether the decimal text of value fits width characters.
bool FitsWidth(std::int64_t value, std::size_t width);

// The decimal text with blanks in front to fill width, written into field (width
// bytes); false, and the field untouched, when the value is wider.
bool WriteRightJustified(std::int64_t value, char* field, std::size_t width);

}  // namespace marfin
