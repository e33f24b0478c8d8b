// marfin --check: what the boxes will hold and every warning with its fix, the section a
// run would stop in as its exit status, and not a byte changed anywhere.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "history/database.h"
#include "history/history_fixture.h"
#include "platform/clock.h"
#include "support/bbs_fixture.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace marfin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunMarfin;
using test::ScratchDirectory;
using test::WriteBytes;

// A check must leave every file and directory exactly as it found it: its bytes, mode and
// modification time.
using test::Snapshot;
using enum test::SnapshotDetail;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Today as the import log's header writes a date: mm-dd-yyyy.
std::string Today() {
    platform::ClockReading now = platform::ReadClock();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
    return text;
}

TEST(Check, TheExampleBbsNamesTheMailNoBoxShowsAndChangesNothing) {
    ScratchDirectory dir;
    fs::copy(test::SourcePath("example"), ".", fs::copy_options::recursive);
    // The tally files of an earlier run, which a run would remove first.
    WriteBytes("ByteNet.DAT", test::TallyRecordBytes(5, "Amiga Users", 99));
    const auto before = Snapshot(dir.Path(), kModeAndTime);
    auto r = RunMarfin({"--check", "MARFIN.CFG"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(Holds(r.out,
                      "221 messages go to no box: the conferences 29 'New Users' (106), 28 "
                      "'Comments To Sysop' (73) and 30 'Trivia' (42) have an empty network "
                      "field, so their mail is tallied in '.DAT'"))
        << r.out;
    EXPECT_TRUE(
        Holds(r.out, "56 messages for names that are no conference's: 'Lost Conference' (56)"))
        << r.out;
    EXPECT_TRUE(Holds(r.out,
                      "  'ByteNet', tally file 'ByteNet.DAT': 7 of 10 conferences "
                      "receiving mail, 268 messages\n       5 Amiga Users                 33\n"))
        << r.out;
    EXPECT_TRUE(Holds(r.out, "  Total messages imported: 1049\n")) << r.out;
    EXPECT_TRUE(Holds(r.out, "\nA run would complete.\n")) << r.out;
    EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before)
        << "not a byte changed, no lock file made";
}

// A board of a few conferences in bbs/, reports in gen/, the run parameters in run.cfg.
struct Board {
    std::vector<test::Conference> conferences = {{"Chat", "Net"}, {"Main", "Local", false}};
    std::vector<std::string> lines = {test::DetailLine("Chat", 3), test::DetailLine("Main", 2)};
    std::string mconf_tail;                            // bytes after the whole records
    std::string log_end = "";                          // appended to the log as it stands
    std::string header_date = Today();                 // in the log's "Started" line
    std::string conference_directory = "bbs/";

    void Write() const {
        fs::create_directories("bbs");
        fs::create_directories("gen");
        WriteBytes(conference_directory + "MCONF.DAT",
                   test::ConferenceFile(conferences) + mconf_tail);
        WriteBytes("bbs/SYSDAT1.DAT", test::SystemFile("Check BBS"));
        std::string log = test::ImportLog(lines);
        log.replace(log.find("\r\n") + 2, 0, "Started " + header_date + " 03:00:12");
        WriteBytes("bbs/IMPORT.LOG", log + log_end);
        WriteBytes("run.cfg", test::RunParametersFile(conference_directory, "bbs/",
                                                      "bbs/IMPORT.LOG", "gen/NEWMAIL"));
    }
};

TEST(Check, WarnsOfWhatARunWouldNotShowOrShowTwice) {
    struct Case {
        const char* name;
        void (*arrange)(Board&);
        const char* warning;
    } cases[] = {
        {"a name in two networks",
         [](Board& b) {
             b.conferences.push_back({"Chat", "Other"});
             b.lines.push_back(test::DetailLine("Chat", 4));
         },
         "'Chat' is a conference of 'Net' and 'Other': its 7 messages count in each box, and 2 "
         "times in the total"},
        {"long names cut alike",
         [](Board& b) {
             b.conferences.push_back({"Sailing Stories With A Long Tail", "Net"});
             b.conferences.push_back({"Sailing Stories With A Lot Of Wind", "Net"});
         },
         "all show as 'Sailing Stories With A Lo', their first 25 characters, in tally file "
         "'Net.DAT'"},
        {"LOCAL beside Local",
         [](Board& b) {
             b.conferences.push_back({"Tea", "LOCAL", false});
             b.lines.push_back(test::DetailLine("Tea", 5));
         },
         "5 messages go to no box: the conference 3 'Tea' (5) has the network field 'LOCAL' "
         "('LOCAL' is spelled differently from the network 'Local')"},
        {"an incomplete last record",
         [](Board& b) {
             b.mconf_tail = test::ConferenceFile({{"Cut Off", "Net"}}).substr(0, 100);
             b.lines.push_back(test::DetailLine("Cut Off", 83));
         },
         "MCONF.DAT ends in 100 bytes of an incomplete record, which are never read: the "
         "conference 'Cut Off' written there is left out"},
        {"a last line without its line end",
         [](Board& b) { b.log_end = test::DetailLine("Chat", 1); },
         "the import log's last line has no line end: is the import still writing it?"},
        {"an old import log", [](Board& b) { b.header_date = "01-02-2003"; },
         "' says it was made on 01-02-2003, "},
        {"the tally directory of MCONF.DAT", [](Board& b) { b.conference_directory = ""; },
         "the tally directory, the current one, holds the conference configuration"},
    };
    {
        ScratchDirectory dir;
        Board().Write();
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(Holds(r.out, "Warnings:")) << "a board without surprises:\n" << r.out;
    }
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Board board;
        c.arrange(board);
        board.Write();
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_TRUE(Holds(r.out, c.warning)) << c.name << ":\n" << r.out;
        EXPECT_TRUE(Holds(r.out, "    Fix: ")) << c.name;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name;
    }
}

