// Failing every file operation in turn: the 1st, 2nd, ... open, read, write, sync,
// rename and remove of a whole run fail until the run completes. Whatever fails, the
// run stops with the section in force, the BBS's files are untouched, each report is
// the previous one or a complete new one, no temporary file is left, and the next run
// recovers to the same reports as a run that never failed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <set>
#include <vector>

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

using test::Injection;

const Injection kInjections[] = {
    {FileOp::Open, EIO, "open"},     {FileOp::Read, EIO, "read"},
    {FileOp::Write, EIO, "write"},   {FileOp::Write, platform::kShortWrite | ENOSPC, "short write"},
    {FileOp::Sync, EIO, "sync"},     {FileOp::Rename, EIO, "rename"},
    {FileOp::Remove, EIO, "remove"}, {FileOp::Link, EIO, "link"},
    {FileOp::Chown, EIO, "chown"},   {FileOp::Truncate, EIO, "truncate"},
    {FileOp::List, EIO, "list"},     {FileOp::Probe, EIO, "probe"},
};

struct Fault {
    std::string injection;
    std::string path;
    Section section;  // the section the run stops in
    bool operator==(const Fault&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fault& f) {
    return out << "{\"" << f.injection << "\", \"" << f.path << "\", Section::" << Number(f.section)
               << "}";
}

// Every operation on the BBS's files, the run parameters, the lock and the tally files,
// in the order each kind occurs in a run, with the section a failure there ends in. The
// tally files are created at their first match (11) and written once: those outside the
// NetworkTable at the end of the import (17, what the last detail line left), each
// network's in sorted order by the restore pass (20 for the first, 21 after it), after
// a leftover work file of the network is removed. The tally directory is read in 5 and
// in 20; every name is looked at where it is resolved, and in 5 every BBS file and every
// tally and work file is compared with the others.
const std::vector<Fault> kTallyPhaseFaults = {
    {"open", "run.cfg", Section::RunParameters},
    {"open", "bbs/SYSDAT1.DAT", Section::SystemRecord},
    {"open", "bbs/MCONF.DAT", Section::ConferenceConfiguration},
    {"open", "marfin.lock", Section::StaleTallyFiles},
    {"open", "bbs/IMPORT.LOG", Section::LogHeaderStart},
    {"open", "ByteNet.DAT", Section::TallyFileOpen},
    {"open", "HarborLi.DAT", Section::TallyFileOpen},
    {"open", "Local.DAT", Section::TallyFileOpen},
    {"open", "Harbor~1.DAT", Section::TallyFileOpen},
    {"open", ".DAT", Section::TallyFileOpen},
    {"read", "run.cfg", Section::RunParameters},
    {"read", "bbs/SYSDAT1.DAT", Section::SystemRecord},
    {"read", "bbs/MCONF.DAT", Section::ConferenceConfiguration},
    {"read", "bbs/IMPORT.LOG", Section::LogHeaderStart},
    {"read", "bbs/IMPORT.LOG", Section::NewRecordAppended},
    {"write", ".DAT", Section::NewRecordAppended},
    {"write", "Local.DAT", Section::SortRestore},
    {"write", "ByteNet.DAT", Section::SortRename},
    {"write", "HarborLi.DAT", Section::SortRename},
    {"write", "Harbor~1.DAT", Section::SortRename},
    {"short write", ".DAT", Section::NewRecordAppended},
    {"short write", "Local.DAT", Section::SortRestore},
    {"short write", "ByteNet.DAT", Section::SortRename},
    {"short write", "HarborLi.DAT", Section::SortRename},
    {"short write", "Harbor~1.DAT", Section::SortRename},
    {"remove", "ByteNet.DAT", Section::StaleTallyFiles},
    {"remove", "HarborLi.BAK", Section::SortRename},
    {"list", ".", Section::StaleTallyFiles},
    {"list", ".", Section::SortRestore},
    {"probe", "run.cfg", Section::RunParameters},
    {"probe", "run.cfg", Section::RunParameters},
    {"probe", "bbs", Section::SystemRecord},
    {"probe", "bbs/SYSDAT1.DAT", Section::SystemRecord},
    {"probe", "bbs", Section::ConferenceConfiguration},
    {"probe", "bbs/MCONF.DAT", Section::ConferenceConfiguration},
    {"probe", "bbs", Section::StaleTallyFiles},
    {"probe", "bbs/SYSDAT1.DAT", Section::StaleTallyFiles},
    {"probe", "bbs", Section::StaleTallyFiles},
    {"probe", "bbs/IMPORT.LOG", Section::StaleTallyFiles},
    {"probe", "run.cfg", Section::StaleTallyFiles},
    {"probe", "bbs/SYSDAT1.DAT", Section::StaleTallyFiles},
    {"probe", "bbs/MCONF.DAT", Section::StaleTallyFiles},
    {"probe", "bbs/IMPORT.LOG", Section::StaleTallyFiles},
    {"probe", "Local.DAT", Section::StaleTallyFiles},
    {"probe", "Local.BAK", Section::StaleTallyFiles},
    {"probe", "ByteNet.DAT", Section::StaleTallyFiles},
    {"probe", "ByteNet.BAK", Section::StaleTallyFiles},
    {"probe", "HarborLi.DAT", Section::StaleTallyFiles},
    {"probe", "HarborLi.BAK", Section::StaleTallyFiles},
    {"probe", "Harbor~1.DAT", Section::StaleTallyFiles},
    {"probe", "Harbor~1.BAK", Section::StaleTallyFiles},
    {"probe", ".DAT", Section::StaleTallyFiles},
    {"probe", ".BAK", Section::StaleTallyFiles},
    {"probe", "bbs", Section::LogHeaderStart},
    {"probe", "bbs/IMPORT.LOG", Section::LogHeaderStart},
};

// The same, with what a run as root adds: the current directory and its way up, looked at
// once where the reports' way is first checked (22, before 5).
std::vector<Fault> TallyPhaseFaults() {
    std::vector<Fault> faults = kTallyPhaseFaults;
    if (::geteuid() != 0) return faults;
    auto configuration =
        std::find(faults.begin(), faults.end(),
                  Fault{"probe", "bbs/MCONF.DAT", Section::ConferenceConfiguration});
    faults.insert(configuration + 1, {"probe", ".", Section::PlainReport});
    return faults;
}

TEST(FaultSweep, EveryFailingFileOperationEndsCleanly) {
    const Reports clean = CleanRun();
    int faults_survived = 0;
    std::vector<Fault> outside_reports;  // faults outside the report directory
    for (const Injection& injection : kInjections) {
        FileOp op = injection.op;
        for (int k = 1;; ++k) {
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
            if (path_at_fault.rfind("gen", 0) != 0)
                outside_reports.push_back(
                    {injection.name, path_at_fault, static_cast<Section>(status)});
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
    }
    EXPECT_EQ(outside_reports, TallyPhaseFaults());
    EXPECT_GT(faults_survived, 30);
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
    const std::string first = "marfin: cannot read import log 'bbs/IMPORT.LOG': Input/output error\n";
    EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
    std::string told = run.err.substr(std::min(first.size(), run.err.size()));
    EXPECT_EQ(told.rfind("marfin: cannot write tally file '", 0), 0u) << run.err;
    EXPECT_NE(told.find("': No space left on device\n"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace marfin
