// The console texts of a run: the banner, "Working...", "Done...   " and the error line.
#pragma once

#include "platform/console.h"

namespace marfin::run {

void ShowBanner(platform::Console& console);   // clears the screen; banner on row 1
void ShowWorking(platform::Console& console);  // row 6, column 2, blinking light green
void ShowDone(platform::Console& console);     // over "Working..."
// At the cursor, white: "Error in section" and the section in the console's number form:
// a sign position (a blank), the digits, one blank (" 5 ").
void ShowErrorLine(platform::Console& console, int section);

}  // namespace marfin::run