// The log's age comes from the first date written mm-dd-yyyy in its six header lines; a
// log without one is said to have none, so that a sysop knows its age went unchecked.
TEST(Check, TheLogsAgeIsTheFirstDateOfItsHeaderLines) {
    const std::string none =
        "  header date        none of the form mm-dd-yyyy in its 6 header "
        "lines: the log's age is not checked\n";
    const std::string old = "' says it was made on 01-02-2003, ";
    struct Case {
        const char* name;
        std::string started;  // the date in the "Started" line
        std::string detail;   // a conference whose name is in the first detail line
        bool dated, warned;
    } cases[] = {
        {"today's date", Today(), "Chat", true, false},
        {"an old date", "01-02-2003", "Chat", true, true},
        {"year first", "2003-01-02", "Chat", false, false},
        {"one digit of the month", "1-02-2003", "Chat", false, false},
        {"a date after a digit", "101-02-2003", "Chat", false, false},
        {"no date of the calendar", "02-30-2003", "Chat", false, false},
        {"a date only in the first detail line", "", "Chat 01-02-2003", false, false},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        Board board;
        board.header_date = c.started;
        board.conferences.push_back({c.detail, "Net"});
        board.lines.insert(board.lines.begin(), test::DetailLine(c.detail, 1));
        board.Write();
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        // The line comes right after the import log's.
        EXPECT_EQ(Holds(r.out, " messages\n" + none), !c.dated) << c.name << ":\n" << r.out;
        EXPECT_EQ(Holds(r.out, old), c.warned) << c.name << ":\n" << r.out;
    }
}

