// The character attributes of the PC's text screen as a report's colour sequences set
// them: foreground and background of the 16-colour palette, bold (bright), blink.
#pragma once

#include <string_view>

namespace marfin::view {

struct TextAttributes {
    int foreground = 7;  // 0 to 7, or 8 to 15 when set bright directly (90 to 97)
    int background = 0;  // 0 to 7, or 8 to 15 (100 to 107)
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool concealed = false;

    // The colours the screen shows, bold and reverse video applied.
    int ShownForeground() const;
    int ShownBackground() const;
};

// Applies the parameters of one colour sequence (the bytes between ESC [ and m).
void ApplyColourSequence(TextAttributes& attributes, std::string_view parameters);

}  // namespace marfin::view
