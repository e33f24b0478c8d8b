// marfin --history: the run recorded whole after the colour report, a repeated import log
// counted and not recorded again, a bad history stopping the run in section 28 before
// anything changed, a failing recording leaving the complete run's files and the history
// as it was, and a run killed while it records leaving the history whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "history/history.h"
#include "history/history_fixture.h"
#include "platform/fault_seam.h"
#include "report/date_stamp.h"
#include "run/metrics.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/marfin_in_process.h"
#include "support/process.h"
#include "support/traced_process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::ScratchDirectory;
using test::WriteBytes;

void Board() {
    WriteBytes("bbs/MCONF.DAT", test::ConferenceFile({{"Chat", "Net"},
                                                      {"Main", "Local", false},
                                                      {"News", "Net"},
                                                      {"Quiet", "", false},
                                                      {"Chat", "Other"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("History BBS"));
    WriteBytes("bbs/IMPORT.LOG",
               test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Main", 2),
                                test::DetailLine("News", 4), test::DetailLine("Quiet", 5),
                                test::DetailLine("Nobody", 1)}));
    fs::create_directories("gen");
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
}

std::int64_t MessagesOf(const history::History& history, const std::string& network) {
    auto span = history.Span();
    if (!span.newest) return -1;
    for (const auto& n : history.MailPerDay(*span.newest).networks) {
        if (n.network == network) return n.messages.back();
    }
    return 0;
}

TEST(HistoryRun, ARunIsRecordedOnceAndARepeatIsCounted) {
    ScratchDirectory dir;
    Board();
    auto first = RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path());
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string plain = test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS"));
    auto again = RunMarfin({"--history", "mail.db", "--summary", "run.cfg"}, dir.Path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("(an import the history had recorded: counted as a repeat)"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS")), plain)
        << "the reports are written as usual";
    history::History history = history::History::OpenToRead("mail.db");
    history::HistorySpan span = history.Span();
    EXPECT_EQ(span.runs, 1);
    EXPECT_EQ(span.repeats, 1);
    EXPECT_EQ(MessagesOf(history, "Net"), 7);
    EXPECT_EQ(MessagesOf(history, "Other"), 3);
    history::UnlistedMail unlisted = history.Unlisted(*span.newest);
    ASSERT_EQ(unlisted.unknown_names.size(), 1u);
    EXPECT_EQ(unlisted.unknown_names[0].name, "Nobody");
    ASSERT_EQ(unlisted.unshown_tallies.size(), 1u);
    EXPECT_EQ(unlisted.unshown_tallies[0].file, ".DAT");
    EXPECT_EQ(unlisted.unshown_tallies[0].messages, 5);
    ASSERT_EQ(unlisted.shared_names.size(), 1u);
    EXPECT_EQ(unlisted.shared_names[0].name, "Chat");

    // Another import log is a run of its own.
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("News", 1)}));
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    EXPECT_EQ(history::History::OpenToRead("mail.db").Span().runs, 2);
}

// One rule for every figure: what a complete run's reports show is what the history
// records, a negative count and a count of 0 included; --check says so before, and the
// run's rows add up to its totals box and to the mail no box showed.
TEST(HistoryRun, EveryFigureTheReportsShowIsRecorded) {
    ScratchDirectory dir;
    Board();
    WriteBytes("bbs/IMPORT.LOG",
               test::ImportLog({test::DetailLine("Chat", -999), test::DetailLine("Main", 2),
                                test::DetailLine("News", 0), test::DetailLine("Quiet", 5),
                                test::DetailLine("Chat", 3)}));
    auto check = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("A run would complete."), std::string::npos) << check.out;
    auto r = RunMarfin({"--history", "mail.db", "--summary", "--metrics", "m.prom", "run.cfg"},
                       dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string plain = ReadBytes("gen/NEWMAIL.BBS");
    EXPECT_NE(plain.find(" -996 "), std::string::npos) << "the box shows Chat's -999 + 3";
    // Per network: the totals box's line, and the sum and number of the run's rows.
    EXPECT_EQ(test::Rows("mail.db",
                         "SELECT n.name, t.receiving, t.messages, "
                         "(SELECT count(*) FROM run_conferences m JOIN conferences c "
                         " USING (conference_id) WHERE m.run_id = t.run_id "
                         " AND c.network_id = t.network_id), "
                         "(SELECT total(messages) FROM run_conferences m JOIN conferences c "
                         " USING (conference_id) WHERE m.run_id = t.run_id "
                         " AND c.network_id = t.network_id) "
                         "FROM run_networks t JOIN networks n USING (network_id) ORDER BY position",
                         5),
              (std::vector<std::string>{"Net|2|-996|2|-996.0", "Local|1|2|1|2.0",
                                        "Other|1|-996|1|-996.0"}));
    EXPECT_EQ(
        test::Rows("mail.db",
                   "SELECT name || '|' || messages FROM conference_mail ORDER BY network, name"),
        (std::vector<std::string>{"Main|2", "Chat|-996", "News|0", "Chat|-996"}));
    EXPECT_EQ(
        test::Rows("mail.db", "SELECT file, field, number, name, messages FROM unshown_mail", 5),
        std::vector<std::string>{".DAT||4|Quiet|5"});
    EXPECT_EQ(test::Rows("mail.db", "SELECT messages FROM run_unshown_tallies"),
              std::vector<std::string>{"5"});
}

