// Fixed-width fields of the BBS's records: NUL-ended name fields and blank-filled text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marfin {

// The text of a NUL-ended field: its bytes before the first NUL, or nothing when the
// field holds no NUL at all (a broken record).
std::optional<std::string_view> FieldText(std::string_view field);

// Fitted to width: cut, or filled on the right with blanks.
std::string Fit(std::string_view text, std::size_t width);

// Blanks (code 32 only) removed from the end.
std::string_view TrimTrailingBlanks(std::string_view text);

// text.substr(pos, n) that yields only what the text has.
std::string_view Columns(std::string_view text, std::size_t pos, std::size_t n);

}  // namespace marfin