TEST(Check, ExitsWithTheSectionARunWouldStopIn) {
    const int nobody = 65534;
    struct Case {
        const char* name;
        void (*arrange)();
        int uid;
        int status;
        const char* cause;
    } cases[] = {
        {"no import log", [] { fs::remove("bbs/IMPORT.LOG"); }, -1, 6, "cannot open import log"},
        {"no report directory", [] { fs::remove("gen"); }, -1, 22, "cannot create plain report"},
        {"a network named MCONF",
         [] {
             WriteBytes("MCONF.DAT", "");
             WriteBytes("run.cfg",
                        test::RunParametersFile("", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
             WriteBytes("MCONF.DAT", test::ConferenceFile({{"Chat", "MCONF"}}));
         },
         -1, 5, "which is the conference configuration"},
        {"a write-protected colour report",
         [] {
             WriteBytes("gen/NEWMAIL.ANS", "old");
             fs::permissions("gen/NEWMAIL.ANS", fs::perms(0444));
         },
         -1, 25, "it is write-protected"},
        {"a tally directory this user may not write", [] { fs::permissions(".", fs::perms(0755)); },
         nobody, 5, "cannot open lock file 'marfin.lock': Permission denied"},
    };
    for (const Case& c : cases) {
        if (c.uid >= 0 && ::geteuid() != 0) continue;
        ScratchDirectory dir;
        Board().Write();
        if (c.uid >= 0) {
            fs::permissions(dir.Path(), fs::perms(0777));
            for (const char* d : {"bbs", "gen"}) fs::permissions(d, fs::perms(0777));
        }
        c.arrange();
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "run.cfg"}, dir.Path(), {}, c.uid);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_TRUE(Holds(r.err, c.cause)) << c.name << ": " << r.err;
        EXPECT_TRUE(Holds(r.out, "A run would stop in section " + std::to_string(c.status) + ": "))
            << c.name << ":\n"
            << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name;
    }
}

// The boards of the whole-run fuzz target's corpus, as its harness lays them out.
std::vector<std::pair<std::string, std::string>> FuzzBoards() {
    std::vector<std::pair<std::string, std::string>> boards;
    for (const char* folder : {"fuzz/corpus/whole_run", "fuzz/regressions/whole_run"}) {
        fs::path dir = fs::path(MARFIN_SOURCE_DIR) / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name[0] != '.') boards.emplace_back(name, ReadBytes(entry.path()));
        }
    }
    return boards;
}

void WriteFuzzBoard(const std::string& input) {
    std::vector<std::string> parts = fuzz::Split(input, 4);
    fs::create_directories("bbs");
    fs::create_directories("gen");
    WriteBytes("bbs/MCONF.DAT", parts[0]);
    WriteBytes("bbs/SYSDAT1.DAT", parts[1]);
    WriteBytes("bbs/IMPORT.LOG", parts[2]);
    WriteBytes("Local.DAT", parts[3]);
    WriteBytes("run.cfg", test::RunParametersFile("bbs/", "bbs/", "bbs/IMPORT.LOG", "gen/NEWMAIL"));
}