// A network whose feed stops: its runs without mail are in the history as lines of no
// mail, so that the page can tell a silent feed.
TEST(HistoryRun, AFeedThatStopsIsSeenAsSilent) {
    if (std::system("command -v faketime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "faketime is not installed";
    ScratchDirectory dir;
    Board();
    struct Day {
        const char* moment;
        std::vector<std::string> lines;
    } days[] = {
        {"2026-12-01 03:00:00", {test::DetailLine("Chat", 3), test::DetailLine("Main", 1)}},
        {"2026-12-02 03:00:00", {test::DetailLine("Main", 1)}},
        {"2026-12-03 03:00:00", {test::DetailLine("Main", 2)}},
        {"2026-12-04 03:00:00", {test::DetailLine("Main", 3)}},
    };
    for (const Day& day : days) {
        WriteBytes("bbs/IMPORT.LOG", test::ImportLog(day.lines));
        auto r = test::RunProgram("faketime",
                                  {day.moment, MARFIN_BINARY, "--history", "mail.db", "run.cfg"},
                                  dir.Path(), {"TZ=UTC"});
        ASSERT_EQ(r.status, 0) << day.moment << ": " << r.err;
    }
    history::History history = history::History::OpenToRead("mail.db");
    std::vector<std::string> silent;
    for (const auto& feed : history.SilentFeeds(*history.Span().newest))
        silent.push_back(feed.network);
    EXPECT_EQ(silent, (std::vector<std::string>{"Net", "Other"}));
}

// The moment of a date line ("on Thu Dec 17,2026 at 12:00 am"), in seconds since 1970 (UTC).
std::int64_t MomentOf(const std::string& date_line) {
    std::size_t on = date_line.find("on ");
    std::string text = date_line.substr(on + 7, 27);  // "Dec 17,2026 at 12:00 am"
    std::size_t month = 0;
    while (month < 12 && report::kMonthNames[month] != text.substr(0, 3)) ++month;
    std::string day = text.substr(7, 4) + "-" + (month < 9 ? "0" : "") + std::to_string(month + 1) +
                      "-" + text.substr(4, 2);
    int hour = std::stoi(text.substr(15, 2)) % 12 + (text.substr(21, 2) == "pm" ? 12 : 0);
    std::int64_t days = history::ParseDate(day)->time_since_epoch().count();
    return days * 86400 + hour * 3600 + std::stoi(text.substr(18, 2)) * 60;
}

// A run that goes past midnight: its date line and the history's stamp are one moment of
// the run, the moment the reports are written. With the clock advancing 2 seconds at each
// reading from 23:59:58 (as many readings on every machine), and running 100 times as
// fast from then on (as a run that straddles midnight does).
TEST(HistoryRun, ARunThatGoesPastMidnightIsDatedByTheMomentItsReportsAreWritten) {
    if (std::system("command -v faketime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "faketime is not installed";
    const std::int64_t start = MomentOf("on Wed Dec 16,2026 at 11:59 pm") + 58;
    for (const char* clock : {"@2026-12-16 23:59:58 i2", "@2026-12-16 23:59:58 x100"}) {
        SCOPED_TRACE(clock);
        ScratchDirectory dir;
        Board();
        auto r = test::RunProgram("faketime",
                                  {"-f", clock, MARFIN_BINARY, "--history", "mail.db", "--metrics",
                                   "marfin.prom", "run.cfg"},
                                  dir.Path(), {"TZ=UTC"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = test::ReportLines(ReadBytes("gen/NEWMAIL.BBS"));
        ASSERT_GT(lines.size(), 5u);
        const std::string& date_line = lines[4];
        std::int64_t moment = MomentOf(date_line);
        std::int64_t end = *run::MemoryIn(ReadBytes("marfin.prom")).last_success;
        EXPECT_LE(start - start % 60, moment) << date_line;
        EXPECT_LE(moment, end) << date_line;
        std::vector<std::string> stamps = test::Rows("mail.db", "SELECT stamp FROM runs");
        ASSERT_EQ(stamps.size(), 1u);
        std::int64_t stamp_day = history::StampDate(stamps[0])->time_since_epoch().count() * 86400;
        EXPECT_EQ(stamp_day + std::stoi(stamps[0].substr(11, 2)) * 3600 +
                      std::stoi(stamps[0].substr(14, 2)) * 60,
                  moment)
            << stamps[0] << " against " << date_line;
    }
}

// marfin --check finds each of them as the run does, changing nothing either.
TEST(HistoryRun, ABadHistoryStopsTheRunInSection28BeforeAnythingChanges) {
    struct Case {
        const char* name;
        void (*arrange)();
        int uid;
        const char* cause;
    } cases[] = {
        {"a directory", [] { fs::create_directory("mail.db"); }, -1,
         "history 'mail.db': it is a directory"},
        {"garbage", [] { WriteBytes("mail.db", std::string(5000, 'x')); }, -1, "history 'mail.db'"},
        {"another SQLite database",
         [] { test::Sql("mail.db", "CREATE TABLE t (x); INSERT INTO t VALUES (1);"); }, -1,
         "but not a marfin history"},
        {"a newer schema",
         [] {
             history::History::Open("mail.db");
             test::Sql("mail.db", "PRAGMA user_version = 99");
         },
         -1, "history 'mail.db'"},
        {"a history this user may not write",
         [] {
             history::History::Open("mail.db");
             fs::permissions("mail.db", fs::perms(0444));
         },
         65534, "cannot write history 'mail.db': Permission denied"},
        // Before, the first spun at full speed holding the history and the tally
        // directory's lock, and the second was taken for the history.
        {"a trigger that never ends",
         [] {
             history::History::Open("mail.db");
             test::Sql("mail.db",
                       "CREATE TRIGGER spin AFTER INSERT ON runs BEGIN SELECT * FROM (WITH "
                       "RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x "
                       "FROM c); END");
         },
         -1, "history 'mail.db': its schema holds the trigger 'spin'"},
        {"a table replaced by a view",
         [] {
             history::History::Open("mail.db");
             test::Sql("mail.db", "DROP TABLE networks; CREATE VIEW networks AS SELECT 1, 'x'");
         },
         -1, "history 'mail.db': its table 'networks' is a view"},
    };
    for (const Case& c : cases) {
        if (c.uid >= 0 && ::geteuid() != 0) continue;
        ScratchDirectory dir;
        Board();
        WriteBytes("gen/NEWMAIL.BBS", "old report");
        WriteBytes("Net.DAT", test::TallyRecordBytes(1, "Chat", 99));  // the last run's
        c.arrange();
        // Another user runs on a board of their own.
        if (c.uid >= 0) test::GiveTo(".", c.uid);
        const auto before = test::Snapshot(".");
        auto r = RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path(), {}, c.uid);
        EXPECT_EQ(r.status, 28) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(test::Snapshot("."), before) << c.name << ": something changed";
        const auto checked_before = test::Snapshot(".", test::SnapshotDetail::kModeAndTime);
        auto check =
            RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path(), {}, c.uid);
        EXPECT_EQ(check.status, 28) << c.name << ": " << check.err;
        EXPECT_EQ(check.err, r.err) << c.name << ": the check's cause is the run's";
        EXPECT_NE(check.out.find("A run would stop in section 28: "), std::string::npos)
            << c.name << ":\n"
            << check.out;
        EXPECT_EQ(test::Snapshot(".", test::SnapshotDetail::kModeAndTime), checked_before)
            << c.name << ": the check changed something";
    }
}

// SQLite's lock release after the commit fails (EIO from fcntl, as strace injects it): the
// run is recorded, completes with status 0, and says on standard error what failed. Before,
// it stopped in section 28 saying it could not record a run the history held. Skipped
// without strace.
TEST(HistoryRun, AFailureAfterTheCommitCompletesTheRunAndSaysSo) {
    if (test::RunProgram("strace", {"-V"}, ".").status != 0) GTEST_SKIP() << "no strace";
    ScratchDirectory dir;
    Board();
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("News", 1)}));
    const std::string before = ReadBytes("mail.db");
    auto traced = [&](std::vector<std::string> strace) {
        strace.insert(strace.end(), {"-f", "-qq", "-e", "trace=fcntl,unlink,unlinkat",
                                     MARFIN_BINARY, "--history", "mail.db", "run.cfg"});
        return test::RunProgram("strace", strace, dir.Path(), {"ASAN_OPTIONS=detect_leaks=0"});
    };
    ASSERT_EQ(traced({"-o", "calls"}).status, 0);
    // The first fcntl after the journal's removal, the commit point: SQLite letting go of
    // its write lock.
    std::istringstream calls(ReadBytes("calls"));
    long fcntl = 0, after_commit = 0;
    for (std::string call; std::getline(calls, call) && after_commit == 0;) {
        if (call.find("fcntl(") != std::string::npos) ++fcntl;
        if (call.find("mail.db-journal") != std::string::npos) after_commit = fcntl + 1;
    }
    ASSERT_GT(after_commit, 1);
    WriteBytes("mail.db", before);
    auto r = traced(
        {"-o", "/dev/null", "-e", "inject=fcntl:error=EIO:when=" + std::to_string(after_commit)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("marfin: history 'mail.db': the run is recorded, but SQLite failed "
                         "after its commit: Input/output error\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(history::History::OpenToRead("mail.db").Span().runs, 2);
}

int RunInProcess(const run::RunOptions& options, platform::FaultHook hook = nullptr) {
    return test::RunMarfinHere(options, std::move(hook)).status;
}

// A fault at every file operation of the recording, the one after the colour report: the
// run stops in 28 with its reports and tally files complete and the history as it was.
TEST(HistoryRun, AFailingRecordingLeavesTheCompleteRunAndTheHistoryAsItWas) {
    ScratchDirectory clean;
    Board();
    run::RunOptions options;
    options.run_parameters = "run.cfg";
    options.history = "mail.db";
    ASSERT_EQ(RunInProcess(options), 0);
    const std::string plain = test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS"));
    const std::string net = ReadBytes("Net.DAT");
    int faults = 0;
    for (int k = 1;; ++k) {
        ScratchDirectory dir;
        Board();
        // A history with one earlier run, from another log.
        WriteBytes("bbs/IMPORT.LOG", test::ImportLog({test::DetailLine("News", 1)}));
        ASSERT_EQ(RunInProcess(options), 0);
        Board();
        const std::string history_before = ReadBytes("mail.db");
        int seen = 0;
        bool fired = false, recording = false;
        int status = RunInProcess(options, [&](platform::FileOp op, std::string_view path) {
            // The recording is the history's part after the colour report's boxes.
            if (CurrentSection() == Section::ColourBoxBody) recording = true;
            if (!recording || CurrentSection() != Section::History ||
                path.find("mail.db") == std::string_view::npos)
                return 0;
            if (op == platform::FileOp::Read || op == platform::FileOp::Probe || ++seen != k)
                return 0;
            fired = true;
            return EIO;
        });
        if (!fired) {
            EXPECT_EQ(status, 0);
            break;
        }
        ++faults;
        std::string where = "fault " + std::to_string(k);
        EXPECT_EQ(status, 28) << where;
        EXPECT_EQ(test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS")), plain) << where;
        EXPECT_EQ(ReadBytes("Net.DAT"), net) << where;
        history::History history = history::History::Open("mail.db");
        EXPECT_EQ(history.Span().runs, 1) << where << ": the run is not in the history";
        EXPECT_EQ(test::IntegrityOf("mail.db"), "ok") << where;
    }
    EXPECT_GT(faults, 3);
    (void)clean;
}

// The small board in a directory of its own, outside the scratch directory's current one.
void BoardIn(const fs::path& board) {
    fs::create_directories(board);
    test::ScratchDirectory inner;
    Board();
    fs::copy(inner.Path(), board, fs::copy_options::recursive);
}

// The number of the call at which the colour report takes its name (a first report is
// linked in; a later one renamed over the old): the recording's calls come after it.
long ColourReportNamedAt(const std::vector<long>& calls) {
    long named = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        long c = calls[i];
        if (c == SYS_linkat || c == SYS_rename || c == SYS_renameat || c == SYS_renameat2) {
            named = static_cast<long>(i) + 1;
        }
    }
    return named;
}

// SIGKILL before every file-changing call of the recording, and after every third: the history's
// integrity holds and the run is in it whole or not at all; the next run records it.
TEST(HistoryRun, AKillWhileRecordingLeavesTheHistoryWholeOrWithoutTheRun) {
    ScratchDirectory scratch;
    const fs::path board = scratch.Path() / "board";
    BoardIn(board);
    const std::vector<std::string> args = {"--history", "mail.db", "run.cfg"};
    auto whole = test::RunMarfinKilledAt(args, board, {});
    ASSERT_EQ(whole.status, 0);
    long named = ColourReportNamedAt(whole.calls);
    ASSERT_GT(named, 0);
    int kills = 0;
    for (long call = named + 1; call <= static_cast<long>(whole.calls.size()); ++call) {
        for (bool after : {false, true}) {
            if (after && call % 3 != 0) continue;  // after a call: a third of them suffice
            const fs::path dir = scratch.Path() / "run";
            fs::remove_all(dir);
            fs::copy(board, dir, fs::copy_options::recursive);
            fs::remove(dir / "mail.db");
            auto run = test::RunMarfinKilledAt(args, dir, {call, after});
            if (!run.killed) continue;
            ++kills;
            std::string where = "killed " + std::string(after ? "after" : "before") + " call " +
                                std::to_string(call);
            if (fs::exists(dir / "mail.db")) {
                EXPECT_EQ(test::IntegrityOf((dir / "mail.db").string()), "ok") << where;
            }
            auto next = RunMarfin(args, dir);
            EXPECT_EQ(next.status, 0) << where << ": " << next.err;
            history::History history = history::History::OpenToRead((dir / "mail.db").string());
            EXPECT_EQ(history.Span().runs, 1) << where;
            EXPECT_EQ(MessagesOf(history, "Net"), 7) << where << ": the run is whole";
        }
    }
    EXPECT_GT(kills, 5);
}

// SIGTERM at each file-changing call of the recording: the run ends with 143, its reports
// new and whole; a stop during a statement breaks it off and rolls the history back to
// what it was, one during SQLite's commit waits for it, so the history is whole, with the
// run or without it, and a run that was not recorded is recorded by the next.
TEST(HistoryRun, AStopWhileRecordingLeavesTheReportsNewAndTheHistoryWholeOrWithoutTheRun) {
    ScratchDirectory scratch;
    const fs::path board = scratch.Path() / "board";
    BoardIn(board);
    const std::vector<std::string> args = {"--history", "mail.db", "run.cfg"};
    // A board as the last run left it (reports and tally files), whose history is new: every
    // run below makes the same calls as this one.
    ASSERT_EQ(RunMarfin(args, board).status, 0);
    fs::remove(board / "mail.db");
    auto copy = [&](const fs::path& dir) {
        fs::remove_all(dir);
        fs::copy(board, dir, fs::copy_options::recursive);
        WriteBytes(dir / "gen/NEWMAIL.BBS", "old report");
    };
    copy(scratch.Path() / "whole");
    auto whole = test::RunMarfinKilledAt(args, scratch.Path() / "whole", {});
    ASSERT_EQ(whole.status, 0);
    const std::string plain =
        test::WithoutDateLine(ReadBytes(scratch.Path() / "whole/gen/NEWMAIL.BBS"));
    long named = ColourReportNamedAt(whole.calls);
    ASSERT_GT(named, 0);
    int rolled_back = 0;
    for (long call = named + 1; call <= static_cast<long>(whole.calls.size()); ++call) {
        std::string where = "SIGTERM at call " + std::to_string(call);
        const fs::path dir = scratch.Path() / "run";
        copy(dir);
        test::SignalPlan plan;
        plan.points = {{call, false, SIGTERM}};
        test::SignalledRun run = test::RunMarfinSignalledAt(args, dir, plan);
        EXPECT_TRUE(run.status == 128 + SIGTERM || run.status == 0) << where << ": " << run.status;
        EXPECT_EQ(test::WithoutDateLine(ReadBytes(dir / "gen/NEWMAIL.BBS")), plain) << where;
        EXPECT_EQ(test::IntegrityOf((dir / "mail.db").string()), "ok") << where;
        std::int64_t runs = history::History::OpenToRead((dir / "mail.db").string()).Span().runs;
        if (runs == 0) {
            EXPECT_EQ(run.status, 128 + SIGTERM) << where << ": a complete run not recorded";
            ++rolled_back;
            EXPECT_EQ(RunMarfin(args, dir).status, 0) << where;
        }
        history::History history = history::History::OpenToRead((dir / "mail.db").string());
        EXPECT_EQ(history.Span().runs, 1) << where;
        EXPECT_EQ(MessagesOf(history, "Net"), 7) << where << ": the run is whole";
    }
    EXPECT_GT(rolled_back, 0) << "no stop broke the recording off";
}

}  // namespace
}  // namespace marfin
