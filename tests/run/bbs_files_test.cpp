// A board whose tally directory is its BBS directory: the run goes to "Done" when no tally,
// work or report file is one of the BBS's files, and otherwise stops before it removes or
// writes anything, in section 5 for a tally or work file and 22 or 25 for a report, with
// a cause that names the file and what it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

struct Board {
    std::vector<test::Conference> conferences = {{"Chat", "Net"}, {"Main", "", false}};
    std::string import_log = "IMPORT.LOG";
    std::string report_base = "NEWMAIL";
    std::string run_parameters = "RUN.CFG";
};

// The BBS's files, the run parameters file and the tally files all in one directory:
// the run parameters lines for the conference and system directories are empty.
void WriteBoard(const Board& board) {
    WriteBytes("MCONF.DAT", test::ConferenceFile(board.conferences));
    WriteBytes("SYSDAT1.DAT", test::SystemFile("Shared Directory BBS"));
    WriteBytes(board.import_log,
               test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Main", 2)}));
    WriteBytes(board.run_parameters,
               test::RunParametersFile("", "", board.import_log, board.report_base));
}

// The board's own files, byte for byte.
std::string BbsFiles(const Board& board) {
    std::string bytes;
    for (const std::string& name : {std::string("MCONF.DAT"), std::string("SYSDAT1.DAT"),
                                    board.import_log, board.run_parameters}) {
        bytes += name + "=" + ReadBytes(name) + "\n";
    }
    return bytes;
}

TEST(BbsFiles, ATallyDirectoryThatIsTheBbsDirectoryWorksWhenNoNameCollides) {
    test::ScratchDirectory dir;
    WriteBoard({});
    auto r = RunMarfin({"RUN.CFG"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes("Net.DAT"), test::TallyRecordBytes(1, "Chat", 3));
    EXPECT_EQ(
        test::Listing("."),
        ".DAT IMPORT.LOG MCONF.DAT NEWMAIL.ANS NEWMAIL.BBS Net.DAT RUN.CFG SYSDAT1.DAT marfin.lock")
        << "the local conference with no network field is tallied in .DAT";
}

TEST(BbsFiles, ATallyOrReportFileThatIsABbsFileStopsTheRunBeforeItIsTouched) {
    struct Case {
        const char* name;
        Board board;
        void (*arrange)();  // after the board is written
        int status;
        const char* cause;
    } cases[] = {
        {"a network named MCONF",
         {.conferences = {{"Chat", "MCONF"}}},
         nullptr,
         5,
         "network 'MCONF' would use tally file 'MCONF.DAT', which is the conference "
         "configuration: give marfin a directory of its own"},
        {"a local conference whose network field holds SYSDAT1",
         {.conferences = {{"Chat", "Net"}, {"Main", "SYSDAT1", false}}},
         nullptr,
         5,
         "network 'SYSDAT1' would use tally file 'SYSDAT1.DAT', which is the system record file: "
         "give marfin a directory of its own"},
        {"an import log named Local.DAT",
         {.import_log = "Local.DAT"},
         nullptr,
         5,
         "network 'Local' would use tally file 'Local.DAT', which is the import log: give marfin "
         "a directory of its own"},
        {"an import log that is a network's work file",
         {.import_log = "Net.BAK"},
         nullptr,
         5,
         "network 'Net' would use work file 'Net.BAK', which is the import log: give marfin a "
         "directory of its own"},
        {"a run parameters file that is a network's tally file",
         {.conferences = {{"Chat", "Run"}}, .run_parameters = "Run.DAT"},
         nullptr,
         5,
         "network 'Run' would use tally file 'Run.DAT', which is the run parameters file: give "
         "marfin a directory of its own"},
        {"a hard link to MCONF.DAT under a tally file's name",
         {},
         [] { fs::create_hard_link("MCONF.DAT", "Net.DAT"); },
         5,
         "network 'Net' would use tally file 'Net.DAT', which is the conference configuration: "
         "give marfin a directory of its own"},
        {"a plain report that is the import log, letter case aside",
         {.import_log = "Import.bbs", .report_base = "IMPORT"},
         nullptr,
         22,
         "cannot write plain report 'Import.bbs': it is the import log, which marfin only reads "
         "(line 4 of the run parameters names the report base 'IMPORT')"},
        {"a colour report that is the run parameters file",
         {.report_base = "MARFIN", .run_parameters = "MARFIN.ANS"},
         nullptr,
         25,
         "cannot write colour report 'MARFIN.ANS': it is the run parameters file, which marfin "
         "only reads (line 4 of the run parameters names the report base 'MARFIN')"},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard(c.board);
        if (c.arrange) c.arrange();
        const std::string before = BbsFiles(c.board);
        auto r = RunMarfin({c.board.run_parameters}, dir.Path());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "marfin: " + std::string(c.cause) + "\n") << c.name;
        std::string after = BbsFiles(c.board);
        EXPECT_TRUE(after == before) << c.name << ": " << test::FirstDifference(before, after);
    }
}

}  // namespace
}  // namespace marfin
