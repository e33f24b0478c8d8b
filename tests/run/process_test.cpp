// The process around a run: stop signals, a reader that has gone away, standard
// descriptors closed at start, and a lock file left by another user.
#include "support/process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>

#include "common/error.h"
#include "platform/fault_seam.h"
#include "platform/stop_signal.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/marfin_in_process.h"
#include "support/traced_process.h"
#include "synthetic_bbs.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::ScratchDirectory;
using test::WriteBytes;

const std::string kRunParameters =
    test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL");

void SmallBbs() {
    WriteBytes("bbs/MCONF.DAT",
               test::ConferenceFile(
                   {{"Chat", "Net"}, {"Main", "", false}, {"News", "Net"}, {"Boats", "Harbor"}}));
    WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Small BBS"));
    WriteBytes("bbs/IMPORT.LOG",
               test::ImportLog({test::DetailLine("Chat", 3), test::DetailLine("Boats", 2),
                                test::DetailLine("Main", 1), test::DetailLine("News", 4)}));
    fs::create_directories("gen");
    WriteBytes("run.cfg", kRunParameters);
}

std::string BbsFiles() {
    return ReadBytes("bbs/MCONF.DAT") + ReadBytes("bbs/SYSDAT1.DAT") + ReadBytes("bbs/IMPORT.LOG") +
           ReadBytes("run.cfg");
}

// Reads what remains on a descriptor until its writer closes it.
std::string Drain(int fd) {
    std::string text;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

TEST(Process, AReaderThatHasGoneAwayIsAConsoleFailureNotADeath) {
    ScratchDirectory dir;
    SmallBbs();
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ::close(out[0]);  // `marfin run.cfg | head` once head has ended
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execl(MARFIN_BINARY, MARFIN_BINARY, "run.cfg", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string errors = Drain(err[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 74);
    EXPECT_EQ(errors, "marfin: cannot write to standard output: Broken pipe\n");
    EXPECT_EQ(test::Listing("gen"), "NEWMAIL.ANS NEWMAIL.BBS") << "the run itself completed";
}

TEST(Process, ClosedStandardDescriptorsNeverReceiveTheRunsFiles) {
    struct Case {
        const char* name;
        const char* redirection;
        const char* import_log;  // line 3 of the run parameters
        int status;
    } cases[] = {
        // The lock file would be opened on descriptor 2 and get the cause line.
        {"standard error closed", "2>&-", "bbs/NONE.LOG", 6},
        // A tally file would be opened on descriptor 1 and get the console.
        {"standard output closed", "1>&-", "bbs/IMPORT.LOG", 0},
        {"all three closed", "0<&- 1>&- 2>&-", "bbs/IMPORT.LOG", 0},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        SmallBbs();
        WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", c.import_log, "gen/NEWMAIL"));
        std::string command = std::string("exec '") + MARFIN_BINARY + "' run.cfg " + c.redirection;
        auto r = test::RunProgram("sh", {"-c", command}, dir.Path());
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(ReadBytes("marfin.lock"), "") << c.name;
        if (c.status == 0) {
            EXPECT_EQ(ReadBytes("Net.DAT"),
                      test::TallyRecordBytes(1, "Chat", 3) + test::TallyRecordBytes(3, "News", 4))
                << c.name;
        }
    }
}

TEST(Process, ALockFileOfAnotherUserIsUsedForReading) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a file of another user";
    const int nobody = 65534;
    struct Case {
        const char* name;
        fs::perms lock_mode;
        int status;
        const char* cause;
    } cases[] = {
        {"readable lock file", fs::perms(0644), 0, ""},
        {"unreadable lock file", fs::perms(0600), 5,
         "marfin: cannot open lock file 'marfin.lock': Permission denied (the lock file is not "
         "writable, nor even readable, for this user: remove it or give it to the user that runs "
         "marfin)\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        fs::permissions(dir.Path(), fs::perms(0777));
        SmallBbs();
        fs::permissions("gen", fs::perms(0777));
        WriteBytes("marfin.lock", "");  // owned by root, as a run under root's cron leaves it
        fs::permissions("marfin.lock", c.lock_mode);
        auto r = RunMarfin({"run.cfg"}, dir.Path(), {}, nobody);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.cause) << c.name;
    }
}

// In-process runs stopped by SIGINT, raised once before the 1st, 2nd, ... file
// operation of a run until a run no longer meets it. The signal is seen at the next
// operation (or at the end of the run) and stops the run there.
struct StoppedRun {
    int status;
    std::string errors;
};

StoppedRun RunRaisingSignalAt(int k, bool& raised, bool check = false) {
    int seen = 0;
    raised = false;
    platform::CatchStopSignals();
    auto raise = [&](platform::FileOp, std::string_view) {
        if (++seen == k) {
            raised = true;
            ::raise(SIGINT);
        }
        return 0;
    };
    test::MarfinRun run =
        check ? test::CheckMarfinHere({"run.cfg"}, raise) : test::RunMarfinHere({"run.cfg"}, raise);
    ::signal(SIGINT, SIG_DFL);
    return {run.status, run.err + run.out};
}

TEST(Process, AStopSignalEndsTheRunCleanlyWhereverItComes) {
    ScratchDirectory clean_dir;
    SmallBbs();
    bool raised = false;
    ASSERT_EQ(RunRaisingSignalAt(0, raised).status, 0);
    const std::string clean_plain = test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS"));
    const std::regex cause("marfin: stopped by SIGINT in section (1|[3-9]|1[0-9]|2[0-7])\n");
    std::set<int> stopped_in;
    for (int k = 1;; ++k) {
        ScratchDirectory dir;
        SmallBbs();
        WriteBytes("gen/NEWMAIL.BBS", "previous plain report");
        const std::string bbs = BbsFiles();
        StoppedRun run = RunRaisingSignalAt(k, raised);
        if (!raised) {
            EXPECT_EQ(run.status, 0);
            break;
        }
        std::string where = "signal before file operation " + std::to_string(k);
        EXPECT_EQ(run.status, 128 + SIGINT) << where;
        std::smatch section;
        EXPECT_TRUE(std::regex_match(run.errors, section, cause)) << where << ": " << run.errors;
        if (!section.empty()) stopped_in.insert(std::stoi(section[1]));
        EXPECT_EQ(BbsFiles(), bbs) << where;
        std::string plain = test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS"));
        EXPECT_TRUE(plain == "previous plain report" || plain == clean_plain) << where;
        for (const auto& entry : fs::directory_iterator("gen")) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "NEWMAIL.BBS" || name == "NEWMAIL.ANS") << where << ": " << name;
        }
        EXPECT_EQ(RunRaisingSignalAt(0, raised).status, 0) << where << ": the next run";
        EXPECT_EQ(test::WithoutDateLine(ReadBytes("gen/NEWMAIL.BBS")), clean_plain) << where;
    }
    // Each phase works on files, and a stop there ends the run in that phase.
    const struct {
        int first, last;
        const char* phase;
    } phases[] = {{1, 4, "the BBS's files"},    {5, 5, "the tally directory"},
                  {6, 17, "the import"},        {18, 21, "the sort cycle"},
                  {22, 24, "the plain report"}, {25, 27, "the colour report"}};
    for (const auto& phase : phases) {
        EXPECT_NE(stopped_in.lower_bound(phase.first), stopped_in.upper_bound(phase.last))
            << "no stop in " << phase.phase;
    }
}

