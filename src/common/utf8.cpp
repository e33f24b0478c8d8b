// Decoding one UTF-8 character, with every ill-formed sequence refused.
#include "common/utf8.h"

namespace marfin {

// Takes the length from the lead byte, gathers six bits from each continuation byte, then checks
// the finished value's range. When the result is 0, code may be untouched or hold a partial value.
std::size_t Utf8CharacterLength(std::string_view text, char32_t& code) {
    if (text.empty()) return 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // Leads 0xC0 and 0xC1 could only begin overlong forms.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || length > text.size()) return 0;
    code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(k) & 0x3Fu);
    }
    // Indexed by length: E0 80 80 decodes to 0, below 0x800.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace marfin
