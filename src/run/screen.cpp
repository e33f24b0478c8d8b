// What the run shows on the console, with the PC palette colours of each text.
#include "run/screen.h"

#include <cstdlib>
#include <string>

#include "common/version.h"

namespace marfin::run {

namespace {

constexpr int kBlack = 0, kLightCyan = 11, kWhite = 15;  // 15 on a background: light grey
constexpr int kBlinkingLightGreen = 26;

// The console's number format: a sign position, the digits, one blank (" 5 ", "-3 ").
std::string ConsoleNumber(int value) {
    return (value < 0 ? "-" : " ") + std::to_string(std::abs(value)) + " ";
}

}  // namespace

void ShowBanner(platform::Console& console) {
    console.Clear();
    console.MoveTo(1, 1);
    console.SetColours(kBlack, kLightCyan);
    console.Write(" MarrowfinchTallySheet ");
    console.Write(kShortVersion);
    console.Write(" ");
    console.SetColours(kBlack, kWhite);
    console.Write(" Oakmire Software ");
    console.LineEnd();
}

void ShowWorking(platform::Console& console) {
    console.MoveTo(6, 2);
    console.SetColours(kBlinkingLightGreen, kBlack);
    console.Write("Working...");
    console.LineEnd();
}

void ShowDone(platform::Console& console) {
    console.MoveTo(6, 2);
    console.SetColours(kBlinkingLightGreen, kBlack);
    console.Write("Done...   ");
    console.LineEnd();
}

void ShowErrorLine(platform::Console& console, int section) {
    console.SetColours(kWhite, kBlack);
    console.Write("Error in section");
    console.Write(ConsoleNumber(section));
    console.LineEnd();
}

}  // namespace marfin::run