// The check walks the run's own phases: on every board it stops in the section a run stops
// in, with the run's cause, or says a run completes where it does; and it changes nothing.
TEST(Check, StopsWhereTheRunStopsWithItsCause) {
    const int nobody = 65534;
    struct Case {
        std::string name;
        std::function<void()> arrange;  // on the small board, or the board itself
        std::vector<std::string> options = {};
        int uid = -1;  // the user both run as, or the test's
    };
    auto on_board = [](void (*change)(Board&)) {
        return [change] {
            Board board;
            change(board);
            board.Write();
        };
    };
    auto then = [](void (*change)()) {
        return [change] {
            Board().Write();
            change();
        };
    };
    std::vector<Case> cases = {
        {"a complete run", then([] {})},
        {"no run parameters file", then([] { fs::remove("run.cfg"); })},
        {"no SYSDAT1.DAT", then([] { fs::remove("bbs/SYSDAT1.DAT"); })},
        {"no MCONF.DAT", then([] { fs::remove("bbs/MCONF.DAT"); })},
        {"a network named MCONF in the tally directory", on_board([](Board& b) {
             b.conference_directory = "";
             b.conferences.push_back({"Chat", "MCONF"});
         })},
        {"no import log", then([] { fs::remove("bbs/IMPORT.LOG"); })},
        {"an import log cut in its header", then([] { WriteBytes("bbs/IMPORT.LOG", "QWK\r\n"); })},
        {"a conference record without its NUL", on_board([](Board& b) {
             b.conferences.push_back({std::string(41, 'X'), "Net"});
         })},
        {"a count that reaches 10000",
         on_board([](Board& b) { b.lines.push_back(test::DetailLine("Chat", 9997)); })},
        {"a count of five digits for a new tally record", on_board([](Board& b) {
             b.conferences.push_back({"Games", "Net"});
             b.lines.push_back(test::DetailLine("Games", 12345));
         })},
        {"a negative count, recorded in a history",
         on_board([](Board& b) { b.lines.push_back(test::DetailLine("Chat", -7)); }),
         {"--history", "mail.db"}},
        {"a lock file that is a directory", then([] { fs::create_directory("marfin.lock"); })},
        {"a tally file that is a directory", then([] { fs::create_directory("Net.DAT"); })},
        {"no report directory", then([] { fs::remove("gen"); })},
        {"a write-protected colour report", then([] {
             WriteBytes("gen/NEWMAIL.ANS", "old");
             fs::permissions("gen/NEWMAIL.ANS", fs::perms(0444));
         })},
        {"a history that is a directory",
         then([] { fs::create_directory("mail.db"); }),
         {"--history", "mail.db"}},
        {"a history that is no SQLite file",
         then([] { WriteBytes("mail.db", "notes"); }),
         {"--history", "mail.db"}},
        {"a metrics file that is not marfin's",
         then([] { WriteBytes("m.prom", "mine\n"); }),
         {"--metrics", "m.prom"}},
        {"a metrics file in no directory", then([] {}), {"--metrics", "none/m.prom"}},
        {"a tally directory this user may not write",
         then([] { fs::permissions(".", fs::perms(0755)); }),
         {},
         nobody},
        {"a tally directory this user may not write, with the last run's tally file",
         then([] {
             WriteBytes("marfin.lock", "");
             fs::permissions("marfin.lock", fs::perms(0666));
             WriteBytes("Net.DAT", test::TallyRecordBytes(1, "Chat", 2));
             fs::permissions(".", fs::perms(0755));
         }),
         {},
         nobody},
        {"a tally directory this user may not write, with its lock file only",
         then([] {
             WriteBytes("marfin.lock", "");
             fs::permissions("marfin.lock", fs::perms(0666));
             fs::permissions(".", fs::perms(0755));
         }),
         {},
         nobody},
        {"another user's work file in a sticky tally directory",
         then([] {
             WriteBytes("Net.BAK", "sort lines\r\n");
             fs::permissions(".", fs::perms(01777));
         }),
         {},
         nobody},
    };
    for (const auto& [name, input] : FuzzBoards()) {
        cases.push_back({"the fuzz corpus's " + name, [input = input] { WriteFuzzBoard(input); }});
    }
    for (const Case& c : cases) {
        if (c.uid >= 0 && ::geteuid() != 0) continue;  // another user needs root to switch to
        std::vector<std::string> args = c.options;
        args.push_back("run.cfg");
        std::vector<std::string> check_args = args;
        check_args.insert(check_args.begin(), "--check");
        ScratchDirectory dir;
        c.arrange();
        if (c.uid >= 0) {
            for (const char* d : {"bbs", "gen"}) fs::permissions(d, fs::perms(0777));
        }
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto check = RunMarfin(check_args, dir.Path(), {}, c.uid);
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name << ": the check changed";
        auto run = RunMarfin(args, dir.Path(), {}, c.uid);
        EXPECT_EQ(check.status, run.status) << c.name << ": " << check.err << run.err;
        EXPECT_EQ(check.err, run.err) << c.name;
        std::string verdict =
            run.status == 0 ? "\nA run would complete.\n"
                            : "\nA run would stop in section " + std::to_string(run.status) + ": ";
        EXPECT_TRUE(Holds(check.out, verdict)) << c.name << ":\n" << check.out;
    }
}

