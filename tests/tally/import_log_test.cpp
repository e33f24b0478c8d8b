// The import log: its header, the columns of a detail line, and its failures.
#include "tally/import_log.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/byte_source.h"
#include "common/error.h"
#include "platform/fault_seam.h"
#include "support/bbs_fixture.h"
#include "support/chunked_log.h"
#include "support/files.h"
#include "tally/tally_names.h"

namespace marfin::tally {
namespace {

using test::ScratchDirectory;
using test::WriteBytes;

// The name starts after the first 16 characters. Its leading blank is kept, and a line that stops
// there or sooner gives an empty name and a count of 0. The count field that follows may have
// blanks on either side and is read up to the first character that is no digit, so "  12.5" gives
// 12 and "  abc " gives 0.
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
    // Relative names fall in the scratch directory, so the caller must hold one while this runs.
    WriteBytes("IMPORT.LOG", log);
    auto config = test::Configuration(test::ConferenceFile({{"Chat", "Net"}}));
    TallyNames names(config);
    ImportTally tally(config, names);
    try {
        // Asked for in small letters though written in capitals: the log must be found whatever
        // the letter case.
        ReadImportLog("import.log", tally, config);
    } catch (const Error& e) {
        // Returns before the tally is written, so a failed read leaves no tally file behind.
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
        // Added after the check, so each pass reads exactly as many lines as its number.
        if (lines < 6) log += header[lines];
    }
    EXPECT_FALSE(test::Exists("Net.DAT")) << "six lines: nothing tallied";
    std::filesystem::remove("IMPORT.LOG");
    // The current section outlives a read, so it is set afresh here; the last check then shows
    // that a log that cannot be opened does not move it on.
    EnterSection(Section::LogHeaderStart);
    auto config = test::Configuration("");
    TallyNames names(config);
    ImportTally tally(config, names);
    EXPECT_THROW(ReadImportLog("missing.log", tally, config), Error);
    EXPECT_EQ(CurrentSection(), Section::LogHeaderStart);
}

TEST(ReadImportLog, TalliesEveryDetailLineAndNoEmptyOneAtTheEnd) {
    ScratchDirectory dir;
    std::string log =
        test::ImportLog({test::DetailLine("Chat", 2), "", test::DetailLine("Chat", 3)});
    // The line after the Ctrl-Z is no longer text: the sum stays 2 + 3 = 5, not 55.
    EXPECT_EQ(ReadLog(log + "\x1a" + test::DetailLine("Chat", 50)), 0);
    EXPECT_EQ(test::ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "Chat", 5));
}

using FailingLog = test::ChunkedLog;

// A configuration of one conference and the tally over it.
struct OneConference {
    // Members are built in the order declared, and each of the next two needs those above it, so
    // the order must stay.
    bbs::ConferenceConfiguration config =
        test::Configuration(test::ConferenceFile({{"Chat", "Net"}}));
    TallyNames names{config};
    ImportTally tally{config, names};
};

TEST(ReadImportLog, AReadThatFailsComesAfterTheLinesReadBeforeIt) {
    // Each line counts one message, so the sum in the tally record is the number of lines tallied.
    std::vector<std::string> lines(30, test::DetailLine("Chat", 1));
    const std::string log = test::ImportLog(lines);
    const std::size_t header = test::ImportLog({}).size();
    struct Case {
        std::size_t per_read;
        int failing_read;
        int section;  // the header's, or the one the last line read before it leaves
    } cases[] = {{200, 1, 6}, {30, 2, 7}, {60, 2, 8}, {60, 5, 14}, {60, 12, 14}};
    // Thirty bytes end within the second pair of header lines, section 7, and sixty within the
    // third, section 8.
    for (const Case& c : cases) {
        // A new directory for each case, or a Net.DAT of the case before would be taken for this
        // one's.
        ScratchDirectory dir;
        OneConference one;
        FailingLog source(log, c.per_read, c.failing_read);
        try {
            ReadImportLog(source, "x", one.tally, one.config);
            ADD_FAILURE() << "read " << c.failing_read << " failed unnoticed";
        } catch (const Error& e) {
            EXPECT_EQ(Number(e.InSection()), c.section) << "read " << c.failing_read;
            EXPECT_STREQ(e.what(), "cannot read import log 'x': Input/output error");
        }
        // Written in spite of the failure, to show what had reached the tally by then.
        one.tally.WriteTallyFiles();
        // Every whole line in the bytes read before the failure is tallied.
        std::size_t read = c.per_read * static_cast<std::size_t>(c.failing_read - 1);
        // The 2 is the line's CR LF, and the division drops a line cut short by the failure. The
        // sizes are unsigned, so a read that ends within the header is sorted out before the
        // subtraction, which would wrap around.
        int tallied = read > header ? static_cast<int>((read - header) / (lines[0].size() + 2)) : 0;
        if (tallied == 0) {
            EXPECT_FALSE(test::Exists("Net.DAT")) << "read " << c.failing_read;
        } else {
            EXPECT_EQ(test::ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "Chat", tallied))
                << "read " << c.failing_read;
        }
    }
}

TEST(ReadImportLog, ShowsTheObserverEveryByteOfTheFile) {
    ScratchDirectory dir;
    // A Ctrl-Z in the first block, and more than a block of bytes after it.
    const std::string log = test::ImportLog({test::DetailLine("Chat", 2)}) + "\x1a" +
                            std::string(150000, 'p') + std::string(3, '\0');
    WriteBytes("IMPORT.LOG", log);
    // The full path, since the scratch directory made in each pass becomes the current one.
    const std::string path = (dir.Path() / "IMPORT.LOG").string();
    for (bool observed : {false, true}) {
        ScratchDirectory here;
        OneConference one;
        std::string seen;
        int reads = 0;
        // Returning 0 lets the operation go on; the hook only counts reads.
        platform::SetFaultHook([&](platform::FileOp op, std::string_view) {
            reads += op == platform::FileOp::Read;
            return 0;
        });
        UnlistedMail mail = observed ? ReadImportLog(path, one.tally, one.config,
                                                     [&](std::string_view block) { seen += block; })
                                     : ReadImportLog(path, one.tally, one.config);
        // The hook refers to this pass's counter, so it must be gone before the counter is.
        platform::SetFaultHook(nullptr);
        EXPECT_EQ(mail.detail_lines, 1) << "the text ends at the Ctrl-Z";
        EXPECT_EQ(seen, observed ? log : "");
        EXPECT_EQ(reads, observed ? 4 : 1) << "without an observer nothing past the Ctrl-Z is read";
    }
}

TEST(ReadImportLog, AFailingReadPastTheCtrlZStopsAnObservedRead) {
    ScratchDirectory dir;
    const std::string log = test::ImportLog({test::DetailLine("Chat", 2)}) + "\x1a" + "after";
    {
        OneConference one;
        // The first read hands over the whole log, Ctrl-Z included, and the second fails. Even an
        // observer that does nothing makes the reader go on to that second read.
        FailingLog source(log, 1 << 16, 2);
        EXPECT_THROW(ReadImportLog(source, "x", one.tally, one.config, [](std::string_view) {}),
                     Error);
    }
    // A new tally and a new source, whose count of reads starts again.
    OneConference one;
    FailingLog source(log, 1 << 16, 2);
    EXPECT_EQ(ReadImportLog(source, "x", one.tally, one.config).detail_lines, 1)
        << "unobserved, the bytes after the Ctrl-Z are never read";
}

}  // namespace
}  // namespace marfin::tally
