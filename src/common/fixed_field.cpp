// Fixed-width field rules shared by every record layout.
#include "common/fixed_field.h"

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
    auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view Columns(std::string_view text, std::size_t pos, std::size_t n) {
    if (pos >= text.size()) return {};
    return text.substr(pos, n);
}

}  // namespace marfin
