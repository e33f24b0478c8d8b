// Killing a whole run with SIGKILL (the OOM killer, a reboot, a sysop's kill -9) at file
// operations spread over the run, on the large synthetic BBS: whenever it dies, each
// report is the old one or a complete new one, nothing is left but the tally files and
// the lock, the BBS's files are untouched, and the next run ends with the reports of a run
// that was never disturbed.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/process.h"
#include "support/traced_process.h"
#include "synthetic_bbs.h"
#include "tally/tally_names.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WithoutDateLine;
using test::WriteBytes;

constexpr char kOldPlain[] = "previous plain report";
constexpr char kOldColour[] = "previous colour report";

struct Reports {
    std::string plain, colour;
};

Reports CurrentReports(const fs::path& dir) {
    return {WithoutDateLine(ReadBytes(dir / "gen/NEWMAIL.BBS")),
            WithoutDateLine(ReadBytes(dir / "gen/NEWMAIL.ANS"))};
}

void PutOldReports(const fs::path& dir) {
    WriteBytes(dir / "gen/NEWMAIL.BBS", kOldPlain);
    WriteBytes(dir / "gen/NEWMAIL.ANS", kOldColour);
}

std::string BbsFiles(const fs::path& dir) {
    return ReadBytes(dir / "bbs/MCONF.DAT") + ReadBytes(dir / "bbs/SYSDAT1.DAT") +
           ReadBytes(dir / "bbs/IMPORT.LOG") + ReadBytes(dir / "run.cfg");
}

// The names a run may leave in its directory: the tally and work files of every network
// of the configuration, the lock, and the BBS's own files and directories.
std::set<std::string> NamesARunMayLeave(const fs::path& dir) {
    std::set<std::string> names = {"bbs/", "gen/", "run.cfg", "marfin.lock"};
    std::string mconf = ReadBytes(dir / "bbs/MCONF.DAT");
    std::vector<std::string> networks = {"Local"};
    for (std::size_t at = 0; at + 256 <= mconf.size(); at += 256) {
        networks.push_back(mconf.substr(at + 61, mconf.find('\0', at + 61) - at - 61));
    }
    tally::TallyNames tally_names(networks);
    for (const std::string& network : networks) {
        names.insert(tally::TallyFileName(tally_names.BaseName(network)));
        names.insert(tally::WorkFileName(tally_names.BaseName(network)));
    }
    return names;
}

std::string Unexpected(const fs::path& dir, const std::set<std::string>& allowed) {
    std::string unexpected;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string() + (entry.is_directory() ? "/" : "");
        if (!allowed.count(name)) unexpected += name + " ";
    }
    return unexpected;
}

// Whether the kill fell between naming the new report and renaming it over the old one:
// before the rename, or after the link.
bool BetweenLinkAndRename(const test::TracedRun& run, test::KillPoint point) {
    long call = run.killed_call_number;
    if (point.after) return call == SYS_linkat;
#ifdef SYS_rename
    if (call == SYS_rename) return true;
#endif
    return call == SYS_renameat || call == SYS_renameat2;
}

// Where the report phase begins among a complete run's file-changing calls: at the open
// of the plain report's unnamed file, the last open before the plain report is linked
// (the second link from the end). Without links, the last 16 calls.
long ReportPhaseStart(const std::vector<long>& calls) {
    std::vector<std::size_t> links;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == SYS_linkat) links.push_back(i);
    }
    if (links.size() < 2) return std::max(1L, static_cast<long>(calls.size()) - 15);
    std::size_t at = links[links.size() - 2];
    while (at > 0 && calls[at] != SYS_openat) --at;
    return static_cast<long>(at) + 1;
}

// Kill points: spread evenly over the run before the reports, before and after a call by
// turns, and before every call of the report phase.
std::vector<test::KillPoint> KillPoints(const std::vector<long>& calls, long spread) {
    long reports = ReportPhaseStart(calls);
    std::vector<test::KillPoint> points;
    for (long i = 0; i < spread; ++i)
        points.push_back({1 + i * (reports - 1) / spread, i % 2 == 1});
    for (long call = reports; call <= static_cast<long>(calls.size()); ++call) {
        points.push_back({call, false});
    }
    return points;
}

struct Expected {
    std::string bbs;
    Reports clean;
    std::set<std::string> may_leave;
    long calls;
};

