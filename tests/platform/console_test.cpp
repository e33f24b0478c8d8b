// The console in both modes: plain lines without a single control sequence, and the
// ANSI screen with positions and PC palette colours.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/screen.h"

namespace marfin::platform {
namespace {

// Gives back the bytes a console writes for the drawing passed in, by pointing it at a memory
// stream instead of a terminal.
template <typename Draw>
std::string Capture(Console::Mode mode, Draw draw) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    {
        // The inner scope destroys the console while the stream is still open, so whatever it
        // writes at its end is captured too.
        Console console(out, mode);
        draw(console);
        EXPECT_TRUE(console.Finish());
    }
    // open_memstream sets data and size only on a flush or close, so the text is copied after
    // this. The buffer belongs to the caller and is freed below.
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

void ErrorRun(Console& console) {
    run::ShowBanner(console);
    run::ShowWorking(console);
    run::ShowErrorLine(console, 11);
}

TEST(Console, LinesModeWritesPlainLines) {
    EXPECT_EQ(Capture(Console::Mode::Lines, ErrorRun),
              " MarrowfinchTallySheet v1.0  Oakmire Software \n"
              "Working...\n"
              "Error in section 11 \n");
    // The three blanks after "Done..." bring it to the ten characters of "Working...".
    EXPECT_EQ(Capture(Console::Mode::Lines,
                      [](Console& c) {
                          run::ShowBanner(c);
                          run::ShowWorking(c);
                          run::ShowDone(c);
                      }),
              " MarrowfinchTallySheet v1.0  Oakmire Software \nWorking...\nDone...   \n");
}

// Working... is placed at row 6, column 2; the error line has no position of its own and follows
// the line break. Its colour sequence starts with 0, which ends the blinking (5) set for
// Working....
TEST(Console, ScreenModeDrawsThePcScreenAndResetsAtTheEnd) {
    EXPECT_EQ(Capture(Console::Mode::Screen, ErrorRun),
              "\x1b[0m\x1b[H\x1b[2J"
              "\x1b[1;1H\x1b[0;30;46m MarrowfinchTallySheet v1.0 "
              "\x1b[0;30;47m Oakmire Software \r\n"
              "\x1b[6;2H\x1b[0;5;92;40mWorking...\r\n"
              "\x1b[0;97;40mError in section 11 \r\n"
              "\x1b[0m");
}

TEST(Console, TheErrorLineGivesTheSectionInTheConsolesNumberForm) {
    // A sign position (a blank), the digits and one blank.
    for (auto [section, line] :
         {std::pair{1, "Error in section 1 \n"}, std::pair{5, "Error in section 5 \n"},
          std::pair{27, "Error in section 27 \n"}}) {
        EXPECT_EQ(
            Capture(Console::Mode::Lines, [&](Console& c) { run::ShowErrorLine(c, section); }),
            line);
    }
}

}  // namespace
}  // namespace marfin::platform