// A copy of the history at to as a recording cut short leaves it: with a hot journal, which
// only a writer may roll back.
void CopyCutShort(const std::string& from, const std::string& to) {
    history::Database writer(from, SQLITE_OPEN_READWRITE);
    // Enough pages for a cache of one to spill: the journal is synced, so hot.
    writer.Execute(
        "PRAGMA cache_size = 1; BEGIN IMMEDIATE; CREATE TABLE filler (x); "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO filler SELECT randomblob(1000) FROM n;");
    fs::copy_file(from, to);
    fs::copy_file(from + "-journal", to + "-journal");
    writer.Execute("ROLLBACK");
}

TEST(Check, WithAHistoryTellsWhatItHoldsAndOfALogRecordedAlready) {
    ScratchDirectory dir;
    Board().Write();
    {
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, "  history            'mail.db': no run recorded yet\n")) << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << "the history is not created";
    }
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    {
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, "'mail.db': 1 run recorded, the newest on ")) << r.out;
        EXPECT_TRUE(Holds(r.out,
                          "the import log 'bbs/IMPORT.LOG' is one the history 'mail.db' "
                          "has recorded already, in the run of "))
            << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << "the history unchanged";
    }
    {
        // A recording cut short leaves a hot journal, which only a writer may roll back: the
        // check cannot read the history, but a run would not stop on it.
        CopyCutShort("mail.db", "cut.db");
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "cut.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, "'cut.db' holds a recording that was cut short")) << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before);
        EXPECT_EQ(RunMarfin({"--history", "cut.db", "run.cfg"}, dir.Path()).status, 0);
        EXPECT_FALSE(fs::exists("cut.db-journal")) << "the run rolled it back";
        fs::remove("cut.db");
    }
    {
        // A new import: nothing to warn of.
        Board board;
        board.lines.push_back(test::DetailLine("Chat", 1));
        board.Write();
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(Holds(r.out, "Warnings:")) << r.out;
    }
}

