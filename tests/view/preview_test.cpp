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
        {"lone ESC is a glyph", "\x1b" "x", "←x"},
        {"display codes", "@MOREON@@BREAKON@@CLS@a\r\n@PAUSE@\r\n", "\x1b[H\x1b[2Ja\n\n"},
        {"other @ text stays", "sysop@bbs @X@", "sysop@bbs @X@"},
        {"lone CR and LF are glyphs", "a\rb\nc", "a♪b◙c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderForTerminal(c.report), c.shown + "\x1b[0m") << c.name;
    }
}

TEST(RenderForTerminal, ExampleReportsAsACallerSeesThem) {
    for (const char* report : {"NEWMAIL.BBS", "NEWMAIL.ANS"}) {
        std::string bytes = test::ReadBytes(test::SourcePath(std::string("tests/data/example/") + report));
        test::ExpectGolden(std::string("example/") + report + ".txt", RenderForTerminal(bytes));
    }
}

}  // namespace
}  // namespace marfin::view