// One kill, its checks, and the next run.
void KillAndRecover(const fs::path& dir, test::KillPoint point, const Expected& expected) {
    std::string where = "killed " + std::string(point.after ? "after" : "before") + " call " +
                        std::to_string(point.call) + " of " + std::to_string(expected.calls);
    PutOldReports(dir);
    test::TracedRun run = test::RunMarfinKilledAt({"run.cfg"}, dir, point);
    ASSERT_TRUE(run.killed) << where;

    EXPECT_EQ(BbsFiles(dir), expected.bbs) << where << ": the BBS's files changed";
    Reports now = CurrentReports(dir);
    bool old_plain = now.plain == kOldPlain, old_colour = now.colour == kOldColour;
    EXPECT_TRUE(old_plain || now.plain == expected.clean.plain) << where << ": plain damaged";
    EXPECT_TRUE(old_colour || now.colour == expected.clean.colour) << where << ": colour damaged";
    EXPECT_TRUE(!old_plain || old_colour) << where << ": new colour report, old plain one";
    EXPECT_EQ(Unexpected(dir, expected.may_leave), "") << where << ": left in the tally directory";
    // Between naming the new report and renaming it over the old one there is this one
    // system call; a kill exactly there leaves the report's temporary name, which the next
    // run removes.
    std::string reports = test::Listing(dir / "gen");
    std::size_t temporary = reports.find(" ~MF");
    if (temporary != reports.npos && BetweenLinkAndRename(run, point)) reports.erase(temporary);
    EXPECT_EQ(reports, "NEWMAIL.ANS NEWMAIL.BBS") << where << ": temporary file left";

    auto next = test::RunMarfin({"run.cfg"}, dir);
    EXPECT_EQ(next.status, 0) << where << ": the next run failed: " << next.err;
    Reports recovered = CurrentReports(dir);
    EXPECT_EQ(recovered.plain, expected.clean.plain) << where << ": the next run's plain report";
    EXPECT_EQ(recovered.colour, expected.clean.colour) << where << ": the next run's colour report";
    EXPECT_EQ(test::Listing(dir / "gen"), "NEWMAIL.ANS NEWMAIL.BBS") << where << ", run again";
}

TEST(KillSweep, AKilledRunLeavesOldOrCompleteReportsAndNoTemporaryFile) {
    test::ScratchDirectory scratch;
    const fs::path first = scratch.Path() / "board";
    bench::BbsShape shape;
    shape.lines = 10000;  // mail for every network: 100 tally files
    bench::WriteSyntheticBbs(first, shape);
    ASSERT_EQ(test::RunMarfin({"run.cfg"}, first).status, 0);
    Expected expected{BbsFiles(first), CurrentReports(first), NamesARunMayLeave(first), 0};
    PutOldReports(first);
    test::TracedRun whole = test::RunMarfinKilledAt({"run.cfg"}, first, {});
    ASSERT_EQ(whole.status, 0);
    ASSERT_EQ(CurrentReports(first).plain, expected.clean.plain) << "traced as untraced";
    expected.calls = whole.changing_calls;

    // A few boards side by side, each a copy left by a complete run, take the points in
    // turn.
    const std::vector<test::KillPoint> points = KillPoints(whole.calls, 16);
    constexpr int kBoards = 3;
    std::vector<fs::path> boards = {first};
    for (int b = 1; b < kBoards; ++b) {
        boards.push_back(scratch.Path() / ("board" + std::to_string(b)));
        fs::copy(first, boards.back(), fs::copy_options::recursive);
    }
    auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next_point{0};
    std::vector<std::thread> workers;
    for (const fs::path& board : boards) {
        workers.emplace_back([&, board] {
            for (std::size_t i; (i = next_point++) < points.size();) {
                KillAndRecover(board, points[i], expected);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("runs killed: %zu at %ld file-changing calls, %.1f s\n", points.size(),
                whole.changing_calls, took.count());
    // The kills fall on every kind of change a run makes to a file: one made, written at its
    // position or at an offset, synced, given its name and renamed over the old one.
    std::set<long> killed_at;
    for (const test::KillPoint& point : points) {
        killed_at.insert(whole.calls[static_cast<std::size_t>(point.call - 1)]);
    }
    for (long call : {long{SYS_openat}, long{SYS_write}, long{SYS_pwrite64}, long{SYS_fsync},
                      long{SYS_linkat}}) {
        EXPECT_TRUE(killed_at.count(call)) << "no kill at system call " << call;
    }
    EXPECT_TRUE(killed_at.count(SYS_renameat) || killed_at.count(SYS_renameat2))
        << "no kill at a rename";
}

}  // namespace
}  // namespace marfin
