// Failing every file operation in turn: the 1st, 2nd, ... open, read, write, sync,
// rename and remove of a whole run fail until the run completes. Whatever fails, the
// run stops with the section in force, the BBS's files are untouched, each report is
// the previous one or a complete new one, no temporary file is left, and the next run
// recovers to the same reports as a run that never failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/marfin_in_process.h"

namespace marfin {
namespace {

using platform::FileOp;
using test::ReadBytes;
using test::WithoutDateLine;
using test::WriteBytes;

void WriteBbs() {
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Main", "Local", false},
                                                      {"Chat", "ByteNet"},
                                                      {"Games", "ByteNet"},
                                                      {"Harbor News", "HarborLink"},
                                                      {"Ferries", "HarborLinkEU"},
                                                      {"Chat", "HarborLink"},
                                                      {"Quiet", "", false}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Sweep BBS"));
    WriteBytes("bbs/IMPORT.LOG",
               test::ImportLog({test::DetailLine("Chat", 4), test::DetailLine("Main", 2),
                                test::DetailLine("Harbor News", 7), test::DetailLine("Nowhere", 1),
                                "", test::DetailLine("Games", 3), test::DetailLine("Chat", 1),
                                test::DetailLine("Ferries", 5), test::DetailLine("Quiet", 1)}));
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    WriteBytes("gen/NEWMAIL.BBS", "previous plain report");
    WriteBytes("gen/NEWMAIL.ANS", "previous colour report");
    WriteBytes("ByteNet.DAT", test::TallyRecordBytes(2, "Chat", 99));  // the last run's tally
    WriteBytes("HarborLi.BAK", "sort lines left by a run that stopped in the sort cycle\r\n");
}

std::string BbsFiles() {
    return ReadBytes("bbs/MCONF.DAT") + ReadBytes("bbs/SYSDAT1.DAT") + ReadBytes("bbs/IMPORT.LOG") +
           ReadBytes("run.cfg");
}

// A run of the board in the scratch directory, under hook.
int RunInProcess(platform::FaultHook hook = nullptr) {
    return test::RunMarfinHere({"run.cfg"}, std::move(hook)).status;
}

struct Reports {
    std::string plain, colour;
};

Reports CurrentReports() {
    return {WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS")),
            WithoutDateLine(ReadBytes("gen/NEWMAIL.ANS"))};
}

Reports CleanRun() {
    test::ScratchDirectory dir;
    WriteBbs();
    EXPECT_EQ(RunInProcess(), 0);
    EXPECT_FALSE(test::Exists("HarborLi.BAK")) << "a leftover work file is removed";
    return CurrentReports();
}

// Each kind of fault, and whether a run of the board meets that kind of operation at all:
// only a rewrite in place cuts a file (the report replacement sweep fails that).
struct Sweep {
    test::Injection injection;
    bool met;
};

const Sweep kSweeps[] = {
    {{FileOp::Open, EIO, "open"}, true},
    {{FileOp::Read, EIO, "read"}, true},
    {{FileOp::Write, EIO, "write"}, true},
    {{FileOp::Write, platform::kShortWrite | ENOSPC, "short write"}, true},
    {{FileOp::Sync, EIO, "sync"}, true},
    {{FileOp::Rename, EIO, "rename"}, true},
    {{FileOp::Remove, EIO, "remove"}, true},
    {{FileOp::Link, EIO, "link"}, true},
    {{FileOp::Chown, EIO, "chown"}, true},
    {{FileOp::Truncate, EIO, "truncate"}, false},
    {{FileOp::List, EIO, "list"}, true},
    {{FileOp::Probe, EIO, "probe"}, true},
};

TEST(FaultSweep, EveryFailingFileOperationEndsCleanly) {
    const Reports clean = CleanRun();
    int faults_survived = 0;
    for (const Sweep& sweep : kSweeps) {
        const test::Injection& injection = sweep.injection;
        FileOp op = injection.op;
        int k = 1;
        for (;; ++k) {
            test::ScratchDirectory dir;
            WriteBbs();
            const std::string bbs = BbsFiles();
            int seen = 0, section_at_fault = -1;
            std::string path_at_fault;
            int status = RunInProcess([&](FileOp what, std::string_view path) {
                if (what != op || ++seen != k) return 0;
                section_at_fault = Number(CurrentSection());
                path_at_fault = path;
                return injection.fault;
            });
            std::string where =
                std::string(injection.name) + " #" + std::to_string(k) + " (" + path_at_fault + ")";
            if (section_at_fault < 0) {  // the run had fewer such operations: done
                EXPECT_EQ(status, 0) << where;
                break;
            }
            ++faults_survived;
            if (op == FileOp::Read && path_at_fault == "bbs/IMPORT.LOG" &&
                status != section_at_fault) {
                // Detail lines read ahead of the failure are tallied first, and the run
                // stops under the section the last of them leaves in force.
                EXPECT_TRUE(std::set<int>({10, 14, 17}).count(status)) << where << ": " << status;
            } else {
                EXPECT_EQ(status, section_at_fault)
                    << where << ": a fault that fired must stop the run";
            }
            // The section table lists what can stop a run in each section: a file
            // operation that fails is among it.
            EXPECT_FALSE(Describe(static_cast<Section>(status)).Stops().empty())
                << where << ": the section table says nothing can fail in " << status;
            EXPECT_EQ(BbsFiles(), bbs) << where << ": the BBS's files changed";
            Reports now = CurrentReports();
            bool old_plain = now.plain == WithoutDateLine("previous plain report");
            bool old_colour = now.colour == WithoutDateLine("previous colour report");
            EXPECT_TRUE(old_plain || now.plain == clean.plain) << where << ": plain report damaged";
            EXPECT_TRUE(old_colour || now.colour == clean.colour)
                << where << ": colour report damaged";
            EXPECT_TRUE(!old_plain || old_colour)
                << where << ": new colour report without a new plain one";
            EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS")
                << where << ": temporary file left";
            EXPECT_EQ(RunInProcess(), 0) << where << ": the next run did not recover";
            Reports recovered = CurrentReports();
            EXPECT_EQ(recovered.plain, clean.plain) << where;
            EXPECT_EQ(recovered.colour, clean.colour) << where;
        }
        // Every kind of operation the run makes is one it makes and one the sweep fails.
        EXPECT_EQ(k > 1, sweep.met) << injection.name << ": met " << k - 1 << " times";
    }
    std::printf("faults injected and survived: %d\n", faults_survived);
}

// A run that fails while the trap cannot write the tally files out either: the trap tells
// both causes, the run's first, as it tells a metrics file it cannot write.
TEST(FaultSweep, TheTrapTellsATallyFileItCannotWriteOut) {
    test::ScratchDirectory dir;
    WriteBbs();
    int log_reads = 0;
    test::MarfinRun run = test::RunMarfinHere({"run.cfg"}, [&](FileOp op, std::string_view path) {
        if (op == FileOp::Read && path == "bbs/IMPORT.LOG" && ++log_reads == 2) return EIO;
        if (op == FileOp::Write && path.size() > 4 && path.substr(path.size() - 4) == ".DAT") {
            return ENOSPC;
        }
        return 0;
    });
    ASSERT_GE(log_reads, 2) << "the import log is read in more than one call";
    EXPECT_NE(run.status, 0);
    const std::string first =
        "marfin: cannot read import log 'bbs/IMPORT.LOG': Input/output error\n";
    EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
    std::string told = run.err.substr(std::min(first.size(), run.err.size()));
    EXPECT_EQ(told.rfind("marfin: cannot write tally file '", 0), 0u) << run.err;
    EXPECT_NE(told.find("': No space left on device\n"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace marfin