// --check stopped the same way: it ends as a stopped run does, says nothing of where a run
// would stop, and has changed nothing.
TEST(Process, AStopSignalEndsACheckAsItEndsARun) {
    ScratchDirectory clean_dir;
    SmallBbs();
    bool raised = false;
    ASSERT_EQ(RunRaisingSignalAt(0, raised, true).status, 0);
    const std::regex cause("marfin: stopped by SIGINT in section (1|[3-9]|1[0-9]|2[0-9])\n");
    for (int k = 1;; ++k) {
        ScratchDirectory dir;
        SmallBbs();
        const auto before = test::Snapshot(dir.Path(), test::SnapshotDetail::kModeAndTime);
        StoppedRun check = RunRaisingSignalAt(k, raised, true);
        if (!raised) break;
        std::string where = "signal before file operation " + std::to_string(k);
        EXPECT_EQ(check.status, 128 + SIGINT) << where;
        std::smatch line;
        EXPECT_TRUE(std::regex_search(check.errors, line, cause)) << where << ": " << check.errors;
        EXPECT_EQ(check.errors.find("A run would"), std::string::npos) << where;
        EXPECT_EQ(test::Snapshot(dir.Path(), test::SnapshotDetail::kModeAndTime), before) << where;
    }
}

// A file size limit (`ulimit -f`) below what a file needs: the write fails in its section
// with the system's reason, instead of SIGXFSZ ending the run with no cause and a report
// cut short, and a history the run created is gone again. Before, the history's failure
// read "disk I/O error" and left an empty file.
TEST(Process, AFileSizeLimitIsAFailureOfItsSection) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int status;
        const char* cause;
    } cases[] = {
        {"the plain report", {}, 24,
         "marfin: cannot write plain report 'gen/NEWMAIL.BBS': File too large\n"},
        {"a new history", {"--history", "h.db"}, 28,
         "marfin: cannot open history 'h.db': File too large\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        SmallBbs();
        WriteBytes("gen/NEWMAIL.BBS", "previous plain report");
        std::string command = std::string("ulimit -f 1 && exec '") + MARFIN_BINARY + "'";
        for (const std::string& option : c.options) command += " " + option;
        auto r = test::RunProgram("sh", {"-c", command + " run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.cause) << c.name;
        EXPECT_EQ(ReadBytes("gen/NEWMAIL.BBS"), "previous plain report") << c.name;
        EXPECT_EQ(test::Listing("gen"), "NEWMAIL.BBS") << c.name;
        EXPECT_FALSE(test::Exists("h.db")) << c.name;
        EXPECT_FALSE(test::Exists("h.db-journal")) << c.name;
    }
}

// The file-changing call of a run at which its nth file is opened for writing (the lock
// file is the first, a tally file created by the import the second), from 1.
long NthOpenForWriting(const std::vector<long>& calls, int n) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == SYS_openat && --n == 0) return static_cast<long>(i) + 1;
    }
    return 0;
}

