// The console texts of a run: the banner, "Working...", "Done...   " and the error line.
#pragma once

#include "platform/console.h"

namespace marfin::run {

void ShowBanner(platform::Console& console);   // clears the screen; banner on row 1
void ShowWorking(platform::Console& console);  // row 6, column 2, blinking light green
void ShowDone(platform::Console& console);     // over "Working..."
void ShowErrorLine(platform::Console& console, int section);  // at the cursor, white

// The console's number format: a sign position, the digits, one blank (" 5 ", "-3 ").
std::string ConsoleNumber(int value);

}  // namespace marfin::run
