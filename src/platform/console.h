// The PC text screen the run reports on. On a terminal it is drawn with ANSI control
// sequences: clear, cursor positions and the 16-colour PC palette. Elsewhere (cron, a BBS
// event, a pipe, NO_COLOR, TERM=dumb) each text is one plain line and no control
// sequence is written at all.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace marfin::platform {

class Console {
public:
    enum class Mode { Screen, Lines };

    // Screen on a terminal that can show colour, Lines otherwise.
    static Mode DetectMode(std::FILE* out);

    Console(std::FILE* out, Mode mode) : out_(out), mode_(mode) {}

    void Clear();
    void MoveTo(int row, int column);
    // PC palette: foreground 0-15, 16-31 the same colours blinking; background 0-15, of
    // which only the low three bits reach the screen.
    void SetColours(int foreground, int background);
    void Write(std::string_view text);
    void LineEnd();

    // Sends what was written so far on its way: false when anything written to the
    // console failed to reach it.
    bool Flush();
    // Resets the attributes (screen mode) and flushes. False when anything written to
    // the console failed to reach it.
    bool Finish();

private:
    std::FILE* out_;
    Mode mode_;
    bool line_open_ = false;
};

}  // namespace marfin::platform
