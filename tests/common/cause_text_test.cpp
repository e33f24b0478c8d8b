// Cause lines: names shown with every byte a terminal would act on or hide escaped, and
// the notes that tell a sysop what is wrong with a run parameters line.
#include <gtest/gtest.h>

#include "common/error.h"

namespace marfin {
namespace {

// Holds three helpers for error text to exact expected strings: Printable, RunParameterNote and
// LineEndHint. The first two run over tables of cases, and a failure prints the case's name or
// value to show which row broke. The tests share no state, so they can run in any order.
TEST(Printable, EscapesWhatATerminalActsOnOrHides) {
    struct Case {
        const char* name;
        // A std::string, not a char pointer, because one case holds a NUL and gives its length of
        // 9 by hand. Literals are split after some hex escapes because such an escape takes in
        // every hex digit that follows: "\x9b" joined to "31m" would be read as one longer number.
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain ASCII", "Local BBS ~!", "Local BBS ~!"},
        {"C0 and DEL", std::string("a\x1b[2J\x07\x7f\0z", 9), "a\\x1B[2J\\x07\\x7F\\x00z"},
        {"single C1 bytes",
         "\x9b"
         "31m\x90q\x9c",
         "\\x9B31m\\x90q\\x9C"},
        {"C1 as UTF-8",
         "\xc2\x9b"
         "2J",
         "\\xC2\\x9B2J"},
        {"code page 437 letters", "Caf\x82 \xe9t\xe9", "Caf\\x82 \\xE9t\\xE9"},
        {"well-formed UTF-8 stays", "Caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\xa1",
         "Caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\xa1"},
        {"byte order mark", "\xef\xbb\xbf/srv/bbs/", "\\xEF\\xBB\\xBF/srv/bbs/"},
        {"zero-width and direction marks",
         "a\xe2\x80\x8b"
         "b\xe2\x80\xae"
         "c\xe2\x81\xa6"
         "d",
         "a\\xE2\\x80\\x8Bb\\xE2\\x80\\xAEc\\xE2\\x81\\xA6d"},
        {"soft hyphen",
         "co\xc2\xad"
         "op",
         "co\\xC2\\xADop"},
        {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"cut short at the end", "ab\xe2\x94", "ab\\xE2\\x94"},
        {"lead byte then ASCII",
         "\xe2"
         "ab",
         "\\xE2ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.name;
}

TEST(RunParameterNote, PointsOutTheLikelyMistake) {
    struct Case {
        const char* value;
        bool is_directory;
        // Each note starts with a blank and stands in brackets, so it can be put straight after a
        // cause. The byte order mark wins over the other notes: its case also ends in a separator
        // and is a directory, yet only the mark is reported.
        const char* note;
    } cases[] = {
        {"bbs/", true, " (line 1 of the run parameters names the directory 'bbs/')"},
        {"bbs", true,
         " (line 1 of the run parameters, 'bbs', does not end in a separator, so it became part "
         "of the file name)"},
        {"\xef\xbb\xbf"
         "bbs/",
         true,
         " (line 1 of the run parameters begins with a UTF-8 byte order mark, the bytes EF BB BF "
         "that some Windows editors put first: save the file without it)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunParameterNote(1, "directory", c.value, c.is_directory), c.note) << c.value;
    }
}

TEST(LineEndHint, SpeaksOnlyOfLineFeeds) {
    EXPECT_EQ(LineEndHint("C:\\BBS\\"), "");
    // Only a fragment is compared, so the rest of the hint can be reworded without touching this
    // test.
    EXPECT_NE(LineEndHint("a\nb\nc\n").find("LF alone"), std::string::npos);
}

}  // namespace
}  // namespace marfin
