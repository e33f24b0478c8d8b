// Count parsing and decimal forms; ASCII rules only, no locale.
#include "common/number.h"

#include <limits>

namespace marfin {

std::int64_t ParseCount(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    // A fraction that may follow counts for nothing: the whole part is the count.
    return negative ? -value : value;
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

std::optional<std::string> RightJustified(std::int64_t value, std::size_t width) {
    std::string digits = DecimalText(value);
    if (digits.size() > width) return std::nullopt;
    return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace marfin
