// The import log: its header, the columns of a detail line, and its failures.
#include "tally/import_log.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "tally/tally_names.h"

namespace marfin::tally {
namespace {

using test::ScratchDirectory;
using test::WriteBytes;

TEST(ParseDetailLine, CutsNameAndCountFromTheirColumns) {
    struct Case {
        std::string line;
        std::string name;
        std::int64_t count;
    } cases[] = {
        {test::DetailLine("Astronomy", "    12"), "Astronomy", 12},
        {test::DetailLine("Astronomy", "12    "), "Astronomy", 12},
        {test::DetailLine("Astronomy", "  abc "), "Astronomy", 0},
        {test::DetailLine(" Leading", "     1"), " Leading", 1},
        {test::DetailLine("Case KEPT", "  12.5"), "Case KEPT", 12},
        {test::DetailLine("x", "     7") + "  trailing columns 64+ 99", "x", 7},
        {std::string(16, ' ') + std::string(41, 'n'), std::string(41, 'n'), 0},
        {"    1   03:00   Short name", "Short name", 0},
        {"0123456789abcdef", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        DetailLine d = ParseDetailLine(c.line);
        EXPECT_EQ(d.conference_name, c.name) << c.line;
        EXPECT_EQ(d.message_count, c.count) << c.line;
    }
}

// Runs the reader over a log against a one-conference configuration; returns the
// section of the failure, or 0.
int ReadLog(const std::string& log) {
    WriteBytes("IMPORT.LOG", log);
    auto config = bbs::ParseConferenceConfiguration(test::ConferenceFile({{"Chat", "Net"}}), "M");
    TallyNames names(config);
    ImportTally tally(config, names);
    try {
        ReadImportLog("import.log", tally, config);
    } catch (const Error& e) {
        return Number(e.InSection());
    }
    tally.WriteTallyFiles();
    return 0;
}

TEST(ReadImportLog, HeaderLinesFailInTheirSections) {
    ScratchDirectory dir;
    const char* header[] = {"h1\r\n", "h2\r\n", "h3\r\n", "h4\r\n", "h5\r\n", "h6\r\n"};
    int expected[] = {6, 6, 7, 7, 8, 8, 0};
    std::string log;
    for (int lines = 0; lines <= 6; ++lines) {
        EXPECT_EQ(ReadLog(log), expected[lines]) << lines << " header lines";
        if (lines < 6) log += header[lines];
    }
    EXPECT_FALSE(test::Exists("Net.DAT")) << "six lines: nothing tallied";
    std::filesystem::remove("IMPORT.LOG");
    EnterSection(Section::LogHeaderStart);
    auto config = bbs::ParseConferenceConfiguration("", "M");
    TallyNames names(config);
    ImportTally tally(config, names);
    EXPECT_THROW(ReadImportLog("missing.log", tally, config), Error);
    EXPECT_EQ(CurrentSection(), Section::LogHeaderStart);
}

TEST(ReadImportLog, TalliesEveryDetailLineAndNoEmptyOneAtTheEnd) {
    ScratchDirectory dir;
    std::string log =
        test::ImportLog({test::DetailLine("Chat", 2), "", test::DetailLine("Chat", 3)});
    EXPECT_EQ(ReadLog(log + "\x1a" + test::DetailLine("Chat", 50)), 0);
    EXPECT_EQ(test::ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "Chat", 5));
}

}  // namespace
}  // namespace marfin::tally
