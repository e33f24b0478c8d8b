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

bool FitsWidth(std::int64_t value, std::size_t width) {
    // width digits hold up to 10^width - 1; with its sign a negative value has one fewer.
    if (width == 0) return false;
    if (width >= 20) return true;
    if (width == 19) return value > -1000000000000000000;  // every positive value fits
    std::int64_t limit = 1;
    for (std::size_t i = 0; i < width; ++i) limit *= 10;
    return value < limit && value > -limit / 10;
}

bool WriteRightJustified(std::int64_t value, char* field, std::size_t width) {
    char digits[24];
    std::size_t n = 0;
    // Digits from the right; the magnitude is taken unsigned so the most negative value fits.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    if (n > width) return false;
    std::size_t fill = width - n;
    for (std::size_t i = 0; i < fill; ++i) field[i] = ' ';
    for (std::size_t i = 0; i < n; ++i) field[fill + i] = digits[n - 1 - i];
    return true;
}

}  // namespace marfin