// A real run on a terminal, interrupted with Ctrl-C while the import creates its first
// tally file: the screen shows where it stopped and gets its colours back.
TEST(Process, CtrlCOnATerminalResetsTheScreenAndExitsWithTheSignal) {
    ScratchDirectory dir;
    SmallBbs();
    auto whole = test::RunMarfinSignalledAt({"run.cfg"}, dir.Path(), {{}, 0, true});
    ASSERT_EQ(whole.status, 0) << whole.screen;
    long first_tally_file = NthOpenForWriting(whole.calls, 2);
    ASSERT_GT(first_tally_file, 0);

    ScratchDirectory stopped;
    SmallBbs();
    WriteBytes("gen/NEWMAIL.BBS", "previous plain report");
    auto run = test::RunMarfinSignalledAt({"run.cfg"}, stopped.Path(),
                                          {{{first_tally_file, false, SIGINT}}, 0, true});
    EXPECT_EQ(run.status, 128 + SIGINT) << run.screen;
    EXPECT_NE(run.screen.find("\x1b[0;97;40mError in section 11 "), std::string::npos)
        << run.screen;
    EXPECT_NE(run.screen.find("marfin: stopped by SIGINT in section 11"), std::string::npos);
    EXPECT_EQ(run.screen.substr(run.screen.size() - 4), "\x1b[0m") << "attributes reset at the end";
    EXPECT_EQ(test::Listing("gen"), "NEWMAIL.BBS");
    EXPECT_EQ(ReadBytes("gen/NEWMAIL.BBS"), "previous plain report");
}

// Signals around the error trap on a board of 100 networks, stopped while the import has
// created half its tally files: a signal ignored when the run began stays ignored, and a
// second signal once the trap has begun waits until the trap has written every tally file
// and said why the run stopped.
TEST(Process, SignalsIgnoredAtStartStayIgnoredAndASecondOneLetsTheTrapFinish) {
    test::ScratchDirectory scratch;
    bench::BbsShape shape;
    shape.lines = 10000;  // mail for every network
    const fs::path board = scratch.Path() / "board";
    bench::WriteSyntheticBbs(board, shape);
    const fs::path dir = scratch.Path() / "run";
    auto fresh_copy = [&] {
        fs::remove_all(dir);
        fs::copy(board, dir, fs::copy_options::recursive);
    };
    fresh_copy();
    auto whole = test::RunMarfinSignalledAt({"run.cfg"}, dir, {});
    ASSERT_EQ(whole.status, 0);
    const long half = NthOpenForWriting(whole.calls, 51);
    ASSERT_GT(half, 0);
    // Where the trap begins: its first write of a tally file, after the lines read before
    // the stop have been tallied.
    fresh_copy();
    auto stopped = test::RunMarfinSignalledAt({"run.cfg"}, dir, {{{half, false, SIGTERM}}});
    ASSERT_EQ(stopped.status, 128 + SIGTERM);
    long trap = half;
    while (trap < static_cast<long>(stopped.calls.size()) &&
           stopped.calls[trap - 1] != SYS_pwrite64)
        ++trap;
    ASSERT_LT(trap, static_cast<long>(stopped.calls.size()));
    struct Case {
        const char* name;
        test::SignalPlan plan;
        int status;
    } cases[] = {
        {"SIGHUP under nohup", {{{half, false, SIGHUP}}, SIGHUP}, 0},
        {"SIGINT in a script's background job", {{{half, false, SIGINT}}, SIGINT}, 0},
        {"SIGINT, then SIGINT and SIGTERM during the trap",
         {{{half, false, SIGINT}, {trap + 1, false, SIGINT}, {trap + 3, false, SIGTERM}}},
         128 + SIGINT},
        {"SIGTERM, then SIGTERM during the trap",
         {{{half, false, SIGTERM}, {trap, false, SIGTERM}}},
         128 + SIGTERM},
    };
    for (const Case& c : cases) {
        fresh_copy();
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == ".DAT") fs::remove(entry.path());
        }
        auto run = test::RunMarfinSignalledAt({"run.cfg"}, dir, c.plan);
        EXPECT_EQ(run.status, c.status) << c.name;
        int tally_files = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".DAT") continue;
            ++tally_files;
            auto size = fs::file_size(entry.path());
            EXPECT_TRUE(size > 0 && size % 33 == 0)
                << c.name << ": " << entry.path().filename() << " holds " << size << " bytes";
        }
        EXPECT_GE(tally_files, 50) << c.name;
    }
}

}  // namespace
}  // namespace marfin
