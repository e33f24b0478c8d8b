// The web page of a report: every byte text, colour runs as classes, display codes as on
// the terminal.
#include "view/web_page.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/golden.h"

namespace marfin::view {
namespace {

// The text of the page's 80-column block, markup included.
std::string Block(const std::string& page) {
    // The line end belongs to the opening tag: HTML drops a newline right after <pre>, so it is no
    // part of the report.
    std::string open = "<pre>\n";
    auto start = page.find(open);
    // The first </pre> is the block's end only while report text is escaped. A report's own </pre>
    // let through would cut the block short and fail the comparison.
    auto end = page.find("</pre>");
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    return page.substr(start + open.size(), end - start - open.size());
}

TEST(RenderWebPage, EveryReportByteIsTextOnThePage) {
    // Only the pair CR LF ends a line; alone, each byte is the glyph ♪ or ◙. Display codes vanish
    // but the line ends after them stay, hence "\nx\n\n" for three lines of which two hold only
    // codes. The string with a zero byte is given its length, 5, or it would stop before that
    // byte.
    struct Case {
        const char* name;
        std::string report, block;
    } cases[] = {
        {"markup in a name", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"an element's end", "</pre><b>x</b>", "&lt;/pre&gt;&lt;b&gt;x&lt;/b&gt;"},
        {"entities and quotes", "&amp; \"a\" 'b'", "&amp;amp; &quot;a&quot; &#39;b&#39;"},
        {"comment", "<!-- x -->", "&lt;!-- x --&gt;"},
        {"box drawing and line ends", "\xDA\xC4\xBF\r\n\xB3 \xB3\r\n", "┌─┐\n│ │\n"},
        {"control range as PC glyphs", std::string("\x01\x07\x1a\x7f\x00", 5), "☺•→⌂ "},
        {"lone CR and LF", "a\rb\nc", "a♪b◙c"},
        {"display codes", "@MOREON@@BREAKON@@CLS@\r\nx\r\n@PAUSE@\r\n", "\nx\n\n"},
        {"@CLS@ clears what came before", "old\r\n@CLS@new", "new"},
        {"other @ text stays", "sysop@bbs @X@", "sysop@bbs @X@"},
        {"cursor codes have no place on a page", "a\x1b[2J\x1b[1;1Hb", "ab"},
        {"other control sequences are dropped", "a\x1b]0;t\x07\x1b[6n\x1b[?1049hb", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Block(RenderWebPage(c.report, "t")), c.block) << c.name;
    }
}

TEST(RenderWebPage, ColourRunsBecomeSpansOfThePcPalette) {
    // PC colours number red and blue the other way round from the terminal's: 34 gives f1, 31
    // gives f4 and 33 gives f6. Bold adds 8, so 1;33 is 6 + 8 = f14, and a following 34 is 1 + 8 =
    // f9. The default, 7 on 0, needs no span, and reverse video swaps it to f0 b7. In 38;5;196;32
    // the first three numbers are dropped together; a 5 read on its own would mean blink.
    struct Case {
        const char* name;
        std::string report, block;
    } cases[] = {
        {"plain text is light grey on black", "x", "x"},
        {"blue", "\x1b[34m\xB3", "<span class=\"f1\">│</span>"},
        {"brown, not dark yellow", "\x1b[33mx", "<span class=\"f6\">x</span>"},
        {"bold brightens", "\x1b[1;36m118", "<span class=\"f11\">118</span>"},
        {"bold stays until reset", "\x1b[1;33ma\x1b[34mb",
         "<span class=\"f14\">a</span><span class=\"f9\">b</span>"},
        {"dark grey", "\x1b[1;30mx", "<span class=\"f8\">x</span>"},
        {"bright foreground form", "\x1b[92mx", "<span class=\"f10\">x</span>"},
        {"background", "\x1b[44mx", "<span class=\"f7 b1\">x</span>"},
        {"blink", "\x1b[5;31mx", "<span class=\"f4 k\">x</span>"},
        {"reverse video", "\x1b[7mx", "<span class=\"f0 b7\">x</span>"},
        {"reset ends the span", "\x1b[32ma\x1b[0mb", "<span class=\"f2\">a</span>b"},
        {"one span for a run across a line end", "\x1b[32ma\r\nb",
         "<span class=\"f2\">a\nb</span>"},
        {"a sequence without a change opens no span", "\x1b[32ma\x1b[32mb",
         "<span class=\"f2\">ab</span>"},
        {"256-colour form is not a PC colour", "\x1b[38;5;196;32mx", "<span class=\"f2\">x</span>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Block(RenderWebPage(c.report, "t")), c.block) << c.name;
    }
}

TEST(RenderWebPage, IsOneSelfContainedDocument) {
    std::string page = RenderWebPage("\x1b[34mx", "NEWMAIL");
    EXPECT_EQ(
        page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
    EXPECT_NE(page.find("<title>NEWMAIL</title>"), std::string::npos);
    // This content policy keeps the browser from loading anything the policy does not allow by
    // name.
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    // k is the class of blinking text, which stands still for readers who ask for less motion.
    EXPECT_NE(page.find("@media (prefers-reduced-motion:reduce){.k{animation:none}}"),
              std::string::npos);
    // Marks of scripts, outside resources and inline styles. Neither the report nor the title
    // above contains one, so a hit comes from the page's own markup.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "style=\""}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
}

TEST(RenderWebPage, TitleIsText) {
    // EF BF BD is U+FFFD, the replacement character. It stands for each bad byte, so the cut-off
    // E2 94 gives two, but for each whole noncharacter just once. A control character becomes one
    // space however many bytes it takes: C2 80 is one. Literals are split before a "b" because a
    // hex escape would take it as another digit.
    struct Case {
        const char* name;
        std::string title, shown;
    } cases[] = {
        {"markup", "<b>A&B</b>", "&lt;b&gt;A&amp;B&lt;/b&gt;"},
        {"UTF-8 kept", "Caf\xC3\xA9 \xE2\x94\x80", "Caf\xC3\xA9 \xE2\x94\x80"},
        {"a byte that is no UTF-8",
         "a\xB3"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"a cut-off character", "a\xE2\x94", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"control characters", "a\nb\x1b", "a b "},
        {"DEL", "a\x7F", "a "},
        {"C1 controls: U+0080, U+0085 (next line), U+009F",
         "a\xC2\x80\xC2\x85\xC2\x9F"
         "b",
         "a   b"},
        {"U+00A0 is no control", "a\xC2\xA0", "a\xC2\xA0"},
        {"noncharacters U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"noncharacters U+FDD0 and U+FDEF", "\xEF\xB7\x90\xEF\xB7\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"noncharacters U+1FFFE and U+10FFFF", "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF",
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"around the noncharacters: U+FDCF, U+FDF0, U+FFFD, U+1FFFD",
         "\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\xBF\xBD",
         "\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\xBF\xBD"},
    };
    for (const Case& c : cases) {
        // The whole element is searched for, so one space or replacement character too many fails
        // as well.
        EXPECT_NE(RenderWebPage("", c.title).find("<title>" + c.shown + "</title>"),
                  std::string::npos)
            << c.name;
    }
}

TEST(TitleFromReportName, IsTheNameWithoutDirectoryAndExtension) {
    // Only the last dot of the name counts: a.b.BBS keeps a.b. A dot in a directory's name is no
    // extension, and neither is one that begins the name.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"gen/NEWMAIL.ANS", "NEWMAIL"}, {"NEWMAIL", "NEWMAIL"}, {"a.b.BBS", "a.b"},
        {"dir.x/NEWMAIL", "NEWMAIL"},   {".hidden", ".hidden"}, {"/srv/bbs/N.ANS", "N"},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleFromReportName(c.path), c.title) << c.path;
}

TEST(RenderWebPage, ExampleColourReport) {
    // Read as raw bytes, since the report holds PC characters and CR LF pairs that must reach the
    // renderer unchanged.
    std::string bytes = test::ReadBytes(test::SourcePath("tests/data/example/NEWMAIL.ANS"));
    test::ExpectGolden("example/NEWMAIL.ANS.html", RenderWebPage(bytes, "NEWMAIL"));
}

}  // namespace
}  // namespace marfin::view
