// The preview of a report on a UTF-8 terminal.
#include "view/preview.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/golden.h"

namespace marfin::view {
namespace {

TEST(RenderForTerminal, ShowsGlyphsPassesColourAndActsOnDisplayCodes) {
    struct Case {
        const char* name;
        std::string report, shown;
    } cases[] = {
        {"box drawing", "\xDA\xC4\xBF\r\n\xB3 \xB3\r\n", "┌─┐\n│ │\n"},
        {"control range glyphs", std::string("\x01\x03\x07\x1a\x7f\x00", 6), "☺♥•→⌂ "},
        {"colour passes through", "\x1b[1;33mhi\x1b[34m\xB3", "\x1b[1;33mhi\x1b[34m│"},
        {"lone ESC is a glyph", "a\x1b", "a←"},
        {"ESC before a byte that starts no sequence", "\x1b\xB3\x1b\r\n", "←│←\n"},
        {"display codes", "@MOREON@@BREAKON@@CLS@a\r\n@PAUSE@\r\n", "\x1b[H\x1b[2Ja\n\n"},
        {"other @ text stays", "sysop@bbs @X@", "sysop@bbs @X@"},
        {"lone CR and LF are glyphs", "a\rb\nc", "a♪b◙c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderForTerminal(c.report), c.shown + "\x1b[0m") << c.name;
    }
}

// Only what a report needs reaches the sysop's terminal: a name in the BBS's files must
// not be able to query the terminal, switch screens, set the window title or write to the
// clipboard.
TEST(RenderForTerminal, PassesOnlyTheColourAndCursorCodesOfAReport) {
    struct Case {
        const char* name;
        std::string sequence;
        bool passed;
    } cases[] = {
        {"colour", "\x1b[1;33m", true},
        {"colour reset", "\x1b[m", true},
        {"clear screen", "\x1b[2J", true},
        {"erase line", "\x1b[K", true},
        {"cursor position", "\x1b[10;5H", true},
        {"cursor position, f form", "\x1b[1;1f", true},
        {"cursor up", "\x1b[3A", true},
        {"save and restore cursor", "\x1b[s\x1b[u", true},
        {"device status query", "\x1b[6n", false},
        {"device attributes query", "\x1b[c", false},
        {"secondary device attributes", "\x1b[>c", false},
        {"alternate screen", "\x1b[?1049h", false},
        {"hidden cursor", "\x1b[?25l", false},
        {"erase the scrollback", "\x1b[3J", false},
        {"window title report", "\x1b[21t", false},
        {"window resize", "\x1b[8;50;200t", false},
        {"cursor shape (intermediate byte)", "\x1b[4 q", false},
        {"window title, BEL ended", "\x1b]0;owned\x07", false},
        {"window title, ST ended", "\x1b]2;owned\x1b\\", false},
        {"clipboard write", "\x1b]52;c;b3duZWQ=\x07", false},
        {"device control string", "\x1bP+q544e\x1b\\", false},
        {"application program command", "\x1b_x\x1b\\", false},
        {"terminal reset",
         "\x1b"
         "c",
         false},
        {"character set selection", "\x1b(0", false},
    };
    for (const Case& c : cases) {
        std::string shown = RenderForTerminal("a" + c.sequence + "b");
        std::string expected = c.passed ? "a" + c.sequence + "b" : "ab";
        EXPECT_EQ(shown, expected + "\x1b[0m") << c.name;
    }
}

TEST(RenderForTerminal, AnUnendedControlStringIsShownAsItsGlyphs) {
    EXPECT_EQ(RenderForTerminal("\x1b]0;x"), "←]0;x\x1b[0m");
    EXPECT_EQ(RenderForTerminal("\x1b[12"), "←[12\x1b[0m");
    // One that ends, then two that do not: the second is known unended without a search.
    EXPECT_EQ(RenderForTerminal("\x1b]0;a\x07\x1b]0;b\x1bPc"), "←]0;b←Pc\x1b[0m");
    // Unended control strings over a whole report are shown in one pass, not one per ESC.
    std::string many;
    for (int i = 0; i < 200000; ++i) many += "\x1b]";
    EXPECT_EQ(RenderForTerminal(many).size(), 200000 * std::string("←]").size() + 4);
}

TEST(RenderForTerminal, ExampleReportsAsACallerSeesThem) {
    for (const char* report : {"NEWMAIL.BBS", "NEWMAIL.ANS"}) {
        std::string bytes =
            test::ReadBytes(test::SourcePath(std::string("tests/data/example/") + report));
        test::ExpectGolden(std::string("example/") + report + ".txt", RenderForTerminal(bytes));
    }
}

}  // namespace
}  // namespace marfin::view
