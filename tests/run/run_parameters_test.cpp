// The run parameters file: the name from the command line and the four lines as read.
#include "run/run_parameters.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/files.h"

namespace marfin::run {
namespace {

using test::ScratchDirectory;
using test::WriteBytes;

// Leading blanks are dropped but trailing ones stay, since a Linux file name may end in them. Only
// ASCII letters change: in the bytes E9 't' E9 just the 't' becomes 'T', so a name in an 8-bit
// character set keeps its other bytes. A name of blanks alone comes out empty.
TEST(RunParametersFileName, SkipsLeadingBlanksAndUpperCases) {
    EXPECT_EQ(RunParametersFileName("   c:\\bbs\\tally.cfg"), "C:\\BBS\\TALLY.CFG");
    EXPECT_EQ(RunParametersFileName("my file.cfg  "), "MY FILE.CFG  ");
    EXPECT_EQ(RunParametersFileName("\xe9t\xe9"), "\xe9T\xe9");
    EXPECT_EQ(RunParametersFileName("   "), "");
}

// Lines end at CR LF and nothing is trimmed: the empty second line is read as an empty string, the
// two blanks after Import.LOG stay, and backslashes are not converted at this stage. A fifth line
// is ignored.
TEST(ReadRunParameters, ReadsFourLinesExactlyAsTheyStand) {
    ScratchDirectory dir;
    WriteBytes("tally.cfg", "C:\\BBS\\CONF\r\n\r\nbbs\\Import.LOG  \r\nGen\\NEWMAIL\r\nfifth\r\n");
    RunParameters p = ReadRunParameters("   tally.cfg");
    EXPECT_EQ(p.conference_directory, "C:\\BBS\\CONF");
    EXPECT_EQ(p.system_directory, "");
    EXPECT_EQ(p.import_log, "bbs\\Import.LOG  ");
    EXPECT_EQ(p.report_base, "Gen\\NEWMAIL");
}

TEST(ReadRunParameters, FourthLineNeedsNoLineEnd) {
    ScratchDirectory dir;
    WriteBytes("T.CFG", "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(ReadRunParameters("t.cfg").report_base, "d");
}

// The three files differ only in case, so this needs a file system that tells case apart.
TEST(ReadRunParameters, TriesTheNameAsTypedBeforeItsUpperCase) {
    ScratchDirectory dir;
    WriteBytes("marfin.cfg", "typed\r\nb\r\nc\r\nd\r\n");
    WriteBytes("MARFIN.CFG", "upper\r\nb\r\nc\r\nd\r\n");
    WriteBytes("Other.Cfg", "mixed\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(ReadRunParameters("marfin.cfg").conference_directory, "typed");
    EXPECT_EQ(ReadRunParameters("MARFIN.CFG").conference_directory, "upper");
    EXPECT_EQ(ReadRunParameters("Marfin.cfg").conference_directory, "upper")
        << "no exact match: the upper-cased name, the DOS reading";
    // Neither other.cfg nor OTHER.CFG exists, so the last resort, a match in whatever case, finds
    // Other.Cfg.
    EXPECT_EQ(ReadRunParameters("other.cfg").conference_directory, "mixed");
}

TEST(ReadRunParameters, FailsInSectionOne) {
    ScratchDirectory dir;
    WriteBytes("three.cfg", "a\r\nb\r\nc\r\n");
    WriteBytes("lf.cfg", "a\nb\nc\nd\n");
    WriteBytes("empty.cfg", "");
    std::filesystem::create_directory("dir.cfg");
    struct Case {
        const char* command_line;
        const char* cause;
    } cases[] = {
        {"", "no run parameters file named on the command line (usage: marfin FILE)"},
        {"missing.cfg",
         "cannot open run parameters file 'missing.cfg': No such file or directory{here}"},
        {"C:\\BBS\\MARFIN.CFG",
         "cannot open run parameters file 'C:/BBS/MARFIN.CFG': No such file or directory (drive "
         "letters have no meaning here: name the directory the Linux way, such as /srv/bbs/)"},
        {"three.cfg",
         "run parameters file 'three.cfg': ends before line 4 (it needs four lines, each ended "
         "by CR LF)"},
        {"lf.cfg",
         "run parameters file 'lf.cfg': ends before line 2 (it needs four lines, each ended by "
         "CR LF; its lines end in LF alone, so it reads as one line: save it with CR LF line ends "
         "(unix2dos, or :set ff=dos in vim))"},
        {"empty.cfg",
         "run parameters file 'empty.cfg': ends before line 1 (it needs four lines, each ended "
         "by CR LF)"},
        {"dir.cfg", "cannot open run parameters file 'dir.cfg': it is a directory"},
    };
    for (const Case& c : cases) {
        // An error carries the section entered last, so it is set anew before each call.
        EnterSection(Section::RunParameters);
        try {
            ReadRunParameters(c.command_line);
            // Reached only when nothing was thrown; the loop then goes on to the remaining cases.
            ADD_FAILURE() << c.command_line;
        } catch (const Error& e) {
            EXPECT_EQ(e.InSection(), Section::RunParameters);
            EXPECT_EQ(e.what(), test::WithHere(c.cause));
        }
    }
}

}  // namespace
}  // namespace marfin::run
