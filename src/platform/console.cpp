// ANSI rendering of the PC text screen, or plain lines when there is no screen.
#include "platform/console.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/pc_palette.h"

namespace marfin::platform {

// Writes the report to a stdio stream as an ANSI screen or as bare lines, by the mode given at
// construction. In Lines mode clearing, positioning and colouring do nothing, so callers can make
// the same calls in both. Single writes go unchecked: the stream's error flag stays set, and Flush
// or Finish reports it.
Console::Mode Console::DetectMode(std::FILE* out) {
    if (!::isatty(::fileno(out))) return Mode::Lines;
    if (const char* no_colour = std::getenv("NO_COLOR"); no_colour && *no_colour) {
        return Mode::Lines;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return Mode::Lines;
    return Mode::Screen;
}

void Console::Clear() {
    if (mode_ == Mode::Screen) std::fputs("\x1b[0m\x1b[H\x1b[2J", out_);
}

void Console::MoveTo(int row, int column) {
    if (mode_ == Mode::Screen) std::fprintf(out_, "\x1b[%d;%dH", row, column);
}

void Console::SetColours(int foreground, int background) {
    if (mode_ != Mode::Screen) return;
    // Foreground 28 blinks because it is at least 16; 28 & 15 leaves 12, which picks the bright
    // codes from 90.
    bool blink = foreground >= 16;
    int fg = foreground & 15;
    int fg_code = (fg >= 8 ? 90 : 30) + SwapPcAndAnsiColour(fg);
    int bg_code = 40 + SwapPcAndAnsiColour(background);
    // The leading 0 resets attributes, or an earlier blink would carry over.
    std::fprintf(out_, "\x1b[0;%s%d;%dm", blink ? "5;" : "", fg_code, bg_code);
}

void Console::Write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    line_open_ = true;
}

void Console::LineEnd() {
    std::fputs(mode_ == Mode::Screen ? "\r\n" : "\n", out_);
    line_open_ = false;
}

bool Console::Flush() { return std::fflush(out_) == 0 && !std::ferror(out_); }

bool Console::Finish() {
    if (mode_ == Mode::Screen) std::fputs("\x1b[0m", out_);
    if (line_open_ && mode_ == Mode::Lines) LineEnd();
    return Flush();
}

}  // namespace marfin::platform