// The system calls of a check that would write, lock or give away a file: every open for
// writing or creating, every lock taken, and every removal, rename, link, owner or mode
// change, as strace shows them.
std::vector<std::string> ChangingCallsOfACheck(const std::string& history) {
    auto r = test::RunProgram(
        "strace",
        {"-f", "-qq", "-o", "calls", "-e",
         "trace=open,openat,creat,fcntl,flock,truncate,ftruncate,unlink,unlinkat,rename,"
         "renameat,renameat2,link,linkat,symlink,symlinkat,mkdir,mkdirat,chown,fchown,lchown,"
         "fchownat,chmod,fchmod,fchmodat",
         MARFIN_BINARY, "--check", "--history", history, "run.cfg"},
        ".", {"ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> changing;
    std::istringstream calls(ReadBytes("calls"));
    fs::remove("calls");
    for (std::string call; std::getline(calls, call);) {
        bool opens = Holds(call, "open") || Holds(call, "creat(");
        bool writes = Holds(call, "O_WRONLY") || Holds(call, "O_RDWR") || Holds(call, "O_CREAT");
        bool locks = Holds(call, "F_SETLK") || Holds(call, "F_OFD_SETLK") || Holds(call, "flock(");
        bool other = !opens && !Holds(call, "fcntl(") && !Holds(call, "flock(");
        if ((opens && writes) || locks || other) changing.push_back(call);
    }
    return changing;
}

// Another program that has the history open: a child process that runs sql on it, then
// waits with what it holds until it is ended. (A descriptor this process closed on the file
// would let go of its locks.)
class OtherProgram {
public:
    explicit OtherProgram(const char* sql) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            history::Database holder("mail.db", SQLITE_OPEN_READWRITE);
            holder.Execute(sql);
            char done = 1;
            if (::write(ready[1], &done, 1) == 1) ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char done = 0;
        EXPECT_EQ(::read(ready[0], &done, 1), 1) << "the other program did not begin";
        ::close(ready[0]);
    }
    ~OtherProgram() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

private:
    pid_t pid_ = -1;
};

// marfin --check reads the history without a lock and changes nothing: the file is read as
// immutable when no program writes it, and left unread (with a warning) when one does or a
// recording was cut short. Before, it took SQLite's read locks, and as root SQLite gave an
// existing journal to the history's owner. Skipped without strace.
TEST(Check, TheHistoryIsReadWithoutALockAndNothingChanges) {
    if (test::RunProgram("strace", {"-V"}, ".").status != 0) GTEST_SKIP() << "no strace";
    struct Case {
        const char* name;
        const char* history;
        const char* other;  // what another program does and holds meanwhile
        const char* shown;
    };
    const Case cases[] = {
        {"a history no program has open", "mail.db", nullptr,
         "  history            'mail.db': 1 run recorded, the newest on "},
        {"a history another program writes now", "mail.db",
         "BEGIN IMMEDIATE; UPDATE runs SET repeats = 0;",
         "the history 'mail.db' is in use by another program"},
        {"a history in WAL mode whose log holds a change", "mail.db",
         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
         "UPDATE runs SET repeats = repeats + 1;",
         "the history 'mail.db' is in use by another program"},
        {"a history in WAL mode with a reader and nothing in its log", "mail.db",
         "PRAGMA journal_mode = WAL; BEGIN; SELECT count(*) FROM runs;",
         "  history            'mail.db': 1 run recorded, the newest on "},
        {"a recording cut short", "cut.db", nullptr,
         "the history 'cut.db' holds a recording that was cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        Board().Write();
        ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
        if (std::string_view(c.history) == "cut.db") CopyCutShort("mail.db", "cut.db");
        std::optional<OtherProgram> other;
        if (c.other) other.emplace(c.other);
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        EXPECT_EQ(ChangingCallsOfACheck(c.history), std::vector<std::string>{});
        auto r = RunMarfin({"--check", "--history", c.history, "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Holds(r.out, c.shown)) << r.out;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before);
    }
}

// A log whose detail lines a recorded import had under another header is the same import
// written again: the check says so, where a run would record it as new; a log of the same
// bytes is the repeat it is, and one line more a new import.
TEST(Check, WarnsOfALogWhoseDetailLinesARecordedImportHadUnderAnotherHeader) {
    ScratchDirectory dir;
    Board recorded;
    recorded.header_date = "12-22-2026";
    recorded.Write();
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    const std::string stamp = test::Rows("mail.db", "SELECT stamp FROM runs")[0];
    const std::string again =
        "the import log 'bbs/IMPORT.LOG' has the detail lines of the import that the history "
        "'mail.db' recorded in the run of " +
        stamp + ", under another header";
    struct Case {
        const char* name;
        void (*arrange)(Board&);
        bool written_again, recorded_already;
    } cases[] = {
        {"the same bytes", [](Board& b) { b.header_date = "12-22-2026"; }, false, true},
        {"another date in the header", [](Board& b) { b.header_date = "12-23-2026"; }, true, false},
        {"one detail line more",
         [](Board& b) {
             b.header_date = "12-23-2026";
             b.lines.push_back(test::DetailLine("Chat", 1));
         },
         false, false},
    };
    for (const Case& c : cases) {
        Board board;
        c.arrange(board);
        board.Write();
        const auto before = Snapshot(dir.Path(), kModeAndTime);
        auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(Holds(r.out, again), c.written_again) << c.name << ":\n" << r.out;
        EXPECT_EQ(Holds(r.out, "has recorded already"), c.recorded_already) << c.name;
        EXPECT_EQ(Snapshot(dir.Path(), kModeAndTime), before) << c.name;
    }
    // Logs without detail lines share them, empty, with every such import: not told.
    Board empty;
    empty.lines.clear();
    empty.header_date = "12-24-2026";
    empty.Write();
    ASSERT_EQ(RunMarfin({"--history", "mail.db", "run.cfg"}, dir.Path()).status, 0);
    empty.header_date = "12-25-2026";
    empty.Write();
    auto r = RunMarfin({"--check", "--history", "mail.db", "run.cfg"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Holds(r.out, "under another header")) << r.out;
}

}  // namespace
}  // namespace marfin
