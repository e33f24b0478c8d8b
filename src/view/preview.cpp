// Rendering a .BBS or .ANS report for the terminal.
#include "view/preview.h"

#include "view/cp437.h"

namespace marfin::view {

namespace {

constexpr char kEsc = '\x1b';

struct DisplayCode {
    std::string_view code, shown;
};
constexpr DisplayCode kDisplayCodes[] = {
    {"@CLS@", "\x1b[H\x1b[2J"}, {"@PAUSE@", ""},   {"@MOREON@", ""},
    {"@MOREOFF@", ""},          {"@BREAKON@", ""}, {"@BREAKOFF@", ""},
};

// Length of the control sequence starting at text[0] (ESC [ parameters final), or 0.
std::size_t SequenceLength(std::string_view text) {
    if (text.size() < 2 || text[0] != kEsc || text[1] != '[') return 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
        if (c < 0x20 || c > 0x3F) return 0;
    }
    return 0;
}

}  // namespace

std::string RenderForTerminal(std::string_view report) {
    std::string out;
    out.reserve(report.size() * 2);
    for (std::size_t i = 0; i < report.size();) {
        std::string_view rest = report.substr(i);
        if (rest.substr(0, 2) == "\r\n") {
            out += "\n";
            i += 2;
            continue;
        }
        if (std::size_t n = SequenceLength(rest)) {
            out += rest.substr(0, n);
            i += n;
            continue;
        }
        bool code = false;
        for (const DisplayCode& d : kDisplayCodes) {
            if (rest.substr(0, d.code.size()) == d.code) {
                out += d.shown;
                i += d.code.size();
                code = true;
                break;
            }
        }
        if (code) continue;
        out += Cp437Glyph(static_cast<unsigned char>(report[i]));
        ++i;
    }
    out += "\x1b[0m";
    return out;
}

}  // namespace marfin::view
