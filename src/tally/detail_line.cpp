// Cutting a detail line into its fields, the usual shape of a line the quick way.
#include "tally/detail_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fixed_field.h"
#include "common/number.h"

namespace marfin::tally {

namespace {

// The count column as the import writes it, digits right-aligned after blanks, read
// without the general rule; anything else (a sign, a tab, a fraction, a short line)
// goes to ParseCount. Returns -1 for those.
std::int64_t PlainCount(std::string_view field) {
    if (field.size() != 6) return -1;
    std::int64_t value = 0;
    std::size_t i = 0;
    while (i < 6 && field[i] == ' ') ++i;
    if (i == 6) return 0;
    for (; i < 6; ++i) {
        unsigned digit = static_cast<unsigned char>(field[i]) - '0';
        if (digit > 9) return -1;
        value = value * 10 + digit;
    }
    return value;
}

// The name columns with trailing blanks removed. A line that holds all 41 of them is
// compared with blanks sixteen bytes at a time where the processor allows.
std::string_view ConferenceName(std::string_view line) {
#if defined(__SSE2__)
    static_assert(kNameColumns == 25 + 16);  // three loads of 16 bytes, the last at 25
    if (line.size() >= kNameColumn + kNameColumns) {
        const char* p = line.data() + kNameColumn;
        const __m128i blanks = _mm_set1_epi8(' ');
        auto other = [&](std::size_t at) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)) &
                                              0xFFFF)
                   << at;
        };
        std::uint64_t mask = other(0) | other(16) | other(25);  // bytes 0-40 that are no blank
        return {p, mask == 0 ? 0 : static_cast<std::size_t>(64 - __builtin_clzll(mask))};
    }
#endif
    return TrimTrailingBlanks(Columns(line, kNameColumn, kNameColumns));
}

}  // namespace

DetailLine ParseDetailLine(std::string_view line) {
    std::string_view count = Columns(line, kCountColumn, kCountColumns);
    std::int64_t plain = PlainCount(count);
    return {ConferenceName(line), plain >= 0 ? plain : ParseCount(count)};
}

}  // namespace marfin::tally
