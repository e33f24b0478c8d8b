// The files a run writes besides its tally files are never files it reads, a report, or
// each other: a --metrics or --history naming one of them (a typo) stops the run before
// anything changes, in the file's section, and in the error trap of a run that stopped
// earlier the metrics file is not written over one of them either; a metrics file is
// replaced only when it is marfin's, empty or absent. marfin --check stops in the same
// section with the same cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::WriteBytes;

void WriteBoard() {
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"}, {"Main", "Local", false}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Typo BBS"));
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("Chat", 4)}));
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    WriteBytes("gen/NEWMAIL.BBS", "last week's report");
}

TEST(RunFiles, NoFileTheRunWritesIsAnotherOfItsFiles) {
    const std::string reads = ", which marfin only reads";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> options;
        int status;
        std::string cause;    // the line of the run's own stop, or of the refusal
        std::string refused;  // after a stop: the trap's line for the metrics file
    } cases[] = {
        {"--metrics naming MCONF.DAT, a run stopping in 3",
         [] {
             WriteBytes("run.cfg", test::RunParametersFile("bbs/", "nowhere/", "bbs/IMPORT.LOG",
                                                           "gen/NEWMAIL"));
         },
         {"--metrics", "bbs/MCONF.DAT"},
         3,
         "",
         "cannot write metrics file 'bbs/MCONF.DAT': it is the conference configuration "
         "'bbs/MCONF.DAT'" +
             reads},
        {"--metrics naming the run parameters file, a run stopping in 1",
         [] { WriteBytes("run.cfg", "bbs/\nbbs/\nbbs/IMPORT.LOG\ngen/NEWMAIL\n"); },
         {"--metrics", "run.cfg"},
         1,
         "",
         "cannot write metrics file 'run.cfg': it is the run parameters file 'run.cfg'" + reads},
        {"--metrics naming an empty run parameters file",
         [] { WriteBytes("run.cfg", ""); },
         {"--metrics", "run.cfg"},
         1,
         "",
         "cannot write metrics file 'run.cfg': it is the run parameters file 'run.cfg'" + reads},
        {"--metrics naming the history",
         [] {
             ASSERT_EQ(RunMarfin({"--history", "h.db", "run.cfg"}, ".").status, 0);
         },
         {"--history", "h.db", "--metrics", "h.db"},
         29,
         "cannot write metrics file 'h.db': it is the history 'h.db', which the run records in",
         ""},
        {"--metrics naming the history, neither there yet",
         [] {},
         {"--history", "h.db", "--metrics", "./h.db"},
         29,
         "cannot write metrics file './h.db': it is the history 'h.db', which the run records "
         "in",
         ""},
        {"--metrics naming the plain report",
         [] {},
         {"--metrics", "gen/NEWMAIL.BBS"},
         29,
         "cannot write metrics file 'gen/NEWMAIL.BBS': it is the plain report 'gen/NEWMAIL.BBS', "
         "which the run writes as such",
         ""},
        {"--history naming an empty SYSDAT1.DAT",
         [] { WriteBytes("bbs/SYSDAT1.DAT", ""); },
         {"--history", "bbs/SYSDAT1.DAT"},
         28,
         "cannot use history 'bbs/SYSDAT1.DAT': it is the system record file 'bbs/SYSDAT1.DAT'" +
             reads,
         ""},
        {"--history naming the colour report, not there yet",
         [] {},
         {"--history", "gen/NEWMAIL.ANS"},
         28,
         "cannot use history 'gen/NEWMAIL.ANS': it is the colour report 'gen/NEWMAIL.ANS', "
         "which the run writes as such",
         ""},
        {"--history naming a tally file",
         [] {
             auto made = test::RunProgram(HISTORY_RECORD_BINARY, {"Net.DAT"}, ".");
             ASSERT_EQ(made.status, 0) << made.err;
         },
         {"--history", "Net.DAT"},
         5,
         "network 'Net' would use tally file 'Net.DAT', which is the history: give marfin a "
         "directory of its own",
         ""},
        {"--metrics naming another program's file",
         [] { WriteBytes("notes.prom", "# my own notes\nfree_disk_bytes 12\n"); },
         {"--metrics", "notes.prom"},
         29,
         "cannot replace metrics file 'notes.prom': it does not begin as the metrics file "
         "marfin writes does ('# HELP marfin_last_run_timestamp_seconds'), so marfin did not "
         "write it: name a file of its own",
         ""},
    };
    for (const Case& c : cases) {
        test::ScratchDirectory dir;
        WriteBoard();
        c.arrange();
        const auto before = test::Snapshot(".", test::SnapshotDetail::kModeAndTime);
        std::vector<std::string> args = c.options;
        args.push_back("run.cfg");
        auto r = RunMarfin(args, dir.Path());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (!c.cause.empty()) {
            EXPECT_EQ(r.err, "marfin: " + c.cause + "\n") << c.name;
        }
        if (!c.refused.empty()) {
            EXPECT_NE(r.err.find("\nmarfin: " + c.refused + "\n"), std::string::npos)
                << c.name << ": " << r.err;
        }
        EXPECT_EQ(test::Snapshot(".", test::SnapshotDetail::kModeAndTime), before)
            << c.name << ": nothing may change";
        args.insert(args.begin(), "--check");
        auto check = RunMarfin(args, dir.Path());
        EXPECT_EQ(check.status, c.status) << c.name << ": " << check.err;
        if (!c.cause.empty()) {
            EXPECT_EQ(check.err, r.err) << c.name;
        }
    }
}

// A metrics file marfin wrote, an empty one (made by the sysop with the owner and mode
// wanted) and none at all are replaced; each stays the metrics file of the next run.
TEST(RunFiles, AMetricsFileIsReplacedWhenItIsMarfinsOrEmptyOrAbsent) {
    for (bool empty : {false, true}) {
        test::ScratchDirectory dir;
        WriteBoard();
        if (empty) WriteBytes("marfin.prom", "");
        for (int run = 0; run < 2; ++run) {
            auto r = RunMarfin({"--metrics", "marfin.prom", "run.cfg"}, dir.Path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(
                ReadBytes("marfin.prom").rfind("# HELP marfin_last_run_timestamp_seconds ", 0), 0u);
        }
    }
}

}  // namespace
}  // namespace marfin
