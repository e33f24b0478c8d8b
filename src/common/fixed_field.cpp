// Fixed-width field rules shared by every record layout.
#include "common/fixed_field.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace marfin {

std::optional<std::string_view> FieldText(std::string_view field) {
    auto nul = field.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    return field.substr(0, nul);
}

std::string Fit(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    std::size_t n = text.size();
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    // Eight bytes at a time from the end: the highest byte that differs from a blank is
    // found from the leading zeros of the difference (bytes are little-endian in a word).
    for (; std::endian::native == std::endian::little && n >= 8; n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + n - 8, 8);
        if (std::uint64_t differs = word ^ kEightBlanks; differs != 0) {
            return text.substr(
                0, n - 8 + static_cast<std::size_t>((63 - __builtin_clzll(differs)) / 8) + 1);
        }
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

std::string_view Columns(std::string_view text, std::size_t pos, std::size_t n) {
    if (pos >= text.size()) return {};
    return text.substr(pos, n);
}

}  // namespace marfin
